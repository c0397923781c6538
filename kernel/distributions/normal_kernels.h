// Scalar kernels of the standard normal distribution, shared by the
// distribution intrinsics and by the distribution code that builds on them:
// the distribution function and its complement, the quantile (one value or a
// block in place) and ln(1 + x) for small x. Pure functions of their
// arguments: no state, no allocation. A NaN argument (a missing value
// included) is returned bit for bit, so missing values keep their codes.
#pragma once

#include <cstdint>

namespace distributions {

// The quantile's saturation points: below the lowest probability the
// quantile is NORMAL_QUANTILE_LOW, at or above the highest it is
// NORMAL_QUANTILE_HIGH.
constexpr double LOWEST_PROBABILITY = 4.605353009581955e-308;
constexpr double HIGHEST_PROBABILITY = 0.9999999999999998; // 1 - 2^-52
constexpr double NORMAL_QUANTILE_LOW = -37.5;
constexpr double NORMAL_QUANTILE_HIGH = 8.125890664701906;
constexpr double SMALLEST_NORMAL = 2.2250738585072014e-308;
constexpr double INV_SQRT_2PI = 0.3989422804014327;

} // namespace distributions

// flag 0: Phi(x); flag nonzero: 1 - Phi(x) = Phi(-x). The small tail is
// summed directly (series near 0, Laplace's continued fraction beyond), the
// other side as one minus it.
double normal_cdf_tail(int32_t flag, double x);
// The same, kept within [2.2250738585072014e-308, 0.9999999999999998].
double normal_cdf_tail_clamped(int32_t flag, double x);
// Replaces each of the n probabilities by its standard normal quantile, in
// place; NaNs stay. Returns 1, or 0 at the first element outside [0, 1]
// (the elements before it replaced, it and those after it unchanged).
int normal_cdf_inverse_array(double* data, int64_t n);
// The quantile of one probability, without the range check (below the
// lowest probability -37.5, at or above the highest 8.125890664701906).
double normal_cdf_inverse(double p);
// ln(1 + x), by its series for |x| <= 0.01.
double log_one_plus(double x);
