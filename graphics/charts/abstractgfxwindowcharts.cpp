#include "charts/abstractgfxwindowcharts.h"

#include <QtCharts/QLegend>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QValueAxis>
#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsLayout>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QLayout>

#include <algorithm>
#include <cmath>

#include "canvasbase/graphicsutil.h"
#include "canvas/legendgraphicsview.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphshape.h"
#include "canvas/ovgraphtextitem.h"
#include "canvas/ovproxywidget.h"
#include "charts/chartsaxismanager.h"
#include "charts/chartsmanager.h"
#include "charts/ovchart.h"
#include "charts/qtext/axisext.h"
#include "charts/qtext/legendentriesitem.h"
#include "charts/qtext/legendext.h"
#include "charts/qtext/linedecimator.h"
#include "preferences/graphpreferencesdata.h"

using namespace QtCharts;

namespace {
// The share of the graph's width (or height) that its legend may take,
// and the room a legend pushed back into the picture keeps from its edge.
constexpr double LEGEND_LIMIT = 0.9;
constexpr double LEGEND_ROOM = 20.0;

// A rendering target's edge in whole pixels. A widget's geometry is an int
// rectangle: an edge beyond what a window can have (a place taken from a
// file, an export's scale) is held at that bound instead of overflowing.
int targetEdge(double v) {
    constexpr double LIMIT = 1 << 24;
    if (!(v > -LIMIT)) return -int(LIMIT);
    if (!(v < LIMIT)) return int(LIMIT);
    return int(std::round(v));
}

} // namespace

AbstractGfxWindowCharts::AbstractGfxWindowCharts(QWidget* parent)
    : GfxWindow2D(parent), m_view(new QChartView(this)) {
    connect(this, &AbstractGfxWindowCharts::axisAdded, this, &AbstractGfxWindowCharts::setAxisInfo);
    m_view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    setCentralWidget(m_view);
    m_view->viewport()->installEventFilter(this);
}

// The chart interface (and with it the chart item) goes in GfxWindow2D's
// destructor; the chart view must not delete the item a second time. The
// legend left the chart's item tree for the legend view's scene: it goes
// back, so that it goes with its chart.
AbstractGfxWindowCharts::~AbstractGfxWindowCharts() {
    // The lines go with the chart: they need no points again.
    if (m_linesHeld) m_linesHeld->discard();
    m_linesHeld.reset();
    if (!m_chart) return;
    if (m_chart->scene()) m_chart->scene()->removeItem(m_chart);
    QLegend* legend = m_chart->legend();
    if (m_legendView) m_legendView->setLegend(nullptr);
    if (legend->parentItem() != m_chart) {
        if (legend->scene()) legend->scene()->removeItem(legend);
        legend->setParentItem(m_chart);
    }
}

void AbstractGfxWindowCharts::installChart(QChart* chart, ChartsManager* manager) {
    setChart(manager);
    m_chart = chart;
    QChart* own = m_view->chart();
    m_view->setChart(chart);
    delete own;
}

ChartsManager* AbstractGfxWindowCharts::manager() const {
    return static_cast<ChartsManager*>(chart());
}

bool AbstractGfxWindowCharts::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        releaseLines();
        if (m_chart) m_chart->eventFilter(m_chart, event);
        break;
    case QEvent::Leave:
        if (m_chart) m_chart->eventFilter(m_chart, event);
        break;
    default:
        break;
    }
    const bool handled = QMainWindow::event(event);
    // A press taken here makes the window the mouse grabber, also inside a
    // canvas item: only then do the moves of a drag reach it.
    if (event->type() == QEvent::MouseButtonPress) {
        event->accept();
        return true;
    }
    return handled;
}

bool AbstractGfxWindowCharts::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport()) {
        switch (event->type()) {
        case QEvent::Paint:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ToolTip:
            releaseLines();
            break;
        default:
            break;
        }
    }
    if (m_chart && watched == m_view->viewport() && event->type() == QEvent::Leave)
        m_chart->eventFilter(m_chart, event);
    if (m_chart && watched == m_view->viewport() && event->type() == QEvent::MouseMove) {
        auto* move = static_cast<QMouseEvent*>(event);
        if (move->buttons() != Qt::NoButton) {
            // In the window's coordinates, as presses and releases arrive.
            const QPointF at = m_view->viewport()->mapTo(this, move->localPos().toPoint());
            QMouseEvent mapped(QEvent::MouseMove, at, move->windowPos(), move->screenPos(),
                               move->button(), move->buttons(), move->modifiers());
            m_chart->eventFilter(m_chart, &mapped);
        }
    }
    return GfxWindow2D::eventFilter(watched, event);
}

void AbstractGfxWindowCharts::handleBackgroundChanged(QColor color) {
    m_view->setBackgroundBrush(QBrush(color, Qt::SolidPattern));
}

void AbstractGfxWindowCharts::setAxisInfo(AbstractChartsAxis::AxisOrientation orientation,
                                          Qt::Alignment alignment, const plotAxis* axis) {
    const bool x = orientation == AbstractChartsAxis::Horizontal;
    if (!x && orientation != AbstractChartsAxis::Vertical) return;
    const QList<Qt::Alignment>& list =
        x ? GraphicsUtil::X_AXIS_ALIGNMENTS : GraphicsUtil::Y_AXIS_ALIGNMENTS;
    const int index = int(list.indexOf(alignment));
    GraphicsPropertyManager::apply(
        [&](GraphicsPropertyManager::GraphicsProperty p, int) {
            applySingleGraphSetting(GraphSettingsField(p), index, graph());
        },
        x ? GraphicsPropertyManager::ApplyTargetXAxis : GraphicsPropertyManager::ApplyTargetYAxis,
        -1);
    if (!axis) return;
    applySetting(x ? XAxisLabel : YAxisLabel, GraphPreferencesData::fromEncoding(axis->label.text),
                 index);
    applySetting(x ? XAxisEnabled : YAxisEnabled, int(axis->showAxis), index);
}

void AbstractGfxWindowCharts::loadGraph() {
    // The long lines get their points once the graph is loaded and laid out
    // (its legend placed), not at each layout pass on the way there: each
    // pass at a new plot width thinned and outlined them again.
    releaseLines();
    m_linesHeld = std::make_unique<LineDecimator::Hold>(qchart(), true);
    struct Release {
        AbstractGfxWindowCharts* window;
        ~Release() { window->releaseLines(); }
    } release{this};
    QLegend* legend = manager() ? manager()->graphLegend() : nullptr;
    if (legend) {
        if (legend->isAttachedToChart()) legend->detachFromChart();
        legend->setBackgroundVisible(true);
        LegendExt::useOwnEntries(legend);
    }
    GfxWindow2D::loadGraph();
    OVProxyWidget* item = proxyItem();
    if (!legend || (item && item->legendProxyWidget())) return;
    if (m_legendView) {
        // The item deletes its view; a view outside a canvas goes itself.
        if (QGraphicsProxyWidget* old = m_legendView->graphicsProxyWidget())
            delete old;
        else
            delete m_legendView.data();
    }
    m_legendView = new LegendGraphicsView(this);
    m_legendView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_legendView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_legendView->setStyleSheet("background: transparent; border: 0px none;");
    m_legendView->setLegend(legend);
    auto* scene = new QGraphicsScene(m_legendView);
    scene->addItem(legend);
    m_legendView->setScene(scene);
    legend->installEventFilter(m_legendView);
    emit requestAddLegendItem(m_legendView, item);
    updateLegendPosition(nullptr, false);
}

void AbstractGfxWindowCharts::addCurvesExec(const qwtGraph* graph) {
    const bool visible = chart() && chart()->isLegendVisible();
    GfxWindow2D::addCurvesExec(graph);
    updateLegendPosition(graph, visible);
}

void AbstractGfxWindowCharts::updateLegendPosition(const qwtGraph* source, bool keep) {
    qwtGraph* own = graph();
    if (!own) return;
    if (source && (source->applySettingsOnAdd || !keep)) {
        own->legendEnabled = source->legendEnabled;
        own->legendPositionVertical = source->legendPositionVertical;
        own->legendPositionHorizontal = source->legendPositionHorizontal;
        own->legendPositionInside = source->legendPositionInside;
        own->legendPositionOrientation = source->legendPositionOrientation;
    }
    if (!keep)
        for (GraphSettingsField f :
             {LegendTitleCaption, LegendTitleColor, LegendTitleFont, LegendTitleInterpreter,
              LegendColor, LegendBGColor, LegendOpacity, LegendBorderColor, LegendBorderStyle,
              LegendBorderWidth, LegendFont, LegendInterpreter})
            applySingleGraphSetting(f, 0, source ? source : own);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    OVProxyWidget* item = proxyItem();
    OVProxyWidget* legendItem = item ? item->legendProxyWidget() : nullptr;
    QLegend* legend = manager() ? manager()->graphLegend() : nullptr;
    if (!legendItem || !legend) return;
    OVProxyWidget::LegendPlacement placement;
    placement.enabled = own->legendEnabled;
    placement.vertical = own->legendPositionVertical;
    placement.horizontal = own->legendPositionHorizontal;
    placement.inside = own->legendPositionInside;
    placement.orientation = own->legendPositionOrientation;
    legendItem->setLegendPlacement(placement);

    legend->show();
    legend->setAlignment(findBestLegendAlignment());
    if (m_legendView) {
        // Entries wrap rather than reach past the graph.
        LegendExt::setEntriesLimit(legend, QSizeF(m_view->size()) * LEGEND_LIMIT);
        m_legendView->resize(500, 500);
        // The legend is laid out at that size now, also in a view that is
        // not shown yet and gets its resize events only later.
        legend->setGeometry(QRectF(0, 0, 500, 500).adjusted(1, 1, -1, -1));
        if (legend->layout()) legend->layout()->activate();
        qreal left = 0, top = 0, right = 0, bottom = 0;
        if (legend->layout()) legend->layout()->getContentsMargins(&left, &top, &right, &bottom);
        m_legendView->resize(int(LegendExt::layoutWidth(legend) + 2 * top + 2),
                             int(LegendExt::layoutHeight(legend) + 2 * top + 2));
    }
    emit requestUpdateLegendPosition(item, chart()->graphArea());
    // A legend without a key to show (a flat contour field has no levels)
    // draws no empty frame.
    const LegendEntriesItem* entries = LegendExt::entriesItem(legend);
    const bool keys = !entries || !entries->layout().entries.isEmpty();
    if (!(chart()->isLegendVisible() && own->legendEnabled != 0 && keys)) legend->hide();
}

Qt::Alignment AbstractGfxWindowCharts::findBestLegendAlignment() {
    qwtGraph* g = graph();
    if (!g) return Qt::AlignLeft;
    const int o = int(g->legendPositionOrientation);
    const int a = int(g->legendPositionVertical);
    const int b = int(g->legendPositionHorizontal);
    const int c = int(g->legendPositionInside);
    if (o == 1) return Qt::AlignTop;
    if (o != -1) {
        g->legendPositionOrientation = 0.0;
        return Qt::AlignLeft;
    }
    bool top;
    if (a == 1)
        top = c != 0 || (b != 0 && b != 2);
    else
        top = (a == 0 || a == 2) && (b == 0 || b == 2);
    g->legendPositionOrientation = top ? 1.0 : 0.0;
    return top ? Qt::AlignTop : Qt::AlignLeft;
}

Range AbstractGfxWindowCharts::axisRange(Qt::Alignment alignment) const {
    const ChartsManager* m = manager();
    if (!m) return Range();
    const RangeCalculator& calculator = m->rangeCalculator();
    if (calculator.xExists(alignment)) return calculator.x(alignment);
    if (calculator.yExists(alignment)) return calculator.y(alignment);
    return Range();
}

Range AbstractGfxWindowCharts::realAxisRange(Qt::Alignment alignment) const {
    const ChartsManager* m = manager();
    if (m)
        if (AbstractChartsAxis* axis = m->axisManager()->axis(alignment))
            if (auto* value = qobject_cast<QValueAxis*>(axis->axis()))
                return Range(value->min(), value->max(), -1);
    return axisRange(alignment);
}

namespace {

// The date axis of the manager at an alignment, or null.
const QDateTimeAxis* dateAxisAt(const ChartsManager* manager, Qt::Alignment alignment) {
    if (!manager) return nullptr;
    AbstractChartsAxis* axis = manager->axisManager()->axis(alignment);
    return axis ? qobject_cast<const QDateTimeAxis*>(axis->axis()) : nullptr;
}

// Formats a date is read in besides the axis' own: ISO dates and times,
// down to the year alone.
const char* const DATE_INPUT_FORMATS[] = {"yyyy-MM-dd hh:mm:ss",
                                          "yyyy-MM-ddThh:mm:ss",
                                          "yyyy-MM-dd hh:mm",
                                          "yyyy-MM-dd",
                                          "yyyy-MM",
                                          "yyyy"};

} // namespace

QString AbstractGfxWindowCharts::axisValueText(Qt::Alignment alignment, double value) const {
    const QDateTimeAxis* date = dateAxisAt(manager(), alignment);
    if (!date || !std::isfinite(value) || std::abs(value) > 8.64e15) return QString();
    QString format = AxisExt::dateFormat(date);
    if (format.trimmed().isEmpty()) format = QString::fromLatin1(DATE_INPUT_FORMATS[0]);
    return AxisExt::formatDate(QDateTime::fromMSecsSinceEpoch(qint64(std::llround(value)), Qt::UTC),
                               format);
}

bool AbstractGfxWindowCharts::axisValueFromText(Qt::Alignment alignment, const QString& text,
                                                double* value) const {
    const QDateTimeAxis* date = dateAxisAt(manager(), alignment);
    if (!date || !value) return false;
    const QString typed = text.trimmed();
    QDateTime when;
    // A quarter as the labels show it: "2001-Q3" or "Q3 2001".
    static const QRegularExpression quarter(
        QStringLiteral("^(?:(\\d{4})\\D*Q([1-4])|Q([1-4])\\D*(\\d{4}))$"));
    const QRegularExpressionMatch q = quarter.match(typed);
    if (q.hasMatch()) {
        const int year = (q.captured(1).isEmpty() ? q.captured(4) : q.captured(1)).toInt();
        const int n = (q.captured(2).isEmpty() ? q.captured(3) : q.captured(2)).toInt();
        when = QDateTime(QDate(year, 3 * (n - 1) + 1, 1), QTime(0, 0), Qt::UTC);
    }
    QStringList formats{AxisExt::dateFormat(date)};
    for (const char* f : DATE_INPUT_FORMATS) formats << QString::fromLatin1(f);
    for (int i = 0; i < formats.size() && !when.isValid(); ++i) {
        if (formats[i].trimmed().isEmpty() || formats[i].contains(QLatin1String("QQ"))) continue;
        // Read as a UTC time, so that an hour the local clocks skip is a
        // date too.
        when = QDateTime::fromString(typed + QStringLiteral(" UTC"),
                                     formats[i] + QStringLiteral(" t"));
    }
    if (!when.isValid()) return false;
    *value = recordAxisValue(alignment, double(when.toMSecsSinceEpoch()));
    return true;
}

double AbstractGfxWindowCharts::recordAxisValue(Qt::Alignment alignment, double value) const {
    if (!dateAxisAt(manager(), alignment) || !std::isfinite(value)) return value;
    // High-frequency series keep seconds since the epoch; the others dates
    // written as the number YYYYMMDDHHMISS.
    const qwtGraph* g = graph();
    if (g && g->curves && g->curveCount > 0 && g->curves[0].graphType == GRAPH_TIME_SERIES_HF)
        return value / 1000.0;
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(
        qint64(std::llround(std::clamp(value, -8.64e15, 8.64e15))), Qt::UTC);
    const QDate d = when.date();
    const QTime t = when.time();
    return d.year() * 1e10 + d.month() * 1e8 + d.day() * 1e6 + t.hour() * 1e4 + t.minute() * 100.0 +
           t.second();
}

void AbstractGfxWindowCharts::renderPlot(QPainter* painter, const QRectF& target, double sx,
                                         double sy) {
    if (!painter) return;
    QGraphicsView* legendView = nullptr;
    QLegend* legend = manager() ? manager()->graphLegend() : nullptr;
    if (legend && legend->scene() && !legend->scene()->views().isEmpty())
        legendView = legend->scene()->views().first();
    // The legend's place on the canvas, read before the window moves: a
    // moved graph item takes its legend along.
    QPoint p;
    if (legendView) {
        p = legendView->pos();
        if (QGraphicsProxyWidget* legendItem = legendView->graphicsProxyWidget())
            p = legendItem->pos().toPoint();
    }
    const QRect saved = geometry();
    // Moving the window moves its canvas item along, which sits in its cell
    // where the window's own place does not say: the item goes back to
    // where it was, or every later export and the canvas itself would show
    // the graph moved to the cell's corner.
    OVProxyWidget* item = proxyItem();
    const QPointF itemPos = item ? item->pos() : QPointF();
    // Long lines are thinned to the device's pixels for the rendering, then
    // to the screen's again: once each, for the size and device they are
    // drawn at, not at every layout pass of the way there. The screen's
    // points wait until the chart is next drawn on screen, so that exports
    // one after the other (a program saving a graph in three formats)
    // thin and outline each line only for their own devices. An earlier
    // export's hold is taken over.
    std::unique_ptr<LineDecimator::Hold> hold = std::move(m_linesHeld);
    if (!hold) hold = std::make_unique<LineDecimator::Hold>(qchart());
    setGeometry(QRect(QPoint(targetEdge(target.x()), targetEdge(target.y())),
                      QPoint(targetEdge(target.x() + target.width()) - 1,
                             targetEdge(target.y() + target.height()) - 1)));
    // The chart view takes the new size now, not at the next layout pass;
    // so does the chart, whose axes may ask for another pass at that size
    // (a short axis shows fewer ticks).
    if (layout()) layout()->activate();
    settleChartLayout();
    // An export shows the graph, not the help of the pointer over it.
    if (auto* chart = qobject_cast<OVChart*>(m_chart)) chart->hideCallout();
    painter->save();
    const QTransform device = painter->deviceTransform();
    const double scale = std::hypot(device.m11(), device.m12()) * target.width() /
                         std::max(1, m_view->viewport()->width());
    LineDecimator::setDevice(qchart(), scale, device.map(target.topLeft()).x());
    hold.reset();
    m_view->render(painter, target, QRect(), Qt::KeepAspectRatio);
    hold = std::make_unique<LineDecimator::Hold>(qchart());
    LineDecimator::setDevice(qchart(), m_view->devicePixelRatioF(), 0.0);
    const QGraphicsScene* canvas = item ? item->scene() : nullptr;

    if (legendView) {
        const double SW = canvas ? canvas->sceneRect().width() : legendView->width();
        const double SH = canvas ? canvas->sceneRect().height() : legendView->height();
        // A legend wider or taller than a small picture shrinks to fit it.
        // One outside the graph shrinks with the picture, as the room the
        // graph gave up for it does: at its own size it would cover the
        // graph.
        const qwtGraph* own = graph();
        const bool outside = own && int(own->legendPositionInside) == 1;
        const double shrink = outside ? std::min(sx, sy) : 1.0;
        const double fit = std::min({1.0, shrink, sx * SW / (legendView->width() + LEGEND_ROOM),
                                     sy * SH / (legendView->height() + LEGEND_ROOM)});
        const double W = legendView->width() * fit;
        const double H = legendView->height() * fit;
        double x = p.x() * sx;
        double y = p.y() * sy;
        const double overX = x + W - sx * SW;
        if (overX > 0) x -= std::max(overX + LEGEND_ROOM, SW - (W + p.x()));
        const double overY = y + H - sy * SH;
        if (overY > 0) y -= std::max(overY + LEGEND_ROOM, SH - (H + p.y()));
        legendView->render(painter, QRectF(std::max(0.0, x), std::max(0.0, y), W, H), QRect(),
                           Qt::KeepAspectRatio);
    }
    painter->restore();

    QList<OVProxyWidget*> pinned;
    if (item) pinned = item->findItemProxyWidgets(OVProxyWidget::UsesDataPoints);
    // The scene lists its items topmost first: painted bottom first, by
    // rising z-value, a shape added later covers the earlier ones in the
    // picture as it does on the canvas (equal z-values keep the order in
    // which the canvas stacks them).
    std::reverse(pinned.begin(), pinned.end());
    std::stable_sort(
        pinned.begin(), pinned.end(),
        [](const OVProxyWidget* a, const OVProxyWidget* b) { return a->zValue() < b->zValue(); });
    for (OVProxyWidget* pin : pinned) {
        pin->smartResize();
        if (auto* shape = qobject_cast<OVGraphShape*>(pin->widget()))
            shape->renderShape(painter, true);
        else if (auto* text = qobject_cast<OVGraphTextItem*>(pin->widget()))
            text->renderCustom(painter, pin->sceneBoundingRect().topLeft());
    }
    setGeometry(saved);
    if (item) item->setPos(itemPos);
    if (layout()) layout()->activate();
    settleChartLayout();
    m_linesHeld = std::move(hold);
    QMetaObject::invokeMethod(this, &AbstractGfxWindowCharts::releaseLines, Qt::QueuedConnection);
    for (OVProxyWidget* pin : pinned) pin->smartResize();
}

void AbstractGfxWindowCharts::releaseLines() {
    m_linesHeld.reset();
}

void AbstractGfxWindowCharts::settleChartLayout() {
    constexpr int MOST_PASSES = 3;
    QGraphicsLayout* chartLayout = m_chart ? m_chart->layout() : nullptr;
    for (int i = 0; chartLayout && i < MOST_PASSES && !chartLayout->isActivated(); ++i)
        chartLayout->activate();
}
