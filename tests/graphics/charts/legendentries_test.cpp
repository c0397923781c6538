// The entries of a detached legend as we lay them out and draw them: the
// frame's size comes from the entries whatever their texts (a row at the
// top, a column at the side, wrapped at the graph's size), the title stands
// above them inside, each key
// is drawn inside its entry, and a click on an entry is a click on its
// marker while a drag is none.
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>

#include <cstring>

#include "chartfixture.h"
#include "charts/qtext/legendentriesitem.h"
#include "charts/qtext/legendext.h"
#include "charts/qtext/legendtitleitem.h"
#include "qttest.h"

using namespace chartfixture;
using namespace QtCharts;
using Field = GraphSettings::GraphSettingsField;

namespace {

// A chart whose legend is detached into a view of its own, as on the
// canvas, with two curves named by the given texts.
struct DetachedLegend {
    DetachedLegend(const char* first, const char* second, Qt::Alignment alignment) : record(2) {
        record.xy(0, GRAPH_XY, {1, 2}, {1, 2});
        std::strcpy(record.curve(0).lineColor, "#ff0000");
        record.xy(1, GRAPH_XY, {1, 2}, {2, 1}).groupId = 1;
        record.legend(0, first);
        record.legend(1, second);
        chart.loadGraph(record.graph());
        legend = chart.legend();
        legend->detachFromChart();
        LegendExt::useOwnEntries(legend);
        legend->setAlignment(alignment);
        scene.addItem(legend);
        scene.setSceneRect(0, 0, 598, 298);
        view.setScene(&scene);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(600, 300);
        view.show();
        exposed = QTest::qWaitForWindowExposed(&view);
        legend->setGeometry(QRectF(0, 0, 598, 298));
        entries = LegendExt::entriesItem(legend);
    }
    // The legend goes back to its chart, as the chart window gives it back,
    // so that the chart's teardown frees its markers and entries rather
    // than the scene deleting it first.
    ~DetachedLegend() {
        scene.removeItem(legend);
        legend->setParentItem(&chart);
    }
    QPoint entryCentre(int i) const {
        const auto& e = entries->layout().entries.at(i);
        return view.mapFromScene(legend->mapToScene(e.key.united(e.label).center()));
    }

    GraphRecord record;
    TestChart chart;
    QLegend* legend = nullptr;
    QGraphicsScene scene;
    QGraphicsView view;
    LegendEntriesItem* entries = nullptr;
    bool exposed = false;
};

} // namespace

class LegendEntriesTest : public QObject {
    Q_OBJECT

  private slots:
    // Long or short texts: a top legend keeps its entries in one row, a
    // left one in one column; the size is what the entries span.
    void sizeFollowsTheEntries_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("row");
        QTest::newRow("short, top") << "A"
                                    << "B" << true;
        QTest::newRow("long, top") << "a rather long first label"
                                   << "the second label, longer still" << true;
        QTest::newRow("short, left") << "A"
                                     << "B" << false;
        QTest::newRow("long, left") << "a rather long first label"
                                    << "the second label, longer still" << false;
    }
    void sizeFollowsTheEntries() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, row);
        DetachedLegend d(qPrintable(first), qPrintable(second), row ? Qt::AlignTop : Qt::AlignLeft);
        QVERIFY(d.entries);
        const auto layout = d.entries->layout();
        QCOMPARE(layout.entries.size(), 2);
        const QRectF a = layout.entries[0].key.united(layout.entries[0].label);
        const QRectF b = layout.entries[1].key.united(layout.entries[1].label);
        QVERIFY(!a.intersects(b));
        if (row)
            QCOMPARE(a.center().y(), b.center().y());
        else
            QCOMPARE(a.left(), b.left());
        const QRectF span = a.united(b);
        QCOMPARE(LegendExt::layoutWidth(d.legend), span.width());
        QCOMPARE(LegendExt::layoutHeight(d.legend), span.height());
        QVERIFY(layout.entries[1].label.width() >=
                QFontMetricsF(d.legend->font()).horizontalAdvance(second) - 1);
    }

    // Entries that would reach past the graph wrap: a row into rows, a
    // column into columns, each within the limit.
    void entriesWrapAtTheLimit() {
        for (const bool row : {true, false}) {
            DetachedLegend d("a rather long first label", "the second label, longer still",
                             row ? Qt::AlignTop : Qt::AlignLeft);
            const QSizeF whole(LegendExt::layoutWidth(d.legend), LegendExt::layoutHeight(d.legend));
            d.entries->setLimit(row ? QSizeF(whole.width() * 0.7, 1000)
                                    : QSizeF(1000, whole.height() * 0.7));
            const auto e = d.entries->layout().entries;
            QCOMPARE(e.size(), 2);
            if (row) {
                QCOMPARE(e[0].key.left(), e[1].key.left());
                QVERIFY(e[1].key.top() > e[0].label.bottom() - 1);
            } else {
                QCOMPARE(e[0].key.top(), e[1].key.top());
                QVERIFY(e[1].key.left() > e[0].label.right());
            }
        }
    }

    // The title goes inside, above the entries, and the size holds it.
    void titleStandsAboveTheEntries() {
        DetachedLegend d("A", "B", Qt::AlignTop);
        const qreal without = LegendExt::layoutHeight(d.legend);
        d.chart.applySetting(Field::LegendTitleCaption, "Regions", 0);
        const auto layout = d.entries->layout();
        QVERIFY(layout.title.height() > 0);
        QVERIFY(layout.title.bottom() <= layout.entries[0].key.top());
        QVERIFY(layout.title.top() >= 0);
        QVERIFY(LegendExt::layoutHeight(d.legend) >= without + layout.title.height());
        QCOMPARE(LegendExt::titleItem(d.legend)->pos(), layout.title.topLeft());
    }

    // The red curve's key shows red inside its key square.
    void keysAreDrawnInTheirEntries() {
        DetachedLegend d("red", "blue", Qt::AlignLeft);
        const QImage image = d.view.grab().toImage();
        const QRectF key = d.entries->layout().entries[0].key;
        const QRect onView = d.view.mapFromScene(d.legend->mapToScene(key)).boundingRect();
        int red = 0;
        for (int y = onView.top(); y <= onView.bottom(); ++y)
            for (int x = onView.left(); x <= onView.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        QVERIFY2(red >= 5, qPrintable(QString::number(red)));
    }

    void aClickIsTheMarkersClick() {
        DetachedLegend d("A", "B", Qt::AlignTop);
        QVERIFY(d.exposed);
        QLegendMarker* second = d.entries->layout().entries[1].marker;
        QSignalSpy clicks(second, &QLegendMarker::clicked);
        QTest::mouseClick(d.view.viewport(), Qt::LeftButton, Qt::NoModifier, d.entryCentre(1));
        QCOMPARE(clicks.count(), 1);
        // Pressed on the entry and released far away: a drag, no click.
        const QPoint from = d.entryCentre(1);
        QTest::mousePress(d.view.viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseRelease(d.view.viewport(), Qt::LeftButton, Qt::NoModifier,
                            from + QPoint(0, 100));
        QCOMPARE(clicks.count(), 1);
    }
};

ORVIK_QT_TEST(LegendEntriesTest)

#include "legendentries_test.moc"
