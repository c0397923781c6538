// The packed rows kept with a finished real matrix: made on its second
// request, read by the kernels in place of the row lists, and dropped by
// every change of the rows, so that no kernel reads a stale copy.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <algorithm>
#include <string>
#include <vector>

#include "mkl.h"
#include "sparse_ew.h"
#include "sparse_ops.h"
#include "sparse_packed.h"
#include "sparse_products.h"
#include "sparse_set.h"
#include "sparse_test_util.h"
#include "sparse_transform.h"

namespace {

// n x n, rows of 0 to 8 entries (about one in nine empty), values in
// [-1, 1) with a stored zero as the first entry of row 1.
SparsePtr packed_operand(uint64_t n, uint64_t seed) {
    std::mt19937_64 gen(seed);
    std::uniform_int_distribution<uint64_t> per_row(0, 8), col(0, n - 1);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<uint64_t> rows, cols;
    std::vector<double> values;
    for (uint64_t i = 0; i < n; ++i)
        for (uint64_t k = per_row(gen); k > 0; --k) {
            rows.push_back(i);
            cols.push_back(col(gen));
            values.push_back(value(gen));
        }
    SparsePtr A = make_real(n, n);
    EXPECT_EQ(sp_insert_entries_index_real(A.get(), rows.size(), values.data(), rows.data(),
                                           cols.data(), SPARSE_ZERO_BASED),
              0);
    EXPECT_EQ(sp_end_construction(A.get()), 0);
    return A;
}

// y = A x summed row by row over the row lists in their order, as both
// kernels sum it.
std::vector<double> row_sums(const sparseMatrix* A, const std::vector<double>& x) {
    std::vector<double> y(A->rows, 0.0);
    for (uint64_t i = 0; i < A->table->rows; ++i) {
        const sparseRowReal* r = real_row(A->table, i);
        double s = 0.0;
        for (uint64_t e = 0; e < r->count; ++e) s += r->values[e] * x[r->columns[e]];
        y[i] = s;
    }
    return y;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The packed rows against the row lists, entry by entry.
void expect_copy_of_rows(const sparseMatrix* A, const sparsePacked* p) {
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->rows, A->table->rows);
    ASSERT_EQ(p->count, A->table->count);
    for (uint64_t i = 0; i < p->rows; ++i) {
        const sparseRowReal* r = real_row(A->table, i);
        ASSERT_EQ(p->offsets[i + 1] - p->offsets[i], r->count) << i;
        for (uint64_t e = 0; e < r->count; ++e) {
            ASSERT_EQ(p->columns[p->offsets[i] + e], r->columns[e]) << i;
            ASSERT_EQ(memcmp(&p->values[p->offsets[i] + e], &r->values[e], 8), 0) << i;
        }
    }
}

} // namespace

TEST(SparsePacked, MadeOnTheSecondRequestAsACopyOfTheRows) {
    SparsePtr A = packed_operand(3000, 1);
    ASSERT_EQ(sp_set_entry_real(A.get(), SPARSE_ZERO_BASED, 1, 0, 0.0), 0);
    EXPECT_EQ(sparse_packed_real(A.get()), nullptr);
    const sparsePacked* p = sparse_packed_real(A.get());
    expect_copy_of_rows(A.get(), p);
    EXPECT_EQ(sparse_packed_real(A.get()), p);
    EXPECT_EQ(sparse_packed_peek(A.get()), p);
    // One operation asks once, whatever it reads of its operands: a matrix
    // read by one operation is not copied. The product with a vector never
    // asks (it reads a copy that exists).
    const uint64_t n = A->rows;
    {
        SparsePtr B(sparse_duplicate(A.get()));
        std::vector<double> x(n, 1.0), y(n);
        for (int k = 0; k < 3; ++k) ASSERT_EQ(sp_times_vector_real(B.get(), x.data(), y.data()), 0);
        EXPECT_EQ(sparse_packed_peek(B.get()), nullptr);
    }
    const std::vector<std::pair<std::string, std::function<int(sparseMatrix*)>>> single = {
        {"a - a",
         [n](sparseMatrix* B) {
             SparsePtr T = make_real(n, n);
             return sparse_ew_ss(B, B, T.get(), sp_op_sub);
         }},
        {"a * 2.5",
         [n](sparseMatrix* B) {
             SparsePtr T = make_real(n, n);
             const double d = 2.5;
             return sparse_ew_sd(B, &d, 1, 1, T.get(), sp_op_mul);
         }},
        {"rows of a",
         [n](sparseMatrix* B) {
             SparsePtr T = make_real(2, n);
             const std::vector<double> rows{1, 3};
             return sp_submat_real(B, 222, rows.data(), 2, nullptr, n, T.get());
         }},
    };
    for (const auto& [name, once] : single) {
        SparsePtr B(sparse_duplicate(A.get()));
        EXPECT_EQ(sparse_packed_peek(B.get()), nullptr) << name;
        ASSERT_EQ(once(B.get()), 0) << name;
        EXPECT_EQ(sparse_packed_peek(B.get()), nullptr) << name;
        ASSERT_EQ(once(B.get()), 0) << name;
        EXPECT_NE(sparse_packed_peek(B.get()), nullptr) << name;
    }
    // Not for a matrix under construction, a complex one or one kept in
    // insertion order.
    SparsePtr open = make_real(4, 4);
    ASSERT_EQ(sp_insert_entries_index_real(open.get(), 1, std::vector<double>{2.0}.data(),
                                           std::vector<uint64_t>{1}.data(),
                                           std::vector<uint64_t>{2}.data(), SPARSE_ZERO_BASED),
              0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(sparse_packed_real(open.get()), nullptr);
    SparsePtr complex = make_complex(4, 4);
    ASSERT_EQ(sp_insert_entries_index_complex(complex.get(), 1,
                                              std::vector<double>{2.0, 1.0}.data(),
                                              std::vector<uint64_t>{1}.data(),
                                              std::vector<uint64_t>{2}.data(), SPARSE_ZERO_BASED),
              0);
    ASSERT_EQ(sp_end_construction(complex.get()), 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(sparse_packed_real(complex.get()), nullptr);
}

// Every routine that changes a finished matrix's rows in place: the
// products after it read the changed rows, whether the copy was made
// before or not.
TEST(SparsePacked, EveryChangeOfTheRowsDropsTheCopy) {
    const uint64_t n = 3000;
    std::vector<double> x(n);
    std::mt19937_64 gen(5);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (double& v : x) v = value(gen);
    const std::vector<std::pair<std::string, std::function<int(sparseMatrix*)>>> changes = {
        {"set entry", [](sparseMatrix* A) { return sp_set_entry_real(A, 221, 7, 9, 3.5); }},
        {"set entry to zero",
         [](sparseMatrix* A) {
             const sparseRowReal* r = real_row(A->table, 10);
             return r->count > 1 ? sp_set_entry_real(A, 221, 10, r->columns[1], 0.0) : 0;
         }},
        {"scale", [](sparseMatrix* A) { return sp_scale_real(A, -0.75); }},
        {"power", [](sparseMatrix* A) { return sp_power_real(A, 2.0); }},
        {"swap rows", [](sparseMatrix* A) { return sp_swap_rows_real(A, 3, 2900); }},
        {"swap columns", [](sparseMatrix* A) { return sparse_swap_cols_real(A, 0, 4); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        for (int threads : {1, 4}) {
            mkl::mkl_set_num_threads(threads);
            SparsePtr A = packed_operand(n, 2);
            sparse_packed_real(A.get());
            ASSERT_NE(sparse_packed_real(A.get()), nullptr);
            std::vector<double> y(n);
            ASSERT_EQ(sp_times_vector_real(A.get(), x.data(), y.data()), 0);
            ASSERT_TRUE(same_bits(y, row_sums(A.get(), x)));
            ASSERT_EQ(change(A.get()), 0);
            // The product right after the change, and with a new copy.
            EXPECT_EQ(sparse_packed_peek(A.get()), nullptr);
            ASSERT_EQ(sp_times_vector_real(A.get(), x.data(), y.data()), 0);
            EXPECT_TRUE(same_bits(y, row_sums(A.get(), x)));
            sparse_packed_real(A.get());
            expect_copy_of_rows(A.get(), sparse_packed_real(A.get()));
            ASSERT_EQ(sp_times_vector_real(A.get(), x.data(), y.data()), 0);
            EXPECT_TRUE(same_bits(y, row_sums(A.get(), x)));
        }
    }
    mkl::mkl_set_num_threads(1);
}

// Opened again, changed and finished: the copy of before is gone.
TEST(SparsePacked, AMatrixOpenedAgainIsCopiedAfresh) {
    SparsePtr A = packed_operand(500, 3);
    sparse_packed_real(A.get());
    ASSERT_NE(sparse_packed_real(A.get()), nullptr);
    sparse_set_state(A.get(), SPARSE_STATE_OPEN);
    EXPECT_EQ(sparse_packed_real(A.get()), nullptr);
    sparseRowReal* r = real_row(A->table, 4);
    ASSERT_GT(r->count, 0u);
    r->values[0] = 123.25;
    ASSERT_EQ(sparse_end_real(A.get()), 0);
    sparse_packed_real(A.get());
    const sparsePacked* p = sparse_packed_real(A.get());
    expect_copy_of_rows(A.get(), p);
    EXPECT_EQ(p->values[p->offsets[4]], 123.25);
}

namespace {

double from_bits(uint64_t u) {
    double x;
    memcpy(&x, &u, 8);
    return x;
}

// rows x cols with rows of 0 to 12 entries (one in seven empty), values
// that the kernels must carry bit for bit: two NaN payloads (one the
// missing value), infinities, tiny values whose products underflow, plain
// numbers; with zeros set, a stored zero heads every fifth row.
SparsePtr special_operand(uint64_t rows, uint64_t cols, uint64_t seed, bool zeros) {
    static const double specials[] = {from_bits(0x7FFFFFFF00000000ull),
                                      from_bits(0x7FF8000000000123ull),
                                      1.0 / 0.0,
                                      -1.0 / 0.0,
                                      -2.5,
                                      3.0,
                                      1e-310,
                                      -0.125};
    std::mt19937_64 gen(seed);
    std::vector<uint64_t> r, c;
    std::vector<double> v;
    for (uint64_t i = 0; i < rows; ++i) {
        if (i % 7 == 3) continue;
        for (uint64_t k = gen() % 13; k > 0; --k) {
            r.push_back(i);
            c.push_back(1 + gen() % (cols - 1));
            v.push_back(specials[gen() % 8]);
        }
    }
    SparsePtr A = make_real(rows, cols);
    EXPECT_EQ(sp_insert_entries_index_real(A.get(), r.size(), v.data(), r.data(), c.data(),
                                           SPARSE_ZERO_BASED),
              0);
    EXPECT_EQ(sp_end_construction(A.get()), 0);
    // Column 0 is free: a zero set there is kept at the row's head.
    for (uint64_t i = 0; zeros && i < rows; i += 5) {
        EXPECT_EQ(sp_set_entry_real(A.get(), 221, i, 0, 0.0), 0);
    }
    return A;
}

// A copy that has never been asked for its packed rows (a kernel's first
// request reads the row lists) and one whose packed rows exist.
SparsePtr fresh_copy(const sparseMatrix* A) {
    return SparsePtr(sparse_duplicate(A));
}
SparsePtr packed_copy(const sparseMatrix* A) {
    SparsePtr P(sparse_duplicate(A));
    sparse_packed_real(P.get());
    EXPECT_NE(sparse_packed_real(P.get()), nullptr);
    return P;
}

// Two results made alike: the same state and flags before and after their
// end, counts, capacities, columns and values' bits.
void expect_same_result(sparseMatrix* X, sparseMatrix* Y, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(sparse_get_state(X), sparse_get_state(Y));
    EXPECT_EQ(X->flags, Y->flags);
    if (sparse_get_state(X) != SPARSE_STATE_NEW) {
        ASSERT_EQ(sp_end_construction(X), 0);
        ASSERT_EQ(sp_end_construction(Y), 0);
    }
    EXPECT_EQ(X->flags, Y->flags);
    ASSERT_EQ(X->rows, Y->rows);
    ASSERT_EQ(X->cols, Y->cols);
    ASSERT_EQ(X->table->count, Y->table->count);
    uint64_t differing = 0;
    for (uint64_t i = 0; i < X->table->rows; ++i) {
        const RowView x = row_of(X, i), y = row_of(Y, i);
        differing += x.cols != y.cols || x.values.size() != y.values.size() ||
                     real_row(X->table, i)->capacity != real_row(Y->table, i)->capacity ||
                     (!x.values.empty() &&
                      memcmp(x.values.data(), y.values.data(), 8 * x.values.size()) != 0);
    }
    EXPECT_EQ(differing, 0u);
}

} // namespace

// Every kernel that reads an operand's packed rows gives the result it
// gives from the row lists, to the bit and to the rows' capacities and the
// order mark: row selections, transposes, a matrix with a dense scalar on either side,
// and the element-wise operations of two matrices with either or both
// packed; on one thread and on four (the row runs), with and without
// stored zeros.
TEST(SparsePacked, KernelsReadingThePackedRowsGiveTheRowListsResults) {
    const uint64_t m = 24000, n = 3000;
    const int threads_before = mkl::mkl_get_max_threads();
    for (bool zeros : {false, true})
        for (int threads : {1, 4}) {
            SCOPED_TRACE(std::string(zeros ? "stored zeros, " : "") + std::to_string(threads) +
                         " threads");
            mkl::mkl_set_num_threads(threads);
            SparsePtr A = special_operand(m, n, 7 + zeros, zeros);
            SparsePtr B = special_operand(m, n, 8 + zeros, zeros);
            ASSERT_GE(A->table->count, uint64_t(1) << 16);

            // Row selections: ascending, shuffled, one row, the last rows.
            std::vector<std::vector<double>> picks(4);
            for (uint64_t i = 0; i < m; i += 2) picks[0].push_back(double(i + 1));
            picks[1] = picks[0];
            std::shuffle(picks[1].begin(), picks[1].end(), std::mt19937_64(3));
            picks[2] = {4.0};
            for (uint64_t i = m - 40; i < m; ++i) picks[3].push_back(double(i + 1));
            for (const auto& rows : picks) {
                SparsePtr a = fresh_copy(A.get()), p = packed_copy(A.get());
                SparsePtr X = make_real(rows.size(), n), Y = make_real(rows.size(), n);
                ASSERT_EQ(
                    sp_submat_real(a.get(), 222, rows.data(), rows.size(), nullptr, n, X.get()), 0);
                ASSERT_EQ(
                    sp_submat_real(p.get(), 222, rows.data(), rows.size(), nullptr, n, Y.get()), 0);
                expect_same_result(X.get(), Y.get(), "selection of " + std::to_string(rows.size()));
            }

            // The transpose (stored zeros left out).
            {
                SparsePtr a = fresh_copy(A.get()), p = packed_copy(A.get());
                sparseMatrix *x = nullptr, *y = nullptr;
                ASSERT_EQ(sparse_transpose_copy_real(a.get(), &x), 0);
                ASSERT_EQ(sparse_transpose_copy_real(p.get(), &y), 0);
                SparsePtr X(x), Y(y);
                EXPECT_NE(X->flags & spflag::ROWS_IN_ORDER, 0u);
                expect_same_result(X.get(), Y.get(), "transpose");
            }

            // A dense scalar on either side whose result leaves every
            // unstored position zero: products (one underflowing), quotients.
            struct Scalar {
                const char* what;
                EwRealFn f;
                double d;
                bool left;
            };
            const Scalar scalars[] = {
                {"a * 2.5", sp_op_mul, 2.5, false},     {"2.5 * a", sp_op_mul, 2.5, true},
                {"a * 1e-20", sp_op_mul, 1e-20, false}, {"a / 4", sp_op_div, 4.0, false},
                {"max(a, 0)", sp_op_max, 0.0, false},   {"a > 0", sp_op_gt, 0.0, false},
                {"0 > a", sp_op_gt, 0.0, true}};
            for (const Scalar& c : scalars) {
                SparsePtr a = fresh_copy(A.get()), p = packed_copy(A.get());
                SparsePtr X = make_real(m, n), Y = make_real(m, n);
                if (c.left) {
                    ASSERT_EQ(sparse_ew_ds(&c.d, 1, 1, a.get(), X.get(), c.f), 0);
                    ASSERT_EQ(sparse_ew_ds(&c.d, 1, 1, p.get(), Y.get(), c.f), 0);
                } else {
                    ASSERT_EQ(sparse_ew_sd(a.get(), &c.d, 1, 1, X.get(), c.f), 0);
                    ASSERT_EQ(sparse_ew_sd(p.get(), &c.d, 1, 1, Y.get(), c.f), 0);
                }
                expect_same_result(X.get(), Y.get(), c.what);
            }

            // Two matrices: either or both packed, and a matrix with itself
            // (a - a cancels every entry but the NaNs and infinities).
            const std::pair<const char*, EwRealFn> ops[] = {{"+", sp_op_add},
                                                            {"-", sp_op_sub},
                                                            {".*", sp_op_mul},
                                                            {".>", sp_op_gt},
                                                            {"max", sp_op_max}};
            for (const auto& [name, f] : ops)
                for (int which = 0; which < 4; ++which) {
                    SparsePtr a = fresh_copy(A.get()), b = fresh_copy(B.get());
                    SparsePtr pa = (which & 1) ? packed_copy(A.get()) : fresh_copy(A.get());
                    SparsePtr pb = (which & 2) ? packed_copy(B.get()) : fresh_copy(B.get());
                    if (which == 3) pb = packed_copy(A.get()), b = fresh_copy(A.get());
                    SparsePtr X = make_real(m, n), Y = make_real(m, n);
                    ASSERT_EQ(sparse_ew_ss(a.get(), b.get(), X.get(), f), 0);
                    ASSERT_EQ(sparse_ew_ss(pa.get(), pb.get(), Y.get(), f), 0);
                    expect_same_result(X.get(), Y.get(),
                                       std::string("a ") + name + " b, case " +
                                           std::to_string(which));
                }
        }
    mkl::mkl_set_num_threads(threads_before);
}
