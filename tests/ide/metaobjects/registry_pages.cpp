// The meta-objects of the pages/ classes that the tables describe.
#include "classregistry.h"

#include "finddrawer/ovfindwindow.h"
#include "pages/errorview.h"
#include "pages/htmldelegate.h"
#include "pages/opmainwindow.h"
#include "pages/orvikpage.h"
#include "pages/ovdockwidget.h"
#include "pages/ovpgmdockwidget.h"
#include "pages/ovpushbutton.h"
#include "pages/ovtabbar.h"
#include "pages/ovtabwidget.h"
#include "pages/tabbedpage.h"

// Adds classes to the caller's hash under their names, each with the address of its
// staticMetaObject. Entries already in the hash stay unless a key repeats, in which case insert
// replaces the value. Naming the static member makes the linker require each class's moc output,
// so a class without it fails the build.
void addMetaObjects_pages(QHash<QString, const QMetaObject*>& all) {
    all.insert(QStringLiteral("ErrorView"), &ErrorView::staticMetaObject);
    all.insert(QStringLiteral("HtmlDelegate"), &HtmlDelegate::staticMetaObject);
    all.insert(QStringLiteral("OPMainWindow"), &OPMainWindow::staticMetaObject);
    all.insert(QStringLiteral("OVDockWidget"), &OVDockWidget::staticMetaObject);
    // Declared under finddrawer/, not pages/.
    all.insert(QStringLiteral("OVFindWindow"), &OVFindWindow::staticMetaObject);
    all.insert(QStringLiteral("OVPGMDockWidget"), &OVPGMDockWidget::staticMetaObject);
    all.insert(QStringLiteral("OVPushButton"), &OVPushButton::staticMetaObject);
    all.insert(QStringLiteral("OVTabBar"), &OVTabBar::staticMetaObject);
    all.insert(QStringLiteral("OVTabWidget"), &OVTabWidget::staticMetaObject);
    // Upper case sorts before lower case, so "OV..." precedes "Or...".
    all.insert(QStringLiteral("OrvikPage"), &OrvikPage::staticMetaObject);
    all.insert(QStringLiteral("TabbedPage"), &TabbedPage::staticMetaObject);
}
