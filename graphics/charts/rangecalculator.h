// The interval every axis of a chart must show, worked out from the curves of
// graph records: x ranges under bottom and top, y ranges under left and
// right, each map ordered by the alignment's numeric value.
#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include "chartinterface/range.h"
#include "graph_records.h"

class RangeCalculator {
  public:
    RangeCalculator() = default;
    explicit RangeCalculator(const qwtGraph* graph);

    Range x(Qt::Alignment alignment) const;
    Range y(Qt::Alignment alignment) const;
    bool xExists(Qt::Alignment alignment) const;
    bool yExists(Qt::Alignment alignment) const;
    bool contains(Qt::Alignment alignment) const;
    bool isEmpty() const;
    void clear();

    // The map an alignment belongs to: x for bottom and top, else y.
    QMap<int, Range>& store(Qt::Alignment alignment);
    Range& rx(Qt::Alignment alignment);
    Range& ry(Qt::Alignment alignment);

    Range mergeX(const Range& range, Qt::Alignment alignment);
    Range mergeX(double value, int graphType, Qt::Alignment alignment);
    Range mergeY(const Range& range, Qt::Alignment alignment);
    Range mergeY(double value, int graphType, Qt::Alignment alignment);
    void padAxisMin(double padding, Qt::Alignment alignment);
    void padAxisMax(double padding, Qt::Alignment alignment);
    void merge(const RangeCalculator& other);

    // The x alignments in map order, then the y ones.
    QList<Qt::Alignment> alignments() const;
    void mergeCurves(const qwtGraph* graph);
    void mergeCurve(const qwtGraph* graph, const qwtCurve* curve);
    QString toString() const;

  private:
    static bool isXAlignment(Qt::Alignment alignment);
    Range mergeInto(QMap<int, Range>& map, const Range& range, Qt::Alignment alignment, bool xSide);

    QMap<int, Range> m_x;
    QMap<int, Range> m_y;
};
