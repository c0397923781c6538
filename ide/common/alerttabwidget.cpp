/*
 * Installs an AlertTabBar as the tab bar and passes alerts to it.
 */
#include "common/alerttabwidget.h"

#include "common/alerttabbar.h"

AlertTabWidget::AlertTabWidget(QWidget* parent) : QTabWidget(parent), bar(new AlertTabBar(this)) {
    setTabBar(bar);
}

void AlertTabWidget::startAlert(int index) {
    bar->startAlert(index);
}
