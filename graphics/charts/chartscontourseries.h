// Contour curves (graph type 3): a regular grid of z values traced at the
// graph's levels by CONREC, the segments joined into polylines, one line
// series per polyline coloured by its level and labelled with its value.
#pragma once

#include <QtCore/QList>
#include <QtGui/QColor>

#include "charts/abstractchartsseries.h"
#include "charts/conrecsort.h"

class ChartsContourSeries : public AbstractChartsSeries, public ConrecSort {
    Q_OBJECT

  public:
    ChartsContourSeries();
    void process() override;

    // Traces every level through the grid.
    void conrec();
    void createCurve(int level, const QColor& colour);
    void addSubSeries(const QList<QPointF>& points, const QColor& colour, int level, bool first);

    QList<double> levels() const { return m_levels; }
    // The level texts: 15 fixed decimals read back, then the record's
    // letter and precision (at most 16).
    static QString levelLabel(double level, char format, int precision);
    // The colour of a level between colour stops i / (n - 1).
    static QColor levelColour(double level, double zmin, double range,
                              const QList<QColor>& colours);

  private:
    double z(int column, int row) const;

    QList<double> m_levels;
    QList<double> m_extents;
    double m_xStep = 0;
    double m_yStep = 0;
    int m_rowCells = 0;
    int m_columnCells = 0;
};
