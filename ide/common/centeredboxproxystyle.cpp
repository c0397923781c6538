/*
 * Adjusts two steps of item drawing, the background of selected cells and the place of the check
 * box, and leaves the rest to the base style.
 */
#include "common/centeredboxproxystyle.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionViewItem>

void CenteredBoxProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                          QPainter* painter, const QWidget* widget) const {
    if (element == PE_PanelItemViewItem && (option->state & State_Selected)) {
        painter->fillRect(option->rect, QColor(66, 133, 244, 25));
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QRect CenteredBoxProxyStyle::subElementRect(SubElement element, const QStyleOption* option,
                                            const QWidget* widget) const {
    QRect r = QProxyStyle::subElementRect(element, option, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
    // Without a model there is no index to ask for the alignment, so the base style's rectangle
    // stands.
    if (!item || item->version < 4 || !item->index.model()) return r;
    const QVariant alignment = item->index.data(CheckAlignmentRole);
    if (alignment.isNull() || !(alignment.toUInt() & Qt::AlignHCenter)) return r;
    if (element == SE_ItemViewItemCheckIndicator) {
        // A 16 pixel box in a cell at x 100 with width 80 moves to 100 + 40 - 8 = 132.
        r.moveLeft(option->rect.x() + option->rect.width() / 2 - r.width() / 2);
    } else if (element == SE_ItemViewItemFocusRect) {
        r.setLeft(0);
    }
    return r;
}
