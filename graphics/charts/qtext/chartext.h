// Chart-title operations the published Qt Charts lacks: the title keeps its
// source text and an interpreter, and shows the rich text they give. Both
// are readable back, also as the chart's dynamic properties "orvikTitle" and
// "titleInterpreter".
#pragma once

#include <QtCharts/QChart>

class ChartExt {
  public:
    static void setTitle(QtCharts::QChart* chart, const QString& text);
    static QString title(const QtCharts::QChart* chart);
    static void setTitleInterpreter(QtCharts::QChart* chart, int interpreter);
    static int titleInterpreter(const QtCharts::QChart* chart);
};
