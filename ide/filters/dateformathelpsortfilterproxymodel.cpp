/*
 * Filters the specifier table by category bits alone: setCategoryMask() stores a mask and has the
 * rows judged again, and filterAcceptsRow() compares each row's bits with it.
 */
#include "filters/dateformathelpsortfilterproxymodel.h"

#include "filters/dateformathelpmodel.h"

DateFormatHelpSortFilterProxyModel::DateFormatHelpSortFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent) {}

void DateFormatHelpSortFilterProxyModel::setCategoryMask(int newMask) {
    mask = newMask;
    // The mask must be stored first, because refiltering calls filterAcceptsRow(), which reads it.
    invalidateFilter();
}

bool DateFormatHelpSortFilterProxyModel::filterAcceptsRow(int sourceRow,
                                                          const QModelIndex& sourceParent) const {
    const QAbstractItemModel* source = sourceModel();
    if (!source) return false;
    const int categories =
        source->data(source->index(sourceRow, 0, sourceParent), DateFormatCategoryRole).toInt();
    // All of the row's bits must be in the mask, not just one. A row with 528 (512 + 16) is hidden
    // by mask 16, since 16 & 528 is 16, and shown by mask 528. A row without bits passes every
    // mask. The initial mask 4095 is the sum of the twelve category bits, so it shows every
    // specifier.
    return (mask & categories) == categories;
}
