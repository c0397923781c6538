// Graph windows, with the HRX picture window as the 2-D window: titles of
// untitled graphs, the style cycle continued by added curves, single
// settings, and the window's place in its canvas cell.
#include <QtWidgets/QApplication>

#include <cstring>
#include <memory>

#include "canvas/gfxwindowhrx.h"
#include "canvasbase/graphicsutil.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovproxywidget.h"
#include "qttest.h"

namespace {

struct GraphDeleter {
    void operator()(qwtGraph* g) const { GraphicsUtil::clearGraph(g); }
};
using GraphPtr = std::unique_ptr<qwtGraph, GraphDeleter>;

// A graph of `count` curves of one type, without data; attribute entries,
// when asked for, are numbered through their styles and legend texts.
struct TestGraph {
    GraphPtr graph;
    std::unique_ptr<qwtCurve[]> styles;

    TestGraph(int type, int count, int styleCount = 0, const char* title = "") {
        graph.reset(new qwtGraph());
        graph->curveCount = count;
        graph->curves = new qwtCurve[count]();
        for (int i = 0; i < count; ++i) {
            graph->curves[i].graphType = type;
            snprintf(graph->curves[i].lineColor, GRAPH_COLOR_SIZE, "#0000%02x", 0xa0 + i);
            snprintf(graph->curves[i].legText, GRAPH_TEXT_SIZE, "own %d", i);
            graph->curves[i].lineSymbol = int16_t(-1);
        }
        strcpy(graph->title.text, title);
        graph->legendPositionVertical = 2;
        if (styleCount > 0) {
            styles.reset(new qwtCurve[styleCount]());
            for (int i = 0; i < styleCount; ++i) {
                styles[i].graphType = type;
                styles[i].fillPattern = int16_t(i + 1);
                styles[i].lineSymbol = int16_t(10 + i);
                styles[i].lineThick = int16_t(i + 1);
                snprintf(styles[i].lineColor, GRAPH_COLOR_SIZE, "#%02x0000", 0x10 * (i + 1));
                snprintf(styles[i].legText, GRAPH_TEXT_SIZE, "entry %d", i);
            }
            graph->curveAttributes = styles.get();
            graph->curveAttributeCount = styleCount;
        }
    }
    ~TestGraph() {
        if (graph) graph->curveAttributes = nullptr;
    }
    qwtGraph* get() const { return graph.get(); }
};

} // namespace

class GfxWindowTest : public QObject {
    Q_OBJECT

  private slots:
    // Each test function runs in a process of its own, so the counter of
    // untitled graphs starts at 1 here.
    void untitledGraphsAreNumbered() {
        GfxWindowHrx a, b, titled;
        QSignalSpy titleA(&a, &GfxWindow::updateTitle);
        QSignalSpy titleB(&b, &GfxWindow::updateTitle);
        QSignalSpy titleT(&titled, &GfxWindow::updateTitle);
        TestGraph g(GRAPH_SURFACE_2D, 1), named(GRAPH_SURFACE_2D, 1, 0, "Prices");
        a.processGraph(g.get());
        titled.processGraph(named.get());
        b.processGraph(g.get());
        QCOMPARE(titleA.value(0).value(0).toString(), QString("Graph 1"));
        QCOMPARE(titleT.value(0).value(0).toString(), QString("Prices"));
        QCOMPARE(titleB.value(0).value(0).toString(), QString("Graph 2"));
        // The record's own title stays empty.
        QCOMPARE(QByteArray(a.graph()->title.text), QByteArray());
    }

    void processGraphStoresTheStyleCycle() {
        GfxWindowHrx w;
        TestGraph g(GRAPH_XY, 4, 5);
        w.processGraph(g.get());
        QCOMPARE(w.curveAttributes(0).size(), 5);
        QCOMPARE(w.curveAttributes(GraphicsUtil::XY).size(), 5);
        QCOMPARE(w.attributeOffset(), 4);
        QVERIFY(w.graph() != g.get());
        QVERIFY(w.graph()->curveAttributes == nullptr);

        // A graph whose first curve has no type keeps nothing.
        GfxWindowHrx none;
        TestGraph untyped(0, 1, 3);
        none.processGraph(untyped.get());
        QVERIFY(!none.hasCurveAttributes(0));
    }

    // Five stored general entries at offset 4: the added curves take entries
    // 4 and 0; only the first still has a legend text of the cycle.
    void addedCurvesContinueTheCycle() {
        GfxWindowHrx w;
        TestGraph first(GRAPH_XY, 4, 5);
        w.processGraph(first.get());
        TestGraph added(GRAPH_XY, 2);
        added.graph->usePreferences = 1;
        w.addCurves(added.get());
        const qwtCurve* c = w.graph()->curves;
        QCOMPARE(w.graph()->curveCount, 6);
        QCOMPARE(int(c[4].lineSymbol), 14);
        QCOMPARE(int(c[5].lineSymbol), 10);
        QCOMPARE(QByteArray(c[4].lineColor), QByteArray("#500000"));
        QCOMPARE(QByteArray(c[5].lineColor), QByteArray("#100000"));
        QCOMPARE(QByteArray(c[4].legText), QByteArray("entry 4"));
        QCOMPARE(QByteArray(c[5].legText), QByteArray(""));
        QCOMPARE(w.attributeOffset(), 6);
        // The incoming graph took the window's legend settings.
        QCOMPARE(added.graph->legendPositionVertical, 2.0);
    }

    void boxCurvesShareOneEntry() {
        GfxWindowHrx w;
        TestGraph first(GRAPH_BOX, 1, 3);
        w.processGraph(first.get());
        TestGraph added(GRAPH_BOX, 2);
        added.graph->usePreferences = 1;
        added.graph->curves[1].groupId = 1;
        w.addCurves(added.get());
        const qwtCurve* c = w.graph()->curves;
        // similar = 1 slot: both take entry 1 of the box list and entry
        // (offset + 0) = 1 of the general list.
        QCOMPARE(int(c[1].fillPattern), 2);
        QCOMPARE(int(c[2].fillPattern), 2);
        QCOMPARE(QByteArray(c[1].lineColor), QByteArray("#200000"));
        QCOMPARE(QByteArray(c[2].lineColor), QByteArray("#200000"));
    }

    void addedCurvesWithoutPreferencesKeepTheirStyles() {
        GfxWindowHrx w;
        TestGraph first(GRAPH_XY, 2, 5);
        w.processGraph(first.get());
        TestGraph added(GRAPH_XY, 1);
        added.graph->legendPositionVertical = 0;
        w.addCurves(added.get());
        const qwtCurve& c = w.graph()->curves[2];
        QCOMPARE(QByteArray(c.lineColor), QByteArray("#0000a0"));
        QCOMPARE(QByteArray(c.legText), QByteArray("own 0"));
        QCOMPARE(int(c.lineSymbol), -1);
        QCOMPARE(added.graph->legendPositionVertical, 0.0);
        // Group ids and layout follow the incoming graph.
        QCOMPARE(w.graph()->layoutMode, 0);
    }

    // Contour curves added to an xy window with preferences take the contour
    // profile's styles; the profile's z levels and colours (ten and six in
    // the stored contour profile) are copied into the incoming graph on the
    // way, and must not stay there: its owner frees only the arrays it made
    // itself, so copies left behind would never be freed.
    void addedCurvesLeaveNoProfileCopiesInTheGraph() {
        for (const bool ownColours : {false, true}) {
            GfxWindowHrx w;
            TestGraph first(GRAPH_XY, 2, 5);
            w.processGraph(first.get());
            TestGraph added(GRAPH_CONTOUR, 1);
            added.graph->usePreferences = 1;
            char** colours = nullptr;
            if (ownColours) {
                colours = new char*[1];
                colours[0] = new char[8];
                strcpy(colours[0], "#123456");
                added.graph->zColors = colours;
                added.graph->zColorCount = 1;
            }
            w.addCurves(added.get());
            QCOMPARE(w.graph()->curveCount, 3);
            QCOMPARE(added.graph->zLevels, static_cast<double*>(nullptr));
            QCOMPARE(added.graph->zColors, colours);
            QCOMPARE(added.graph->zColorCount, ownColours ? 1 : 0);
            if (ownColours) QCOMPARE(QByteArray(added.graph->zColors[0]), QByteArray("#123456"));
        }
    }

    void settingsAboveTheRefreshMarkRebuildTheItem() {
        GfxWindowHrx w;
        TestGraph g(GRAPH_SURFACE_2D, 1);
        w.processGraph(g.get());
        QSignalSpy refresh(&w, &GfxWindow2D::needRefresh);
        w.applySetting(GraphSettings::XAxisRangeMin, 2.5, 0);
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(w.graph()->xAxis[0].rangeMin, 2.5);
        w.applySetting(GraphSettings::TitleColor, "#00ff00", 0);
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(QByteArray(w.graph()->title.color).toLower(), QByteArray("#00ff00"));
        // The key names of the settings.
        QCOMPARE(w.graphSettingString(GraphSettings::TitleFont), QString("TitleFont"));
        QVERIFY(w.graphSettingString(13).isNull());
    }

    // A window placed in the whole canvas takes 95 % of it, any other cell
    // 90 %, centred.
    void windowIsCentredInItsCell() {
        auto* scene = new OVGraphicsScene;
        OVGraphicsView view(scene);
        view.resize(800, 600);
        view.show();
        TestGraph g(GRAPH_SURFACE_2D, 1);
        g.graph->layoutMode = 2;

        auto* whole = new GfxWindowHrx;
        OVProxyWidget* a = scene->addGraphicItem(whole, OVProxyWidget::GraphItem);
        whole->processGraph(g.get());
        QCOMPARE(a->manualPosition(), QPointF(0.025, 0.025));
        QCOMPARE(a->manualSize(), QSizeF(0.95, 0.95));

        auto* cell = new GfxWindowHrx;
        OVProxyWidget* b = scene->addGraphicItem(cell, OVProxyWidget::GraphItem, QPointF(0.5, 0),
                                                 QSizeF(0.5, 0.5));
        cell->processGraph(g.get());
        QVERIFY(qAbs(b->manualPosition().x() - 0.525) < 1e-12);
        QVERIFY(qAbs(b->manualPosition().y() - 0.025) < 1e-12);
        QVERIFY(qAbs(b->manualSize().width() - 0.45) < 1e-12);
        QCOMPARE(b->geometry().toRect(), QRect(420, 15, 360, 270));
        // A new graph goes on top.
        QVERIFY(b->zValue() > a->zValue());
    }

    // A polar graph joins only a polar window, a surface only a surface.
    void compatibilityWithAWindow() {
        GfxWindowHrx w;
        TestGraph picture(GRAPH_SURFACE_2D, 1), polar(GRAPH_POLAR, 1), xy(GRAPH_XY, 1);
        QVERIFY(!GraphicsUtil::validateGraphCompatibility(xy.get(), w.graph())); // no graph yet
        w.processGraph(picture.get());
        QVERIFY(GraphicsUtil::validateGraphCompatibility(polar.get(), w.graph()));
        QVERIFY(!GraphicsUtil::validateGraphCompatibility(xy.get(), w.graph()));
    }

    void exportFormatsEndWithPdfAndSvg() {
        const QStringList formats = GfxWindow2D::getExportFormatList();
        QVERIFY(formats.size() > 2);
        QCOMPARE(formats.mid(formats.size() - 2), (QStringList{"pdf", "svg"}));
        QVERIFY(formats.contains("png"));
    }
};

ORVIK_QT_TEST(GfxWindowTest)
#include "gfxwindow_test.moc"
