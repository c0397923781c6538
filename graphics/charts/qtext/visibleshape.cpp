/*
 * Cuts rectangles and lines to the plot area plus a margin for the pen, before they are stroked.
 * Both cutters take their limits from reach() and return a null shape for non-finite input or when
 * nothing lies within, which callers test before drawing.
 */
#include "charts/qtext/visibleshape.h"

#include <algorithm>
#include <cmath>

namespace VisibleShape {

QRectF reach(const QRectF& area, const QPen& pen) {
    // A pen of width 0 still draws one pixel, so it counts as 1. The margin is 3 for width 2, 2
    // for width 0 and 1 without a pen.
    const double w = (pen.style() == Qt::NoPen ? 0.0 : std::max(pen.widthF(), 1.0)) + 1.0;
    return area.normalized().adjusted(-w, -w, w, w);
}

QRectF rect(const QRectF& shape, const QRectF& area, const QPen& pen) {
    const QRectF r = shape.normalized();
    if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.right()) ||
        !std::isfinite(r.bottom()))
        return QRectF();
    const QRectF room = reach(area, pen);
    // A line-thin rectangle (no width or no height) is still drawn.
    const double left = std::max(r.left(), room.left());
    const double right = std::min(r.right(), room.right());
    const double top = std::max(r.top(), room.top());
    const double bottom = std::min(r.bottom(), room.bottom());
    // Strictly greater, so that left == right or top == bottom passes.
    if (left > right || top > bottom) return QRectF();
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Liang-Barsky: the part of p1 + t (p2 - p1), 0 <= t <= 1, inside the room.
QLineF line(const QLineF& shape, const QRectF& area, const QPen& pen) {
    const QPointF a = shape.p1(), b = shape.p2();
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) ||
        !std::isfinite(b.y()))
        return QLineF();
    const QRectF room = reach(area, pen);
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0.0, t1 = 1.0;
    // One entry per side: left, right, top, bottom. A negative p means the line enters across that
    // side and raises t0; a positive one means it leaves and lowers t1. For a room from x = -2 to
    // 102, a level line from -98 to 302 gets t0 = 96/400 = 0.24 and t1 = 200/400 = 0.5, which
    // gives -2 to 102.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - room.left(), room.right() - a.x(), a.y() - room.top(),
                         room.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: the line is wholly outside it or not limited by it, and dividing
        // by zero is avoided.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return QLineF();
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return QLineF();
    }
    // Since t0 <= t1 the direction is kept. If both ends coincide the result is a null line too.
    return QLineF(a + (b - a) * t0, a + (b - a) * t1);
}

} // namespace VisibleShape
