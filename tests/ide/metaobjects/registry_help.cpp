// The meta-objects of the help/ classes that the tables describe.
#include "classregistry.h"

#include "help/helpmode.h"
#include "help/helppage.h"
#include "help/helpviewer.h"
#include "help/ovtooltip.h"

void addMetaObjects_help(QHash<QString, const QMetaObject*>& all) {
    all.insert(QStringLiteral("HelpMode"), &HelpMode::staticMetaObject);
    all.insert(QStringLiteral("HelpPage"), &HelpPage::staticMetaObject);
    all.insert(QStringLiteral("HelpViewer"), &HelpViewer::staticMetaObject);
    all.insert(QStringLiteral("OVToolTip"), &OVToolTip::staticMetaObject);
}
