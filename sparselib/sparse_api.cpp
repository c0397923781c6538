// The engine-facing entries of the sparse library.
#include "sparse_api.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Index vectors given as doubles, as u64 temporaries.
// Truncated toward zero: -1 < x < 2^64 (the conversion itself truncates, so
// no call of trunc); anything else, NaN included, is UINT64_MAX.
inline uint64_t to_index(double x) {
    // The test is written as !(x > -1.0) because every comparison with NaN is false, so NaN lands
    // in this branch; x <= -1.0 would let it through to the cast. The range has to be settled
    // first, since converting a double that does not fit uint64_t is undefined behaviour. So -0.5
    // gives 0, 2.9 gives 2, and -1.0 gives UINT64_MAX.
    if (!(x > -1.0) || x >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<uint64_t>(x);
}

// A u64 copy of an f64 index vector; null stays null. False when memory runs out.
bool index_copy(const double* src, uint64_t n, uint64_t** out) {
    *out = nullptr;
    // Null counts as success, because a null vector has a meaning of its own further on:
    // selected() reads it as the whole dimension.
    if (!src) return true;
    // At least one element is requested, since malloc(0) may return null and would be taken for
    // exhausted memory. It also keeps an empty but non-null vector non-null, so an empty selection
    // is not confused with a null one.
    auto* p = static_cast<uint64_t*>(malloc((n ? n : 1) * sizeof(uint64_t)));
    if (!p) return false;
    for (uint64_t k = 0; k < n; ++k) p[k] = to_index(src[k]);
    *out = p;
    return true;
}

// Runs f on u64 copies of two f64 index vectors.
template <class F>
int with_indices(const double* rows, uint64_t nrows, const double* cols, uint64_t ncols, F f) {
    // Both pointers start as null so that the failure path can free r whichever copy failed. If
    // the first fails, r is still null and free does nothing; if the second fails, c was never
    // allocated and only r needs releasing.
    uint64_t *r = nullptr, *c = nullptr;
    if (!index_copy(rows, nrows, &r) || !index_copy(cols, ncols, &c)) {
        free(r);
        return SPARSE_ERR_MEMORY;
    }
    // The copies live only for the duration of this call, so f must not keep r or c. Its status is
    // returned unchanged after both are freed.
    int s = f(r, c);
    free(r);
    free(c);
    return s;
}

// Number of rows or columns a selection covers. With a null idx the count n is ignored: (null, 0,
// 5) gives 5, while a non-null idx with n = 0 gives 0.
uint64_t selected(const uint64_t* idx, uint64_t n, uint64_t all) {
    return idx ? n : all;
}

} // namespace

int sp_destroy(sparseMatrix* A) {
    return sparse_destroy(A);
}
uint64_t sp_get_property(const sparseMatrix* A, int code) {
    return sparse_get_property(A, code);
}
int sp_set_property(sparseMatrix* A, int code) {
    return sparse_set_property(A, code);
}

sparseMatrix* sp_begin_real(uint64_t rows, uint64_t cols) {
    return sparse_begin_real(rows, cols);
}
sparseMatrix* sp_begin_complex(uint64_t rows, uint64_t cols) {
    return sparse_begin_complex(rows, cols);
}
sparseMatrix* sp_begin_block_real(uint64_t mb, uint64_t nb, uint64_t k, uint64_t l) {
    return sparse_begin_block_real(mb, nb, k, l);
}
sparseMatrix* sp_begin_block_complex(uint64_t mb, uint64_t nb, uint64_t k, uint64_t l) {
    return sparse_begin_block_complex(mb, nb, k, l);
}
sparseMatrix* sp_begin_varblock_real(uint64_t mb, uint64_t nb, const uint64_t* K,
                                     const uint64_t* L) {
    return sparse_begin_varblock_real(mb, nb, K, L);
}
sparseMatrix* sp_begin_varblock_complex(uint64_t mb, uint64_t nb, const uint64_t* K,
                                        const uint64_t* L) {
    return sparse_begin_varblock_complex(mb, nb, K, L);
}
int sp_insert_entry_real(sparseMatrix* A, uint64_t i, uint64_t j, double v) {
    return sparse_insert_entry_real(A, i, j, v);
}
int sp_insert_entry_complex(sparseMatrix* A, uint64_t i, uint64_t j, double re, double im) {
    return sparse_insert_entry_complex(A, i, j, re, im);
}
int sp_insert_entries_index_real(sparseMatrix* A, uint64_t n, const double* values,
                                 const uint64_t* rows, const uint64_t* cols, int base) {
    return sparse_insert_entries_index_real(A, n, values, rows, cols, base);
}
int sp_insert_entries_real(sparseMatrix* A, uint64_t n, const double* values, const double* rows,
                           const double* cols, int base) {
    // The double indices go to the library as they are; unlike the submatrix entries, this path
    // does not use with_indices.
    return sparse_insert_entries_real(A, n, values, rows, cols, base);
}
int sp_insert_entries_index_presized_real(sparseMatrix* A, uint64_t n, const double* values,
                                          const uint64_t* rows, const uint64_t* cols, int base) {
    return sparse_insert_entries_index_presized_real(A, n, values, rows, cols, base);
}
int sp_insert_entries_presized_real(sparseMatrix* A, uint64_t n, const double* values,
                                    const double* rows, const double* cols, int base) {
    return sparse_insert_entries_presized_real(A, n, values, rows, cols, base);
}
int sp_insert_entries_index_complex(sparseMatrix* A, uint64_t n, const double* values,
                                    const uint64_t* rows, const uint64_t* cols, int base) {
    // The imaginary half starts n doubles in: for n = 3, values[0..2] are real parts and
    // values[3..5] imaginary. A null array is passed as two nulls, because adding n to it would
    // produce a non-null pointer that no longer looks missing.
    return sparse_insert_entries_index_complex(A, n, values, values ? values + n : nullptr, rows,
                                               cols, base);
}
int sp_insert_entries_complex(sparseMatrix* A, uint64_t n, const double* values, const double* rows,
                              const double* cols, int base) {
    return sparse_insert_entries_complex(A, n, values, values ? values + n : nullptr, rows, cols,
                                         base);
}
int sp_insert_col_real(sparseMatrix* A, uint64_t j, uint64_t nz, const double* values,
                       const uint64_t* rows, int base) {
    return sparse_insert_col_real(A, j, nz, values, rows, base);
}
int sp_insert_row_real(sparseMatrix* A, uint64_t i, uint64_t nz, const double* values,
                       const uint64_t* cols, int base) {
    return sparse_insert_row_real(A, i, nz, values, cols, base);
}
int sp_end_construction(sparseMatrix* A) {
    // Any nonzero value of the complex property selects the complex routine; zero selects the real
    // one.
    return sparse_get_property(A, SPARSE_PROP_COMPLEX) ? sparse_end_complex(A) : sparse_end_real(A);
}
int sp_end_real(sparseMatrix* A) {
    return sparse_end_real(A);
}
int sp_end_complex(sparseMatrix* A) {
    return sparse_end_complex(A);
}

int sp_dense_submat_real(sparseMatrix* A, int base, const double* rows, uint64_t nrows,
                         const double* cols, uint64_t ncols, double* out) {
    // Capturing by reference is fine here because with_indices runs the lambda before it returns.
    return with_indices(rows, nrows, cols, ncols, [&](uint64_t* r, uint64_t* c) {
        return sparse_dense_submat_real(A, base, r, nrows, c, ncols, out);
    });
}
int sp_dense_submat_index_real(sparseMatrix* A, int base, const uint64_t* rows, uint64_t nrows,
                               const uint64_t* cols, uint64_t ncols, double* out) {
    return sparse_dense_submat_real(A, base, rows, nrows, cols, ncols, out);
}
int sp_dense_submat_index_complex(sparseMatrix* A, int base, const uint64_t* rows, uint64_t nrows,
                                  const uint64_t* cols, uint64_t ncols, double* out) {
    // This entry reads A->rows and A->cols itself to find the split, so it has to reject null
    // before the library is called.
    if (!A) return SPARSE_ERR_NULL;
    // The imaginary block starts after the real one, whose size depends on the effective selection
    // and not on the raw counts. For a 4 x 5 matrix with null rows and two columns, nr = 4 and nc
    // = 2, so the imaginary parts start at out + 8.
    uint64_t nr = selected(rows, nrows, A->rows), nc = selected(cols, ncols, A->cols);
    return sparse_dense_submat_complex(A, base, rows, nrows, cols, ncols, out,
                                       out ? out + nr * nc : nullptr);
}
int sp_dense_submat_complex(sparseMatrix* A, int base, const double* rows, uint64_t nrows,
                            const double* cols, uint64_t ncols, double* out) {
    return with_indices(rows, nrows, cols, ncols, [&](uint64_t* r, uint64_t* c) {
        // Going through the index form keeps the split of out in one place. Null vectors arrive
        // there still null, so they are still counted as whole dimensions.
        return sp_dense_submat_index_complex(A, base, r, nrows, c, ncols, out);
    });
}
int sp_submat_real(sparseMatrix* A, int base, const double* rows, uint64_t nrows,
                   const double* cols, uint64_t ncols, sparseMatrix* B) {
    return with_indices(rows, nrows, cols, ncols, [&](uint64_t* r, uint64_t* c) {
        return sparse_submat_real(A, base, r, nrows, c, ncols, B);
    });
}
int sp_submat_index_real(sparseMatrix* A, int base, const uint64_t* rows, uint64_t nrows,
                         const uint64_t* cols, uint64_t ncols, sparseMatrix* B) {
    return sparse_submat_real(A, base, rows, nrows, cols, ncols, B);
}
// The pointer out is written before anything else happens, so it must be valid even for calls that
// go on to fail.
int sp_submat_new_real(sparseMatrix* A, int base, const double* rows, uint64_t nrows,
                       const double* cols, uint64_t ncols, uint64_t out_rows, uint64_t out_cols,
                       sparseMatrix** out) {
    *out = nullptr;
    // With *out already cleared, a failure to allocate the index copies, which returns before the
    // library runs, leaves the caller with null and not a stale pointer.
    return with_indices(rows, nrows, cols, ncols, [&](uint64_t* r, uint64_t* c) {
        return sparse_submat_new_real(A, base, r, nrows, c, ncols, out_rows, out_cols, out);
    });
}
int sp_submat_complex(sparseMatrix* A, int base, const double* rows, uint64_t nrows,
                      const double* cols, uint64_t ncols, sparseMatrix* B) {
    return with_indices(rows, nrows, cols, ncols, [&](uint64_t* r, uint64_t* c) {
        return sparse_submat_complex(A, base, r, nrows, c, ncols, B);
    });
}
int sp_submat_index_complex(sparseMatrix* A, int base, const uint64_t* rows, uint64_t nrows,
                            const uint64_t* cols, uint64_t ncols, sparseMatrix* B) {
    return sparse_submat_complex(A, base, rows, nrows, cols, ncols, B);
}

namespace {

// Runs the library's nonzero list into u64 temporaries for the given index
// outputs and converts them to doubles. A null output is passed on as null,
// so the library refuses the call and nothing is written.
template <class F> int nonzeros_as_doubles(const sparseMatrix* A, double* rows, double* cols, F f) {
    // The count sizes the temporaries and bounds the conversion loop, so rows and cols each need
    // room for this many doubles.
    uint64_t nnz = sparse_get_property(A, SPARSE_PROP_NONZEROS);
    size_t bytes = (nnz ? nnz : 1) * sizeof(uint64_t);
    uint64_t* r = rows ? static_cast<uint64_t*>(malloc(bytes)) : nullptr;
    if (rows && !r) return SPARSE_ERR_MEMORY;
    uint64_t* c = cols ? static_cast<uint64_t*>(malloc(bytes)) : nullptr;
    if (cols && !c) {
        free(r);
        return SPARSE_ERR_MEMORY;
    }
    int s = f(r, c);
    // Indices are converted only on success, so a failed call leaves rows and cols untouched. The
    // loop has no null test of its own: it relies on f returning something other than SPARSE_OK
    // when r or c is null.
    if (s == SPARSE_OK)
        for (uint64_t k = 0; k < nnz; ++k) {
            rows[k] = static_cast<double>(r[k]);
            cols[k] = static_cast<double>(c[k]);
        }
    free(r);
    free(c);
    return s;
}

} // namespace

int sp_get_nonzeros_real(const sparseMatrix* A, int base, double* values, double* rows,
                         double* cols) {
    return nonzeros_as_doubles(A, rows, cols, [&](uint64_t* r, uint64_t* c) {
        return sparse_get_nonzeros_real(A, base, values, r, c);
    });
}
int sp_get_nonzeros_index_real(const sparseMatrix* A, int base, double* values, uint64_t* rows,
                               uint64_t* cols) {
    // The library writes straight into the caller's index arrays, so this form needs no
    // temporaries and no rounding can occur.
    return sparse_get_nonzeros_real(A, base, values, rows, cols);
}
int sp_get_nonzeros_complex(const sparseMatrix* A, int base, uint64_t n, double* values,
                            double* rows, double* cols) {
    return nonzeros_as_doubles(A, rows, cols, [&](uint64_t* r, uint64_t* c) {
        // The caller's n only places the imaginary half and is not passed to the library. It must
        // be at least the nonzero count, or the two halves would overlap.
        return sparse_get_nonzeros_complex(A, base, values, values ? values + n : nullptr, r, c);
    });
}
int sp_get_nonzeros_index_complex(const sparseMatrix* A, int base, uint64_t n, double* values,
                                  uint64_t* rows, uint64_t* cols) {
    return sparse_get_nonzeros_complex(A, base, values, values ? values + n : nullptr, rows, cols);
}
int sp_copy_into_real(sparseMatrix* B, const sparseMatrix* A) {
    // The destination comes first here, whereas sp_copy_op_real takes the source before the
    // destination.
    return sparse_copy_into_real(B, A);
}
int sp_copy_op_real(int op, const sparseMatrix* A, sparseMatrix* B) {
    // Copies A into B and then applies op to B in place, so A stays const. If the copy fails, its
    // status is returned and op is not run.
    int s = sparse_copy_into_real(B, A);
    return s == SPARSE_OK ? sparse_transpose_real(op, B) : s;
}
int sp_transpose_real(int op, sparseMatrix* A) {
    return sparse_transpose_real(op, A);
}

namespace {

// Rows 0 .. n-1 as a zero-based index vector; null when memory runs out.
uint64_t* leading_rows(uint64_t n) {
    // The one-element minimum makes null mean exhausted memory and nothing else, even for n = 0.
    auto* p = static_cast<uint64_t*>(malloc((n ? n : 1) * sizeof(uint64_t)));
    if (p)
        for (uint64_t i = 0; i < n; ++i) p[i] = i;
    return p;
}

} // namespace

// Each column of A is extracted once and used for every row of X.
int sp_dense_times_sparse_real(const double* X, uint64_t n, uint64_t, sparseMatrix* A, double* Y) {
    if (!A) return SPARSE_ERR_NULL;
    if (!X || !Y) return SPARSE_ERR_NULL_ARRAY;
    // The width of the result comes from A, so Y must hold n * m doubles.
    uint64_t m = A->cols;
    // Zeroing comes before the allocations and the column loop, so after a failure the columns not
    // yet reached hold zeros and not old data.
    std::fill(Y, Y + n * m, 0.0);
    uint64_t* rows = leading_rows(n);
    auto* col = static_cast<double*>(malloc((n ? n : 1) * sizeof(double)));
    // One branch covers either allocation failing, as free accepts null.
    if (!rows || !col) {
        free(rows);
        free(col);
        return SPARSE_ERR_MEMORY;
    }
    int s = SPARSE_OK;
    for (uint64_t j = 0; j < m && s == SPARSE_OK; ++j) {
        // The address of j serves as a one-element column vector. The result is n x 1, so column j
        // lies contiguously in col, ready for dense_dot.
        s = sparse_dense_submat_real(A, SPARSE_ZERO_BASED, rows, n, &j, 1, col);
        // Y is row-major, so one pass fills a single column of it: with n = 2, m = 3 and j = 1 it
        // writes Y[1] and Y[4].
        if (s == SPARSE_OK)
            for (uint64_t k = 0; k < n; ++k) Y[k * m + j] = dense_dot(n, col, X + k * m);
    }
    free(rows);
    free(col);
    return s;
}

// The imaginary result is zeroed on its own, so Yim need not follow Yre.
int sp_dense_times_sparse_complex(const double* Xre, const double* Xim, uint64_t n, uint64_t,
                                  sparseMatrix* A, double* Yre, double* Yim) {
    if (!A) return SPARSE_ERR_NULL;
    if (!Xre || !Xim || !Yre || !Yim) return SPARSE_ERR_NULL_ARRAY;
    uint64_t m = A->cols;
    std::fill(Yre, Yre + n * m, 0.0);
    std::fill(Yim, Yim + n * m, 0.0);
    uint64_t* rows = leading_rows(n);
    // A single block holds both halves of the extracted column, so freeing col releases cre and
    // cim together.
    auto* col = static_cast<double*>(malloc(2 * (n ? n : 1) * sizeof(double)));
    if (!rows || !col) {
        free(rows);
        free(col);
        return SPARSE_ERR_MEMORY;
    }
    double* cre = col;
    // The offset repeats the size expression of the allocation; the two must change together.
    double* cim = col + (n ? n : 1);
    int s = SPARSE_OK;
    for (uint64_t j = 0; j < m && s == SPARSE_OK; ++j) {
        s = sparse_dense_submat_complex(A, SPARSE_ZERO_BASED, rows, n, &j, 1, cre, cim);
        if (s != SPARSE_OK) break;
        for (uint64_t k = 0; k < n; ++k) {
            const double* xr = Xre + k * m;
            const double* xi = Xim + k * m;
            // (xr + i xi) . (cre + i cim), without conjugation.
            Yre[k * m + j] = dense_dot(n, xr, cre) - dense_dot(n, xi, cim);
            // The imaginary part adds both cross products. For n = 1, (1 + 2i)(3 + 4i) gives 3 - 8
            // = -5 above and 4 + 6 = 10 here; conjugating X would give 4 - 6 = -2 instead.
            Yim[k * m + j] = dense_dot(n, xr, cim) + dense_dot(n, xi, cre);
        }
    }
    free(rows);
    free(col);
    return s;
}
