/*
 * Filters the call tree by the text in procedureText, testing a row's own name first and the names
 * below it second.
 */
#include "profiler/profilertreeproxy.h"

#include "profiler/profilerroles.h"
#include "profiler/profilertreemodel.h"

ProfilerTreeProxy::ProfilerTreeProxy(QObject* parent) : QSortFilterProxyModel(parent) {
    setFilterKeyColumn(0);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    setSortRole(SortKeyRole);
}

void ProfilerTreeProxy::setProcedureFilter(const QString& text) {
    // Must be set first: the refiltering that setFilterFixedString starts already reads it in
    // filterAcceptsRow.
    procedureText = text;
    // Keeps the proxy's own filter property in step, and refilters.
    setFilterFixedString(text);
}

bool ProfilerTreeProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (procedureText.isEmpty()) return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (index.data().toString().contains(procedureText, filterCaseSensitivity())) return true;
    // With another kind of source model the cast gives null, and the row's own name alone decides.
    const auto* tree = qobject_cast<const ProfilerTreeModel*>(sourceModel());
    return tree && tree->subtreeContains(index, procedureText, filterCaseSensitivity());
}
