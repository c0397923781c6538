// The tooltip callout's geometry and wedge, and the chart items: wheel zoom,
// drag pan with its threshold, zoom reset, the tooltip texts with the date
// quarter fix, and the polar chart's angular and radial axes.
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <cstring>

#include "chartfixture.h"
#include "charts/callout.h"
#include "charts/ovchart.h"
#include "charts/ovpolarchart.h"
#include "qttest.h"

using namespace chartfixture;
using namespace QtCharts;

namespace {

// Drives the callout and the charts without a real mouse: events are built by hand and passed
// straight to the chart's eventFilter(), and hovering is a signal emitted on the series. The
// callout tests place the item under a plain rectangle and compare its geometry with numbers
// worked out from the text. The chart tests mostly start from LineChart, whose constructor loads
// the data and forces a layout, because pixel positions and the plot area mean nothing before
// that. They then read the bottom axis' range before and after each action.
QValueAxis* bottomAxis(QChart* chart) {
    for (QAbstractAxis* a : chart->axes(Qt::Horizontal))
        if (a->alignment() == Qt::AlignBottom) return qobject_cast<QValueAxis*>(a);
    return nullptr;
}

// On release the set of held buttons is already empty while the button that caused the event is
// still the left one, as Qt reports it.
void mouse(OVChart* chart, QEvent::Type type, QPointF at) {
    QMouseEvent event(type, at, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    chart->eventFilter(chart, &event);
}

// The delta goes into the vertical angle, where 120 is one notch of a usual wheel, and the pixel
// delta stays empty.
void wheel(QObject* target, OVChart* chart, int delta) {
    QWheelEvent event(QPointF(200, 200), QPointF(200, 200), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    chart->eventFilter(target, &event);
}

// A line chart in a view of a fixed size, laid out.
struct LineChart {
    // Grabbing the shown view makes it lay out and paint at once, so that plotArea() and
    // mapToPosition() can be used right after construction.
    LineChart() : chart(new OVChart), view(chart) {
        record.xy(0, GRAPH_XY, {0, 10}, {0, 10});
        chart->loadGraph(record.graph());
        view.resize(640, 480);
        view.show();
        view.grab();
    }
    // Members are destroyed in reverse order: the view goes first and takes the chart it owns with
    // it, and the record goes last.
    GraphRecord record;
    OVChart* chart;
    QChartView view;
};

} // namespace

// Callouts on the stack are declared after their parent, so they are destroyed first and have left
// it before it deletes its children.
class CalloutTest : public QObject {
    Q_OBJECT

  private slots:
    void boxIsTextGrownByFive() {
        QGraphicsRectItem parent;
        Callout c(&parent);
        c.setText("X: 1.5 \nY: 2 ");
        // The expected size is measured with the default font in a 150 by 150 area. A text of 60
        // by 30 would give a box of 70 by 40 with the text starting at (5, 5).
        const QRect measured =
            QFontMetrics(QFont()).boundingRect(QRect(0, 0, 150, 150), Qt::AlignLeft, c.text());
        QCOMPARE(c.textRect(), QRectF(measured).translated(5, 5));
        QCOMPARE(c.boxRect(), QRectF(measured).adjusted(0, 0, 10, 10));
        QCOMPARE(c.boxRect().topLeft(), QPointF(0, 0));

        // No word wrap: a long line makes a wide box.
        c.setText(QString(60, QLatin1Char('W')));
        // Wider than the 150 of the measuring area plus both margins, so the text is not confined
        // to that area.
        QVERIFY(c.boxRect().width() > 160);
        // The height of one line plus the margins shows that the text was not broken.
        QCOMPARE(c.boxRect().height(), QFontMetrics(QFont()).height() + 10.0);
    }

    void anchorInsideDrawsOnlyTheBox() {
        QGraphicsRectItem parent;
        Callout c(&parent);
        c.setText("inside");
        // The anchor is set after the text because the box, and with it the centre, depends on the
        // text.
        c.setAnchor(c.boxRect().center());
        QPainterPath box;
        box.addRoundedRect(c.boxRect(), 5, 5);
        QCOMPARE(c.shapePath(), box);
        QCOMPARE(c.boundingRect(), c.boxRect());
    }

    // Each anchor outside the box: points the wedge must cover and points
    // beside it that it must not.
    void wedgePoints_data() {
        QTest::addColumn<QPointF>("anchor");
        QTest::addColumn<QPointF>("inWedge");
        QTest::addColumn<QPointF>("outside");
        // Above, left of centre: base from x 10 to 20 on the top edge.
        QTest::newRow("above left of centre")
            << QPointF(15, -30) << QPointF(15, -15) << QPointF(11, -15);
        // The wedge narrows evenly from its base to the anchor. At y = -15, halfway, it spans x
        // 12.5 to 17.5, so 11 and 19 lie outside on either side, while 15 is inside at both
        // heights.
        QTest::newRow("above, beyond base")
            << QPointF(15, -30) << QPointF(15, -2) << QPointF(19, -15);
        // Above-left corner, farther sideways: base (0, 10)-(0, 20).
        QTest::newRow("corner, sideways")
            << QPointF(-100, -10) << QPointF(-50, 2.5) << QPointF(-50, -5);
        // Above-left corner, farther up: base (10, 0)-(20, 0).
        QTest::newRow("corner, upward")
            << QPointF(-10, -100) << QPointF(2.5, -50) << QPointF(-5, -50);
    }
    void wedgePoints() {
        QFETCH(QPointF, anchor);
        QFETCH(QPointF, inWedge);
        QFETCH(QPointF, outside);
        QGraphicsRectItem parent;
        Callout c(&parent);
        c.setText("a text of some width");
        c.setAnchor(anchor);
        const QPainterPath path = c.shapePath();
        // For the sideways corner, halfway at x = -50 the edges are at y = 0 and 5, so 2.5 is
        // inside and -5 is not. The upward corner is the same with x and y exchanged.
        QVERIFY(path.contains(inWedge));
        QVERIFY(!path.contains(outside));
        // The bounding rectangle must reach the tip, or the scene would not repaint the whole
        // wedge when the callout moves.
        QVERIFY(c.boundingRect().contains(anchor));
    }

    // Mirrors the left case, measured from the right edge because the width depends on the font. A
    // base from w - 20 to w - 10 narrows to between w - 17.5 and w - 12.5 halfway up, which leaves
    // out w - 19 and w - 11.
    void wedgeRightOfCentre() {
        QGraphicsRectItem parent;
        Callout c(&parent);
        c.setText("a text of some width");
        const double w = c.boxRect().width();
        c.setAnchor(QPointF(w - 15, -30));
        const QPainterPath path = c.shapePath();
        QVERIFY(path.contains(QPointF(w - 15, -15)));
        QVERIFY(!path.contains(QPointF(w - 19, -15)));
        QVERIFY(!path.contains(QPointF(w - 11, -15)));
    }

    void dragsWithLeftButtonOnly() {
        QGraphicsScene scene;
        // The scene owns the rectangle and the rectangle owns the callout, so both are created
        // with new.
        auto* parent = new QGraphicsRectItem(0, 0, 400, 400);
        scene.addItem(parent);
        auto* c = new Callout(parent);
        c->setText("drag me");
        // The anchor is in the parent's coordinates and stays there while the callout moves, so
        // the wedge has to change its shape during a drag.
        c->setAnchor(QPointF(300, 300));
        c->setPos(10, 10);

        QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
        move.setButtons(Qt::RightButton);
        move.setButtonDownPos(Qt::RightButton, QPointF(2, 2));
        move.setPos(QPointF(30, 40));
        scene.sendEvent(c, &move);
        // A refused event leaves the callout where it was and can go on to other items.
        QVERIFY(!move.isAccepted());
        QCOMPARE(c->pos(), QPointF(10, 10));

        move.setButtons(Qt::LeftButton);
        // The callout moves by the distance from the grabbed point: 10 + (30 - 2) = 38 across and
        // 10 + (40 - 2) = 48 down.
        move.setButtonDownPos(Qt::LeftButton, QPointF(2, 2));
        // The event object is used twice, so the flag is cleared to make the check below depend on
        // this delivery alone.
        move.setAccepted(false);
        scene.sendEvent(c, &move);
        QVERIFY(move.isAccepted());
        // The grabbed point (2, 2) now lies under the mouse at item (30, 40).
        QCOMPARE(c->pos(), QPointF(38, 48));
        // The wedge still reaches the anchor.
        QVERIFY(c->boundingRect().contains(c->mapFromParent(QPointF(300, 300))));
    }
};

// Each test builds its own chart, so a zoom or drag left open in one does not reach the next.
class OVChartTest : public QObject {
    Q_OBJECT

  private slots:
    void wheelZoomsInAndOut() {
        LineChart t;
        QSignalSpy zooming(t.chart, &OVChart::zooming);
        QValueAxis* x = bottomAxis(t.chart);
        QVERIFY(x);
        const double width = x->max() - x->min();
        // Zooming in divides the span by 1.2 and zooming out divides it by 0.8, so the two do not
        // cancel: a span of 12 goes to 10 and then to 12.5.
        wheel(t.chart, t.chart, 120);
        QCOMPARE(zooming.count(), 1);
        QVERIFY(qAbs((x->max() - x->min()) - width / 1.2) < 1e-6 * width);
        const double zoomed = x->max() - x->min();
        wheel(t.chart, t.chart, -120);
        QCOMPARE(zooming.count(), 2);
        QVERIFY(qAbs((x->max() - x->min()) - zoomed / 0.8) < 1e-6 * width);
        // A wheel event without vertical movement must neither zoom nor signal.
        wheel(t.chart, t.chart, 0);
        QCOMPARE(zooming.count(), 2);
    }

    void dateTimeAxisIgnoresTheWheel() {
        GraphRecord record;
        // Two points a day apart, in seconds, give the chart a date axis at the bottom instead of
        // a value axis.
        record.xy(0, GRAPH_TIME_SERIES_HF, {1589500800, 1589587200}, {1, 2});
        auto* chart = new OVChart;
        QChartView view(chart);
        chart->loadGraph(record.graph());
        QSignalSpy zooming(chart, &OVChart::zooming);
        wheel(chart, chart, 120);
        QCOMPARE(zooming.count(), 0);
        QVERIFY(!chart->isZoomed());
    }

    void dragPansBeyondThreePixels() {
        LineChart t;
        QSignalSpy panning(t.chart, &OVChart::panning);
        QValueAxis* x = bottomAxis(t.chart);
        const double min = x->min();
        // The axis units one pixel covers, taken before the drag because panning is expected to
        // shift the range by pixels times this value.
        const double perPixel = (x->max() - x->min()) / t.chart->plotArea().width();
        // The press position is rounded to whole pixels: (100.4, 100.6) becomes (100, 101).
        mouse(t.chart, QEvent::MouseButtonPress, QPointF(100.4, 100.6));
        QCOMPARE(t.chart->lastDragPosition(), QPointF(100, 101));
        // Exactly three pixels from the press is still within the threshold, so nothing moves and
        // the start position is kept.
        mouse(t.chart, QEvent::MouseMove, QPointF(103, 101));
        QCOMPARE(panning.count(), 0);
        QCOMPARE(x->min(), min);
        // The fourth pixel starts the pan, and the shift covers all four pixels from the press,
        // not just the one beyond the threshold.
        mouse(t.chart, QEvent::MouseMove, QPointF(104, 101));
        QCOMPARE(panning.count(), 1);
        QCOMPARE(t.chart->lastDragPosition(), QPointF(104, 101));
        // The content follows the mouse: dragging right shows smaller x.
        QVERIFY(qAbs(x->min() - (min - 4 * perPixel)) < 1e-6);
        mouse(t.chart, QEvent::MouseButtonRelease, QPointF(104, 101));
        // The release ended the drag, so even a long move does not pan.
        mouse(t.chart, QEvent::MouseMove, QPointF(150, 101));
        QCOMPARE(panning.count(), 1);
    }

    void clickEnablesResetAndResetRestores() {
        LineChart t;
        QValueAxis* x = bottomAxis(t.chart);
        const double min = x->min(), max = x->max();
        QVERIFY(!t.chart->canResetZoom());
        // A press and release without movement is enough to allow a reset.
        mouse(t.chart, QEvent::MouseButtonPress, QPointF(50, 50));
        mouse(t.chart, QEvent::MouseButtonRelease, QPointF(50, 50));
        QVERIFY(t.chart->canResetZoom());
        // This press has no release, so the reset below happens in the middle of a drag and must
        // also clear the remembered drag position.
        mouse(t.chart, QEvent::MouseButtonPress, QPointF(50, 50));
        mouse(t.chart, QEvent::MouseMove, QPointF(90, 70));
        wheel(t.chart, t.chart, 120);
        // Makes sure the range really changed, or the comparisons after the reset would prove
        // nothing.
        QVERIFY(x->min() != min);
        t.chart->resetZoom();
        QVERIFY(!t.chart->canResetZoom());
        QCOMPARE(t.chart->lastDragPosition(), QPointF());
        QCOMPARE(x->min(), min);
        QCOMPARE(x->max(), max);
    }

    void hoverShowsAndHidesTheCallout() {
        LineChart t;
        auto* line = qobject_cast<QLineSeries*>(t.chart->series().first());
        QVERIFY(line);
        // The hovered point need not be a data point; the text and the anchor follow the point in
        // the signal.
        emit line->hovered(QPointF(1.5, 2), true);
        Callout* c = t.chart->callout();
        QVERIFY(c->isVisible());
        QCOMPARE(c->text(), QStringLiteral("X: 1.5 \nY: 2 "));
        const QPointF at = t.chart->mapToPosition(QPointF(1.5, 2), line);
        QCOMPARE(c->anchor(), at);
        // The box sits 10 pixels right of the point and 50 above its position, so that it does not
        // start on top of it.
        QCOMPARE(c->pos(), at + QPointF(10, -50));
        QCOMPARE(c->zValue(), 11.0);
        emit line->hovered(QPointF(1.5, 2), false);
        QVERIFY(!c->isVisible());
    }

    void dateTooltipShowsQuarters() {
        GraphRecord record;
        // The range is the year 2020 in seconds, while the hovered x below is in milliseconds.
        record.xy(0, GRAPH_TIME_SERIES_HF, {1577836800, 1609459200}, {1, 2});
        std::strcpy(record.graph()->xAxis[0].ticLabelFormat, "YYYY-QQ");
        auto* chart = new OVChart;
        QChartView view(chart);
        chart->loadGraph(record.graph());
        auto* line = qobject_cast<QLineSeries*>(chart->series().first());
        QVERIFY(line);
        // 2020-05-15 00:00 UTC, in milliseconds.
        emit line->hovered(QPointF(1589500800000.0, 3), true);
        QCOMPARE(chart->callout()->text(), QStringLiteral("X: 2020-Q2 \nY: 3 "));
    }

    void quarterFix_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("fixed");
        // The text arrives with the month number where the format has QQ. The quarter is (month -
        // 1) / 3 + 1 in whole numbers: 5 gives 2, 1 gives 1 and 12 gives 4.
        QTest::newRow("May") << "2020-05"
                             << "yyyy-QQ"
                             << "2020-Q2";
        QTest::newRow("January") << "2020-01"
                                 << "yyyy-QQ"
                                 << "2020-Q1";
        QTest::newRow("December") << "2020-12"
                                  << "yyyy-QQ"
                                  << "2020-Q4";
        // The number to replace is found by the place of QQ in the format, so the year behind it
        // stays as it is.
        QTest::newRow("quarter first") << "07/2021"
                                       << "QQ/yyyy"
                                       << "Q3/2021";
        // The number may be a single digit where QQ has two letters.
        QTest::newRow("one digit") << "2020-3"
                                   << "yyyy-QQ"
                                   << "2020-Q1";
        // Without QQ in the format, or without a number in its place as in the next row, the text
        // stays unchanged.
        QTest::newRow("no QQ") << "2020-05"
                               << "yyyy-MM"
                               << "2020-05";
        QTest::newRow("no number") << "2020-xx"
                                   << "yyyy-QQ"
                                   << "2020-xx";
    }
    void quarterFix() {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, fixed);
        // Changes its first argument in place, so the fetched text is compared afterwards.
        OVChart::fixDateTimeStr(text, format);
        QCOMPARE(text, fixed);
    }

    void polarAxesAreAngularAndRadial() {
        OVPolarChart chart;
        auto* angle = new QValueAxis;
        auto* top = new QValueAxis;
        auto* radius = new QValueAxis;
        // Both horizontal sides, bottom and top, become angular axes, and the left side becomes
        // the radial one.
        chart.addChartAxis(angle, Qt::AlignBottom);
        chart.addChartAxis(top, Qt::AlignTop);
        chart.addChartAxis(radius, Qt::AlignLeft);
        QCOMPARE(chart.axes(QPolarChart::PolarOrientationAngular).size(), 2);
        QCOMPARE(chart.axes(QPolarChart::PolarOrientationRadial), QList<QAbstractAxis*>{radius});
        QVERIFY(!chart.canResetZoom());
    }
};

// The two classes are declared in a .cpp file, so their moc output has to be included after them
// at the end.
ORVIK_QT_TEST(CalloutTest)
ORVIK_QT_TEST(OVChartTest)

#include "chartitems_test.moc"
