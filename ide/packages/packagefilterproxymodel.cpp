/*
 * Fixes the column and case rule once; callers set the text.
 */
#include "packages/packagefilterproxymodel.h"

PackageFilterProxyModel::PackageFilterProxyModel() {
    setFilterKeyColumn(0);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
}
