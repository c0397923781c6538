/*
 * Draws the surfaces of a graph record with Qt Data Visualization. loadGraph() resets the ranges,
 * sets up camera, axes and theme, and ends in loadCurve(), which turns z grids into series. Qt's Y
 * axis points up, so the record's z goes to axisY() and its y to axisZ(). After a load or resize
 * the refit timer runs fitScene(), which renders trial images to find a zoom and camera target
 * that fill the window. The member fit links the zoom in use to the one asked for, and fitLabels()
 * needs it to hold the text size.
 */
#include "canvas/ov3dsurface.h"

#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DInputHandler>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>
#include <QtDataVisualization/QValue3DAxis>
#include <QtDataVisualization/QValue3DAxisFormatter>
#include <QtCore/QtMath>
#include <QtGui/QLinearGradient>
#include <QtGui/QScreen>

#include <algorithm>
#include <cmath>

#include "canvasbase/graphicsutil.h"
#include "preferences/graphpreferencesdata.h"
#include "properties/graphicspropertymanager.h"

using namespace QtDataVisualization;

namespace {

// Equal bounds are widened by half a unit each way, 3 to 3 becoming 2.5 to 3.5, so that the axis
// has a length.
OV3DSurface::Bounds bounds(double minimum, double maximum) {
    OV3DSurface::Bounds b{minimum, maximum};
    if (GraphicsUtil::safeEquals(minimum, maximum)) {
        b.minimum -= 0.5;
        b.maximum += 0.5;
    }
    return b;
}

// The tick texts of an axis seen at a slant, every keep-th of them, or of
// one seen end on, none: the rest would stand on one another.
class SparseLabels : public QValue3DAxisFormatter {
  public:
    explicit SparseLabels(int keep) : keep(keep) {}
    int every() const { return keep; }

  protected:
    // Qt draws from copies of a formatter, made here and filled by populateCopy(). Both must carry
    // keep over, or the copies would thin the texts differently.
    QValue3DAxisFormatter* createNewInstance() const override { return new SparseLabels(keep); }
    void populateCopy(QValue3DAxisFormatter& copy) const override {
        QValue3DAxisFormatter::populateCopy(copy);
        static_cast<SparseLabels&>(copy).keep = keep;
    }
    QString stringForValue(qreal value, const QString& format) const override {
        // This return also keeps a zero away from the remainder below.
        if (keep < 1) return QString();
        const QValue3DAxis* a = axis();
        const double span = a->max() - a->min();
        // The value's tick number, rounded to absorb floating-point error. On an axis from 0 to 10
        // with 5 segments, 4 is tick 2 and keeps its text when keep is 2, while 2 is tick 1 and
        // goes blank.
        const long tick = span > 0 ? std::lround((value - a->min()) / span * a->segmentCount()) : 0;
        return tick % keep ? QString() : QValue3DAxisFormatter::stringForValue(value, format);
    }

  private:
    int keep;
};

// The part of the picture drawn in other colours than the background.
QRect inkBounds(const QImage& image, QColor background) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb bg = background.rgb();
    int left = rgb.width(), right = -1, top = rgb.height(), bottom = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = line[x];
            // The differences of the three channels are summed, so faint shades pass as
            // background: on white, a grey of 240 differs by 45 and is skipped, one of 239 by 48
            // and counts.
            if (std::abs(qRed(c) - qRed(bg)) + std::abs(qGreen(c) - qGreen(bg)) +
                    std::abs(qBlue(c) - qBlue(bg)) <
                48)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // A picture without ink gives a null rectangle, which fitScene() tests for.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

void OV3DSurface::Bounds::merge(const Bounds& other) {
    if (other.isEmpty()) return;
    if (isEmpty()) {
        *this = other;
        return;
    }
    minimum = std::min(minimum, other.minimum);
    maximum = std::max(maximum, other.maximum);
}

OV3DSurface::OV3DSurface() : Q3DSurface(nullptr, nullptr) {
    setAxisX(new QValue3DAxis);
    setAxisY(new QValue3DAxis);
    setAxisZ(new QValue3DAxis);
    setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
    setActiveInputHandler(new Q3DInputHandler);
    setHorizontalAspectRatio(1.0);
    // Each start() begins the wait anew, so a burst of resizes ends in one fit, 50 ms after the
    // last.
    refit.setSingleShot(true);
    refit.setInterval(50);
    connect(&refit, &QTimer::timeout, this, [this] {
        // The size goes in as device pixels, the unit of the trial images; the ratio lets
        // fitScene() get back to logical pixels for the labels.
        if (isExposed()) fitScene(size() * devicePixelRatio(), devicePixelRatio());
    });
    Q3DCamera* camera = scene()->activeCamera();
    connect(camera, &Q3DCamera::xRotationChanged, this, &OV3DSurface::hideEndOnLabels);
    connect(camera, &Q3DCamera::yRotationChanged, this, &OV3DSurface::hideEndOnLabels);
}

void OV3DSurface::loadGraph(const qwtGraph* g) {
    // loadCurve() merges into these ranges, so without the reset the previous graph's extent would
    // linger.
    xRange = yRange = zRange = Bounds();
    for (QSurface3DSeries* s : seriesList()) {
        removeSeries(s);
        // removeSeries() hands the series back to the caller, who has to delete it.
        delete s;
    }
    emit renderTitle();
    if (!g) return;
    using P = GraphicsPropertyManager;
    scene()->activeCamera()->setCameraPreset(
        Q3DCamera::CameraPreset(P::readSetting(g, P::SurfaceCameraAngle, 0).toInt()));
    // Goes with the zoom set next: fitScene() divides the zoom by fit, and an old 0.6 would turn
    // the record's 100 into about 167.
    fit = 1.0;
    scene()->activeCamera()->setZoomLevel(P::readSetting(g, P::SurfaceZoomLevel, 0).toFloat());
    auto format = [&](P::GraphicsProperty p, QValue3DAxis* axis) {
        const QString f = P::readSetting(g, p, 0).toString();
        if (!f.isEmpty() && GraphicsUtil::isNumberLabelFormat(f)) axis->setLabelFormat(f);
    };
    format(P::XAxisTicLabelFormat, axisX());
    format(P::ZAxisTicLabelFormat, axisY());
    format(P::YAxisTicLabelFormat, axisZ());
    axisX()->setTitle(P::readSetting(g, P::XAxisLabel, 0).toString());
    axisY()->setTitle(P::readSetting(g, P::ZAxisLabel, 0).toString());
    axisZ()->setTitle(P::readSetting(g, P::YAxisLabel, 0).toString());
    axisX()->setTitleVisible(true);
    axisY()->setTitleVisible(true);
    axisZ()->setTitleVisible(true);
    // The labels face the viewer, rather than lying slanted in the floor.
    for (QValue3DAxis* axis : {axisX(), axisY(), axisZ()}) axis->setLabelAutoRotation(90);

    auto* theme = new Q3DTheme(Q3DTheme::ThemeQt);
    theme->setColorStyle(Q3DTheme::ColorStyleRangeGradient);
    const QColor background = GraphicsUtil::getColor(g->bkgColor, Qt::white);
    theme->setBackgroundColor(background);
    theme->setWindowColor(background);
    theme->setLabelBackgroundEnabled(false);
    theme->setLabelBorderEnabled(false);
    theme->setLabelTextColor(GraphicsUtil::getColor(g->zAxis.label.color, Qt::black));
    theme->setGridEnabled(g->zAxis.gridLine.style != 0);
    theme->setGridLineColor(GraphicsUtil::getColor(g->zAxis.gridLine.color, Qt::black));
    theme->setLightStrength(float(g->surfaceLighting));
    // The record's font is kept apart from the theme's, which fitLabels() overwrites with a
    // converted size; working from the theme's would compound the conversion.
    labelFont = GraphicsUtil::parseFont(g->zAxis.label.font);
    theme->setFont(labelFont);
    addTheme(theme);
    setActiveTheme(theme);
    // Needs the active theme set above and does nothing without one.
    fitLabels(height());
    hideEndOnLabels();
    refit.start();

    colours = GraphicsUtil::getContourColors(g, Qt::black);
    if (g->zColorCount < 1 || !g->zColors) {
        colours.clear();
        for (const QString& name : GraphPreferencesData::VIRIDIS_COLOR_MAP) colours << QColor(name);
    }
    loadCurve(g);
}

void OV3DSurface::fitLabels(int height) {
    Q3DTheme* theme = activeTheme();
    if (!theme || height <= 0) return;
    const double dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    // A font sized in pixels reports no point size and is treated as 10 points.
    const double points = labelFont.pointSizeF() > 0 ? labelFont.pointSizeF() : 10.0;
    const double em = points * dpi / 72.0;
    // A label of a font of p points is 0.05 + p / 500 of the scene's units
    // high, and a digit of it comes to about 0.17 of that times the
    // drawing's height in pixels; a digit is about 0.72 of its font's em.
    // A scene shrunk to fit draws its labels smaller by as much.
    // Drawn flat, without perspective, the scene's units come out 1.8 times
    // as large on screen.
    const double flat = isOrthoProjection() ? 1.8 : 1.0;
    // For 10 points at 96 dpi, em is 13.3 pixels. At height 600 with fit and flat 1, units is 9.6
    // / 102 = 0.094, which gives a theme font of about 22 points; with fit 0.5 it is 0.188 and
    // about 69 points.
    const double units = 0.72 * em / (0.17 * height * fit * flat);
    QFont font = labelFont;
    font.setPointSizeF(std::clamp(500.0 * (units - 0.05), 4.0, 200.0));
    if (font != theme->font()) theme->setFont(font);
}

void OV3DSurface::fitScene(QSize size, qreal ratio) {
    Q3DCamera* camera = scene()->activeCamera();
    Q3DTheme* theme = activeTheme();
    if (!theme || size.isEmpty()) return;
    // The zoom asked for: the record's, or the one the user turned to.
    const double asked = camera->zoomLevel() / fit;
    const int labelHeight = int(size.height() / ratio);
    const int margin = int(std::ceil(4 * ratio));
    if (size.width() <= 2 * margin || size.height() <= 2 * margin) return;
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const double minZoom = camera->minZoomLevel(), maxZoom = camera->maxZoomLevel();
    // Zoom, fit and label size change together. With 100 asked for and 60 set, fit is 0.6, and the
    // next run divides 60 by 0.6 to find the 100 again. The ratio is taken after clamping, so it
    // matches what the camera gets.
    auto zoomTo = [&](double zoom) {
        zoom = std::clamp(zoom, minZoom, maxZoom);
        fit = zoom / asked;
        camera->setZoomLevel(float(zoom));
        fitLabels(labelHeight);
    };
    auto inkOf = [&] { return inkBounds(renderToImage(0, size), theme->windowColor()); };
    auto middle = [](const QRect& r) {
        return QPointF((r.left() + r.right() + 1) / 2.0, (r.top() + r.bottom() + 1) / 2.0);
    };
    auto inside = [&](const QRect& r) {
        // The margin is four logical pixels on each side, and a picture without ink never counts
        // as inside.
        return !r.isNull() && r.left() >= margin && r.top() >= margin &&
               r.right() < size.width() - margin && r.bottom() < size.height() - margin;
    };

    // From the zoom asked for, smaller until the drawing lies inside.
    QVector3D target(0, 0, 0);
    camera->setTarget(target);
    zoomTo(asked);
    QRect ink = inkOf();
    // Each step takes 0.6 of the zoom, 100 going to 60 and then 36. The drawing may still stick
    // out after the last step; centring it below can bring it in.
    for (int k = 0; k < 6 && !ink.isNull() && !inside(ink) && camera->zoomLevel() > minZoom; ++k) {
        zoomTo(camera->zoomLevel() * 0.6);
        ink = inkOf();
    }
    if (ink.isNull()) return;
    // The camera's target moves the drawing across the picture: how far in
    // pixels for a step along each axis, at this zoom, growing with it.
    const double step = 0.1;
    const double probeZoom = camera->zoomLevel();
    double shift[2][3] = {};
    for (int a = 0; a < 3; ++a) {
        QVector3D t = target;
        t[a] += float(step);
        camera->setTarget(t);
        const QRect moved = inkOf();
        // A step that leaves no ink keeps zeros in its column, so the solution below does not use
        // that axis.
        if (moved.isNull()) continue;
        const QPointF d = middle(moved) - middle(ink);
        // Pixels per unit of target: a middle that moves 12 pixels for the step of 0.1 gives 120.
        shift[0][a] = d.x() / step;
        shift[1][a] = d.y() / step;
    }
    camera->setTarget(target);
    // The least move of the target that takes the drawing's middle to the
    // picture's, then the drawing as it comes out.
    auto centred = [&](QRect r) {
        // The shifts are a linear estimate, so a second round corrects what the first leaves over;
        // an offset within one logical pixel ends it early.
        for (int k = 0; k < 2 && !r.isNull(); ++k) {
            const QPointF off = centre - middle(r);
            if (std::abs(off.x()) <= ratio && std::abs(off.y()) <= ratio) break;
            // Shifts measured at zoom 60 count 1.5 times at zoom 90.
            const double g = camera->zoomLevel() / probeZoom;
            double a[2][3];
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 3; ++j) a[i][j] = shift[i][j] * g;
            // Two offsets are to be met with three target coordinates. The smallest such move is a
            // linear combination of the two rows of a, with weights u and v found from the 2 x 2
            // system of the rows' dot products.
            const double m00 = a[0][0] * a[0][0] + a[0][1] * a[0][1] + a[0][2] * a[0][2];
            const double m01 = a[0][0] * a[1][0] + a[0][1] * a[1][1] + a[0][2] * a[1][2];
            const double m11 = a[1][0] * a[1][0] + a[1][1] * a[1][1] + a[1][2] * a[1][2];
            const double det = m00 * m11 - m01 * m01;
            // The axes move the drawing along one line only, or not at all, and the system has no
            // unique solution.
            if (std::abs(det) < 1e-9) break;
            const double u = (m11 * off.x() - m01 * off.y()) / det;
            const double v = (m00 * off.y() - m01 * off.x()) / det;
            // Qt accepts camera targets from -1 to 1 on each axis, so a large offset may be only
            // partly corrected.
            for (int j = 0; j < 3; ++j)
                target[j] = std::clamp(float(target[j] + a[0][j] * u + a[1][j] * v), -1.0f, 1.0f);
            camera->setTarget(target);
            r = inkOf();
        }
        return r;
    };
    ink = centred(ink);
    // The labels keep their size as the scene grows, so the drawing's size
    // is not in proportion to the zoom: the largest zoom at which the
    // centred drawing lies inside, by halving the interval.
    double lo = camera->zoomLevel();
    // centred() changes target on each probe, so the one belonging to lo is kept with it; a failed
    // probe would otherwise leave its own behind.
    QVector3D loTarget = target;
    if (!inside(ink)) {
        zoomTo(lo);
        return;
    }
    double hi = 0;
    // One probe: z becomes the largest zoom known to fit, or the least known
    // not to.
    const auto probe = [&](double z) {
        zoomTo(z);
        if (inside(centred(inkOf()))) {
            lo = z;
            loTarget = target;
        } else {
            hi = z;
        }
    };
    // Grows by 1.6 a step, 60 to 96 to 153.6, until a zoom fails. A hi of 0 means that none has
    // failed yet; if the camera's maximum fits too, it stays 0 and the halving is skipped.
    for (int k = 0; k < 6 && hi == 0; ++k) {
        const double z = std::min(maxZoom, lo * 1.6);
        if (z <= lo) break;
        probe(z);
    }
    // The geometric mean halves the ratio between the bounds evenly: from 100 and 160 the first
    // probe is about 126.5, and five probes bring the two within 1.5 percent.
    for (int k = 0; k < 8 && hi > 0 && hi / lo > 1.015; ++k) probe(std::sqrt(lo * hi));
    // The last probe may have failed, so the best target and zoom are put back.
    target = loTarget;
    camera->setTarget(target);
    zoomTo(lo);
}

// Puts back an earlier fit without rendering trial images. fit has to come with its zoom, or the
// next fitScene() would work out a wrong zoom asked for.
void OV3DSurface::restoreFitting(const Fitting& fitting) {
    fit = fitting.fit;
    scene()->activeCamera()->setZoomLevel(fitting.zoom);
    scene()->activeCamera()->setTarget(fitting.target);
    fitLabels(height());
}

void OV3DSurface::hideEndOnLabels() {
    const Q3DCamera* camera = scene()->activeCamera();
    const double yaw = qDegreesToRadians(double(camera->xRotation()));
    const double pitch = qDegreesToRadians(double(camera->yRotation()));
    // The length on screen of a unit along each axis, seen from far away.
    const double alongX = std::hypot(std::cos(yaw), std::sin(yaw) * std::sin(pitch));
    const double alongZ = std::hypot(std::sin(yaw), std::cos(yaw) * std::sin(pitch));
    const double alongY = std::abs(std::cos(pitch));
    // Seen from straight above or below, a perspective would lift the
    // surface's high edges over the floor's labels: the plan is drawn flat.
    const bool plan = alongY < 0.2;
    // fitLabels() allows for the projection, so a switch needs the font worked out again.
    if (plan != isOrthoProjection()) {
        setOrthoProjection(plan);
        fitLabels(height());
    }
    for (auto [axis, along] : {std::pair{axisX(), alongX}, {axisY(), alongY}, {axisZ(), alongZ}}) {
        // At yaw 0 and pitch 0 the Z axis has length 0 and loses its texts; at pitch 30 it has 0.5
        // and keeps every second one; from 0.6 up all stay.
        const int keep = along < 0.45 ? 0 : along < 0.6 ? 2 : 1;
        const auto* sparse = dynamic_cast<SparseLabels*>(axis->formatter());
        // This runs on every change of the camera's rotation, so the formatter is replaced only
        // when the thinning differs; a plain formatter counts as 1.
        if ((sparse ? sparse->every() : 1) == keep) continue;
        axis->setFormatter(keep == 1 ? new QValue3DAxisFormatter : new SparseLabels(keep));
    }
}

void OV3DSurface::resizeEvent(QResizeEvent* event) {
    Q3DSurface::resizeEvent(event);
    fitLabels(height());
    // The labels are adjusted at once, while the costly search for a zoom waits for the timer.
    refit.start();
}

void OV3DSurface::loadCurve(const qwtGraph* g) {
    if (!g) return;
    // The ranges come from the record's axes, not from the data, and only widen from one call to
    // the next until loadGraph() resets them.
    xRange.merge(bounds(g->xAxis[0].rangeMin, g->xAxis[0].rangeMax));
    yRange.merge(bounds(g->yAxis[0].rangeMin, g->yAxis[0].rangeMax));
    zRange.merge(bounds(g->zAxis.rangeMin, g->zAxis.rangeMax));
    axisX()->setRange(float(xRange.minimum), float(xRange.maximum));
    axisY()->setRange(float(zRange.minimum), float(zRange.maximum));
    axisZ()->setRange(float(yRange.minimum), float(yRange.maximum));

    QLinearGradient ramp;
    const int n = colours.size();
    // The colours are spread evenly from 0 to 1, five of them landing at 0, 0.25, 0.5, 0.75 and 1;
    // a single one sits at 0.
    for (int k = 0; k < n; ++k)
        ramp.setColorAt(n > 1 ? std::min(1.0, double(k) / (n - 1)) : 0.0, colours[k]);
    activeTheme()->setBaseGradients({ramp});

    for (int c = 0; g->curves && c < g->curveCount; ++c) {
        const qwtCurve& k = g->curves[c];
        const int N = int(k.xLength), M = int(k.yLength);
        // The product is taken in 64 bits, so large grids do not overflow the check. A curve with
        // too few z values is skipped and the others are still drawn.
        if (N < 1 || M < 1 || !k.zData || k.zLength < uint64_t(N) * uint64_t(M)) continue;
        double x0, dx, y0, dy;
        if (k.xData && k.yData) {
            const auto* xs = static_cast<const double*>(k.xData);
            const auto* ys = static_cast<const double*>(k.yData);
            x0 = xs[0];
            // The x and y data hold the first and last coordinate rather than one per column: 0
            // and 10 with 6 columns give a step of 2. Without both arrays the grid spans the
            // record's axis ranges.
            dx = N > 1 ? (xs[1] - xs[0]) / (N - 1) : 0;
            y0 = ys[0];
            dy = M > 1 ? (ys[1] - ys[0]) / (M - 1) : 0;
        } else {
            x0 = g->xAxis[0].rangeMin;
            dx = N > 1 ? (g->xAxis[0].rangeMax - x0) / (N - 1) : 0;
            y0 = g->yAxis[0].rangeMin;
            dy = M > 1 ? (g->yAxis[0].rangeMax - y0) / (M - 1) : 0;
        }
        auto* rows = new QSurfaceDataArray;
        rows->reserve(M);
        for (int j = 0; j < M; ++j) {
            auto* row = new QSurfaceDataRow(N);
            // A row holds one y with x running along it, so with N = 3 the point i = 2, j = 1
            // reads z value 5. The z value goes in as the height, the second coordinate.
            for (int i = 0; i < N; ++i)
                (*row)[i].setPosition(
                    QVector3D(float(x0 + i * dx), float(k.zData[j * N + i]), float(y0 + j * dy)));
            rows->append(row);
        }
        auto* proxy = new QSurfaceDataProxy;
        // The proxy takes over the array and its rows, the series the proxy, and the graph the
        // series, so nothing is deleted here.
        proxy->resetArray(rows);
        auto* series = new QSurface3DSeries(proxy);
        series->setFlatShadingEnabled(true);
        series->setMeshSmooth(true);
        series->setDrawMode(g->surfaceWireframeShow ? QSurface3DSeries::DrawSurfaceAndWireframe
                                                    : QSurface3DSeries::DrawSurface);
        addSeries(series);
    }
}
