// The meta-objects of the projectview/ classes that the tables describe.
#include "classregistry.h"

#include "projectview/filetreemodel.h"
#include "projectview/locatetreemodel.h"
#include "projectview/ovlibutil.h"
#include "projectview/projectview.h"
#include "projectview/projectviewcompleter.h"
#include "projectview/projectviewfilter.h"

// Extends the caller's hash with one entry per class, mapping the name as text to the static
// meta-object. Key and class are paired by hand on one line, so renaming a class means changing
// both; the compiler checks the class but not the text.
void addMetaObjects_projectview(QHash<QString, const QMetaObject*>& all) {
    all.insert(QStringLiteral("FileTreeModel"), &FileTreeModel::staticMetaObject);
    all.insert(QStringLiteral("LocateTreeModel"), &LocateTreeModel::staticMetaObject);
    all.insert(QStringLiteral("OVLibUtil"), &OVLibUtil::staticMetaObject);
    all.insert(QStringLiteral("ProjectView"), &ProjectView::staticMetaObject);
    all.insert(QStringLiteral("ProjectViewCompleter"), &ProjectViewCompleter::staticMetaObject);
    all.insert(QStringLiteral("ProjectViewFilter"), &ProjectViewFilter::staticMetaObject);
}
