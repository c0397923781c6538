// The block inverse normal, which sorts its elements into branches and runs
// each branch several lanes at a time, gives the bits of the scalar form
// -sqrt(2) erfcinv(2p) (Boost's erfc_inv) for every element: the normal
// numbers of every variate that takes them depend on it. The words of a
// 32-bit stream around each branch's edges and spread over the whole range,
// doubles of every size in (0, 1), and the elements outside it.
#include <gtest/gtest.h>

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/erf.hpp>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <random>
#include <vector>

#include "mkl.h"
#include "mkl_vml.h"
#include "../same_bits.h"

namespace {

namespace bp = boost::math::policies;
using ValuePolicy =
    bp::policy<bp::domain_error<bp::ignore_error>, bp::pole_error<bp::ignore_error>,
               bp::overflow_error<bp::ignore_error>, bp::underflow_error<bp::ignore_error>,
               bp::evaluation_error<bp::ignore_error>, bp::promote_double<false>>;

// The scalar form, with its values at and outside the ends of (0, 1).
double reference(double p) {
    const double z = 2.0 * p;
    if (std::isnan(z)) return z;
    if (z == 0.0) return -HUGE_VAL;
    if (z == 2.0) return HUGE_VAL;
    if (!(z > 0.0 && z < 2.0)) return std::nan("");
    return -M_SQRT2 * boost::math::erfc_inv(z, ValuePolicy());
}

using test_bits::bits_of;

// Every element of x through one block call, against the scalar form.
void expect_scalar_bits(const std::vector<double>& x) {
    std::vector<double> got(x.size());
    mkl::vdCdfNormInv(static_cast<mkl::MKL_INT>(x.size()), x.data(), got.data());
    int shown = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double want = reference(x[i]);
        const bool same = std::isnan(want) ? std::isnan(got[i]) : bits_of(got[i]) == bits_of(want);
        if (!same && shown++ < 5)
            ADD_FAILURE() << "p = " << std::hexfloat << x[i] << ": " << got[i] << ", want " << want;
    }
    // The engine also calls it in place, result over argument.
    std::vector<double> same_block(x);
    mkl::vdCdfNormInv(static_cast<mkl::MKL_INT>(x.size()), same_block.data(), same_block.data());
    for (size_t i = 0; i < x.size(); ++i)
        if (!(std::isnan(got[i]) ? std::isnan(same_block[i])
                                 : bits_of(same_block[i]) == bits_of(got[i])) &&
            shown++ < 5)
            ADD_FAILURE() << "in place, p = " << std::hexfloat << x[i] << ": " << same_block[i]
                          << ", want " << got[i];
}

double open_uniform(uint32_t w) {
    return (double(w) + 0.5) * 0x1p-32;
}

} // namespace

TEST(NormalInverseBlocks, StreamWordsGiveTheScalarBits) {
    std::vector<double> x;
    // The branch edges: p = 1/8, 1/4, 3/4, 7/8 and the ends of the range.
    for (const uint64_t edge : {0ull, 1ull << 29, 1ull << 30, 3ull << 30, 7ull << 29, 1ull << 32})
        for (int64_t d = -300; d <= 300; ++d) {
            const int64_t w = int64_t(edge) + d;
            if (w >= 0 && w < (int64_t(1) << 32)) x.push_back(open_uniform(uint32_t(w)));
        }
    // And a spread over every word, in an order that mixes the branches.
    for (uint64_t w = 12345; w < (1ull << 32); w += 40961) x.push_back(open_uniform(uint32_t(w)));
    std::mt19937 g(7);
    std::shuffle(x.begin(), x.end(), g);
    for (const int threads : {1, 4}) {
        mkl::mkl_set_num_threads(threads);
        expect_scalar_bits(x);
    }
    mkl::mkl_set_num_threads(1);
}

TEST(NormalInverseBlocks, AnyDoubleGivesTheScalarBits) {
    std::mt19937_64 g(11);
    std::vector<double> x;
    for (int i = 0; i < 200000; ++i) {
        const uint64_t b = g();
        const double mantissa = 1.0 + double(b >> 12) * 0x1p-52;
        switch (i % 3) {
        case 0: // near 0, down to the subnormals
            x.push_back(std::ldexp(mantissa, -1 - int(b % 1074)));
            break;
        case 1: // near 1
            x.push_back(1.0 - std::ldexp(mantissa, -2 - int(b % 52)));
            break;
        default:
            x.push_back(double(b >> 11) * 0x1p-53);
        }
    }
    const double outside[] = {0.0,
                              -0.0,
                              1.0,
                              -1.0,
                              2.0,
                              1e300,
                              -1e-300,
                              NAN,
                              INFINITY,
                              -INFINITY,
                              0x1p-1074,
                              0.5,
                              0.25,
                              0.75,
                              0.125,
                              0.875,
                              std::nextafter(1.0, 0.0)};
    x.insert(x.begin() + 17, std::begin(outside), std::end(outside));
    expect_scalar_bits(x);
    // Short calls too, which take the elements one at a time.
    for (size_t n = 1; n < 12; ++n)
        expect_scalar_bits(std::vector<double>(x.begin(), x.begin() + n));
}
