// The graph canvas on the screen. A canvas window with two HRX picture
// graphs side by side, a rectangle, an arrow and a text box, shot from the
// X server and probed; and a surface window: a 3 x 2 surface with a flat z
// range, a second surface widening the X axis, viridis colours, and the
// window drawn into an image with its title band.
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>
#include <QtDataVisualization/QValue3DAxis>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>

#include <cstring>
#include <vector>

#include "canvas/gfx3dwindow.h"
#include "canvas/gfxwindowhrx.h"
#include "canvas/ov3dsurface.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovgraphline.h"
#include "canvas/ovgraphrect.h"
#include "canvas/ovgraphtextitem.h"
#include "preferences/graphpreferencesdata.h"
#include "screentest.h"

using namespace QtDataVisualization;

namespace {

// A picture of the vector format: the 16-byte header, a background colour
// and one thick horizontal line across the page.
std::vector<uint64_t> picture(int background, int colour) {
    auto integer = [](std::string& out, long v) {
        const long m = v < 0 ? -v : v;
        std::string groups;
        for (long rest = m >> 4; rest; rest >>= 6)
            groups.insert(groups.begin(), char(0x40 + (rest & 63)));
        out += groups;
        out += char((v >= 0 ? 0x30 : 0x20) + (m & 15));
    };
    auto address = [](std::string& out, int x, int y) {
        out += char(0x20 + (y >> 7));
        out += char(0x60 + 4 * (y & 3) + (x & 3));
        out += char(0x60 + ((y >> 2) & 31));
        out += char(0x20 + (x >> 7));
        out += char(0x40 + ((x >> 2) & 31));
    };
    std::string s = "\x1bTG140000\x1bTG1410F40";
    s += std::string(100, '\x16'); // fillers: the background search starts at 100
    s += "\x1bZR1";
    integer(s, 0);
    s += "1";
    s += "\x1bZR1";
    integer(s, background);
    s += "1\x1b\x0c\x1d\x1bZL";
    integer(s, colour);
    s += "\x1bGT";
    integer(s, 400);
    s += '\x1d';
    address(s, 200, 1560);
    address(s, 3900, 1560);
    s += "\x07";
    std::vector<uint64_t> words((s.size() + 7) / 8, 0);
    memcpy(words.data(), s.data(), s.size());
    return words;
}

struct HrxRecord {
    qwtGraph graph{};
    qwtCurve curve{};
    std::vector<uint64_t> words;
    HrxRecord(int background, int colour, double x) : words(picture(background, colour)) {
        curve.graphType = GRAPH_SURFACE_2D;
        curve.xLength = words.size();
        curve.xData = words.data();
        graph.curves = &curve;
        graph.curveCount = 1;
        graph.layoutMode = 1;
        graph.layoutX = x;
        strcpy(graph.title.text, "picture");
    }
};

void canvasWindow() {
    QMainWindow window;
    window.setWindowTitle("Canvas");
    auto* scene = new OVGraphicsScene;
    auto* view = new OVGraphicsView(scene);
    scene->setParent(view);
    window.setCentralWidget(view);
    window.resize(800, 500);
    if (!screentest::showAndWait(&window)) return;

    HrxRecord left(0x0000C0, 0xFFFF00, 0), right(0x006000, 0xFF0000, 0.5);
    for (HrxRecord* r : {&left, &right}) {
        auto* graph = new GfxWindowHrx;
        scene->addGraphicItem(graph, OVProxyWidget::GraphItem, QPointF(r->graph.layoutX, 0),
                              QSizeF(0.5, 1));
        graph->processGraph(&r->graph);
    }
    auto* rect = new OVGraphRect;
    rect->setBGColor(QColor(255, 128, 0));
    rect->setOpacity(100);
    rect->setPenWidth(2);
    OVProxyWidget* r =
        scene->addGraphicItem(rect, OVProxyWidget::ShapeItem, QPointF(0.1, 0.1), QSizeF(0.15, 0.2));
    r->setZValue(scene->maxZOrderValue());
    auto* arrow = new OVGraphLine;
    arrow->setArrowEndSize(15);
    arrow->setPenWidth(3);
    arrow->setPenColor(Qt::white);
    OVProxyWidget* a = scene->addGraphicItem(arrow, OVProxyWidget::ShapeItem, QPointF(0.6, 0.6),
                                             QSizeF(0.25, 0.25));
    a->setZValue(scene->maxZOrderValue());
    auto* text = new OVGraphTextItem;
    text->setOpacity(100);
    text->setBGColor(Qt::white);
    text->setBorderWidth(1);
    text->setBorderStyle(1);
    text->setHtml("<span style='font-size:14pt'>Two pictures</span>");
    OVProxyWidget* t = scene->addGraphicItem(text, OVProxyWidget::TextItem, QPointF(0.4, 0.8));
    t->resize(text->sizeHint() + QSize(12, 12));
    t->setZValue(scene->maxZOrderValue());
    view->updateGraphics();
    QApplication::processEvents();

    const QImage image = screentest::shot(&window, "canvas_window");
    screentest::expect(image.size() == QSize(800, 500), "the canvas window is not 800 x 500");
    // Each graph sits at 90 % of its half: white canvas between them, the
    // pictures' backgrounds inside.
    screentest::expectPixel(image, {400, 250}, Qt::white, 0);
    screentest::expectRegion(image, QRect(250, 60, 100, 80), QColor(0, 0, 0xC0), 0, 0.95);
    screentest::expectRegion(image, QRect(460, 60, 100, 80), QColor(0, 0x60, 0), 0, 0.95);
    // The thick yellow and red lines across the middle of each picture.
    screentest::expectRegion(image, QRect(150, 248, 150, 4), QColor(255, 255, 0), 30, 0.9);
    screentest::expectRegion(image, QRect(500, 248, 150, 4), QColor(255, 0, 0), 30, 0.9);
    // The rectangle covers the left picture; its outline is black.
    screentest::expectRegion(image, QRect(90, 60, 100, 80), QColor(255, 128, 0), 0, 1.0);
    screentest::expectPixel(image, {81, 75}, Qt::black, 60);
    // The arrow runs from the bottom right to its head at the top left of
    // its box (480, 300, 200, 125).
    screentest::expectPixel(image, {580, 362}, Qt::white, 80);
    screentest::expectPixel(image, {497, 314}, Qt::white, 80);
    // The text box shows its text in a white box.
    screentest::expect(text->toPlainText() == "Two pictures", "the text box lost its text");
    const QRect box = t->sceneBoundingRect().toRect();
    int dark = 0;
    for (int y = box.top() + 3; y < box.bottom() - 3; ++y)
        for (int x = box.left() + 3; x < box.right() - 3; ++x)
            if (QColor(image.pixel(x, y)).lightness() < 100) ++dark;
    screentest::expect(dark > 30, "the text box shows no text");
    screentest::expectPixel(image, box.topLeft() + QPoint(box.width() - 4, 4), Qt::white, 0);
}

struct SurfaceRecord {
    qwtGraph graph{};
    qwtCurve curve{};
    double xs[2], ys[2];
    double zs[6] = {5, 5, 5, 5, 5, 5};
    SurfaceRecord(double xMax, const char* title) {
        xs[0] = 0;
        xs[1] = xMax;
        ys[0] = 0;
        ys[1] = 1;
        curve.graphType = GRAPH_SURFACE;
        curve.xLength = 3;
        curve.yLength = 2;
        curve.zLength = 6;
        curve.xData = xs;
        curve.yData = ys;
        curve.zData = zs;
        graph.curves = &curve;
        graph.curveCount = 1;
        graph.xAxis[0].rangeMax = xMax;
        graph.yAxis[0].rangeMax = 1;
        graph.zAxis.rangeMin = graph.zAxis.rangeMax = 5;
        strcpy(graph.title.text, title);
        strcpy(graph.title.color, "#ffffff");
        graph.title.font.size = 16;
        strcpy(graph.bkgColor, "#203040");
        graph.surfaceCameraAngle = 16; // directly above
        graph.surfaceZoomLevel = 100;
    }
};

bool close(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

void surfaceWindow() {
    Gfx3DWindow window;
    window.setWindowTitle("Surface");
    window.resize(640, 480);
    if (!screentest::showAndWait(&window)) return;
    SurfaceRecord first(10, "Heights"), second(20, "");
    // A plane rising along x from the bottom of the range to its top.
    const double heights[6] = {4.5, 5, 5.5, 4.5, 5, 5.5};
    std::copy(heights, heights + 6, first.zs);
    first.graph.surfaceLighting = 5;
    window.processGraph(&first.graph);
    OV3DSurface* s = window.plot();
    screentest::expect(s->axisY()->min() == 4.5f && s->axisY()->max() == 5.5f,
                       QString("the vertical axis runs %1 to %2, not 4.5 to 5.5")
                           .arg(s->axisY()->min())
                           .arg(s->axisY()->max()));
    const QSurfaceDataArray* rows = s->seriesList().value(0)->dataProxy()->array();
    screentest::expect(rows && rows->size() == 2 && rows->at(0)->size() == 3,
                       "the surface is not 2 rows of 3");
    if (rows && rows->size() == 2) {
        const QSurfaceDataRow& r1 = *rows->at(1);
        screentest::expect(rows->at(0)->at(1).x() == 5.0f && r1.at(2).x() == 10.0f &&
                               r1.at(0).z() == 1.0f && r1.at(2).y() == 5.5f && r1.at(0).y() == 4.5f,
                           "the heights stand at the wrong places");
    }
    QList<QColor> viridis;
    for (const QString& name : GraphPreferencesData::VIRIDIS_COLOR_MAP) viridis << QColor(name);
    screentest::expect(s->zColors() == viridis, "the ramp is not the viridis colours");
    screentest::expect(window.titleLabel()->isVisible(), "the title is hidden");
    // The window's axis ranges are the surface's: bottom the X axis, left
    // the depth (the record's y), anything else the height (its z).
    const Range bottom = window.axisRange(Qt::AlignBottom), left = window.axisRange(Qt::AlignLeft),
                other = window.axisRange(Qt::AlignHCenter);
    screentest::expect(bottom.min().value == 0 && bottom.max().value == 10,
                       "the bottom axis range is not the X axis's 0 to 10");
    screentest::expect(left.min().value == 0 && left.max().value == 1,
                       "the left axis range is not the depth axis's 0 to 1");
    screentest::expect(other.min().value == 4.5 && other.max().value == 5.5,
                       "another alignment does not give the height axis's 4.5 to 5.5");

    screentest::shot(&window, "surface_window");

    QImage image(800, 600, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    {
        QPainter painter(&image);
        window.renderGraph(&painter, image.size());
    }
    image.save(QString::fromLocal8Bit(qgetenv("ORVIK_SCREENS_DIR")) + "/surface_render.png");
    // The title band in the graph's background colour, its white text.
    const int band = window.titleLabel()->height();
    screentest::expect(band > 10, "no title band");
    screentest::expectPixel(image, {5, band / 2}, QColor("#203040"), 0);
    int white = 0;
    for (int x = 0; x < 800; ++x)
        for (int y = 0; y < band; ++y)
            if (QColor(image.pixel(x, y)) == Qt::white) ++white;
    screentest::expect(white > 20, "the title text is missing");
    // The surface shows the two ends of the ramp.
    bool low = false, high = false;
    for (int y = band; y < 600; y += 2)
        for (int x = 0; x < 800; x += 2) {
            const QColor c(image.pixel(x, y));
            low = low || close(c, viridis.first(), 50);
            high = high || close(c, viridis.last(), 50);
        }
    screentest::expect(low && high, "the surface lacks the first or the last ramp colour");
    screentest::expect(QColor(image.pixel(400, 599)) != QColor(Qt::magenta),
                       "the surface did not fill the image");

    window.addCurves(&second.graph);
    screentest::expect(s->axisX()->max() == 20.0f, "the second surface did not widen the X axis");
    screentest::expect(window.graph()->xAxis[0].rangeMax == 20.0,
                       "the merged range was not written back");
    screentest::expect(s->seriesList().size() == 2, "the second surface was not added");
    QApplication::processEvents();
    screentest::shot(&window, "surface_window_added");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    canvasWindow();
    surfaceWindow();
    return screentest::finish();
}
