// The filter field under the command history tree: as the user types, the
// tree shows only the entries whose command holds the text (case ignored),
// hides the groups left without entries and expands the ones that match.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

class CommandHistoryFilter : public QLineEdit {
    Q_OBJECT

  public:
    explicit CommandHistoryFilter(QWidget* parent = nullptr);

    void setTree(QTreeWidget* tree) { m_tree = tree; }
    QTreeWidget* tree() const { return m_tree; }
    void applyFilter(const QString& text);
    static bool matches(const QTreeWidgetItem* item, const QString& text);

  signals:
    void filterChanged(QString filterText);

  public slots:
    void setFocusFromShortcut();
    void clearFilter();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private slots:
    void onTextChanged(const QString& text);

  private:
    QPointer<QTreeWidget> m_tree;
    QString m_lastFilter;
};
