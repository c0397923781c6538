// The chart item of two-dimensional chart windows: a Qt chart that is its own
// charts manager. It zooms with the wheel, pans with a mouse drag handed over
// by its window, resets both, and shows a callout with the values of a
// hovered line or scatter point.
#pragma once

#include <QtCharts/QChart>

#include "charts/chartsmanager.h"

class Callout;
class QGraphicsSceneWheelEvent;

class OVChart : public QtCharts::QChart, public ChartsManager {
    Q_OBJECT

  public:
    OVChart();
    ~OVChart() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool canResetZoom() override;
    void resetZoom() override;
    void addLateAxis(AbstractChartsAxis::AxisOrientation orientation, Qt::Alignment alignment,
                     const plotAxis* axis) override;
    void handleBackgroundChanged(const QColor& color) override;
    void handleXYSeriesAdded(QtCharts::QXYSeries* series) override;

    Callout* callout() const { return m_callout; }
    // Hides the callout of the hovered point: the pointer left it, the plot
    // moved under it, or the chart is drawn for an export.
    void hideCallout();
    QPointF lastDragPosition() const { return m_lastDrag; }
    // The quarter of a date text: the two characters where the label format
    // has "QQ" are read as a month and written as "Q" and its quarter.
    static void fixDateTimeStr(QString& text, const QString& format);
    // The callout text of a point, in the notation of the series' x axis.
    QString tooltipText(QtCharts::QAbstractSeries* series, QPointF point) const;

  signals:
    void axisAdded(AbstractChartsAxis::AxisOrientation orientation, Qt::Alignment alignment,
                   const plotAxis* axis);
    void backgroundChanged(const QColor& color);
    void panning();
    void zooming();

  public slots:
    void tooltip(QPointF point, bool state);

  protected:
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;

  private:
    Callout* m_callout;
    QPointF m_lastDrag;
    bool m_dragging = false;
};
