/*
 * Keeps a line label and error pairs in two places: as dynamic properties of the series, which the
 * getters read back, and in an overlay item that draws them. That item is looked up among the
 * chart's child items and made on first use, so the chart's item tree is the only record of which
 * series has one.
 */
#include "charts/qtext/seriesext.h"

#include "charts/qtext/seriesoverlayitem.h"

using QtCharts::QChart;
using QtCharts::QXYSeries;

namespace {
const char* const LINE_LABEL = "lineLabel";
const char* const STANDARD_ERROR = "standardError";
} // namespace

SeriesOverlayItem* SeriesExt::overlay(const QChart* chart, const QXYSeries* series) {
    for (QGraphicsItem* child : chart->childItems()) {
        auto* item = dynamic_cast<SeriesOverlayItem*>(child);
        if (item && item->series() == series) return item;
    }
    return nullptr;
}

// The new item takes the chart as its parent, so the chart owns it and the next overlay() call
// finds it instead of stacking a second one.
SeriesOverlayItem* SeriesExt::ensureOverlay(QChart* chart, QXYSeries* series) {
    SeriesOverlayItem* item = overlay(chart, series);
    return item ? item : new SeriesOverlayItem(chart, series);
}

void SeriesExt::setLineLabel(QChart* chart, QXYSeries* series, const QString& label) {
    series->setProperty(LINE_LABEL, label);
    ensureOverlay(chart, series)->setLabel(label);
}

QString SeriesExt::lineLabel(const QXYSeries* series) {
    return series->property(LINE_LABEL).toString();
}

void SeriesExt::setStandardError(QChart* chart, QXYSeries* series, const QVector<QPointF>& errors) {
    series->setProperty(STANDARD_ERROR, QVariant::fromValue(errors));
    ensureOverlay(chart, series)->setErrors(errors);
}

QVector<QPointF> SeriesExt::standardError(const QXYSeries* series) {
    return series->property(STANDARD_ERROR).value<QVector<QPointF>>();
}

// Unlike the label and the errors, the symbol is held by the overlay alone and not as a property.
void SeriesExt::setPointSymbol(QChart* chart, QXYSeries* series, const QPicture& symbol,
                               qreal side) {
    ensureOverlay(chart, series)->setSymbol(symbol, side);
}
