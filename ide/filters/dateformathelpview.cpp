/*
 * Sets up a read-only table and its chain of models: the help model feeds the filter proxy, and
 * the proxy feeds the view. Later changes of the filter go to the proxy alone.
 */
#include "filters/dateformathelpview.h"

#include <QtWidgets/QHeaderView>

#include "filters/dateformathelpmodel.h"
#include "filters/dateformathelpsortfilterproxymodel.h"

DateFormatHelpView::DateFormatHelpView(QWidget* parent) : QTreeView(parent) {
    header()->setStretchLastSection(true);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    // The view owns the proxy and the proxy owns the help model, so the whole chain is deleted
    // with the view.
    proxy = new DateFormatHelpSortFilterProxyModel(this);
    help = new DateFormatHelpModel(proxy);
    proxy->setSourceModel(help);
    setModel(proxy);
    // The width is measured from the cells, so this has to follow setModel().
    resizeColumnToContents(0);
}

void DateFormatHelpView::setFilterMask(int mask) {
    proxy->setCategoryMask(mask);
}
