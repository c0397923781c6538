/*
 * Wraps Fusion and hands it button options with HasMenu set, so measuring and drawing agree on
 * room for an arrow even if the button has no menu of its own. menuOption makes that copy for the
 * other overrides. drawPrimitive splits the panel in two and takes from ApplyMenuButton's press
 * state which part looks pressed.
 */
#include "filters/customapplybuttonstyle.h"

#include <QtWidgets/QStyleFactory>

#include "filters/applymenubutton.h"

namespace {

// Guards the static_cast in menuOption: only an option of type SO_Button may be read as a
// QStyleOptionButton.
bool isButtonOption(const QStyleOption* option) {
    return option && option->version >= 1 && option->type == QStyleOption::SO_Button;
}

} // namespace

CustomApplyButtonStyle::CustomApplyButtonStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QStyleOptionButton CustomApplyButtonStyle::menuOption(const QStyleOption* option) {
    if (!isButtonOption(option)) return QStyleOptionButton();
    QStyleOptionButton copy(*static_cast<const QStyleOptionButton*>(option));
    // Adding the flag to an option that already has it changes nothing, so overrides may pass
    // their copies on to one another.
    copy.features |= QStyleOptionButton::HasMenu;
    return copy;
}

void CustomApplyButtonStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                           QPainter* painter, const QWidget* widget) const {
    if (element != PE_PanelButtonCommand || !option) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    QStyleOptionButton main = menuOption(option);
    QStyleOptionButton menuPart;
    // Copies only the base part, such as state and palette; the button's own fields follow one by
    // one.
    static_cast<QStyleOption&>(menuPart) = static_cast<const QStyleOption&>(main);
    menuPart.features = main.features;
    menuPart.text = main.text;
    menuPart.icon = main.icon;
    menuPart.iconSize = main.iconSize;
    if (const auto* button = qobject_cast<const ApplyMenuButton*>(widget)) {
        const State pressed = State_Sunken | State_MouseOver;
        // State 1 shows the menu zone pressed and the main area released. State 2 releases the
        // menu zone and leaves the main area as the option has it. With other values, or another
        // widget, both parts keep the option's state.
        if (button->pressState() == 1) {
            main.state &= ~pressed;
            menuPart.state |= pressed;
        } else if (button->pressState() == 2) {
            menuPart.state &= ~pressed;
        }
    }
    const int margin = pixelMetric(PM_ButtonMargin, option, widget);
    const int ind = pixelMetric(PM_MenuButtonIndicator, option, widget);
    const int half = margin / 2;
    const QRect r = option->rect;
    // With a right edge of 99, an indicator of 12 and a margin of 6, split is 99 - 12 - 3 = 84.
    // The menu zone then spans columns 84 to 98 and the main area runs from the left edge to 84.
    const int split = r.right() - ind - half;
    menuPart.rect = QRect(QPoint(split, r.top()), QPoint(r.right() - 1, r.bottom()));
    main.rect = QRect(QPoint(r.left(), r.top()), QPoint(split, r.bottom()));
    // Calling QProxyStyle by name keeps the two panels from entering this override again. The main
    // area is drawn second, so it covers the shared column.
    QProxyStyle::drawPrimitive(PE_PanelButtonCommand, &menuPart, painter, widget);
    QProxyStyle::drawPrimitive(PE_PanelButtonCommand, &main, painter, widget);
}

void CustomApplyButtonStyle::drawControl(ControlElement element, const QStyleOption* option,
                                         QPainter* painter, const QWidget* widget) const {
    if (isButtonOption(option) &&
        (element == CE_PushButtonBevel || element == CE_PushButtonLabel)) {
        // Other elements pass unchanged; a whole CE_PushButton comes back here as bevel and label,
        // because the base style draws those through the proxy.
        const QStyleOptionButton menu = menuOption(option);
        QProxyStyle::drawControl(element, &menu, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QRect CustomApplyButtonStyle::subElementRect(SubElement element, const QStyleOption* option,
                                             const QWidget* widget) const {
    if (!isButtonOption(option)) return QProxyStyle::subElementRect(element, option, widget);
    const QStyleOptionButton menu = menuOption(option);
    return QProxyStyle::subElementRect(element, &menu, widget);
}

int CustomApplyButtonStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                        const QWidget* widget) const {
    if (!isButtonOption(option)) return QProxyStyle::pixelMetric(metric, option, widget);
    const QStyleOptionButton menu = menuOption(option);
    return QProxyStyle::pixelMetric(metric, &menu, widget);
}

QSize CustomApplyButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                               const QSize& size, const QWidget* widget) const {
    if (!isButtonOption(option)) return QProxyStyle::sizeFromContents(type, option, size, widget);
    const QStyleOptionButton menu = menuOption(option);
    QSize grown = size;
    // Contents 60 wide with an indicator of 12 go to the base style as 72; the height stays.
    grown.rwidth() += pixelMetric(PM_MenuButtonIndicator, &menu, widget);
    return QProxyStyle::sizeFromContents(type, &menu, grown, widget);
}
