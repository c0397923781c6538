// Transposes of tables large enough to be scattered block by block, against
// a plain reference built here entry by entry, and the kept blocks that
// freed tables hand to the next ones.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "mkl.h"
#include "sparse_matrix.h"
#include "sparse_packed.h"

namespace {

struct RefEntry {
    uint64_t column;
    uint64_t bits;
};

uint64_t bits_of(double v) {
    uint64_t b;
    memcpy(&b, &v, sizeof b);
    return b;
}

struct TableDeleter {
    void operator()(sparseRowTable* t) const { sparse_row_table_free_real(t); }
};
using TablePtr = std::unique_ptr<sparseRowTable, TableDeleter>;

// A table of rows appended in no column order, with a column repeated in a
// row, stored zeros, NaNs of two payloads and infinities, so that the new
// rows' order and every value's bits show.
TablePtr awkward_table(uint64_t rows, uint64_t cols, uint64_t entries) {
    TablePtr t(sparse_row_table_create_real(rows, cols));
    std::mt19937_64 gen(11);
    const double nan_a = std::bit_cast<double>(uint64_t(0x7ff8000000000123));
    const double nan_b = std::bit_cast<double>(uint64_t(0xfff8000000000456));
    const double odd[] = {0.0, -0.0, nan_a, nan_b, INFINITY, -INFINITY};
    for (uint64_t k = 0; k < entries; ++k) {
        const uint64_t i = gen() % rows, j = gen() % cols;
        const double v = k % 7 == 0 ? odd[(k / 7) % 6] : double(int64_t(gen() % 2001) - 1000) / 8;
        EXPECT_EQ(sparse_table_append_real(t.get(), i, j, v), 0);
        if (k % 97 == 0) {
            EXPECT_EQ(sparse_table_append_real(t.get(), i, j, v + 1.0), 0);
        }
    }
    return t;
}

// The transpose as appends in old-row order would make it.
std::vector<std::vector<RefEntry>> reference(const sparseRowTable* t, bool drop_zeros) {
    std::vector<std::vector<RefEntry>> want(t->cols);
    for (uint64_t i = 0; i < t->rows; ++i) {
        const auto* r = static_cast<const sparseRowReal*>(t->row_lists[i]);
        for (uint64_t e = 0; e < r->count; ++e)
            if (!(drop_zeros && r->values[e] == 0.0))
                want[r->columns[e]].push_back({i, bits_of(r->values[e])});
    }
    return want;
}

void expect_table(const sparseRowTable* T, const std::vector<std::vector<RefEntry>>& want,
                  uint64_t length) {
    ASSERT_EQ(T->rows, want.size());
    uint64_t total = 0;
    for (uint64_t j = 0; j < T->rows; ++j) {
        const auto* r = static_cast<const sparseRowReal*>(T->row_lists[j]);
        ASSERT_EQ(r->count, want[j].size()) << "row " << j;
        ASSERT_EQ(r->length, length);
        for (uint64_t e = 0; e < r->count; ++e) {
            ASSERT_EQ(r->columns[e], want[j][e].column) << "row " << j << " entry " << e;
            ASSERT_EQ(bits_of(r->values[e]), want[j][e].bits) << "row " << j << " entry " << e;
        }
        total += r->count;
    }
    EXPECT_EQ(T->count, total);
}

} // namespace

// Shapes from a handful of new rows per block to one block of many; tables
// below the blocked size, at it, and far above it.
TEST(SparseTransposeBlocks, NewRowsTakeEntriesInOldRowOrderWithTheirBits) {
    struct Shape {
        uint64_t rows, cols, entries;
    };
    const Shape shapes[] = {
        {3000, 70000, 100000}, {200, 511, 90000}, {90000, 1000, 70000},
        {50, 300000, 120000},  {1, 4096, 80000},  {5000, 5000, 30000},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.rows << " x " << s.cols);
        TablePtr t = awkward_table(s.rows, s.cols, s.entries);
        TablePtr T(sparse_table_transpose_real(t.get()));
        ASSERT_NE(T, nullptr);
        expect_table(T.get(), reference(t.get(), false), s.rows);
    }
}

// The matrix transpose leaves stored zeros behind and keeps the rest in
// the same order, from the row lists and from the matrix's packed rows
// alike (rows out of order and repeated columns included), the packed rows
// sorted on one thread and on four: below the blocked size, in blocks, and
// over several slabs of old rows.
TEST(SparseTransposeBlocks, MatrixTransposeDropsStoredZeros) {
    struct Shape {
        uint64_t rows, cols, entries;
    };
    const Shape shapes[] = {
        {3000, 70000, 100000}, {200, 511, 90000}, {90000, 1000, 70000},
        {5000, 5000, 30000},   {1, 4096, 80000},  {20000, 3000, 2300000},
    };
    const int threads_before = mkl::mkl_get_max_threads();
    for (const Shape& s : shapes)
        for (int packed : {0, 1, 4}) {
            // 0: the row lists; 1 and 4: the packed rows on that many threads.
            mkl::mkl_set_num_threads(packed ? packed : 1);
            SCOPED_TRACE(testing::Message() << s.rows << " x " << s.cols << " packed " << packed);
            TablePtr t = awkward_table(s.rows, s.cols, s.entries);
            sparseMatrix* A = sparse_begin_real(s.rows, s.cols);
            ASSERT_NE(A, nullptr);
            sparse_row_table_free_real(A->table);
            A->table = t.release();
            A->state = SPARSE_STATE_VALID;
            if (packed) {
                sparse_packed_real(A);
                ASSERT_NE(sparse_packed_real(A), nullptr);
            }
            sparseMatrix* T = nullptr;
            ASSERT_EQ(sparse_transpose_copy_real(A, &T), 0);
            expect_table(T->table, reference(A->table, true), s.rows);
            // Old rows out of order: the new ones are not marked in order.
            EXPECT_EQ(T->flags & spflag::ROWS_IN_ORDER, 0u);
            sparse_destroy(T);
            sparse_destroy(A);
        }
    mkl::mkl_set_num_threads(threads_before);
}

// A block kept from a freed table serves a later request it holds without
// wasting more than its size again; small blocks are not kept. (Seven MiB:
// no table of the other tests leaves a block of about that size.)
TEST(SparseTransposeBlocks, KeptBlocksServeRequestsTheyFit) {
    const size_t size = size_t(7) << 20;
    void* p = sparse_block_take(size);
    ASSERT_NE(p, nullptr);
    memset(p, 0x5a, size);
    sparse_block_give(p);
    void* larger = sparse_block_take(4 * size);
    EXPECT_NE(larger, p) << "too small for the request";
    free(larger);
    void* q = sparse_block_take(size - 100);
    EXPECT_EQ(q, p);
    sparse_block_give(q);
    void* r = sparse_block_take(size / 4);
    EXPECT_NE(r, p) << "more than twice the request";
    free(r);
    void* small = sparse_block_take(1000);
    ASSERT_NE(small, nullptr);
    sparse_block_give(small);
    EXPECT_EQ(sparse_block_take(size), p);
    free(p);
}

// Of kept blocks of one size, a request takes the one given last (still in
// the caches), so that results made and freed in turn reuse the blocks of
// the one before rather than going round every kept block of their size.
// (Nine MiB, a size no other test keeps.)
TEST(SparseTransposeBlocks, KeptBlocksOfOneSizeServeTheLastGivenFirst) {
    const size_t size = size_t(9) << 20;
    void* first = sparse_block_take(size);
    void* second = sparse_block_take(size);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    sparse_block_give(first);
    sparse_block_give(second);
    void* taken = sparse_block_take(size);
    EXPECT_EQ(taken, second);
    sparse_block_give(taken);
    EXPECT_EQ(sparse_block_take(size), second);
    EXPECT_EQ(sparse_block_take(size), first);
    free(first);
    free(second);
}
