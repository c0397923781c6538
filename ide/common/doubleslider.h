// A slider that stands for a real number: its integer position divided by a
// fixed divisor. It shows the number as its tooltip and announces it as a
// double. Users set the range in positions and the divisor to match (0 to
// 100 with divisor 100 gives 0 to 1 in steps of 0.01).
#pragma once

#include <QtWidgets/QSlider>

class DoubleSlider : public QSlider {
    Q_OBJECT

  public:
    DoubleSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Neither moves the slider nor announces anything.
    void setDivisor(int divisor) { m_divisor = divisor; }
    int divisor() const { return m_divisor; }

    // The position becomes value x divisor, truncated; with the slider's
    // signals blocked the tooltip is still brought up to date.
    virtual void setDoubleValue(double value);
    virtual double doubleValue() const;

  signals:
    void doubleValueChanged(double value);

  private slots:
    void notifyValueChanged(int value);

  private:
    int m_divisor = 1;
};
