// Reductions along a dimension at the evaluation level: the refusals, the
// tie rule of the extremes (the earlier of equal elements stays, seen on the
// sign of zero), and sums that equal a plain loop over each line in order.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "array_test_util.h"
#include "arrays/array_ops.h"
#include "errors.h"

namespace {

using Eval = int (*)(WorkspaceInfo*, ValueDescriptor*);

ValueDescriptor array_of(std::vector<double> orders, std::vector<double> elems) {
    ValueDescriptor v = counting_array(orders);
    std::copy(elems.begin(), elems.end(), array_elements(&v));
    return v;
}

} // namespace

TEST(ArrayReductions, Refusals) {
    ValueDescriptor target = counting_array({2, 2});
    target.type |= tw::TARGET;
    struct {
        const char* what;
        Eval eval;
        std::vector<ValueDescriptor> args;
        int rc;
    } cases[] = {
        {"complex", eval_asum, {counting_array({2, 2}, true), scalar(1)}, ERR_NOT_FOR_COMPLEX},
        {"complex extreme",
         eval_amax,
         {matrix(1, 2, {1, 2}, {3, 4}), scalar(1)},
         ERR_NOT_FOR_COMPLEX},
        {"dim above d", eval_asum, {matrix(3, 4, iota(1, 12)), scalar(3)}, ERR_OUT_OF_RANGE},
        {"dim 0", eval_astd, {counting_array({2, 3, 4}), scalar(0)}, ERR_OUT_OF_RANGE},
        {"dim 1x2", eval_amean, {counting_array({2, 3}), matrix(1, 2, {1, 1})}, ERR_NOT_SCALAR},
        {"dim string", eval_amin, {counting_array({2, 3}), string_value("1")}, ERR_TYPE_MISMATCH},
        {"string", eval_astds, {string_value("abc"), scalar(1)}, ERR_TYPE_MISMATCH},
        {"target", eval_asum, {target, scalar(1)}, ERR_BAD_EXPRESSION},
    };
    for (auto& c : cases) {
        Args args{};
        args.slots = c.args;
        EXPECT_EQ(c.eval(&args.ws, args.data()), c.rc) << c.what;
    }
}

TEST(ArrayReductions, ExtremesKeepTheEarlierOfEqualElements) {
    // Lines along the first dimension (stride 2) and along the last.
    for (double first : {0.0, -0.0}) {
        Args mn{array_of({2, 2}, {first, -first, -first, first}), scalar(2)};
        ASSERT_EQ(eval_amin(&mn.ws, mn.data()), 0);
        EXPECT_EQ(std::signbit(array_elements(&mn[0])[0]), std::signbit(first));
        EXPECT_EQ(std::signbit(array_elements(&mn[0])[1]), !std::signbit(first));
        Args mx{array_of({2, 2}, {first, -first, -first, first}), scalar(1)};
        ASSERT_EQ(eval_amax(&mx.ws, mx.data()), 0);
        EXPECT_EQ(std::signbit(array_elements(&mx[0])[0]), std::signbit(first));
    }
    // A NaN first stays; a NaN later is passed over.
    Args n{array_of({1, 3}, {std::nan(""), 1, 3}), scalar(1)};
    ASSERT_EQ(eval_amax(&n.ws, n.data()), 0);
    EXPECT_TRUE(std::isnan(array_elements(&n[0])[0]));
    Args m{array_of({1, 3}, {2, std::nan(""), 1}), scalar(1)};
    ASSERT_EQ(eval_amin(&m.ws, m.data()), 0);
    EXPECT_EQ(array_elements(&m[0])[0], 1.0);
}

TEST(ArrayReductions, SumsAndDeviationsEqualAPlainLoopPerLine) {
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> u(-1e3, 1e3);
    // The second shape has more side-by-side lines than one chunk; the
    // third is large enough to be split over the worker threads, by line
    // blocks (dim 1), by positions of few blocks (dims 2 and 4) and with an
    // axis of length 1 (dim 3).
    for (const std::vector<double>& orders :
         {std::vector<double>{5, 7, 3, 11}, std::vector<double>{3, 1, 9000, 1},
          std::vector<double>{2, 1, 300, 700}}) {
        std::vector<double> x(size_t(orders[0] * orders[1] * orders[2] * orders[3]));
        for (double& v : x) v = u(gen) / 3.0;
        for (int dim = 1; dim <= 4; ++dim) {
            const int r = 4 - dim;
            size_t inner = 1, outer = 1;
            for (int j = r + 1; j < 4; ++j) inner *= size_t(orders[j]);
            for (int j = 0; j < r; ++j) outer *= size_t(orders[j]);
            const size_t n = size_t(orders[r]);
            Args s{array_of(orders, x), scalar(dim)};
            ASSERT_EQ(eval_asum(&s.ws, s.data()), 0);
            Args d{array_of(orders, x), scalar(dim)};
            ASSERT_EQ(eval_astd(&d.ws, d.data()), 0);
            for (size_t q = 0; q < outer; ++q)
                for (size_t i = 0; i < inner; ++i) {
                    double sum = 0.0;
                    for (size_t t = 0; t < n; ++t) sum += x[q * n * inner + t * inner + i];
                    const double mean = sum / double(n);
                    double ss = 0.0;
                    for (size_t t = 0; t < n; ++t) {
                        const double dev = x[q * n * inner + t * inner + i] - mean;
                        ss += dev * dev;
                    }
                    const double sd = std::sqrt(ss * (1.0 / (double(n) - 1.0)));
                    EXPECT_EQ(array_elements(&s[0])[q * inner + i], sum) << dim;
                    // A line of one element has the deviation NaN (0 x 1/0).
                    const double got = array_elements(&d[0])[q * inner + i];
                    EXPECT_TRUE(got == sd || (std::isnan(got) && std::isnan(sd) && n == 1)) << dim;
                }
        }
    }
}
