/*
 * Draws a separator through the current style, using the widget's own palette and full area.
 */
#include "framework/utils/styledseparator.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

namespace Utils {

StyledSeparator::StyledSeparator(QWidget* parent) : QWidget(parent) {
    setFixedWidth(10);
}

void StyledSeparator::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter painter(this);
    QStyleOption option;
    option.rect = rect();
    // Horizontal describes the tool bar's direction, in which the separator divides neighbouring
    // items.
    option.state = QStyle::State_Horizontal;
    option.palette = palette();
    style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, &painter, this);
}

} // namespace Utils
