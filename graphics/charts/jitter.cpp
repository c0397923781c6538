#include "charts/jitter.h"

#include <cmath>

Jitter::Jitter(int16_t groupId) : m_generator(uint32_t(int32_t(groupId))) {}

double Jitter::uniform() {
    const uint64_t a = m_generator();
    const uint64_t b = m_generator();
    // One rounding to double, as of the exact 64-bit sum.
    const double u = double(a | (b << 32)) / 18446744073709551616.0;
    return u >= 1.0 ? std::nextafter(1.0, 0.0) : u;
}

double Jitter::offset(double h) {
    return 2.0 * h * uniform() - h;
}
