// The short-lived wrapper that turns one curve record into Qt Charts series:
// the pen, brush and symbol every series takes from its curve, the symbol
// pictures, and the styling of the series' legend markers.
#pragma once

#include <QtCharts/QAbstractSeries>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QXYSeries>
#include <QtCore/QObject>
#include <QtGui/QBrush>
#include <QtGui/QPen>
#include <QtGui/QPicture>

#include "graph_records.h"

class AbstractChartsAxis;
class ChartsManager;

class AbstractChartsSeries : public QObject {
    Q_OBJECT

  public:
    enum SeriesType {
        AreaSeries = 0,
        BarSeries = 4,
        BoxSeries = 5,
        ScatterSeries = 7,
        XYSeries = 8,
        ContourSeries = 9,
        SpanningBarSeries = 10,
        HorizontalSpanningBarSeries = 11,
        PolarSeries = 12
    };
    Q_ENUM(SeriesType)

    explicit AbstractChartsSeries(SeriesType type);

    SeriesType seriesType() const { return m_type; }
    void setCurve(const qwtCurve* curve) { m_curve = curve; }
    const qwtCurve* curve() const { return m_curve; }
    void setChart(ChartsManager* chart) { m_chart = chart; }
    ChartsManager* chart() const { return m_chart; }

    virtual QtCharts::QAbstractSeries* series() const { return m_series; }
    virtual void process() = 0;

    // Puts a finished series into the chart and styles its legend entries.
    void setSeries(QtCharts::QAbstractSeries* series);
    AbstractChartsAxis* xAxis() const;
    AbstractChartsAxis* yAxis() const;
    // The x axis' lower bound advanced by `units` of its time unit.
    qint64 msecsToEpoch(int units) const;

    QPen defaultPen() const;
    QPen defaultSymbolPen() const;
    QBrush defaultBrush() const;
    int fillPattern() const;
    int symbolSize() const;
    // A texture brush of the curve's symbol; with `legend`, the legend
    // entry's picture (a short line with the symbol on it).
    QBrush symbolImage(bool legend) const;
    // Draws symbol `symbol` into a square of side s with the painter's pen
    // and brush; `w` is the pen width.
    static void drawSymbol(QPainter* painter, int symbol, int s, int w);
    // The curve's symbol as a vector picture in a square of symbolSize(),
    // with its pen and fill; null when the curve has none.
    QPicture symbolPicture() const;
    // Gives a line the curve's symbol settings (brush, kind, fill, pen),
    // when the curve has a symbol; drawSymbols then puts the symbol on
    // every point of the line once it is in the chart.
    void setSymbolStyle(QtCharts::QXYSeries* line) const;
    // The symbol's kind, fill, fill pattern and pen as the series' dynamic
    // properties, which the symbol drawing reads.
    void setSymbolProperties(QtCharts::QXYSeries* line) const;
    void drawSymbols(QtCharts::QXYSeries* line) const;

    void applyMarkerStyle(QtCharts::QLegendMarker* marker);
    void updateLegendMarkerVisibility();

  signals:
    void requestAddSeries();

  private:
    SeriesType m_type;
    QtCharts::QAbstractSeries* m_series = nullptr;
    const qwtCurve* m_curve = nullptr;
    ChartsManager* m_chart = nullptr;
};
