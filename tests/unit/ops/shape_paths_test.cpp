// Every shape path of the comparisons, the disjunctions and the extremes
// (the seven shape classes, and the same pairs as slices of N-dimensional
// arrays) gives, element for element, what the operator gives for that one
// pair alone, for the NaN patterns that the missing tests tell apart, in each
// missing-value comparison mode. The one-pair results themselves are checked
// against their rules by compare_dot_test, compare_whole_test and logic_test.
#include <random>
#include <string>

#include "ndarray.h"
#include "ops/operators.h"
#include "ops_fixture.h"
#include "workspace.h"

using namespace opt;

namespace {

using Driver = int (*)(WorkspaceInfo*, ValueDescriptor*, ValueDescriptor*);

ValueDescriptor array(const std::vector<double>& orders, const std::vector<double>& elements) {
    ValueDescriptor v{};
    EXPECT_EQ(array_value_alloc(&v, int64_t(orders.size()), orders.data(), false), 0);
    std::copy(elements.begin(), elements.end(), array_elements(&v));
    return v;
}

struct Op {
    Driver driver;
    const char* name;
    bool whole; // one scalar: 1 when the rule holds for every pair
};
const Op ops[] = {
    {op_dotlte, ".<=", false},
    {op_dotlt, ".<", false},
    {op_dotgte, ".>=", false},
    {op_dotgt, ".>", false},
    {op_dotne, "./=", false},
    {op_doteqv, ".eqv", false},
    {op_dotor, ".or", false},
    {op_dotxor, ".xor", false},
    {intrinsic_maxv, "maxv", false},
    {intrinsic_minv, "minv", false},
    {op_eq, "==", true},
    {op_ne, "/=", true},
    {op_lt, "<", true},
    {op_lte, "<=", true},
    {op_gt, ">", true},
    {op_gte, ">=", true},
};

// Missing values of two codes, quiet NaNs of both signs, signalling NaNs
// with high bits 0x7FF4, 0x7FF1 and exactly 0x7FF0, signed zeros,
// infinities and numbers.
const double values[] = {
    missing(1),
    missing(2),
    from_bits(0x7FF8000000000000ull),
    from_bits(0xFFF8000000000000ull),
    from_bits(0x7FF4000000000001ull),
    from_bits(0x7FF1000000000000ull),
    from_bits(0x7FF0000000000001ull),
    0.0,
    -0.0,
    HUGE_VAL,
    -HUGE_VAL,
    1,
    2,
};

struct Shape {
    int64_t lr, lc, rr, rc;
    bool left_inline, right_inline; // an inline SCALAR in place of the 1 x 1
};
const Shape shapes[] = {
    {1, 1, 2, 3, true, false},  {2, 3, 1, 1, false, true},  {1, 1, 2, 3, false, false},
    {2, 3, 1, 1, false, false}, {2, 3, 1, 3, false, false}, {2, 3, 2, 1, false, false},
    {1, 3, 2, 3, false, false}, {2, 1, 2, 3, false, false}, {2, 3, 2, 3, false, false},
    {3, 1, 3, 1, false, false}, {1, 4, 1, 4, false, false}, {2, 1, 1, 3, false, false},
    {1, 3, 2, 1, false, false},
};

int64_t stretched(int64_t r, int64_t c, int64_t i, int64_t j) {
    return (r == 1 ? 0 : i) * c + (c == 1 ? 0 : j);
}

double one_pair(WorkspaceInfo* ws, Driver d, double a, double b) {
    ValueDescriptor l = matrix(1, 1, {a}), r = matrix(1, 1, {b});
    EXPECT_EQ(d(ws, &l, &r), 0);
    double x = type_code(&l) == SCALAR ? l.inl.d : static_cast<double*>(l.data)[0];
    release(&l);
    return x;
}

} // namespace

TEST(ShapePaths, EveryShapeClassFollowsTheOnePairRule) {
    WorkspaceInfo ws{};
    std::mt19937 gen(20270101);
    std::uniform_int_distribution<size_t> pick(0, std::size(values) - 1);
    std::uniform_int_distribution<int> same(0, 2);
    for (int mode = 0; mode < 3; ++mode) {
        ws.missing_equal_result = mode == 1 ? 1.0 : 0.0;
        ws.missing_unequal_value = mode == 0 ? 1.0 : 0.0;
        for (const Op& op : ops)
            for (const Shape& s : shapes)
                for (bool nd : {false, true}) {
                    if (nd && (s.left_inline || s.right_inline)) continue;
                    for (int trial = 0; trial < 60; ++trial) {
                        // A third of the right elements repeat the left one at
                        // the same place, so that equal pairs occur often.
                        std::vector<double> L(size_t(s.lr * s.lc)), R(size_t(s.rr * s.rc));
                        for (double& x : L) x = values[pick(gen)];
                        for (size_t k = 0; k < R.size(); ++k)
                            R[k] = k < L.size() && same(gen) == 0 ? L[k] : values[pick(gen)];
                        const int64_t rows = std::max(s.lr, s.rr), cols = std::max(s.lc, s.rc);
                        std::vector<double> expected;
                        double all = 1.0;
                        for (int64_t i = 0; i < rows; ++i)
                            for (int64_t j = 0; j < cols; ++j) {
                                double e =
                                    one_pair(&ws, op.driver, L[size_t(stretched(s.lr, s.lc, i, j))],
                                             R[size_t(stretched(s.rr, s.rc, i, j))]);
                                expected.push_back(e);
                                if (e == 0.0) all = 0.0;
                            }
                        ValueDescriptor l, r;
                        if (nd) {
                            // Two slices, the second a copy of the first.
                            std::vector<double> L2 = L, R2 = R;
                            L2.insert(L2.end(), L.begin(), L.end());
                            R2.insert(R2.end(), R.begin(), R.end());
                            l = array({2, double(s.lr), double(s.lc)}, L2);
                            r = array({2, double(s.rr), double(s.rc)}, R2);
                            if (!op.whole) {
                                std::vector<double> twice = expected;
                                expected.insert(expected.end(), twice.begin(), twice.end());
                            }
                        } else {
                            l = s.left_inline ? scalar(L[0]) : matrix(s.lr, s.lc, L);
                            r = s.right_inline ? scalar(R[0]) : matrix(s.rr, s.rc, R);
                        }
                        SCOPED_TRACE(std::string(op.name) + " mode " + std::to_string(mode) +
                                     " shape " + std::to_string(&s - shapes) +
                                     (nd ? " as arrays" : ""));
                        ASSERT_EQ(op.driver(&ws, &l, &r), 0);
                        std::vector<double> got;
                        if (op.whole) {
                            ASSERT_EQ(type_code(&l), SCALAR);
                            got = {l.inl.d};
                            expected = {all};
                        } else if (type_code(&l) == ARRAY) {
                            const double* e = array_elements(&l);
                            got.assign(e, e + expected.size());
                        } else {
                            got = words(l);
                        }
                        ASSERT_EQ(got.size(), expected.size());
                        for (size_t k = 0; k < got.size(); ++k)
                            ASSERT_EQ(bits_of(got[k]), bits_of(expected[k])) << "element " << k;
                        if (!op.whole) release(&l);
                    }
                }
    }
}
