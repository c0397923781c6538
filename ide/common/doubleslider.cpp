#include "common/doubleslider.h"

DoubleSlider::DoubleSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {
    connect(this, &QAbstractSlider::valueChanged, this, &DoubleSlider::notifyValueChanged);
}

void DoubleSlider::setDoubleValue(double value) {
    setValue(int(value * m_divisor));
    if (signalsBlocked()) notifyValueChanged(this->value());
}

double DoubleSlider::doubleValue() const {
    return double(value()) / double(m_divisor);
}

void DoubleSlider::notifyValueChanged(int position) {
    const double value = double(position) / double(m_divisor);
    setToolTip(QString::number(value, 'g', 2));
    emit doubleValueChanged(value);
}
