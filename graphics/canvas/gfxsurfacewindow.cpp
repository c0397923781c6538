#include "canvas/gfxsurfacewindow.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "canvasbase/graphicsutil.h"
#include "preferences/graphpreferencesdata.h"

namespace {

constexpr double PI = 3.14159265358979323846;
// The height of the box against its half width and depth of 1.
constexpr double BOX_HEIGHT = 0.55;
// Past this many cells a grid is drawn at every k-th row and column, so
// that a picture is drawn in a bounded time.
constexpr int64_t MAX_CELLS = 250000;

struct Extent {
    double lo = NAN, hi = NAN;
    void take(double v) {
        if (!std::isfinite(v)) return;
        lo = std::isnan(lo) ? v : std::min(lo, v);
        hi = std::isnan(hi) ? v : std::max(hi, v);
    }
    bool valid() const { return std::isfinite(lo) && std::isfinite(hi); }
    // A flat or missing extent is widened, as the surface window does, so
    // that every value finds a place.
    Extent widened() const {
        Extent e = valid() ? *this : Extent{0, 1};
        if (e.hi - e.lo <= GraphicsUtil::TOLERANCE * std::max(1.0, std::fabs(e.lo))) {
            e.lo -= 0.5;
            e.hi += 0.5;
        }
        return e;
    }
    double unit(double v) const { return 2 * (v - lo) / (hi - lo) - 1; }
};

// One surface grid of a curve: N columns along x, M rows along y, heights
// row by row; x and y given by their first and last values or the record's
// axis ranges.
struct Grid {
    int64_t n = 0, m = 0;
    double x0 = 0, dx = 0, y0 = 0, dy = 0;
    const double* z = nullptr;
};

std::vector<Grid> gridsOf(const qwtGraph* g) {
    std::vector<Grid> grids;
    for (int c = 0; g && g->curves && c < g->curveCount; ++c) {
        const qwtCurve& k = g->curves[c];
        Grid grid;
        grid.n = int64_t(k.xLength);
        grid.m = int64_t(k.yLength);
        if (grid.n < 1 || grid.m < 1 || !k.zData || grid.n > (int64_t(1) << 31) / grid.m ||
            k.zLength < uint64_t(grid.n * grid.m))
            continue;
        if (k.xData && k.yData) {
            const auto* xs = static_cast<const double*>(k.xData);
            const auto* ys = static_cast<const double*>(k.yData);
            grid.x0 = xs[0];
            grid.dx = grid.n > 1 ? (xs[1] - xs[0]) / double(grid.n - 1) : 0;
            grid.y0 = ys[0];
            grid.dy = grid.m > 1 ? (ys[1] - ys[0]) / double(grid.m - 1) : 0;
        } else {
            grid.x0 = g->xAxis[0].rangeMin;
            grid.dx = grid.n > 1 ? (g->xAxis[0].rangeMax - grid.x0) / double(grid.n - 1) : 0;
            grid.y0 = g->yAxis[0].rangeMin;
            grid.dy = grid.m > 1 ? (g->yAxis[0].rangeMax - grid.y0) / double(grid.m - 1) : 0;
        }
        grid.z = k.zData;
        grids.push_back(grid);
    }
    return grids;
}

// The horizontal and vertical viewing angles, in degrees, of the camera
// presets of the surface window (front 0, left 90, right -90, behind 180,
// turning the camera to its left; low 0, normal 15, high 45 above the
// floor). At the default preset the lowest x and y meet at the front
// corner, x running to the right and y to the left.
void cameraAngles(int preset, double& yaw, double& pitch) {
    static const double table[][2] = {
        {0, 0},    {0, 15},   {0, 45},   {90, 0},   {90, 15},   {90, 45},   {-90, 0},    {-90, 15},
        {-90, 45}, {180, 0},  {180, 15}, {180, 45}, {45, 22.5}, {45, 45},   {-45, 22.5}, {-45, 45},
        {0, 90},   {-45, 90}, {45, 90},  {0, -45},  {90, -45},  {-90, -45}, {180, -45},  {0, -90}};
    const int count = int(sizeof table / sizeof table[0]);
    const int i = preset >= 0 && preset < count ? preset : 12;
    yaw = table[i][0];
    pitch = table[i][1];
}

// A point of the unit box (x and depth in [-1, 1], height in
// [-BOX_HEIGHT, BOX_HEIGHT]) seen by the camera: screen x, screen y upwards
// and the distance from the viewer.
struct Camera {
    double cy, sy, cp, sp;
    Camera(double yaw, double pitch)
        : cy(std::cos(yaw * PI / 180)), sy(std::sin(yaw * PI / 180)),
          cp(std::cos(pitch * PI / 180)), sp(std::sin(pitch * PI / 180)) {}
    void project(double x, double depth, double height, double& u, double& v, double& d) const {
        const double xr = x * cy + depth * sy;
        const double dr = -x * sy + depth * cy;
        u = xr;
        v = height * cp + dr * sp;
        d = dr * cp - height * sp;
    }
};

QColor rampColour(const QList<QColor>& colours, double t) {
    if (colours.isEmpty()) return Qt::gray;
    if (colours.size() == 1 || !std::isfinite(t)) return colours.first();
    const double at = std::clamp(t, 0.0, 1.0) * double(colours.size() - 1);
    const int k = std::min(int(at), colours.size() - 2);
    const double f = at - k;
    const QColor a = colours[k], b = colours[k + 1];
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * f,
                            a.greenF() + (b.greenF() - a.greenF()) * f,
                            a.blueF() + (b.blueF() - a.blueF()) * f);
}

QString number(double v) {
    return QString::number(std::fabs(v) < 1e-12 ? 0.0 : v, 'g', 4);
}

struct Cell {
    QPolygonF shape;
    double depth;
    QColor fill;
};

} // namespace

SurfacePainter::SurfacePainter() : QWidget(nullptr) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SurfacePainter::loadGraph(const qwtGraph* graph) {
    record = graph;
    update();
}

void SurfacePainter::addCurves(const qwtGraph* graph, const QList<const qwtCurve*>&) {
    record = graph;
    update();
}

Range SurfacePainter::bounds(int axis) const {
    Extent e;
    if (record) {
        const plotAxis& a = axis == 0   ? record->xAxis[0]
                            : axis == 1 ? record->yAxis[0]
                                        : record->zAxis;
        if (a.rangeMin < a.rangeMax) {
            e.take(a.rangeMin);
            e.take(a.rangeMax);
        }
    }
    for (const Grid& g : gridsOf(record)) {
        if (axis == 0) {
            e.take(g.x0);
            e.take(g.x0 + g.dx * double(g.n - 1));
        } else if (axis == 1) {
            e.take(g.y0);
            e.take(g.y0 + g.dy * double(g.m - 1));
        } else {
            for (int64_t i = 0; i < g.n * g.m; ++i) e.take(g.z[i]);
        }
    }
    const Extent w = e.widened();
    return Range(w.lo, w.hi, -1);
}

void SurfacePainter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintSurface(&painter, QRectF(rect()));
}

namespace {

// Where a surface goes inside a target rectangle: the title band, the
// area below it, the camera and the scale that fits the box's eight
// corners into the area.
struct Frame {
    QRectF area;
    QRectF titleBand;
    double yaw = 0, pitch = 0;
    Camera camera{0, 0};
    double scale = 1;
    QPointF centre;
    Extent ex, ey, ez;
    double backX = 1, backY = 1, floor = -BOX_HEIGHT;

    QPointF toScreen(double x, double depth, double height, double* distance = nullptr) const {
        double u, v, d;
        camera.project(x, depth, height, u, v, d);
        if (distance) *distance = d;
        return QPointF(centre.x() + u * scale, centre.y() - v * scale);
    }
};

Frame frameOf(const SurfacePainter& surface, const qwtGraph* g, const QRectF& target) {
    Frame f;
    f.area = target;
    if (!GraphPreferencesData::fromEncoding(g->title.text).isEmpty()) {
        QFont font = GraphicsUtil::parseFont(g->title.font);
        if (GraphicsUtil::drawnFontSize(g->title.font.size) == 0) font.setPointSize(12);
        const double h = QFontMetricsF(font).height() * 1.5;
        f.titleBand = QRectF(target.left(), target.top(), target.width(), h);
        f.area.setTop(f.area.top() + h);
    }
    for (int axis = 0; axis < 3; ++axis) {
        const Range r = surface.bounds(axis);
        Extent& e = axis == 0 ? f.ex : axis == 1 ? f.ey : f.ez;
        e.lo = r.min().value;
        e.hi = r.max().value;
    }
    using P = GraphicsPropertyManager;
    cameraAngles(P::readSetting(g, P::SurfaceCameraAngle, 0).toInt(), f.yaw, f.pitch);
    f.camera = Camera(-f.yaw, f.pitch);
    double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
    for (int corner = 0; corner < 8; ++corner) {
        double u, v, d;
        f.camera.project(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1,
                         corner & 4 ? BOX_HEIGHT : -BOX_HEIGHT, u, v, d);
        umin = std::min(umin, u);
        umax = std::max(umax, u);
        vmin = std::min(vmin, v);
        vmax = std::max(vmax, v);
    }
    const double margin = 0.12;
    f.scale = std::max(0.0, std::min(f.area.width() * (1 - 2 * margin) / (umax - umin),
                                     f.area.height() * (1 - 2 * margin) / (vmax - vmin)));
    f.centre = QPointF(f.area.center().x() - (umax + umin) / 2 * f.scale,
                       f.area.center().y() + (vmax + vmin) / 2 * f.scale);
    double dummy, dx = 0, dy = 0;
    f.camera.project(1, 0, 0, dummy, dummy, dx);
    f.camera.project(0, 1, 0, dummy, dummy, dy);
    f.backX = dx > 0 ? 1 : -1;
    f.backY = dy > 0 ? 1 : -1;
    f.floor = f.pitch >= 0 ? -BOX_HEIGHT : BOX_HEIGHT;
    return f;
}

QFont numbersFont(const qwtGraph* g) {
    QFont numbers = GraphicsUtil::parseFont(g->zAxis.numbers.font);
    if (GraphicsUtil::drawnFontSize(g->zAxis.numbers.font.size) == 0) numbers.setPointSize(8);
    return numbers;
}

// The tick numbers of the three axes: five along x and along the depth
// axis on the floor's front edges, five heights to the left of the box's
// leftmost vertical edge. A number that would leave the area is moved back
// into it; one that would cover another axis's number is moved a little
// away, or else left out, and one too close to its own axis's numbers is
// left out: heights first, then x, then depth, and along an axis its two
// ends before the numbers between them. An axis seen end on
// (looked along, as the depth axis from the front or the heights from
// above) shows no numbers, and neither does one left with a single number:
// one alone tells nothing.
// The places the tick numbers of the three axes ask for (heights, x,
// depth), before any is moved or left out.
std::array<std::vector<SurfacePainter::TickLabel>, 3>
labelCandidates(const Frame& f, const QFontMetricsF& metrics) {
    using Candidate = SurfacePainter::TickLabel;
    auto centred = [&](const QPointF& at, const QString& text) {
        const double w = metrics.horizontalAdvance(text) + 4, h = metrics.height();
        return Candidate{QRectF(at.x() - w / 2, at.y() - h / 2, w, h), text, Qt::AlignCenter};
    };
    std::array<std::vector<Candidate>, 3> axes;
    for (int k = 0; k <= 4; ++k) {
        const double t = -1 + k * 0.5;
        axes[1].push_back(centred(f.toScreen(t, -f.backY * 1.2, f.floor),
                                  number(f.ex.lo + (f.ex.hi - f.ex.lo) * k / 4)));
        axes[2].push_back(centred(f.toScreen(-f.backX * 1.2, t, f.floor),
                                  number(f.ey.lo + (f.ey.hi - f.ey.lo) * k / 4)));
    }
    double edgeX = 1, edgeY = 1;
    for (double cx : {-1.0, 1.0})
        for (double cy : {-1.0, 1.0})
            if (f.toScreen(cx, cy, 0).x() < f.toScreen(edgeX, edgeY, 0).x()) {
                edgeX = cx;
                edgeY = cy;
            }
    for (int k = 0; k <= 4; ++k) {
        const QPointF at = f.toScreen(edgeX, edgeY, -BOX_HEIGHT + k * 0.5 * BOX_HEIGHT);
        const QString text = number(f.ez.lo + (f.ez.hi - f.ez.lo) * k / 4);
        const double w = metrics.horizontalAdvance(text) + 4, h = metrics.height();
        axes[0].push_back(Candidate{QRectF(at.x() - w - 8, at.y() - h / 2, w, h), text,
                                    Qt::AlignRight | Qt::AlignVCenter});
    }
    return axes;
}

QList<SurfacePainter::TickLabel> labelsOf(const Frame& f, const QFontMetricsF& metrics) {
    const auto axes = labelCandidates(f, metrics);
    const QRectF bounds = f.area;
    auto inside = [&](QRectF box) {
        box.moveLeft(std::max(bounds.left(), std::min(box.left(), bounds.right() - box.width())));
        box.moveTop(std::max(bounds.top(), std::min(box.top(), bounds.bottom() - box.height())));
        return box;
    };
    QList<SurfacePainter::TickLabel> placed;
    static const int order[5] = {0, 4, 2, 1, 3};
    auto clear = [](const QList<SurfacePainter::TickLabel>& labels, const QRectF& box) {
        return std::none_of(labels.begin(), labels.end(), [&](const SurfacePainter::TickLabel& l) {
            return l.box.intersects(box);
        });
    };
    // Numbers of two axes stand this far apart at least: "0" of the
    // heights beside "-2" of the x axis at their common corner would read
    // as one label.
    const double gap = metrics.height() / 2;
    for (int a = 0; a < 3; ++a) {
        const std::vector<SurfacePainter::TickLabel>& axis = axes[size_t(a)];
        // The ends of an axis seen end on fall within a number's height.
        const QPointF span = axis.back().box.center() - axis.front().box.center();
        if (std::hypot(span.x(), span.y()) < axis.front().box.height()) continue;
        QList<SurfacePainter::TickLabel> kept;
        for (int k : order) {
            const SurfacePainter::TickLabel& c = axis[size_t(k)];
            if (c.box.width() > bounds.width() || c.box.height() > bounds.height()) continue;
            // Numbers of one axis too close together are left out; one that
            // would cover another axis's number, or stand too near it, moves
            // a little above, below, left or right of its place, or twice as
            // far.
            if (!clear(kept, inside(c.box))) continue;
            const double w = c.box.width() * 0.6, h = c.box.height() * 0.6;
            for (const QPointF shift :
                 {QPointF(0, 0), QPointF(0, -h), QPointF(0, h), QPointF(-w, 0), QPointF(w, 0),
                  QPointF(0, -2 * h), QPointF(0, 2 * h), QPointF(-2 * w, 0), QPointF(2 * w, 0)}) {
                const QRectF box = inside(c.box.translated(shift));
                if (!clear(placed, box.adjusted(-gap, -gap, gap, gap)) || !clear(kept, box))
                    continue;
                kept.append({box, c.text, c.alignment, a});
                break;
            }
        }
        if (kept.size() >= 2) placed += kept;
    }
    return placed;
}

// The frame whose box and tick numbers fill the area: as large as lets
// the box's corners and every number's place lie inside it, a few pixels
// in, and centred on it, so that the drawing reaches the area's width or
// its height, as a 3-D view is fitted to its plot area.
Frame fittedFrame(const SurfacePainter& surface, const qwtGraph* g, const QRectF& target) {
    Frame f = frameOf(surface, g, target);
    const QFontMetricsF metrics(numbersFont(g));
    const QRectF room = f.area.adjusted(4, 4, -4, -4);
    if (room.width() <= 0 || room.height() <= 0 || !(f.scale > 0)) return f;
    auto extent = [&](const Frame& at) {
        double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
        auto take = [&](const QRectF& r) {
            left = std::min(left, r.left());
            right = std::max(right, r.right());
            top = std::min(top, r.top());
            bottom = std::max(bottom, r.bottom());
        };
        for (int corner = 0; corner < 8; ++corner)
            take(QRectF(at.toScreen(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1,
                                    corner & 4 ? BOX_HEIGHT : -BOX_HEIGHT),
                        QSizeF(0, 0)));
        for (const auto& axis : labelCandidates(at, metrics))
            for (const SurfacePainter::TickLabel& label : axis) take(label.box);
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    };
    // At a scale, centred: the numbers stand a fixed number of pixels off
    // the box, so the drawing's extent grows with the scale, but not in
    // proportion.
    auto placed = [&](double scale) {
        Frame at = f;
        at.scale = scale;
        at.centre = room.center();
        const QRectF e = extent(at);
        at.centre += room.center() - e.center();
        return at;
    };
    auto fits = [&](const Frame& at) {
        const QRectF e = extent(at);
        return e.width() <= room.width() && e.height() <= room.height();
    };
    double lo = 0, hi = f.scale;
    while (fits(placed(hi)) && hi < 1e6) {
        lo = hi;
        hi *= 2;
    }
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (fits(placed(mid)) ? lo : hi) = mid;
    }
    return lo > 0 ? placed(lo) : f;
}

} // namespace

QList<SurfacePainter::TickLabel> SurfacePainter::tickLabels(const QRectF& target) const {
    if (!record || target.isEmpty()) return {};
    return labelsOf(fittedFrame(*this, record, target), QFontMetricsF(numbersFont(record)));
}

void SurfacePainter::paintSurface(QPainter* painter, const QRectF& target) const {
    if (!painter || target.isEmpty()) return;
    const qwtGraph* g = record;
    painter->save();
    painter->setClipRect(target);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(target, g ? GraphicsUtil::getColor(g->bkgColor, Qt::white) : Qt::white);
    if (!g) {
        painter->restore();
        return;
    }

    const Frame frame = fittedFrame(*this, g, target);
    const QString title = GraphPreferencesData::fromEncoding(g->title.text);
    if (!title.isEmpty()) {
        QFont font = GraphicsUtil::parseFont(g->title.font);
        if (GraphicsUtil::drawnFontSize(g->title.font.size) == 0) font.setPointSize(12);
        painter->setFont(font);
        painter->setPen(GraphicsUtil::getColor(g->title.color, Qt::black));
        painter->drawText(frame.titleBand, Qt::AlignCenter, title);
    }
    const Extent &ex = frame.ex, &ey = frame.ey, &ez = frame.ez;
    auto toScreen = [&frame](double x, double depth, double height, double* distance = nullptr) {
        return frame.toScreen(x, depth, height, distance);
    };
    const double backX = frame.backX, backY = frame.backY, floor = frame.floor;

    // The floor and the two walls behind the surface, with five grid lines
    // along each axis, and the numbers of the axes along the front edges.
    const QColor gridColour =
        GraphicsUtil::getColor(g->zAxis.gridLine.color, QColor(190, 190, 190));
    const QColor textColour = GraphicsUtil::getColor(g->zAxis.label.color, Qt::black);
    painter->setPen(QPen(gridColour, 1));
    for (int k = 0; k <= 4; ++k) {
        const double t = -1 + k * 0.5;
        const double h = -BOX_HEIGHT + k * 0.5 * BOX_HEIGHT;
        painter->drawLine(toScreen(t, -1, floor), toScreen(t, 1, floor));
        painter->drawLine(toScreen(-1, t, floor), toScreen(1, t, floor));
        painter->drawLine(toScreen(backX, -1, h), toScreen(backX, 1, h));
        painter->drawLine(toScreen(-1, backY, h), toScreen(1, backY, h));
        painter->drawLine(toScreen(backX, t, -BOX_HEIGHT), toScreen(backX, t, BOX_HEIGHT));
        painter->drawLine(toScreen(t, backY, -BOX_HEIGHT), toScreen(t, backY, BOX_HEIGHT));
    }
    const QFont numbers = numbersFont(g);
    painter->setFont(numbers);
    painter->setPen(textColour);
    for (const TickLabel& l : labelsOf(frame, QFontMetricsF(numbers)))
        painter->drawText(l.box, int(l.alignment), l.text);

    // The cells of every grid, far ones first.
    QList<QColor> colours = GraphicsUtil::getContourColors(g, Qt::black);
    if (g->zColorCount < 1 || !g->zColors) {
        colours.clear();
        for (const QString& name : GraphPreferencesData::VIRIDIS_COLOR_MAP) colours << QColor(name);
    }
    std::vector<Cell> cells;
    for (const Grid& grid : gridsOf(g)) {
        const int64_t n = grid.n, m = grid.m;
        const int64_t step = std::max<int64_t>(
            1, int64_t(std::ceil(std::sqrt(double((n - 1) * (m - 1)) / double(MAX_CELLS)))));
        auto height = [&](int64_t i, int64_t j) { return grid.z[j * n + i]; };
        for (int64_t j = 0; j + 1 < m; j += step) {
            const int64_t j1 = std::min(j + step, m - 1);
            for (int64_t i = 0; i + 1 < n; i += step) {
                const int64_t i1 = std::min(i + step, n - 1);
                const int64_t is[4] = {i, i1, i1, i}, js[4] = {j, j, j1, j1};
                Cell cell;
                double depth = 0, mean = 0;
                bool finite = true;
                for (int c = 0; c < 4 && finite; ++c) {
                    const double z = height(is[c], js[c]);
                    finite = std::isfinite(z);
                    double d;
                    cell.shape << toScreen(ex.unit(grid.x0 + grid.dx * double(is[c])),
                                           ey.unit(grid.y0 + grid.dy * double(js[c])),
                                           ez.unit(z) * BOX_HEIGHT, &d);
                    depth += d;
                    mean += z;
                }
                if (!finite) continue;
                cell.depth = depth / 4;
                cell.fill = rampColour(colours, (mean / 4 - ez.lo) / (ez.hi - ez.lo));
                cells.push_back(std::move(cell));
            }
        }
    }
    std::stable_sort(cells.begin(), cells.end(),
                     [](const Cell& a, const Cell& b) { return a.depth > b.depth; });
    const bool wireframe = g->surfaceWireframeShow != 0;
    for (const Cell& cell : cells) {
        painter->setPen(wireframe ? QPen(QColor(40, 40, 40), 0.6) : QPen(cell.fill, 0.6));
        painter->setBrush(cell.fill);
        painter->drawPolygon(cell.shape);
    }
    painter->restore();
}

GfxSurfaceWindow::GfxSurfaceWindow(QWidget* parent)
    : GfxWindow2D(parent), surface(new SurfacePainter) {
    setChart(surface);
    setCentralWidget(surface);
}

// The widget is the chart: GfxWindow2D deletes it, and the central widget
// slot lets go of it first.
GfxSurfaceWindow::~GfxSurfaceWindow() {
    takeCentralWidget();
}

void GfxSurfaceWindow::renderPlot(QPainter* painter, const QRectF& target, double, double) {
    surface->paintSurface(painter, target);
}

Range GfxSurfaceWindow::axisRange(Qt::Alignment alignment) const {
    return surface->bounds((alignment & (Qt::AlignTop | Qt::AlignBottom))   ? 0
                           : (alignment & (Qt::AlignLeft | Qt::AlignRight)) ? 1
                                                                            : 2);
}
