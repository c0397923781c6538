// The locate field below the project tree: typing part of a file's path
// lists the matching files of the locate index, and choosing one acts on it
// by its kind, as a double click in the tree does. Ctrl+K focuses it.
#pragma once

#include <QtCore/QMetaType>
#include <QtWidgets/QLineEdit>

class ProjectViewCompleter;

class ProjectViewFilter : public QLineEdit {
    Q_OBJECT

  public:
    // Registered as a meta-type by name for queued delivery, not as a
    // meta-object enum.
    enum CompleteAction : int { OpenAction = 0, PlotAction = 1, ImportAction = 2, RunAction = 3 };

    ProjectViewFilter();
    ~ProjectViewFilter() override;

    // What choosing the file does, by its lowered last suffix.
    static CompleteAction actionForFile(const QString& file);

    ProjectViewCompleter* completer() const { return m_completer; }

  signals:
    void openFile(QString file, ProjectViewFilter::CompleteAction action);

  public slots:
    void setFocusFromShortcut();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private slots:
    void insertCompletion(const QModelIndex& index);

  private:
    void updateCompletion();

    ProjectViewCompleter* m_completer;
};

Q_DECLARE_METATYPE(ProjectViewFilter::CompleteAction)
