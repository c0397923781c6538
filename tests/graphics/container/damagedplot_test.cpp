// Tick settings and places that a program or a damaged graph file can give:
// label formats that printf-style formatting could not take, tick counts and
// intervals beyond what an axis can lay out, and a graph placed at a canvas
// fraction far off the canvas. Each graph file of fixtures/damaged/ opens,
// renders within a bounded time and keeps what was sound.
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include <cmath>

#include "container/graphicscontainer.h"
#include "canvasbase/graphicsutil.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovproxywidget.h"
#include "charts/abstractgfxwindowcharts.h"
#include "charts/chartsaxisx.h"
#include "charts/chartsaxisy.h"
#include "charts/qtext/axisext.h"
#include "charts/qtext/abstractspanningbarseries.h"
#include "charts/qtext/baroverlayitem.h"
#include "charts/qtext/seriesoverlayitem.h"
#include "charts/qtext/spanningoverlayitem.h"
#include "plotfile/graphjsonloader.h"
#include "qttest.h"

using namespace QtCharts;

namespace {

QByteArray fixture(const QString& name) {
    QFile f(QStringLiteral(ORVIK_TEST_SOURCE_DIR "/../plotfile/fixtures/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonObject damaged(const char* name) {
    return QJsonDocument::fromJson(fixture(QStringLiteral("damaged/") + name)).object();
}

// The most points any series of the container's last chart holds.
int mostPointsOfASeries(GraphicsContainer& c) {
    auto* window = qobject_cast<AbstractGfxWindowCharts*>(c.lastWindow());
    if (!window || !window->qchart()) return -1;
    int most = 0;
    for (QAbstractSeries* series : window->qchart()->series()) {
        if (auto* xy = qobject_cast<QXYSeries*>(series)) most = std::max(most, xy->count());
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(series))
            for (QBarSet* set : bars->barSets()) most = std::max(most, set->count());
    }
    return most;
}

// A graph file read as the Graphics page reads it and drawn at 800 x 600.
QImage picture(const QByteArray& text) {
    GraphFileContents file = GraphJSONLoader::readGraphFile(text);
    GraphicsContainer c;
    c.resize(800, 600);
    c.readGraphFile(file);
    return c.renderImage(QSizeF(800, 600));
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

// A paint device that keeps the bounds of every rectangle, line, polygon
// and path handed to its painter, in the device's coordinates.
class ShapeEngine : public QPaintEngine {
  public:
    ShapeEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QList<QRectF> shapes;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i) keep(rects[i]);
    }
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i) keep(QRectF(lines[i].p1(), lines[i].p2()).normalized());
    }
    void drawPath(const QPainterPath& path) override { keep(path.boundingRect()); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
        keep(QPolygonF(QVector<QPointF>(points, points + count)).boundingRect());
    }

  private:
    void keep(const QRectF& r) { shapes << state->transform().mapRect(r); }
};

class ShapeRecorder : public QPaintDevice {
  public:
    explicit ShapeRecorder(QSize size) : m_size(size) {}
    ShapeEngine engine;
    QPaintEngine* paintEngine() const override { return const_cast<ShapeEngine*>(&engine); }

  protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7fffffff;
        default:
            return 0;
        }
    }

  private:
    QSize m_size;
};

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
        QCOMPARE(GraphicsUtil::isNumberLabelFormat(format), taken);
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

    // A date axis whose interval, first labelled date and range lie beyond
    // any date is drawn within the dates there are, in bounded time.
    void dateAxisFile() {
        GraphicsContainer c;
        QVERIFY(openAndRender(c, damaged("date_axis.plot")) < 20000);
        auto* window = qobject_cast<AbstractGfxWindowCharts*>(c.lastWindow());
        QVERIFY(window && window->qchart());
        QDateTimeAxis* date = nullptr;
        for (QAbstractAxis* axis : window->qchart()->axes())
            if (auto* d = qobject_cast<QDateTimeAxis*>(axis)) date = d;
        QVERIFY(date);
        QVERIFY(date->min().isValid() && date->max().isValid());
        QVERIFY(date->min() < date->max());
        QVERIFY(date->tickCount() >= 2 && date->tickCount() <= 1000);
    }

    // Graphs that no chart can show are refused with their reason when the
    // file is read, before anything reaches the charts; the file's other
    // graphs are shown.
    void refusedFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("polar beside a right axis")
            << "polar_second_axis.plot"
            << "graph 1: a polar curve cannot share its graph with a curve on a second axis";
        QTest::newRow("polar beside a top axis")
            << "polar_top_axis.plot"
            << "graph 1: a polar curve cannot share its graph with a curve on a second axis";
        QTest::newRow("grid lengths")
            << "grid_lengths.plot"
            << "graph 1: curve 1 is a grid whose z values do not fill its x and y (1 x values, 3 "
               "y values, 6 z values)";
    }

    void refusedFiles() {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        QJsonObject document = damaged(file.toUtf8().constData());
        QVERIFY(!document.isEmpty());
        // A sound graph after the refused one is still shown.
        QJsonArray graphs = document.value("graphs").toArray();
        graphs.append(damaged("tick_count.plot").value("graphs").toArray().at(0));
        document["graphs"] = graphs;
        GraphicsContainer c;
        c.resize(800, 600);
        const QStringList refused = c.readJson(document);
        QCOMPARE(refused, QStringList{reason});
        QCOMPARE(c.view()->proxyItems(OVProxyWidget::GraphItem).size(), 1);
        c.renderImage(QSizeF(800, 600));
    }

    // JSON holds no infinity, but a record may: a range that is not finite
    // is refused; a finite one, also reversed, is not.
    void refusesNonFiniteRange() {
        qwtCurve xy{};
        xy.graphType = GRAPH_XY;
        qwtGraph g{};
        g.curves = &xy;
        g.curveCount = 1;
        QCOMPARE(GraphJSONLoader::refusal(&g), QString());
        g.yAxis[1].rangeMax = 10;
        g.yAxis[1].rangeMin = -10;
        QCOMPARE(GraphJSONLoader::refusal(&g), QString());
        for (double bad : {double(INFINITY), -double(INFINITY), double(NAN)}) {
            g.zAxis.rangeMin = bad;
            QCOMPARE(GraphJSONLoader::refusal(&g),
                     QStringLiteral("an axis range is not a pair of finite numbers"));
        }
    }

    // Values at the ends of the doubles: a log axis over 1e308 and a range
    // from -1e308 to 1e308 are drawn within finite bounds, in bounded time.
    void extremeRanges_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("alignment");
        QTest::newRow("log y at 1e308") << "log_huge.plot" << int(Qt::AlignLeft);
        QTest::newRow("x over all doubles") << "wide_range.plot" << int(Qt::AlignBottom);
    }

    void extremeRanges() {
        QFETCH(QString, file);
        QFETCH(int, alignment);
        GraphicsContainer c;
        QVERIFY(openAndRender(c, damaged(file.toUtf8().constData())) < 20000);
        auto* window = qobject_cast<AbstractGfxWindowCharts*>(c.lastWindow());
        QVERIFY(window && window->qchart());
        QAbstractAxis* axis = nullptr;
        for (QAbstractAxis* a : window->qchart()->axes())
            if (int(a->alignment()) == alignment) axis = a;
        QVERIFY(axis);
        double lo = 0, hi = 0;
        if (auto* v = qobject_cast<QValueAxis*>(axis)) {
            lo = v->min();
            hi = v->max();
        } else if (auto* l = qobject_cast<QLogValueAxis*>(axis)) {
            lo = l->min();
            hi = l->max();
            QVERIFY(hi >= 1e300);
        }
        QVERIFY(std::isfinite(lo) && std::isfinite(hi) && std::isfinite(hi - lo));
        QVERIFY(lo < hi);
    }

    // Font sizes of a million points, of -5 and 0, line and symbol sizes of
    // 30000 and a reversed range: the settings come back as written, are
    // drawn within their bounds, and the file renders in bounded time.
    void hugeSettingsFile() {
        QFile f(QStringLiteral(ORVIK_TEST_SOURCE_DIR
                               "/../plotfile/fixtures/damaged/huge_settings.plot"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        GraphFileContents file = GraphJSONLoader::readGraphFile(f.readAll());
        QCOMPARE(file.graphs.size(), 1);
        const qwtGraph* g = file.graphs[0].first;
        QCOMPARE(g->title.font.size, 1000000);
        QCOMPARE(g->legendItem.font.size, -5);
        QCOMPARE(g->xAxis[0].label.font.size, 1000000);
        QCOMPARE(g->contourLabelsFont.size, 1000000);
        for (int i = 0; i < g->curveCount; ++i) {
            QCOMPARE(g->curves[i].lineThick, int16_t(30000));
            QCOMPARE(g->curves[i].symbolSize, int16_t(30000));
            QCOMPARE(g->curves[i].symbolThick, int16_t(30000));
        }
        GraphicsContainer c;
        c.resize(800, 600);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(c.readGraphFile(file).isEmpty());
        c.renderImage(QSizeF(800, 600));
        QVERIFY2(clock.elapsed() < 10000, QByteArray::number(clock.elapsed()));
        auto* window = qobject_cast<AbstractGfxWindowCharts*>(c.lastWindow());
        QVERIFY(window && window->qchart());
        QVERIFY(window->qchart()->titleFont().pointSize() <= GraphicsUtil::MAX_FONT_SIZE);
        for (QAbstractSeries* series : window->qchart()->series())
            if (auto* xy = qobject_cast<QXYSeries*>(series))
                QVERIFY(xy->pen().widthF() <= GraphicsUtil::MAX_LINE_SIZE);
        QValueAxis* y = valueAxis(c, Qt::AlignLeft);
        QVERIFY(y);
        QCOMPARE(y->min(), -10.0);
        QCOMPARE(y->max(), 10.0);
    }

    // The file of a vertical spanning line at 5 (its data the number 5), a
    // reversed y range and fonts of a million points, -5 and 0 opens and
    // renders in bounded time; so does the same line spanning to a value
    // far off the x axis' range, dashed, and what each kind of overlay
    // hands the painter lies within the plot, grown by its pen: a dashed
    // outline many pictures long would be cut into dashes along all its
    // length.
    void spanningLineFile() {
        GraphicsContainer c;
        QVERIFY(openAndRender(c, damaged("spanning_line.plot")) < 20000);
    }

    void shapesWithinThePicture_data() {
        QTest::addColumn<QByteArray>("curve");
        QTest::newRow("vertical spanning line to -1e6")
            << QByteArray(R"({"graphType": 29, "lineStyle": 2, "lineThick": 1,
                "x": {"length": 2, "data": [5, 5.5]}, "z": {"length": 2, "data": [-1e6, 5.5]}})");
        QTest::newRow("vertical spanning bar to 1e9")
            << QByteArray(R"({"graphType": 27, "lineStyle": 3, "lineThick": 2,
                "x": {"length": 1, "data": [5]}, "z": {"length": 1, "data": [1e9]}})");
        QTest::newRow("horizontal spanning line to -1e6")
            << QByteArray(R"({"graphType": 30, "lineStyle": 2, "lineThick": 1,
                "y": {"length": 2, "data": [85, 86]}, "z": {"length": 2, "data": [-1e6, 86]}})");
        QTest::newRow("bars of 1e9")
            << QByteArray(R"({"graphType": 1, "lineStyle": 2, "lineThick": 1, "fillPattern": 1,
                "x": {"length": 2, "data": [5, 5.5]}, "y": {"length": 2, "data": [1e9, -1e9]}})");
        QTest::newRow("error bars of 1e7")
            << QByteArray(R"({"graphType": 22, "lineStyle": 2, "lineThick": 1,
                "x": {"length": 3, "data": [4.5, 5, 5.5]}, "y": {"length": 3, "data": [84, 85, 86]},
                "z": {"length": 3, "data": [1e7, 1, 1]}, "v": {"length": 3, "data": [1e7, 1, 1]}})");
    }

    void shapesWithinThePicture() {
        QFETCH(QByteArray, curve);
        const QByteArray text = R"({"version": 2, "graphs": [{"axes": [
            {"type": "x-axis", "index": 0, "rangeMin": 4, "rangeMax": 6},
            {"type": "y-axis", "index": 0, "rangeMin": 87.4, "rangeMax": 82.4}],
            "curves": [)" + curve +
                                "]}]}";
        GraphFileContents file = GraphJSONLoader::readGraphFile(text);
        QCOMPARE(file.error.error, QJsonParseError::NoError);
        GraphicsContainer c;
        c.resize(800, 600);
        QCOMPARE(c.readGraphFile(file), QStringList());
        QVERIFY(!c.renderImage(QSizeF(800, 600)).isNull());
        auto* window = qobject_cast<AbstractGfxWindowCharts*>(c.lastWindow());
        QVERIFY(window && window->qchart());
        QChart* chart = window->qchart();
        const QRectF area = chart->plotArea();
        QVERIFY(area.width() > 10 && area.height() > 10);
        int overlays = 0;
        for (QGraphicsItem* item : chart->childItems()) {
            if (!dynamic_cast<SpanningOverlayItem*>(item) &&
                !dynamic_cast<SeriesOverlayItem*>(item) && !dynamic_cast<BarOverlayItem*>(item))
                continue;
            ++overlays;
            ShapeRecorder device(chart->size().toSize());
            QPainter painter(&device);
            QStyleOptionGraphicsItem option;
            item->paint(&painter, &option, nullptr);
            painter.end();
            QVERIFY(!device.engine.shapes.isEmpty());
            // Within the plot grown by the pen; a line's bounds have no
            // width or no height, which QRectF::contains does not take.
            const QRectF room = area.adjusted(-10, -10, 10, 10);
            for (const QRectF& shape : device.engine.shapes)
                QVERIFY2(shape.left() >= room.left() && shape.right() <= room.right() &&
                             shape.top() >= room.top() && shape.bottom() <= room.bottom(),
                         qPrintable(QStringLiteral("%1,%2 %3 x %4 beyond the plot %5,%6 %7 x %8")
                                        .arg(shape.x())
                                        .arg(shape.y())
                                        .arg(shape.width())
                                        .arg(shape.height())
                                        .arg(area.x())
                                        .arg(area.y())
                                        .arg(area.width())
                                        .arg(area.height())));
        }
        QVERIFY(overlays > 0);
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

    // The last round's reproducer with its two curves changed to vectors
    // that count their points by "length" alone (a hundred million, and two
    // thousand million x beside three y values), as each kind of chart:
    // a length without data goes as far as the curve's data, or in a curve
    // without any to MaxPointsWithoutData, and no series is given more.
    void pointsWithoutData_data() {
        QTest::addColumn<int>("type");
        for (int type :
             {GRAPH_BAR, GRAPH_POLAR, GRAPH_XY, GRAPH_SCATTER, GRAPH_LOG_LOG, GRAPH_LOG_X,
              GRAPH_LOG_Y, GRAPH_TIME_SERIES, GRAPH_AREA, GRAPH_ERROR_BAR, GRAPH_TIME_SERIES_LOG,
              GRAPH_HORIZONTAL_BAR, GRAPH_VERTICAL_SPAN_LINE, GRAPH_HORIZONTAL_SPAN_LINE})
            QTest::newRow(qPrintable(QStringLiteral("type %1").arg(type))) << type;
    }

    void pointsWithoutData() {
        QFETCH(int, type);
        QByteArray text = fixture(QStringLiteral("damaged/points_without_data.plot"));
        QVERIFY(text.count("\"graphType\": 8") == 2);
        text.replace("\"graphType\": 8", "\"graphType\": " + QByteArray::number(type));
        GraphFileContents file = GraphJSONLoader::readGraphFile(text);
        QCOMPARE(file.graphs.size(), 1);
        const qwtGraph* g = file.graphs[0].first;
        QCOMPARE(g->curveCount, 2);
        QCOMPARE(g->curves[0].xLength, GraphJSONLoader::MaxPointsWithoutData);
        QCOMPARE(g->curves[0].yLength, GraphJSONLoader::MaxPointsWithoutData);
        QCOMPARE(g->curves[1].xLength, uint64_t(3));
        QCOMPARE(g->curves[1].yLength, uint64_t(3));
        GraphicsContainer c;
        c.resize(800, 600);
        QCOMPARE(c.readGraphFile(file), QStringList());
        QVERIFY(!c.renderImage(QSizeF(800, 600)).isNull());
        const int most = mostPointsOfASeries(c);
        QVERIFY2(most >= 0 && most <= int(GraphJSONLoader::MaxPointsWithoutData),
                 qPrintable(QString::number(most)));
        for (Qt::Alignment side : {Qt::AlignBottom, Qt::AlignLeft})
            if (QValueAxis* axis = valueAxis(c, side))
                QVERIFY(axis->tickCount() <= AxisExt::MAX_TICKS);
    }

    // A curve whose x is given by its length alone, as the graph writer
    // saves a curve drawn against its index, is the picture of the same
    // curve with the indices written out, pixel for pixel; and a length
    // without data beyond the y values draws the same picture too.
    void indexedCurveAsWrittenOut() {
        const QByteArray byLength = fixture(QStringLiteral("index_x.plot"));
        QVERIFY(byLength.contains("\"x\": {\"length\": 6}"));
        QByteArray written = byLength;
        written.replace("\"x\": {\"length\": 6}",
                        "\"x\": {\"length\": 6, \"data\": [1, 2, 3, 4, 5, 6]}");
        written.replace("\"x\": {\"length\": 4}", "\"x\": {\"length\": 4, \"data\": [1, 2, 3, 4]}");
        QByteArray longer = byLength;
        longer.replace("\"x\": {\"length\": 6}", "\"x\": {\"length\": 600000000}");
        const QImage expected = picture(written);
        QVERIFY(!expected.isNull());
        QCOMPARE(picture(byLength), expected);
        QCOMPARE(picture(longer), expected);
    }
};

ORVIK_QT_TEST(DamagedPlotTest)
#include "damagedplot_test.moc"
