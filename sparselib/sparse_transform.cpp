// Joins, placements, scaled sums, in-place transposition of complex matrices,
// scaling, powers, row and column swaps and row ordering.
#include "sparse_transform.h"
#include "sparse_packed.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "sparse_products.h"
#include "sparse_sort.h"
#include "sparse_vector.h"

namespace {

// Builds sparse matrices out of others and edits them in place, on records that hold a table of
// row lists plus, for structured kinds, a separate diagonal. Sums, and joins other than the plain
// real vertical one, place A and then B into a target C at row and column offsets and stop at the
// first nonzero status. State decides what may run: swaps need a valid matrix, the row ordering
// routines an open one, and complex transposition refuses a valid one. The sp_ functions at the
// end forward to the rest, splitting joined complex arrays into a real and an imaginary half where
// needed.
constexpr int ASCENDING = 1;

// Rows of op(A) without forming it. Each op other than SPARSE_NO_TRANSPOSE swaps the dimensions,
// so a 2 by 3 matrix counts as 3 rows here and as 2 columns in op_cols.
inline uint64_t op_rows(int op, const sparseMatrix* A) {
    return op == SPARSE_NO_TRANSPOSE ? A->rows : A->cols;
}
inline uint64_t op_cols(int op, const sparseMatrix* A) {
    return op == SPARSE_NO_TRANSPOSE ? A->cols : A->rows;
}

// A separate diagonal alone is enough to count as structured, because the vertical join copies row
// lists only and would otherwise lose those entries.
bool structured_record(const sparseMatrix* A) {
    return A->diag != nullptr || sparse_is_structured(A);
}

} // namespace

// Both scaled operands go into C at offset (0, 0), on top of what C already holds. Sorting waits
// until both are in, since B's entries can fall between A's within a row.
int sparse_add_real(int opA, const sparseMatrix* A, int opB, const sparseMatrix* B, sparseMatrix* C,
                    double alpha, double beta) {
    if (int s = sparse_add_op_into_real(opA, A, C, 0, 0, alpha)) return s;
    if (int s = sparse_add_op_into_real(opB, B, C, 0, 0, beta)) return s;
    // A C without a table has no row lists to sort and is reported as success.
    return C->table ? sparse_sort_rows_real(C) : SPARSE_OK;
}

// Follows the same place, place, sort sequence as the real sum, with each factor given as a real
// and an imaginary part.
int sparse_add_complex(int opA, const sparseMatrix* A, int opB, const sparseMatrix* B,
                       sparseMatrix* C, double alpha_re, double alpha_im, double beta_re,
                       double beta_im) {
    if (int s = sparse_add_op_into_complex(opA, A, C, 0, 0, alpha_re, alpha_im)) return s;
    if (int s = sparse_add_op_into_complex(opB, B, C, 0, 0, beta_re, beta_im)) return s;
    return C->table ? sparse_sort_rows_complex(C) : SPARSE_OK;
}

// The checks run before C is touched, so a refused join leaves C as it was;
// C never shares A's diagonal block or row lists.
int sparse_join_vertical_real(const sparseMatrix* A, const sparseMatrix* B, sparseMatrix* C) {
    if (!C) return SPARSE_ERR_MEMORY;
    if (!A || !B || !A->table || !B->table) return SPARSE_ERR_NULL;
    // C is tested too, because its old table is later released with the real-valued free routine.
    if (sparse_is_complex(A) || sparse_is_complex(B) || sparse_is_complex(C))
        return SPARSE_ERR_NOT_REAL;
    if (structured_record(A) || structured_record(B)) return SPARSE_ERR_STRUCTURED;
    // Stacking keeps column numbers unchanged, so both operands must have the same width.
    if (A->cols != B->cols) return SPARSE_ERR_DIMENSIONS;
    const uint64_t rows = A->rows + B->rows;
    // Each row of C is a copy of its row of A or B over its whole capacity.
    std::vector<uint64_t> capacity;
    try {
        // The work array can throw, while callers expect a status code, so the exception is turned
        // into one here.
        capacity.resize(rows);
    } catch (const std::bad_alloc&) {
        return SPARSE_ERR_MEMORY;
    }
    // Maps a row of C to its source. With 2 rows in A, row 1 is A's row 1 and row 4 is B's row 2.
    auto from = [&](uint64_t i) {
        return i < A->rows ? real_row(A->table, i) : real_row(B->table, i - A->rows);
    };
    // The capacities are gathered first so the table can be created with each row at its final
    // size, which the block copies below depend on.
    for (uint64_t i = 0; i < rows; ++i) capacity[i] = from(i)->capacity;
    sparseRowTable* T = sparse_row_table_create_sized_real(rows, A->cols, capacity.data());
    if (!T) return SPARSE_ERR_MEMORY;
    for (uint64_t i = 0; i < rows; ++i) {
        const sparseRowReal* r = from(i);
        sparseRowReal* c = real_row(T, i);
        c->length = r->length;
        c->count = r->count;
        // A row without capacity has nothing to copy, and skipping it keeps its array pointers out
        // of memcpy.
        if (!r->capacity) continue;
        // Slots beyond count are copied as well, so the new row matches its source over the full
        // capacity and not just the entries in use.
        memcpy(c->values, r->values, r->capacity * sizeof(double));
        memcpy(c->columns, r->columns, r->capacity * sizeof(uint64_t));
    }
    T->count = A->table->count + B->table->count;
    // C's old storage is released only now that T is complete. A failed allocation therefore
    // leaves C intact, and C may even be the same record as A or B.
    if (C->table) sparse_row_table_free_real(C->table);
    free(C->diag);
    free(C->row_block_starts);
    free(C->col_block_starts);
    C->state = A->state;
    C->flags = A->flags;
    C->rows = rows;
    C->cols = A->cols;
    C->block_rows = A->block_rows;
    C->block_cols = A->block_cols;
    C->block_row_size = A->block_row_size;
    C->block_col_size = A->block_col_size;
    // The old block lists were just freed, so the pointers must be cleared or a later free would
    // hit them again.
    C->row_block_starts = C->col_block_starts = nullptr;
    // Joining 2 by 4 and 3 by 4 gives 5 rows and 4 columns, hence a diagonal length of 4.
    C->diag_length = std::min(rows, A->cols);
    C->diag_nonzeros = 0;
    C->diag = nullptr;
    C->table = T;
    return SPARSE_OK;
}

// Inserts A entry by entry: first the separate diagonal of a structured A, then the row lists
// shifted by (r0, c0). The range check comes before the first insertion, so a block that doesn't
// fit leaves C unchanged.
int sparse_add_into_real(const sparseMatrix* A, sparseMatrix* C, uint64_t r0, uint64_t c0) {
    if (!A || !C) return SPARSE_ERR_NULL;
    // Comparing the sizes first keeps the unsigned subtraction from wrapping. With 5 rows in C and
    // 3 in A, r0 may be at most 2.
    if (A->rows > C->rows || r0 > C->rows - A->rows || A->cols > C->cols || c0 > C->cols - A->cols)
        return SPARSE_ERR_DIMENSIONS;
    if (sparse_is_complex(A) || sparse_is_complex(C)) return SPARSE_ERR_NOT_REAL;
    if (A->diag && (sparse_is_symmetric(A) || sparse_is_lower(A) || sparse_is_upper(A))) {
        // Taking the smallest of the three bounds keeps k inside both the block and the diagonal
        // array.
        uint64_t n = std::min({A->rows, A->cols, A->diag_length});
        for (uint64_t k = 0; k < n; ++k) sparse_store_entry_real(C, r0 + k, c0 + k, A->diag[k]);
    }
    // A symmetric A holds one triangle in its lists. A C that isn't symmetric needs the other half
    // written out, whereas a symmetric C implies it.
    const bool mirror = sparse_is_symmetric(A) && !sparse_is_symmetric(C);
    for (uint64_t r = 0; A->table && r < A->table->rows; ++r) {
        const sparseRowReal* row = real_row(A->table, r);
        for (uint64_t e = 0; e < row->count; ++e) {
            uint64_t j = row->columns[e];
            sparse_store_entry_real(C, r0 + r, c0 + j, row->values[e]);
            // An entry at (0, 2) of A placed with r0 = 1 and c0 = 4 lands at (1, 6), and its
            // mirror image at (3, 4).
            if (mirror) sparse_store_entry_real(C, r0 + j, c0 + r, row->values[e]);
        }
    }
    return SPARSE_OK;
}

int sparse_join_horizontal_real(const sparseMatrix* A, const sparseMatrix* B, sparseMatrix* C) {
    if (int s = sparse_add_into_real(A, C, 0, 0)) return s;
    // B starts at the column right after A's last. Reading A->cols is sound here because the first
    // call has already rejected a null A.
    return sparse_add_into_real(B, C, 0, A->cols);
}

int sparse_join_vertical_op_real(int opA, const sparseMatrix* A, int opB, const sparseMatrix* B,
                                 sparseMatrix* C, double alpha, double beta) {
    if (int s = sparse_add_op_into_real(opA, A, C, 0, 0, alpha)) return s;
    // B's first row depends on the shape of op(A), not of A: a transposed 2 by 3 matrix puts B at
    // row 3.
    return sparse_add_op_into_real(opB, B, C, op_rows(opA, A), 0, beta);
}

int sparse_join_horizontal_op_real(int opA, const sparseMatrix* A, int opB, const sparseMatrix* B,
                                   sparseMatrix* C, double alpha, double beta) {
    if (int s = sparse_add_op_into_real(opA, A, C, 0, 0, alpha)) return s;
    // The column offset is the width of op(A), so a transposed 2 by 3 matrix puts B at column 2.
    return sparse_add_op_into_real(opB, B, C, 0, op_cols(opA, A), beta);
}

int sparse_join_vertical_complex(int opA, const sparseMatrix* A, int opB, const sparseMatrix* B,
                                 sparseMatrix* C, double alpha_re, double alpha_im, double beta_re,
                                 double beta_im) {
    if (int s = sparse_add_op_into_complex(opA, A, C, 0, 0, alpha_re, alpha_im)) return s;
    return sparse_add_op_into_complex(opB, B, C, op_rows(opA, A), 0, beta_re, beta_im);
}

int sparse_join_horizontal_complex(int opA, const sparseMatrix* A, int opB, const sparseMatrix* B,
                                   sparseMatrix* C, double alpha_re, double alpha_im,
                                   double beta_re, double beta_im) {
    if (int s = sparse_add_op_into_complex(opA, A, C, 0, 0, alpha_re, alpha_im)) return s;
    return sparse_add_op_into_complex(opB, B, C, 0, op_cols(opA, A), beta_re, beta_im);
}

// ---- Scaling and powers ----

int sparse_scale_real(sparseMatrix* A, double alpha) {
    // A null matrix and a factor of one both count as success and return before the packed form is
    // dropped.
    if (!A || alpha == 1.0) return SPARSE_OK;
    // The values are about to change, so the packed form has to go first; the real power and the
    // swaps that share this rule do the same.
    sparse_packed_drop(A);
    for (uint64_t i = 0; A->table && i < A->table->rows; ++i) {
        sparseRowReal* r = real_row(A->table, i);
        for (uint64_t e = 0; e < r->count; ++e) r->values[e] *= alpha;
    }
    if (A->diag && sparse_is_structured(A))
        for (uint64_t k = 0; k < A->diag_length; ++k) A->diag[k] *= alpha;
    return SPARSE_OK;
}

// Multiplies the row lists and then the separate diagonal by the complex factor. The hermitian
// test comes before any write, so a refused call changes nothing.
int sparse_scale_complex(sparseMatrix* A, double alpha_re, double alpha_im) {
    if (!A) return SPARSE_OK;
    const bool herm = sparse_is_hermitian(A);
    // A factor with an imaginary part would make the real diagonal complex, and the result would
    // no longer be hermitian.
    if (herm && alpha_im != 0.0) return SPARSE_ERR_HERMITIAN;
    if (alpha_re == 1.0 && alpha_im == 0.0) return SPARSE_OK;
    for (uint64_t i = 0; A->table && i < A->table->rows; ++i) {
        sparseRowComplex* r = complex_row(A->table, i);
        for (uint64_t e = 0; e < r->count; ++e)
            sparse_complex_mul_into(&r->re[e], &r->im[e], alpha_re, alpha_im);
    }
    if (A->diag && sparse_is_structured(A)) {
        const uint64_t n = A->diag_length;
        for (uint64_t k = 0; k < n; ++k) {
            // A hermitian diagonal is real, so only its first n values are scaled. Otherwise the
            // imaginary parts follow the real ones: with n = 3, element 1 is the pair diag[1] and
            // diag[4].
            if (herm)
                A->diag[k] *= alpha_re;
            else
                sparse_complex_mul_into(&A->diag[k], &A->diag[k + n], alpha_re, alpha_im);
        }
    }
    return SPARSE_OK;
}

int sparse_scale_dense_complex(uint64_t n, double* x_re, double* x_im, double alpha_re,
                               double alpha_im) {
    // The null test precedes the shortcut for a factor of one, so a missing array is refused even
    // when there would be nothing to scale.
    if (!x_re || !x_im) return SPARSE_ERR_NULL_ARRAY;
    if (alpha_re == 1.0 && alpha_im == 0.0) return SPARSE_OK;
    for (uint64_t i = 0; i < n; ++i)
        sparse_complex_mul_into(&x_re[i], &x_im[i], alpha_re, alpha_im);
    return SPARSE_OK;
}

// Raises each stored value to p on its own; this isn't a matrix product. With p = 3 a stored 2
// becomes 8. Positions without an entry are not visited, and a negative value with a fractional p
// gives NaN, as std::pow defines.
int sparse_power_real(sparseMatrix* A, double p) {
    if (!A) return SPARSE_OK;
    sparse_packed_drop(A);
    if (A->diag && sparse_is_structured(A))
        for (uint64_t k = 0; k < A->diag_length; ++k) A->diag[k] = std::pow(A->diag[k], p);
    for (uint64_t i = 0; A->table && i < A->table->rows; ++i) {
        sparseRowReal* r = real_row(A->table, i);
        for (uint64_t e = 0; e < r->count; ++e) r->values[e] = std::pow(r->values[e], p);
    }
    return SPARSE_OK;
}

// ---- Swaps ----

namespace {

// Shared gate of the four swaps, run before any change. The bound is the row or column count;
// callers pass 0 for a null matrix, which is refused before the bound is looked at.
int check_swap(const sparseMatrix* A, uint64_t i, uint64_t j, uint64_t bound, bool complex) {
    if (!A) return SPARSE_ERR_NULL;
    if (std::max(i, j) >= bound) return SPARSE_ERR_INDEX;
    if (A->state != SPARSE_STATE_VALID || !A->table) return SPARSE_ERR_STATE;
    // Swapping rows or columns alone would carry entries across the diagonal and break
    // one-triangle storage.
    if (sparse_is_structured(A)) return SPARSE_ERR_SYMMETRIC;
    if (sparse_is_complex(A) != complex)
        return complex ? SPARSE_ERR_NOT_COMPLEX : SPARSE_ERR_NOT_REAL;
    return SPARSE_OK;
}

int swap_rows(sparseMatrix* A, uint64_t i, uint64_t j, bool complex) {
    if (int s = check_swap(A, i, j, A ? A->rows : 0, complex)) return s;
    sparse_packed_drop(A);
    void** const lists = sparse_table_lists(A->table);
    // Only the two list pointers trade places, so the cost doesn't depend on the row lengths and
    // the same code serves real and complex rows. Equal indices leave the table as it was.
    std::swap(lists[i], lists[j]);
    return SPARSE_OK;
}

// A column has no list of its own, so swapping two means visiting each entry and renaming its
// column number. Values and positions within the row stay: for i = 2 and j = 5, columns 1, 2, 5
// become 1, 5, 2.
template <class Row> void relabel(sparseRowTable* t, uint64_t i, uint64_t j) {
    void** const lists = sparse_table_lists(t);
    for (uint64_t r = 0; r < t->rows; ++r) {
        Row* row = static_cast<Row*>(lists[r]);
        for (uint64_t e = 0; e < row->count; ++e) {
            if (row->columns[e] == i)
                row->columns[e] = j;
            else if (row->columns[e] == j)
                row->columns[e] = i;
        }
    }
}

} // namespace

int sparse_swap_rows_real(sparseMatrix* A, uint64_t i, uint64_t j) {
    return swap_rows(A, i, j, false);
}

int sparse_swap_rows_complex(sparseMatrix* A, uint64_t i, uint64_t j) {
    return swap_rows(A, i, j, true);
}

int sparse_swap_cols_real(sparseMatrix* A, uint64_t i, uint64_t j) {
    if (int s = check_swap(A, i, j, A ? A->cols : 0, false)) return s;
    sparse_packed_drop(A);
    // With equal indices the walk would rename nothing, so it is skipped.
    if (i != j) relabel<sparseRowReal>(A->table, i, j);
    return SPARSE_OK;
}

int sparse_swap_cols_complex(sparseMatrix* A, uint64_t i, uint64_t j) {
    if (int s = check_swap(A, i, j, A ? A->cols : 0, true)) return s;
    if (i != j) relabel<sparseRowComplex>(A->table, i, j);
    return SPARSE_OK;
}

// ---- Transposition and row order ----

namespace {

// Negates the stored imaginary parts. The flag must be false for a hermitian matrix, whose
// diagonal is treated as real, with no imaginary half to negate.
void conjugate_storage(sparseMatrix* A, bool diagonal) {
    for (uint64_t i = 0; A->table && i < A->table->rows; ++i) {
        sparseRowComplex* r = complex_row(A->table, i);
        for (uint64_t e = 0; e < r->count; ++e) r->im[e] = -r->im[e];
    }
    if (diagonal && A->diag)
        for (uint64_t k = 0; k < A->diag_length; ++k)
            A->diag[k + A->diag_length] = -A->diag[k + A->diag_length];
}

} // namespace

// Structured matrices are handled without moving entries; a general one is rebuilt into a new
// table. The state and type checks come before the test for no transposition, so even that request
// fails on an unsuitable matrix.
int sparse_transpose_complex(int op, sparseMatrix* A) {
    if (!A) return SPARSE_ERR_NULL;
    if (!sparse_is_complex(A)) return SPARSE_ERR_NOT_COMPLEX;
    if (A->state == SPARSE_STATE_VALID) return SPARSE_ERR_STATE;
    if (op == SPARSE_NO_TRANSPOSE) return SPARSE_OK;
    const bool conj = op == SPARSE_CONJ_TRANSPOSE;
    if (sparse_is_hermitian(A)) {
        // The conjugate transpose of a hermitian matrix is itself; its
        // transpose is its conjugate, whose upper triangle is the stored one
        // conjugated, so the storage rule still holds.
        if (!conj) conjugate_storage(A, false);
        return SPARSE_OK;
    }
    if (sparse_is_symmetric(A)) {
        // A symmetric matrix equals its transpose, so only conjugation changes it, and that
        // includes the complex diagonal.
        if (conj) conjugate_storage(A, true);
        return SPARSE_OK;
    }
    uint32_t s = sparse_structure(A);
    if (s == SPARSE_UPPER || s == SPARSE_LOWER) {
        uint32_t to = s == SPARSE_UPPER ? SPARSE_LOWER : SPARSE_UPPER;
        // Clears just the structure field and writes the new kind into it; the other flag bits
        // survive.
        A->flags = (A->flags & ~spflag::STRUCTURE_MASK) | (to << spflag::STRUCTURE_SHIFT);
        if (conj) conjugate_storage(A, true);
        return SPARSE_OK;
    }
    const sparseRowTable* t = A->table;
    // The new table has one row for each old column. A is not touched until T is complete.
    sparseRowTable* T = sparse_row_table_create_complex(t ? t->cols : A->cols, A->rows);
    if (!T) return SPARSE_ERR_MEMORY;
    for (uint64_t i = 0; t && i < t->rows; ++i) {
        const sparseRowComplex* r = complex_row(t, i);
        // An entry at row 1, column 4 is appended to new row 4 with column 1. Old rows are visited
        // in ascending order, so each new row receives its columns in ascending order without a
        // sort.
        for (uint64_t e = 0; e < r->count; ++e)
            if (sparse_table_append_complex(T, r->columns[e], i, r->re[e],
                                            conj ? -r->im[e] : r->im[e])) {
                // A failed append discards the partial table and leaves A as it was.
                sparse_row_table_free_complex(T);
                return SPARSE_ERR_MEMORY;
            }
    }
    sparse_table_shrink_complex(T);
    if (A->table) sparse_row_table_free_complex(A->table);
    A->table = T;
    // The dimensions change together with the table, after the last step that can fail.
    std::swap(A->rows, A->cols);
    return SPARSE_OK;
}

int sparse_sort_open_rows_real(sparseMatrix* A) {
    if (!A) return SPARSE_ERR_NULL;
    if (A->state != SPARSE_STATE_OPEN) return SPARSE_ERR_STATE;
    return sparse_sort_rows_real(A);
}

int sparse_sort_open_rows_complex(sparseMatrix* A) {
    if (!A) return SPARSE_ERR_NULL;
    if (A->state != SPARSE_STATE_OPEN) return SPARSE_ERR_STATE;
    return sparse_sort_rows_complex(A);
}

// Orders each row list in place, moving values along with their columns. Nothing is merged:
// columns 3, 1, 3 become 1, 3, 3 and the count stays 3.
int sparse_order_rows_real(sparseMatrix* A) {
    if (!A) return SPARSE_ERR_NULL;
    if (A->state != SPARSE_STATE_OPEN || !A->table) return SPARSE_ERR_STATE;
    for (uint64_t i = 0; i < A->table->rows; ++i) {
        sparseRowReal* r = real_row(A->table, i);
        // Lists of zero or one entry are already in order.
        if (r->count > 1) heap_sort_keys_value(r->count, r->values, r->columns, ASCENDING);
    }
    return SPARSE_OK;
}

int sparse_order_rows_complex(sparseMatrix* A) {
    if (!A) return SPARSE_ERR_NULL;
    if (A->state != SPARSE_STATE_OPEN || !A->table) return SPARSE_ERR_STATE;
    for (uint64_t i = 0; i < A->table->rows; ++i) {
        sparseRowComplex* r = complex_row(A->table, i);
        // Both value arrays travel with the column keys, so each real part keeps its imaginary
        // part.
        if (r->count > 1) heap_sort_keys_index_value(r->count, r->re, r->im, r->columns, ASCENDING);
    }
    return SPARSE_OK;
}

// ---- Engine entries ----

int sp_add_real(int opA, const sparseMatrix* A, int opB, const sparseMatrix* B, sparseMatrix* C,
                double alpha, double beta) {
    return sparse_add_real(opA, A, opB, B, C, alpha, beta);
}
int sp_add_complex(int opA, const sparseMatrix* A, int opB, const sparseMatrix* B, sparseMatrix* C,
                   double alpha_re, double alpha_im, double beta_re, double beta_im) {
    return sparse_add_complex(opA, A, opB, B, C, alpha_re, alpha_im, beta_re, beta_im);
}
int sp_join_vertical_real(const sparseMatrix* A, const sparseMatrix* B, sparseMatrix* C) {
    return sparse_join_vertical_real(A, B, C);
}
int sp_join_horizontal_real(const sparseMatrix* A, const sparseMatrix* B, sparseMatrix* C) {
    return sparse_join_horizontal_real(A, B, C);
}
int sp_join_vertical_complex(int opA, const sparseMatrix* A, int opB, const sparseMatrix* B,
                             sparseMatrix* C, double alpha_re, double alpha_im, double beta_re,
                             double beta_im) {
    return sparse_join_vertical_complex(opA, A, opB, B, C, alpha_re, alpha_im, beta_re, beta_im);
}
int sp_join_horizontal_complex(int opA, const sparseMatrix* A, int opB, const sparseMatrix* B,
                               sparseMatrix* C, double alpha_re, double alpha_im, double beta_re,
                               double beta_im) {
    return sparse_join_horizontal_complex(opA, A, opB, B, C, alpha_re, alpha_im, beta_re, beta_im);
}
int sp_scale_real(sparseMatrix* A, double alpha) {
    return sparse_scale_real(A, alpha);
}
int sp_scale_complex(sparseMatrix* A, double alpha_re, double alpha_im) {
    return sparse_scale_complex(A, alpha_re, alpha_im);
}
int sp_scale_dense_complex(uint64_t n, double* x, double alpha_re, double alpha_im) {
    // The imaginary half starts n values in. A null x is passed on as two nulls, which the callee
    // reports as an error.
    return sparse_scale_dense_complex(n, x, x ? x + n : nullptr, alpha_re, alpha_im);
}
int sp_power_real(sparseMatrix* A, double p) {
    return sparse_power_real(A, p);
}
int sp_swap_rows_real(sparseMatrix* A, uint64_t i, uint64_t j) {
    return sparse_swap_rows_real(A, i, j);
}
int sp_swap_rows_complex(sparseMatrix* A, uint64_t i, uint64_t j) {
    return sparse_swap_rows_complex(A, i, j);
}
int sp_transpose_complex(int op, sparseMatrix* A) {
    return sparse_transpose_complex(op, A);
}
// The copy must succeed before B is transposed. The transposition applies its own checks to B, so
// B must be complex and not in the valid state after the copy.
int sp_copy_op_complex(int op, const sparseMatrix* A, sparseMatrix* B) {
    if (int s = sparse_copy_into_complex(B, A)) return s;
    return sparse_transpose_complex(op, B);
}
int sp_insert_col_complex(sparseMatrix* A, uint64_t j, uint64_t n, const double* values,
                          const uint64_t* rows, int base) {
    // One array carries both halves: with n = 3, the imaginary parts start at values[3]. A null
    // array stays null for both halves.
    return sparse_insert_col_complex(A, j, n, values, values ? values + n : nullptr, rows, base);
}
int sp_insert_row_complex(sparseMatrix* A, uint64_t i, uint64_t n, const double* values,
                          const uint64_t* cols, int base) {
    return sparse_insert_row_complex(A, i, n, values, values ? values + n : nullptr, cols, base);
}
