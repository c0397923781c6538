// The numbers of two axes at a corner of the plot kept apart. Qt Charts
// centres a vertical axis' lowest number on the axis' end, half of it below
// the horizontal axis' line, and the horizontal axis' first number on the
// same corner: with the axes' ranges ending at the data, "-5.6" of the
// heights stands right above "-3.2" of the x axis and the two read as one.
// After each layout of the chart, a vertical axis' number that comes
// within half a number's height of a horizontal axis' number moves up, or
// down at the top, by what it lacks; the rest stay where Qt Charts put them.
//
// Markers (a scatter's, a line's symbols) at the end of an axis' range are
// drawn whole, half of them past the axis line, where Qt Charts puts the
// numbers beside it. On a chart that shows markers, each side with an axis'
// numbers gets a margin of the markers' reach, which moves the plot in, and
// the numbers and titles beside the plot on that side move back out by as
// much: they keep from a marker at the axis' end the room Qt Charts leaves
// between them and the axis. The room is the chart's property
// `numbersRoom` (pixels), which the axis overlay's own labels take too.
#pragma once

#include <QtCharts/QChart>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QGraphicsTextItem>

class CornerLabels : public QObject {
    Q_OBJECT

  public:
    // Keeps the chart's corner numbers apart from now on (once a chart),
    // and makes its markers' room, as its curves are added.
    static void attach(QtCharts::QChart* chart);

  public slots:
    void separate();

  private:
    explicit CornerLabels(QtCharts::QChart* chart);
    void watchAxes();
    // The margins a chart's markers need, and sets them; true when they
    // changed (the chart lays out again and calls separate anew).
    bool makeRoom();

    QtCharts::QChart* m_chart;
    QList<QPointer<QGraphicsTextItem>> m_moved;
};
