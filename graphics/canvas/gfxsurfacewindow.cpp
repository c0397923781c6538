#include "canvas/gfxsurfacewindow.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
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

    QRectF area = target;
    const QString title = GraphPreferencesData::fromEncoding(g->title.text);
    if (!title.isEmpty()) {
        QFont font = GraphicsUtil::parseFont(g->title.font);
        if (GraphicsUtil::drawnFontSize(g->title.font.size) == 0) font.setPointSize(12);
        painter->setFont(font);
        painter->setPen(GraphicsUtil::getColor(g->title.color, Qt::black));
        const double h = QFontMetricsF(font).height() * 1.5;
        painter->drawText(QRectF(target.left(), target.top(), target.width(), h), Qt::AlignCenter,
                          title);
        area.setTop(area.top() + h);
    }

    Extent ex, ey, ez;
    for (int axis = 0; axis < 3; ++axis) {
        const Range r = bounds(axis);
        Extent& e = axis == 0 ? ex : axis == 1 ? ey : ez;
        e.lo = r.min().value;
        e.hi = r.max().value;
    }
    using P = GraphicsPropertyManager;
    double yaw, pitch;
    cameraAngles(P::readSetting(g, P::SurfaceCameraAngle, 0).toInt(), yaw, pitch);
    const Camera camera(-yaw, pitch);

    // The scale that fits the box's eight corners into the area.
    double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
    for (int corner = 0; corner < 8; ++corner) {
        double u, v, d;
        camera.project(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1,
                       corner & 4 ? BOX_HEIGHT : -BOX_HEIGHT, u, v, d);
        umin = std::min(umin, u);
        umax = std::max(umax, u);
        vmin = std::min(vmin, v);
        vmax = std::max(vmax, v);
    }
    const double margin = 0.12;
    const double scale = std::min(area.width() * (1 - 2 * margin) / (umax - umin),
                                  area.height() * (1 - 2 * margin) / (vmax - vmin));
    const QPointF centre(area.center().x() - (umax + umin) / 2 * scale,
                         area.center().y() + (vmax + vmin) / 2 * scale);
    auto toScreen = [&](double x, double depth, double height, double* distance = nullptr) {
        double u, v, d;
        camera.project(x, depth, height, u, v, d);
        if (distance) *distance = d;
        return QPointF(centre.x() + u * scale, centre.y() - v * scale);
    };

    // The floor and the two walls behind the surface, with five grid lines
    // along each axis, and the numbers of the axes along the front edges.
    const QColor gridColour =
        GraphicsUtil::getColor(g->zAxis.gridLine.color, QColor(190, 190, 190));
    const QColor textColour = GraphicsUtil::getColor(g->zAxis.label.color, Qt::black);
    double dummy, dx = 0, dy = 0;
    camera.project(1, 0, 0, dummy, dummy, dx);
    camera.project(0, 1, 0, dummy, dummy, dy);
    const double backX = dx > 0 ? 1 : -1, backY = dy > 0 ? 1 : -1;
    const double floor = pitch >= 0 ? -BOX_HEIGHT : BOX_HEIGHT;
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
    QFont numbers = GraphicsUtil::parseFont(g->zAxis.numbers.font);
    if (GraphicsUtil::drawnFontSize(g->zAxis.numbers.font.size) == 0) numbers.setPointSize(8);
    painter->setFont(numbers);
    painter->setPen(textColour);
    const QFontMetricsF metrics(numbers);
    auto label = [&](const QPointF& at, const QString& text) {
        const double w = metrics.horizontalAdvance(text) + 4, h = metrics.height();
        painter->drawText(QRectF(at.x() - w / 2, at.y() - h / 2, w, h), Qt::AlignCenter, text);
    };
    for (int k = 0; k <= 4; ++k) {
        const double t = -1 + k * 0.5;
        label(toScreen(t, -backY * 1.2, floor), number(ex.lo + (ex.hi - ex.lo) * k / 4));
        label(toScreen(-backX * 1.2, t, floor), number(ey.lo + (ey.hi - ey.lo) * k / 4));
    }
    // The heights to the left of the leftmost vertical edge of the box.
    double edgeX = 1, edgeY = 1;
    for (double cx : {-1.0, 1.0})
        for (double cy : {-1.0, 1.0})
            if (toScreen(cx, cy, 0).x() < toScreen(edgeX, edgeY, 0).x()) {
                edgeX = cx;
                edgeY = cy;
            }
    for (int k = 0; k <= 4; ++k) {
        const QPointF at = toScreen(edgeX, edgeY, -BOX_HEIGHT + k * 0.5 * BOX_HEIGHT);
        const QString text = number(ez.lo + (ez.hi - ez.lo) * k / 4);
        const double w = metrics.horizontalAdvance(text) + 4, h = metrics.height();
        painter->drawText(QRectF(at.x() - w - 8, at.y() - h / 2, w, h),
                          Qt::AlignRight | Qt::AlignVCenter, text);
    }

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
