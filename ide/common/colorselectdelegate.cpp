/*
 * Draws items whose text is HTML. The style paints the item without its text, then a QTextDocument
 * draws the markup into the text rectangle. In a selected item that rectangle is first filled with
 * the colour named by the display text and framed in black and white.
 */
#include "common/colorselectdelegate.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>

void ColorSelectDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    QTextDocument document;
    document.setHtml(item.text);
    // The document already holds the text; left in place, the style would draw the raw markup too.
    item.text.clear();
    item.rect.setBottom(item.rect.top() + 22);
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    if (item.state & QStyle::State_Selected) {
        painter->save();
        // The white base lets a translucent colour blend with white and not with the selection.
        painter->fillRect(text, Qt::white);
        painter->fillRect(text, QColor(index.data(Qt::DisplayRole).toString()));
        // A one pixel pen reaches one pixel past the rectangle at the right and bottom.
        const QRect frame = text.adjusted(0, 0, -1, -1);
        painter->setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawRect(frame);
        painter->setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawRect(frame.adjusted(1, 1, -1, -1));
        painter->restore();
    }
    painter->save();
    painter->translate(text.topLeft());
    painter->setClipRect(text.translated(-text.topLeft()));
    document.documentLayout()->draw(painter, QAbstractTextDocumentLayout::PaintContext());
    painter->restore();
}

QSize ColorSelectDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    QTextDocument document;
    document.setHtml(item.text);
    document.setTextWidth(item.rect.width());
    return QSize(int(document.idealWidth()), int(document.size().height()));
}
