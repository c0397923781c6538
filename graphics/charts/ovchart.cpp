/*
 * Handles mouse input and hover display for a chart that is also its own manager. Events of the
 * watched object reach eventFilter, which pans directly and hands wheel turns to wheelEvent as
 * scene events. The last drag position serves both as the reference for the next pan step and as
 * the mark that resetZoom has ranges to restore. Whatever moves the plot hides the callout, whose
 * anchor is a fixed position.
 */
#include "charts/ovchart.h"

#include <QtCharts/QXYSeries>
#include <QtCore/QDateTime>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QGraphicsSceneWheelEvent>

#include <cmath>

#include "canvasbase/graphicsutil.h"
#include "charts/callout.h"
#include "charts/chartsaxismanager.h"
#include "charts/chartsaxisx.h"
#include "charts/chartsseriesmanager.h"

using namespace QtCharts;

namespace {

// Rounded half away from zero, as a drag position is kept.
QPointF rounded(const QPointF& p) {
    return QPointF(std::round(p.x()), std::round(p.y()));
}

// Pans start only beyond this many pixels, so a click is no pan.
constexpr double DRAG_THRESHOLD = 3.0;

} // namespace

OVChart::OVChart() : QChart(nullptr), ChartsManager(this), m_callout(new Callout(this)) {
    m_callout->hide();
    // The callout points at where the point was drawn: once the plot moves
    // or changes size, the point is no longer under the pointer there.
    connect(this, &QChart::plotAreaChanged, this, &OVChart::hideCallout);
}

void OVChart::hideCallout() {
    m_callout->hide();
}

OVChart::~OVChart() {
    // Runs before the base classes are destroyed, so the callout goes while its chart still
    // exists.
    delete m_callout;
}

bool OVChart::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_dragging = true;
        m_lastDrag = rounded(static_cast<QMouseEvent*>(event)->localPos());
        break;
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        break;
    case QEvent::MouseMove:
        if (m_dragging) {
            const QPointF p = rounded(static_cast<QMouseEvent*>(event)->localPos());
            const QPointF d = p - m_lastDrag;
            // The distance is measured from the last pan step, not the last event, so slow moves
            // add up. From x = 100 a move to 103 does nothing, while 104 scrolls by 4 and becomes
            // the new reference.
            if (std::fabs(d.x()) > DRAG_THRESHOLD || std::fabs(d.y()) > DRAG_THRESHOLD) {
                hideCallout();
                // The signs make the plot follow the pointer: x is negated, while y is not because
                // screen y grows downwards and chart scrolling upwards.
                scroll(-d.x(), d.y());
                m_lastDrag = p;
                emit panning();
            }
        }
        break;
    case QEvent::Leave:
        // The pointer left the chart, and with it any point.
        hideCallout();
        break;
    case QEvent::Wheel: {
        // The graphics item expects a scene event, so one is built from the widget event. A purely
        // horizontal turn has a delta of 0 and changes nothing.
        auto* wheel = static_cast<QWheelEvent*>(event);
        QGraphicsSceneWheelEvent sceneEvent(QEvent::GraphicsSceneWheel);
        sceneEvent.setDelta(wheel->angleDelta().y());
        sceneEvent.setPos(wheel->position());
        sceneEvent.setOrientation(Qt::Vertical);
        wheelEvent(&sceneEvent);
        break;
    }
    default:
        break;
    }
    // The base filter returns false, so the watched object still receives every event handled
    // here.
    return QObject::eventFilter(watched, event);
}

void OVChart::wheelEvent(QGraphicsSceneWheelEvent* event) {
    // Date-time axes keep their calendar ticks only at their own ranges.
    if (axisManager()->containsType(AbstractChartsAxis::DateTime)) {
        event->ignore();
        return;
    }
    if (event->delta() != 0) hideCallout();
    if (event->delta() > 0) {
        // A factor above 1 zooms in, below 1 out. The two steps are not inverse: one in and one
        // out leave 1.2 * 0.8 = 0.96, so the exact start is reached through resetZoom.
        zoom(1.2);
        emit zooming();
    } else if (event->delta() < 0) {
        zoom(0.8);
        emit zooming();
    }
    event->accept();
}

bool OVChart::canResetZoom() {
    return isZoomed() || !m_lastDrag.isNull();
}

void OVChart::resetZoom() {
    hideCallout();
    zoomReset();
    if (!m_lastDrag.isNull()) {
        // Cleared so that canResetZoom depends on the zoom state alone until the next press.
        m_lastDrag = QPointF();
        axisManager()->modifyRange(rangeCalculator(), true);
    }
    update();
}

void OVChart::addLateAxis(AbstractChartsAxis::AxisOrientation orientation, Qt::Alignment alignment,
                          const plotAxis* axis) {
    emit axisAdded(orientation, alignment, axis);
}

void OVChart::handleBackgroundChanged(const QColor& color) {
    emit backgroundChanged(color);
}

void OVChart::handleXYSeriesAdded(QXYSeries* series) {
    // Disconnecting first keeps a series that is announced twice from calling tooltip twice per
    // hover.
    disconnect(series, &QXYSeries::hovered, this, &OVChart::tooltip);
    connect(series, &QXYSeries::hovered, this, &OVChart::tooltip);
}

void OVChart::fixDateTimeStr(QString& text, const QString& format) {
    // The position found in the format is applied to the text, so whatever precedes QQ must print
    // as wide as its pattern. With "yyyy QQ" the text "2023 08" yields month 8, ceil(8 / 3) = 3,
    // and becomes "2023 Q3".
    const int q = format.indexOf(QLatin1String("QQ"));
    if (q < 0) return;
    bool ok = false;
    int month = text.mid(q, 2).toInt(&ok);
    if (!ok) month = text.mid(q, 1).toInt(&ok);
    if (!ok) return;
    text.replace(q, 2, QString::number(int(std::ceil(month / 3.0))));
    text.insert(q, QLatin1Char('Q'));
}

QString OVChart::tooltipText(QAbstractSeries*, QPointF point) const {
    ChartsAxisX* x = nullptr;
    // The first x axis alignment in use decides the notation.
    for (Qt::Alignment a : seriesManager()->seriesAlignments())
        if (GraphicsUtil::X_AXIS_ALIGNMENTS.contains(a)) {
            x = axisManager()->axisX(a);
            break;
        }
    const QString text = QStringLiteral("X: %1 \nY: %2 ");
    if (!x || x->type() != AbstractChartsAxis::DateTime) return text.arg(point.x()).arg(point.y());
    const QString format = x->labelFormat();
    // Qt has no quarter pattern, so the month is printed in its place for fixDateTimeStr to
    // convert. UTC keeps the date independent of the local time zone.
    QString date = QDateTime::fromMSecsSinceEpoch(qint64(point.x()), Qt::UTC)
                       .toString(QString(format).replace(QLatin1String("QQ"), QLatin1String("MM")));
    fixDateTimeStr(date, format);
    return text.arg(date).arg(point.y());
}

void OVChart::tooltip(QPointF point, bool state) {
    if (!state) {
        m_callout->hide();
        return;
    }
    // The series is known through sender(), which is set while a signal is calling this slot, so
    // tooltip relies on the hovered connection.
    auto* series = qobject_cast<QAbstractSeries*>(sender());
    m_callout->setText(tooltipText(series, point));
    const QPointF at = mapToPosition(point, series);
    m_callout->setAnchor(at);
    m_callout->setPos(at + QPointF(10, -50));
    m_callout->setZValue(11);
    m_callout->show();
}
