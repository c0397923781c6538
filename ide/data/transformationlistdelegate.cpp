/*
 * Lays out a row's display text in a temporary QTextDocument, once to measure it and once to paint
 * it. sizeHint picks a width and reports the wrapped height; paint then wraps at the width of the
 * rectangle it is handed. Nothing is kept between the two, so font, margins and text must be
 * treated alike in both. A row with empty text gets zero size and is left unpainted.
 */
#include "data/transformationlistdelegate.h"

#include <QtWidgets/QAbstractItemView>

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

namespace {

constexpr int kMarginX = 8;
constexpr int kMarginY = 4;
constexpr int kWidthWithoutWidget = 300;

QString textOf(const QModelIndex& index) {
    return index.model() ? index.data(Qt::DisplayRole).toString() : QString();
}

} // namespace

TransformationListDelegate::TransformationListDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

void TransformationListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    if (index.row() < 0 || index.column() < 0 || !index.model()) return;
    const QString text = textOf(index);
    if (text.isEmpty()) return;
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    painter->save();
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    // Draws the item's panel alone, such as the selection background; the text comes from the
    // document below, so the style does not draw it as well.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, item.widget);
    QTextDocument document;
    document.setDefaultFont(item.font);
    document.setPlainText(text);
    document.setTextWidth(item.rect.width() - 2 * kMarginX);
    painter->translate(item.rect.topLeft() + QPoint(kMarginX, kMarginY));
    QAbstractTextDocumentLayout::PaintContext context;
    context.cursorPosition = -1;
    context.palette = item.palette;
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

QSize TransformationListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
    const QString text = textOf(index);
    if (text.isEmpty()) return QSize(0, 0);
    // The rows are as wide as the list's viewport (inside its frame and
    // scroll bar), so that a row never asks for a horizontal scroll bar.
    int width = kWidthWithoutWidget;
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        width = view->viewport()->width();
    else if (option.widget)
        width = option.widget->width();
    QTextDocument document;
    document.setDefaultFont(option.font);
    document.setPlainText(text);
    // Must match the wrap width in paint: a row 300 wide wraps at 300 - 2 * 8 = 284 in both, or
    // the height measured here would not fit the painted lines.
    document.setTextWidth(width - 2 * kMarginX);
    return QSize(width, int(document.size().height()) + 16);
}
