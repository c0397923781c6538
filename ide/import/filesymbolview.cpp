/*
 * Sets up a single-selection table that scrolls by pixel, and changes two things in how QTableView
 * behaves. Row height queries are answered from one cached value taken from the model, and tooltip
 * requests are turned into a cell lookup before the event goes on to the base class.
 */
#include "import/filesymbolview.h"

#include <QtGui/QHelpEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QToolTip>

FileSymbolView::FileSymbolView(QWidget* parent) : QTableView(parent) {
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void FileSymbolView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
}

int FileSymbolView::sizeHintForRow(int) const {
    if (cachedRowHeight != -1) return cachedRowHeight;
    QAbstractItemModel* m = model();
    if (!m) return -1;
    const QVariant hint = m->headerData(0, Qt::Vertical, Qt::SizeHintRole);
    const QSize size = hint.toSize();
    // -1 also means "not known yet", so a model without a valid hint is asked again on the next
    // call.
    cachedRowHeight = hint.isValid() && size.isValid() ? size.height() : -1;
    return cachedRowHeight;
}

bool FileSymbolView::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        QPoint position = help->pos();
        // The event's position includes the headers, while indexAt() counts from the viewport:
        // with headers 40 wide and 20 high, (100, 50) becomes (60, 30).
        position.rx() -= verticalHeader()->width();
        position.ry() -= horizontalHeader()->height();
        const QModelIndex cell = indexAt(position);
        if (cell.isValid() && cell.model() && cell.row() != 1)
            QToolTip::showText(help->globalPos(), cell.data(Qt::DisplayRole).toString(), this);
    }
    return QTableView::event(e);
}
