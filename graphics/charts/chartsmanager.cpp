/*
 * Loads graph records into a Qt chart and later applies single settings to it. loadGraph empties
 * the chart and hands the curves to addCurves, which creates the axes, then the series, and then
 * settles the value ranges. applySetting tries a field as an axis setting first, then as a chart
 * or legend setting, and repaints. The two managers and the range calculator belong to this
 * object, while the chart and the graph record are merely pointed to and have to outlive their use
 * here.
 */
#include "charts/chartsmanager.h"

#include <QtCharts/QLegend>
#include <QtCharts/QValueAxis>
#include <QtWidgets/QGraphicsLayout>

#include <cmath>

#include "canvasbase/graphicsutil.h"
#include "charts/chartsaxismanager.h"
#include "charts/chartsseriesmanager.h"
#include "charts/qtext/cornerlabels.h"
#include "charts/qtext/axisext.h"
#include "charts/qtext/chartext.h"
#include "charts/qtext/legendext.h"
#include "preferences/graphpreferencesdata.h"
#include "properties/fonttext.h"

using namespace QtCharts;
using Field = GraphSettings::GraphSettingsField;

namespace {

// Qt reads an eight-digit colour alpha first: #80FF0000 is red with alpha 128. Text it cannot read
// leaves the colour invalid.
QColor colorOf(const QVariant& value) {
    QColor c;
    c.setNamedColor(value.toString());
    return c;
}

QFont fontOf(const QVariant& value) {
    return fontFromText(value.toString(), QFont());
}

// A width of 1e-12 or less draws no line.
QPen withWidth(QPen pen, double width) {
    // The threshold is compared with the width after drawnWidth, so the decision to draw no line
    // rests on what would really be drawn.
    width = GraphicsUtil::drawnWidth(width);
    pen.setWidthF(width);
    if (width <= GraphicsUtil::TOLERANCE) pen.setStyle(Qt::NoPen);
    return pen;
}

QPen withStyle(QPen pen, const QVariant& value) {
    pen.setStyle(Qt::PenStyle(value.toInt()));
    return pen;
}

QPen withColor(QPen pen, const QVariant& value) {
    pen.setColor(colorOf(value));
    return pen;
}

// The X field numbers and the Y field numbers of the same axis setting lie
// 20 apart (25-41 and 45-61); the range fields are 115-118.
constexpr int Y_OFFSET = Field::YAxisLabel - Field::XAxisLabel;

} // namespace

ChartsManager::ChartsManager(QChart* chart)
    : m_seriesManager(new ChartsSeriesManager(this)), m_axisManager(new ChartsAxisManager(this)),
      m_rangeCalculator(new RangeCalculator), m_chart(chart) {
    // An inherited member, so it is set in the body and not in the initializer list.
    m_legendVisible = false;
    m_chart->setMargins(QMargins(0, 0, 0, 0));
    m_chart->setBackgroundRoundness(0.0);
    m_chart->layout()->setContentsMargins(0.0, 0.0, 0.0, 0.0);
}

// The chart is still used here. A class that derives from a Qt chart and from this class therefore
// has to name the Qt chart first, since bases are destroyed in reverse order. The managers go last
// because clearSeries and clearAxes work through them.
ChartsManager::~ChartsManager() {
    m_chart->removeAllSeries();
    clearSeries();
    clearAxes();
    m_rangeCalculator.reset();
    delete m_axisManager;
    delete m_seriesManager;
}

QRectF ChartsManager::graphArea() {
    return m_chart->plotArea();
}

int ChartsManager::graphCount(int graphType) {
    // A negative type counts the series of all types. Curves whose type has no wrapper were never
    // recorded and do not count.
    if (graphType < 0) return m_seriesManager->allSeries(ChartsSeriesManager::GraphTypeKey).size();
    return m_seriesManager->allSeries(graphType, ChartsSeriesManager::GraphTypeKey).size();
}

QLegend* ChartsManager::graphLegend() {
    return m_chart->legend();
}

void ChartsManager::loadGraph(const qwtGraph* graph) {
    // The recorded pointers are dropped before removeAllSeries deletes the series they point to,
    // and the axes go once no series uses them. A null graph or one without curves leaves the
    // chart empty, as addCurves returns at once on an empty list.
    clearSeries();
    m_rangeCalculator->clear();
    m_chart->removeAllSeries();
    clearAxes();
    QList<const qwtCurve*> curves;
    if (graph && graph->curves)
        for (int i = 0; i < graph->curveCount; ++i) curves.append(&graph->curves[i]);
    addCurves(graph, curves);
}

void ChartsManager::addCurves(const qwtGraph* graph, const QList<const qwtCurve*>& curves) {
    if (curves.isEmpty() || !graph) return;
    m_graph = graph;
    // Axes come before series because the wrappers consult them while they process a curve:
    // scatter points depend on the type of the x axis, polar angles on the range of a fixed angle
    // axis.
    m_axisManager->updateAxes(graph);
    // The new values are gathered in a calculator of their own, so that curves can be added to a
    // filled chart and merged with the ranges already held.
    RangeCalculator batch(graph);
    m_axisManager->modifyRange(batch, false);

    for (const qwtCurve* curve : curves) {
        // Once true this stays true, so an unnamed curve after a named one does not take the
        // legend away.
        if (!m_legendVisible)
            m_legendVisible = !GraphPreferencesData::fromEncoding(curve->legText).isEmpty() ||
                              curve->graphType == GRAPH_CONTOUR;
        m_seriesManager->addSeries(curve);
    }
    // Has to come before updateRange, which walks the bar sets of each series and would miss sets
    // not yet appended.
    m_seriesManager->appendDeferredBarSets();

    // Stacked bars can reach beyond each single value, so their sums enter the batch before it is
    // merged. The axes are then set again from the merged ranges, which also cover curves added
    // earlier.
    m_seriesManager->updateRange(batch);
    m_rangeCalculator->merge(batch);
    // Qt attaches an axis to a series only when both are already on the chart.
    m_seriesManager->attachSeriesAxes();
    m_axisManager->modifyRange(*m_rangeCalculator, false);
    LegendExt::applyLabelInterpreter(m_chart->legend());

    if (curves.first()->graphType == GRAPH_POLAR) return;
    CornerLabels::attach(m_chart);
    // A side without an axis gets a bare one from 0 to 1 with no grid or labels. It is added to
    // the chart but not to the axis manager, which is how applyAxisSetting tells it from a real
    // axis. On a later call chartAxis finds it, so none is added twice.
    for (Qt::Alignment a : GraphicsUtil::ALL_AXIS_ALIGNMENTS) {
        if (chartAxis(a)) continue;
        auto* placeholder = new QValueAxis;
        placeholder->setRange(0.0, 1.0);
        placeholder->setGridLineVisible(false);
        placeholder->setMinorGridLineVisible(false);
        placeholder->setLabelsVisible(false);
        m_chart->addAxis(placeholder, a);
    }
}

void ChartsManager::applySetting(Field field, const QVariant& value, const int& index) {
    if (field > Field::YAxisRangeMax) {
        repaint();
        return;
    }
    if (!applyAxisSetting(field, value, index)) applyChartSetting(field, value);
    repaint();
}

void ChartsManager::applyChartSetting(Field field, const QVariant& value) {
    QLegend* legend = m_chart->legend();
    switch (field) {
    case Field::GeneralBGColor: {
        const QColor c = colorOf(value);
        // A fully transparent colour switches the background off instead of painting it.
        m_chart->setBackgroundVisible(c.alpha() > 0);
        m_chart->setBackgroundBrush(QBrush(c));
        handleBackgroundChanged(c);
        break;
    }
    case Field::TitleCaption:
        ChartExt::setTitle(m_chart, value.toString());
        break;
    case Field::TitleFont:
        m_chart->setTitleFont(fontOf(value));
        break;
    case Field::TitleColor:
        m_chart->setTitleBrush(QBrush(colorOf(value)));
        break;
    case Field::TitleInterpreter:
        ChartExt::setTitleInterpreter(m_chart, value.toInt());
        break;
    case Field::LegendEnabled:
        legend->setVisible(value.toBool());
        break;
    case Field::LegendFont:
        legend->setFont(fontOf(value));
        break;
    case Field::LegendColor:
        legend->setLabelColor(colorOf(value));
        break;
    case Field::LegendBGColor: {
        QColor c = colorOf(value);
        // Colour and opacity are separate settings that share one QColor. This case keeps the
        // alpha and LegendOpacity keeps the colour, so the two may arrive in either order.
        c.setAlpha(legend->color().alpha());
        legend->setColor(c);
        break;
    }
    case Field::LegendOpacity: {
        const int p = value.toInt();
        QColor c = legend->color();
        c.setAlpha(GraphicsUtil::calculateOpacity(p));
        legend->setColor(c);
        legend->setBackgroundVisible(p != 0);
        break;
    }
    case Field::LegendOrientation:
        legend->setAlignment(value.toInt() != 0 ? Qt::AlignTop : Qt::AlignLeft);
        break;
    case Field::LegendInterpreter:
        LegendExt::setLabelInterpreter(legend, value.toInt());
        break;
    case Field::LegendBorderStyle:
        legend->setPen(withStyle(legend->pen(), value));
        break;
    case Field::LegendBorderColor:
        legend->setBorderColor(colorOf(value));
        break;
    case Field::LegendBorderWidth: {
        QPen pen = legend->pen();
        pen.setWidthF(GraphicsUtil::drawnWidth(value.toDouble()));
        legend->setPen(pen);
        break;
    }
    case Field::LegendTitleCaption:
        LegendExt::setTitle(legend, value.toString());
        break;
    case Field::LegendTitleFont:
        LegendExt::setTitleFont(legend, fontOf(value));
        break;
    case Field::LegendTitleColor:
        LegendExt::setTitleBrush(legend, QBrush(colorOf(value)));
        break;
    case Field::LegendTitleInterpreter:
        LegendExt::setTitleInterpreter(legend, value.toInt());
        break;
    default:
        break;
    }
}

bool ChartsManager::applyAxisSetting(Field field, const QVariant& value, int index) {
    // Y fields are brought down to their X numbers so that one switch serves both sides: 45
    // becomes 25. The range fields lie only two apart, so 117 becomes 115.
    bool xSide;
    int base; // the field as its X number
    if (field >= Field::XAxisLabel && field <= Field::XAxisMinorGridLineColor) {
        xSide = true;
        base = field;
    } else if (field >= Field::YAxisLabel && field <= Field::YAxisMinorGridLineColor) {
        xSide = false;
        base = field - Y_OFFSET;
    } else if (field >= Field::XAxisRangeMin && field <= Field::YAxisRangeMax) {
        xSide = field <= Field::XAxisRangeMax;
        base = xSide ? field : field - 2;
    } else {
        return false;
    }

    // Only two axes per side: another index names no axis.
    if (index != 0 && index != 1) return true;
    const Qt::Alignment a =
        (xSide ? GraphicsUtil::X_AXIS_ALIGNMENTS : GraphicsUtil::Y_AXIS_ALIGNMENTS).at(index);
    QAbstractAxis* axis = chartAxis(a);
    // The field was an axis field even though no axis stands there; true keeps applySetting from
    // trying it as a chart setting.
    if (!axis) return true;
    // Null for a placeholder axis, which exists on the chart alone. The cases below use this to
    // keep its title, grid, labels and ticks away.
    AbstractChartsAxis* known = m_axisManager->axis(a);
    const bool ticks = known && known->tickCount() != 0;

    switch (base) {
    case Field::XAxisLabel:
        AxisExt::setTitleText(axis, known ? value.toString() : QString());
        break;
    case Field::XAxisEnabled:
        // On an axis the manager knows, 1 and 2 show the same parts. They differ on a placeholder:
        // 1 hides its line, 2 draws it. 0 hides everything on both.
        if (value.toInt() == 1) {
            axis->setGridLineVisible(known);
            axis->setMinorGridLineVisible(known);
            axis->setLineVisible(known);
            axis->setLabelsVisible(known && ticks);
        } else {
            const bool e = value.toBool();
            axis->setGridLineVisible(known && e);
            axis->setMinorGridLineVisible(known && e);
            axis->setLabelsVisible(known && e && ticks);
            axis->setLineVisible(e);
        }
        break;
    case Field::XAxisLabelFont:
        axis->setTitleFont(fontOf(value));
        break;
    case Field::XAxisLabelColor:
        axis->setTitleBrush(QBrush(colorOf(value)));
        break;
    case Field::XAxisLabelInterpreter:
        AxisExt::setTitleInterpreter(axis, value.toInt());
        break;
    case Field::XAxisNumberFont: {
        QFont f = fontOf(value);
        // Depends on the visibility at this moment, so the enabled setting has to be applied
        // before the number font.
        if (!axis->labelsVisible()) f.setPointSize(1);
        axis->setLabelsFont(f);
        break;
    }
    case Field::XAxisNumberColor:
        axis->setLabelsColor(colorOf(value));
        break;
    case Field::XAxisLineStyle:
        axis->setLinePen(withStyle(axis->linePen(), value));
        break;
    case Field::XAxisLineWidth:
        axis->setLinePen(withWidth(axis->linePen(), value.toDouble()));
        break;
    case Field::XAxisLineColor:
        axis->setLinePen(withColor(axis->linePen(), value));
        break;
    case Field::XAxisLineTicksDisplay:
        AxisExt::setTicksPosition(axis, known && ticks ? value.toInt() : AxisExt::TicksHidden);
        break;
    case Field::XAxisGridLineStyle:
        axis->setGridLinePen(withStyle(axis->gridLinePen(), value));
        break;
    case Field::XAxisGridLineWidth:
        axis->setGridLinePen(withWidth(axis->gridLinePen(), value.toDouble()));
        break;
    case Field::XAxisGridLineColor:
        axis->setGridLinePen(withColor(axis->gridLinePen(), value));
        break;
    case Field::XAxisMinorGridLineStyle:
        axis->setMinorGridLinePen(withStyle(axis->minorGridLinePen(), value));
        break;
    case Field::XAxisMinorGridLineWidth:
        axis->setMinorGridLinePen(withWidth(axis->minorGridLinePen(), value.toDouble()));
        break;
    case Field::XAxisMinorGridLineColor:
        axis->setMinorGridLinePen(withColor(axis->minorGridLinePen(), value));
        break;
    case Field::XAxisRangeMin:
    case Field::XAxisRangeMax: {
        const bool isMin = base == Field::XAxisRangeMin;
        // The axis wants both limits at once, so the other one comes from the calculator, and the
        // new one is stored there for the next call. With 0 to 10 held, a minimum of 5 sets 5 to
        // 10, and a maximum of 20 after it sets 5 to 20. Without a known axis the limit is just
        // stored.
        const Range held = xSide ? m_rangeCalculator->x(a) : m_rangeCalculator->y(a);
        if (known) {
            if (isMin)
                known->setRange(value, held.maxValue());
            else
                known->setRange(held.minValue(), value);
        }
        Range& stored = xSide ? m_rangeCalculator->rx(a) : m_rangeCalculator->ry(a);
        if (isMin)
            stored.setMin(value.toDouble(), -1);
        else
            stored.setMax(value.toDouble(), -1);
        break;
    }
    default:
        break;
    }
    return true;
}

void ChartsManager::repaint() {
    m_chart->update();
}

QPointF ChartsManager::dataPointPos(const QPointF& point, const QPair<int, int>& axes,
                                    const QPair<int, int>& formats) {
    return m_seriesManager->dataPointPos(point, axes, formats);
}

void ChartsManager::addChartAxis(QAbstractAxis* axis, Qt::Alignment alignment) {
    m_chart->addAxis(axis, alignment);
    AxisExt::attach(m_chart, axis);
}

// Called by the series manager for scatter and XY series right after they join the chart; a
// derived chart overrides it to react.
void ChartsManager::handleXYSeriesAdded(QXYSeries*) {}

// Forgets the recorded series without deleting them; callers pair it with removeAllSeries on the
// chart.
void ChartsManager::clearSeries() {
    m_seriesManager->clear();
}

void ChartsManager::clearAxes() {
    m_axisManager->clear();
}

// Searches the chart itself, so placeholders are found too, unlike with the axis manager. The
// alignment has to name a single side; null means that no axis stands there.
QAbstractAxis* ChartsManager::chartAxis(Qt::Alignment alignment) const {
    const Qt::Orientation o =
        GraphicsUtil::X_AXIS_ALIGNMENTS.contains(alignment) ? Qt::Horizontal : Qt::Vertical;
    for (QAbstractAxis* axis : m_chart->axes(o))
        if (axis->alignment() == alignment) return axis;
    return nullptr;
}
