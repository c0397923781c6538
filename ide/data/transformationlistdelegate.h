// Draws a row of the pending transformations as its statement text (plain
// text, wrapped, 8 by 4 pixels in from the corner) and gives the rows
// merged into a statement above them no height.
#pragma once

#include <QtWidgets/QStyledItemDelegate>

class TransformationListDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit TransformationListDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
