/*
 * Removes the space around and inside cell editors by answering 0 for margin, frame and spacing
 * metrics and the full widget rectangle for contents. All other questions go straight to
 * QCommonStyle, passing over QProxyStyle and the base style it would forward to.
 */
#include "filters/maxsizedelegateproxystyle.h"

#include <QtWidgets/QStyleOption>

int MaxSizeDelegateProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                           const QWidget* widget) const {
    switch (metric) {
    case PM_ButtonMargin:
    case PM_ComboBoxFrameWidth:
    case PM_MenuVMargin:
    case PM_LayoutLeftMargin:
    case PM_LayoutTopMargin:
    case PM_LayoutRightMargin:
    case PM_LayoutBottomMargin:
    case PM_LayoutHorizontalSpacing:
    case PM_LayoutVerticalSpacing:
        return 0;
    default:
        return QCommonStyle::pixelMetric(metric, option, widget);
    }
}

QRect MaxSizeDelegateProxyStyle::subElementRect(SubElement element, const QStyleOption* option,
                                                const QWidget* widget) const {
    switch (element) {
    case SE_PushButtonContents:
    case SE_LineEditContents:
    case SE_ComboBoxLayoutItem:
    case SE_PushButtonLayoutItem:
    case SE_ItemViewItemText:
        // The rectangle comes from the option alone; without an option the result is a null
        // rectangle.
        return option ? option->rect : QRect();
    default:
        return QCommonStyle::subElementRect(element, option, widget);
    }
}
