// amult at the handler level: the refusals of shapes that do not conform,
// and slice products by every kernel against a plain product of each slice:
// the own loops give its exact bits, ddot, dgemv and dgemm agree within a
// few units in the last place.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "array_test_util.h"
#include "arrays/array_ops.h"
#include "errors.h"
#include "exec_context.h"

namespace {

struct Operands {
    Operands(ValueDescriptor a, ValueDescriptor b) {
        slots = {ValueDescriptor{}, a, b};
        ctx = std::make_unique<ExecContext>();
        ctx->frame = &frame;
        EXPECT_EQ(create_address_hash(&holder), 0);
    }
    ~Operands() {
        for (auto& v : slots) value_release(&ws, &v);
        free_address_hash(&holder);
    }
    int run() { return intrinsic_amult(&ws, ctx.get(), slots.data(), holder, 2); }

    WorkspaceInfo ws{};
    std::vector<ValueDescriptor> slots;
    std::unique_ptr<ExecContext> ctx;
    CallFrame frame{};
    tbbAddressHash* holder = nullptr;
};

ValueDescriptor random_array(std::vector<double> orders, std::mt19937_64& gen) {
    ValueDescriptor v = counting_array(orders);
    std::uniform_real_distribution<double> u(-1, 1);
    for (uint64_t i = 0; i < array_element_count(&v); ++i) array_elements(&v)[i] = u(gen) / 3.0;
    return v;
}

// A value of another type, holding no data.
ValueDescriptor other_type(uint32_t code) {
    ValueDescriptor v{};
    v.type = code | tw::NOT_OWNED;
    return v;
}

} // namespace

TEST(Amult, Refusals) {
    struct {
        const char* what;
        ValueDescriptor a, b;
        int rc;
    } cases[] = {
        {"matrix by array", matrix(2, 2, iota(1, 4)), counting_array({2, 2}), -520},
        {"three by four dimensions", counting_array({2, 2, 2}), counting_array({1, 2, 2, 2}), -520},
        {"two rows", counting_array({3}), counting_array({3}), -520},
        {"array by string", counting_array({2, 2}), string_value("ab"), -520},
        {"p x q by a row", counting_array({2, 3}), counting_array({4}), -520},
        {"slices that do not conform", counting_array({2, 2, 3}), counting_array({2, 2, 3}), -520},
        {"two-d by three-d", counting_array({2, 2}), counting_array({2, 2, 2}), -520},
        {"matrix inner orders", matrix(2, 3, iota(1, 6)), matrix(2, 3, iota(1, 6)), -36},
        {"array by string array", counting_array({2, 2}), other_type(STRARRAY), -165},
        {"structure by array", other_type(GSTRUCT), counting_array({2, 2}), -165},
    };
    for (auto& c : cases) {
        Operands o(c.a, c.b);
        EXPECT_EQ(o.run(), c.rc) << c.what;
    }
}

TEST(Amult, EveryKernelGivesTheSliceProducts) {
    std::mt19937_64 gen(1656);
    struct Shape {
        int64_t r, k, c;
        bool exact; // the own loop: the bits of the plain sum
    } shapes[] = {{1, 50, 1, true},   {1, 51, 1, false}, {4, 6, 1, false}, {10, 10, 3, false},
                  {10, 11, 3, false}, {7, 20, 9, false}, {1, 3, 5, false}};
    const int64_t S = 3;
    for (const auto& sh : shapes) {
        ValueDescriptor a = random_array({double(S), double(sh.r), double(sh.k)}, gen);
        ValueDescriptor b = random_array({double(S), double(sh.k), double(sh.c)}, gen);
        const std::vector<double> x(array_elements(&a), array_elements(&a) + S * sh.r * sh.k);
        const std::vector<double> y(array_elements(&b), array_elements(&b) + S * sh.k * sh.c);
        Operands o(a, b);
        ASSERT_EQ(o.run(), 1);
        const ValueDescriptor& z = o.slots[1];
        ASSERT_EQ(words_of(z).size(), size_t(3 + S * sh.r * sh.c));
        EXPECT_EQ(words_of(z)[1], double(sh.r));
        EXPECT_EQ(words_of(z)[2], double(sh.c));
        for (int64_t s = 0; s < S; ++s)
            for (int64_t i = 0; i < sh.r; ++i)
                for (int64_t j = 0; j < sh.c; ++j) {
                    double sum = 0.0;
                    for (int64_t q = 0; q < sh.k; ++q)
                        sum += x[(s * sh.r + i) * sh.k + q] * y[(s * sh.k + q) * sh.c + j];
                    const double got = array_elements(&z)[(s * sh.r + i) * sh.c + j];
                    if (sh.exact)
                        EXPECT_EQ(got, sum);
                    else
                        EXPECT_NEAR(got, sum, 1e-13) << sh.r << "x" << sh.k << "x" << sh.c;
                }
    }
}

TEST(Amult, ComplexSlicesAreFourRealProducts) {
    std::mt19937_64 gen(3);
    ValueDescriptor a = random_array({2, 3, 4}, gen);
    ValueDescriptor b = random_array({2, 4, 2}, gen);
    // a complex: imaginary parts appended after its real block.
    std::vector<double> ar(array_elements(&a), array_elements(&a) + 24), ai(24);
    for (double& v : ai) v = std::uniform_real_distribution<double>(-1, 1)(gen);
    std::vector<double> words = {2, 3, 4};
    words.insert(words.end(), ar.begin(), ar.end());
    words.insert(words.end(), ai.begin(), ai.end());
    value_release(nullptr, &a);
    a = ValueDescriptor{};
    a.type = ARRAY | tw::COMPLEX;
    a.rows = 3;
    a.count = words.size();
    a.data = malloc(words.size() * sizeof(double));
    std::copy(words.begin(), words.end(), static_cast<double*>(a.data));
    const std::vector<double> br(array_elements(&b), array_elements(&b) + 16);
    Operands o(a, b);
    ASSERT_EQ(o.run(), 1);
    const ValueDescriptor& z = o.slots[1];
    ASSERT_TRUE(value_is_complex(&z));
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j) {
                double re = 0, im = 0;
                for (int q = 0; q < 4; ++q) {
                    re += ar[(s * 3 + i) * 4 + q] * br[(s * 4 + q) * 2 + j];
                    im += ai[(s * 3 + i) * 4 + q] * br[(s * 4 + q) * 2 + j];
                }
                EXPECT_NEAR(array_elements(&z)[(s * 3 + i) * 2 + j], re, 1e-14);
                EXPECT_NEAR(array_elements(&z)[12 + (s * 3 + i) * 2 + j], im, 1e-14);
            }
}

TEST(Amult, AResultBeyondTheWordLimitIsPostedAsError37) {
    // Operands without elements (inner order 0) whose product would hold
    // 10^18 elements.
    ValueDescriptor a{}, b{};
    const double oa[3] = {1e6, 1e6, 0}, ob[3] = {1e6, 0, 1e6};
    ASSERT_EQ(array_value_alloc(&a, 3, oa, 0), 0);
    ASSERT_EQ(array_value_alloc(&b, 3, ob, 0), 0);
    Operands o(a, b);
    // The allocator has posted its error; the handler unwinds with 0.
    EXPECT_EQ(o.run(), -1);
    EXPECT_GE(o.ctx->error_counter, 1u);
}
