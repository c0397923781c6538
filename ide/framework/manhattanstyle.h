// The IDE's application style: a proxy over a base style that gives panel
// widgets (tool bars, status bars, menu bars, tab bars and widgets marked
// "panelwidget") the dark panel look, animates panel tool buttons and
// colours menu items from the theme. Everything else is the base style's.
#pragma once

#include <QtWidgets/QProxyStyle>

class ManhattanStylePrivate;
class StyleAnimator;

class ManhattanStyle : public QProxyStyle {
    Q_OBJECT

  public:
    explicit ManhattanStyle(const QString& baseStyleName);
    ~ManhattanStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QPixmap standardPixmap(StandardPixmap standardPixmap, const QStyleOption* opt,
                           const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    static bool customStyleEnabled(const QWidget* widget);
    static bool isPanelWidget(const QWidget* widget);
    static bool isLightColoredPanel(const QWidget* widget);
    static QPalette panelPalette(const QPalette& oldPalette, bool lightColored = false);
    static void drawButtonSeparator(QPainter* painter, const QRect& rect, bool reverse);

    StyleAnimator* animator() const;

  private:
    void drawPanelToolButton(const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const;

    ManhattanStylePrivate* d;
};
