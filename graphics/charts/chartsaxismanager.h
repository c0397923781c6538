// The axes of one chart, one wrapper per alignment: made from the graph's
// plot axis records when curves first use an alignment, given the ranges a
// range calculator works out, and looked up by series.
#pragma once

#include <QtCharts/QAbstractSeries>
#include <QtCore/QHash>
#include <QtCore/QObject>

#include "charts/abstractchartsaxis.h"
#include "graph_records.h"

class ChartsAxisX;
class ChartsAxisY;
class ChartsManager;
class RangeCalculator;

class ChartsAxisManager : public QObject {
    Q_OBJECT

  public:
    explicit ChartsAxisManager(ChartsManager* manager);

    AbstractChartsAxis* axis(Qt::Alignment alignment) const;
    ChartsAxisX* axisX(Qt::Alignment alignment) const;
    ChartsAxisY* axisY(Qt::Alignment alignment) const;
    QList<AbstractChartsAxis*> axes() const { return m_axes.values(); }
    QList<Qt::Alignment> axesAlignments() const;
    bool containsType(int type) const;
    bool containsAxis(const QtCharts::QAbstractAxis* axis) const;
    AbstractChartsAxis* findAxis(QtCharts::QAbstractSeries* series, Qt::Alignment alignment) const;
    // Forgets the wrapper without deleting it or taking it off the chart.
    void removeAxis(Qt::Alignment alignment);

    void updateAxes(const qwtGraph* graph);
    static void syncAxis(AbstractChartsAxis* target, const AbstractChartsAxis* source);
    void modifyRange(const RangeCalculator& calculator, bool force);
    void clear();
    bool isInitialized() const { return m_initialized; }

  private:
    void updateSide(const qwtGraph* graph, const qwtCurve* curve, bool horizontal, bool late);

    ChartsManager* m_manager;
    QHash<int, AbstractChartsAxis*> m_axes;
    bool m_initialized = false;
};
