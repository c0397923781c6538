// The style of the split apply button: a Fusion style seen through a proxy
// that asks for and draws every push button as a button with a menu, so the
// drop-down arrow and its width are reserved at the right edge, and that
// draws the panel in two parts (the main area and the menu zone, meeting in
// one shared pixel column), each pressed on its own.
#pragma once

#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyleOptionButton>

class CustomApplyButtonStyle : public QProxyStyle {
  public:
    CustomApplyButtonStyle();

    // A copy of a button option with the menu feature added; a default
    // button option for any other option.
    static QStyleOptionButton menuOption(const QStyleOption* option);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};
