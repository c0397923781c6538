// The chart windows: the legend's side from the record's placement values,
// the detached legend in its own view on the canvas, its size and
// visibility, mouse and wheel events handed to the chart, the calculated and
// the shown axis ranges, late axes' settings, and rendering for export.
#include <QtCharts/QLegend>
#include <QtCharts/QValueAxis>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QGraphicsLayout>

#include <cstring>

#include "container/graphicscontainer.h"
#include "canvasbase/graphicsutil.h"
#include "canvas/legendgraphicsview.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovproxywidget.h"
#include "chartfixture.h"
#include "charts/chartsaxismanager.h"
#include "charts/gfxwindowcharts.h"
#include "charts/ovchart.h"
#include "charts/ovpolarchart.h"
#include "charts/qtext/axisext.h"
#include "charts/qtext/legendext.h"
#include "qttest.h"

using namespace chartfixture;
using namespace QtCharts;

namespace {

// A line graph of two curves with legend texts, filling the canvas.
struct LineRecord {
    // The two curves cross from corner to corner and the second is red, so a rendered picture can
    // be searched for each. Orientation -1 leaves the legend's side to be chosen, and passing 0
    // switches the legend off.
    explicit LineRecord(double legend = 1) {
        g.xy(0, GRAPH_XY, {0, 10}, {0, 10});
        g.xy(1, GRAPH_XY, {0, 10}, {10, 0});
        g.legend(0, "rising");
        g.legend(1, "falling");
        std::strcpy(g.curve(1).lineColor, "#ff0000");
        qwtGraph* r = g.graph();
        r->layoutWidth = 1;
        r->layoutHeight = 1;
        r->legendEnabled = legend;
        r->legendPositionOrientation = -1;
        std::strcpy(r->bkgColor, "#ffffff");
    }
    // Although declared last, the member is constructed before the constructor's body runs, so
    // both curves exist when that body fills them.
    GraphRecord g{2};
};

// sendEvent() delivers the event before it returns, so the tests can check its effect on the next
// line without an event loop. On release the button has already left the set of held buttons,
// hence NoButton there.
void send(QWidget* w, QEvent::Type type, QPointF at) {
    QMouseEvent event(type, at, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

} // namespace

class ChartWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void legendAlignment_data() {
        QTest::addColumn<double>("orientation");
        QTest::addColumn<double>("vertical");
        QTest::addColumn<double>("horizontal");
        QTest::addColumn<double>("inside");
        QTest::addColumn<bool>("top");
        // With an orientation given, the placement values are not consulted for the side: 1 is a
        // row on top, while 0 and other values such as 3 put the legend on the left.
        QTest::newRow("row") << 1.0 << 1.0 << 1.0 << 0.0 << true;
        QTest::newRow("column") << 0.0 << 0.0 << 0.0 << 0.0 << false;
        QTest::newRow("other value") << 3.0 << 0.0 << 0.0 << 0.0 << false;
        QTest::newRow("auto 0 0 0") << -1.0 << 0.0 << 0.0 << 0.0 << true;
        QTest::newRow("auto 2 2 0") << -1.0 << 2.0 << 2.0 << 0.0 << true;
        // Among the automatic rows, the left side comes out where exactly one of vertical and
        // horizontal is 1 and the legend is not inside. The row with inside 1 differs from this
        // one in that value alone and goes on top.
        QTest::newRow("auto 1 0 0") << -1.0 << 1.0 << 0.0 << 0.0 << false;
        QTest::newRow("auto 0 1 0") << -1.0 << 0.0 << 1.0 << 0.0 << false;
        QTest::newRow("auto 1 1 0") << -1.0 << 1.0 << 1.0 << 0.0 << true;
        QTest::newRow("auto 1 0 1") << -1.0 << 1.0 << 0.0 << 1.0 << true;
    }
    void legendAlignment() {
        QFETCH(double, orientation);
        QFETCH(double, vertical);
        QFETCH(double, horizontal);
        QFETCH(double, inside);
        QFETCH(bool, top);
        LineRecord r;
        GfxWindowCharts<OVChart> w;
        w.processGraph(r.g.graph());
        // The values are set in the window's own graph after loading, so the function is asked
        // about exactly this row's numbers and not about a choice already made while loading.
        qwtGraph* own = w.graph();
        own->legendPositionOrientation = orientation;
        own->legendPositionVertical = vertical;
        own->legendPositionHorizontal = horizontal;
        own->legendPositionInside = inside;
        QCOMPARE(w.findBestLegendAlignment(), top ? Qt::AlignTop : Qt::AlignLeft);
        // The choice is written back, so it is made once.
        QCOMPARE(own->legendPositionOrientation, top ? 1.0 : 0.0);
        // By now the orientation is 1 or 0 instead of -1, so the second call takes the direct path
        // and has to agree with the first.
        QCOMPARE(w.findBestLegendAlignment(), top ? Qt::AlignTop : Qt::AlignLeft);
    }

    void legendLivesInItsOwnViewOnTheCanvas() {
        GraphicsContainer c;
        c.resize(800, 600);
        LineRecord r;
        auto* w = qobject_cast<AbstractGfxWindowCharts*>(c.addGraph(r.g.graph()));
        QVERIFY(w);
        // A class template can't carry Q_OBJECT, so qobject_cast reaches only the abstract base;
        // the concrete window type needs dynamic_cast.
        QVERIFY(dynamic_cast<GfxWindowCharts<OVChart>*>(w));
        LegendGraphicsView* view = w->legendView();
        QVERIFY(view);
        QCOMPARE(view->styleSheet(), QStringLiteral("background: transparent; border: 0px none;"));
        QLegend* legend = w->qchart()->legend();
        // Once detached, the legend is no longer placed by the chart's layout; its place on the
        // canvas comes from the proxy item around its view.
        QVERIFY(!legend->isAttachedToChart());
        QCOMPARE(legend->scene(), view->scene());
        OVProxyWidget* legendItem = w->proxyItem()->legendProxyWidget();
        QVERIFY(legendItem);
        QCOMPARE(legendItem->widget(), view);
        QCOMPARE(legendItem->legendPlacement().enabled, 1.0);
        QVERIFY(legend->isVisible());
        qreal l, t, rm, b;
        legend->layout()->getContentsMargins(&l, &t, &rm, &b);
        // The top margin is used in both directions and 2 pixels are added. For a layout 120 wide
        // with a margin of 4, the view is 120 + 8 + 2 = 130 pixels wide.
        QCOMPARE(view->size(), QSize(int(LegendExt::layoutWidth(legend) + 2 * t + 2),
                                     int(LegendExt::layoutHeight(legend) + 2 * t + 2)));
        // Automatic orientation with the placement (0, 0, 0): a row on top.
        QCOMPARE(legend->alignment(), Qt::AlignTop);
        QCOMPARE(w->graph()->legendPositionOrientation, 1.0);
    }

    // The legend lives in the legend view's scene, outside its chart's item
    // tree; it still goes with the window, once.
    void legendGoesWithTheWindow() {
        bool gone = false;
        {
            GraphicsContainer c;
            LineRecord r;
            auto* w = qobject_cast<AbstractGfxWindowCharts*>(c.addGraph(r.g.graph()));
            QVERIFY(w && w->legendView());
            // The signal comes while the container is torn down at the end of this block, so the
            // flag it sets has to live outside the block.
            connect(w->qchart()->legend(), &QObject::destroyed, this, [&] { gone = true; });
        }
        QVERIFY(gone);
        gone = false;
        {
            // Outside a canvas, loaded twice: the first legend view goes.
            LineRecord r;
            GfxWindowCharts<OVChart> w;
            w.processGraph(r.g.graph());
            // A QPointer turns null when its object is deleted, so after the second load it tells
            // whether the first view was really destroyed and not just replaced.
            QPointer<LegendGraphicsView> first = w.legendView();
            w.processGraph(r.g.graph());
            QVERIFY(!first);
            connect(w.qchart()->legend(), &QObject::destroyed, this, [&] { gone = true; });
        }
        QVERIFY(gone);
        // The canvas deletes the legend item first, then the graph.
        GraphicsContainer c;
        LineRecord r;
        auto* w = qobject_cast<AbstractGfxWindowCharts*>(c.addGraph(r.g.graph()));
        QVERIFY(w);
        // A proxy item owns its widget, so the legend view goes with it. The window has to notice
        // and return null from then on, or the deletion of the graph below would touch a dead
        // view.
        delete w->proxyItem()->legendProxyWidget();
        QVERIFY(!w->legendView());
        // The window belongs to this item, so w must not be used after this line.
        delete w->proxyItem();
    }

    void legendSwitchedOffStaysHidden() {
        GraphicsContainer c;
        LineRecord r(0);
        auto* w = qobject_cast<AbstractGfxWindowCharts*>(c.addGraph(r.g.graph()));
        QVERIFY(w && w->legendView());
        // The chart's own flag stays on although the record switches the legend off, so whether it
        // is hidden has to be asked of the QLegend itself.
        QVERIFY(w->chart()->isLegendVisible());
        QVERIFY(!w->qchart()->legend()->isVisible());
    }

    void windowOutsideACanvasSkipsTheLegendSteps() {
        LineRecord r;
        GfxWindowCharts<OVChart> w;
        w.processGraph(r.g.graph());
        // Without a proxy item there is nothing to place a legend on; loading must pass over those
        // steps and still build both series.
        QVERIFY(!w.proxyItem());
        QVERIFY(w.qchart()->series().size() == 2);
    }

    void wheelAndDragReachTheChart() {
        GraphicsContainer c;
        c.resize(800, 600);
        c.show();
        LineRecord r;
        auto* w = dynamic_cast<GfxWindowCharts<OVChart>*>(c.addGraph(r.g.graph()));
        QVERIFY(w);
        QSignalSpy zooming(w->item(), &OVChart::zooming);
        QSignalSpy panning(w->item(), &OVChart::panning);
        // Two ranges are kept apart: the one calculated from the data and the one the axis shows.
        // The zoom below may change the second alone.
        const Range calculated = w->axisRange(Qt::AlignBottom);
        const Range shown = w->realAxisRange(Qt::AlignBottom);
        // An angle delta of 120 is one notch of an ordinary wheel, turned away from the user,
        // which zooms in.
        QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &wheel);
        QCOMPARE(zooming.count(), 1);
        const Range zoomed = w->realAxisRange(Qt::AlignBottom);
        // The margin of 1e-9 keeps a mere rounding difference from passing as a zoom.
        QVERIFY(zoomed.maxValue() - zoomed.minValue() < shown.maxValue() - shown.minValue() - 1e-9);
        QCOMPARE(w->axisRange(Qt::AlignBottom).minValue(), calculated.minValue());
        QCOMPARE(w->axisRange(Qt::AlignBottom).maxValue(), calculated.maxValue());

        send(w, QEvent::MouseButtonPress, QPointF(100, 100));
        send(w, QEvent::MouseMove, QPointF(140, 100));
        send(w, QEvent::MouseButtonRelease, QPointF(140, 100));
        QCOMPARE(panning.count(), 1);
        QVERIFY(w->canResetZoom());
        // One reset has to undo both the wheel and the drag and bring back the range shown after
        // loading, not the calculated one.
        w->resetZoom();
        QVERIFY(!w->canResetZoom());
        QCOMPARE(w->realAxisRange(Qt::AlignBottom).minValue(), shown.minValue());
        QCOMPARE(w->realAxisRange(Qt::AlignBottom).maxValue(), shown.maxValue());
    }

    // A rectangle pinned to data (2, 2) and (8, 8) stays on its points while
    // the chart is zoomed by the wheel and panned by a drag: after each its
    // place is the one a fresh layout of the graph gives it, and not the
    // place it had before.
    void pinnedAnnotationFollowsZoomAndPan() {
        GraphicsContainer c;
        c.resize(800, 600);
        c.show();
        LineRecord r;
        auto* w = dynamic_cast<GfxWindowCharts<OVChart>*>(c.addGraph(r.g.graph()));
        QVERIFY(w);
        OVProxyWidget* graph = w->proxyItem();
        QVERIFY(graph);
        plotPoint start{2, 2}, end{8, 8};
        plotAnnotation a{};
        a.kind = 0;
        a.count = 1;
        a.startPoints = &start;
        a.endPoints = &end;
        a.opacity = 100;
        a.lineStyle = -1;
        a.lineWidth = -1;
        a.alignmentKey = -1;
        // Both coordinate types are 1, which here makes the corners data values; the item's
        // UsesDataPoints attribute is checked below, since without it the rectangle would have no
        // reason to move with the axes.
        a.xType = a.yType = 1;
        const QList<OVProxyWidget*> items = c.view()->graphicsScene()->addGraphAnnotation(&a);
        QCOMPARE(items.size(), 1);
        OVProxyWidget* pinned = items[0];
        QVERIFY(pinned->testItemAttribute(OVProxyWidget::UsesDataPoints));
        c.renderNow();

        auto settled = [&] {
            // Resizing the graph item places its annotations anew, so this returns where the
            // rectangle belongs for the axis ranges now shown.
            graph->smartResize();
            return pinned->geometry();
        };
        QRectF before = settled();
        QWheelEvent wheel(QPointF(200, 200), QPointF(200, 200), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &wheel);
        // The geometry is read before settled() is called, because that call would itself move the
        // rectangle and hide an event that had failed to do so.
        const QRectF zoomed = pinned->geometry();
        QVERIFY2(zoomed != before, "the pinned rectangle stayed put through the zoom");
        QCOMPARE(zoomed, settled());

        // The drag is measured from the zoomed place, so the pan has to move the rectangle by
        // itself.
        before = zoomed;
        send(w, QEvent::MouseButtonPress, QPointF(100, 100));
        send(w, QEvent::MouseMove, QPointF(160, 130));
        send(w, QEvent::MouseButtonRelease, QPointF(160, 130));
        const QRectF panned = pinned->geometry();
        QVERIFY2(panned != before, "the pinned rectangle stayed put through the drag");
        QCOMPARE(panned, settled());
    }

    // A date axis' bounds as dates in its label format, and dates typed
    // back in the record's units: YYYYMMDDHHMISS numbers for a time series,
    // seconds since 1970 for a high-frequency one; a value axis has none.
    void dateAxisValuesAsText_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("record");
        QTest::addColumn<QString>("shown");
        const int ts = GRAPH_TIME_SERIES, hf = GRAPH_TIME_SERIES_HF;
        // A quarter stands for its first day: Q3 of 2001 is 1 July, 20010701000000.
        QTest::newRow("quarter") << ts << "YYYY-QQ"
                                 << "2001-Q3" << 20010701000000.0 << "2001-Q3";
        QTest::newRow("quarter first") << ts << "YYYY-QQ"
                                       << "Q4 2002" << 20021001000000.0 << "2002-Q4";
        // An ISO date is accepted even though the axis is labelled in quarters. The record keeps
        // the exact day, while the text shows only its quarter, so typed and shown text differ
        // here.
        QTest::newRow("iso date") << ts << "YYYY-QQ"
                                  << "2001-05-17" << 20010517000000.0 << "2001-Q2";
        QTest::newRow("axis format") << ts << "DD.MO.YYYY"
                                     << "17.05.2001" << 20010517000000.0 << "17.05.2001";
        QTest::newRow("time") << ts << "YYYY-MO-DD HH:MI"
                              << "2001-05-17 13:45" << 20010517134500.0 << "2001-05-17 13:45";
        // An hour that Berlin's clocks skip in spring is a date all the same.
        QTest::newRow("summer time gap")
            << ts << "YYYY-MO-DD HH:MI"
            << "2001-03-25 02:30" << 20010325023000.0 << "2001-03-25 02:30";
        // 978307200 is the start of 2001 in seconds since 1970; one day of 86400 more gives
        // 978393600, 2 January.
        QTest::newRow("seconds") << hf << "YYYY-MO-DD"
                                 << "2001-01-02" << 978393600.0 << "2001-01-02";
    }
    void dateAxisValuesAsText() {
        QFETCH(int, type);
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(double, record);
        QFETCH(QString, shown);
        GraphRecord g;
        if (type == GRAPH_TIME_SERIES_HF)
            g.xy(0, type, {978307200, 1009843200}, {1, 2});
        else
            g.xy(0, type, {20010101000000.0, 20021231000000.0}, {1, 2});
        // The format has to be in the record before addGraph(), which builds the axis from it. The
        // temporary byte array lives until the copy is done.
        std::strcpy(g.graph()->xAxis[0].ticLabelFormat, format.toLatin1().constData());
        GraphicsContainer c;
        c.resize(800, 600);
        auto* w = qobject_cast<AbstractGfxWindowCharts*>(c.addGraph(g.graph()));
        QVERIFY(w);
        double value = 0;
        QVERIFY(w->axisValueFromText(Qt::AlignBottom, typed, &value));
        QCOMPARE(value, record);
        // axisValueText() and recordAxisValue() take the axis's milliseconds, not the record's
        // number. Seconds are multiplied by 1000, while a YYYYMMDDHHMISS number has to be
        // converted as a date.
        const double ms = type == GRAPH_TIME_SERIES_HF
                              ? record * 1000
                              : GraphicsUtil::filterCurveValue(record, &g.graph()->curves[0]);
        QCOMPARE(w->axisValueText(Qt::AlignBottom, ms), shown);
        QCOMPARE(w->recordAxisValue(Qt::AlignBottom, ms), record);
        // No date: refused; the value axis beside it shows numbers.
        QVERIFY(!w->axisValueFromText(Qt::AlignBottom, QStringLiteral("soon"), &value));
        // "2001-Q5" has the form of a quarter but names none, so it is refused. The comparison
        // after it shows that a refused text leaves the caller's value as it was.
        QVERIFY(!w->axisValueFromText(Qt::AlignBottom, QStringLiteral("2001-Q5"), &value));
        QCOMPARE(value, record);
        QVERIFY(w->axisValueText(Qt::AlignLeft, 1.5).isEmpty());
        QVERIFY(!w->axisValueFromText(Qt::AlignLeft, QStringLiteral("2001-05-17"), &value));
        // With no dates to convert, a value axis gives the number back unchanged.
        QCOMPARE(w->recordAxisValue(Qt::AlignLeft, 1.5), 1.5);
    }

    void polarWindowDoesNotPan() {
        GraphRecord g;
        g.xy(0, GRAPH_POLAR, {0, 1, 2}, {1, 2, 3});
        GfxWindowCharts<OVPolarChart> w;
        w.resize(400, 400);
        w.processGraph(g.graph());
        QVERIFY(qobject_cast<QPolarChart*>(w.qchart()));
        const Range before = w.realAxisRange(Qt::AlignBottom);
        // The same drag that pans a line chart has to leave the polar ranges alone, and with
        // nothing changed there is no zoom to reset.
        send(&w, QEvent::MouseButtonPress, QPointF(100, 100));
        send(&w, QEvent::MouseMove, QPointF(180, 160));
        send(&w, QEvent::MouseButtonRelease, QPointF(180, 160));
        QCOMPARE(w.realAxisRange(Qt::AlignBottom).minValue(), before.minValue());
        QCOMPARE(w.realAxisRange(Qt::AlignBottom).maxValue(), before.maxValue());
        QVERIFY(!w.canResetZoom());
    }

    void lateAxisGetsItsLabel() {
        LineRecord r;
        // The second curve goes to another y axis, so the chart has a right axis by the time the
        // signal below refers to it.
        r.g.curve(1).whichYAxis = 1;
        GfxWindowCharts<OVChart> w;
        w.processGraph(r.g.graph());
        plotAxis axis{};
        axis.showAxis = 2;
        std::strcpy(axis.label.text, "Right side");
        // The signal hands over a pointer to a local axis record, so the window has to take the
        // settings from it while the signal is being handled.
        emit w.axisAdded(AbstractChartsAxis::Vertical, Qt::AlignRight, &axis);
        QAbstractAxis* right = w.item()->chartAxis(Qt::AlignRight);
        QVERIFY(right);
        QVERIFY(w.item()->axisManager()->axis(Qt::AlignRight));
        QCOMPARE(AxisExt::titleText(right), QStringLiteral("Right side"));
    }

    void backgroundColoursTheView() {
        GfxWindowCharts<OVChart> w;
        w.item()->applySetting(GraphSettings::GraphSettingsField::GeneralBGColor, "#203040", 0);
        // The setting is applied to the chart item, but the view around it has to follow, or a
        // border in another colour would frame the chart.
        QCOMPARE(w.chartView()->backgroundBrush().color(), QColor("#203040"));
        QCOMPARE(w.chartView()->backgroundBrush().style(), Qt::SolidPattern);
        // The window's picture takes the colour: the chart's own background
        // and the view's around it.
        w.resize(400, 300);
        w.show();
        const QImage image = w.chartView()->grab().toImage();
        // No graph is loaded, so nearly the whole picture should be background; the tenth left
        // over allows for what the empty chart may still draw.
        QVERIFY(pixelsNear(image, QColor("#203040"), QRect(), 2) >
                0.9 * image.width() * image.height());
    }

    void renderPlotDrawsTheChartIntoTheTarget() {
        LineRecord r;
        GfxWindowCharts<OVChart> w;
        w.resize(400, 300);
        w.processGraph(r.g.graph());
        // As on a canvas, where graph windows are shown.
        w.show();
        QImage image(800, 600, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The target is the lower right quarter of an image twice the window's size. The offset
        // makes a plot drawn at the image's origin show up as missing here and as coloured pixels
        // on the left.
        w.renderPlot(&painter, QRectF(400, 300, 400, 300), 1.0, 1.0);
        // The painter has to be finished before the image is saved and its pixels are read.
        painter.end();
        image.save(orvik_qttest::scratchPath(QStringLiteral("chart_render_plot.png")));
        // The lines run from corner to corner of the target's plot area:
        // coloured pixels in its top and bottom quarters, none left of or
        // above the target.
        int blue = 0, red = 0, low = 0, outside = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const QColor p = image.pixelColor(x, y);
                // The limit on green leaves out the white background and pale antialiased edges,
                // while the demand for strong blue or red leaves out black text and axis lines.
                const bool coloured = (p.blue() > 200 || p.red() > 200) && p.green() < 60;
                if (!coloured) continue;
                if (x < 400 && y > 100) ++outside;
                if (x < 400 || y < 300) continue;
                ++(p.blue() > 200 ? blue : red);
                // The target covers rows 300 to 600, so its bottom quarter begins at 300 + 225 =
                // 525. Pixels there show that the lines span the full height and were not scaled
                // down into the upper part.
                if (y > 525) ++low;
            }
        QVERIFY(blue > 50);
        QVERIFY(red > 50);
        QVERIFY(low > 20);
        QCOMPARE(outside, 0);
        // The window's own geometry is restored.
        QCOMPARE(w.size(), QSize(400, 300));
    }
};

ORVIK_QT_TEST(ChartWindowTest)

#include "chartwindow_test.moc"
