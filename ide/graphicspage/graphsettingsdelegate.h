// The item delegate of the settings trees: rows 24 pixels high, and
// separator rows 5 pixels high with a grey line across their label cell.
#pragma once

#include <QtWidgets/QStyledItemDelegate>

class GraphSettingsDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
