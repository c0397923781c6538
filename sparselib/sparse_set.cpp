// Setting positions of valid sparse matrices. A sorted row (property 281) is
// sorted and merged again after each change, which also drops an entry set to
// zero unless it is the row's first; an unsorted row keeps its order.
#include "sparse_set.h"
#include "sparse_packed.h"

#include <cmath>
#include <cstdlib>

namespace {

// Indices arrive as doubles and lose their fraction: 3.9 becomes 3 and -0.5 becomes 0. Negative
// whole values, NaN and anything from 2^64 up give UINT64_MAX, an index that the range check in
// locate is expected to refuse.
inline uint64_t index_of(double x) {
    double t = std::trunc(x);
    // Written as !(t >= 0.0) so that NaN, which fails every comparison, is caught too. The upper
    // bound has to be tested before the cast, because converting a double outside the uint64_t
    // range is undefined.
    if (!(t >= 0.0) || t >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<uint64_t>(t);
}

// A failed append is reported as the memory status, so the caller's error
// says what went wrong instead of passing over a lost value.
inline int appended(int s) {
    return s == SPARSE_OK ? SPARSE_OK : SPARSE_ERR_MEMORY;
}

// Scans the whole row without assuming column order. With all set, columns 5, 2, 5 and col 5 lead
// to assign(0) and clear(2); without it the scan ends after assign(0). Cleared entries keep their
// slot, so positions and the count do not change here. The append callback runs when no entry
// matched, and its status is the only one that can differ from SPARSE_OK.
template <class Row, class Assign, class Clear, class Append>
int set_in_row(Row* row, uint64_t col, bool all, Assign assign, Clear clear, Append append) {
    bool found = false;
    for (uint64_t k = 0; k < row->count; ++k) {
        if (row->columns[k] != col) continue;
        if (!found) {
            assign(k);
            found = true;
            if (!all) return SPARSE_OK;
        } else {
            clear(k);
        }
    }
    return found ? SPARSE_OK : append();
}

// Checks and index mapping shared by both fields: lower triangular matrices
// store (i, j) transposed.
int locate(sparseMatrix* A, int base, uint64_t* i, uint64_t* j) {
    // The swap comes before the range check, so from here on i is the stored row and j the stored
    // column. Callers get both back through the pointers and must use these values.
    if (sparse_is_lower(A)) std::swap(*i, *j);
    // An index of 0 in a one-based call wraps to UINT64_MAX and is then refused as out of range,
    // so it needs no test of its own.
    if (base == SPARSE_ONE_BASED) {
        --*i;
        --*j;
    }
    if (*i >= A->rows || *j >= A->cols) return SPARSE_ERR_INDEX;
    return SPARSE_OK;
}

bool triangular(const sparseMatrix* A) {
    return sparse_is_lower(A) || sparse_is_upper(A);
}

} // namespace

int sparse_row_set_first_real(sparseRowReal* row, uint64_t col, double v) {
    // Setting a missing position to zero succeeds without touching the row, since an absent entry
    // already stands for zero.
    return set_in_row(
        row, col, false, [&](uint64_t k) { row->values[k] = v; }, [](uint64_t) {},
        [&] { return v != 0.0 ? sparse_row_append_real(row, col, v) : SPARSE_OK; });
}

int sparse_row_set_all_real(sparseRowReal* row, uint64_t col, double v) {
    return set_in_row(
        row, col, true, [&](uint64_t k) { row->values[k] = v; },
        [&](uint64_t k) { row->values[k] = 0.0; },
        [&] { return v != 0.0 ? sparse_row_append_real(row, col, v) : SPARSE_OK; });
}

int sparse_row_set_first_complex(sparseRowComplex* row, uint64_t col, double re, double im) {
    return set_in_row(
        row, col, false,
        [&](uint64_t k) {
            row->re[k] = re;
            row->im[k] = im;
        },
        [](uint64_t) {},
        [&] {
            return re != 0.0 || im != 0.0 ? sparse_row_append_complex(row, col, re, im) : SPARSE_OK;
        });
}

int sparse_row_set_all_complex(sparseRowComplex* row, uint64_t col, double re, double im) {
    // The append test looks at both parts: 0 + 2i is stored, while 0 + 0i adds nothing.
    return set_in_row(
        row, col, true,
        [&](uint64_t k) {
            row->re[k] = re;
            row->im[k] = im;
        },
        [&](uint64_t k) { row->re[k] = row->im[k] = 0.0; },
        [&] {
            return re != 0.0 || im != 0.0 ? sparse_row_append_complex(row, col, re, im) : SPARSE_OK;
        });
}

int sparse_set_entry_real(sparseMatrix* A, int base, uint64_t i, uint64_t j, double v) {
    if (!A) return SPARSE_ERR_NULL;
    if (A->state != SPARSE_STATE_VALID || !A->table) return SPARSE_ERR_STATE;
    if (sparse_is_symmetric(A)) return SPARSE_ERR_SYMMETRIC;
    if (sparse_is_complex(A)) return SPARSE_ERR_NOT_REAL;
    // The status is nonzero on failure. On success i and j have been rewritten to stored,
    // zero-based indices, which the triangle tests below rely on.
    if (int s = locate(A, base, &i, &j)) return s;
    sparse_packed_drop(A);
    if (triangular(A)) {
        // After the mapping, both triangular kinds have their entries at i <= j. A nonzero value
        // below that is refused, while a zero passes on to the row code, which appends nothing for
        // it.
        if (i > j && v != 0.0) return SPARSE_ERR_INDEX;
        // The diagonal block takes precedence over the row. Without a block, or beyond its length,
        // a diagonal position is handled like any other row entry.
        if (i == j && A->diag && i < A->diag_length) {
            // The two tests together keep diag_nonzeros right in each case: 0 to 5 adds one, 5 to
            // 0 takes one off, 5 to 7 leaves it alone, and 0 to 0 adds one and takes it off again.
            if (A->diag[i] == 0.0) ++A->diag_nonzeros;
            A->diag[i] = v;
            if (v == 0.0) --A->diag_nonzeros;
            return SPARSE_OK;
        }
    }
    sparseRowReal* row = real_row(A->table, i);
    uint64_t before = row->count;
    int s;
    // An unsorted row may hold the same column several times, so the later ones are zeroed to make
    // the position equal v. A sorted row needs just its first match set and is then put back in
    // order, because an append goes to the end.
    if (A->flags & spflag::UNSORTED) {
        s = sparse_row_set_all_real(row, j, v);
    } else {
        s = sparse_row_set_first_real(row, j, v);
        sparse_row_sort_real(row);
    }
    // The row may have grown or shrunk, so the table total moves by the difference. Adding before
    // subtracting avoids a negative step: total 10 with a row going from 3 to 2 gives 10 + 2 - 3 =
    // 9. This runs before the status is returned, so the total also matches the row after a failed
    // append.
    A->table->count = A->table->count + row->count - before;
    return appended(s);
}

int sparse_set_entry_complex(sparseMatrix* A, int base, uint64_t i, uint64_t j, double re,
                             double im) {
    if (!A) return SPARSE_ERR_NULL;
    if (A->state != SPARSE_STATE_VALID || !A->table) return SPARSE_ERR_STATE;
    if (sparse_is_symmetric(A)) return SPARSE_ERR_SYMMETRIC;
    if (sparse_is_hermitian(A)) return SPARSE_ERR_HERMITIAN;
    if (!sparse_is_complex(A)) return SPARSE_ERR_NOT_COMPLEX;
    if (int s = locate(A, base, &i, &j)) return s;
    if (triangular(A)) {
        if (i > j && (re != 0.0 || im != 0.0)) return SPARSE_ERR_SYMMETRIC;
        if (i == j && A->diag && i < A->diag_length) {
            // The block holds diag_length real parts followed by as many imaginary parts. With
            // length 4, entry 1 has its parts at 1 and 5. An entry counts as nonzero when either
            // part is.
            double& dr = A->diag[i];
            double& di = A->diag[i + A->diag_length];
            if (dr == 0.0 && di == 0.0) ++A->diag_nonzeros;
            dr = re;
            di = im;
            if (re == 0.0 && im == 0.0) --A->diag_nonzeros;
            return SPARSE_OK;
        }
    }
    sparseRowComplex* row = complex_row(A->table, i);
    uint64_t before = row->count;
    int s;
    if (A->flags & spflag::UNSORTED) {
        s = sparse_row_set_all_complex(row, j, re, im);
    } else {
        s = sparse_row_set_first_complex(row, j, re, im);
        sparse_row_sort_complex(row);
    }
    A->table->count = A->table->count + row->count - before;
    return appended(s);
}

int sparse_set_entries_real(sparseMatrix* A, int base, uint64_t n, const double* values,
                            const double* rows, const double* cols) {
    if (!A) return SPARSE_ERR_NULL;
    if (!values || !rows || !cols) return SPARSE_ERR_NULL_ARRAY;
    // The status of each setting is dropped, so a refused position does not stop the ones after
    // it. When a position occurs twice in the input, the later value wins.
    for (uint64_t k = 0; k < n; ++k)
        sparse_set_entry_real(A, base, index_of(rows[k]), index_of(cols[k]), values[k]);
    return SPARSE_OK;
}

int sparse_set_entries_complex(sparseMatrix* A, int base, uint64_t n, const double* re,
                               const double* im, const double* rows, const double* cols) {
    if (!A) return SPARSE_ERR_NULL;
    if (!re || !im || !rows || !cols) return SPARSE_ERR_NULL_ARRAY;
    for (uint64_t k = 0; k < n; ++k)
        sparse_set_entry_complex(A, base, index_of(rows[k]), index_of(cols[k]), re[k], im[k]);
    return SPARSE_OK;
}

int sparse_gather_diagonal_real(sparseMatrix* A) {
    if (!A) return SPARSE_ERR_NULL;
    // Gathering applies to matrices that are not yet valid; a finished one is refused.
    if (A->state == SPARSE_STATE_VALID) return SPARSE_ERR_STATE;
    uint64_t n = A->rows < A->cols ? A->rows : A->cols;
    // At least one element is requested, so that a null result means failure even when n is 0. The
    // old block is freed after the new one exists, which leaves the matrix unchanged if memory
    // runs out.
    auto* d = static_cast<double*>(calloc(n ? n : 1, sizeof(double)));
    if (!d) return SPARSE_ERR_DIAG_BLOCK;
    free(A->diag);
    A->diag = d;
    A->diag_length = n;
    for (uint64_t i = 0; A->table && i < A->table->rows && i < n; ++i) {
        sparseRowReal* row = real_row(A->table, i);
        for (uint64_t k = 0; k < row->count; ++k)
            if (row->columns[k] == i) {
                // Repeated diagonal entries add up: 2 and 3 at (4, 4) give d[4] = 5. The row
                // entries are zeroed so the value is not held twice, but they stay in the row and
                // its count is unchanged.
                d[i] += row->values[k];
                row->values[k] = 0.0;
            }
    }
    return SPARSE_OK;
}

int sparse_gather_diagonal_complex(sparseMatrix* A) {
    if (!A) return SPARSE_ERR_NULL;
    if (A->state == SPARSE_STATE_VALID) return SPARSE_ERR_STATE;
    uint64_t n = A->rows < A->cols ? A->rows : A->cols;
    // Twice the length, for n real parts and then n imaginary parts, the layout
    // sparse_set_entry_complex reads and writes.
    auto* d = static_cast<double*>(calloc(n ? 2 * n : 1, sizeof(double)));
    if (!d) return SPARSE_ERR_DIAG_BLOCK;
    free(A->diag);
    A->diag = d;
    A->diag_length = n;
    const bool herm = sparse_is_hermitian(A);
    for (uint64_t i = 0; A->table && i < A->table->rows && i < n; ++i) {
        sparseRowComplex* row = complex_row(A->table, i);
        for (uint64_t k = 0; k < row->count; ++k)
            if (row->columns[k] == i) {
                d[i] += row->re[k];
                // The diagonal of a Hermitian matrix is real, so imaginary parts found there are
                // discarded and the second half of the block stays zero.
                if (!herm) d[i + n] += row->im[k];
                row->re[k] = row->im[k] = 0.0;
            }
    }
    return SPARSE_OK;
}

int sp_set_entry_real(sparseMatrix* A, int base, uint64_t i, uint64_t j, double v) {
    return sparse_set_entry_real(A, base, i, j, v);
}
int sp_set_entries_real(sparseMatrix* A, int base, uint64_t n, const double* values,
                        const double* rows, const double* cols) {
    return sparse_set_entries_real(A, base, n, values, rows, cols);
}
int sp_set_entry_complex(sparseMatrix* A, int base, uint64_t i, uint64_t j, double re, double im) {
    return sparse_set_entry_complex(A, base, i, j, re, im);
}
int sp_set_entries_complex(sparseMatrix* A, int base, uint64_t n, const double* values,
                           const double* rows, const double* cols) {
    // The imaginary half starts n values in. A null values pointer is passed on as null for both
    // halves, so the callee reports SPARSE_ERR_NULL_ARRAY.
    return sparse_set_entries_complex(A, base, n, values, values ? values + n : nullptr, rows,
                                      cols);
}
