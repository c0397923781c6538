// The settings button in a name cell of the column list: a narrow button
// whose menu offers "&Rename", "&View" and, for columns that have settings
// (all but numbers), "&Properties", reported as actions 0, 1 and 2.
#pragma once

#include <QtWidgets/QWidget>

class QMenu;
class QPushButton;
class QSignalMapper;

class ColumnSettingsWidget : public QWidget {
    Q_OBJECT

  public:
    explicit ColumnSettingsWidget(QWidget* parent = nullptr);

    // Gives the button a new menu for a column of the type, made when it is
    // first needed: the column list makes a settings button for every row
    // that comes into view, and few menus are ever opened.
    void setupMenu(int columnType);
    // The button's menu for the column's type, made now if not yet made;
    // null before setupMenu.
    QMenu* menu();
    QPushButton* button() const { return menuButton; }

  signals:
    void actionSelected(int action);

  private:
    QPushButton* menuButton;
    QSignalMapper* mapper;
    int menuType = -1;
};
