// Paints a list of colour levels: each row shows its colour name as rich
// text over its background; a selected row keeps its colour, framed black
// and white, instead of the selection highlight.
#pragma once

#include <QtWidgets/QStyledItemDelegate>

class ColorSelectDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
