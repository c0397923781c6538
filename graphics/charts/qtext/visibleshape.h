// Shapes cut to what a picture can show before they go to a painter. A
// clip rectangle hides what lies beyond it, but the painter still strokes
// the whole shape: a dashed outline many pictures long is cut into dashes
// along all its length, which can take longer than anyone waits. The shapes
// here keep the part within `area` grown by the pen's width, so that what
// shows under a clip to `area` is the same and the rest is never stroked.
#pragma once

#include <QtCore/QLineF>
#include <QtCore/QRectF>
#include <QtGui/QPen>

namespace VisibleShape {

// The area grown by the pen's width and a pixel: the room an outline's
// edge needs to reach over the area's edge as it would uncut.
QRectF reach(const QRectF& area, const QPen& pen);

// The rectangle cut to the area's reach. An edge cut away is drawn beyond
// the area's edge, where the clip hides it. Empty when nothing shows.
QRectF rect(const QRectF& shape, const QRectF& area, const QPen& pen);

// The segment of the line within the area's reach, in the line's direction;
// a null line when none of it lies there.
QLineF line(const QLineF& shape, const QRectF& area, const QPen& pen);

} // namespace VisibleShape
