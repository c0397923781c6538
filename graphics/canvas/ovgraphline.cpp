/*
 * Draws an annotation line with optional arrow heads and tests whether a point touches it.
 * Painting takes two inset corners from the mirror flags and builds a triangle for an end whose
 * size is positive. On-screen painting also stores this geometry, and inSelectionArea reads it, so
 * hit tests are as current as the last screen painting.
 */
#include "canvas/ovgraphline.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsProxyWidget>

#include <cmath>

namespace {

// The arrow head at line.p1() pointing along the line, of side `size`.
QPolygonF arrowHead(const QLineF& line, double size) {
    const double pi = 3.14159;
    const double dx = line.dx(), dy = line.dy();
    const double length = line.length();
    // The angle is measured with y pointing down, hence the flip for dy >= 0. For a line from
    // (0,0) to (10,0) it comes to a full turn, and the other corners fall at about (0.87, 0.5) and
    // (0.87, -0.5) times the size: an equilateral triangle with its tip at p1 and its body towards
    // p2.
    double a = std::acos(dx / length);
    if (dy >= 0) a = 6.28318 - a;
    const QPointF p = line.p1();
    return QPolygonF(
        {p, p + QPointF(std::sin(a + pi / 3) * size, std::cos(a + pi / 3) * size),
         p + QPointF(std::sin(a + pi - pi / 3) * size, std::cos(a + pi - pi / 3) * size)});
}

} // namespace

OVGraphLine::OVGraphLine() : OVGraphShape(Line) {}

double OVGraphLine::padding() const {
    const double larger = std::max(startSize, endSize);
    // A head reaches at most half its side beyond the line's end, so a 30-pixel head needs 15
    // pixels; sizes up to 20 share the minimum of 10.
    return larger > 20 ? larger / 2 : 10;
}

void OVGraphLine::applySetting(GraphSettings::GraphSettingsField setting, const QVariant& value) {
    if (setting == GraphSettings::ArrowStartSize) setArrowStartSize(value.toDouble());
    if (setting == GraphSettings::ArrowEndSize) setArrowEndSize(value.toDouble());
    // Called last because the base ends with update(), which repaints with the new arrow sizes.
    OVGraphShape::applySetting(setting, value);
}

void OVGraphLine::renderShape(QPainter* painter, bool sceneCoordinates) {
    painter->setPen(setupPen());
    painter->setRenderHint(QPainter::Antialiasing, true);
    QRectF area(0, 0, QWidget::width(), height());
    if (sceneCoordinates)
        if (QGraphicsProxyWidget* proxy = graphicsProxyWidget()) area = proxy->sceneBoundingRect();
    const double pad = padding();
    const QRectF in = area.adjusted(pad, pad, -pad, -pad);
    QPointF p, q;
    double sizeP, sizeQ;
    // The horizontal flag alone picks the diagonal; the vertical flag swaps which of its ends is
    // p.
    const bool h = isMirroredHorizontal(), v = isMirroredVertical();
    if (!h && !v) {
        p = in.bottomRight(), q = in.topLeft(), sizeP = startSize, sizeQ = endSize;
    } else if (h && !v) {
        p = in.topRight(), q = in.bottomLeft(), sizeP = endSize, sizeQ = startSize;
    } else if (!h && v) {
        p = in.topLeft(), q = in.bottomRight(), sizeP = startSize, sizeQ = endSize;
    } else {
        p = in.bottomLeft(), q = in.topRight(), sizeP = endSize, sizeQ = startSize;
    }
    QLineF l(p, q);
    QPolygonF headP = startHead, headQ = endHead;
    if (sizeP > 0) headP = arrowHead(l, sizeP);
    if (sizeQ > 0) {
        // arrowHead puts the tip at p1, so the line is reversed to get a head at q; drawing and
        // hit testing do not depend on its direction.
        l = QLineF(q, p);
        headQ = arrowHead(l, sizeQ);
    }
    // The hit test reads the segment and heads in the widget's coordinates:
    // a picture painted at the item's place in the scene (an export or a
    // print) leaves those of the screen.
    if (!sceneCoordinates) {
        startHead = headP;
        endHead = headQ;
        segment = l;
    }
    painter->drawLine(l);
    if (sizeP > 0 || sizeQ > 0) {
        painter->save();
        QPen pen = painter->pen();
        // A dashed or dotted line still gets heads with an unbroken outline.
        pen.setStyle(Qt::SolidLine);
        painter->setPen(pen);
        painter->setBrush(QBrush(penColor()));
        if (sizeP > 0) painter->drawPolygon(headP, Qt::OddEvenFill);
        if (sizeQ > 0) painter->drawPolygon(headQ, Qt::OddEvenFill);
        painter->restore();
    }
}

bool OVGraphLine::hitTest(const QLineF& line, const QPointF& point) const {
    const double x = point.x(), y = point.y();
    // The test segment slants against the line's own diagonal so that the two cross: an unmirrored
    // line falls to the right, so the test segment rises to the right.
    const QLineF test = isMirroredHorizontal() ? QLineF(x - 6, y - 6, x + 6, y + 6)
                                               : QLineF(x - 6, y + 6, x + 6, y - 6);
    return test.intersects(line, nullptr) == QLineF::BoundedIntersection;
}

bool OVGraphLine::inSelectionArea(const QPointF& point) const {
    if (hitTest(segment, point)) return true;
    if (startSize > 0 && startHead.contains(point)) return true;
    if (endSize > 0 && endHead.contains(point)) return true;
    return false;
}

void OVGraphLine::readJson(const QJsonObject& o) {
    OVGraphShape::readJson(o);
    // A missing size reads as 0, which means no head at that end.
    setArrowStartSize(o["arrowSize"].toDouble(0));
    setArrowEndSize(o["arrowEndSize"].toDouble(0));
}

void OVGraphLine::writeJson(QJsonObject& o) const {
    OVGraphShape::writeJson(o);
    o["arrowSize"] = startSize;
    o["arrowEndSize"] = endSize;
}
