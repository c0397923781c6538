// The packed rows kept with a finished real matrix: made on its second
// request, read by the kernels in place of the row lists, and dropped by
// every change of the rows, so that no kernel reads a stale copy.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "mkl.h"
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
    // Not for a matrix under construction, a complex one or one kept in
    // insertion order.
    SparsePtr open = make_real(4, 4);
    ASSERT_EQ(sp_insert_entries_index_real(open.get(), 1, std::vector<double>{2.0}.data(),
                                           std::vector<uint64_t>{1}.data(),
                                           std::vector<uint64_t>{2}.data(), SPARSE_ZERO_BASED),
              0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(sparse_packed_real(open.get()), nullptr);
    SparsePtr complex = make_complex(4, 4);
    ASSERT_EQ(sp_insert_entries_index_complex(complex.get(), 1, std::vector<double>{2.0, 1.0}.data(),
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
            std::vector<double> y(n);
            for (int k = 0; k < 3; ++k) ASSERT_EQ(sp_times_vector_real(A.get(), x.data(), y.data()), 0);
            ASSERT_TRUE(same_bits(y, row_sums(A.get(), x)));
            ASSERT_EQ(change(A.get()), 0);
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(sp_times_vector_real(A.get(), x.data(), y.data()), 0);
                EXPECT_TRUE(same_bits(y, row_sums(A.get(), x))) << "product " << k;
            }
            expect_copy_of_rows(A.get(), sparse_packed_real(A.get()));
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
