// The canvas drag latency goal: each mouse move of a drag over a canvas of
// 100 items handled in under 16 ms. A graph container of 1600 x 900 holds
// four line graphs of 10^4 points each (chart windows) and 96 items drawn
// over them: 48 shapes and 48 text boxes. One shape is dragged in a circle
// over the graphs, in the canvas's layout mode; each move is timed from the
// mouse event sent to the view's viewport until the view has repainted
// (the event loop runs until the viewport's paint event that the move
// scheduled has been handled, so that the paint of the moved item and of
// what it uncovers is counted). The drags repeat until half a second of moves
// has been timed; the median and the 95th percentile are printed against
// the goal.
#include <QtCore/QElapsedTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "container/graphicscontainer.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovgraphrect.h"
#include "canvas/ovgraphtextitem.h"
#include "canvas/ovproxywidget.h"
#include "graph_records.h"

namespace {

constexpr int points = 10000;

struct LineGraph {
    qwtGraph graph{};
    qwtCurve curve{};
    std::vector<double> x, y;
    explicit LineGraph(int k) : x(points), y(points) {
        for (int i = 0; i < points; ++i) {
            x[i] = i * 1e-3;
            y[i] = std::sin(i * 1e-3 * (k + 1)) + 0.1 * std::sin(i * 0.05);
        }
        curve.graphType = GRAPH_XY;
        curve.xLength = curve.yLength = points;
        curve.xData = x.data();
        curve.yData = y.data();
        curve.lineThick = 1;
        curve.lineStyle = 1;
        curve.lineSymbol = -1;
        graph.curves = &curve;
        graph.curveCount = 1;
        graph.layoutMode = 1;
        graph.layoutX = 0.5 * (k % 2);
        graph.layoutY = 0.5 * (k / 2);
        graph.layoutWidth = 0.5;
        graph.layoutHeight = 0.5;
    }
};

// Counts the viewport's paint events: a move is handled when the repaint
// that it scheduled has been painted.
struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

void send(QWidget* port, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
          Qt::MouseButtons held) {
    QMouseEvent e(type, at, port->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(port, &e);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    GraphicsContainer container;
    container.resize(1600, 900);
    container.show();
    std::vector<LineGraph> graphs;
    graphs.reserve(4);
    for (int k = 0; k < 4; ++k) {
        graphs.emplace_back(k);
        if (!container.addGraph(&graphs.back().graph)) {
            std::fprintf(stderr, "canvas_drag: a graph was refused\n");
            return 1;
        }
    }
    OVGraphicsView* view = container.view();
    auto* scene = qobject_cast<OVGraphicsScene*>(view->scene());
    OVProxyWidget* dragged = nullptr;
    for (int i = 0; i < 96; ++i) {
        const QPointF at(0.02 + 0.08 * (i % 12), 0.05 + 0.11 * (i / 12));
        if (i % 2 == 0) {
            OVProxyWidget* item = scene->addGraphicItem(new OVGraphRect, OVProxyWidget::ShapeItem,
                                                        at, QSizeF(0.05, 0.06));
            if (!dragged && i == 50) dragged = item;
        } else {
            auto* text = new OVGraphTextItem;
            text->setHtml(QStringLiteral("note %1").arg(i));
            scene->addGraphicItem(text, OVProxyWidget::TextItem, at, QSizeF(0.06, 0.05));
        }
    }
    view->updateGraphics();
    QApplication::processEvents();
    const int items = view->proxyItems(OVProxyWidget::GraphItem | OVProxyWidget::ShapeItem |
                                       OVProxyWidget::TextItem)
                          .size();
    if (items < 100 || !dragged) {
        std::fprintf(stderr, "canvas_drag: the canvas holds %d items\n", items);
        return 1;
    }
    scene->setMode(OVGraphicsScene::ReviseLayoutMode);
    QWidget* port = view->viewport();
    PaintCounter paints;
    port->installEventFilter(&paints);
    std::vector<double> moves;
    QElapsedTimer total;
    total.start();
    double timed = 0;
    while (timed < 0.5 || moves.size() < 200) {
        const QPoint start =
            view->mapFromScene(dragged->mapToScene(dragged->boundingRect().center()));
        const QPointF before = dragged->pos();
        send(port, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 120; ++step) {
            const double a = step * 2 * M_PI / 120;
            const QPoint to = start + QPoint(int(std::lround(250 * std::sin(a))),
                                             int(std::lround(150 * (1 - std::cos(a)))));
            QElapsedTimer t;
            t.start();
            const int paintsBefore = paints.count;
            send(port, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
            while (paints.count == paintsBefore && t.elapsed() < 1000)
                QApplication::processEvents(QEventLoop::AllEvents);
            const double s = double(t.nsecsElapsed()) / 1e9;
            moves.push_back(s);
            timed += s;
            if (step == 30 && dragged->pos() == before) {
                std::fprintf(stderr, "canvas_drag: the item did not follow the mouse\n");
                return 1;
            }
        }
        send(port, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        if (total.elapsed() > 60000) break;
    }
    std::sort(moves.begin(), moves.end());
    const double median = moves[moves.size() / 2];
    const double p95 = moves[moves.size() * 95 / 100];
    std::printf("canvas_drag (%d items)  median %.2f ms   95th percentile %.2f ms   goal 16 ms   "
                "median/goal %.3f   p95/goal %.3f   (%zu moves)\n",
                items, median * 1e3, p95 * 1e3, median / 0.016, p95 / 0.016, moves.size());
    return 0;
}
