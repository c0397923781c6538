/*
 * Turns the current curve record into pens, brushes and symbol drawings, which a series and its
 * legend markers then use. Colours and widths start in defaultPen and defaultBrush;
 * defaultSymbolPen builds on the former, and both symbolImage (a pixel texture) and symbolPicture
 * (a recorded vector drawing) pass the results to drawSymbol. The styling methods read the curve
 * record directly, so setCurve has to come before them, while the axis lookups return null without
 * a curve or chart. setSeries comes last: it hands over the finished series and then styles and
 * filters its legend markers.
 */
#include "charts/abstractchartsseries.h"

#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <functional>

#include "canvasbase/graphicsutil.h"
#include "charts/chartsaxismanager.h"
#include "charts/chartsaxisx.h"
#include "charts/chartsaxisy.h"
#include "charts/chartsmanager.h"
#include "charts/qtext/legendext.h"
#include "charts/qtext/seriesext.h"

using namespace QtCharts;

namespace {

const QColor FALLBACK_COLOR(Qt::black);

// A triangle corner may not touch the image's edge: 0 becomes 1, S becomes S - 1.
qreal inside(qreal v, int s) {
    // With a pen width of 0, corners fall exactly on 0 or s: for s = 10 they move to 1 and 9,
    // while a corner at 0.5 stays.
    if (v == 0.0) return 1.0;
    if (v == qreal(s)) return s - 1.0;
    return v;
}

void drawPolygon(QPainter* p, const QVector<QPointF>& points) {
    p->drawPolygon(points.constData(), points.size(), Qt::OddEvenFill);
}

// The painter's pen is read-only, so a changed copy is set back. The join stays in force for
// whatever is drawn next.
void setMiter(QPainter* p) {
    QPen pen = p->pen();
    pen.setJoinStyle(Qt::MiterJoin);
    p->setPen(pen);
}

// The default square cap reaches half the pen width past each end, which matters for lines running
// from edge to edge. Pens of width 0 or 1 keep their cap.
void setFlatCaps(QPainter* p, int w) {
    if (w <= 1) return;
    QPen pen = p->pen();
    pen.setCapStyle(Qt::FlatCap);
    p->setPen(pen);
}

} // namespace

AbstractChartsSeries::AbstractChartsSeries(SeriesType type) : m_type(type) {}

void AbstractChartsSeries::setSeries(QAbstractSeries* series) {
    m_series = series;
    // Legend markers exist only once the series is in the chart, so this request must be handled
    // before the markers are looked up below.
    emit requestAddSeries();
    if (m_chart && series)
        for (QLegendMarker* marker : m_chart->chart()->legend()->markers(series))
            applyMarkerStyle(marker);
    updateLegendMarkerVisibility();
}

AbstractChartsAxis* AbstractChartsSeries::xAxis() const {
    if (!m_chart || !m_curve) return nullptr;
    return m_chart->axisManager()->axisX(GraphicsUtil::curveAlignmentX(m_curve));
}

AbstractChartsAxis* AbstractChartsSeries::yAxis() const {
    if (!m_chart || !m_curve) return nullptr;
    return m_chart->axisManager()->axisY(GraphicsUtil::curveAlignmentY(m_curve));
}

qint64 AbstractChartsSeries::msecsToEpoch(int units) const {
    // The cast gives null both for no axis and for another axis type, so either case returns 0.
    auto* x = qobject_cast<ChartsAxisX*>(xAxis());
    if (!x) return 0;
    return GraphicsUtil::msecsToEpoch(units, x->range().minValue(), x->timeSeriesUnit());
}

QPen AbstractChartsSeries::defaultPen() const {
    QPen pen;
    const QColor fill = GraphicsUtil::getColor(m_curve->fillColor, FALLBACK_COLOR);
    pen.setColor(GraphicsUtil::getColor(m_curve->lineColor, fill));
    const int width = GraphicsUtil::drawnWidth(int(m_curve->lineThick));
    pen.setWidth(width);
    // A QPen of width 0 still draws a one-pixel line, so a zero width needs NoPen to hide it. A
    // negative line style becomes 0, which is also NoPen.
    if (width != 0)
        pen.setStyle(Qt::PenStyle(m_curve->lineStyle < 0 ? 0 : m_curve->lineStyle));
    else
        pen.setStyle(Qt::NoPen);
    return pen;
}

QPen AbstractChartsSeries::defaultSymbolPen() const {
    QPen pen = defaultPen();
    // The outline is solid even for a dashed line; only colour and width can come from the line.
    pen.setStyle(Qt::SolidLine);
    pen.setColor(GraphicsUtil::getColor(m_curve->symbolLineColor, pen.color()));
    // A negative outline width follows the line's.
    if (m_curve->symbolThick < 0) return pen;
    const int width = GraphicsUtil::drawnWidth(int(m_curve->symbolThick));
    pen.setWidth(width);
    if (width == 0) pen.setStyle(Qt::NoPen);
    return pen;
}

QBrush AbstractChartsSeries::defaultBrush() const {
    // Pattern 0 means no fill. Otherwise the fill colour falls back to the line colour, the
    // reverse of defaultPen, so a curve with just one colour uses it for both.
    if (m_curve->fillPattern == 0) return QBrush();
    const QColor line = GraphicsUtil::getColor(m_curve->lineColor, FALLBACK_COLOR);
    QColor c = GraphicsUtil::getColor(m_curve->fillColor, line);
    c.setAlpha(std::clamp(GraphicsUtil::calculateOpacity(m_curve->fillOpacity), 0, 255));
    return QBrush(c, Qt::BrushStyle(m_curve->fillPattern < 0 ? 0 : m_curve->fillPattern));
}

int AbstractChartsSeries::fillPattern() const {
    return m_curve->fillPattern;
}

int AbstractChartsSeries::symbolSize() const {
    // A record value of 0 gives a side of 5; -5 or less gives 0, for which no symbol is drawn.
    return std::clamp(m_curve->symbolSize + 5, 0, GraphicsUtil::MAX_LINE_SIZE + 5);
}

QBrush AbstractChartsSeries::symbolImage(bool legend) const {
    int s = symbolSize();
    if (legend) {
        const QFont font = m_chart ? m_chart->chart()->legend()->font() : QFont();
        // Legend pictures follow the legend font, not the curve's symbol size: a font height of 17
        // gives 8 + 10 = 18.
        s = QFontMetrics(font).height() / 2 + 10;
    }
    if (s <= 0) return QBrush();
    const qreal r = qApp ? qApp->devicePixelRatio() : 1.0;
    // The image holds device pixels while painting stays in logical units: s = 10 at ratio 2 makes
    // 20 by 20 pixels, still drawn as 0 to 10.
    QImage image(int(s * r), int(s * r), QImage::Format_ARGB32);
    image.setDevicePixelRatio(r);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen symbolPen = defaultSymbolPen();
    const int t = m_curve->graphType;
    if (legend) {
        if (GraphicsUtil::FILLABLE_GRAPH_TYPES.contains(t)) return QBrush(image);
        // Scatter entries show the symbol alone, without a line behind it.
        if (t != GRAPH_SCATTER) {
            QPen line = defaultPen();
            bool ok = false;
            const int width = qEnvironmentVariableIntValue("ORVIK_LEGEND_LINE_WIDTH", &ok);
            // The environment variable overrides the curve's width only if it holds a positive
            // integer.
            if (ok && width > 0) line.setWidth(width);
            painter.setPen(line);
            painter.drawLine(QPointF(0, s / 2), QPointF(s, s / 2));
        }
        if (t == GRAPH_VERTICAL_SPAN_LINE || t == GRAPH_HORIZONTAL_SPAN_LINE) return QBrush(image);
    }
    painter.setPen(symbolPen);
    painter.setBrush(defaultBrush());
    drawSymbol(&painter, m_curve->lineSymbol, s, symbolPen.width());
    painter.end();
    return QBrush(image);
}

void AbstractChartsSeries::setSymbolStyle(QXYSeries* line) const {
    // Without a symbol the series keeps its own brush and gets no symbol properties.
    if (m_curve->lineSymbol < 0) return;
    line->setBrush(symbolImage(false));
    setSymbolProperties(line);
}

void AbstractChartsSeries::setSymbolProperties(QXYSeries* line) const {
    const qwtCurve* c = m_curve;
    line->setProperty("orvikSymbolType", int(c->lineSymbol));
    const QColor lineColor = GraphicsUtil::getColor(c->lineColor, Qt::black);
    QColor fill = GraphicsUtil::getColor(c->fillColor, lineColor);
    // The colour is stored even when the pattern is 0, where defaultBrush would return an empty
    // brush without it.
    fill.setAlpha(std::clamp(GraphicsUtil::calculateOpacity(c->fillOpacity), 0, 255));
    line->setProperty("orvikFillColor", fill);
    line->setProperty("orvikFillPattern", int(c->fillPattern));
    line->setProperty("orvikSymbolPen", defaultSymbolPen());
}

void AbstractChartsSeries::drawSymbols(QXYSeries* line) const {
    const QPicture symbol = symbolPicture();
    if (!symbol.isNull()) SeriesExt::setPointSymbol(m_chart->chart(), line, symbol, symbolSize());
}

QPicture AbstractChartsSeries::symbolPicture() const {
    const int symbol = m_curve->lineSymbol;
    const int s = symbolSize();
    // drawSymbol knows kinds 0 to 14; any other would record an empty drawing, so a null picture
    // tells drawSymbols to skip the series.
    if (symbol < 0 || symbol > 14 || s <= 0) return QPicture();
    QPicture picture;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen pen = defaultSymbolPen();
    painter.setPen(pen);
    painter.setBrush(defaultBrush());
    drawSymbol(&painter, symbol, s, pen.width());
    // The recording is complete only after the painter ends, so this must precede the return.
    painter.end();
    return picture;
}

void AbstractChartsSeries::drawSymbol(QPainter* p, int symbol, int s, int w) {
    const qreal h = s / 2.0;
    const qreal S = s;
    auto tri = [&](std::initializer_list<QPointF> pts) {
        QVector<QPointF> v;
        for (QPointF q : pts) v.append(QPointF(inside(q.x(), s), inside(q.y(), s)));
        setMiter(p);
        drawPolygon(p, v);
    };
    // Coordinates are cut to whole pixels: for s = 9 the centre 4.5 becomes 4.
    auto plainLine = [&](qreal x1, qreal y1, qreal x2, qreal y2) {
        p->drawLine(QPoint(int(x1), int(y1)), QPoint(int(x2), int(y2)));
    };
    auto withoutAntialiasing = [&](const std::function<void()>& draw) {
        const bool had = p->testRenderHint(QPainter::Antialiasing);
        p->setRenderHint(QPainter::Antialiasing, false);
        draw();
        p->setRenderHint(QPainter::Antialiasing, had);
    };
    switch (symbol) {
    case 0:
        // A QRect from two corners includes both: s = 10 and w = 1 give 1 to 8, a width of 8,
        // leaving a margin of w on each side.
        p->drawEllipse(QRect(QPoint(w, w), QPoint(s - 1 - w, s - 1 - w)));
        break;
    case 1:
        setMiter(p);
        p->drawRect(QRect(QPoint(w, w), QPoint(s - 1 - w, s - 1 - w)));
        break;
    case 2:
        setMiter(p);
        drawPolygon(p, {QPointF(h, w), QPointF(S - w, h), QPointF(h, S - w), QPointF(w, h)});
        break;
    case 3:
    case 5:
        tri({QPointF(w, S - w), QPointF(h, w), QPointF(S - w, S - w)});
        break;
    case 4:
        tri({QPointF(w, w), QPointF(h, S - w), QPointF(S - w, w)});
        break;
    case 6:
        tri({QPointF(S - w, w), QPointF(w, h), QPointF(S - w, S - w)});
        break;
    case 7:
        tri({QPointF(w, w), QPointF(S - w, h), QPointF(w, S - w)});
        break;
    case 8:
        setFlatCaps(p, w);
        // Horizontal and vertical strokes stay sharp without smoothing; the diagonal cross below
        // keeps it.
        withoutAntialiasing([&] {
            plainLine(0, h, S, h);
            plainLine(h, 0, h, S);
        });
        break;
    case 9:
        setFlatCaps(p, w);
        plainLine(0, 0, S, S);
        plainLine(0, S, S, 0);
        break;
    case 10:
        setFlatCaps(p, w);
        withoutAntialiasing([&] { plainLine(0, h, S, h); });
        break;
    case 11:
        setFlatCaps(p, w);
        withoutAntialiasing([&] { plainLine(h, 0, h, S); });
        break;
    case 12: {
        // The factor is 1 - 1/√2, which makes the diagonals as long as the upright arms before
        // rounding: for s = 10, k is about 1.46, and 3.54 * √2 is the half length 5.
        const qreal k = h * 0.2928932188134524;
        setMiter(p);
        plainLine(k, k, S - k, S - k);
        plainLine(k, S - k, S - k, k);
        plainLine(h, 0, h, S);
        plainLine(0, h, S, h);
        break;
    }
    case 13: {
        const qreal q = S / 4.0;
        // A six-pointed star, clockwise from the top; 0.866025 is √3/2. For s = 12, t is about
        // 1.73, so the side points lie 5.2 from the centre at heights 3 and 9.
        const qreal t = h * 0.866025 / 3.0;
        setMiter(p);
        setFlatCaps(p, w);
        drawPolygon(p, {QPointF(h, 0), QPointF(h + t, q), QPointF(h + 3 * t, q),
                        QPointF(h + 2 * t, 2 * q), QPointF(h + 3 * t, 3 * q), QPointF(h + t, 3 * q),
                        QPointF(h, S), QPointF(h - t, 3 * q), QPointF(h - 3 * t, 3 * q),
                        QPointF(h - 2 * t, 2 * q), QPointF(h - 3 * t, q), QPointF(h - t, q)});
        break;
    }
    case 14: {
        // Shrinking by w leaves half a pen width at top and bottom: for s = 12 and w = 2, a is
        // 2.5, the top corner is at 1 and the stroke's half width of 1 fills the rest.
        const qreal a = (S - w) / 4.0;
        const qreal e = (S - w) * 0.866025 / 2.0;
        drawPolygon(p, {QPointF(h, h - 2 * a), QPointF(h + e, h - a), QPointF(h + e, h + a),
                        QPointF(h, h + 2 * a), QPointF(h - e, h + a), QPointF(h - e, h - a)});
        break;
    }
    default:
        break;
    }
}

void AbstractChartsSeries::applyMarkerStyle(QLegendMarker* marker) {
    if (GraphicsUtil::FILLABLE_GRAPH_TYPES.contains(m_curve->graphType)) {
        marker->setPen(defaultPen());
        marker->setBrush(defaultBrush());
        return;
    }
    // A pen with an empty brush paints nothing, so the picture gets no frame.
    marker->setPen(QPen(QBrush(), 0.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    marker->setBrush(symbolImage(true));
}

void AbstractChartsSeries::updateLegendMarkerVisibility() {
    if (!m_chart) return;
    // Without a series of its own (a bar set that joined a series) every
    // marker of the chart is looked at.
    QLegend* legend = m_chart->chart()->legend();
    // An empty label hides its marker, so a series without a name takes no legend entry.
    for (QLegendMarker* marker : m_series ? legend->markers(m_series) : legend->markers())
        marker->setVisible(!marker->label().isEmpty());
    LegendExt::refreshEntries(legend);
}
