// The tick labels of a surface graph drawn by OpenGL, in windows of the
// sizes the Graphics page and a graph container give it, seen from several
// sides: the drawing whole inside the window (nothing but background in a
// frame along its edges), and no two labels on one another (each dark
// glyph of the labels no larger than a digit: labels on one spot run their
// glyphs together into larger blots), the labels as large from every side,
// and the drawing centred in the window, reaching its width or its height.
#include <QtCore/QMap>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "canvas/ov3dsurface.h"
#include "graph_records.h"
#include "screentest.h"

namespace {

// x .* x + y .* y over x from -2 to 2 and y from -1 to 1, 11 x 11.
struct Bowl {
    qwtGraph graph{};
    qwtCurve curve{};
    double xs[2] = {-2, 2};
    double ys[2] = {-1, 1};
    std::vector<double> zs;
    Bowl(int preset, double zoom) {
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 11; ++i) {
                const double x = -2 + 0.4 * i, y = -1 + 0.2 * j;
                zs.push_back(x * x + y * y);
            }
        curve.graphType = GRAPH_SURFACE;
        curve.xLength = 11;
        curve.yLength = 11;
        curve.zLength = zs.size();
        curve.xData = xs;
        curve.yData = ys;
        curve.zData = zs.data();
        graph.curves = &curve;
        graph.curveCount = 1;
        graph.xAxis[0].rangeMin = -2;
        graph.xAxis[0].rangeMax = 2;
        graph.yAxis[0].rangeMin = -1;
        graph.yAxis[0].rangeMax = 1;
        graph.zAxis.rangeMin = 0;
        graph.zAxis.rangeMax = 5;
        strcpy(graph.bkgColor, "#ffffff");
        strcpy(graph.zAxis.label.color, "#000000");
        strcpy(graph.zAxis.label.font.face, "Verdana");
        graph.zAxis.label.font.size = 10;
        strcpy(graph.zAxis.gridLine.color, "#e2e2e2");
        graph.zAxis.gridLine.style = 1;
        graph.surfaceLighting = 5;
        graph.surfaceCameraAngle = preset;
        graph.surfaceZoomLevel = zoom;
    }
};

// The dark glyphs of the labels (black text, smoothed to grey at its
// edges; the surface's colours and the light grid left out) as boxes, of
// the pixels whose brightest channel is below limit. The grid's lines, lit,
// come to about 117 where the camera is near them: 100 leaves them out.
QVector<QRect> glyphs(const QImage& image, int limit = 120) {
    const int w = image.width(), h = image.height();
    auto dark = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        const int hi = std::max({c.red(), c.green(), c.blue()});
        const int lo = std::min({c.red(), c.green(), c.blue()});
        return hi < limit && hi - lo < 24;
    };
    std::vector<char> seen(size_t(w) * h, 0);
    QVector<QRect> boxes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (seen[size_t(y) * w + x] || !dark(x, y)) continue;
            seen[size_t(y) * w + x] = 1;
            std::vector<QPoint> stack{{x, y}};
            QRect box(x, y, 1, 1);
            int count = 0;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++count;
                box = box.united(QRect(p, QSize(1, 1)));
                for (int ny = p.y() - 1; ny <= p.y() + 1; ++ny)
                    for (int nx = p.x() - 1; nx <= p.x() + 1; ++nx)
                        if (nx >= 0 && ny >= 0 && nx < w && ny < h && !seen[size_t(ny) * w + nx] &&
                            dark(nx, ny)) {
                            seen[size_t(ny) * w + nx] = 1;
                            stack.push_back({nx, ny});
                        }
            }
            if (count >= 6) boxes << box;
        }
    return boxes;
}

struct Case {
    const char* name;
    int preset; // the camera's place
    double zoom;
    QSize size;
};

// Checks the case's window and returns its labels' digit size (0 when not
// drawn).
int check(const Case& c) {
    Bowl bowl(c.preset, c.zoom);
    QWidget window;
    window.setWindowTitle(c.name);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* surface = new OV3DSurface;
    layout->addWidget(QWidget::createWindowContainer(surface));
    window.resize(c.size);
    surface->loadGraph(&bowl.graph);
    if (!screentest::showAndWait(&window)) return 0;
    QTest::qWait(1000);
    const QImage shown =
        screentest::shot(&window,
                         QString("surface_fit_%1_dpi%2").arg(c.name).arg(window.logicalDpiY()))
            .convertToFormat(QImage::Format_RGB32);
    const QString where =
        QString("%1 (%2 x %3)").arg(c.name).arg(c.size.width()).arg(c.size.height());

    // A frame 3 pixels wide along the edges: white.
    int inked = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            if (x >= 3 && y >= 3 && x < shown.width() - 3 && y < shown.height() - 3) continue;
            const QColor p = shown.pixelColor(x, y);
            inked += (255 - p.red()) + (255 - p.green()) + (255 - p.blue()) > 48;
        }
    screentest::expect(
        inked == 0,
        QString("%1: the drawing runs to the window's edge (%2 pixels)").arg(where).arg(inked));

    // The drawing fills the window: centred on it, reaching its width or
    // its height.
    int left = shown.width(), top = shown.height(), right = -1, bottom = -1;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor p = shown.pixelColor(x, y);
            if ((255 - p.red()) + (255 - p.green()) + (255 - p.blue()) <= 48) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    const int inkW = right - left + 1, inkH = bottom - top + 1;
    screentest::expect(
        right >= 0 && (inkW >= 0.9 * shown.width() || inkH >= 0.9 * shown.height()),
        QString("%1: the drawing takes %2 x %3 of the window").arg(where).arg(inkW).arg(inkH));
    screentest::expect(std::abs(left + right - shown.width() + 1) <= 0.04 * shown.width() &&
                           std::abs(top + bottom - shown.height() + 1) <= 0.04 * shown.height(),
                       QString("%1: the drawing (%2, %3)-(%4, %5) is not centred")
                           .arg(where)
                           .arg(left)
                           .arg(top)
                           .arg(right)
                           .arg(bottom));

    // The glyphs: enough of them for the labels of two axes at least, each
    // within twice the digits' common height.
    const QVector<QRect> boxes = glyphs(shown);
    QVector<int> heights;
    for (const QRect& b : boxes) heights << std::max(b.width(), b.height());
    std::sort(heights.begin(), heights.end());
    screentest::expect(boxes.size() >= 30,
                       QString("%1: %2 label glyphs seen").arg(where).arg(boxes.size()));
    if (boxes.isEmpty()) return 0;
    const int digit = heights[heights.size() / 2];
    for (const QRect& b : glyphs(shown, 100))
        screentest::expect(
            std::max(b.width(), b.height()) <= 2 * digit,
            QString("%1: labels overlap in a blot %2 x %3 at (%4, %5), a digit is %6")
                .arg(where)
                .arg(b.width())
                .arg(b.height())
                .arg(b.x())
                .arg(b.y())
                .arg(digit));
    return digit;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The Graphics page beside its settings dock and a graph container, in
    // the record's default view and zoom (isometric, 70), the container's
    // view from above at 100, and the views along the depth and the width.
    const Case cases[] = {
        {"isometric", 12, 70, QSize(855, 430)}, {"isometric_small", 14, 70, QSize(560, 300)},
        {"above", 16, 100, QSize(800, 480)},    {"front_low", 0, 70, QSize(855, 430)},
        {"front", 1, 70, QSize(855, 430)},      {"left", 4, 70, QSize(855, 430)},
    };
    QMap<QString, int> digits;
    for (const Case& c : cases) digits[c.name] = check(c);
    // Seen from above, drawn flat, the labels are as large as in the
    // default view, give or take a quarter.
    const int flat = digits["above"], deep = digits["isometric"];
    screentest::expect(
        flat * 4 >= deep * 3 && flat * 4 <= deep * 5,
        QString("the digits from above are %1 px, in the default view %2 px").arg(flat).arg(deep));
    return screentest::finish();
}
