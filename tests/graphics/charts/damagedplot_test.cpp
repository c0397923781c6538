// Tick settings and places that a program or a damaged graph file can give:
// label formats that printf-style formatting could not take, tick counts and
// intervals beyond what an axis can lay out, and a graph placed at a canvas
// fraction far off the canvas. Each graph file of fixtures/damaged/ opens,
// renders within a bounded time and keeps what was sound.
#include <QtCharts/QValueAxis>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>

#include "canvas/graphicscontainer.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovproxywidget.h"
#include "charts/abstractgfxwindowcharts.h"
#include "charts/chartsaxisx.h"
#include "charts/chartsaxisy.h"
#include "charts/qtext/axisext.h"
#include "qttest.h"

using namespace QtCharts;

namespace {

QJsonObject damaged(const char* name) {
    QFile f(QStringLiteral(ORVIK_TEST_SOURCE_DIR "/../plotfile/fixtures/damaged/") + name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

QValueAxis* valueAxis(GraphicsContainer& c, Qt::Alignment alignment) {
    auto* window = qobject_cast<AbstractGfxWindowCharts*>(c.lastWindow());
    if (!window || !window->qchart()) return nullptr;
    const QList<QAbstractAxis*> axes = window->qchart()->axes();
    for (QAbstractAxis* axis : axes)
        if (axis->alignment() == alignment) return qobject_cast<QValueAxis*>(axis);
    return nullptr;
}

// Opens a document in an 800 x 600 container and renders it once; the time
// the rendering took in milliseconds.
qint64 openAndRender(GraphicsContainer& c, const QJsonObject& document) {
    c.resize(800, 600);
    QElapsedTimer clock;
    clock.start();
    c.readJson(document);
    c.renderImage(QSizeF(800, 600));
    return clock.elapsed();
}

const QRegularExpression IGNORED_FORMAT(QStringLiteral("tick label format .* is ignored"));

} // namespace

class DamagedPlotTest : public QObject {
    Q_OBJECT

  private slots:
    void labelFormats_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("taken");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("integer") << "%d" << true;
        QTest::newRow("fixed") << "%.2f" << true;
        QTest::newRow("flags and width") << "%+08.3e" << true;
        QTest::newRow("long") << "%ld" << true;
        QTest::newRow("text around") << "about %g units" << true;
        QTest::newRow("percent after") << "%.1f%%" << true;
        QTest::newRow("percent before") << "%%%d" << true;
        QTest::newRow("date tokens") << "YYYY-MO-DD" << true;
        QTest::newRow("string after") << "%d%s" << false;
        QTest::newRow("string") << "%s" << false;
        QTest::newRow("count written") << "%n" << false;
        QTest::newRow("two numbers") << "%f %f" << false;
        QTest::newRow("star width") << "%*d" << false;
        QTest::newRow("character") << "%c" << false;
        QTest::newRow("lone percent") << "value %" << false;
        QTest::newRow("only text percent") << "100%%" << false;
        // Taken as "%d" by the axis' own search, but "%f" is the conversion.
        QTest::newRow("percent letter") << "%%d %f" << false;
    }

    void labelFormats() {
        QFETCH(QString, format);
        QFETCH(bool, taken);
        QCOMPARE(AbstractChartsAxis::isNumberLabelFormat(format), taken);
    }

    // A refused format is ignored with a message: the axis shows its own
    // labels. A date axis keeps its date format as it is.
    void refusedFormatIsIgnored() {
        plotAxis record{};
        strcpy(record.ticLabelFormat, "%d%s");
        qwtCurve xy{};
        xy.graphType = GRAPH_XY;
        QTest::ignoreMessage(QtWarningMsg, IGNORED_FORMAT);
        ChartsAxisY y(&record, &xy);
        QCOMPARE(static_cast<QValueAxis*>(y.axis())->labelFormat(), QString());
        QCOMPARE(y.labelFormat(), QString());

        strcpy(record.ticLabelFormat, "%8.3f");
        ChartsAxisY kept(&record, &xy);
        QCOMPARE(static_cast<QValueAxis*>(kept.axis())->labelFormat(), QStringLiteral("%8.3f"));
    }

    void tickCountsAreBounded_data() {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("wantMajor");
        QTest::addColumn<int>("wantMinor");
        QTest::newRow("as given") << 11 << 4 << 11 << 4;
        QTest::newRow("huge count") << 2147483647 << 3 << AxisExt::MAX_TICKS << 0;
        QTest::newRow("huge minor") << 11 << 2147483647 << 11 << AxisExt::MAX_TICKS / 10 - 1;
        QTest::newRow("both huge") << 2147483647 << 2147483647 << AxisExt::MAX_TICKS << 0;
    }

    void tickCountsAreBounded() {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, wantMajor);
        QFETCH(int, wantMinor);
        plotAxis record{};
        record.ticMajor = major;
        record.ticMinor = minor;
        qwtCurve xy{};
        xy.graphType = GRAPH_XY;
        ChartsAxisX x(&record, &xy);
        // Nice numbers may round a count up by a tick; without them the
        // count is the one the axis was given.
        x.setAxisAttribute(AbstractChartsAxis::NiceNumbers, false);
        x.setRange(0.0, 10.0);
        auto* value = static_cast<QValueAxis*>(x.axis());
        QCOMPARE(value->tickCount(), wantMajor);
        QCOMPARE(value->minorTickCount(), wantMinor);
    }

    // Ticks every interval from the anchor, counted as the axis lays them
    // out: one that puts too many ticks on the range, an anchor more
    // intervals away than the axis can count, and an interval below the
    // numbers' spacing are refused.
    void dynamicTicksFromTheAnchor_data() {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("interval");
        QTest::addColumn<double>("anchor");
        QTest::addColumn<bool>("bounded");
        QTest::newRow("plain") << 0.13 << 9.7 << 2.5 << 1.0 << true;
        QTest::newRow("anchor below") << 100.0 << 200.0 << 10.0 << -1e6 << true;
        QTest::newRow("far, fine enough") << 1e6 << 1e6 + 0.1 << 0.01 << 0.0 << true;
        // More intervals from the anchor than an int holds: the axis would
        // start its labels far below the range.
        QTest::newRow("beyond an int from the anchor") << 1e8 << 1e8 + 0.1 << 0.01 << 0.0 << false;
        QTest::newRow("beyond an int above") << 0.0 << 0.1 << 0.01 << 1e8 << false;
        QTest::newRow("too many") << 0.0 << 1e7 << 2.5 << 1.0 << false;
        QTest::newRow("below the spacing") << 1e20 << 1e20 + 999424.0 << 1000.0 << 1e20 << false;
        QTest::newRow("one apart at 1e17") << 1e17 << 1e17 + 1000.0 << 1.0 << 1e17 << false;
        QTest::newRow("no interval") << 0.0 << 1.0 << 0.0 << 0.0 << false;
        QTest::newRow("negative interval") << 0.0 << 1.0 << -1.0 << 0.0 << false;
        QTest::newRow("tiny interval") << 0.0 << 1.0 << 1e-300 << 0.0 << false;
    }

    void dynamicTicksFromTheAnchor() {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, interval);
        QFETCH(double, anchor);
        QFETCH(bool, bounded);
        QCOMPARE(AxisExt::dynamicTicksBounded(min, max, interval, anchor), bounded);
    }

    void tickFormatFile() {
        GraphicsContainer c;
        QTest::ignoreMessage(QtWarningMsg, IGNORED_FORMAT);
        QTest::ignoreMessage(QtWarningMsg, IGNORED_FORMAT);
        QVERIFY(openAndRender(c, damaged("tick_format.plot")) < 20000);
        QValueAxis* x = valueAxis(c, Qt::AlignBottom);
        QVERIFY(x);
        QCOMPARE(x->labelFormat(), QString());
        QCOMPARE(valueAxis(c, Qt::AlignLeft)->labelFormat(), QString());
    }

    void tickCountFile() {
        GraphicsContainer c;
        QVERIFY(openAndRender(c, damaged("tick_count.plot")) < 20000);
        QValueAxis* x = valueAxis(c, Qt::AlignBottom);
        QVERIFY(x);
        QVERIFY(x->tickCount() <= AxisExt::MAX_TICKS);
        QVERIFY(valueAxis(c, Qt::AlignLeft)->tickCount() <= AxisExt::MAX_TICKS);
    }

    void tickIntervalFile() {
        GraphicsContainer c;
        QVERIFY(openAndRender(c, damaged("tick_interval.plot")) < 20000);
        QValueAxis* x = valueAxis(c, Qt::AlignBottom);
        QValueAxis* y = valueAxis(c, Qt::AlignLeft);
        QVERIFY(x && y);
        QCOMPARE(x->tickType(), QValueAxis::TicksFixed);
        // The sound interval of the other axis is kept.
        QCOMPARE(y->tickType(), QValueAxis::TicksDynamic);
        QCOMPARE(y->tickInterval(), 0.01);
        QCOMPARE(y->tickAnchor(), 0.0);
    }

    // Places far off the canvas are held a few canvases away.
    void placementFile() {
        GraphicsContainer c;
        QVERIFY(openAndRender(c, damaged("placement.plot")) < 20000);
        const QList<OVProxyWidget*> graphs = c.view()->proxyItems(OVProxyWidget::GraphItem);
        QCOMPARE(graphs.size(), 1);
        const QPointF at = graphs[0]->manualPosition();
        QCOMPARE(at, QPointF(10, -10));
        QCOMPARE(graphs[0]->manualSize().width(), 10.0);
    }
};

ORVIK_QT_TEST(DamagedPlotTest)
#include "damagedplot_test.moc"
