/*
 * Forwards the parent, which, when given, owns and deletes the delegate.
 */
#include "import/columnnamestyledelegate.h"

ColumnNameStyleDelegate::ColumnNameStyleDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
