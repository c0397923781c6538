// Canvas items and the canvas scene: placement by canvas fractions, groups,
// z order, hit tests, graph-file items, legend placement and the
// replacement of covered graphs.
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QUndoCommand>

#include <cmath>
#include <cstring>
#include <memory>

#include "canvas/gfxwindowhrx.h"
#include "canvas/hrxwidget.h"
#include "canvasbase/graphicsutil.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovgraphline.h"
#include "canvas/ovgraphrect.h"
#include "canvas/ovgraphtextitem.h"
#include "canvas/ovproxywidget.h"
#include "canvasbase/scenesettings.h"
#include "chartinterface/iovchart.h"
#include "qttest.h"

namespace {

bool near(double a, double b) {
    return std::fabs(a - b) < 1e-9;
}

// A scene shown by a view of the given size, as in a container.
struct Canvas {
    OVGraphicsScene* scene = new OVGraphicsScene;
    OVGraphicsView view{scene};
    Canvas(int w, int h) {
        view.resize(w, h);
        view.show();
        scene->setSceneRect(0, 0, w, h);
    }
};

// A widget that asks for a size of its own, as a legend view does: items
// take their widget's preferred size when they are added.
class SizedWidget : public QWidget {
  public:
    SizedWidget(int w, int h) : hint(w, h) { resize(hint); }
    QSize sizeHint() const override { return hint; }

  private:
    QSize hint;
};

QWidget* sized(int w, int h) {
    return new SizedWidget(w, h);
}

// An HRX graph record whose picture is two words; `layout` is its layout
// mode.
struct HrxGraph {
    qwtGraph graph{};
    qwtCurve curve{};
    uint64_t words[2] = {0, 0};
    HrxGraph(int layout) {
        curve.graphType = GRAPH_SURFACE_2D;
        curve.xLength = 2;
        curve.xData = words;
        graph.curves = &curve;
        graph.curveCount = 1;
        graph.layoutMode = layout;
        strcpy(graph.title.text, "picture");
    }
};

// Adds an HRX graph window in a cell and lets it place itself.
OVProxyWidget* addGraph(OVGraphicsScene* scene, const QRectF& cell, int layout) {
    auto* window = new GfxWindowHrx;
    OVProxyWidget* item =
        scene->addGraphicItem(window, OVProxyWidget::GraphItem, cell.topLeft(), cell.size());
    HrxGraph g(layout);
    window->processGraph(&g.graph);
    return item;
}

class NoOp : public QUndoCommand {};

// A chart that maps data (x, y) to window pixels (10 x, 10 y).
class ScaledChart : public IOVChart {
  public:
    int graphCount(int) override { return 1; }
    QtCharts::QLegend* graphLegend() override { return nullptr; }
    void loadGraph(const qwtGraph*) override {}
    void addCurves(const qwtGraph*, const QList<const qwtCurve*>&) override {}
    void applySetting(GraphSettings::GraphSettingsField, const QVariant&, const int&) override {}
    QPointF dataPointPos(const QPointF& p, const QPair<int, int>&,
                         const QPair<int, int>&) override {
        return p * 10;
    }
};

// A window whose x axes run 2 to 8 and y axes -1 to 3, counting the asks.
class RangedWindow : public GfxWindow2D {
  public:
    RangedWindow() { setChart(new ScaledChart); }
    Range axisRange(Qt::Alignment a) const override {
        ++asked;
        return (a & (Qt::AlignLeft | Qt::AlignRight)) ? Range(-1, 3, -1) : Range(2, 8, -1);
    }
    void renderPlot(QPainter*, const QRectF&, double, double) override {}
    mutable int asked = 0;
};

} // namespace

class CanvasSceneTest : public QObject {
    Q_OBJECT

  private slots:
    void newItemCoversTheCanvas() {
        Canvas c(800, 600);
        OVProxyWidget* item = c.scene->addGraphicItem(sized(50, 50), OVProxyWidget::GraphItem);
        QCOMPARE(item->manualRect(), QRectF(0, 0, 1, 1));
        QVERIFY(item->testItemAttribute(OVProxyWidget::Resizable));
        QVERIFY(item->testItemAttribute(OVProxyWidget::Detached));
        QVERIFY(!item->testItemAttribute(OVProxyWidget::UsesDataPoints));
        item->smartResize();
        QCOMPARE(item->geometry(), QRectF(0, 0, 800, 600));
    }

    // The same fractions give the same layout at twice the size; legends
    // and text boxes are moved but keep their own size.
    void placementFollowsTheCanvas() {
        Canvas c(800, 600);
        OVProxyWidget* shape = c.scene->addGraphicItem(new OVGraphRect, OVProxyWidget::ShapeItem,
                                                       QPointF(0.25, 0.5), QSizeF(0.5, 0.25));
        OVProxyWidget* legend = c.scene->addGraphicItem(sized(60, 40), OVProxyWidget::LegendItem,
                                                        QPointF(0.25, 0.5), QSizeF(0.5, 0.25));
        OVProxyWidget* text = c.scene->addGraphicItem(new OVGraphTextItem, OVProxyWidget::TextItem,
                                                      QPointF(0.25, 0.5), QSizeF(0.5, 0.25));
        text->resize(70, 30);
        c.view.updateGraphics();
        QCOMPARE(shape->geometry(), QRectF(200, 300, 400, 150));
        QCOMPARE(legend->pos(), QPointF(200, 300));
        QCOMPARE(legend->size(), QSizeF(60, 40));
        c.view.resize(1600, 1200);
        QCoreApplication::processEvents();
        QCOMPARE(c.scene->sceneRect(), QRectF(0, 0, 1600, 1200));
        QCOMPARE(shape->geometry(), QRectF(400, 600, 800, 300));
        QCOMPARE(legend->geometry(), QRectF(400, 600, 60, 40));
        QCOMPARE(text->geometry(), QRectF(400, 600, 70, 30));

        // Fractions derived back from pixels.
        shape->setPos(800, 300);
        shape->calculatePosition();
        QCOMPARE(shape->manualPosition(), QPointF(0.5, 0.25));
        QCOMPARE(shape->manualSize(), QSizeF(0.5, 0.25));
    }

    void pairIdsAndGroups() {
        Canvas c(400, 300);
        OVProxyWidget* graph = c.scene->addGraphicItem(sized(10, 10), OVProxyWidget::GraphItem);
        OVProxyWidget* other = c.scene->addGraphicItem(sized(10, 10), OVProxyWidget::GraphItem);
        QCOMPARE(graph->pairId(), 0);
        QCOMPARE(other->pairId(), 1);
        c.scene->addLegendItem(sized(30, 20), graph);
        OVProxyWidget* legend = graph->legendProxyWidget();
        QVERIFY(legend);
        QCOMPARE(legend->pairId(), 0);
        QCOMPARE(legend->itemType(), OVProxyWidget::LegendItem);
        // The counter advanced past the legend.
        OVProxyWidget* shape = c.scene->addGraphicItem(new OVGraphRect, OVProxyWidget::ShapeItem);
        QCOMPARE(shape->pairId(), 3);

        // A shape joining the group: its group's legend and graph are found
        // through the whole group; a detached member does not follow.
        shape->setPairId(0);
        QCOMPARE(shape->legendProxyWidget(), legend);
        QCOMPARE(shape->graphProxyWidget(), graph);
        QCOMPARE(graph->pairProxyWidgets(true).size(), 2);
        QVERIFY(graph->pairProxyWidgets(false).isEmpty()); // both still detached
        shape->setItemAttribute(OVProxyWidget::Detached, false);
        QCOMPARE(graph->pairProxyWidgets(false), QList<OVProxyWidget*>{shape});
        QCOMPARE(graph
                     ->findItemProxyWidgets(OVProxyWidget::ItemTypes(OVProxyWidget::ShapeItem |
                                                                     OVProxyWidget::LegendItem))
                     .size(),
                 2);

        // z 3.0 on a graph lifts its legend to 3.01.
        graph->setZValue(3.0);
        QCOMPARE(legend->zValue(), 3.01);
        shape->setZValue(5.0); // only a graph moves its legend
        QCOMPARE(legend->zValue(), 3.01);
    }

    void zRangeAndHighlight() {
        Canvas c(400, 300);
        QCOMPARE(c.scene->maxZOrderValue(), 0.0);
        QCOMPARE(c.scene->minZOrderValue(), 0.0);
        OVProxyWidget* a = c.scene->addGraphicItem(sized(10, 10), OVProxyWidget::ShapeItem);
        OVProxyWidget* b = c.scene->addGraphicItem(sized(10, 10), OVProxyWidget::ShapeItem);
        a->setZValue(-2);
        b->setZValue(4);
        QCOMPARE(c.scene->maxZOrderValue(), 4.01);
        QCOMPARE(c.scene->minZOrderValue(), -2.01);

        c.scene->setTempHighlight(a, true);
        QVERIFY(a->isHighlighted());
        QVERIFY(!b->isHighlighted());
        c.scene->setTempHighlight(b, true);
        QVERIFY(!a->isHighlighted());
        c.scene->setTempHighlight(nullptr, true);
        QVERIFY(!b->isHighlighted());

        QVERIFY(c.scene->widgetExists(a));
        c.scene->undo(); // empty stack: nothing happens
        c.scene->redo();
    }

    void hitTests() {
        Canvas c(400, 300);
        OVProxyWidget* below = c.scene->addGraphicItem(new OVGraphRect, OVProxyWidget::ShapeItem);
        OVProxyWidget* hidden = c.scene->addGraphicItem(new OVGraphRect, OVProxyWidget::ShapeItem);
        c.view.updateGraphics();
        below->setZValue(1);
        hidden->setZValue(2);
        hidden->hide();
        OVProxyWidget* proxy = nullptr;
        QGraphicsItem* item = nullptr;
        c.scene->getItemAt(QPointF(100, 100), proxy, item);
        QCOMPARE(proxy, below);
        QCOMPARE(item, static_cast<QGraphicsItem*>(below));

        // A line over the rectangle: a click on the line hits it, a click in
        // its empty area reaches the rectangle, unless the line is selected
        // and the click is on a resize handle.
        auto* line = new OVGraphLine;
        OVProxyWidget* lineItem = c.scene->addGraphicItem(line, OVProxyWidget::ShapeItem);
        lineItem->setZValue(3);
        lineItem->setManualRect(0, 0, 0.5, 0.5); // 200 x 150
        lineItem->smartResize();
        lineItem->widget()->repaint(); // lays out the segment
        QImage image(200, 150, QImage::Format_ARGB32);
        line->render(&image);
        // The segment runs from (190, 140) to (10, 10).
        proxy = nullptr;
        c.scene->getItemAt(QPointF(100, 75), proxy, item);
        QCOMPARE(proxy, lineItem);
        proxy = nullptr;
        c.scene->getItemAt(QPointF(180, 30), proxy, item);
        QCOMPARE(proxy, below);
        proxy = nullptr;
        lineItem->setSelected(true);
        // The handles are those the selected item last painted, inside its
        // frame: top right (193, 1) to (198, 6).
        QImage canvas(400, 300, QImage::Format_ARGB32);
        QPainter painter(&canvas);
        c.scene->render(&painter, QRectF(0, 0, 400, 300), QRectF(0, 0, 400, 300));
        painter.end();
        c.scene->getItemAt(QPointF(197, 2), proxy, item);
        QCOMPARE(proxy, lineItem);

        // Nothing hit: the outputs stay as they were.
        proxy = nullptr;
        item = nullptr;
        c.scene->getItemAt(QPointF(-50, -50), proxy, item);
        QVERIFY(!proxy && !item);
    }

    void createShapeByKind() {
        std::unique_ptr<OVGraphShape> rect(OVGraphicsScene::createShape(0));
        std::unique_ptr<OVGraphShape> ellipse(OVGraphicsScene::createShape(1));
        std::unique_ptr<OVGraphShape> line(OVGraphicsScene::createShape(2));
        std::unique_ptr<OVGraphShape> arrow(OVGraphicsScene::createShape(3));
        QCOMPARE(rect->kind(), 0);
        QCOMPARE(ellipse->kind(), 1);
        QVERIFY(line->isLine());
        QCOMPARE(static_cast<OVGraphLine*>(arrow.get())->arrowEndSize(), 15.0);
        QCOMPARE(static_cast<OVGraphLine*>(line.get())->arrowEndSize(), 0.0);
        QVERIFY(OVGraphicsScene::createShape(4) == nullptr);
        QVERIFY(OVGraphicsScene::createShape(-1) == nullptr);
    }

    // Shapes and text boxes of a graph file; an element of an unknown type
    // is skipped.
    void graphFileItems() {
        Canvas c(400, 200);
        const QJsonObject items =
            QJsonDocument::fromJson(
                "{ \"shapes\": [ {\"type\": 0, \"penWidth\": 3, \"penColor\": \"#ff00ff00\", "
                "\"scene\": {\"zOrder\": 2.5, \"pairId\": 7, \"position\": {\"x\": 0.5, \"y\": "
                "0.25, \"w\": 0.25, \"h\": 0.5}}}, {\"type\": 9, \"penWidth\": 4}, {\"type\": 2, "
                "\"arrowEndSize\": 12} ], \"labels\": [ {\"text\": \"note\", \"interpreter\": 1} ] "
                "}")
                .object();
        c.scene->readJsonItems(items, 0);
        const QList<OVProxyWidget*> all = c.view.proxyItems(
            OVProxyWidget::ItemTypes(OVProxyWidget::ShapeItem | OVProxyWidget::TextItem));
        QCOMPARE(all.size(), 3);
        OVProxyWidget* rect = all.first(); // highest z
        QCOMPARE(rect->zValue(), 2.5);
        QCOMPARE(rect->pairId(), 7);
        QCOMPARE(rect->geometry(), QRectF(200, 50, 100, 100));
        auto* shape = qobject_cast<OVGraphShape*>(rect->widget());
        QCOMPARE(shape->penWidth(), 3);
        QCOMPARE(shape->penColor(), QColor(0, 255, 0));
        int lines = 0, texts = 0;
        for (OVProxyWidget* p : all) {
            if (auto* l = qobject_cast<OVGraphLine*>(p->widget())) {
                ++lines;
                QCOMPARE(l->arrowEndSize(), 12.0);
            }
            if (auto* t = qobject_cast<OVGraphTextItem*>(p->widget())) {
                ++texts;
                QCOMPARE(t->toHtml(), QString("note"));
                QCOMPARE(t->interpreter(), 1);
            }
        }
        QCOMPARE(lines, 1);
        QCOMPARE(texts, 1);

        Canvas empty(100, 100);
        empty.scene->readJsonItems(QJsonObject{{"graphs", QJsonArray()}}, 0);
        QVERIFY(empty.scene->items().isEmpty());
    }

    void placementMemberRoundTrip() {
        Canvas c(800, 600);
        OVProxyWidget* graph = c.scene->addGraphicItem(sized(10, 10), OVProxyWidget::GraphItem);
        c.scene->addLegendItem(sized(30, 20), graph);
        OVProxyWidget* legend = graph->legendProxyWidget();
        legend->setManualRect(0.8, 0.1, 0.15, 0.2);
        legend->widget()->hide();
        graph->setManualRect(0.1, 0.2, 0.5, 0.6);
        graph->setZValue(1.5);
        QJsonObject o{{"scene", "old"}, {"type", 1}};
        graph->writeJson(o);
        QCOMPARE(o["type"].toInt(), 1);
        const QJsonObject s = o["scene"].toObject();
        QCOMPARE(s["zOrder"].toDouble(), 1.5);
        QCOMPARE(s["pairId"].toInt(), 0);
        QCOMPARE(s["position"].toObject()["w"].toDouble(), 0.5);
        QVERIFY(!s.contains("dataPoints"));
        const QJsonObject lp = s["legend-position"].toObject();
        QCOMPARE(lp["en"].toInt(), 0);
        QCOMPARE(lp["x"].toDouble(), 0.8);
        QCOMPARE(lp["h"].toDouble(), 0.2);

        // Read into a new item; wrong types read as defaults.
        OVProxyWidget* copy = c.scene->addGraphicItem(new OVGraphRect, OVProxyWidget::ShapeItem);
        QJsonObject changed = s;
        changed["pairId"] = "three";
        copy->readJson(changed);
        QCOMPARE(copy->zValue(), 1.5);
        QCOMPARE(copy->pairId(), 0);
        QCOMPARE(copy->manualPosition(), QPointF(0.1, 0.2));
        QCOMPARE(copy->geometry(), QRectF(80, 120, 400, 360));
        QVERIFY(!copy->testItemAttribute(OVProxyWidget::UsesDataPoints));
    }

    // A pinned item writes its points, a missing coordinate as null, and
    // reads them back pinned to the group's graph.
    void pinnedPlacementRoundTrip() {
        Canvas c(800, 600);
        OVProxyWidget* graph = addGraph(c.scene, QRectF(0, 0, 1, 1), 2);
        auto* window = qobject_cast<GfxWindow2D*>(graph->widget());
        OVProxyWidget* arrow = c.scene->addGraphicItem(new OVGraphLine, OVProxyWidget::ShapeItem);
        const double missing = OVProxyWidget::missingValue();
        QVERIFY(!std::isfinite(missing));
        arrow->setDataPoints(window, qMakePair(QPointF(missing, 2.0), QPointF(0, 0)),
                             qMakePair(1, 0), qMakePair(1, 3));
        QCOMPARE(arrow->pairId(), graph->pairId());
        QVERIFY(arrow->testItemAttribute(OVProxyWidget::UsesDataPoints));
        QVERIFY(!arrow->testItemAttribute(OVProxyWidget::Detached));
        QVERIFY(arrow->testItemAttribute(OVProxyWidget::Resizable)); // start only
        QVERIFY(qobject_cast<OVGraphShape*>(arrow->widget())->usesDataPoints());
        QJsonObject o;
        arrow->writeJson(o);
        const QJsonObject d = o["scene"].toObject()["dataPoints"].toObject();
        QVERIFY(d["start"].toObject()["x"].isNull());
        QCOMPARE(d["start"].toObject()["y"].toDouble(), 2.0);
        QVERIFY(!d.contains("end"));
        QCOMPARE(d["x-axis"].toInt(), 1);
        QCOMPARE(d["y-type"].toInt(), 3);

        OVProxyWidget* copy = c.scene->addGraphicItem(new OVGraphLine, OVProxyWidget::ShapeItem);
        QJsonObject s = o["scene"].toObject();
        QJsonObject dp = s["dataPoints"].toObject();
        dp.remove("x-type");
        dp["end"] = QJsonObject{{"x", 4.0}, {"y", QJsonValue()}};
        s["dataPoints"] = dp;
        copy->readJson(s);
        QVERIFY(copy->testItemAttribute(OVProxyWidget::UsesDataPoints));
        QCOMPARE(copy->pairId(), graph->pairId());
        QVERIFY(!std::isfinite(copy->dataPoints().first.x()));
        QVERIFY(!std::isfinite(copy->dataPoints().second.y()));
        QCOMPARE(copy->dataPoints().second.x(), 4.0);
        QCOMPARE(copy->dataPointTypes(), qMakePair(1, 3));
        QVERIFY(!copy->testItemAttribute(OVProxyWidget::Resizable)); // two points

        copy->clear();
        QVERIFY(!copy->testItemAttribute(OVProxyWidget::UsesDataPoints));
        QCOMPARE(copy->dataPointTypes(), qMakePair(1, 1));
    }

    // Pinned items take their place from the graph's data-point mapping;
    // an HRX picture maps every point to its item's top-left corner, here
    // (40, 30) on a 400 x 300 canvas.
    void pinnedItemsFollowTheirPoints() {
        Canvas c(400, 300);
        OVProxyWidget* graph = addGraph(c.scene, QRectF(0, 0, 0.2, 0.2), 2);
        auto* window = qobject_cast<GfxWindow2D*>(graph->widget());
        graph->setManualRect(0.1, 0.1, 0.5, 0.5);
        graph->smartResize();
        QCOMPARE(graph->pos(), QPointF(40, 30));

        // A text box centred on its point (origins 1, 1), then with its
        // bottom-right corner on it (origins 0, 0).
        auto* text = new OVGraphTextItem;
        text->setOriginHorizontalPosition(1);
        text->setOriginVerticalPosition(1);
        OVProxyWidget* label =
            c.scene->addGraphicItem(text, OVProxyWidget::TextItem, QPointF(0, 0), QSizeF(0.1, 0.2));
        label->resize(40, 60); // drawn at its share of the canvas
        label->setDataPoints(window, qMakePair(QPointF(2, 3), QPointF(0, 0)), qMakePair(0, 0),
                             qMakePair(1, 1));
        graph->smartResize(); // re-places the group's pinned items
        QVERIFY(near(label->manualPosition().x(), 0.1 - 0.05));
        QVERIFY(near(label->manualPosition().y(), 0.1 - 0.1));
        text->setOriginHorizontalPosition(0);
        text->setOriginVerticalPosition(0);
        graph->smartResize();
        QVERIFY(near(label->manualPosition().x(), 0.0));
        QVERIFY(near(label->manualPosition().y(), -0.1));

        // A line pinned at two points spans them, grown by its padding of
        // 10 pixels on each side, and is no longer resizable.
        OVProxyWidget* line = c.scene->addGraphicItem(new OVGraphLine, OVProxyWidget::ShapeItem);
        line->setDataPoints(window, qMakePair(QPointF(1, 1), QPointF(5, 5)), qMakePair(0, 0),
                            qMakePair(1, 1));
        QVERIFY(!line->testItemAttribute(OVProxyWidget::Resizable));
        graph->smartResize();
        QVERIFY(near(line->manualPosition().x(), (40 - 10) / 400.0));
        QVERIFY(near(line->manualPosition().y(), (30 - 10) / 300.0));
        QVERIFY(near(line->manualSize().width(), 20 / 400.0));
        QVERIFY(near(line->manualSize().height(), 20 / 300.0));
        QCOMPARE(line->geometry(), QRectF(30, 20, 20, 20));
    }

    // Missing coordinates of a pinned item stand for the ends of its axes:
    // a start for the minimum, an end for the maximum, each axis's range asked
    // for once; the item lands where the same points written out would.
    void missingCoordinatesTakeTheAxisEnds() {
        Canvas c(400, 300);
        auto* window = new RangedWindow;
        c.scene->addGraphicItem(window, OVProxyWidget::GraphItem, QPointF(0.1, 0.1),
                                QSizeF(0.5, 0.5));
        const double missing = OVProxyWidget::missingValue();
        OVProxyWidget* across = c.scene->addGraphicItem(new OVGraphLine, OVProxyWidget::ShapeItem);
        across->setDataPoints(window, qMakePair(QPointF(missing, 1), QPointF(missing, 2)),
                              qMakePair(0, 0), qMakePair(1, 1));
        across->smartResize();
        QCOMPARE(window->asked, 1); // the x range once; both y values are given
        OVProxyWidget* written = c.scene->addGraphicItem(new OVGraphLine, OVProxyWidget::ShapeItem);
        written->setDataPoints(window, qMakePair(QPointF(2, 1), QPointF(8, 2)), qMakePair(0, 0),
                               qMakePair(1, 1));
        written->smartResize();
        QCOMPARE(across->geometry(), written->geometry());
        QVERIFY(across->geometry().width() > 60); // 60 pixels of data plus the padding

        window->asked = 0;
        OVProxyWidget* corner = c.scene->addGraphicItem(new OVGraphRect, OVProxyWidget::ShapeItem);
        corner->setDataPoints(window,
                              qMakePair(QPointF(missing, missing), QPointF(missing, missing)),
                              qMakePair(0, 0), qMakePair(1, 1));
        corner->smartResize();
        QCOMPARE(window->asked, 2);
        OVProxyWidget* box = c.scene->addGraphicItem(new OVGraphRect, OVProxyWidget::ShapeItem);
        box->setDataPoints(window, qMakePair(QPointF(2, -1), QPointF(8, 3)), qMakePair(0, 0),
                           qMakePair(1, 1));
        box->smartResize();
        QCOMPARE(corner->geometry(), box->geometry());
    }

    // An HRX picture has no value axes; a surface window's axes are its
    // surface's: top and bottom X, left and right the depth, others the height.
    void windowAxisRanges() {
        GfxWindowHrx hrx;
        QVERIFY(hrx.axisRange(Qt::AlignBottom).isEmpty());
        QVERIFY(hrx.realAxisRange(Qt::AlignLeft).isEmpty());
    }

    // A legend placed at data coordinates is pinned to the last graph.
    void legendAtDataCoordinates() {
        Canvas c(400, 300);
        OVProxyWidget* graph = addGraph(c.scene, QRectF(0, 0, 1, 1), 2);
        c.scene->addLegendItem(sized(80, 30), graph);
        OVProxyWidget* legend = graph->legendProxyWidget();
        OVProxyWidget::LegendPlacement place;
        place.inside = 2;
        place.vertical = 4.5; // the x data coordinate
        place.horizontal = 7; // the y data coordinate
        legend->setLegendPlacement(place);
        c.scene->updateLegendPosition(graph, QRectF(0, 0, 400, 300));
        QVERIFY(legend->testItemAttribute(OVProxyWidget::UsesDataPoints));
        QCOMPARE(legend->dataPoints().first, QPointF(4.5, 7));
        QCOMPARE(legend->pairId(), graph->pairId());
        QCOMPARE(legend->zValue(), graph->zValue() + 0.1);
        QCOMPARE(legend->manualSize(), QSizeF(0.2, 0.1));
    }

    void legendPlacement_data() {
        QTest::addColumn<int>("vertical");
        QTest::addColumn<int>("horizontal");
        QTest::addColumn<int>("inside");
        QTest::addColumn<QRectF>("plot");
        QTest::addColumn<QRectF>("graphAfter");
        QTest::addColumn<QPointF>("legendAt");
        // Canvas 1000 x 1000, graph (0, 0, 1, 1), legend 200 x 100 pixels.
        const QRectF all(0, 0, 1000, 1000);
        QTest::newRow("right outside, middle")
            << 1 << 0 << 1 << all << QRectF(0, 0, 0.8, 1) << QPointF(0.8, 0.45);
        QTest::newRow("bottom outside, centred")
            << 2 << 1 << 1 << all << QRectF(0, 0, 1, 0.89) << QPointF(0.4, 0.9);
        QTest::newRow("top outside, centred")
            << 0 << 1 << 1 << all << QRectF(0, 0.1, 1, 0.9) << QPointF(0.4, 0);
        QTest::newRow("left outside, bottom")
            << 2 << 2 << 1 << all << QRectF(0.2, 0, 0.8, 0.99) << QPointF(0, 0.9);
        QTest::newRow("inside top left") << 0 << 2 << 0 << QRectF(100, 50, 800, 900)
                                         << QRectF(0, 0, 1, 1) << QPointF(0.12, 0.07);
        QTest::newRow("inside bottom right") << 2 << 0 << 0 << QRectF(100, 50, 800, 900)
                                             << QRectF(0, 0, 1, 1) << QPointF(0.68, 0.83);
    }
    void legendPlacement() {
        QFETCH(int, vertical);
        QFETCH(int, horizontal);
        QFETCH(int, inside);
        QFETCH(QRectF, plot);
        QFETCH(QRectF, graphAfter);
        QFETCH(QPointF, legendAt);
        Canvas c(1000, 1000);
        OVProxyWidget* graph = c.scene->addGraphicItem(sized(10, 10), OVProxyWidget::GraphItem);
        graph->setZValue(2);
        c.scene->addLegendItem(sized(200, 100), graph);
        OVProxyWidget* legend = graph->legendProxyWidget();
        OVProxyWidget::LegendPlacement place;
        place.vertical = vertical;
        place.horizontal = horizontal;
        place.inside = inside;
        legend->setLegendPlacement(place);
        // Twice: the graph is reset to its cell before each placement.
        for (int round = 0; round < 2; ++round) {
            c.scene->updateLegendPosition(graph, plot);
            const QRectF g(graph->manualPosition(), graph->manualSize());
            QVERIFY2(near(g.x(), graphAfter.x()) && near(g.y(), graphAfter.y()) &&
                         near(g.width(), graphAfter.width()) &&
                         near(g.height(), graphAfter.height()),
                     qPrintable(QString("graph %1 %2 %3 %4")
                                    .arg(g.x())
                                    .arg(g.y())
                                    .arg(g.width())
                                    .arg(g.height())));
            QVERIFY2(near(legend->manualPosition().x(), legendAt.x()) &&
                         near(legend->manualPosition().y(), legendAt.y()),
                     qPrintable(QString("legend %1 %2")
                                    .arg(legend->manualPosition().x())
                                    .arg(legend->manualPosition().y())));
        }
        QCOMPARE(legend->manualSize(), QSizeF(0.2, 0.1));
        QCOMPARE(legend->zValue(), 2.1);
    }

    // A legend rectangle from a graph file is taken once, unless its
    // position is (0, 0) or its size is not positive.
    void legendFromFile() {
        Canvas c(1000, 1000);
        OVProxyWidget* graph = c.scene->addGraphicItem(sized(10, 10), OVProxyWidget::GraphItem);
        c.scene->addLegendItem(sized(200, 100), graph);
        OVProxyWidget* legend = graph->legendProxyWidget();
        SceneSettings settings;
        settings.legendX = 0.3;
        settings.legendY = 0.4;
        settings.legendW = 0.25;
        settings.legendH = 0.15;
        settings.zOrder = 4;
        c.scene->setTempFileOptions(&settings);
        QVERIFY(c.scene->isLoadingFile());
        QCOMPARE(c.scene->pendingZValue(), 4.0);
        c.scene->updateLegendPosition(graph, QRectF(0, 0, 1000, 1000));
        QCOMPARE(legend->manualPosition(), QPointF(0.3, 0.4));
        QCOMPARE(legend->manualSize(), QSizeF(0.25, 0.15));
        QCOMPARE(c.scene->pendingLegendRect(), QRectF(0, 0, -1, -1));
        // The next placement follows the rules (inside, top, right).
        c.scene->updateLegendPosition(graph, QRectF(0, 0, 1000, 1000));
        QVERIFY(near(legend->manualPosition().x(), 0.78));

        settings.legendX = 0;
        settings.legendY = 0;
        c.scene->setTempFileOptions(&settings);
        c.scene->updateLegendPosition(graph, QRectF(0, 0, 1000, 1000));
        QVERIFY(near(legend->manualPosition().y(), 0.02));
    }

    // Layout mode 1 replaces the graphs a new one overlaps, mode 0 every
    // graph, mode 2 none; free annotations are lifted above the new graph
    // and the undo stack is cleared.
    void collisions_data() {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("graphsLeft");
        QTest::addColumn<bool>("leftSurvives");
        QTest::newRow("no layout") << 0 << 1 << false;
        QTest::newRow("grid") << 1 << 2 << false;
        QTest::newRow("custom") << 2 << 3 << true;
    }
    void collisions() {
        QFETCH(int, layout);
        QFETCH(int, graphsLeft);
        QFETCH(bool, leftSurvives);
        Canvas c(800, 400);
        QPointer<OVProxyWidget> left = addGraph(c.scene, QRectF(0, 0, 0.5, 1), 2);
        QPointer<OVProxyWidget> right = addGraph(c.scene, QRectF(0.5, 0, 0.5, 1), 2);
        c.scene->addLegendItem(sized(40, 20), left);
        QPointer<OVProxyWidget> legend = left->legendProxyWidget();
        OVProxyWidget* arrow = c.scene->addGraphicItem(new OVGraphLine, OVProxyWidget::ShapeItem,
                                                       QPointF(0.6, 0.1), QSizeF(0.2, 0.2));
        c.view.updateGraphics();
        c.scene->undoStack()->push(new NoOp);
        QSignalSpy deleted(c.scene, &OVGraphicsScene::itemDeleted);

        OVProxyWidget* added = addGraph(c.scene, QRectF(0, 0, 0.5, 1), layout);
        QCOMPARE(c.view.proxyItems(OVProxyWidget::GraphItem).size(), graphsLeft);
        QCOMPARE(!left.isNull(), leftSurvives);
        QCOMPARE(!legend.isNull(), leftSurvives);
        QCOMPARE(right.isNull(), layout == 0);
        QVERIFY(c.scene->widgetExists(arrow));
        if (layout == 2) {
            QCOMPARE(deleted.count(), 0);
            QCOMPARE(c.scene->undoStack()->count(), 1);
        } else {
            QCOMPARE(deleted.count(), 1);
            QCOMPARE(c.scene->undoStack()->count(), 0);
            if (layout == 0) QCOMPARE(arrow->zValue(), added->zValue() + 0.01);
        }
    }

    // A full refresh keeps the graph's place and z value and selects it.
    void refreshKeepsPlaceAndZ() {
        Canvas c(800, 400);
        OVProxyWidget* item = addGraph(c.scene, QRectF(0, 0, 0.5, 1), 2);
        auto* window = qobject_cast<GfxWindowHrx*>(item->widget());
        item->setZValue(7.5);
        item->setManualRect(0.1, 0.1, 0.3, 0.4);
        item->setManualPosition(QPointF(0.2, 0.2)); // moved by the user
        window->applySetting(GraphSettings::XAxisRangeMax, 9.0, 0);
        QCOMPARE(item->zValue(), 7.5);
        QCOMPARE(item->manualPosition(), QPointF(0.2, 0.2));
        QCOMPARE(item->manualSize(), QSizeF(0.3, 0.4));
        QCOMPARE(c.scene->currentItem, item);
        QVERIFY(item->isSelected());
        QVERIFY(!c.scene->isReloading());
        QCOMPARE(window->graph()->xAxis[0].rangeMax, 9.0);
    }

    // In the Zoom/Pan mode a left drag over a picture graph reaches its
    // picture: a drag of 20 pixels or more zooms, a shorter one does not.
    void zoomPanDragReachesPicture() {
        Canvas c(800, 400);
        OVProxyWidget* item = addGraph(c.scene, QRectF(0, 0, 1, 1), 0);
        auto* window = qobject_cast<GfxWindowHrx*>(item->widget());
        auto* picture = qobject_cast<HrxWidget*>(window->centralWidget());
        QVERIFY(picture);
        c.scene->setMode(OVGraphicsScene::ZoomPanMode);
        QWidget* viewport = c.view.viewport();
        auto drag = [&](QPoint from, QPoint to) {
            QTest::mousePress(viewport, Qt::LeftButton, {}, from);
            QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(viewport, &move);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        };
        drag(QPoint(200, 100), QPoint(210, 200));
        QCOMPARE(picture->zoomMode(), int(HrxWidget::Idle));
        drag(QPoint(200, 100), QPoint(500, 300));
        QCOMPARE(picture->zoomMode(), int(HrxWidget::Zoomed));
    }

    // A double click in the layout tool turns on Zoom/Pan, as the Graphics
    // page does for the scene's request; the drag that follows zooms the
    // picture, and the picture stays selected.
    void zoomPanAfterDoubleClick() {
        Canvas c(800, 400);
        OVProxyWidget* item = addGraph(c.scene, QRectF(0, 0, 1, 1), 0);
        auto* window = qobject_cast<GfxWindowHrx*>(item->widget());
        auto* picture = qobject_cast<HrxWidget*>(window->centralWidget());
        QVERIFY(picture);
        c.scene->setMode(OVGraphicsScene::ReviseLayoutMode);
        connect(c.scene, &OVGraphicsScene::requestMode, c.scene,
                [&c](int m) { c.scene->setMode(OVGraphicsScene::Mode(m)); });
        QWidget* viewport = c.view.viewport();
        const QPoint at(300, 150);
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
        QCOMPARE(c.scene->mode(), OVGraphicsScene::ZoomPanMode);
        QVERIFY(item->isSelected());
        QCOMPARE(picture->zoomMode(), int(HrxWidget::Idle));
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(200, 100));
        QMouseEvent move(QEvent::MouseMove, QPoint(500, 300), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        QCOMPARE(picture->zoomMode(), int(HrxWidget::Selecting));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(500, 300));
        QCOMPARE(picture->zoomMode(), int(HrxWidget::Zoomed));
        QVERIFY(item->isSelected());
    }

    void modeReachesTextBoxes() {
        Canvas c(200, 100);
        auto* text = new OVGraphTextItem;
        c.scene->addGraphicItem(text, OVProxyWidget::TextItem);
        c.scene->setMode(OVGraphicsScene::AddTextMode);
        QCOMPARE(c.scene->mode(), OVGraphicsScene::AddTextMode);
        QCOMPARE(text->cursorWidth(), 1);
        c.scene->setMode(OVGraphicsScene::ReviseLayoutMode);
        QCOMPARE(text->cursorWidth(), 0);
    }
};

ORVIK_QT_TEST(CanvasSceneTest)
#include "canvasscene_test.moc"
