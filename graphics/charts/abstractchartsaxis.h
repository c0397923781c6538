// One Qt Charts axis with what the graph record says about it: the plot
// axis record's tick, label and interval settings, the range last applied
// and whether a fixed range holds it. The subclasses choose the kind of Qt
// axis from the first curve that uses the axis.
#pragma once

#include <QtCharts/QAbstractAxis>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QVariant>

#include "chartinterface/range.h"
#include "graph_records.h"

class AbstractChartsAxis : public QObject {
    Q_OBJECT

  public:
    enum AxisOrientation { Horizontal = 0, Vertical = 1 };
    enum AxisType { NoAxis = 0, BarCategory = 1, DateTime = 2, Value = 3, LogValue = 4 };
    enum AxisAttribute { NiceNumbers = 1 };
    Q_DECLARE_FLAGS(AxisAttributes, AxisAttribute)

    AbstractChartsAxis(const plotAxis* axis, AxisOrientation orientation);
    ~AbstractChartsAxis() override;

    virtual void updateRange(const Range& range);
    // A new Qt axis for the curve when the subclass has a kind of its own
    // for it; null lets the base choose.
    virtual QtCharts::QAbstractAxis* createAxis(const plotAxis* axis, const qwtCurve* curve);

    QtCharts::QAbstractAxis* axis() const { return m_axis; }
    int type() const { return m_type; }
    AxisOrientation orientation() const { return m_orientation; }
    Range range() const { return m_range; }
    QString labelFormat() const { return m_labelFormat; }
    // Tick counts as the Qt axis gets them: a count the axis could not lay
    // out (a file or a program may ask for 2147483647) is cut to the most
    // an axis draws, AxisExt::MAX_TICKS, minor ticks included.
    static int boundedTickCount(int count);
    static int boundedMinorTickCount(int minor, int major);
    int tickCount() const { return m_tickCount; }
    void setTickCount(int count) { m_tickCount = count; }
    int minorTickCount() const { return m_minorTickCount; }
    void setMinorTickCount(int count) { m_minorTickCount = count; }
    bool isFixedRange() const { return m_fixedRange; }
    int defaultTickCount() const { return m_defaultTickCount; }
    QString defaultLabelFormat() const { return m_defaultLabelFormat; }

    void setAxisAttribute(AxisAttribute attribute, bool on);
    bool testAxisAttribute(AxisAttributes attribute) const;

    void setAxis(const plotAxis* axis, const qwtCurve* curve);
    void setBaseAttributes();
    void setRange(const QVariant& min, const QVariant& max);
    void setMin(const QVariant& value);
    void setMax(const QVariant& value);
    void setFixedRange(const QVariant& min, const QVariant& max);
    void applyNiceNumbers();

  protected:
    QVariant axisValue(const QVariant& value) const;

    Range m_range;
    AxisOrientation m_orientation;
    int m_type = NoAxis;
    QtCharts::QAbstractAxis* m_axis = nullptr;
    bool m_fixedRange = false;
    AxisAttributes m_attributes;
    QString m_defaultLabelFormat;
    int m_defaultTickCount = 6;
    QString m_labelFormat;
    int m_labelsAngle = 0;
    int m_tickCount = 0;
    int m_minorTickCount = -1;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AbstractChartsAxis::AxisAttributes)
