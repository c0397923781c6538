/*
 * Holds the style shared by the annotation shapes and supplies the pen, fill colour and bounds
 * that their renderShape methods draw with. The same renderShape serves the screen, through
 * paintEvent in widget coordinates, and output placed in scene coordinates. Style arrives through
 * applySetting or readJson, and writeJson saves it under the keys that readJson expects.
 */
#include "canvas/ovgraphshape.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsProxyWidget>

#include <cmath>

OVGraphShape::OVGraphShape(int kind, QWidget* parent)
    : QWidget(parent, Qt::WindowFlags()), shapeKind(kind) {
    setAttribute(Qt::WA_NoSystemBackground);
    setMinimumSize(20, 20);
    // Lines start opaque, while filled shapes start with a fully transparent fill.
    setOpacity(isLine(kind) ? 100 : 0);
    setPenStyle(Qt::SolidLine);
    setPenWidth(1);
    setPenColor(Qt::black);
    setBGColor(Qt::white);
}

void OVGraphShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    renderShape(&painter, false);
}

QPen OVGraphShape::setupPen() const {
    // A QPen of width 0 would still draw a one-pixel line, so no outline needs an explicit NoPen.
    if (penPixels < 1) return QPen(Qt::NoPen);
    QPen pen(penColour, penPixels, style);
    return pen;
}

QColor OVGraphShape::fillColor() const {
    QColor c = fillColour;
    // Percent becomes an alpha of 0 to 255, rounded down: 50 gives 127.
    c.setAlpha(int(opacityPercent / 100.0 * 255));
    return c;
}

QRect OVGraphShape::getModifiedRect(bool sceneCoordinates) const {
    QRect r(0, 0, width(), height());
    if (sceneCoordinates) {
        if (QGraphicsProxyWidget* proxy = graphicsProxyWidget()) {
            const QRectF s = proxy->sceneBoundingRect();
            r.setLeft(qRound(s.x()));
            r.setTop(qRound(s.y()));
            // QRect's right edge is left + width - 1, so an item at x 10 with width 100 ends at
            // 109.
            r.setRight(qRound(s.x() + s.width()) - 1);
            r.setBottom(qRound(s.y() + s.height()) - 1);
        }
    }
    // The pen is centred on the outline, so half its width, rounded up, is kept inside the bounds:
    // width 3 insets each side by 2.
    const int inset = int(std::ceil(penPixels * 0.5));
    return r.adjusted(inset, inset, -inset, -inset);
}

void OVGraphShape::applySetting(GraphSettings::GraphSettingsField setting, const QVariant& value) {
    switch (setting) {
    case GraphSettings::BorderStyle:
        setPenStyle(Qt::PenStyle(value.toInt()));
        break;
    case GraphSettings::BorderWidth:
        setPenWidth(value.toInt());
        break;
    case GraphSettings::BorderColor:
        penColour.setNamedColor(value.toString());
        break;
    case GraphSettings::FillColor:
        fillColour.setNamedColor(value.toString());
        break;
    case GraphSettings::FillOpacity:
        setOpacity(value.toInt());
        break;
    default:
        break;
    }
    // Runs for unhandled settings too; OVGraphLine relies on this after changing its arrow sizes.
    update();
}

bool OVGraphShape::inSelectionArea(const QPointF& point) const {
    // Counts the whole widget rectangle, filled or not; OVGraphLine narrows this to its line and
    // heads.
    return QRect(0, 0, width(), height()).contains(point.toPoint());
}

void OVGraphShape::readJson(const QJsonObject& o) {
    // Missing keys replace the constructor's defaults: without penWidth the width is 0 and no
    // outline is drawn.
    setMirroredHorizontal(o["mirrorHorizontal"].toBool(false));
    setMirroredVertical(o["mirrorVertical"].toBool(false));
    setOpacity(o["opacity"].toInt(0));
    setPenStyle(Qt::PenStyle(o["penStyle"].toInt(0)));
    setPenWidth(o["penWidth"].toInt(0));
    setPenColor(o["penColor"].isString() ? QColor(o["penColor"].toString()) : QColor());
    setBGColor(o["bgColor"].isString() ? QColor(o["bgColor"].toString()) : QColor());
}

void OVGraphShape::writeJson(QJsonObject& o) const {
    // Both line kinds are saved as Line; the arrow sizes that OVGraphLine adds tell whether there
    // are heads.
    o["type"] = isLine() ? int(Line) : shapeKind;
    o["mirrorHorizontal"] = mirrorH;
    o["mirrorVertical"] = mirrorV;
    o["opacity"] = opacityPercent;
    o["penStyle"] = int(style);
    o["penWidth"] = penPixels;
    o["penColor"] = penColour.name(QColor::HexArgb);
    o["bgColor"] = fillColour.name(QColor::HexArgb);
}
