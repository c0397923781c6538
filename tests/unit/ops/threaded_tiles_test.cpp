// Large element-wise results run in tiles on the worker threads: a threaded
// result must carry the very bits of the serial one for every shape class,
// real and complex parts, missing values, the relational families and N-d
// arrays.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "mkl.h"
#include "ndarray.h"
#include "ops/operators.h"
#include "ops_fixture.h"
#include "workspace.h"

using namespace opt;

namespace {

using Driver = int (*)(WorkspaceInfo*, ValueDescriptor*, ValueDescriptor*);

const struct {
    const char* name;
    Driver driver;
    bool complex_ok;
} drivers[] = {
    {"+", op_plus, true},      {"-", op_minus, true},     {".*", op_dotmult, true},
    {"./", op_dotdiv, true},   {".==", op_doteq, true},   {".<", op_dotlt, false},
    {".<=", op_dotlte, false}, {".>=", op_dotgte, false}, {".and", op_dotand, false},
};

// Shapes of both operands: every class, with results above the threshold,
// and long rows against few of them so that tiles split columns too.
const struct {
    int64_t lr, lc, rr, rc;
} shapes[] = {
    {520, 530, 520, 530}, {520, 530, 1, 530}, {520, 530, 520, 1},     {1, 530, 520, 530},
    {520, 1, 520, 530},   {520, 1, 1, 530},   {1, 530, 520, 1},       {1, 1, 520, 530},
    {520, 530, 1, 1},     {2, 140001, 2, 1},  {2, 140001, 1, 140001}, {1, 280001, 1, 280001},
};

// Random values with a share of missing values (NaNs with codes), signed
// zeros and repeats, so that the comparisons meet their equal and missing
// pairs.
std::vector<double> random_words(std::mt19937_64& gen, int64_t n, bool complex) {
    std::uniform_int_distribution<int> pick(0, 19);
    std::uniform_real_distribution<double> value(-4.0, 4.0);
    std::vector<double> w(size_t(n * (complex ? 2 : 1)));
    for (double& x : w) {
        const int k = pick(gen);
        x = k == 0 ? missing(uint32_t(k + 1)) : k == 1 ? -0.0 : k < 6 ? double(k) : value(gen);
    }
    return w;
}

// The result of one driver call on copies of l and r, with `threads` workers.
std::vector<double> run(Driver d, const ValueDescriptor& l, const ValueDescriptor& r, int threads,
                        int* status) {
    WorkspaceInfo ws{};
    ws.missing_equal_result = 1.0;
    mkl::mkl_set_num_threads(threads);
    ValueDescriptor a = l, b = r;
    if (type_code(&l) != SCALAR) {
        a.data = malloc(l.count * sizeof(double));
        memcpy(a.data, l.data, l.count * sizeof(double));
    }
    if (type_code(&r) != SCALAR) {
        b.data = malloc(r.count * sizeof(double));
        memcpy(b.data, r.data, r.count * sizeof(double));
    }
    *status = d(&ws, &a, &b);
    std::vector<double> out = *status == 0 ? words(a) : std::vector<double>{};
    release(&a);
    if (*status != 0) release(&b);
    return out;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() &&
           (a.empty() || memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

class ThreadedTiles : public ::testing::Test {
  protected:
    int threads_before = 1;
    void SetUp() override { threads_before = mkl::mkl_get_max_threads(); }
    void TearDown() override { mkl::mkl_set_num_threads(threads_before); }
};

} // namespace

TEST_F(ThreadedTiles, DenseShapesGiveTheSerialBits) {
    std::mt19937_64 gen(58);
    for (const auto& s : shapes) {
        for (int mode = 0; mode < 4; ++mode) {
            const bool lcx = mode & 1, rcx = mode & 2;
            ValueDescriptor l = matrix(s.lr, s.lc, random_words(gen, s.lr * s.lc, lcx), lcx);
            ValueDescriptor r = matrix(s.rr, s.rc, random_words(gen, s.rr * s.rc, rcx), rcx);
            for (const auto& d : drivers) {
                if ((lcx || rcx) && !d.complex_ok) continue;
                SCOPED_TRACE(std::string(d.name) + " " + std::to_string(s.lr) + "x" +
                             std::to_string(s.lc) + " with " + std::to_string(s.rr) + "x" +
                             std::to_string(s.rc) + " mode " + std::to_string(mode));
                int serial_status = -1, threaded_status = -1;
                const std::vector<double> serial = run(d.driver, l, r, 1, &serial_status);
                const std::vector<double> threaded = run(d.driver, l, r, 4, &threaded_status);
                ASSERT_EQ(serial_status, 0);
                ASSERT_EQ(threaded_status, 0);
                EXPECT_TRUE(same_bits(serial, threaded));
            }
            release(&l);
            release(&r);
        }
    }
}

TEST_F(ThreadedTiles, ScalarAndArrayOperandsGiveTheSerialBits) {
    std::mt19937_64 gen(7);
    // An inline scalar against a long column, both ways round.
    ValueDescriptor column = matrix(300000, 1, random_words(gen, 300000, false));
    ValueDescriptor one = scalar(-1.5);
    for (const auto& d : drivers) {
        SCOPED_TRACE(d.name);
        int s1 = -1, s4 = -1;
        EXPECT_TRUE(
            same_bits(run(d.driver, one, column, 1, &s1), run(d.driver, one, column, 4, &s4)));
        EXPECT_EQ(s1, 0);
        EXPECT_EQ(s4, 0);
        EXPECT_TRUE(
            same_bits(run(d.driver, column, one, 1, &s1), run(d.driver, column, one, 4, &s4)));
    }
    release(&column);

    // A 3-d array of 4 pages against a 2-d matrix: the kernels run page by page.
    const std::vector<double> orders = {4, 260, 270};
    ValueDescriptor a{};
    ASSERT_EQ(array_value_alloc(&a, 3, orders.data(), false), 0);
    const std::vector<double> elements = random_words(gen, 4 * 260 * 270, false);
    std::copy(elements.begin(), elements.end(), array_elements(&a));
    ValueDescriptor m = matrix(260, 270, random_words(gen, 260 * 270, false));
    ValueDescriptor b{};
    ASSERT_EQ(array_value_alloc(&b, 3, orders.data(), false), 0);
    const std::vector<double> more = random_words(gen, 4 * 260 * 270, false);
    std::copy(more.begin(), more.end(), array_elements(&b));
    for (const auto& d : drivers) {
        SCOPED_TRACE(d.name);
        int s1 = -1, s4 = -1;
        EXPECT_TRUE(same_bits(run(d.driver, a, b, 1, &s1), run(d.driver, a, b, 4, &s4)));
        EXPECT_EQ(s1, 0);
        EXPECT_EQ(s4, 0);
        EXPECT_TRUE(same_bits(run(d.driver, a, m, 1, &s1), run(d.driver, a, m, 4, &s4)));
    }
    release(&a);
    release(&b);
    release(&m);
}
