// Presized insertion of complex entry lists and of dense blocks. Row lists
// otherwise grow by one entry per append; counting first lets each grow once.
#include "sparse_insert.h"

#include <cmath>
#include <vector>

namespace {

// Inserts complex entry lists and dense blocks into a matrix under construction in two steps:
// count the nonzeros bound for each row list and enlarge the lists, then store the entries one by
// one. The public functions check their arguments and hand over to presized_complex or
// insert_dense, and the sp_ forms first split a joined array into real and imaginary parts.
// Counting and storing must agree on the destination list, which for lower triangular matrices is
// chosen by column.
inline uint64_t offset_of(int base) {
    return base == SPARSE_ONE_BASED ? 1 : 0;
}

// Truncation toward zero; -1 and below and NaN become an index beyond every bound.
inline uint64_t index_of(double x) {
    // 3.9 becomes 3 and -0.5 becomes 0. The test is written as a negation so that NaN, for which
    // every comparison is false, is rejected as well.
    double t = std::trunc(x);
    if (!(t > -1.0)) return UINT64_MAX;
    // The bound is 2^64; converting a double that large to uint64_t is undefined, so it is caught
    // first.
    if (t >= 18446744073709551616.0) return UINT64_MAX;
    return t <= 0.0 ? 0 : static_cast<uint64_t>(t);
}
inline uint64_t index_of(uint64_t x) {
    return x;
}

// Lower triangular matrices store (i, j) in row list j.
inline uint64_t row_list_of(const sparseMatrix* A, uint64_t i, uint64_t j) {
    return sparse_is_lower(A) ? j : i;
}

template <class Index>
int presized_complex(sparseMatrix* A, uint64_t n, const double* re, const double* im,
                     const Index* rows, const Index* cols, int base) {
    if (!A) return SPARSE_ERR_NULL;
    if (!re || !im || !rows || !cols) return SPARSE_ERR_NULL_ARRAY;
    if (!sparse_is_complex(A)) return SPARSE_ERR_NOT_REAL;
    // Entries can be added only while the matrix is new or open; a finished one is refused.
    if (A->state != SPARSE_STATE_NEW && A->state != SPARSE_STATE_OPEN) return SPARSE_ERR_STATE;
    if (!A->table) return SPARSE_ERR_NULL;
    const uint64_t b = offset_of(base);
    std::vector<uint64_t> counter;
    try {
        counter.assign(A->table->rows, 0);
    } catch (const std::bad_alloc&) {
        return SPARSE_ERR_NULL;
    }
    for (uint64_t k = 0; k < n; ++k) {
        if (re[k] == 0.0 && im[k] == 0.0) continue;
        // A one-based index of 0 wraps around to UINT64_MAX on subtraction and so fails the range
        // test. UINT64_MAX less 1 is still beyond every table.
        uint64_t r = row_list_of(A, index_of(rows[k]) - b, index_of(cols[k]) - b);
        // This pass changes nothing in A, so an index caught here leaves the matrix as it was.
        // Only the row list is tested; the other coordinate goes to the store call.
        if (r >= A->table->rows) return SPARSE_ERR_INDEX;
        ++counter[r];
    }
    for (uint64_t i = 0; i < A->table->rows; ++i) {
        sparseRowComplex* row = complex_row(A->table, i);
        // The requested size is a total, the entries already held plus the new ones, so repeated
        // insertions add up.
        if (sparse_row_resize_complex(row, A->table->cols, row->count + counter[i]) != SPARSE_OK)
            return SPARSE_ERR_NULL;
    }
    // An error in this pass returns at once, and entries stored before it remain.
    for (uint64_t k = 0; k < n; ++k)
        if (int s = sparse_store_entry_complex(A, index_of(rows[k]) - b, index_of(cols[k]) - b,
                                               re[k], im[k]))
            return s;
    return SPARSE_OK;
}

// Lets insert_dense name the row type once. It has no general definition, only the real and
// complex versions below.
template <class Row> int grow_row(Row* row, uint64_t by);
template <> int grow_row(sparseRowReal* row, uint64_t by) {
    return sparse_row_resize_real(row, row->length, row->count + by);
}
template <> int grow_row(sparseRowComplex* row, uint64_t by) {
    return sparse_row_resize_complex(row, row->length, row->count + by);
}

// nonzero(k), store(i, j, k) over block element k = i*c + j.
template <class Row, class NonZero, class Store>
int insert_dense(sparseMatrix* A, uint64_t r, uint64_t c, uint64_t ro, uint64_t co, uint64_t sr,
                 uint64_t sc, NonZero nonzero, Store store) {
    // Presize: by block row, or by block column for transposed storage.
    const bool lower = sparse_is_lower(A);
    const uint64_t lines = lower ? c : r, along = lower ? r : c;
    for (uint64_t a = 0; a < lines; ++a) {
        uint64_t count = 0;
        for (uint64_t e = 0; e < along; ++e) count += nonzero(lower ? e * c + a : a * c + e);
        if (count == 0) continue;
        uint64_t list = lower ? co + a * sc : ro + a * sr;
        if (list >= A->table->rows) continue; // the store reports the position
        // The cast relies on Row matching the matrix's value type, which the public functions
        // check before calling.
        if (grow_row(static_cast<Row*>(sparse_table_lists(A->table)[list]), count) != SPARSE_OK)
            return SPARSE_ERR_NULL;
    }
    for (uint64_t i = 0; i < r; ++i)
        for (uint64_t j = 0; j < c; ++j)
            if (nonzero(i * c + j)) {
                if (int s = store(ro + i * sr, co + j * sc, i * c + j)) return s;
            }
    return SPARSE_OK;
}

// ro + r*sr and co + c*sc within the matrix, without overflow.
bool block_fits(const sparseMatrix* A, uint64_t r, uint64_t c, uint64_t ro, uint64_t co,
                uint64_t sr, uint64_t sc) {
    // The products are checked because a wrapped value could look small: r and sr of 2^32 each
    // would give 0. Once this passes, the position arithmetic in insert_dense cannot overflow. The
    // bound covers a full stride after the last element: ro = 0, r = 3 and sr = 2 need 6 rows.
    uint64_t h, w, top, right;
    return !__builtin_mul_overflow(r, sr, &h) && !__builtin_add_overflow(ro, h, &top) &&
           top <= A->rows && !__builtin_mul_overflow(c, sc, &w) &&
           !__builtin_add_overflow(co, w, &right) && right <= A->cols;
}

} // namespace

int sparse_insert_entries_index_presized_complex(sparseMatrix* A, uint64_t n, const double* re,
                                                 const double* im, const uint64_t* rows,
                                                 const uint64_t* cols, int base) {
    return presized_complex(A, n, re, im, rows, cols, base);
}

int sparse_insert_entries_presized_complex(sparseMatrix* A, uint64_t n, const double* re,
                                           const double* im, const double* rows, const double* cols,
                                           int base) {
    return presized_complex(A, n, re, im, rows, cols, base);
}

int sparse_insert_dense_real(sparseMatrix* A, const double* data, uint64_t r, uint64_t c,
                             uint64_t ro, uint64_t co, uint64_t sr, uint64_t sc) {
    if (!A) return SPARSE_ERR_NULL;
    if (!data) return SPARSE_ERR_NULL_ARRAY;
    if (!block_fits(A, r, c, ro, co, sr, sc)) return SPARSE_ERR_NULL_ARRAY;
    if (sparse_is_complex(A)) return SPARSE_ERR_NOT_REAL;
    if (A->state != SPARSE_STATE_NEW && A->state != SPARSE_STATE_OPEN) return SPARSE_ERR_STATE;
    if (!A->table) return SPARSE_ERR_NULL;
    // The two lambdas hide the value type: one tells which elements count, the other stores one. A
    // NaN compares unequal to 0 and is therefore stored.
    return insert_dense<sparseRowReal>(
        A, r, c, ro, co, sr, sc, [&](uint64_t k) { return data[k] != 0.0; },
        [&](uint64_t i, uint64_t j, uint64_t k) {
            return sparse_store_entry_real(A, i, j, data[k]);
        });
}

int sparse_insert_dense_complex(sparseMatrix* A, const double* re, const double* im, uint64_t r,
                                uint64_t c, uint64_t ro, uint64_t co, uint64_t sr, uint64_t sc) {
    if (!A) return SPARSE_ERR_NULL;
    if (!re || !im) return SPARSE_ERR_NULL_ARRAY;
    if (!block_fits(A, r, c, ro, co, sr, sc)) return SPARSE_ERR_NULL_ARRAY;
    if (!sparse_is_complex(A)) return SPARSE_ERR_NOT_REAL;
    if (A->state != SPARSE_STATE_NEW && A->state != SPARSE_STATE_OPEN) return SPARSE_ERR_STATE;
    if (!A->table) return SPARSE_ERR_NULL;
    // An element counts when either part is nonzero, so a purely imaginary value is kept.
    return insert_dense<sparseRowComplex>(
        A, r, c, ro, co, sr, sc, [&](uint64_t k) { return re[k] != 0.0 || im[k] != 0.0; },
        [&](uint64_t i, uint64_t j, uint64_t k) {
            return sparse_store_entry_complex(A, i, j, re[k], im[k]);
        });
}

int sp_insert_entries_index_presized_complex(sparseMatrix* A, uint64_t n, const double* values,
                                             const uint64_t* rows, const uint64_t* cols, int base) {
    // A null values pointer is passed on as two nulls, so the callee's array check reports it;
    // adding n to it would hide the missing imaginary part.
    return sparse_insert_entries_index_presized_complex(A, n, values, values ? values + n : nullptr,
                                                        rows, cols, base);
}

int sp_insert_entries_presized_complex(sparseMatrix* A, uint64_t n, const double* values,
                                       const double* rows, const double* cols, int base) {
    return sparse_insert_entries_presized_complex(A, n, values, values ? values + n : nullptr, rows,
                                                  cols, base);
}

int sp_insert_dense_real(sparseMatrix* A, const double* data, uint64_t r, uint64_t c, uint64_t ro,
                         uint64_t co, uint64_t sr, uint64_t sc) {
    return sparse_insert_dense_real(A, data, r, c, ro, co, sr, sc);
}

int sp_insert_dense_complex(sparseMatrix* A, const double* values, uint64_t r, uint64_t c,
                            uint64_t ro, uint64_t co, uint64_t sr, uint64_t sc) {
    // The imaginary block starts after all r * c real parts: for a 2 x 3 block at values + 6.
    return sparse_insert_dense_complex(A, values, values ? values + r * c : nullptr, r, c, ro, co,
                                       sr, sc);
}
