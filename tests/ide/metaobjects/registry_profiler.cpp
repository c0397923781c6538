// The meta-objects of the profiler/ classes that the tables describe.
#include "classregistry.h"

#include "profiler/profilerlinemodel.h"
#include "profiler/profilertreemodel.h"
#include "profiler/profilerwidget.h"
#include "profiler/timebardelegate.h"

// Adds the profiler's two models, its widget and its delegate to the caller's hash by class name.
// A null hash cannot be passed, since it is a reference, and a repeated key would overwrite.
void addMetaObjects_profiler(QHash<QString, const QMetaObject*>& all) {
    all.insert(QStringLiteral("ProfilerLineModel"), &ProfilerLineModel::staticMetaObject);
    all.insert(QStringLiteral("ProfilerTreeModel"), &ProfilerTreeModel::staticMetaObject);
    all.insert(QStringLiteral("ProfilerWidget"), &ProfilerWidget::staticMetaObject);
    all.insert(QStringLiteral("TimeBarDelegate"), &TimeBarDelegate::staticMetaObject);
}
