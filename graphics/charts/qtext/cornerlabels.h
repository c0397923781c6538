// The numbers of two axes at a corner of the plot kept apart. Qt Charts
// centres a vertical axis' lowest number on the axis' end, half of it below
// the horizontal axis' line, and the horizontal axis' first number on the
// same corner: with the axes' ranges ending at the data, "-5.6" of the
// heights stands right above "-3.2" of the x axis and the two read as one.
// After each layout of the chart, a vertical axis' number that comes
// within half a number's height of a horizontal axis' number moves up, or
// down at the top, by what it lacks; the rest stay where Qt Charts put them.
#pragma once

#include <QtCharts/QChart>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QGraphicsTextItem>

class CornerLabels : public QObject {
    Q_OBJECT

  public:
    // Keeps the chart's corner numbers apart from now on (once a chart).
    static void attach(QtCharts::QChart* chart);

  public slots:
    void separate();

  private:
    explicit CornerLabels(QtCharts::QChart* chart);
    void watchAxes();

    QtCharts::QChart* m_chart;
    QList<QPointer<QGraphicsTextItem>> m_moved;
};
