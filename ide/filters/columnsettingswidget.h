// The settings button in a name cell of the column list: a narrow button
// whose menu offers "&Rename", "&View" and, for columns that have settings
// (all but numbers), "&Properties", reported as actions 0, 1 and 2.
#pragma once

#include <QtWidgets/QWidget>

class QPushButton;
class QSignalMapper;

class ColumnSettingsWidget : public QWidget {
    Q_OBJECT

  public:
    explicit ColumnSettingsWidget(QWidget* parent = nullptr);

    // Gives the button a new menu for a column of the type.
    void setupMenu(int columnType);
    QPushButton* button() const { return menuButton; }

  signals:
    void actionSelected(int action);

  private:
    QPushButton* menuButton;
    QSignalMapper* mapper;
};
