// Draws a cell as a horizontal bar whose length is the row's TimeBarRole
// fraction of the cell's inner width, with a light-to-dark vertical gradient.
#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QStyledItemDelegate>

class TimeBarDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit TimeBarDelegate(QObject* parent = nullptr);
    ~TimeBarDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    QColor barColor{70, 130, 180};
    QColor barLightColor{135, 180, 220};
    int minimumWidth = 100;
};
