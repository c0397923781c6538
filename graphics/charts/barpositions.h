// Where the bars of a bar curve stand along the axis that carries their
// positions: date-time units, categories (opened on demand, duplicates told
// apart by trailing blanks), plain values or the bars' indexes. Shared by
// the vertical and the horizontal bar series.
#pragma once

#include <QtCore/QVector>

#include "graph_records.h"

class AbstractChartsSeries;
class AbstractChartsAxis;

class BarPositions {
  public:
    // The positions of `count` bars. `data`/`length` are the position array
    // (doubles, or UTF-8 texts with `texts`); positions past its end are the
    // bars' indexes. `dateTime` allows the date-time conversion (vertical
    // bars only).
    static QVector<double> place(const AbstractChartsSeries* wrapper, AbstractChartsAxis* axis,
                                 const void* data, uint64_t length, bool texts, int count,
                                 bool dateTime);
    // Value `i` of a double array, NaN past its end or without one.
    static double valueAt(const void* data, uint64_t length, int i);
    // How many bars a value array gives: its length, 0 without data.
    static int barCount(const void* data, uint64_t length);
};
