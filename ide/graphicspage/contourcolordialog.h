// Edits the ordered level colours of a contour or surface graph: colours
// added, removed (never the last one), edited and moved, by the buttons or
// by dragging in the list.
#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

class GfxWindow;
class QListWidget;

class ContourColorDialog : public QDialog {
    Q_OBJECT

  public:
    explicit ContourColorDialog(const GfxWindow* window, QWidget* parent = nullptr);

    // The colour names in list order, as #AARRGGBB.
    QStringList colors() const;
    QListWidget* colorList() const { return m_list; }
    int exec() override;

  private slots:
    void addColorLevel();
    void deleteColorLevel();
    void editColorLevel();
    void moveLevelColorUp();
    void moveLevelColorDown();

  private:
    void createWidgets();
    void moveCurrent(int by);

    QListWidget* m_list = nullptr;
};
