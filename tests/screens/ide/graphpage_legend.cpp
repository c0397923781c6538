// A legend entry clicked in the Zoom/Pan tool of the Graphics page (a
// double click on the legend turns it on), on a real X server: the click
// hides its curve, and the legend shows it at
// once, its key and label faded; a second click shows the curve again and
// the key in its full colour.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cstring>
#include <memory>
#include <vector>

#include "canvas/gfxwindow.h"
#include "container/graphicscontainer.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovproxywidget.h"
#include "engine/commandaction.h"
#include "framework/modemanager.h"
#include "graph_records.h"
#include "graphicspage/gfxpage.h"
#include "graphicspage/graphicsmode.h"
#include "preferences/preferencesdata.h"
#include "graphpage_screen.h"
#include "screentest.h"
#include "shell/mainwindow.h"

namespace {

// The pixels of the area that are the colour exactly.
QVector<QPoint> exactly(const QImage& image, const QRect& area, QRgb colour) {
    QVector<QPoint> out;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) out << QPoint(x, y);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CommandAction* bridge = CommandAction::instance();
    {
        GfxPage* page = nullptr;
        std::unique_ptr<MainWindow> window = graphscreen::start(&page);
        if (!window) return screentest::finish();
        // Two curves, red and blue, each with its legend text.
        graphscreen::XyRecord record({{1, 4, 9, 16}, {16, 9, 4, 1}}, {"#ff0000", "#0000ff"},
                                     {"first", "second"});
        record.graph.legendEnabled = 1;
        record.graph.legendOpacity = 100;
        std::strcpy(record.graph.legendBgColor, "#ffffff");
        for (qwtCurve& c : record.curves) c.lineThick = 4;
        screentest::expect(page->addGraph(&record.graph) == 0, "the graph was not shown");
        auto* container = qobject_cast<GraphicsContainer*>(page->activeWidget());
        GfxWindow* graph = container ? container->lastWindow() : nullptr;
        OVProxyWidget* legend =
            graph && graph->proxyItem() ? graph->proxyItem()->legendProxyWidget() : nullptr;
        if (!legend || !container->view()) {
            screentest::expect(false, "the graph shows no legend");
            return screentest::finish();
        }
        QTest::qWait(300);
        OVGraphicsView* view = container->view();
        const QRect inView = view->mapFromScene(legend->sceneBoundingRect()).boundingRect();
        const QRect box(view->viewport()->mapTo(window.get(), inView.topLeft()), inView.size());
        const QRect canvas(view->viewport()->mapTo(window.get(), QPoint(0, 0)),
                           view->viewport()->size());

        QImage image = screentest::shot(window.get(), "graphpage_legend_shown");
        const QVector<QPoint> key = exactly(image, box, qRgb(255, 0, 0));
        screentest::expect(key.size() >= 10,
                           "the legend shows no red key in " + QString("%1,%2 %3x%4")
                                                                   .arg(box.x())
                                                                   .arg(box.y())
                                                                   .arg(box.width())
                                                                   .arg(box.height()));
        if (key.isEmpty()) return screentest::finish();
        const int curveBefore = exactly(image, canvas, qRgb(255, 0, 0)).size() - key.size();
        QPoint at(0, 0);
        for (const QPoint& p : key) at += p;
        at /= key.size();

        // A double click on the legend turns the Zoom/Pan tool on for it.
        screentest::click(window.get(), at);
        screentest::click(window.get(), at);
        screentest::expect(QTest::qWaitFor(
                               [&] {
                                   return container->view()->graphicsScene()->mode() ==
                                          OVGraphicsScene::ZoomPanMode;
                               },
                               3000),
                           "a double click on the legend did not turn the Zoom/Pan tool on");
        QTest::qWait(700);

        // Hidden: the curve goes, and in the same picture the key is faded.
        // (The first click after the double click may only end it: a second
        // one follows when the curve is still there.)
        int keyHidden = 0, curveHidden = 0;
        for (int attempt = 0; attempt < 2; ++attempt) {
            screentest::click(window.get(), at);
            QTest::qWait(600);
            image = screentest::shot(window.get(), "graphpage_legend_hidden");
            keyHidden = exactly(image, box, qRgb(255, 0, 0)).size();
            curveHidden = exactly(image, canvas, qRgb(255, 0, 0)).size() - keyHidden;
            if (curveHidden < curveBefore / 4) break;
        }
        screentest::expect(
            curveBefore > 50 && curveHidden < curveBefore / 4,
            QString("the click left %1 of %2 red curve pixels").arg(curveHidden).arg(curveBefore));
        screentest::expect(keyHidden < key.size() / 4,
                           QString("the hidden curve's key keeps %1 of its %2 red pixels")
                               .arg(keyHidden)
                               .arg(key.size()));
        // The other entry keeps its colour.
        screentest::expect(exactly(image, box, qRgb(0, 0, 255)).size() >= 10,
                           "the blue key faded too");

        // Shown again: the key in its full colour.
        screentest::click(window.get(), at);
        QTest::qWait(600);
        image = screentest::shot(window.get(), "graphpage_legend_shown_again");
        screentest::expect(exactly(image, canvas, qRgb(255, 0, 0)).size() > curveBefore / 2,
                           "the second click did not show the curve again");
        screentest::expect(exactly(image, box, qRgb(255, 0, 0)).size() >= key.size() * 3 / 4,
                           "the key of the curve shown again is still faded");
        window->hide();
        window.reset();
    }
    bridge->shutdown();
    return screentest::finish();
}
