/*
 * Shows the preset formats as a list without a header, through a color proxy that stands between
 * the model and the view. The view keeps its own pointer to the model, since model() returns the
 * proxy.
 */
#include "filters/dateformatview.h"

#include <QtWidgets/QHeaderView>

#include "common/textcolorproxymodel.h"
#include "filters/dateformatmodel.h"

DateFormatView::DateFormatView(QWidget* parent) : QTreeView(parent) {
    header()->setStretchLastSection(true);
    header()->hide();
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    auto* proxy = new TextColorProxyModel(this);
    // The proxy is the model's parent and the view is the proxy's, so both are deleted with the
    // view.
    formats = new DateFormatModel(proxy);
    proxy->setSourceModel(formats);
    setModel(proxy);
    resizeColumnToContents(0);
}

// Returns the moment stored in the model, not the current time, so a sample written with it
// matches those in the list.
QDateTime DateFormatView::dateTime() const {
    return formats->dateTime();
}
