// The factorial kernel of "!".
#include <array>
#include <cmath>

#include "ops/operators.h"

namespace {

// 0! .. 170!: exact below 20, from there the running product 19! x 20 x ... x k
// in doubles (171! and beyond overflow to infinity).
constexpr int FACTORIAL_LAST_FINITE = 170;

constexpr std::array<double, FACTORIAL_LAST_FINITE + 1> make_factorials() {
    std::array<double, FACTORIAL_LAST_FINITE + 1> t{};
    uint64_t exact = 1;
    t[0] = 1.0;
    for (int k = 1; k < 20; ++k) {
        exact *= static_cast<uint64_t>(k);
        t[k] = static_cast<double>(exact);
    }
    for (int k = 20; k <= FACTORIAL_LAST_FINITE; ++k) t[k] = t[k - 1] * k;
    return t;
}

constexpr auto factorials = make_factorials();

} // namespace

int factorial_inplace(double* x, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        const double v = x[i];
        if (std::isnan(v)) continue; // a missing value stays missing, code included
        if (std::signbit(v) && v != 0.0) return 1;
        const double k = std::trunc(v + 0.5);
        x[i] = k > FACTORIAL_LAST_FINITE ? HUGE_VAL : factorials[static_cast<int>(k)];
    }
    return 0;
}
