#include "data/transformationlistdelegate.h"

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
    const int width = option.widget ? option.widget->width() : kWidthWithoutWidget;
    QTextDocument document;
    document.setDefaultFont(option.font);
    document.setPlainText(text);
    document.setTextWidth(width - 2 * kMarginX);
    return QSize(width, int(document.size().height()) + 16);
}
