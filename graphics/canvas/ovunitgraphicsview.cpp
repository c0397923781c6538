/*
 * Keeps the canvas size twice, as pixels and as width and height in the current unit, and carries
 * changes between the two. A size that is set goes from units to pixels to the scene rectangle
 * (setSide, convertToPixels); a size that is found goes back from the scene rectangle to pixels,
 * ratio and units (saveSceneSize). Dialog values enter through applySetting, which ends in
 * saveSceneSize, and files through readJson. The rest paints the checkerboard, the background and
 * the veil of a disabled view.
 */
#include "canvas/ovunitgraphicsview.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QResizeEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include <cmath>

#include "canvasbase/graphicsutil.h"

namespace {
// Unit names by unit, filled by the first view.
QMap<QString, int> unitMap;
} // namespace

OVUnitGraphicsView::OVUnitGraphicsView(QGraphicsScene* scene, bool fixed, QWidget* parent)
    : QGraphicsView(scene, parent), fixed(fixed) {
    QScreen* screen = QGuiApplication::primaryScreen();
    resolution = screen ? screen->logicalDotsPerInch() : 96;
    if (scene) saveSceneSize();
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (unitMap.isEmpty()) {
        unitMap["pixels"] = Pixels;
        unitMap["millimeters"] = Millimeters;
        unitMap["inches"] = Inches;
    }
}

// The view owns its scene, which QGraphicsView by itself does not: the scene must not be shared
// with another view that outlives this one.
OVUnitGraphicsView::~OVUnitGraphicsView() {
    if (QGraphicsScene* s = scene()) {
        s->clear();
        delete s;
    }
}

QStringList OVUnitGraphicsView::units() const {
    QStringList names = unitMap.keys();
    // The map gives its keys alphabetically, inches first. Sorted by value they read pixels,
    // millimeters, inches, so a name's index in the list equals its Unit value.
    std::sort(names.begin(), names.end(), unitSortKey);
    return names;
}

bool OVUnitGraphicsView::unitSortKey(const QString& a, const QString& b) {
    return unitMap.value(a, 0) < unitMap.value(b, 0);
}

void OVUnitGraphicsView::emitSizeUpdated() {
    if (isEnabled()) emit sceneSizeUpdated();
}

void OVUnitGraphicsView::setFixedScene(bool on) {
    fixed = on;
    // Only the scene rectangle changes here; the stored pixels and unit sizes follow when
    // saveSceneSize runs, as it does at the end of applySetting.
    if (!on && isEnabled() && scene()) scene()->setSceneRect(0, 0, width(), height());
}

// The stored pixel size in unit u, where -1 stands for the current unit. 960 pixels at 96 dots per
// inch are 10 inches or 254 millimeters; an unknown unit gives (-1, -1).
QSizeF OVUnitGraphicsView::convertFromPixels(int u) const {
    if (u == -1) u = sizeUnit;
    switch (u) {
    case Pixels:
        return pixels;
    case Millimeters:
        return pixels * 25.4 / resolution;
    case Inches:
        return pixels / resolution;
    default:
        return QSizeF(-1, -1);
    }
}

// The inverse of convertFromPixels for the current unit: 254 millimeters / 25.4 * 96 gives 960
// pixels. The ratio is taken anew from the result, so it follows a side that was changed alone.
void OVUnitGraphicsView::convertToPixels() {
    const QSizeF s(widthInUnits, heightInUnits);
    switch (sizeUnit) {
    case Pixels:
        pixels = s;
        break;
    case Millimeters:
        pixels = s / 25.4 * resolution;
        break;
    case Inches:
        pixels = s * resolution;
        break;
    default:
        break;
    }
    ratio = pixels.width() / pixels.height();
}

// Does nothing on a free canvas. With the ratio kept, the other side is derived first from the
// stored ratio, before convertToPixels recomputes it: at ratio 2 a width of 800 gives a height of
// 400.
void OVUnitGraphicsView::setSide(bool isWidth, double value) {
    if (!fixed) return;
    if (isWidth) {
        if (fixedRatio) heightInUnits = value / ratio;
        widthInUnits = value;
    } else {
        if (fixedRatio) widthInUnits = ratio * value;
        heightInUnits = value;
    }
    convertToPixels();
    if (scene()) scene()->setSceneRect(QRectF(QPointF(0, 0), pixels));
}

void OVUnitGraphicsView::setSceneWidth(double w) {
    setSide(true, w);
}
void OVUnitGraphicsView::setSceneHeight(double h) {
    setSide(false, h);
}

void OVUnitGraphicsView::saveSceneSize() {
    // Without a scene the last pixel size stands and is only converted again.
    if (scene()) pixels = scene()->sceneRect().size();
    ratio = pixels.width() / pixels.height();
    const QSizeF u = convertFromPixels();
    widthInUnits = u.width();
    heightInUnits = u.height();
    emitSizeUpdated();
}

// QGraphicsView::setScene is not virtual, so a call through a QGraphicsView pointer would bypass
// this one and leave the stored size that of the old scene.
void OVUnitGraphicsView::setScene(QGraphicsScene* s) {
    QGraphicsView::setScene(s);
    saveSceneSize();
}

void OVUnitGraphicsView::applyTypedNumber(GraphSettings::GraphSettingsField setting,
                                          const QString& text, bool refuseZero) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (ok && !(refuseZero && std::abs(v) <= 1e-12)) applySetting(setting, v);
}

// Cases that break go on to saveSceneSize, which rereads the size and signals it, and to a
// repaint. Refused values return early but still signal, so that a listener can show the unchanged
// size again.
void OVUnitGraphicsView::applySetting(GraphSettings::GraphSettingsField setting,
                                      const QVariant& value) {
    switch (setting) {
    case GraphSettings::SceneFixedSize:
        setFixedScene(value.toBool());
        break;
    case GraphSettings::SceneWidth:
    case GraphSettings::SceneHeight: {
        if (!fixed) break;
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok || std::isnan(v) || GraphicsUtil::safeLessThanEqual(v, 0)) {
            emitSizeUpdated();
            return;
        }
        const bool isWidth = setting == GraphSettings::SceneWidth;
        const double oldW = widthInUnits, oldH = heightInUnits;
        setSide(isWidth, v);
        // A canvas under 100 pixels on either side is undone. At 800 by 600 with the ratio kept, a
        // width of 120 gives a height of 90 and is refused; setting the width back to 800 brings
        // the 600 back with it. Without the ratio each side is restored by itself.
        if (pixels.width() < 100 || pixels.height() < 100) {
            setSide(isWidth, isWidth ? oldW : oldH);
            if (!fixedRatio) setSide(!isWidth, isWidth ? oldH : oldW);
            emitSizeUpdated();
            return;
        }
        break;
    }
    case GraphSettings::SceneUnits:
        // The pixel size stays; saveSceneSize below expresses it in the new unit.
        setUnit(Unit(value.toInt()));
        break;
    case GraphSettings::SceneFixedRatio:
        setFixedAspectRatio(value.toBool());
        break;
    case GraphSettings::SceneDPI: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok || std::isnan(v) || GraphicsUtil::safeLessThanEqual(v, 0)) {
            emitSizeUpdated();
            return;
        }
        // Again the pixels stay and the physical size changes: 960 pixels are 10 inches at 96 dots
        // per inch and 5 at 192.
        setDpi(v);
        break;
    }
    case GraphSettings::SceneBGColor:
        if (scene()) scene()->setBackgroundBrush(QBrush(QColor(value.toString())));
        break;
    default:
        break;
    }
    saveSceneSize();
    viewport()->update();
}

void OVUnitGraphicsView::resizeEvent(QResizeEvent* event) {
    if (scene()) {
        // A free canvas takes the new size and reports it; a fixed one gets its own rectangle
        // again, whatever the size of the view.
        if (!fixed) {
            scene()->setSceneRect(0, 0, event->size().width(), event->size().height());
            saveSceneSize();
        } else {
            scene()->setSceneRect(QRectF(QPointF(0, 0), pixels));
        }
    }
    QGraphicsView::resizeEvent(event);
}

void OVUnitGraphicsView::drawBackground(QPainter* painter, const QRectF& rect) {
    painter->fillRect(rect, Qt::gray);
    if (!scene()) return;
    const double cell = qApp->devicePixelRatio() * 10.0;
    const QRectF s = sceneRect();
    // Only the exposed part is painted: a drag repaints a small rectangle
    // at each mouse move, and the checkerboard of a whole canvas is
    // thousands of cells.
    const QRectF exposed = s.intersected(rect);
    const QColor background = scene()->backgroundBrush().color();
    // An opaque background covers the checkerboard whole.
    if (background.alpha() == 255) {
        painter->fillRect(exposed, background);
        return;
    }
    painter->fillRect(exposed, Qt::white);
    const int columns = int(std::ceil(s.width() / cell));
    const int rows = int(std::ceil(s.height() / cell));
    // Rows and columns are counted from the scene's origin and rounded outwards, so that cells cut
    // by the rectangle are included: with cells of 10, x from 25 to 47 takes columns 2, 3 and 4.
    const int firstRow = std::max(0, int(std::floor(rect.top() / cell)));
    const int lastRow = std::min(rows, int(std::ceil(rect.bottom() / cell)));
    const int firstColumn = std::max(0, int(std::floor(rect.left() / cell)));
    const int lastColumn = std::min(columns, int(std::ceil(rect.right() / cell)));
    const QColor grey("#e8e8e8");
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    // Grey goes where row plus column is even. The start column is moved by one where needed, so
    // the pattern does not depend on which rectangle is repainted and partial repaints join up.
    for (int r = firstRow; r < lastRow; ++r)
        for (int c = firstColumn + (firstColumn + r) % 2; c < lastColumn; c += 2)
            painter->fillRect(QRectF(c * cell, r * cell, cell, cell), grey);
    painter->restore();
    // Laid over the cells last, so that a half-transparent background tints the checkerboard and a
    // fully transparent one leaves it as it is.
    painter->fillRect(exposed, background);
}

void OVUnitGraphicsView::drawForeground(QPainter* painter, const QRectF& rect) {
    if (isEnabled()) return;
    QColor grey(Qt::gray);
    grey.setAlpha(150);
    painter->fillRect(rect, grey);
}

void OVUnitGraphicsView::writeJson(QJsonObject& o) const {
    // Zero records that the ratio is not kept; readJson turns it back into fixedRatio = false.
    o["aspectRatio"] = fixed && fixedRatio ? widthInUnits / heightInUnits : 0.0;
    o["fixedScene"] = fixed;
    const QColor bg = scene() ? scene()->backgroundBrush().color() : QColor(Qt::white);
    o["bkgColor"] = bg.name(QColor::HexArgb);
    if (fixed) {
        // Stored in pixels whatever the current unit, since neither the unit nor the resolution is
        // written.
        o["width"] = pixels.width();
        o["height"] = pixels.height();
    }
}

void OVUnitGraphicsView::readJson(const QJsonObject& o, int) {
    const bool wasBlocked = signalsBlocked();
    // The view sends no signals while its settings are half read; the earlier blocking state is
    // put back at the end.
    blockSignals(true);
    if (o.contains("aspectRatio")) {
        const double r = o["aspectRatio"].toDouble(0);
        if (r > 0) {
            const QRectF s = scene() ? sceneRect() : QRectF(QPointF(0, 0), pixels);
            // The canvas must be fixed and the ratio stored before a side is set, because setSide
            // ignores a free canvas and derives the other side from the ratio. With the unit at
            // pixels, 800 by 600 becomes 300 by 600 for r = 0.5 and 800 by 400 for r = 2.
            fixed = true;
            ratio = r;
            fixedRatio = true;
            if (r <= 1)
                setSceneWidth(s.height() * r);
            else
                setSceneHeight(s.width() / r);
        } else {
            fixedRatio = false;
        }
    }
    if (o.contains("fixedScene")) {
        // Read after the ratio, so it has the last word on whether the canvas is fixed. If the
        // ratio is kept, the height, set last, also settles the width.
        setFixedScene(o["fixedScene"].toBool(false));
        if (fixed && o.contains("width") && o.contains("height")) {
            setSceneWidth(o["width"].toDouble(0));
            setSceneHeight(o["height"].toDouble(0));
        }
    }
    if (o.contains("bkgColor") && scene())
        scene()->setBackgroundBrush(QBrush(QColor(o["bkgColor"].toString())));
    blockSignals(wasBlocked);
}
