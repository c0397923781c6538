// The scatter marker layer against Qt Charts' own markers: the same chart
// drawn once by the layer and once by a plain scatter series of marker
// items with the same brush, size and points on the same axes, aliased and
// antialiased, before and after a zoom, on a logarithmic axis; points on the
// axis bounds and outside them; hovering markers through mouse moves on the
// view.
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtTest/QSignalSpy>

#include <cstring>

#include "chartfixture.h"
#include "charts/qtext/scatterext.h"
#include "charts/qtext/scattermarkeritem.h"
#include "qttest.h"

using namespace chartfixture;
using namespace QtCharts;

namespace {

QScatterSeries* scatterOf(QChart* chart) {
    for (QAbstractSeries* s : chart->series())
        if (auto* t = qobject_cast<QScatterSeries*>(s)) return t;
    return nullptr;
}

// Pixels whose channels differ by more than `tolerance`, in `area` when
// one is given.
int differing(const QImage& a, const QImage& b, int tolerance, QRect area = QRect()) {
    if (a.size() != b.size()) return a.width() * a.height();
    if (area.isNull()) area = a.rect();
    area &= a.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance ||
                std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++count;
        }
    return count;
}

// The chart drawn through Qt Charts' marker items instead of the layer: a
// plain scatter series with the same brush, size and points on the same
// axes.
QImage plainMarkers(ChartView& v, QScatterSeries* series) {
    auto* plain = new QScatterSeries;
    plain->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    plain->setPen(QPen(Qt::NoPen));
    plain->setBrush(series->brush());
    plain->setMarkerSize(series->markerSize());
    plain->replace(ScatterExt::points(series));
    v.chart->addSeries(plain);
    for (QAbstractAxis* axis : series->attachedAxes()) plain->attachAxis(axis);
    ScatterMarkerItem* layer = ScatterExt::markerLayer(v.chart, series);
    layer->setVisible(false);
    const QImage image = v.grab();
    layer->setVisible(true);
    v.chart->removeSeries(plain);
    delete plain;
    return image;
}

// A scatter of a circle symbol with an outline, its last point on the
// upper bounds of both axes (shown whole, over the plot area's edge) and
// one below the y range (not shown).
struct Scatter {
    explicit Scatter(bool smooth) {
        if (smooth) v.view.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        qwtCurve& c = g.xy(0, GRAPH_SCATTER, {1, 1.3, 2.71, 3.5, 3.52, 4.05, 5, 2},
                           {2, 2.2, 3.33, 1.7, 1.74, 4.9, 6, -3});
        c.lineSymbol = 0;
        c.symbolSize = 11;
        c.symbolThick = 1;
        c.fillPattern = 1;
        c.fillOpacity = 80;
        std::strcpy(c.lineColor, "#202080");
        std::strcpy(c.fillColor, "#e04000");
        g.graph()->yAxis[0].rangeMin = 1;
        g.graph()->yAxis[0].rangeMax = 6;
        v.chart->loadGraph(g.graph());
        v.layout();
        series = scatterOf(v.chart);
    }

    QImage reference() { return plainMarkers(v, series); }

    ChartView v;
    GraphRecord g;
    QScatterSeries* series = nullptr;
};

} // namespace

class ScatterMarkerTest : public QObject {
    Q_OBJECT

  private slots:
    void theSeriesHoldsNoItemsOfItsOwn() {
        Scatter s(false);
        QVERIFY(s.series);
        QCOMPARE(s.series->count(), 0);
        QCOMPARE(ScatterExt::points(s.series).size(), 8);
        // One layer a series, found again.
        ScatterMarkerItem* layer = ScatterExt::markerLayer(s.v.chart, s.series);
        QCOMPARE(layer->series(), s.series);
        QCOMPARE(ScatterExt::markerLayer(s.v.chart, s.series), layer);
    }

    void drawsAsMarkerItemsDo_data() {
        QTest::addColumn<bool>("smooth");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("tolerance");
        // Aliased markers fill whole pixels: the same picture exactly.
        QTest::newRow("aliased") << false << 1.0 << 0;
        QTest::newRow("aliased, zoomed") << false << 1.7 << 0;
        // Antialiased ones are placed to a 32nd of a pixel and blended
        // twice: small differences at their edges.
        QTest::newRow("antialiased") << true << 1.0 << 40;
        QTest::newRow("antialiased, zoomed") << true << 1.7 << 40;
    }
    void drawsAsMarkerItemsDo() {
        QFETCH(bool, smooth);
        QFETCH(double, zoom);
        QFETCH(int, tolerance);
        Scatter s(smooth);
        if (zoom != 1.0) s.v.chart->zoom(zoom);
        const QImage layer = s.v.grab();
        const QImage reference = s.reference();
        // Qt Charts cuts its markers at the plot area; the layer draws a
        // marker at the area's edge whole. Inside the area both agree.
        const QRect area = s.v.chart->plotArea().toAlignedRect().adjusted(1, 1, -1, -1);
        const int differ = differing(layer, reference, tolerance, area);
        QVERIFY2(differ == 0, qPrintable(QString::number(differ) + " pixels differ"));
        if (zoom == 1.0) {
            // The marker on the upper bounds reaches over the corner.
            const QPointF corner = s.v.chart->plotArea().topRight();
            const QRect over = QRectF(corner + QPointF(1, -6), QSizeF(5, 5)).toAlignedRect();
            QVERIFY2(differing(layer, reference, 40, over) > 4,
                     "the marker at the axes' bounds is cut at the plot area");
        }
        // Something was drawn: the picture is not the chart without markers.
        s.series->setVisible(false);
        QVERIFY(differing(s.v.grab(), reference, 40) > 100);
    }

    // On a logarithmic axis each point is mapped through the chart.
    void logarithmicAxis() {
        ChartView v;
        GraphRecord g(2);
        g.xy(0, GRAPH_LOG_Y, {1, 5}, {1, 1000});
        qwtCurve& c = g.xy(1, GRAPH_SCATTER, {1.5, 2, 3, 4.5}, {2, 30, 400, 0.5});
        c.lineSymbol = 1;
        c.symbolSize = 9;
        c.fillPattern = 1;
        c.fillOpacity = 100;
        std::strcpy(c.fillColor, "#00a040");
        v.chart->loadGraph(g.graph());
        v.layout();
        QScatterSeries* series = scatterOf(v.chart);
        QVERIFY(series);
        bool logarithmic = false;
        for (QAbstractAxis* axis : series->attachedAxes())
            logarithmic = logarithmic || axis->type() == QAbstractAxis::AxisTypeLogValue;
        QVERIFY(logarithmic);
        const QImage layer = v.grab();
        QCOMPARE(differing(layer, plainMarkers(v, series), 0), 0);
        const QColor at(layer.pixel(v.chart->mapToPosition(QPointF(3, 400), series).toPoint()));
        QCOMPARE(at.rgb(), QColor("#00a040").rgb());
    }

    void followsNewPoints() {
        Scatter s(false);
        ScatterExt::replace(s.series, {QPointF(3, 3)});
        const QImage layer = s.v.grab();
        QCOMPARE(differing(layer, s.reference(), 0), 0);
        // The new point's marker, the old ones gone.
        auto fill = [&](QPointF p) {
            const QColor c(layer.pixel(s.v.chart->mapToPosition(p, s.series).toPoint()));
            return c.red() > 150 && c.green() < 120 && c.blue() < 120;
        };
        QVERIFY(fill(QPointF(3, 3)));
        QVERIFY(!fill(QPointF(2.71, 3.33)));
    }

    // Mouse moves over the view: the topmost marker under the mouse is
    // hovered; moving between two overlapping markers leaves the first.
    void hoverEmitsTheMarkersPoint() {
        Scatter s(false);
        QSignalSpy spy(s.series, &QXYSeries::hovered);
        auto move = [&](QPointF value, QPointF offset = QPointF()) {
            const QPointF at = s.v.chart->mapToPosition(value, s.series) + offset;
            QTest::mouseMove(s.v.view.viewport(), s.v.view.mapFromScene(at));
        };
        move(QPointF(2.71, 3.33), QPointF(4, -3));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toPointF(), QPointF(2.71, 3.33));
        QCOMPARE(spy.at(0).at(1).toBool(), true);
        // (3.5, 1.7) and (3.52, 1.74) overlap: the later one lies on top.
        move(QPointF(3.51, 1.72));
        QCOMPARE(spy.size(), 3);
        QCOMPARE(spy.at(1).at(0).toPointF(), QPointF(2.71, 3.33));
        QCOMPARE(spy.at(1).at(1).toBool(), false);
        QCOMPARE(spy.at(2).at(0).toPointF(), QPointF(3.52, 1.74));
        move(QPointF(3.0, 5.0));
        QCOMPARE(spy.size(), 4);
        QCOMPARE(spy.at(3).at(1).toBool(), false);
        // A hidden series has no markers to hover.
        s.series->setVisible(false);
        move(QPointF(2.71, 3.33));
        QCOMPARE(spy.size(), 4);
    }
};

ORVIK_QT_TEST(ScatterMarkerTest)

#include "scattermarkers_test.moc"
