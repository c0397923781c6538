// The vector-math functions of the mkl layer: loops over glibc's scalar
// functions (Boost.Math for the inverse error functions), split over oneTBB
// workers for long blocks. The split only decides which thread computes an
// element, never how, so results do not depend on the thread count.
#include <cmath>

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "mkl_vml.h"

namespace mkl {

namespace {

// Boost's errors become values (+-inf at the poles, NaN outside the domain)
// instead of exceptions, and doubles are computed as doubles.
using ValuePolicy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>,
    boost::math::policies::promote_double<false>>;

template <class F> void for_each_element(MKL_INT n, const double* a, double* r, F f) {
    if (n <= 0) return;
    // A short block runs on the calling thread without asking for workers.
    const int threads = n < VML_PARALLEL_THRESHOLD ? 1 : mkl_get_max_threads();
    if (threads <= 1) {
        for (MKL_INT i = 0; i < n; ++i) r[i] = f(a[i]);
        return;
    }
    tbb::task_arena arena(threads);
    arena.execute([&] {
        tbb::parallel_for(tbb::blocked_range<MKL_INT>(0, n, VML_PARALLEL_THRESHOLD / 4),
                          [&](const tbb::blocked_range<MKL_INT>& part) {
                              for (MKL_INT i = part.begin(); i != part.end(); ++i) r[i] = f(a[i]);
                          });
    });
}

double erf_inverse(double x) {
    if (std::isnan(x)) return x;
    if (x == 1.0) return HUGE_VAL;
    if (x == -1.0) return -HUGE_VAL;
    if (!(std::fabs(x) < 1.0)) return std::nan("");
    return boost::math::erf_inv(x, ValuePolicy());
}

double erfc_inverse(double x) {
    if (std::isnan(x)) return x;
    if (x == 0.0) return HUGE_VAL;
    if (x == 2.0) return -HUGE_VAL;
    if (!(x > 0.0 && x < 2.0)) return std::nan("");
    return boost::math::erfc_inv(x, ValuePolicy());
}

} // namespace

void vdExp(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, [](double x) { return std::exp(x); });
}

void vdLn(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, [](double x) { return std::log(x); });
}

void vdLog10(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, [](double x) { return std::log10(x); });
}

void vdSqrt(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, [](double x) { return std::sqrt(x); });
}

void vdPowx(MKL_INT n, const double* a, double b, double* r) {
    for_each_element(n, a, r, [b](double x) { return std::pow(x, b); });
}

void vdErf(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, [](double x) { return std::erf(x); });
}

void vdErfc(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, [](double x) { return std::erfc(x); });
}

void vdCdfNorm(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, [](double x) { return 0.5 * std::erfc(-x * M_SQRT1_2); });
}

void vdErfInv(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, erf_inverse);
}

void vdErfcInv(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, erfc_inverse);
}

void vdCdfNormInv(MKL_INT n, const double* a, double* r) {
    // Phi^-1(p) = -sqrt(2) erfcinv(2p): accurate in the lower tail, where
    // 2p keeps all its digits.
    for_each_element(n, a, r, [](double p) { return -M_SQRT2 * erfc_inverse(2.0 * p); });
}

} // namespace mkl
