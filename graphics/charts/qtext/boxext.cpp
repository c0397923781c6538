/*
 * Works out where grouped boxes and their outliers stand, in category widths, and puts a layer in
 * place of Qt Charts' box items. naturalSpan adds up widths and gaps, groupScale turns the sum
 * into a shrink factor, and boxCentre and drawnBoxWidth apply it for both the layer and
 * layoutOutliers, which keeps markers and boxes aligned. Everything is computed afresh from the
 * chart's current series, so layoutOutliers has to run again after a series joins or a width or
 * spacing changes.
 */
#include "charts/qtext/boxext.h"

#include <QtCore/QPointer>

#include <cmath>
#include <cstring>

#include "charts/qtext/boxoverlayitem.h"
#include "charts/qtext/scatterext.h"

using namespace QtCharts;

namespace {
const char* const SPACING = "boxGroupSpacing";
const char* const OFFSETS = "outlierOffsets";
const char* const OUTLIERS = "outlierSeries";

// The order of this list is the order of the boxes within a category. Hidden series are included,
// so they keep their room.
QList<QBoxPlotSeries*> boxSeries(const QChart* chart) {
    QList<QBoxPlotSeries*> result;
    for (QAbstractSeries* s : chart->series())
        if (auto* box = qobject_cast<QBoxPlotSeries*>(s)) result.append(box);
    return result;
}

// Widths and spacings from graph files may be anything: a negative or
// non-finite one takes no room.
double extent(double value) {
    return std::isfinite(value) && value > 0 ? value : 0.0;
}

// Qt 5's boxWidth() is not const.
double width(const QBoxPlotSeries* series) {
    return extent(const_cast<QBoxPlotSeries*>(series)->boxWidth());
}

double gap(const QBoxPlotSeries* left, const QBoxPlotSeries* right) {
    // Spacings of 0.1 and 0.3 leave a gap of 0.2. A series without the property counts as 0.
    return (extent(BoxExt::boxGroupSpacing(left)) + extent(BoxExt::boxGroupSpacing(right))) / 2;
}

// The width of one category's boxes and gaps before any shrinking.
double naturalSpan(const QList<QBoxPlotSeries*>& all) {
    double span = 0;
    for (int g = 0; g < all.size(); ++g) {
        span += width(all.at(g));
        if (g > 0) span += gap(all.at(g - 1), all.at(g));
    }
    return span;
}
} // namespace

void BoxExt::setBoxGroupSpacing(QBoxPlotSeries* series, double spacing) {
    series->setProperty(SPACING, spacing);
}

double BoxExt::boxGroupSpacing(const QBoxPlotSeries* series) {
    return series->property(SPACING).toDouble();
}

void BoxExt::setOutlierSeries(QBoxSet* set, QScatterSeries* outliers) {
    // The guarded pointer turns null when the scatter series is destroyed, and outlierSeries then
    // returns null. Passing null removes the link.
    set->setProperty(OUTLIERS, QVariant::fromValue(QPointer<QObject>(outliers)));
    // The offsets must be taken before the first layout: layoutOutliers overwrites the series'
    // points with placed positions, which would be wrong as offsets.
    if (outliers) outliers->setProperty(OFFSETS, QVariant::fromValue(ScatterExt::points(outliers)));
}

QScatterSeries* BoxExt::outlierSeries(const QBoxSet* set) {
    return qobject_cast<QScatterSeries*>(set->property(OUTLIERS).value<QPointer<QObject>>().data());
}

QVector<QPointF> BoxExt::outlierOffsets(const QScatterSeries* outliers) {
    return outliers->property(OFFSETS).value<QVector<QPointF>>();
}

double BoxExt::groupScale(const QChart* chart) {
    const double span = naturalSpan(boxSeries(chart));
    // Only shrinks, never widens. A chart without box series has span 0 and gets 1, which also
    // avoids dividing by zero.
    return span > 1.0 ? 1.0 / span : 1.0;
}

// The group is centred on the category's index. Two series of width 0.5 and spacing 0.2 span 1.2;
// their centres lie 0.25 and 0.95 from the left edge, so they stand at index - 0.29 and index +
// 0.29 after scaling, and the boxes just fill the category. The series must be in the chart, or
// the loop runs to the group's right edge.
double BoxExt::boxCentre(const QChart* chart, const QBoxPlotSeries* series, int index) {
    const QList<QBoxPlotSeries*> all = boxSeries(chart);
    const double scale = groupScale(chart);
    // From the left edge of the category's boxes to this series' centre.
    double from = 0;
    for (int g = 0; g < all.size(); ++g) {
        if (g > 0) from += gap(all.at(g - 1), all.at(g));
        if (all.at(g) == series) {
            from += width(series) / 2;
            break;
        }
        from += width(all.at(g));
    }
    return index + (from - naturalSpan(all) / 2) * scale;
}

double BoxExt::drawnBoxWidth(const QChart* chart, const QBoxPlotSeries* series) {
    return width(series) * groupScale(chart);
}

void BoxExt::layoutOutliers(QChart* chart) {
    const double scale = groupScale(chart);
    for (QBoxPlotSeries* series : boxSeries(chart)) {
        const QList<QBoxSet*> sets = series->boxSets();
        for (int i = 0; i < sets.size(); ++i) {
            QScatterSeries* outliers = outlierSeries(sets.at(i));
            if (!outliers) continue;
            const double centre = boxCentre(chart, series, i);
            // Starts from the stored offsets rather than the points now shown, so repeated layouts
            // do not add up. The offsets shrink by the same factor as the boxes.
            QVector<QPointF> points = outlierOffsets(outliers);
            for (QPointF& p : points) p.setX(centre + p.x() * scale);
            ScatterExt::replace(outliers, points);
        }
    }
}

BoxOverlayItem* BoxExt::layer(const QChart* chart, const QBoxPlotSeries* series) {
    for (QGraphicsItem* child : chart->childItems()) {
        auto* item = dynamic_cast<BoxOverlayItem*>(child);
        if (item && item->series() == series) return item;
    }
    return nullptr;
}

void BoxExt::useLayer(QChart* chart, QBoxPlotSeries* series) {
    // Done on both paths, since Qt Charts may have made new box items since the layer was created.
    hideQtBoxes(chart);
    if (BoxOverlayItem* item = layer(chart, series)) {
        item->refresh();
        return;
    }
    new BoxOverlayItem(chart, series);
}

void BoxExt::hideQtBoxes(QChart* chart) {
    // Qt Charts keeps its chart items private; the box plot's item is known
    // by its class name. Every box series of our charts is drawn by the
    // layer, so all of them go.
    QList<QGraphicsItem*> pending = chart->childItems();
    while (!pending.isEmpty()) {
        // Walks the whole item tree with a list instead of recursion. The children of a hidden
        // item need no visit, because hiding a parent hides them too.
        QGraphicsItem* item = pending.takeLast();
        QGraphicsObject* object = item->toGraphicsObject();
        if (object &&
            std::strcmp(object->metaObject()->className(), "QtCharts::BoxPlotChartItem") == 0)
            object->setVisible(false);
        else
            pending += item->childItems();
    }
}
