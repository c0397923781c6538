// The graph canvas's timed paths: a 500 x 500 surface record loaded into a
// surface window and drawn into a 1920 x 1080 image ("surface3d SECONDS",
// per picture); a canvas of 200 items laid out again ("updategraphics
// SECONDS", per layout); a picture of 10^6 segments (1000 curves) drawn by
// the vector-file reader into a 1920 x 1080 image ("wqm_segments SECONDS",
// per drawing).
// Needs a display with OpenGL (xvfb-run and Mesa's software renderer).
//
//   bench_surface3d PICTURES
#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "canvas/cwqmmeta.h"
#include "canvas/gfx3dwindow.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovgraphrect.h"

namespace {

double surfacePictures(int pictures) {
    const int n = 500;
    std::vector<double> z(size_t(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) z[size_t(j) * n + i] = std::sin(i * 0.02) * std::cos(j * 0.02);
    double xs[2] = {0, 1}, ys[2] = {0, 1};
    qwtCurve curve{};
    curve.graphType = GRAPH_SURFACE;
    curve.xLength = curve.yLength = n;
    curve.zLength = z.size();
    curve.xData = xs;
    curve.yData = ys;
    curve.zData = z.data();
    qwtGraph graph{};
    graph.curves = &curve;
    graph.curveCount = 1;
    graph.xAxis[0].rangeMax = graph.yAxis[0].rangeMax = 1;
    graph.zAxis.rangeMin = -1;
    graph.zAxis.rangeMax = 1;
    graph.surfaceZoomLevel = 100;
    graph.surfaceCameraAngle = 14;
    graph.surfaceLighting = 5;
    Gfx3DWindow window;
    window.resize(960, 540);
    window.show();
    QApplication::processEvents();
    QImage image(1920, 1080, QImage::Format_ARGB32);
    QElapsedTimer t;
    t.start();
    for (int p = 0; p < pictures; ++p) {
        window.processGraph(&graph);
        QPainter painter(&image);
        window.renderGraph(&painter, image.size());
    }
    return t.nsecsElapsed() / 1e9 / pictures;
}

double layouts() {
    auto* scene = new OVGraphicsScene;
    OVGraphicsView view(scene);
    view.resize(1200, 800);
    view.show();
    for (int i = 0; i < 200; ++i)
        scene->addGraphicItem(new OVGraphRect, OVProxyWidget::ShapeItem,
                              QPointF((i % 20) * 0.05, (i / 20) * 0.1), QSizeF(0.04, 0.08));
    QApplication::processEvents();
    const int rounds = 200;
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < rounds; ++r) view.updateGraphics();
    return t.nsecsElapsed() / 1e9 / rounds;
}

double segments() {
    std::string s = "\x1bTG140000\x1bTG1410F40";
    auto address = [&s](int x, int y) {
        s += char(0x20 + (y >> 7));
        s += char(0x60 + 4 * (y & 3) + (x & 3));
        s += char(0x60 + ((y >> 2) & 31));
        s += char(0x20 + (x >> 7));
        s += char(0x40 + ((x >> 2) & 31));
    };
    // 1000 curves of 1000 segments each, as a plot draws them: a move,
    // then short draws across the page.
    for (int c = 0; c < 1000; ++c) {
        const int y0 = 100 + (c * 29) % 2900;
        s += '\x1d';
        for (int k = 0; k <= 1000; ++k) address(k * 4, y0 + int(80 * std::sin(k * 0.05 + c)));
    }
    s += '\x07';
    QImage image(1920, 1080, QImage::Format_RGB32);
    Rect full, zoom;
    SetRect(&full, 0, 0, 4096, 3120);
    SetRect(&zoom, 0, 0, 0, 0);
    const int drawings = 3;
    QElapsedTimer t;
    t.start();
    for (int d = 0; d < drawings; ++d) {
        QPainter painter(&image);
        CWqmMeta meta(s.data(), s.size(), &painter, nullptr, 1920 / 640.0, 0);
        meta.DrawWqm(&zoom, &full);
    }
    return t.nsecsElapsed() / 1e9 / drawings;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int pictures = argc > 1 ? std::atoi(argv[1]) : 5;
    printf("surface3d %.4f\n", surfacePictures(pictures));
    printf("updategraphics %.6f\n", layouts());
    printf("wqm_segments %.4f\n", segments());
    return 0;
}
