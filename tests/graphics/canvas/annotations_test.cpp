// Annotation records turned into canvas items: mirror flags by direction,
// positions pinned to data points of the last graph (worked by hand through
// a chart that maps data (x, y) to window pixels (10 x, 10 y)), text-box
// sizes, refused records, the canvas mappings and the grey picture label.
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>

#include <cmath>
#include <cstring>
#include <vector>

#include "canvas/gfxwindow2d.h"
#include "graph_records.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovgraphline.h"
#include "canvas/ovgraphrect.h"
#include "canvas/ovgraphtextitem.h"
#include "canvas/ovproxywidget.h"
#include "chartinterface/iovchart.h"
#include "qttest.h"

namespace {

struct Canvas {
    OVGraphicsScene* scene = new OVGraphicsScene;
    OVGraphicsView view{scene};
    Canvas(int w, int h) {
        view.resize(w, h);
        view.show();
        scene->setSceneRect(0, 0, w, h);
    }
};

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

class ChartWindow : public GfxWindow2D {
  public:
    ChartWindow() { setChart(new ScaledChart); }
    Range axisRange(Qt::Alignment) const override { return Range(0, 10, -1); }
    void renderPlot(QPainter*, const QRectF&, double, double) override {}
};

// A graph window in the lower right quarter of an 800 x 600 canvas: its
// item starts at scene (400, 300).
OVProxyWidget* addGraph(Canvas& c) {
    OVProxyWidget* item = c.scene->addGraphicItem(new ChartWindow, OVProxyWidget::GraphItem,
                                                  QPointF(0.5, 0.5), QSizeF(0.5, 0.5));
    c.view.updateGraphics();
    return item;
}

// One record of n points.
struct Record {
    plotAnnotation a{};
    std::vector<plotPoint> starts, ends;
    std::vector<char*> texts;
    Record(int kind, std::vector<plotPoint> s, std::vector<plotPoint> e = {})
        : starts(std::move(s)), ends(std::move(e)) {
        a.kind = kind;
        a.count = int(starts.size());
        a.startPoints = starts.data();
        a.endPoints = ends.empty() ? nullptr : ends.data();
        a.opacity = 100;
        a.lineStyle = -1;
        a.lineWidth = -1;
        a.alignmentKey = -1;
        a.originHorizontalPosition = 3;
        a.originVerticalPosition = 3;
        a.textStyle.interpreter = 3;
    }
};

OVGraphShape* shapeOf(OVProxyWidget* item) {
    return qobject_cast<OVGraphShape*>(item->widget());
}

} // namespace

class AnnotationsTest : public QObject {
    Q_OBJECT

  private slots:
    void lineMirrorFlags_data() {
        QTest::addColumn<int>("scene");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<bool>("vertical");
        // Data coordinates, y up.
        QTest::newRow("up right") << 0 << QPointF(1, 1) << QPointF(3, 5) << true << true;
        QTest::newRow("down left") << 0 << QPointF(3, 5) << QPointF(1, 1) << true << false;
        QTest::newRow("down right") << 0 << QPointF(1, 5) << QPointF(3, 1) << false << false;
        QTest::newRow("up left") << 0 << QPointF(3, 1) << QPointF(1, 5) << false << true;
        QTest::newRow("level") << 0 << QPointF(1, 2) << QPointF(3, 2) << false << false;
        // Canvas fractions, y down: by which coordinates were swapped.
        QTest::newRow("no swap") << 1 << QPointF(.1, .1) << QPointF(.3, .5) << false << false;
        QTest::newRow("y swapped") << 1 << QPointF(.1, .5) << QPointF(.3, .1) << true << true;
        QTest::newRow("x swapped") << 1 << QPointF(.3, .1) << QPointF(.1, .5) << true << false;
        QTest::newRow("both swapped") << 1 << QPointF(.3, .5) << QPointF(.1, .1) << false << true;
    }
    void lineMirrorFlags() {
        QFETCH(int, scene);
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        QFETCH(bool, horizontal);
        QFETCH(bool, vertical);
        Canvas c(800, 600);
        addGraph(c);
        Record r(2, {{start.x(), start.y()}}, {{end.x(), end.y()}});
        r.a.sceneCoordinates = scene;
        r.a.arrowEndSize = 12;
        const QList<OVProxyWidget*> items = c.scene->addGraphAnnotation(&r.a);
        QCOMPARE(items.size(), 1);
        auto* line = qobject_cast<OVGraphLine*>(items[0]->widget());
        QVERIFY(line);
        QCOMPARE(line->isMirroredHorizontal(), horizontal);
        QCOMPARE(line->isMirroredVertical(), vertical);
        QCOMPARE(line->arrowEndSize(), 12.0);
        if (scene) {
            // The record now holds the top-left and bottom-right corners,
            // and the item spans them.
            QCOMPARE(r.starts[0].x, std::min(start.x(), end.x()));
            QCOMPARE(r.ends[0].y, std::max(start.y(), end.y()));
            QCOMPARE(items[0]->manualPosition(), QPointF(r.starts[0].x, r.starts[0].y));
        }
    }

    // A rectangle from data (1, 1) to (3, 5): window pixels (10, 10) and
    // (30, 50), scene (410, 310) and (430, 350) behind the graph at
    // (400, 300); pinned, it is not resizable and follows the graph.
    void shapePinnedToDataPoints() {
        Canvas c(800, 600);
        OVProxyWidget* graph = addGraph(c);
        Record r(0, {{1, 1}}, {{3, 5}});
        r.a.lineWidth = 3;
        strcpy(r.a.fillColor, "#00ff00");
        const QList<OVProxyWidget*> items = c.scene->addGraphAnnotation(&r.a);
        QCOMPARE(items.size(), 1);
        OVProxyWidget* item = items[0];
        QCOMPARE(item->manualPosition(), QPointF(410.0 / 800, 310.0 / 600));
        QVERIFY(item->testItemAttribute(OVProxyWidget::UsesDataPoints));
        QVERIFY(!item->testItemAttribute(OVProxyWidget::Resizable));
        c.view.updateGraphics();
        QCOMPARE(item->geometry(), QRectF(410, 310, 20, 40));
        QCOMPARE(shapeOf(item)->penWidth(), 3);
        QCOMPARE(shapeOf(item)->bgColor(), QColor(0, 255, 0));
        // No line colour in the record: the shape's own pen colour stays.
        QCOMPARE(shapeOf(item)->penColor(), OVGraphRect().penColor());
        // The graph moves by (−200, −100): the rectangle goes with it.
        graph->setManualPosition(QPointF(0.25, 1.0 / 3));
        c.view.updateGraphics();
        QCOMPARE(item->geometry(), QRectF(210, 210, 20, 40));
    }

    // Three text boxes: three items in record order, each at its own data
    // point, as wide and high as its text plus 5 and twice the line width.
    void textBoxes() {
        Canvas c(800, 600);
        addGraph(c);
        char one[] = "one", two[] = "two two", three[] = "three";
        Record r(3, {{1, 1}, {2, 4}, {6, 3}});
        r.texts = {one, two, three};
        r.a.texts = r.texts.data();
        const QList<OVProxyWidget*> items = c.scene->addGraphAnnotation(&r.a);
        QCOMPARE(items.size(), 3);
        const QPointF scenePoints[] = {{410, 310}, {420, 340}, {460, 330}};
        for (int i = 0; i < 3; ++i) {
            auto* box = qobject_cast<OVGraphTextItem*>(items[i]->widget());
            QVERIFY(box);
            QCOMPARE(box->toPlainText(), QString(r.texts[i]));
            QCOMPARE(items[i]->manualPosition(),
                     QPointF(scenePoints[i].x() / 800, scenePoints[i].y() / 600));
            QVERIFY(items[i]->testItemAttribute(OVProxyWidget::Resizable));
            // Line width −1: 5 − 2 pixels more than the hint.
            QCOMPARE(items[i]->size(), QSizeF(box->sizeHint()) + QSizeF(3, 3));
        }
        Record wide(3, {{1, 1}});
        wide.texts = {one};
        wide.a.texts = wide.texts.data();
        wide.a.lineWidth = 2;
        OVProxyWidget* item = c.scene->addGraphAnnotation(&wide.a).value(0);
        QVERIFY(item);
        QCOMPARE(item->size(), QSizeF(item->widget()->sizeHint()) + QSizeF(9, 9));
    }

    // Records that make nothing: none, no points, a kind without a shape.
    void refusedRecords() {
        Canvas c(800, 600);
        QVERIFY(c.scene->addGraphAnnotation(nullptr).isEmpty());
        Record empty(0, {});
        QVERIFY(c.scene->addGraphAnnotation(&empty.a).isEmpty());
        Record negative(-2, {{1, 1}}, {{2, 2}});
        QVERIFY(c.scene->addGraphAnnotation(&negative.a).isEmpty());
        Record unknown(7, {{1, 1}}, {{2, 2}});
        QVERIFY(c.scene->addGraphAnnotation(&unknown.a).isEmpty());
        QCOMPARE(c.scene->items().size(), 0);
        // Without a graph, a data point lands on the canvas origin.
        Record lone(1, {{3, 3}}, {{4, 4}});
        OVProxyWidget* item = c.scene->addGraphAnnotation(&lone.a).value(0);
        QVERIFY(item);
        QCOMPARE(item->manualPosition(), QPointF(0, 0));
    }

    void canvasMappings() {
        Canvas c(800, 600);
        QCOMPARE(c.scene->mapDataPointToScene(QPointF(200, 150)), QPointF(0.25, 0.25));
        // p2 left of and above p1: a positive rectangle from p2.
        QCOMPARE(c.scene->mapDataPointsToScene(QPointF(400, 300), QPointF(200, 150)),
                 QRectF(0.25, 0.25, 0.25, 0.25));
        QCOMPARE(c.scene->pixelPosToViewPos(QPointF(400, 300)), QPointF(0, 0));
        QCOMPARE(c.scene->pixelPosToViewPos(QPointF(0, 0)), QPointF(-1, 1));
        QCOMPARE(c.scene->pixelPosToViewPos(QPointF(800, 600)), QPointF(1, -1));
        QCOMPARE(c.scene->pixelPosToViewPos(QPointF(200, 450)), QPointF(-0.5, -0.5));
    }

    // Levels truncated and wrapped modulo 256, row after row.
    void greyPicture() {
        Canvas c(100, 100);
        double z[] = {0, 100, 255, 256, 300.7, -1};
        qwtCurve curve{};
        curve.xLength = 3;
        curve.yLength = 2;
        curve.zLength = 6;
        curve.zData = z;
        qwtGraph graph{};
        graph.curves = &curve;
        graph.curveCount = 1;
        QLabel* label = c.scene->addGraphImage(&graph);
        const QImage image = label->pixmap(Qt::ReturnByValue).toImage();
        delete label;
        QCOMPARE(image.size(), QSize(3, 2));
        const int levels[] = {0, 100, 255, 0, 44, 255};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(QColor(image.pixel(i % 3, i / 3)), QColor(levels[i], levels[i], levels[i]));
        // Rows the data does not fill are left out.
        curve.zLength = 4;
        label = c.scene->addGraphImage(&graph);
        QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(3, 1));
        delete label;
    }
};

ORVIK_QT_TEST(AnnotationsTest)
#include "annotations_test.moc"
