/*
 * A table view set up for picking one whole row, which turns selection changes into a signal
 * carrying a single index.
 */
#include "packages/installedpackagesview.h"

#include <QtWidgets/QHeaderView>

#include "common/qtooltipper.h"

InstalledPackagesView::InstalledPackagesView(QWidget* parent) : QTableView(parent) {
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setHorizontalScrollMode(ScrollPerPixel);
    horizontalHeader()->setStretchLastSection(true);
    viewport()->installEventFilter(new QToolTipper(this));
}

void InstalledPackagesView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // Qt asks for EnsureVisible when the current cell changes; ignoring it keeps the table still,
    // while explicit hints such as PositionAtCenter still scroll.
    if (hint == EnsureVisible) return;
    QTableView::scrollTo(index, hint);
}

void InstalledPackagesView::selectionChanged(const QItemSelection& selected,
                                             const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    const QModelIndexList indexes = selected.indexes();
    // Clearing the selection emits nothing. The parameter hides the signal of the same name, hence
    // "this->".
    if (!indexes.isEmpty()) emit this->selected(indexes.first());
}
