// Chart windows on a graph canvas, as the graph functions make them, driven
// by real mouse events on the X server: a line graph with its legend in an
// item of its own beside the plot, zoomed by a wheel notch, panned by a
// drag, reset, and a hovered point showing its callout; a bar chart, a box
// plot and two spaced groups of boxes drawn; a scatter's markers and the
// callout of a hovered one; and the line graph exported to PDF (turned into
// PNG by pdftoppm) with its legend moved inside the page and a rectangle
// pinned to data points.
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cmath>
#include <cstring>
#include <vector>

#include "container/graphicscontainer.h"
#include "canvas/legendgraphicsview.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovgraphrect.h"
#include "canvas/ovproxywidget.h"
#include "charts/callout.h"
#include "charts/gfxwindowcharts.h"
#include "charts/ovchart.h"
#include "screentest.h"

using namespace QtCharts;

namespace {

// The value comes from the environment at each call. With the variable unset it is empty, and the
// stem built from it in lineWindow then begins at the root directory.
QString screensDir() {
    return QString::fromLocal8Bit(qgetenv("ORVIK_SCREENS_DIR"));
}

// A graph record with its curves' arrays, filling the canvas.
struct Record {
    // Value-initialised, so the fields the constructor does not set start at zero instead of
    // holding garbage.
    qwtGraph graph{};
    // Sized once, in the constructor. graph.curves points into this storage, so growing the vector
    // or copying a Record would leave that pointer aimed at the wrong memory.
    std::vector<qwtCurve> curves;
    // Owns the numbers that the curves' xData and yData point to. When the outer vector grows, its
    // inner vectors are moved and their heap buffers stay where they are, so pointers handed out
    // earlier remain valid. Changing the size of an inner vector would break that.
    std::vector<std::vector<double>> arrays;

    explicit Record(int n) : curves(n) {
        graph.curves = curves.data();
        graph.curveCount = n;
        graph.layoutWidth = 1;
        graph.layoutHeight = 1;
        graph.legendEnabled = 1;
        // A column outside the plot, on its right, centred.
        graph.legendPositionOrientation = 0;
        graph.legendPositionVertical = 1;
        graph.legendPositionHorizontal = 0;
        graph.legendPositionInside = 1;
        std::strcpy(graph.bkgColor, "#ffffff");
        for (plotText* t : {&graph.title, &graph.legendTitle, &graph.legendItem}) {
            std::strcpy(t->font.face, "DejaVu Sans");
            t->font.size = 10;
            std::strcpy(t->color, "#000000");
        }
        std::strcpy(graph.legendBgColor, "#ffffff");
        graph.legendOpacity = 100;
        for (plotAxis* a : {&graph.xAxis[0], &graph.yAxis[0]}) {
            a->showAxis = 1;
            a->ticMajor = 5;
            for (plotText* t : {&a->label, &a->numbers}) {
                std::strcpy(t->font.face, "DejaVu Sans");
                t->font.size = 9;
                std::strcpy(t->color, "#000000");
            }
            a->line.style = 1;
            a->line.width = 1;
            std::strcpy(a->line.color, "#000000");
        }
    }
    // Fills curve i with the tests' defaults and returns it, so a caller can override single
    // fields before the record goes to addGraph. An index outside the count given to the
    // constructor throws from at(). An empty x is allowed: its length is then 0 and its pointer
    // must not be read.
    qwtCurve& curve(int i, int type, std::vector<double> x, std::vector<double> y,
                    const char* colour, const char* legend) {
        qwtCurve& c = curves.at(i);
        c.graphType = type;
        arrays.push_back(std::move(x));
        c.xData = arrays.back().data();
        c.xLength = arrays.back().size();
        arrays.push_back(std::move(y));
        c.yData = arrays.back().data();
        c.yLength = arrays.back().size();
        c.lineThick = 3;
        c.lineStyle = 1;
        c.lineSymbol = -1;
        c.fillPattern = 1;
        c.fillOpacity = 100;
        c.barWidth = 0.6;
        std::strcpy(c.lineColor, colour);
        std::strcpy(c.fillColor, colour);
        std::strcpy(c.legText, legend);
        return c;
    }
};

// A point of a widget embedded in the canvas, in container coordinates.
QPoint onContainer(GraphicsContainer& c, QWidget* embedded, QPointF at) {
    OVProxyWidget* item = nullptr;
    // Climbs from the widget to the nearest ancestor that sits in a proxy item, since a nested
    // widget has no proxy of its own. The cast relies on the canvas embedding its widgets in
    // OVProxyWidget items.
    for (QWidget* w = embedded; w && !item; w = w->parentWidget())
        if (w->graphicsProxyWidget()) item = static_cast<OVProxyWidget*>(w->graphicsProxyWidget());
    // A widget outside the canvas yields (0, 0), which a caller cannot tell from the container's
    // top left corner.
    if (!item) return QPoint();
    // The point passes through four systems: the embedded widget, the proxy's root widget, the
    // canvas scene, and the canvas viewport, from which it is mapped to the container. Going
    // through the scene keeps it right when the canvas view is scrolled or scaled.
    const QPoint inItem = embedded->mapTo(item->widget(), at.toPoint());
    const QPoint inView = c.view()->mapFromScene(item->mapToScene(QPointF(inItem)));
    return c.view()->viewport()->mapTo(&c, inView);
}

// Maps a data point to container pixels through the chart, the chart view's own scene and the
// view, then through onContainer. The result holds for the axis ranges of this moment, so it has
// to be computed again after a zoom or pan if the same data point is wanted.
QPoint chartPoint(GraphicsContainer& c, AbstractGfxWindowCharts* w, QPointF data,
                  QAbstractSeries* series) {
    const QPointF inChart = w->qchart()->mapToPosition(data, series);
    const QPoint inView = w->chartView()->mapFromScene(w->qchart()->mapToScene(inChart));
    return onContainer(c, w->chartView(), inView);
}

// Runs the tool and blocks until it exits, then handles the events that have arrived so far. The X
// server may deliver more later, which is why callers wait for the effect instead of testing it at
// once. A tool that cannot start gives a negative code and so fails the check too.
void xdotool(const QStringList& args) {
    screentest::expect(QProcess::execute("xdotool", args) == 0, "xdotool " + args.join(' '));
    QApplication::processEvents();
}

void drag(GraphicsContainer& c, QPoint from, QPoint to) {
    // With --window the coordinates count from the container's corner, matching what onContainer
    // returns, wherever the window stands on the screen.
    const QString id = QString::number(c.winId());
    xdotool({"mousemove", "--window", id, QString::number(from.x()), QString::number(from.y())});
    xdotool({"mousedown", "1"});
    for (int k = 1; k <= 4; ++k) {
        // Multiplying before dividing makes the last step land exactly on the target. A drag of 80
        // pixels moves by 20, 40, 60 and 80.
        const QPoint p = from + (to - from) * k / 4;
        xdotool({"mousemove", "--window", id, QString::number(p.x()), QString::number(p.y())});
        // Runs the event loop between the moves, so the chart gets a series of small moves while
        // the button is down.
        QTest::qWait(30);
    }
    xdotool({"mouseup", "1"});
    QTest::qWait(50);
}

// Counts pixels whose red, green and blue each differ from the colour by at most the tolerance.
// Positions off the image are skipped, and an empty rectangle counts 0.
int countNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!image.rect().contains(x, y)) continue;
            const QColor p(image.pixel(x, y));
            if (std::abs(p.red() - colour.red()) <= tolerance &&
                std::abs(p.green() - colour.green()) <= tolerance &&
                std::abs(p.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

// One window goes through all the steps, so their order matters: the reset has to bring back the
// full axis range before the hover and the export map data points again.
void lineWindow(const QTemporaryDir& dir) {
    GraphicsContainer c;
    c.resize(900, 600);
    Record r(2);
    r.curve(0, GRAPH_XY, {0, 2, 4, 6, 8, 10}, {0, 2, 4, 6, 8, 10}, "#0000ff", "rising");
    r.curve(1, GRAPH_XY, {0, 10}, {10, 0}, "#ff0000", "falling").groupId = 1;
    // Square symbols: the legend entries show them in the curves' colours.
    for (qwtCurve& curve : r.curves) {
        curve.lineSymbol = 1;
        curve.symbolSize = 5;
    }
    // The cast gives null both when no window was made and when it is of another type, so the one
    // check below covers both.
    auto* w = dynamic_cast<GfxWindowCharts<OVChart>*>(c.addGraph(&r.graph));
    screentest::expect(w != nullptr, "a line graph made no chart window");
    if (!w || !screentest::showAndWait(&c)) return;
    QTest::qWait(100);
    OVProxyWidget* legendItem = w->proxyItem()->legendProxyWidget();
    screentest::expect(legendItem && legendItem->isVisible(), "the legend has no item of its own");
    const QImage shown = screentest::shot(&c, "chart_window_line");
    if (legendItem) {
        const QRect legend =
            QRect(onContainer(c, w->legendView(), QPointF(0, 0)), w->legendView()->size());
        screentest::expect(countNear(shown, legend, QColor("#0000ff"), 60) > 4 &&
                               countNear(shown, legend, QColor("#ff0000"), 60) > 4,
                           "the legend item shows no markers of the two curves");
        // The plot area is in chart coordinates but is passed on as a position in the chart view.
        // That holds as long as the chart starts at the view's corner and is not scaled.
        const QRectF plot = w->qchart()->plotArea();
        const QRect plotOnScreen(onContainer(c, w->chartView(), plot.topLeft()),
                                 onContainer(c, w->chartView(), plot.bottomRight()));
        screentest::expect(!legend.intersects(plotOnScreen), "the legend covers the plot");
    }

    auto* line = qobject_cast<QLineSeries*>(w->qchart()->series().first());
    auto* x = qobject_cast<QValueAxis*>(w->qchart()->axes(Qt::Horizontal).first());
    const double min = x->min(), max = x->max();
    // Taken before the zoom and kept as a fixed pixel: the wheel turns here, and the drag later
    // starts and ends relative to it.
    const QPoint centre = chartPoint(c, w, QPointF(5, 5), line);
    // The canvas hands the mouse and the wheel to the charts in its zoom and
    // pan mode; in its layout mode they move and size the items.
    c.view()->graphicsScene()->setMode(OVGraphicsScene::ZoomPanMode);
    // X reports a wheel notch upwards as a press of button 4.
    screentest::click(&c, centre, 4);
    screentest::expect(QTest::qWaitFor([&] { return x->max() - x->min() < (max - min) * 0.9; }),
                       "a wheel notch did not zoom in");
    const double zoomed = x->max() - x->min();
    // One notch divides the range by 1.2, so a range of 12 becomes 10. That is about 0.83 of the
    // original and clears the 0.9 the wait above looks for.
    screentest::expect(std::abs(zoomed - (max - min) / 1.2) < 1e-6 * (max - min),
                       QStringLiteral("one notch zoomed to %1 of %2").arg(zoomed).arg(max - min));

    const double before = x->min();
    // The content follows the mouse to the right, so smaller x values come into view and the axis
    // minimum falls.
    drag(c, centre + QPoint(-40, 60), centre + QPoint(40, 60));
    screentest::expect(x->min() < before - 1e-9, "a drag to the right did not pan to smaller x");
    screentest::expect(w->canResetZoom(), "after a pan the zoom cannot be reset");
    w->resetZoom();
    QApplication::processEvents();
    // Compared with the range read before the wheel notch, so the reset has to undo both the zoom
    // and the pan.
    screentest::expect(std::abs(x->min() - min) < 1e-9 && std::abs(x->max() - max) < 1e-9,
                       "the reset did not restore the axis range");

    // Hovering the rising line's point (4, 4) shows its values.
    const QPoint point = chartPoint(c, w, QPointF(4, 4), line);
    xdotool({"mousemove", "--window", QString::number(c.winId()), QString::number(point.x()),
             QString::number(point.y())});
    Callout* callout = w->item()->callout();
    screentest::expect(QTest::qWaitFor([&] { return callout->isVisible(); }, 3000),
                       "hovering a line point shows no callout");
    if (callout->isVisible()) {
        // A line's callout tells the values under the mouse, which stands on
        // a whole pixel: within a pixel and a half of the point's, each way.
        const QPointF at = w->qchart()->mapToPosition(QPointF(4, 4), line);
        // The data distance covered by 1.5 pixels at the current scale. Pixel y grows downwards
        // while data y grows upwards, so off.y() is negative, hence the absolute values below.
        // With 50 pixels to a unit the tolerance is 0.03.
        const QPointF off = w->qchart()->mapToValue(at + QPointF(1.5, 1.5), line) - QPointF(4, 4);
        // The pattern needs the blank after each number. Text that is not a number converts to 0,
        // which is 4 away from the expected value and fails the check.
        const QRegularExpressionMatch said =
            QRegularExpression("^X: (\\S+) \nY: (\\S+) ").match(callout->text());
        screentest::expect(said.hasMatch() &&
                               std::abs(said.captured(1).toDouble() - 4) <= std::abs(off.x()) &&
                               std::abs(said.captured(2).toDouble() - 4) <= std::abs(off.y()),
                           "the callout says " + callout->text());
        const QImage hovered = screentest::shot(&c, "chart_window_callout");
        // The box is mapped into the chart view's scene, not the canvas scene, so it still has to
        // go through the view and onContainer to reach the picture.
        const QRectF box = callout->mapRectToScene(callout->boxRect());
        const QPoint topLeft =
            onContainer(c, w->chartView(), w->chartView()->mapFromScene(box.topLeft()));
        // Shrinks the box by 3 pixels on each side, so that its border counts neither as white nor
        // as ink.
        const QRect inner(topLeft + QPoint(3, 3), box.size().toSize() - QSize(6, 6));
        const int white = countNear(hovered, inner, Qt::white, 10);
        const int ink = countNear(hovered, inner, Qt::black, 90);
        screentest::expect(white > inner.width() * inner.height() / 2 && ink > 10,
                           "the callout box is not a white box with text");
        // The wedge reaches down towards the point.
        const QPoint below = point + QPoint(5, -12);
        screentest::expect(countNear(hovered, QRect(below, QSize(4, 4)), Qt::white, 10) > 0 ||
                               countNear(hovered, QRect(below, QSize(4, 4)), Qt::black, 90) > 0,
                           "no wedge between the callout and its point");
    }
    xdotool({"mousemove", "--window", QString::number(c.winId()), "5", "5"});

    // A rectangle pinned to the data points (2, 6) .. (4, 8), then the
    // canvas exported with the legend pushed past the page's right edge.
    auto* rect = new OVGraphRect;
    rect->setBGColor(QColor("#00c000"));
    rect->setPenColor(QColor("#00c000"));
    rect->setOpacity(100);
    OVGraphicsScene* scene = c.view()->graphicsScene();
    OVProxyWidget* pinned =
        scene->addGraphicItem(rect, OVProxyWidget::ShapeItem, QPointF(0.1, 0.1), QSizeF(0.1, 0.1));
    // The corners are the upper left and the lower right one. Data y grows upwards, so the upper
    // corner has the larger y, 8.
    pinned->setDataPoints(w, qMakePair(QPointF(2, 8), QPointF(4, 6)), qMakePair(0, 0),
                          qMakePair(1, 1));
    pinned->smartResize();
    // Stays empty without a legend item. countNear then returns 0 and the check on the exported
    // legend fails.
    QRect legendOnPage;
    if (legendItem) {
        const double W = legendItem->size().width(), H = legendItem->size().height();
        // Puts the legend's right edge 30 pixels past the scene's. In a scene 900 wide a legend of
        // 100 goes to x = 830 and ends at 930; moved in by 50 it covers 780 to 880.
        const double p = scene->sceneRect().width() - W + 30;
        legendItem->setPos(p, 40);
        QApplication::processEvents();
        // 30 pixels past the edge: moved 50 pixels in.
        legendOnPage = QRect(int(p - 50), 40, int(W), int(H));
    }
    const QString pdf = dir.filePath("line.pdf");
    // Success is reported as an empty string; otherwise the text becomes part of the failure
    // message.
    const QString error = c.exportToFile(pdf, 0, 0, GraphicsContainer::Pixels, 96);
    screentest::expect(error.isEmpty(), "the PDF export failed: " + error);
    const QString stem = screensDir() + "/chart_window_export";
    // Rendered at the same 96 dots per inch as the export, so a page pixel matches a scene pixel
    // and legendOnPage can be used unscaled. With -singlefile the output is the stem plus .png,
    // without a page number.
    QProcess::execute("pdftoppm", {"-png", "-r", "96", "-singlefile", pdf, stem});
    const QImage page(stem + ".png");
    screentest::expect(!page.isNull(), "pdftoppm made no page");
    if (page.isNull()) return;
    const int w3 = page.width();
    // The legend's texts, moved 50 pixels in from where they would stick
    // out: black ink (the lines are blue and red) inside that rectangle.
    screentest::expect(countNear(page, legendOnPage, Qt::black, 80) > 20,
                       "the exported legend is not 50 pixels inside the page");
    // The pinned rectangle between its data points: x 2..4, y 6..8.
    const QSizeF scale(double(w3) / scene->sceneRect().width(),
                       double(page.height()) / scene->sceneRect().height());
    // The centre of the pinned rectangle. The falling line runs through (3, 7) as well, so the
    // check below asks for only more than 20 green pixels among the 49 of its square.
    const QPointF mid = w->qchart()->mapToPosition(QPointF(3, 7), line);
    const QPointF onScene = w->proxyItem()->mapToScene(mid);
    const QPoint onPage(int(onScene.x() * scale.width()), int(onScene.y() * scale.height()));
    screentest::expect(
        countNear(page, QRect(onPage - QPoint(3, 3), QSize(7, 7)), QColor("#00c000"), 60) > 20,
        "the pinned rectangle is not on the exported page");
}

void barAndBoxWindows() {
    {
        // The inner block destroys the bar window before the box plot's window is made. An early
        // return inside it skips the box plot as well.
        GraphicsContainer c;
        c.resize(700, 500);
        Record r(2);
        r.curve(0, GRAPH_BAR, {1, 2, 3}, {3, 5, 2}, "#00a000", "north");
        r.curve(1, GRAPH_BAR, {1, 2, 3}, {4, 1, 3}, "#a000a0", "south");
        auto* w = dynamic_cast<GfxWindowCharts<OVChart>*>(c.addGraph(&r.graph));
        screentest::expect(w != nullptr, "a bar graph made no chart window");
        if (!w || !screentest::showAndWait(&c)) return;
        QTest::qWait(100);
        const QImage shown = screentest::shot(&c, "chart_window_bars");
        QAbstractSeries* bars = w->qchart()->series().first();
        // Category 1 ("2"): the green bar left of its centre up to 5, the
        // magenta one right of it up to 1.
        const QPoint green = chartPoint(c, w, QPointF(0.85, 2.5), bars);
        const QPoint magenta = chartPoint(c, w, QPointF(1.15, 0.5), bars);
        const QPoint empty = chartPoint(c, w, QPointF(1.15, 2.5), bars);
        screentest::expectPixel(shown, green, QColor("#00a000"), 40);
        screentest::expectPixel(shown, magenta, QColor("#a000a0"), 40);
        screentest::expect(countNear(shown, QRect(empty, QSize(2, 2)), QColor("#a000a0"), 40) == 0,
                           "the magenta bar of category 2 is too tall");
    }
    GraphicsContainer c;
    c.resize(700, 500);
    Record r(1);
    // The halves 1 to 5 and 6 to 30 have medians 3 and 8, and the overall median is 5.5. One and a
    // half times the spread of 5 reaches up to 15.5, so 30 is an outlier and the upper whisker
    // ends at 9. The lower limit of -4.5 leaves that whisker at 1.
    qwtCurve& box = r.curve(0, GRAPH_BOX, {1}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 30}, "#3050d0", "");
    std::strcpy(box.lineColor, "#000000");
    box.lineThick = 2;
    box.lineSymbol = 0;
    box.symbolSize = 6;
    auto* w = dynamic_cast<GfxWindowCharts<OVChart>*>(c.addGraph(&r.graph));
    screentest::expect(w != nullptr, "a box plot made no chart window");
    if (!w || !screentest::showAndWait(&c)) return;
    QTest::qWait(100);
    const QImage shown = screentest::shot(&c, "chart_window_box");
    QAbstractSeries* series = w->qchart()->series().first();
    // Height 4 lies between the lower quartile 3 and the median 5.5, so the pixel shows the fill
    // and not a line.
    screentest::expectPixel(shown, chartPoint(c, w, QPointF(0.15, 4), series), QColor("#3050d0"),
                            40);
    // Looks at a column three pixels high, so a horizontal line that lands one pixel off through
    // rounding is still found. The box's blue fill is too bright in its blue channel to count as
    // dark.
    auto dark = [&](QPointF at) {
        const QPoint p = chartPoint(c, w, at, series);
        return countNear(shown, QRect(p - QPoint(0, 1), QSize(1, 3)), Qt::black, 80) > 0;
    };
    screentest::expect(dark(QPointF(0.15, 5.5)), "no median line at 5.5");
    // Probed beside the centre at x = 0, so that the whisker's end bar is hit and not its vertical
    // stem.
    screentest::expect(dark(QPointF(0.1, 9)), "no upper whisker at 9");
    screentest::expect(dark(QPointF(0.1, 1)), "no lower whisker at 1");
}

// Two groups of boxes with spacing and outliers in two categories: each box
// and its outlier where the spacing puts them, the gaps empty, and after a
// wheel notch the boxes still at their mapped places.
void groupedBoxWindow() {
    GraphicsContainer c;
    c.resize(700, 500);
    Record r(4);
    const char* fills[] = {"#d03030", "#3030d0"};
    for (int k = 0; k < 2; ++k)
        for (int box = 0; box < 2; ++box) {
            // Curves 0 and 1 are the west boxes, 2 and 3 the east ones, for the first and second
            // category in turn. No x values are given, so the place of a box comes from its group
            // and its order.
            qwtCurve& b = r.curve(2 * k + box, GRAPH_BOX, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 20},
                                  fills[k], k == 0 ? "west" : "east");
            std::strcpy(b.lineColor, "#000000");
            b.groupId = int16_t(10 * (k + 1));
            // Two boxes of 0.2 and a gap of 0.1 make 0.5, centred on the category: from -0.25 to
            // -0.05, then from 0.05 to 0.25.
            b.barWidth = 0.2;
            b.boxGroupSpacing = 0.1;
            b.lineSymbol = 1;
            b.symbolSize = 7;
        }
    auto* w = dynamic_cast<GfxWindowCharts<OVChart>*>(c.addGraph(&r.graph));
    screentest::expect(w != nullptr, "a grouped box plot made no chart window");
    if (!w || !screentest::showAndWait(&c)) return;
    QTest::qWait(100);
    QAbstractSeries* series = w->qchart()->series().first();
    // Names the nearest of the two fills and white by the sum of the channel differences, or
    // "other" from 60 upwards. A pixel of (200, 50, 50) is 8 + 2 + 2 = 12 from #d03030 and gets
    // that name. The point must lie inside the picture, as the pixel is read without a bounds
    // check.
    auto fill = [&](const QImage& shown, QPointF at) {
        const QPoint p = chartPoint(c, w, at, series);
        QColor wanted;
        int best = 1 << 30;
        for (const char* name : {"#d03030", "#3030d0", "#ffffff"}) {
            const QColor f(name), got(shown.pixel(p));
            const int d = std::abs(got.red() - f.red()) + std::abs(got.green() - f.green()) +
                          std::abs(got.blue() - f.blue());
            // The comma keeps both assignments under the condition, so the distance and its colour
            // change together.
            if (d < best) best = d, wanted = f;
        }
        return best < 60 ? wanted.name() : QStringLiteral("other");
    };
    auto expectFill = [&](const QImage& shown, QPointF at, const char* wanted, const char* what) {
        const QString got = fill(shown, at);
        // QColor::name() writes lower case hex digits, so the wanted colours have to be spelled
        // that way too.
        screentest::expect(got == QLatin1String(wanted),
                           QStringLiteral("%1: %2 instead of %3").arg(what, got, wanted));
    };
    const QImage shown = screentest::shot(&c, "chart_window_box_groups");
    // Boxes from -0.25 to -0.05 and from 0.05 to 0.25 around each category,
    // quartiles 3 and 8; the outliers at 20 over the boxes' centres.
    for (int category = 0; category < 2; ++category) {
        expectFill(shown, QPointF(category - 0.2, 4), "#d03030", "west box");
        expectFill(shown, QPointF(category + 0.2, 4), "#3030d0", "east box");
        expectFill(shown, QPointF(category, 4), "#ffffff", "gap between the groups");
        expectFill(shown, QPointF(category - 0.3, 4), "#ffffff", "left of the west box");
        expectFill(shown, QPointF(category + 0.3, 4), "#ffffff", "right of the east box");
        // The outlier belongs over the middle of its box: -0.25 to -0.05 gives -0.15, and the east
        // box 0.15.
        const QPoint west = chartPoint(c, w, QPointF(category - 0.15, 20), series);
        const QPoint east = chartPoint(c, w, QPointF(category + 0.15, 20), series);
        screentest::expect(
            countNear(shown, QRect(west - QPoint(2, 2), QSize(5, 5)), QColor("#d03030"), 60) > 4,
            "no west outlier over its box");
        screentest::expect(
            countNear(shown, QRect(east - QPoint(2, 2), QSize(5, 5)), QColor("#3030d0"), 60) > 4,
            "no east outlier over its box");
    }

    auto* y = qobject_cast<QValueAxis*>(w->qchart()->axes(Qt::Vertical).first());
    screentest::expect(y != nullptr, "the box plot has no value axis");
    if (!y) return;
    const double span = y->max() - y->min();
    c.view()->graphicsScene()->setMode(OVGraphicsScene::ZoomPanMode);
    // The wheel turns between the two categories at height 5, the height at which the zoomed boxes
    // are probed afterwards.
    screentest::click(&c, chartPoint(c, w, QPointF(0.5, 5), series), 4);
    screentest::expect(QTest::qWaitFor([&] { return y->max() - y->min() < span * 0.9; }),
                       "a wheel notch did not zoom the box plot");
    QTest::qWait(100);
    const QImage zoomed = screentest::shot(&c, "chart_window_box_groups_zoomed");
    // expectFill maps the data point anew through the zoomed axes, so this passes only if the
    // boxes moved and grew along with the axes.
    expectFill(zoomed, QPointF(0.8, 5), "#d03030", "zoomed west box");
    expectFill(zoomed, QPointF(1.2, 5), "#3030d0", "zoomed east box");
    expectFill(zoomed, QPointF(1.0, 5), "#ffffff", "zoomed gap");
}

// A scatter window: its markers drawn at their points, and a hovered marker
// showing its point's values; leaving it hides the callout.
void scatterWindow() {
    GraphicsContainer c;
    c.resize(700, 500);
    Record r(1);
    qwtCurve& s = r.curve(0, GRAPH_SCATTER, {1, 2, 3, 4, 5}, {1, 4, 2, 5, 3}, "#d02020", "dots");
    s.lineSymbol = 1;
    s.symbolSize = 10;
    s.symbolThick = 0;
    auto* w = dynamic_cast<GfxWindowCharts<OVChart>*>(c.addGraph(&r.graph));
    screentest::expect(w != nullptr, "a scatter graph made no chart window");
    if (!w || !screentest::showAndWait(&c)) return;
    QTest::qWait(100);
    const QImage shown = screentest::shot(&c, "chart_window_scatter");
    QAbstractSeries* series = w->qchart()->series().first();
    for (const QPointF& p : {QPointF(2, 4), QPointF(3, 2), QPointF(4, 5)})
        screentest::expectPixel(shown, chartPoint(c, w, p, series), QColor("#d02020"), 40);
    // (2.5, 3) is halfway between the neighbours (2, 4) and (3, 2), so a line joining the markers
    // would show up here too.
    screentest::expect(countNear(shown,
                                 QRect(chartPoint(c, w, QPointF(2.5, 3), series), QSize(3, 3)),
                                 QColor("#d02020"), 40) == 0,
                       "a marker stands between the points");

    // In the canvas' zoom and pan mode the mouse reaches the chart: two
    // pixels beside the centre of (2, 4) it is still on that marker.
    const QPoint point = chartPoint(c, w, QPointF(2, 4), series) + QPoint(2, 0);
    c.view()->graphicsScene()->setMode(OVGraphicsScene::ZoomPanMode);
    // Comes up to the marker in three moves, from 30 and then 10 pixels away, so the chart sees
    // the mouse enter it from outside.
    for (const QPoint& at : {point + QPoint(30, 30), point + QPoint(10, 10), point})
        xdotool({"mousemove", "--window", QString::number(c.winId()), QString::number(at.x()),
                 QString::number(at.y())});
    Callout* callout = w->item()->callout();
    screentest::expect(QTest::qWaitFor([&] { return callout->isVisible(); }, 3000),
                       "hovering a scatter marker shows no callout");
    // The text must match exactly although the mouse is two pixels off the centre: a scatter's
    // callout tells the marker's own values, where a line's tells those under the mouse.
    screentest::expect(callout->text() == QStringLiteral("X: 2 \nY: 4 "),
                       "the scatter callout says " + callout->text());
    const QPoint away = chartPoint(c, w, QPointF(2.5, 3), series);
    xdotool({"mousemove", "--window", QString::number(c.winId()), QString::number(away.x()),
             QString::number(away.y())});
    screentest::expect(QTest::qWaitFor([&] { return !callout->isVisible(); }, 3000),
                       "leaving the marker does not hide the callout");
}

} // namespace

// The windows are tested one after another, and one that returns early does not keep the next from
// running. The temporary directory holds the PDF and is removed at the end, while the PNG made
// from it goes to the screens directory. The exit code comes from finish().
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    lineWindow(dir);
    barAndBoxWindows();
    groupedBoxWindow();
    scatterWindow();
    return screentest::finish();
}
