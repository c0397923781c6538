// The packed rows kept with a finished real matrix: made on its second
// request, read by the kernels in place of the row lists, and dropped by
// every change of the rows, so that no kernel reads a stale copy.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <thread>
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
    // read by one operation is not copied.
    const uint64_t n = A->rows;
    const std::vector<std::pair<std::string, std::function<int(sparseMatrix*)>>> single = {
        {"a * x",
         [n](sparseMatrix* B) {
             std::vector<double> x(n, 1.0), y(n);
             return sp_times_vector_real(B, x.data(), y.data());
         }},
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
// numbers; with zeros set, a stored zero heads every fifth row (and is all
// of every such row that would be empty).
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
        // Column 0 is free: 4 and -4 given there leave a stored zero at the
        // row's head (a zero set into an unstored position stores nothing).
        if (zeros && i % 5 == 0)
            for (double x : {4.0, -4.0}) {
                r.push_back(i);
                c.push_back(0);
                v.push_back(x);
            }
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
    if (zeros) {
        EXPECT_EQ(real_row(A->table, 0)->columns[0], 0u);
        EXPECT_EQ(real_row(A->table, 0)->values[0], 0.0);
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

namespace {

// Whether p's values are the table's own, read where they lie: row i's
// values at p->values + p->offsets[i] for every row with entries.
// Whether the packed rows read the values where the rows lie: every row in
// the table's chunks has its values at its place in the packed values, and
// a row of a block of its own (a row with a gap, closed up after the merge)
// has its entries there too (expect_copy_of_rows compares them).
bool values_shared(const sparseMatrix* A, const sparsePacked* p) {
    uint64_t in_place = 0;
    for (uint64_t i = 0; i < A->table->rows; ++i) {
        const sparseRowReal* r = real_row(A->table, i);
        if (!r->count) continue;
        if (r->columns == reinterpret_cast<const uint64_t*>(r->values + r->capacity)) continue;
        if (r->values != p->values + p->offsets[i]) return false;
        ++in_place;
    }
    return in_place > 0;
}

SparsePtr transposed(const sparseMatrix* A) {
    sparseMatrix* t = nullptr;
    EXPECT_EQ(sparse_transpose_copy_real(A, &t), 0);
    EXPECT_EQ(sp_end_construction(t), 0);
    return SparsePtr(t);
}

} // namespace

// A matrix whose rows lie one after the other without gaps in one block of
// its table (a transpose, rows reserved before they were written, triplets
// with a repeated position whose rows were closed up after the merge) has
// packed rows that read its values where they lie; one with a row apart
// (grown out of its place) has them copied. Either way the packed rows are
// the rows entry by entry and the products the row sums to the bit, on one
// thread and on four; and after a change of a shared value, or of the
// structure, the products and a new copy read the changed rows.
TEST(SparsePacked, CopiesReadFlatValuesWhereTheyLie) {
    const int threads_before = mkl::mkl_get_max_threads();
    const uint64_t n = 3000;
    // Rows of 0 to 8 entries without a repeated position, so that none
    // shrinks when the triplets are summed.
    auto distinct = [n](uint64_t seed, bool repeat) {
        std::mt19937_64 gen(seed);
        std::vector<uint64_t> r, c;
        std::vector<double> v;
        for (uint64_t i = 0; i < n; ++i) {
            const uint64_t k = gen() % 9, start = gen() % n;
            for (uint64_t e = 0; e < k; ++e) {
                r.push_back(i);
                c.push_back((start + 37 * e) % n);
                v.push_back(double(int64_t(gen() % 2001) - 1000) / 16.0);
            }
        }
        if (repeat) { // row 1500's first entry again
            const auto at = std::find(r.begin(), r.end(), uint64_t(1500)) - r.begin();
            r.push_back(1500);
            c.push_back(c[at]);
            v.push_back(0.5);
        }
        SparsePtr A = make_real(n, n);
        EXPECT_EQ(sp_insert_entries_index_real(A.get(), r.size(), v.data(), r.data(), c.data(),
                                               SPARSE_ZERO_BASED),
                  0);
        EXPECT_EQ(sp_end_construction(A.get()), 0);
        return A;
    };
    SparsePtr with_zeros = special_operand(n, n, 11, true);
    struct Case {
        const char* what;
        std::function<SparsePtr()> make;
        bool shared;
    };
    const Case cases[] = {
        {"triplets", [&] { return distinct(1, false); }, true},
        {"triplets, one repeated", [&] { return distinct(1, true); }, true},
        {"a transpose", [&] { return transposed(distinct(2, true).get()); }, true},
        {"a transpose of special values without its stored zeros",
         [&] { return transposed(with_zeros.get()); }, true},
        {"triplets, a row grown apart by a new entry",
         [&] {
             SparsePtr A = distinct(3, false);
             const sparseRowReal* r = real_row(A->table, 1500);
             uint64_t j = 0;
             while (std::find(r->columns, r->columns + r->count, j) != r->columns + r->count) ++j;
             EXPECT_EQ(sp_set_entry_real(A.get(), SPARSE_ZERO_BASED, 1500, j, 2.0), 0);
             return A;
         },
         false},
    };
    std::vector<double> x(n);
    std::mt19937_64 xg(4);
    for (double& e : x) e = double(int64_t(xg() % 4001) - 2000) / 64.0;
    x[5] = std::bit_cast<double>(uint64_t(0x7ff8000000000123));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int threads : {1, 4}) {
            SCOPED_TRACE(threads);
            mkl::mkl_set_num_threads(threads);
            SparsePtr A = c.make();
            sparse_packed_real(A.get());
            const sparsePacked* p = sparse_packed_real(A.get());
            expect_copy_of_rows(A.get(), p);
            EXPECT_EQ(values_shared(A.get(), p), c.shared);
            std::vector<double> y(n, 9.0);
            ASSERT_EQ(sp_times_vector_real(A.get(), x.data(), y.data()), 0);
            EXPECT_TRUE(same_bits(y, row_sums(A.get(), x)));
            // A stored value changed where it lies, then an entry added.
            uint64_t i = 0;
            while (real_row(A->table, i)->count == 0) ++i;
            const uint64_t j = real_row(A->table, i)->columns[0];
            ASSERT_EQ(sp_set_entry_real(A.get(), SPARSE_ZERO_BASED, i, j, -123.5), 0);
            ASSERT_EQ(sp_times_vector_real(A.get(), x.data(), y.data()), 0);
            EXPECT_TRUE(same_bits(y, row_sums(A.get(), x)));
            EXPECT_EQ(y[i], row_sums(A.get(), x)[i]);
            sparse_packed_real(A.get());
            p = sparse_packed_real(A.get());
            expect_copy_of_rows(A.get(), p);
            EXPECT_EQ(p->values[p->offsets[i]], -123.5);
            const sparseRowReal* last = real_row(A->table, n - 1);
            const uint64_t free_col = last->count ? (last->columns[last->count - 1] + 1) % n : 0;
            if (last->count == 0 || last->columns[0] > free_col) {
                ASSERT_EQ(sp_set_entry_real(A.get(), SPARSE_ZERO_BASED, n - 1, free_col, 7.0), 0);
            }
            ASSERT_EQ(sp_times_vector_real(A.get(), x.data(), y.data()), 0);
            EXPECT_TRUE(same_bits(y, row_sums(A.get(), x)));
            sparse_packed_real(A.get());
            expect_copy_of_rows(A.get(), sparse_packed_real(A.get()));
            ASSERT_EQ(sp_times_vector_real(A.get(), x.data(), y.data()), 0);
            EXPECT_TRUE(same_bits(y, row_sums(A.get(), x)));
        }
    }
    mkl::mkl_set_num_threads(threads_before);
}

// Triplets with repeated positions leave rows with fewer entries than their
// capacity after the merge. A table of a few such rows is closed up, and its
// packed rows read its values where they lie; one of many such rows keeps
// its gaps and has them copied. Either way every row keeps the capacity
// its triplets gave it and its summed entries (a run summing to zero kept as
// one zero), a row with a gap takes a new entry into its spare room and the
// rows beside it grow without any other row changing, and the products are
// the row sums to the bit before and after.
TEST(SparsePacked, RowsOfRepeatedTripletsClosedUpKeepTheirCapacitiesAndEntries) {
    const int threads_before = mkl::mkl_get_max_threads();
    const uint64_t n = 2000;
    std::vector<uint64_t> every_third;
    for (uint64_t i = 0; i < n; i += 3) every_third.push_back(i);
    struct Case {
        const char* what;
        std::vector<uint64_t> repeated;
        bool shared;
    };
    const Case cases[] = {
        {"the first, a middle and the last row", {0, 999, n - 1}, true},
        {"two rows side by side", {500, 501}, true},
        {"every third row", every_third, false},
    };
    std::vector<double> x(n);
    for (uint64_t j = 0; j < n; ++j) x[j] = double(int64_t(j % 37) - 18) / 8.0;
    x[7] = std::bit_cast<double>(uint64_t(0x7ff8000000000123));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int threads : {1, 4}) {
            SCOPED_TRACE(threads);
            mkl::mkl_set_num_threads(threads);
            // Row i holds 1 + i % 4 distinct columns; a repeated row has its
            // first position again with the negated value (the run sums to
            // zero) and, with two entries or more, its last one with 0.5.
            std::vector<uint64_t> r, col;
            std::vector<double> v;
            std::vector<std::map<uint64_t, double>> want(n);
            std::vector<uint64_t> capacity(n, 0);
            auto add = [&](uint64_t i, uint64_t j, double value) {
                r.push_back(i);
                col.push_back(j);
                v.push_back(value);
                want[i][j] += value;
                ++capacity[i];
            };
            for (uint64_t i = 0; i < n; ++i)
                for (uint64_t e = 0; e <= i % 4; ++e)
                    add(i, (i * 7 + 13 * e) % n, double(e + 1) * 0.25 + double(i % 64) / 64.0);
            for (uint64_t i : c.repeated) {
                add(i, (i * 7) % n, -(0.25 + double(i % 64) / 64.0));
                if (i % 4) add(i, (i * 7 + 13 * (i % 4)) % n, 0.5);
            }
            SparsePtr A = make_real(n, n);
            ASSERT_EQ(sp_insert_entries_index_real(A.get(), v.size(), v.data(), r.data(),
                                                   col.data(), SPARSE_ZERO_BASED),
                      0);
            ASSERT_EQ(sp_end_construction(A.get()), 0);
            auto expect_rows = [&](const char* when) {
                SCOPED_TRACE(when);
                uint64_t total = 0;
                for (uint64_t i = 0; i < n; ++i) {
                    RowView w;
                    for (const auto& [j, s] : want[i]) {
                        w.cols.push_back(j);
                        w.values.push_back(s);
                    }
                    ASSERT_EQ(row_of(A.get(), i), w) << "row " << i;
                    ASSERT_EQ(real_row(A->table, i)->capacity, capacity[i]) << "row " << i;
                    total += w.cols.size();
                }
                EXPECT_EQ(A->table->count, total);
                std::vector<double> y(n, 9.0);
                ASSERT_EQ(sp_times_vector_real(A.get(), x.data(), y.data()), 0);
                EXPECT_TRUE(same_bits(y, row_sums(A.get(), x)));
            };
            expect_rows("made");
            sparse_packed_real(A.get());
            const sparsePacked* p = sparse_packed_real(A.get());
            expect_copy_of_rows(A.get(), p);
            EXPECT_EQ(values_shared(A.get(), p), c.shared);
            expect_rows("packed");
            // A new entry in a repeated row (into its spare room) and in
            // the rows beside it (which grow), at a column the row does not
            // hold.
            for (size_t k = 0; k < c.repeated.size() && k < 4; ++k) {
                const uint64_t i = c.repeated[k];
                for (uint64_t row : {i - 1, i, i + 1}) {
                    if (row >= n) continue;
                    uint64_t j = (row * 7 + 5) % n;
                    while (want[row].count(j)) j = (j + 1) % n;
                    const double value = 3.0 + double(row % 16);
                    ASSERT_EQ(sp_set_entry_real(A.get(), SPARSE_ZERO_BASED, row, j, value), 0);
                    want[row][j] = value;
                    // The row's sort after the new entry drops its stored
                    // zeros but a first one.
                    for (auto it = std::next(want[row].begin()); it != want[row].end();)
                        it = it->second == 0.0 ? want[row].erase(it) : std::next(it);
                    if (row == i) {
                        ASSERT_LE(want[row].size(), capacity[row]);
                    }
                }
            }
            // The rows that grew may have grown past their entries.
            for (uint64_t i = 0; i < n; ++i)
                capacity[i] = std::max(capacity[i], real_row(A->table, i)->capacity);
            expect_rows("changed");
            sparse_packed_real(A.get());
            expect_copy_of_rows(A.get(), sparse_packed_real(A.get()));
            expect_rows("packed again");
        }
    }
    mkl::mkl_set_num_threads(threads_before);
}

// The copy that reads the values where they lie checks the rows' order and
// bounds a block of rows at a time without the rows' bounds: two entries of
// one row out of order mark the copy unordered wherever the row stands (the
// first and last rows, the rows on either side of a block's edge), a row
// starting below the end of the row before does not, and a column past the
// matrix's bound refuses the copy; a stored zero is counted.
TEST(SparsePacked, CopiesReadInPlaceCheckEveryRowsOrderAndBound) {
    const int threads_before = mkl::mkl_get_max_threads();
    const uint64_t n = 3000;
    auto make = [n] {
        std::vector<uint64_t> r, c;
        std::vector<double> v;
        for (uint64_t i = 0; i < n; ++i)
            for (uint64_t e = 0; e <= i % 4; ++e) {
                r.push_back(i);
                c.push_back((i * 7 + 13 * e) % n);
                v.push_back(double(e + 1));
            }
        SparsePtr A = make_real(n, n);
        EXPECT_EQ(sp_insert_entries_index_real(A.get(), r.size(), v.data(), r.data(), c.data(),
                                               SPARSE_ZERO_BASED),
                  0);
        EXPECT_EQ(sp_end_construction(A.get()), 0);
        return A;
    };
    struct Case {
        const char* what;
        uint64_t row;    // the first row from here on with two entries or more is changed
        bool swap;       // its first two columns exchanged
        bool past;       // its last column set to the bound
        bool zero;       // its last value set to zero
        bool ascending;  // the copy's mark; no copy for a column past the bound
    };
    const Case cases[] = {
        {"no change", 0, false, false, false, true},
        {"the first row out of order", 1, true, false, false, false},
        {"the last row of a block of rows out of order", 255, true, false, false, false},
        {"the first row of the next block out of order", 257, true, false, false, false},
        {"the last row out of order", n - 1, true, false, false, false},
        {"a column past the bound in the first row", 1, false, true, false, true},
        {"a column past the bound in the last row", n - 1, false, true, false, true},
        {"a stored zero in the first row", 1, false, false, true, true},
        {"a stored zero in the last row", n - 1, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int threads : {1, 4}) {
            SCOPED_TRACE(threads);
            mkl::mkl_set_num_threads(threads);
            SparsePtr A = make();
            uint64_t i = c.row;
            while (real_row(A->table, i)->count < 2) ++i;
            sparseRowReal* r = real_row(A->table, i);
            if (c.swap) {
                std::swap(r->columns[0], r->columns[1]);
                std::swap(r->values[0], r->values[1]);
            }
            if (c.past) r->columns[r->count - 1] = n;
            if (c.zero) r->values[r->count - 1] = -0.0;
            sparse_packed_real(A.get());
            const sparsePacked* p = sparse_packed_real(A.get());
            if (c.past) {
                EXPECT_EQ(p, nullptr);
                continue;
            }
            expect_copy_of_rows(A.get(), p);
            EXPECT_TRUE(values_shared(A.get(), p));
            EXPECT_EQ(p->ascending, c.ascending);
            EXPECT_EQ(p->zeros, c.zero ? 1u : 0u);
        }
    }
    mkl::mkl_set_num_threads(threads_before);
}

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

// A matrix with a dense scalar made as a new matrix with its rows flat
// (sparse_ew_scalar_new) holds, row by row, the nonzero results of the
// operation on each stored entry in order, to the bit, and is what the walk
// into a begun target makes (state, order mark, counts, capacities), on one
// thread and on four; a scalar that leaves unstored positions nonzero, and
// an operand without packed rows, make nothing, and asking the second does
// not count as a request for its packed rows.
TEST(SparsePacked, ScalarResultsMadeFlatAreTheBegunTargetsResults) {
    const uint64_t m = 24000, n = 3000;
    const int threads_before = mkl::mkl_get_max_threads();
    struct Scalar {
        const char* what;
        EwRealFn f;
        double d;
        bool left, taken;
    };
    const Scalar scalars[] = {
        {"a * 2.5", sp_op_mul, 2.5, false, true},        {"2.5 * a", sp_op_mul, 2.5, true, true},
        {"a * 1e-20", sp_op_mul, 1e-20, false, true},    {"a * 0", sp_op_mul, 0.0, false, true},
        {"-0 * a", sp_op_mul, -0.0, true, true},         {"a / 4", sp_op_div, 4.0, false, true},
        {"max(a, -1)", sp_op_max, -1.0, false, true},    {"4 / a", sp_op_div, 4.0, true, false},
        {"a / 0", sp_op_div, 0.0, false, false},         {"a + 1", sp_op_add, 1.0, false, false},
        {"a * inf", sp_op_mul, 1.0 / 0.0, false, false},
    };
    for (bool zeros : {false, true})
        for (int threads : {1, 4}) {
            SCOPED_TRACE(std::string(zeros ? "stored zeros, " : "") + std::to_string(threads) +
                         " threads");
            mkl::mkl_set_num_threads(threads);
            SparsePtr A = special_operand(m, n, 11 + zeros, zeros);
            ASSERT_GE(A->table->count, uint64_t(1) << 16);
            for (const Scalar& c : scalars) {
                SCOPED_TRACE(c.what);
                SparsePtr p = packed_copy(A.get()), q = packed_copy(A.get());
                sparseMatrix* made = nullptr;
                ASSERT_EQ(sparse_ew_scalar_new(p.get(), &c.d, 1, 1, c.f, c.left, &made), 0);
                SparsePtr Y(made);
                ASSERT_EQ(made != nullptr, c.taken);
                if (!made) continue;
                // The results entry by entry from the operand's rows.
                uint64_t differing = 0, entries = 0;
                for (uint64_t i = 0; i < m; ++i) {
                    const RowView a = row_of(A.get(), i), y = row_of(Y.get(), i);
                    RowView want;
                    for (size_t e = 0; e < a.cols.size(); ++e) {
                        const double r = c.left ? c.f(c.d, a.values[e]) : c.f(a.values[e], c.d);
                        if (r == 0.0) continue;
                        want.cols.push_back(a.cols[e]);
                        want.values.push_back(r);
                    }
                    entries += want.cols.size();
                    differing += y.cols != want.cols || y.values.size() != want.values.size() ||
                                 (!y.values.empty() && memcmp(y.values.data(), want.values.data(),
                                                              8 * y.values.size()) != 0);
                }
                EXPECT_EQ(differing, 0u);
                EXPECT_EQ(Y->table->count, entries);
                SparsePtr X = make_real(m, n);
                ASSERT_EQ(c.left ? sparse_ew_ds(&c.d, 1, 1, q.get(), X.get(), c.f)
                                 : sparse_ew_sd(q.get(), &c.d, 1, 1, X.get(), c.f),
                          0);
                expect_same_result(X.get(), Y.get(), c.what);
            }
            // Without packed rows nothing is made, and the request the walk
            // makes afterwards is the operand's first.
            SparsePtr a = fresh_copy(A.get());
            const double d = 2.5;
            sparseMatrix* made = nullptr;
            ASSERT_EQ(sparse_ew_scalar_new(a.get(), &d, 1, 1, sp_op_mul, 0, &made), 0);
            EXPECT_EQ(made, nullptr);
            SparsePtr X = make_real(m, n);
            ASSERT_EQ(sparse_ew_sd(a.get(), &d, 1, 1, X.get(), sp_op_mul), 0);
            EXPECT_EQ(sparse_packed_peek(a.get()), nullptr);
        }
    mkl::mkl_set_num_threads(threads_before);
}

namespace {

// m x 200 with rows of 0, 1, 15, 16, 17, 40, 5 and 12 entries in turn (every
// value nonzero: NaNs of two payloads, infinities, subnormals among them),
// as a dense row-major array and as a finished matrix whose packed rows
// exist.
struct LongAndShortRows {
    uint64_t m, n = 200;
    std::vector<double> dense;
    SparsePtr A;
    explicit LongAndShortRows(uint64_t rows) : m(rows), dense(rows * 200, 0.0) {
        static const uint64_t lengths[] = {0, 1, 15, 16, 17, 40, 5, 12};
        const double nan1 = std::bit_cast<double>(uint64_t(0x7ff8000000000123)),
                     nan2 = std::bit_cast<double>(uint64_t(0xfff8000000000456));
        const double specials[] = {nan1, nan2, INFINITY, -INFINITY, 4.9e-324, -1e300};
        std::vector<uint64_t> r, c;
        std::vector<double> v;
        for (uint64_t i = 0; i < m; ++i)
            for (uint64_t k = 0; k < lengths[i % 8]; ++k) {
                const uint64_t j = (i + 4 * k) % n;
                const double x = (i * k) % 11 == 3 ? specials[(i + k) % 6]
                                                   : double(i % 97) - 48.5 + 0.25 * double(k);
                dense[i * n + j] = x;
                r.push_back(i);
                c.push_back(j);
                v.push_back(x);
            }
        A = make_real(m, n);
        EXPECT_EQ(sp_insert_entries_index_real(A.get(), r.size(), v.data(), r.data(), c.data(),
                                               SPARSE_ZERO_BASED),
                  0);
        EXPECT_EQ(sp_end_construction(A.get()), 0);
        sparse_packed_real(A.get());
        EXPECT_NE(sparse_packed_real(A.get()), nullptr);
    }
};

// Row p of the finished X holds, in column order, the nonzero entries of
// row want[p] of the dense array (n columns), to the bit.
void expect_dense_rows(sparseMatrix* X, const std::vector<double>& dense, uint64_t n,
                       const std::vector<uint64_t>& want) {
    ASSERT_EQ(sp_end_construction(X), 0);
    ASSERT_EQ(X->rows, want.size());
    uint64_t differing = 0, entries = 0;
    for (uint64_t p = 0; p < want.size(); ++p) {
        RowView expected;
        for (uint64_t j = 0; j < n; ++j) {
            const double x = dense[want[p] * n + j];
            if (x != 0.0) {
                expected.cols.push_back(j);
                expected.values.push_back(x);
            }
        }
        entries += expected.cols.size();
        const RowView got = row_of(X, p);
        differing += got.cols != expected.cols || got.values.size() != expected.values.size() ||
                     (!got.values.empty() &&
                      memcmp(got.values.data(), expected.values.data(), 8 * got.values.size()));
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(X->table->count, entries);
}

} // namespace

// Whole rows selected from packed rows of every length around the copy's
// sixteen-entry stride (empty rows, rows of 15 to 17 and of 40 entries):
// all rows, every other, the reverse order, the last rows (the end of both
// arrays), one long row, on one thread and on four, against the rows of
// the dense array the matrix was made from.
TEST(SparsePacked, WholeRowsOfEveryLengthAreSelectedAsTheDenseRows) {
    const int threads_before = mkl::mkl_get_max_threads();
    LongAndShortRows op(6000);
    std::vector<std::vector<uint64_t>> picks(5);
    for (uint64_t i = 0; i < op.m; ++i) picks[0].push_back(i);
    for (uint64_t i = 0; i < op.m; i += 2) picks[1].push_back(i);
    picks[2].assign(picks[0].rbegin(), picks[0].rend());
    for (uint64_t i = op.m - 11; i < op.m; ++i) picks[3].push_back(i);
    picks[4] = {op.m - 3};
    for (int threads : {1, 4}) {
        mkl::mkl_set_num_threads(threads);
        for (const auto& want : picks) {
            SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(want.size()) +
                         " rows from " + std::to_string(want[0]));
            std::vector<double> one_based;
            for (uint64_t i : want) one_based.push_back(double(i + 1));
            SparsePtr X = make_real(want.size(), op.n);
            ASSERT_EQ(sp_submat_real(op.A.get(), 222, one_based.data(), one_based.size(), nullptr,
                                     op.n, X.get()),
                      0);
            expect_dense_rows(X.get(), op.dense, op.n, want);
        }
    }
    mkl::mkl_set_num_threads(threads_before);
}

// A matrix of packed rows times a scalar on either side, on one thread and
// on four, against the dense products entry by entry (an odd number of
// entries in all and in most runs of rows): 2.5, -0.5, a factor that makes
// some products underflow to zero (left out) and others overflow to an
// infinity, and 0, which leaves no entry but the NaNs and the infinities'
// NaN products.
TEST(SparsePacked, ScalarTimesPackedRowsGivesTheDenseProducts) {
    const int threads_before = mkl::mkl_get_max_threads();
    LongAndShortRows op(6001);
    std::vector<uint64_t> every(op.m);
    for (uint64_t i = 0; i < op.m; ++i) every[i] = i;
    for (int threads : {1, 4}) {
        mkl::mkl_set_num_threads(threads);
        for (double d : {2.5, -0.5, 1e-300, 0.0})
            for (bool left : {false, true}) {
                SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(d) +
                             (left ? " on the left" : " on the right"));
                std::vector<double> products(op.dense.size());
                for (size_t k = 0; k < products.size(); ++k) {
                    const double x = op.dense[k];
                    volatile double a = left ? d : x, b = left ? x : d;
                    products[k] = x == 0.0 ? 0.0 : a * b;
                }
                SparsePtr X = make_real(op.m, op.n);
                ASSERT_EQ(left ? sparse_ew_ds(&d, 1, 1, op.A.get(), X.get(), sp_op_mul)
                               : sparse_ew_sd(op.A.get(), &d, 1, 1, X.get(), sp_op_mul),
                          0);
                expect_dense_rows(X.get(), products, op.n, every);
            }
    }
    mkl::mkl_set_num_threads(threads_before);
}

namespace {

// m x 40 whose row i holds lengths[i % lengths.size()] entries in columns
// (i + 3k) mod 40, none of them zero (NaNs of two payloads and infinities
// among them). Made anew for every use, so that its first selection reads
// the row lists and a second one its packed rows.
SparsePtr rows_of_lengths(uint64_t m, const std::vector<uint64_t>& lengths) {
    const double nan1 = std::bit_cast<double>(uint64_t(0x7ff8000000000abc)),
                 nan2 = std::bit_cast<double>(uint64_t(0xfff0000000000001));
    std::vector<uint64_t> r, c;
    std::vector<double> v;
    for (uint64_t i = 0; i < m; ++i)
        for (uint64_t k = 0; k < lengths[i % lengths.size()]; ++k) {
            r.push_back(i);
            c.push_back((i + 3 * k) % 40);
            const uint64_t s = (7 * i + k) % 13;
            v.push_back(s == 5 ? nan1 : s == 9 ? nan2 : s == 11 ? -INFINITY : 0.5 + double(s));
        }
    SparsePtr A = make_real(m, 40);
    if (!r.empty()) {
        EXPECT_EQ(sp_insert_entries_index_real(A.get(), r.size(), v.data(), r.data(), c.data(),
                                               SPARSE_ZERO_BASED),
                  0);
    }
    EXPECT_EQ(sp_end_construction(A.get()), 0);
    return A;
}

// The whole rows want (zero-based) of A into a fresh target.
SparsePtr whole_rows(sparseMatrix* A, const std::vector<uint64_t>& want) {
    std::vector<double> one_based;
    for (uint64_t i : want) one_based.push_back(double(i + 1));
    SparsePtr X = make_real(want.size(), A->cols);
    EXPECT_EQ(sp_submat_real(A, 222, one_based.data(), one_based.size(), nullptr, A->cols, X.get()),
              0);
    return X;
}

} // namespace

// Whole rows copied from packed rows leave the target as the copy from the
// row lists leaves it: the same entries to the bit, the same counts and
// capacities, state and order mark. The cases are those where the copy's
// sixteen-entry writes meet an end: one-row matrices, rows of exactly 16
// and 17 entries, empty rows between short ones and at the end, the last
// row of the matrix (the end of the packed arrays), a target that ends in
// a short row, and selections in descending order.
TEST(SparsePacked, WholeRowsFromPackedRowsLeaveTheTargetAsTheRowLists) {
    struct Case {
        uint64_t m;
        std::vector<uint64_t> lengths;
        std::vector<uint64_t> want;
    };
    const std::vector<Case> cases = {
        {1, {0}, {0}},
        {1, {5}, {0}},
        {1, {16}, {0}},
        {1, {17}, {0}},
        {2, {16}, {0, 1}},
        {2, {17, 1}, {1, 0}},
        {3, {1, 16, 2}, {0, 1, 2}},
        {3, {16, 17, 16}, {0, 2}},
        {6, {3, 0, 0, 4, 0, 2}, {0, 1, 2, 3, 4, 5}},
        {6, {3, 0, 0, 4, 2, 0}, {0, 3, 4, 5}},
        {9, {16, 1, 0, 17, 2, 16, 3, 0, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {9, {16, 1, 0, 17, 2, 16, 3, 0, 1}, {8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {9, {16, 1, 0, 17, 2, 16, 3, 0, 1}, {1, 4, 6, 8}},
        {9, {16, 1, 0, 17, 2, 16, 3, 0, 1}, {8}},
        {40, {2, 5, 16, 0, 9, 17, 1}, {3, 9, 10, 11, 12, 20, 33, 38, 39}},
        {40, {2, 5, 16, 0, 9, 17, 1}, {39, 38, 20, 3, 1, 0}},
    };
    for (const Case& t : cases) {
        std::string rows;
        for (uint64_t i : t.want) rows += " " + std::to_string(i);
        SCOPED_TRACE(std::to_string(t.m) + " rows, rows" + rows);
        SparsePtr A = rows_of_lengths(t.m, t.lengths);
        SparsePtr want = whole_rows(A.get(), t.want);
        ASSERT_EQ(sparse_packed_peek(A.get()), nullptr) << "the first selection read the rows";
        SparsePtr B = rows_of_lengths(t.m, t.lengths);
        whole_rows(B.get(), t.want);
        ASSERT_NE(sparse_packed_real(B.get()), nullptr);
        SparsePtr got = whole_rows(B.get(), t.want);
        EXPECT_EQ(got->state, want->state);
        EXPECT_EQ(got->flags & spflag::ROWS_IN_ORDER, want->flags & spflag::ROWS_IN_ORDER);
        ASSERT_EQ(got->table->count, want->table->count);
        for (uint64_t p = 0; p < t.want.size(); ++p) {
            const sparseRowReal *g = real_row(got->table, p), *w = real_row(want->table, p);
            EXPECT_EQ(g->count, w->count) << "row " << p;
            EXPECT_EQ(g->capacity, w->capacity) << "row " << p;
            EXPECT_EQ(g->length, w->length) << "row " << p;
            const RowView gv = row_of(got.get(), p), wv = row_of(want.get(), p);
            EXPECT_EQ(gv.cols, wv.cols) << "row " << p;
            EXPECT_TRUE(gv.values.size() == wv.values.size() &&
                        (wv.values.empty() ||
                         memcmp(gv.values.data(), wv.values.data(), 8 * wv.values.size()) == 0))
                << "row " << p;
        }
        ASSERT_EQ(sp_end_construction(got.get()), 0);
        ASSERT_EQ(sp_end_construction(want.get()), 0);
        EXPECT_EQ(dense_of(got.get()).size(), t.want.size() * 40);
    }
}

// A selection into a matrix the library makes itself (sp_submat_new_real,
// whose whole rows from packed rows go into a matrix made with its rows in
// place) leaves the matrix that sp_begin_real and sp_submat_real leave: the
// same status, state, flags, counts, capacities and bits, before and after
// the end; from row lists and from packed rows, with and without stored
// zeros, on one thread and on four. Selections in every order, all rows
// (no index vector), and refused ones: a repeated index, index 0, an index
// past the last row, and a shape that does not match. A matrix selected
// from once has no packed rows made, one selected from twice has.
TEST(SparsePacked, SelectionsIntoANewMatrixAreThoseIntoABegunOne) {
    const uint64_t m = 24000, n = 3000;
    const int threads_before = mkl::mkl_get_max_threads();
    struct Pick {
        const char* what;
        std::vector<double> rows; // one-based; empty for every row
        uint64_t out_rows, out_cols;
    };
    std::vector<Pick> picks = {{"every other", {}, 0, n},
                               {"shuffled", {}, 0, n},
                               {"descending", {}, 0, n},
                               {"one row", {4.0}, 1, n},
                               {"the last rows", {}, 0, n},
                               {"every row", {}, m, n},
                               {"repeated", {3.0, 9.0, 3.0}, 3, n},
                               {"index 0", {0.0, 2.0}, 2, n},
                               {"past the end", {5.0, double(m + 1)}, 2, n},
                               {"a row short", {5.0, 6.0}, 1, n},
                               {"a column short", {5.0, 6.0}, 2, n - 1}};
    for (uint64_t i = 0; i < m; i += 2) picks[0].rows.push_back(double(i + 1));
    picks[1].rows = picks[0].rows;
    std::shuffle(picks[1].rows.begin(), picks[1].rows.end(), std::mt19937_64(5));
    for (uint64_t i = m; i > m - 700; --i) picks[2].rows.push_back(double(i));
    for (uint64_t i = m - 40; i < m; ++i) picks[4].rows.push_back(double(i + 1));
    for (Pick& p : picks)
        if (p.out_rows == 0) p.out_rows = p.rows.size();
    for (bool zeros : {false, true})
        for (int threads : {1, 4}) {
            mkl::mkl_set_num_threads(threads);
            SparsePtr A = special_operand(m, n, 11 + zeros, zeros);
            for (const Pick& pick : picks)
                for (bool packed : {false, true}) {
                    SCOPED_TRACE(std::string(pick.what) + (zeros ? ", stored zeros, " : ", ") +
                                 std::to_string(threads) + " threads" + (packed ? ", packed" : ""));
                    SparsePtr a = packed ? packed_copy(A.get()) : fresh_copy(A.get());
                    SparsePtr b = packed ? packed_copy(A.get()) : fresh_copy(A.get());
                    const double* rows = pick.rows.empty() ? nullptr : pick.rows.data();
                    const uint64_t nrows = pick.rows.size();
                    SparsePtr X = make_real(pick.out_rows, pick.out_cols);
                    const int want = sp_submat_real(a.get(), 222, rows, nrows, nullptr, 0, X.get());
                    sparseMatrix* y = nullptr;
                    const int got = sp_submat_new_real(b.get(), 222, rows, nrows, nullptr, 0,
                                                       pick.out_rows, pick.out_cols, &y);
                    SparsePtr Y(y);
                    ASSERT_EQ(got, want);
                    ASSERT_NE(Y, nullptr);
                    EXPECT_EQ(sparse_packed_peek(b.get()) != nullptr, packed);
                    if (want == 0) expect_same_result(X.get(), Y.get(), "the selection");
                }
            // One selection asks once for the packed rows; the second makes them.
            SparsePtr a = fresh_copy(A.get());
            for (int k = 0; k < 2; ++k) {
                sparseMatrix* y = nullptr;
                ASSERT_EQ(sp_submat_new_real(a.get(), 222, picks[0].rows.data(),
                                             picks[0].rows.size(), nullptr, 0, picks[0].rows.size(),
                                             n, &y),
                          0);
                sparse_destroy(y);
                EXPECT_EQ(sparse_packed_peek(a.get()) != nullptr, k == 1) << k;
            }
        }
    mkl::mkl_set_num_threads(threads_before);

    // The rows whose sixteen-entry writes meet an end (as in the test above).
    const std::vector<uint64_t> lengths = {16, 1, 0, 17, 2, 16, 3, 0, 1};
    for (const std::vector<uint64_t>& want : {std::vector<uint64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8},
                                              {8, 7, 6, 5, 4, 3, 2, 1, 0},
                                              {1, 4, 6, 8},
                                              {8},
                                              {3}}) {
        SparsePtr A = rows_of_lengths(9, lengths);
        SparsePtr X = whole_rows(A.get(), want);
        std::vector<double> one_based;
        for (uint64_t i : want) one_based.push_back(double(i + 1));
        sparse_packed_real(A.get());
        sparseMatrix* y = nullptr;
        ASSERT_EQ(sp_submat_new_real(A.get(), 222, one_based.data(), one_based.size(), nullptr, 0,
                                     want.size(), 40, &y),
                  0);
        SparsePtr Y(y);
        expect_same_result(X.get(), Y.get(), "rows of 0 to 17 entries");
    }
}

// Products with a vector of more than 2^19 elements, read at least once an
// element (where the gathers may read a copy of x in large pages): the row
// sums to the bit, from the row lists and from packed rows, on one thread
// and on four, and again with other vectors (the copy's block kept, then
// grown for a wider matrix) so that no product reads an earlier x.
TEST(SparsePacked, ProductsWithLongVectorsAreTheRowSums) {
    const int threads_before = mkl::mkl_get_max_threads();
    const double nan = std::bit_cast<double>(uint64_t(0x7ff8000000000123));
    for (uint64_t cols : {(uint64_t(1) << 19) + 5, (uint64_t(1) << 20) + 3}) {
        SCOPED_TRACE(cols);
        const uint64_t rows = 70000, per_row = cols / rows + 2;
        std::mt19937_64 gen(cols);
        std::uniform_int_distribution<uint64_t> col(0, cols - 1);
        std::uniform_real_distribution<double> value(-1.0, 1.0);
        std::vector<uint64_t> r, c;
        std::vector<double> v;
        for (uint64_t i = 0; i < rows; ++i)
            for (uint64_t k = 0; k < per_row; ++k) {
                r.push_back(i);
                c.push_back(k == 0 ? cols - 1 - i : col(gen));
                v.push_back(value(gen));
            }
        SparsePtr A = make_real(rows, cols);
        ASSERT_EQ(sp_insert_entries_index_real(A.get(), r.size(), v.data(), r.data(), c.data(),
                                               SPARSE_ZERO_BASED),
                  0);
        ASSERT_EQ(sp_end_construction(A.get()), 0);
        ASSERT_GE(A->table->count, cols);
        for (bool packed : {false, true}) {
            SCOPED_TRACE(packed ? "packed rows" : "row lists");
            if (packed) {
                sparse_packed_real(A.get());
                ASSERT_NE(sparse_packed_real(A.get()), nullptr);
            }
            for (int threads : {1, 4}) {
                SCOPED_TRACE(threads);
                mkl::mkl_set_num_threads(threads);
                for (uint64_t seed : {1, 2}) {
                    std::vector<double> x(cols);
                    std::mt19937_64 xg(seed);
                    for (double& e : x) e = value(xg);
                    x[cols - 1] = nan;
                    x[cols - 2] = -INFINITY;
                    std::vector<double> y(rows, -7.0);
                    ASSERT_EQ(sp_times_vector_real(A.get(), x.data(), y.data()), 0);
                    EXPECT_TRUE(same_bits(y, row_sums(A.get(), x))) << "x of seed " << seed;
                }
            }
        }
    }
    mkl::mkl_set_num_threads(threads_before);
}

// A copy of more than 32 MiB (a mapping of its own, its pages had at once)
// is the rows entry by entry, its products are the row sums to the bit on
// one thread and on four, and a change drops it and a new one is made.
TEST(SparsePacked, LargeCopiesAreTheRows) {
    const int threads_before = mkl::mkl_get_max_threads();
    const uint64_t rows = 300000, cols = 400000;
    std::mt19937_64 gen(9);
    std::vector<uint64_t> r, c;
    std::vector<double> v;
    for (uint64_t i = 0; i < rows; ++i)
        for (uint64_t k = gen() % 21; k > 0; --k) {
            r.push_back(i);
            c.push_back(gen() % cols);
            v.push_back(double(int64_t(gen() % 2001) - 1000) / 8.0);
        }
    SparsePtr A = make_real(rows, cols);
    ASSERT_EQ(sp_insert_entries_index_real(A.get(), r.size(), v.data(), r.data(), c.data(),
                                           SPARSE_ZERO_BASED),
              0);
    ASSERT_EQ(sp_end_construction(A.get()), 0);
    ASSERT_GT(A->table->count * 12, uint64_t(32) << 20);
    std::vector<double> x(cols);
    for (uint64_t j = 0; j < cols; ++j) x[j] = double(j % 97) - 48.5;
    for (int change = 0; change < 2; ++change) {
        SCOPED_TRACE(change ? "after a change" : "first copy");
        if (change) {
            ASSERT_EQ(sp_set_entry_real(A.get(), SPARSE_ZERO_BASED, 7, 11, 2.25), 0);
        }
        EXPECT_EQ(sparse_packed_peek(A.get()), nullptr);
        sparse_packed_real(A.get());
        expect_copy_of_rows(A.get(), sparse_packed_real(A.get()));
        for (int threads : {1, 4}) {
            mkl::mkl_set_num_threads(threads);
            std::vector<double> y(rows, 3.0);
            ASSERT_EQ(sp_times_vector_real(A.get(), x.data(), y.data()), 0);
            EXPECT_TRUE(same_bits(y, row_sums(A.get(), x))) << threads << " threads";
        }
    }
    mkl::mkl_set_num_threads(threads_before);
}

namespace {

// A times d as the scalar product makes it from A's packed rows, ended:
// a finished matrix whose row lists are not made yet.
SparsePtr kept_packed_product(sparseMatrix* A, double d) {
    sparseMatrix* made = nullptr;
    EXPECT_EQ(sparse_ew_scalar_new(A, &d, 1, 1, sp_op_mul, 0, &made), 0);
    SparsePtr Y(made);
    if (!made) {
        ADD_FAILURE() << "no matrix made";
        return Y;
    }
    EXPECT_EQ(sp_end_construction(made), 0);
    EXPECT_TRUE(sparse_table_pending(made->table));
    return Y;
}

// The same product into a begun target, every row list made by the walk.
SparsePtr walked_product(const sparseMatrix* A, double d) {
    SparsePtr a = packed_copy(A);
    SparsePtr X = make_real(A->rows, A->cols);
    EXPECT_EQ(sparse_ew_sd(a.get(), &d, 1, 1, X.get(), sp_op_mul), 0);
    EXPECT_EQ(sp_end_construction(X.get()), 0);
    return X;
}

// A hash of every row list's record fields, columns and value bits.
uint64_t rows_hash(const sparseMatrix* A) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint64_t w) { h = (h ^ w) * 1099511628211ull; };
    for (uint64_t i = 0; i < A->table->rows; ++i) {
        const sparseRowReal* r = real_row(A->table, i);
        mix(r->length);
        mix(r->capacity);
        mix(r->count);
        for (uint64_t e = 0; e < r->count; ++e) {
            mix(r->columns[e]);
            mix(std::bit_cast<uint64_t>(r->values[e]));
        }
    }
    return h;
}

} // namespace

// A scalar product made from packed rows keeps them as its only entries:
// the kernels that read packed rows (the product with a vector, the
// transpose, the row selection) read them without making the row lists,
// and once the lists are read they are the walk's rows, capacities and
// order mark included.
TEST(SparsePacked, ScalarProductsKeptPackedReadAsTheWalksRows) {
    const uint64_t m = 4000, n = 700;
    SparsePtr A = packed_copy(special_operand(m, n, 21, false).get());
    SparsePtr X = walked_product(A.get(), 2.5);
    SparsePtr Y = kept_packed_product(A.get(), 2.5);
    ASSERT_TRUE(Y);
    EXPECT_EQ(Y->flags, X->flags);
    EXPECT_EQ(Y->table->count, X->table->count);
    expect_copy_of_rows(X.get(), sparse_packed_real(Y.get()));
    std::vector<double> x(n);
    for (uint64_t j = 0; j < n; ++j) x[j] = double(j % 13) - 6.0;
    std::vector<double> yx(m, 5.0), yy(m, 6.0);
    ASSERT_EQ(sp_times_vector_real(X.get(), x.data(), yx.data()), 0);
    ASSERT_EQ(sp_times_vector_real(Y.get(), x.data(), yy.data()), 0);
    EXPECT_TRUE(same_bits(yx, yy));
    sparseMatrix *tx = nullptr, *ty = nullptr;
    ASSERT_EQ(sparse_transpose_copy_real(X.get(), &tx), 0);
    ASSERT_EQ(sparse_transpose_copy_real(Y.get(), &ty), 0);
    SparsePtr TX(tx), TY(ty);
    EXPECT_EQ(TX->flags, TY->flags);
    EXPECT_EQ(rows_hash(TX.get()), rows_hash(TY.get()));
    std::vector<uint64_t> picked;
    for (uint64_t i = m; i-- > 0;)
        if (i % 3 == 1) picked.push_back(i);
    sparseMatrix *sx = nullptr, *sy = nullptr;
    ASSERT_EQ(sparse_submat_new_real(X.get(), SPARSE_ZERO_BASED, picked.data(), picked.size(),
                                     nullptr, 0, picked.size(), n, &sx),
              0);
    ASSERT_EQ(sparse_submat_new_real(Y.get(), SPARSE_ZERO_BASED, picked.data(), picked.size(),
                                     nullptr, 0, picked.size(), n, &sy),
              0);
    SparsePtr SX(sx), SY(sy);
    ASSERT_TRUE(SX && SY);
    EXPECT_EQ(SX->flags, SY->flags);
    EXPECT_EQ(rows_hash(SX.get()), rows_hash(SY.get()));
    EXPECT_TRUE(sparse_table_pending(Y->table));
    // The row lists, once read, are the walk's.
    EXPECT_EQ(rows_hash(Y.get()), rows_hash(X.get()));
    EXPECT_FALSE(sparse_table_pending(Y->table));
    expect_copy_of_rows(Y.get(), sparse_packed_real(Y.get()));
    // A product whose results are all kept but whose operand holds a
    // stored zero, or whose products underflow, is made with its rows.
    // 4 and -4 given at one position leave a stored zero at a row's head.
    SparsePtr Z = make_real(3, 4);
    const double zv[] = {4.0, -4.0, 1.0, 2.0};
    const uint64_t zr[] = {0, 0, 0, 2}, zc[] = {0, 0, 2, 1};
    ASSERT_EQ(sp_insert_entries_index_real(Z.get(), 4, zv, zr, zc, SPARSE_ZERO_BASED), 0);
    ASSERT_EQ(sp_end_construction(Z.get()), 0);
    Z = packed_copy(Z.get());
    ASSERT_GT(sparse_packed_peek(Z.get())->zeros, 0u);
    for (double d : {2.5, 1e-300}) {
        sparseMatrix* made = nullptr;
        ASSERT_EQ(sparse_ew_scalar_new(d == 2.5 ? Z.get() : A.get(), &d, 1, 1, sp_op_mul, 0, &made),
                  0);
        SparsePtr W(made);
        ASSERT_TRUE(W);
        EXPECT_FALSE(sparse_table_pending(W->table)) << d;
    }
}

// Every change of a kept-packed product makes its row lists first and then
// changes them as it changes the walk's: an element stored over an entry
// and into an empty row (which grows), the rows reopened and added to, two
// rows swapped; a copy made while the rows are not made is the walk's, and
// changing it leaves the original as it was. A product freed unread leaves
// nothing behind (the sanitizer build checks).
TEST(SparsePacked, ChangesOfAScalarProductKeptPackedMakeItsRowsFirst) {
    const uint64_t m = 3000, n = 400;
    SparsePtr A = packed_copy(special_operand(m, n, 23, false).get());
    // Row 3 is empty (every seventh from it is); row 5 is not.
    ASSERT_EQ(real_row(A->table, 3)->count, 0u);
    ASSERT_GT(real_row(A->table, 5)->count, 0u);
    const uint64_t held = real_row(A->table, 5)->columns[0];
    struct Change {
        const char* what;
        std::function<int(sparseMatrix*)> apply;
    };
    const Change changes[] = {
        {"store over an entry",
         [&](sparseMatrix* M) { return sp_set_entry_real(M, SPARSE_ZERO_BASED, 5, held, 7.25); }},
        {"store into an empty row",
         [](sparseMatrix* M) { return sp_set_entry_real(M, SPARSE_ZERO_BASED, 3, 9, -1.5); }},
        {"reopened and added to",
         [](sparseMatrix* M) {
             const double v[] = {4.0, 8.0};
             const uint64_t r[] = {3, 2999}, c[] = {0, 399};
             if (int s = sparse_open_real(M)) return s;
             if (int s = sp_insert_entries_index_real(M, 2, v, r, c, SPARSE_ZERO_BASED)) return s;
             return sp_end_construction(M);
         }},
        {"rows swapped", [](sparseMatrix* M) { return sparse_swap_rows_real(M, 5, 2998); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        SparsePtr X = walked_product(A.get(), -0.5);
        SparsePtr Y = kept_packed_product(A.get(), -0.5);
        ASSERT_TRUE(Y);
        ASSERT_EQ(c.apply(X.get()), 0);
        ASSERT_EQ(c.apply(Y.get()), 0);
        EXPECT_FALSE(sparse_table_pending(Y->table));
        EXPECT_EQ(Y->table->count, X->table->count);
        EXPECT_EQ(rows_hash(X.get()), rows_hash(Y.get()));
        EXPECT_TRUE(same_bits(dense_of(X.get()), dense_of(Y.get())));
        // The packed rows asked for after the change are the changed rows.
        sparse_packed_real(Y.get());
        if (const sparsePacked* p = sparse_packed_real(Y.get())) expect_copy_of_rows(Y.get(), p);
    }
    SparsePtr X = walked_product(A.get(), 3.0);
    SparsePtr Y = kept_packed_product(A.get(), 3.0);
    SparsePtr C(sparse_duplicate(Y.get()));
    ASSERT_TRUE(C);
    EXPECT_EQ(rows_hash(C.get()), rows_hash(X.get()));
    ASSERT_EQ(sp_set_entry_real(C.get(), SPARSE_ZERO_BASED, 3, 1, 2.0), 0);
    EXPECT_EQ(rows_hash(Y.get()), rows_hash(X.get()));
    EXPECT_NE(rows_hash(C.get()), rows_hash(X.get()));
    for (int k = 0; k < 3; ++k) kept_packed_product(A.get(), 1.0 + k);
}

// Threads that read a kept-packed product's rows at once (the tasks of a
// threadfor) all find the one set of row lists, made once, and the walk's
// entries in them; on many fresh products, so that the threads meet in the
// making.
TEST(SparsePacked, ThreadsReadingAScalarProductKeptPackedShareOneMaking) {
    const uint64_t m = 20000, n = 600;
    SparsePtr A = packed_copy(special_operand(m, n, 24, false).get());
    const uint64_t want = rows_hash(walked_product(A.get(), 1.75).get());
    constexpr int THREADS = 6;
    for (int round = 0; round < 12; ++round) {
        SparsePtr Y = kept_packed_product(A.get(), 1.75);
        ASSERT_TRUE(Y);
        std::atomic<int> ready{0};
        std::vector<uint64_t> hashes(THREADS);
        std::vector<void**> lists(THREADS);
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t)
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < THREADS) {
                }
                // Half the threads start with the packed rows' reader, which
                // needs no lists.
                if (t % 2) {
                    EXPECT_NE(sparse_packed_real(Y.get()), nullptr);
                }
                lists[t] = sparse_table_lists(Y->table);
                hashes[t] = rows_hash(Y.get());
            });
        for (std::thread& th : threads) th.join();
        for (int t = 0; t < THREADS; ++t) {
            EXPECT_EQ(lists[t], Y->table->row_lists) << t;
            EXPECT_EQ(hashes[t], want) << t;
        }
    }
}
