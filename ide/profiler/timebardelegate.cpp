/*
 * Paints a cell as an optional selection background with a rounded gradient bar over it. The
 * item's text is not drawn; the bar depends solely on the value under TimeBarRole.
 */
#include "profiler/timebardelegate.h"

#include "profiler/profilerroles.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

TimeBarDelegate::TimeBarDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

TimeBarDelegate::~TimeBarDelegate() = default;

void TimeBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QRect r = opt.rect;
    if (opt.state & QStyle::State_Selected)
        painter->fillRect(r,
                          opt.palette.brush(opt.palette.currentColorGroup(), QPalette::Highlight));
    const QVariant value = index.data(TimeBarRole);
    // A cell without a value keeps just the selection background.
    if (!value.isValid()) return;
    const double fraction = qBound(0.0, value.toDouble(), 1.0);
    // Two pixels stay free on each side: in a cell 104 wide, a fraction of 0.25 gives (104 - 4) *
    // 0.25 = 25 pixels.
    const int width = int((r.width() - 4) * fraction);
    if (width <= 0) return;
    const QRect bar(r.left() + 2, r.top() + 2, width, r.height() - 4);
    // The painter is shared with the view, so the hint, pen and brush changed below are restored
    // afterwards.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    QLinearGradient gradient(bar.topLeft(), QPointF(bar.left(), r.bottom() - 2));
    gradient.setColorAt(0, barLightColor);
    gradient.setColorAt(1, barColor);
    painter->setBrush(gradient);
    painter->drawRoundedRect(bar, 2, 2, Qt::AbsoluteSize);
    painter->restore();
}

QSize TimeBarDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setWidth(std::max(size.width(), minimumWidth));
    return size;
}
