// The style of cell editors that fill their whole cell: no margins,
// frames or spacings, and contents rectangles as large as the widget.
// Other metrics are the common style's, so that the application style's
// own paddings do not shrink the editor again.
#pragma once

#include <QtWidgets/QProxyStyle>

class MaxSizeDelegateProxyStyle : public QProxyStyle {
  public:
    MaxSizeDelegateProxyStyle() = default;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override;
};
