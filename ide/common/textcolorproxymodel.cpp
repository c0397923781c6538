/*
 * Answers the foreground role itself past column 0, overriding any source colour; other requests
 * pass through.
 */
#include "common/textcolorproxymodel.h"

#include <QtGui/QColor>

QVariant TextColorProxyModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::ForegroundRole && index.column() > 0) return QColor(Qt::darkGray);
    return QIdentityProxyModel::data(index, role);
}
