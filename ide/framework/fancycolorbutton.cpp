/*
 * Reports mouse presses through a signal and, when the theme draws neither toolbar highlights nor
 * borders, paints a line along its bottom edge.
 */
#include "framework/fancycolorbutton.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include "framework/utils/stylehelper.h"
#include "framework/utils/theme/theme.h"

using Utils::Theme;

FancyColorButton::FancyColorButton(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
}

void FancyColorButton::mousePressEvent(QMouseEvent* event) {
    // Fires on the press, not the release, and for every mouse button, so the receiver has to
    // filter.
    emit clicked(event->button(), event->modifiers());
}

void FancyColorButton::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // The separator between the strip and the tabs.
    if (!Utils::applicationTheme()->flag(Theme::DrawToolBarHighlights) &&
        !Utils::applicationTheme()->flag(Theme::DrawToolBarBorders)) {
        QPainter p(this);
        p.setPen(StyleHelper::toolBarBorderColor());
        // With a height of 20 the line lies at y 19.5, the middle of the last pixel row.
        const QRectF innerRect = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawLine(innerRect.bottomLeft(), innerRect.bottomRight());
    }
}
