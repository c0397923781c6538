// The Graphics page of the started IDE as a person meets it, graphs plotted
// from the console with real keys:
// - "legend": a legend set by plotSetLegend shows its two entries beside the
//   plot, as the PNG that plotsave writes of the same program does;
// - "tooltip": the callout of a hovered point goes when the pointer leaves
//   the point, after three wheel steps of the Zoom/Pan tool and after Reset
//   Zoom/Pan as well, and no export shows it.
#include <QtCharts/QChartView>
#include <QtCharts/QXYSeries>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

#include <cmath>

#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "charts/abstractgfxwindowcharts.h"
#include "charts/callout.h"
#include "charts/ovchart.h"
#include "common/idehelpers.h"
#include "container/graphicscontainer.h"
#include "graphicspage/gfxpage.h"
#include "scenarios.h"
#include "screentest.h"
#include "shell/mainwindow.h"
#include "started.h"

using namespace QtCharts;

namespace scenarios {

namespace {

void xdotool(const QStringList& args) {
    screentest::expect(QProcess::execute(QStringLiteral("xdotool"), args) == 0,
                       QStringLiteral("xdotool ") + args.join(' '));
    QApplication::processEvents();
}

// The pointer moved to a point of the window in two steps, as a hand moves.
void moveTo(MainWindow& window, QPoint at) {
    const QString id = QString::number(window.winId());
    for (QPoint p : {at + QPoint(-3, 2), at})
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), id,
                 QString::number(p.x()), QString::number(p.y())});
    started::settle(150);
}

struct Graph {
    GraphicsContainer* container = nullptr;
    AbstractGfxWindowCharts* window = nullptr;
    OVChart* chart = nullptr;
    QXYSeries* series = nullptr;
};

Graph shownGraph() {
    Graph g;
    auto* page = findRegisteredObject<GfxPage>();
    g.container = page ? qobject_cast<GraphicsContainer*>(page->activeWidget()) : nullptr;
    g.window =
        g.container ? qobject_cast<AbstractGfxWindowCharts*>(g.container->lastWindow()) : nullptr;
    g.chart = g.window ? dynamic_cast<OVChart*>(g.window->qchart()) : nullptr;
    if (g.chart)
        for (QAbstractSeries* s : g.chart->series())
            if (auto* xy = qobject_cast<QXYSeries*>(s); xy && !g.series) g.series = xy;
    return g;
}

// Where a data point of the series shows in the main window: the chart's
// view lies in the graph window, which the canvas holds in an item.
QPoint onWindow(MainWindow& window, const Graph& g, QPointF point) {
    QChartView* view = g.window->chartView();
    const QPointF inChart = g.chart->mapToPosition(point, g.series);
    const QPoint inView = view->mapFromScene(g.chart->mapToScene(inChart));
    const QPoint inGraph = view->viewport()->mapTo(g.window, inView);
    OVGraphicsView* canvas = g.container->view();
    const QPoint inCanvas = canvas->mapFromScene(g.window->proxyItem()->mapToScene(inGraph));
    return canvas->viewport()->mapTo(&window, inCanvas);
}

bool calloutShown(const Graph& g) {
    return g.chart && g.chart->callout()->isVisible();
}

int darkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y).lightness() < 80;
    return n;
}

QByteArray fileBytes(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString pdfText(const QString& name) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {name, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void legend(MainWindow& window) {
    started::typeCommand(window,
                         QStringLiteral("struct plotControl p; p = plotGetDefaults(\"xy\"); "
                                        "plotSetLegend(&p, \"first\" $| \"second\"); "
                                        "x = seqa(1,1,10); plotxy(p, x, x~(x^1.5));"));
    started::settle(1000);
    const QImage shot =
        screentest::shot(&window, QStringLiteral("started_graphics_legend") + started::dpiSuffix());
    const Graph g = shownGraph();
    screentest::expect(g.chart, QStringLiteral("the plot shows no chart"));
    if (!g.chart) return;
    OVProxyWidget* item = g.window->proxyItem();
    OVProxyWidget* legendItem = item ? item->legendProxyWidget() : nullptr;
    screentest::expect(legendItem && legendItem->isVisible(),
                       QStringLiteral("the graph shows no legend item"));
    if (!legendItem) return;
    OVGraphicsView* view = g.container->view();
    const QRect box = view->mapFromScene(legendItem->sceneBoundingRect()).boundingRect();
    const QRect inWindow(view->viewport()->mapTo(&window, box.topLeft()), box.size());
    const QRect plot = view->mapFromScene(item->sceneBoundingRect()).boundingRect();
    // Both entries' texts fit: the box is wider than "first" and "second"
    // side by side and at least a line high, and holds the two line colours.
    const QFontMetrics metrics(QApplication::font());
    screentest::expect(
        box.width() > metrics.horizontalAdvance(QStringLiteral("first second")) &&
            box.height() > metrics.height(),
        QStringLiteral("the legend box is %1 x %2").arg(box.width()).arg(box.height()));
    screentest::expect(box.left() > plot.left() + plot.width() / 4,
                       QStringLiteral("the legend sits at the left edge of the graph, x %1 of %2")
                           .arg(box.left() - plot.left())
                           .arg(plot.width()));
    int first = 0, second = 0;
    const QRect r = inWindow & shot.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            first +=
                std::abs(c.red() - 0xfc) + std::abs(c.green() - 0x8d) + std::abs(c.blue() - 0x62) <
                40;
            second +=
                std::abs(c.red() - 0x8d) + std::abs(c.green() - 0xa0) + std::abs(c.blue() - 0xcb) <
                40;
        }
    screentest::expect(
        first >= 10 && second >= 10,
        QStringLiteral("the legend shows %1 and %2 pixels of the two keys").arg(first).arg(second));
}

void tooltip(MainWindow& window) {
    started::typeCommand(window, QStringLiteral("x = seqa(0, 0.1, 63); plotXY(x, sin(x)~cos(x));"));
    started::settle(1000);
    Graph g = shownGraph();
    screentest::expect(g.chart && g.series, QStringLiteral("the plot shows no line chart"));
    if (!g.chart || !g.series) return;
    const QString dir = QDir::currentPath();

    // The Zoom/Pan tool, with a click on its tool button.
    QToolButton* zoomTool = nullptr;
    for (QToolButton* b : window.findChildren<QToolButton*>())
        if (b->isVisible() && b->defaultAction() &&
            b->defaultAction()->text().contains(QStringLiteral("Zoom"), Qt::CaseInsensitive))
            zoomTool = b;
    screentest::expect(zoomTool, QStringLiteral("no Zoom/Pan tool button"));
    if (zoomTool) screentest::click(&window, zoomTool->mapTo(&window, zoomTool->rect().center()));
    started::settle(300);
    screentest::expect(g.container->view()->graphicsScene()->mode() == OVGraphicsScene::ZoomPanMode,
                       QStringLiteral("the tool button did not choose the Zoom/Pan tool"));

    auto* page = findRegisteredObject<GfxPage>();
    page->exportActiveGraph(dir + "/before.png", 600, 400, GraphicsContainer::Pixels, 96);
    const QImage before(dir + "/before.png");

    // The callout of a hovered point.
    const QPointF point(3.0, std::sin(3.0));
    moveTo(window, onWindow(window, g, point));
    screentest::expect(started::waitFor([&] { return calloutShown(g); }, 3000),
                       QStringLiteral("hovering the point at x 3 shows no callout"));
    screentest::shot(&window,
                     QStringLiteral("started_graphics_tooltip_shown") + started::dpiSuffix());
    screentest::expect(g.chart->callout()->isVisible() &&
                           started::waitFor([&] { return calloutShown(g); }, 100),
                       QStringLiteral("the callout went while the pointer stayed"));

    // An export shows the graph, not the pointer's help.
    page->exportActiveGraph(dir + "/hovered.png", 600, 400, GraphicsContainer::Pixels, 96);
    page->exportActiveGraph(dir + "/hovered.svg", 600, 400, GraphicsContainer::Pixels, 96);
    page->exportActiveGraph(dir + "/hovered.pdf", 600, 400, GraphicsContainer::Pixels, 96);
    // The callout's black outline and text, even where the picture's edge
    // cuts them, add dozens of dark pixels to the graph's own.
    const QImage hovered(dir + "/hovered.png");
    screentest::expect(!before.isNull() && hovered.size() == before.size() &&
                           darkPixels(hovered) < darkPixels(before) + 40,
                       QStringLiteral("the PNG exported with the callout shown has %1 dark pixels, "
                                      "the one exported before %2")
                           .arg(darkPixels(hovered))
                           .arg(darkPixels(before)));
    screentest::expect(!fileBytes(dir + "/hovered.svg").isEmpty() &&
                           !fileBytes(dir + "/hovered.svg").contains("X: "),
                       QStringLiteral("the exported SVG holds the callout's text"));
    const QString pdf = pdfText(dir + "/hovered.pdf");
    screentest::expect(!pdf.isEmpty() && !pdf.contains(QStringLiteral("X: ")),
                       QStringLiteral("the exported PDF holds the callout's text: ") + pdf);

    // Leaving the point hides the callout.
    const QPoint off = onWindow(window, g, point) + QPoint(0, 60);
    moveTo(window, off);
    screentest::expect(started::waitFor([&] { return !calloutShown(g); }, 2000),
                       QStringLiteral("the callout stays after the pointer left the point"));

    // Three wheel steps over the point: the graph zooms, the point moves
    // away from under the pointer, and the callout goes with it; so it does
    // once the pointer leaves the graph.
    moveTo(window, onWindow(window, g, point));
    started::waitFor([&] { return calloutShown(g); }, 2000);
    for (int i = 0; i < 3; ++i) {
        xdotool({QStringLiteral("click"), QStringLiteral("4")});
        started::settle(200);
    }
    screentest::expect(g.chart->isZoomed(), QStringLiteral("the wheel did not zoom the graph"));
    screentest::shot(&window,
                     QStringLiteral("started_graphics_tooltip_zoomed") + started::dpiSuffix());
    const QPoint outside = g.container->mapTo(&window, QPoint(g.container->width() / 2, 4));
    moveTo(window, outside);
    moveTo(window, QPoint(20, window.height() / 2));
    screentest::expect(started::waitFor([&] { return !calloutShown(g); }, 2000),
                       QStringLiteral("the callout of the zoomed graph stays after the pointer "
                                      "left the graph"));
    screentest::shot(&window,
                     QStringLiteral("started_graphics_tooltip_left") + started::dpiSuffix());

    // Reset Zoom/Pan from the graph's menu, which runs an event loop of its
    // own: its entry is chosen from a timer of that loop.
    moveTo(window, onWindow(window, g, point));
    bool picked = false;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        poll.stop();
        for (QAction* a : menu->actions())
            if (a->text().remove('&') == QLatin1String("Reset Zoom/Pan")) {
                menu->setActiveAction(a);
                picked = true;
            }
        screentest::keys(menu, picked ? QStringLiteral("Return") : QStringLiteral("Escape"));
    });
    poll.start();
    xdotool({QStringLiteral("click"), QStringLiteral("3")});
    started::waitFor([&] { return !poll.isActive(); }, 5000);
    poll.stop();
    screentest::expect(picked, QStringLiteral("the graph's menu has no Reset Zoom/Pan"));
    started::settle(400);
    screentest::expect(!g.chart->isZoomed(),
                       QStringLiteral("Reset Zoom/Pan left the graph zoomed"));
    moveTo(window, QPoint(20, window.height() / 2));
    screentest::expect(started::waitFor([&] { return !calloutShown(g); }, 2000),
                       QStringLiteral("the callout stays after Reset Zoom/Pan"));
    screentest::shot(&window,
                     QStringLiteral("started_graphics_tooltip_reset") + started::dpiSuffix());
}

} // namespace

void graphics(MainWindow& window, const QString& phase) {
    started::settle(500);
    if (phase == QLatin1String("legend"))
        legend(window);
    else if (phase == QLatin1String("tooltip"))
        tooltip(window);
    else
        screentest::expect(false, QStringLiteral("no graphics scenario ") + phase);
    quit(window);
}

} // namespace scenarios
