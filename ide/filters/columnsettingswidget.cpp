/*
 * Builds a narrow button whose menu is made on demand. setupMenu only drops the old menu and notes
 * the column type; menu() builds the entries at the first press or call. A triggered entry goes
 * through the signal mapper, which turns it into its action number and emits actionSelected.
 */
#include "filters/columnsettingswidget.h"

#include <QtCore/QSignalMapper>
#include <QtWidgets/QAction>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include "canvasbase/iconfactory.h"
#include "data/abstractsymbolmodel.h"
#include "filters/editorstyle.h"

ColumnSettingsWidget::ColumnSettingsWidget(QWidget* parent) : QWidget(parent) {
    menuButton = new QPushButton;
    menuButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    menuButton->setFixedWidth(16);
    setFusionStyle(menuButton);
    mapper = new QSignalMapper(this);
    connect(mapper, &QSignalMapper::mappedInt, this, &ColumnSettingsWidget::actionSelected);
    auto* box = new QHBoxLayout(this);
    box->setAlignment(Qt::AlignRight);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(menuButton, 0, Qt::AlignLeft);
    // A button without its menu yet makes it when pressed and opens it, as
    // a button with a menu does.
    connect(menuButton, &QPushButton::pressed, this, [this] {
        // A button that already has a menu opens it by itself, so this steps aside. Otherwise
        // menu() attaches one during the press, too late for the button to react, and showMenu
        // opens it.
        if (menuButton->menu() || !menu()) return;
        menuButton->showMenu();
    });
}

void ColumnSettingsWidget::setupMenu(int columnType) {
    // The button owns its menu; the previous one goes with its actions.
    delete menuButton->menu();
    // With the old menu deleted the button reports none, so the next menu() call builds one for
    // this type.
    menuType = columnType;
}

QMenu* ColumnSettingsWidget::menu() {
    if (QMenu* made = menuButton->menu()) return made;
    if (menuType < 0) return nullptr;
    const int columnType = menuType;
    auto* menu = new QMenu(menuButton);
    const auto add = [&](const QString& text, int icon, int action) {
        // The menu owns the action, so deleting the menu in setupMenu also ends its connection to
        // the mapper.
        QAction* item = menu->addAction(IconFactory::icon(icon), text);
        connect(item, &QAction::triggered, mapper, qOverload<>(&QSignalMapper::map));
        mapper->setMapping(item, action);
    };
    add(QStringLiteral("&Rename"), 101, 0);
    add(QStringLiteral("&View"), 114, 1);
    if (columnType != NumberColumn) add(QStringLiteral("&Properties"), 113, 2);
    menuButton->setMenu(menu);
    return menu;
}
