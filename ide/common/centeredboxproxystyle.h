// A proxy style for tables whose model marks cells with CheckAlignmentRole:
// their check boxes are centred horizontally, and selected cells of any
// table using it are painted with a light translucent blue.
#pragma once

#include <QtWidgets/QProxyStyle>

// Answered by a model with an alignment; only the horizontal-centre bit counts.
constexpr int CheckAlignmentRole = Qt::UserRole + 17;

class CenteredBoxProxyStyle : public QProxyStyle {
  public:
    CenteredBoxProxyStyle() = default;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;
};
