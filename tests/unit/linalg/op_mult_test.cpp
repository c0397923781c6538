// The "*" operator and mulmethod on the operand stack: every road of the
// dense product against a reference, the complex product, the element-wise
// cases and the errors.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "errors.h"
#include "huge_pages.h"
#include "linalg.h"
#include "linalg_fixture.h"

using namespace la;

namespace {

// Runs left * right; returns the handler's result and leaves the result in s[1].
int multiply(Stack& s, const ValueDescriptor& left, const ValueDescriptor& right) {
    ExecContext ctx{};
    s.push(left);
    s.push(right);
    int r = op_mult(nullptr, &ctx, s.data(), nullptr, s.top);
    s.top = r > 0 ? r : 0;
    return r;
}

} // namespace

TEST(MatrixProduct, RealShapesAgainstTheReference) {
    // Every road: row x column (a scalar), row x matrix, column x row,
    // matrix x column on both sides of the own-loop bound, the own triple
    // loop up to 144 left elements and the BLAS beyond.
    const struct {
        int64_t m, k, n;
    } sizes[] = {{1, 7, 1},    {1, 30, 25}, {1, 4, 3},      {6, 1, 9},  {12, 12, 1},
                 {12, 13, 1},  {12, 12, 5}, {12, 13, 5},    {2, 72, 3}, {145, 1, 2},
                 {40, 60, 50}, {3, 200, 2}, {128, 129, 130}};
    uint64_t seed = 100;
    for (const auto& z : sizes) {
        SCOPED_TRACE(std::to_string(z.m) + "x" + std::to_string(z.k) + " * " + std::to_string(z.k) +
                     "x" + std::to_string(z.n));
        auto a = random_values(z.m * z.k, seed++), b = random_values(z.k * z.n, seed++);
        auto want = reference_product(a, b, z.m, z.k, z.n);
        Stack s;
        ASSERT_EQ(multiply(s, matrix(z.m, z.k, a), matrix(z.k, z.n, b)), 1);
        const ValueDescriptor& r = s[1];
        if (z.m == 1 && z.n == 1) {
            ASSERT_EQ(r.type, tw::SCALAR_WORD) << "row times column is a scalar";
            EXPECT_NEAR(r.inl.d, want[0], 1e-13);
            continue;
        }
        ASSERT_EQ(type_code(&r), MAT);
        EXPECT_FALSE(r.type & (tw::COMPLEX | tw::NOT_OWNED | tw::EMPTY));
        ASSERT_EQ(r.rows, z.m);
        ASSERT_EQ(r.cols, z.n);
        ASSERT_EQ(r.count, static_cast<uint64_t>(z.m * z.n));
        expect_close(data_of(r), want, 1e-12 * z.k);
    }
}

TEST(MatrixProduct, ComplexOperands) {
    const struct {
        int64_t m, k, n;
        bool a_complex, b_complex;
    } cases[] = {{2, 2, 2, false, true},
                 {3, 4, 5, true, false},
                 {6, 5, 4, true, true},
                 {1, 3, 1, true, true},
                 {20, 30, 10, true, true}};
    uint64_t seed = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.m) + "x" + std::to_string(c.k) + "x" + std::to_string(c.n));
        auto a = random_values(c.m * c.k * (c.a_complex ? 2 : 1), seed++);
        auto b = random_values(c.k * c.n * (c.b_complex ? 2 : 1), seed++);
        auto want = reference_complex_product(a, b, c.a_complex, c.b_complex, c.m, c.k, c.n);
        Stack s;
        ASSERT_EQ(multiply(s, matrix(c.m, c.k, a, c.a_complex), matrix(c.k, c.n, b, c.b_complex)),
                  1);
        const ValueDescriptor& r = s[1];
        ASSERT_EQ(type_code(&r), MAT);
        ASSERT_TRUE(value_is_complex(&r));
        EXPECT_TRUE(value_owns_data(&r));
        ASSERT_EQ(r.rows, c.m);
        ASSERT_EQ(r.cols, c.n);
        ASSERT_EQ(r.count, static_cast<uint64_t>(2 * c.m * c.n));
        expect_close(data_of(r), want, 1e-12 * c.k);
    }
    // Imaginary parts that cancel leave a complex result.
    Stack s;
    ASSERT_EQ(multiply(s, matrix(1, 2, {1, 1, 1, -1}, true),
                       matrix(2, 2, {1, 0, 0, 1, 1, 0, 0, 1}, true)),
              1);
    EXPECT_TRUE(value_is_complex(&s[1]));
}

TEST(MatrixProduct, SingleElementsMultiplyElementWise) {
    const std::vector<double> m = {1, 2, 3, 4, 5, 6};
    const std::vector<double> doubled = {2, 4, 6, 8, 10, 12};
    {
        Stack s;
        ASSERT_EQ(multiply(s, matrix(1, 1, {2}), matrix(2, 3, m)), 1);
        EXPECT_EQ(std::vector<double>(data_of(s[1]), data_of(s[1]) + 6), doubled);
    }
    {
        Stack s;
        ASSERT_EQ(multiply(s, matrix(2, 3, m), scalar(2)), 1);
        EXPECT_EQ(std::vector<double>(data_of(s[1]), data_of(s[1]) + 6), doubled);
    }
    {
        Stack s;
        ASSERT_EQ(multiply(s, scalar(3), scalar(-2)), 1);
        EXPECT_EQ(s[1].inl.d, -6.0);
    }
}

TEST(MatrixProduct, Errors) {
    ValueDescriptor text{};
    ASSERT_EQ(value_set_string_copy(&text, "ab"), 0);
    ValueDescriptor text2{};
    ASSERT_EQ(value_set_string_copy(&text2, "ab"), 0);
    const struct {
        const char* name;
        ValueDescriptor left, right;
        int result;
    } cases[] = {
        {"inner dimensions differ", matrix(2, 3, std::vector<double>(6, 1)),
         matrix(2, 3, std::vector<double>(6, 1)), -36},
        {"string left", text, matrix(2, 2, {1, 2, 3, 4}), -165},
        {"string right", matrix(2, 2, {1, 2, 3, 4}), text2, -165},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stack s;
        EXPECT_EQ(multiply(s, c.left, c.right), c.result);
    }
    // An assignment target on the left: too few operands reached down into it.
    Stack s;
    ValueDescriptor target = matrix(2, 2, {1, 2, 3, 4});
    target.type |= tw::TARGET;
    EXPECT_EQ(multiply(s, target, matrix(2, 2, {1, 2, 3, 4})), -105);
    free(target.data);
    // One operand above the floor.
    Stack one;
    one.push(matrix(2, 2, {1, 2, 3, 4}));
    ExecContext ctx{};
    EXPECT_EQ(op_mult(nullptr, &ctx, one.data(), nullptr, 1), -105);
}

TEST(MatrixProduct, ResultSizeLimitIsCheckedBeforeAllocating) {
    // Operands that merely claim the shapes: the size test comes first.
    ValueDescriptor a{}, b{};
    a.type = MAT;
    a.rows = int64_t{1} << 27;
    a.cols = 1;
    b.type = MAT;
    b.rows = 1;
    b.cols = (int64_t{1} << 26) + 1;
    ValueDescriptor r{};
    ExecContext ctx{};
    EXPECT_EQ(alloc_product_result(&ctx, &a, &b, &r), 37);
    EXPECT_EQ(r.data, nullptr);
    EXPECT_EQ(ctx.error_counter, 1u) << "the error is posted";
}

namespace {

// Whether the mapping of this process that holds address p carries the
// kernel's huge-page advice ("hg" among its VmFlags in /proc/self/smaps).
bool mapping_advised(const void* p) {
    FILE* f = std::fopen("/proc/self/smaps", "r");
    if (!f) return false;
    const auto at = reinterpret_cast<uintptr_t>(p);
    bool inside = false, advised = false;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        uintptr_t from, to;
        // A mapping's first line begins "from-to"; its field lines begin
        // with a name and a colon.
        if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR, &from, &to) == 2)
            inside = from <= at && at < to;
        else if (inside && std::strncmp(line, "VmFlags:", 8) == 0) {
            advised = std::strstr(line, " hg") != nullptr;
            break;
        }
    }
    std::fclose(f);
    return advised;
}

} // namespace

TEST(MatrixProduct, LargeBlasResultsTakeTheHugePageAdvice) {
    // The BLAS threads clear and write a large result whole; its storage is
    // advised, where the machine allows it.
    if (!huge_pages_on_advice()) GTEST_SKIP() << "this machine gives no huge pages on advice";
    char text[4096] = {};
    if (FILE* f = std::fopen("/proc/buddyinfo", "r")) {
        text[std::fread(text, 1, sizeof text - 1, f)] = '\0';
        std::fclose(f);
    }
    if (free_huge_blocks(text) < 64) GTEST_SKIP() << "too few free 2 MiB blocks for the advice";
    const int64_t n = 1024; // an 8 MiB result
    Stack s;
    ASSERT_EQ(multiply(s, matrix(n, n, std::vector<double>(n * n, 1.0)),
                       matrix(n, n, std::vector<double>(n * n, 0.5))),
              1);
    const double* r = data_of(s[1]);
    EXPECT_EQ(r[n * n / 2], 0.5 * double(n)) << "the product itself";
    EXPECT_TRUE(mapping_advised(r + n * n / 2));
}

namespace {

int mulmethod(Stack& s, const ValueDescriptor& a, const ValueDescriptor& b,
              const ValueDescriptor& method) {
    s.push(a);
    s.push(b);
    s.push(method);
    int r = intrinsic_mulmethod(nullptr, s.data(), nullptr, &s.frame_base, s.top);
    s.top = r > 0 ? r : 0;
    return r;
}

} // namespace

TEST(Mulmethod, MethodsAndErrors) {
    auto a = random_values(20 * 30, 300), b = random_values(30 * 10, 301);
    auto want = reference_product(a, b, 20, 30, 10);
    for (double method : {0.0, 1.0, 2.9, 3.0, 4.0, -1.0, 7.0, 1e300}) {
        SCOPED_TRACE(method);
        Stack s;
        ASSERT_EQ(mulmethod(s, matrix(20, 30, a), matrix(30, 10, b), scalar(method)), 1);
        ASSERT_EQ(s[1].rows, 20);
        ASSERT_EQ(s[1].cols, 10);
        expect_close(data_of(s[1]), want, 1e-12);
    }
    {
        // A scalar left becomes a 1 x 1 matrix; the method may be a 1 x 1 matrix.
        Stack s;
        ASSERT_EQ(mulmethod(s, scalar(3), matrix(1, 4, {1, 2, 3, 4}), matrix(1, 1, {1})), 1);
        EXPECT_EQ(type_code(&s[1]), MAT);
        EXPECT_EQ(std::vector<double>(data_of(s[1]), data_of(s[1]) + 4),
                  (std::vector<double>{3, 6, 9, 12}));
    }
    ValueDescriptor text{};
    ASSERT_EQ(value_set_string_copy(&text, "x"), 0);
    const struct {
        const char* name;
        ValueDescriptor a, b;
        int result;
    } errors[] = {
        {"dimensions", matrix(2, 3, std::vector<double>(6, 1)),
         matrix(4, 2, std::vector<double>(8, 1)), -36},
        {"complex", matrix(1, 1, {1, 2}, true), matrix(1, 1, {1}), -43},
        {"string", text, matrix(1, 1, {1}), -165},
    };
    for (const auto& e : errors) {
        SCOPED_TRACE(e.name);
        Stack s;
        EXPECT_EQ(mulmethod(s, e.a, e.b, scalar(1)), e.result);
    }
}
