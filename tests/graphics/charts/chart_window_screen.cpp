// A line graph shown as a chart in a top-level window on the X server: two
// curves of one legend group and a third of another. The lines pass through
// the pixels their points map to; a real click on the group's legend entry
// turns both of its lines into background, leaves the other line, keeps the
// entry and fades it.
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsLayoutItem>

#include <cstring>

#include "charts/chartsmanager.h"
#include "graph_records.h"
#include "screentest.h"

using namespace QtCharts;

namespace {

// Builds three curves in memory, loads them into a chart and judges the result by the pixels of
// two screenshots, one before and one after a click on the first legend entry. LineChart supplies
// the chart and manager in one object, and its two overrides do nothing. Sample points are
// computed from the series through the chart's own mapping, so no pixel positions are written
// down. The order matters: the darkness of the legend entry must be measured before the click to
// have something to compare the faded one with.
class LineChart : public QChart, public ChartsManager {
  public:
    LineChart() : ChartsManager(this) {}
    void addLateAxis(AbstractChartsAxis::AxisOrientation, Qt::Alignment, const plotAxis*) override {
    }
    void handleBackgroundChanged(const QColor&) override {}
};

// Stores the pointers without copying, so the x and y arrays must outlive the record's use. Both
// must hold n values, and the two strings must fit the record's character arrays.
void setCurve(qwtCurve& c, double* x, double* y, int n, int group, const char* legend,
              const char* colour) {
    c.graphType = GRAPH_XY;
    c.groupId = int16_t(group);
    c.xData = x;
    c.yData = y;
    c.xLength = c.yLength = uint64_t(n);
    c.lineThick = 3;
    c.lineStyle = 1;
    c.lineSymbol = -1;
    std::strcpy(c.lineColor, colour);
    std::strcpy(c.legText, legend);
}

// The legend entries on the screen, left to right, in view coordinates.
QList<QRect> legendEntries(QChartView& view, QLegend* legend) {
    // Walks the item tree breadth first. Children are queued before the filter runs, so an entry
    // inside a container that is itself rejected is still found.
    QList<QRect> entries;
    QList<QGraphicsItem*> pending = legend->childItems();
    while (!pending.isEmpty()) {
        QGraphicsItem* item = pending.takeFirst();
        pending += item->childItems();
        // Entries are layout items, while the text and shapes drawn inside them are not, so an
        // entry is counted once.
        if (!item->isVisible() || !dynamic_cast<QGraphicsLayoutItem*>(item)) continue;
        const QRectF scene = item->sceneBoundingRect();
        if (scene.width() > 4 && scene.height() > 4)
            entries.append(view.mapFromScene(scene).boundingRect());
    }
    // The tree order need not be the screen order, and main() relies on the first rectangle being
    // the leftmost entry.
    std::sort(entries.begin(), entries.end(),
              [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    return entries;
}

// Looks at a 3 by 3 block to allow for a pixel of rounding. The three line colours have grey
// values of about 39, 80 and 87, well under 200, while white is 255. The point must lie at least
// one pixel inside the image.
bool drawn(const QImage& image, QPoint at) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (qGray(image.pixel(at + QPoint(dx, dy))) < 200) return true;
    return false;
}

// The area must lie within the image; an empty one gives 255.
int darkest(const QImage& image, const QRect& area) {
    int least = 255;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            least = std::min(least, qGray(image.pixel(x, y)));
    return least;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The curves' y ranges, 1 to 4, 6 to 8 and 9 to 12, do not overlap, so the ink found at a
    // point of one line cannot come from another.
    double x[] = {0, 1, 2, 3, 4};
    double a[] = {1, 3, 2, 4, 3};
    double b[] = {6, 7, 6, 8, 7};
    double c[] = {10, 9, 11, 10, 12};
    qwtGraph graph{};
    qwtCurve curves[3] = {};
    setCurve(curves[0], x, a, 5, 1, "Group A", "#0000ff");
    // Has no legend text of its own but shares group 1, so it must add no entry.
    setCurve(curves[1], x, b, 5, 1, "", "#00a000");
    setCurve(curves[2], x, c, 5, 2, "Other", "#ff0000");
    graph.curves = curves;
    graph.curveCount = 3;

    auto* chart = new LineChart;
    QChartView view(chart);
    view.setWindowTitle("Chart");
    view.resize(640, 480);
    chart->loadGraph(&graph);
    // drawn() accepts any dark pixel, so a grid line could pass for a curve.
    for (QAbstractAxis* axis : chart->axes()) axis->setGridLineVisible(false);
    chart->legend()->setAlignment(Qt::AlignBottom);

    if (screentest::showAndWait(&view)) {
        const QList<QAbstractSeries*> series = chart->series();
        // Uses just the whole part of px: 1.5 gives k = 1, halfway between points 1 and 2, at y =
        // 2.5 for the first curve. The result is in view coordinates, like the screenshots.
        auto midpoint = [&](int i, double px) {
            auto* line = static_cast<QLineSeries*>(series.at(i));
            const int k = int(px);
            const QPointF p = (line->at(k) + line->at(k + 1)) / 2.0;
            return view.mapFromScene(chart->mapToScene(chart->mapToPosition(p, line)));
        };
        const QImage before = screentest::shot(&view, "chart_line_graph");
        for (int i = 0; i < 3; ++i)
            screentest::expect(drawn(before, midpoint(i, 1.5)),
                               QStringLiteral("curve %1 is not drawn through its points").arg(i));
        const QList<QRect> entries = legendEntries(view, chart->legend());
        screentest::expect(entries.size() == 2, QStringLiteral("%1 legend entries, not 2 (one per "
                                                               "group)")
                                                    .arg(entries.size()));
        if (entries.size() == 2) {
            const int labelInk = darkest(before, entries.first());
            screentest::click(&view, entries.first().center());
            // The click takes effect through the event loop, so this waits up to five seconds and
            // goes on as soon as the line is hidden.
            screentest::expect(QTest::qWaitFor([&] { return !series.at(0)->isVisible(); }, 5000),
                               "the click on the legend entry hid nothing");
            const QImage after = screentest::shot(&view, "chart_line_graph_hidden");
            screentest::expect(!drawn(after, midpoint(0, 1.5)), "group A's first line still shows");
            screentest::expect(!drawn(after, midpoint(1, 1.5)),
                               "group A's second line still shows");
            screentest::expect(drawn(after, midpoint(2, 1.5)), "the other group's line went too");
            // Looks the entries up again, since the legend may have been laid out anew after the
            // click.
            const QList<QRect> still = legendEntries(view, chart->legend());
            screentest::expect(still.size() == 2, "the hidden group lost its legend entry");
            // Fading makes the text lighter, so its darkest pixel must rise by more than 40 grey
            // levels: from 0, for example, to at least 41.
            if (!still.isEmpty())
                screentest::expect(darkest(after, still.first()) > labelInk + 40,
                                   "the hidden group's legend entry is not faded");
        }
    }
    return screentest::finish();
}
