// Thins the points a line series hands to Qt Charts to those its picture
// needs: of every run of consecutive points that falls into one pixel column
// of the plot, the first, the lowest, the highest and the last. The line
// through them covers the same pixels as the line through all of them, but
// Qt Charts builds its path and its hit-test outline from a few points a
// column instead of all of them. The columns follow the plot area, the axis
// ranges (zoom and pan) and the scale of the device drawn on; the series
// holds the thinned points, the decimator all of them.
#pragma once

#include <QtCharts/QChart>
#include <QtCharts/QXYSeries>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVector>

class LineDecimator : public QObject {
    Q_OBJECT

  public:
    // Gives `series` its points through a decimator when there are enough
    // of them to thin, otherwise as they are. The series need not be in
    // `chart` yet.
    static void setPoints(QtCharts::QChart* chart, QtCharts::QXYSeries* series,
                          const QVector<QPointF>& points);
    // The decimator of a series, or null.
    static LineDecimator* of(const QtCharts::QXYSeries* series);
    // Every point of a series, thinned or not.
    static QVector<QPointF> points(const QtCharts::QXYSeries* series);
    // The device that the chart is drawn on, for every decimator of a
    // chart: device pixels per chart pixel, and where the chart's left edge
    // lies on it. An export at a larger scale thins to its own pixels.
    static void setDevice(const QtCharts::QChart* chart, double scale, double left);

    // Holds the decimators of a chart while it is moved to another size and
    // device and back, as an export does: the series have no points for the
    // layout passes in between, and each line is thinned once, when the hold
    // ends, for the size and device it then has. Nothing may be drawn from
    // the series during a hold.
    // With `newLines`, the lines that the chart is given while the hold
    // lasts are held too, as a graph being loaded is laid out.
    class Hold {
      public:
        explicit Hold(const QtCharts::QChart* chart, bool newLines = false);
        ~Hold();
        // Ends the hold without giving the lines their points: for a chart
        // that goes.
        void discard();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

      private:
        friend class LineDecimator;
        void adopt(LineDecimator* d);
        void unregister();

        const QtCharts::QChart* m_chart = nullptr;
        bool m_newLines = false;
        QList<QPointer<LineDecimator>> m_held;
    };

    // Of every run of consecutive points in one column, the first, lowest,
    // highest and last, in their order. A point at x lies on the device at
    // origin + (x - left) * perUnit, in the column of that pixel counted
    // from the one of `origin`, held to -1 .. columns, so that points left
    // or right of the plot collapse too. Points with a NaN are kept.
    static QVector<QPointF> decimate(const QVector<QPointF>& points, double left, double perUnit,
                                     int columns, double origin);

    const QVector<QPointF>& allPoints() const { return m_points; }

  public slots:
    void update();

  private:
    LineDecimator(QtCharts::QChart* chart, QtCharts::QXYSeries* series,
                  const QVector<QPointF>& points);
    void watchAxes();

    QPointer<QtCharts::QChart> m_chart;
    QtCharts::QXYSeries* m_series;
    QVector<QPointF> m_points;
    double m_scale = 1.0;
    double m_deviceLeft = 0.0;
    // What the series was last given: all points, or thinned at these
    // settings.
    bool m_thinned = false;
    bool m_held = false;
    double m_left = 0, m_perUnit = 0, m_origin = 0;
    int m_columns = -1;
};
