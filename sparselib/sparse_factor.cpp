// The drivers of the own Cholesky and LDL' factorisations: the conversion of
// a sparseMatrix into the module's compressed-column record, and of the
// factor back into the lower triangular L (unit diagonal) with D, or F.
#include <cstdlib>
#include <vector>

#include "sparse_factor.h"

namespace {

// Turns a sparseMatrix into compressed columns with 32-bit indices, runs csc_ldl or csc_cholesky
// on them, and turns the factor back into row-based matrices. Both drivers share
// sparse_to_csc_record on the way in, and lower_rows followed by lower_matrix on the way out, and
// free each intermediate record as soon as it has been used. csr_from_sparse takes a separate path
// from the same sparse_to_columns result to one-based 64-bit rows. Nothing is kept between calls,
// and the results belong to the caller.
constexpr uint64_t INDEX_LIMIT = uint64_t(1) << 31;

// The factor's entries at or below the diagonal, by row: column c < r of
// rows_below, and the diagonal value of each column (present or not).
struct LowerRows {
    std::vector<uint64_t> ptr;
    std::vector<uint64_t> col;
    std::vector<double> val;
    std::vector<double> diag;
    std::vector<char> has_diag;
};

// Transposes the strict lower part by counting: row sizes go into ptr[r + 1], a running sum makes
// them row starts, and a second pass places the entries. Entries above the diagonal are ignored.
LowerRows lower_rows(const cscMatrix* F) {
    const uint64_t n = uint64_t(F->nrows), m = uint64_t(F->ncols);
    LowerRows out;
    out.ptr.assign(n + 1, 0);
    out.diag.assign(n, 0.0);
    out.has_diag.assign(n, 0);
    for (uint64_t c = 0; c < m; ++c)
        for (int32_t p = F->colptr[c]; p < F->colptr[c + 1]; ++p) {
            const uint64_t r = uint64_t(F->rowidx[p]);
            if (r > c && r < n) ++out.ptr[r + 1];
        }
    for (uint64_t r = 0; r < n; ++r) out.ptr[r + 1] += out.ptr[r];
    out.col.resize(out.ptr[n]);
    out.val.resize(out.ptr[n]);
    // Write cursors, one per row, so that ptr keeps the row starts. Columns are visited in order,
    // so each row comes out ascending: columns 0 and 1 both holding row 2 give that row columns 0,
    // 1.
    std::vector<uint64_t> next(out.ptr.begin(), out.ptr.end() - 1);
    for (uint64_t c = 0; c < m; ++c)
        for (int32_t p = F->colptr[c]; p < F->colptr[c + 1]; ++p) {
            const uint64_t r = uint64_t(F->rowidx[p]);
            // The first diagonal entry of a column wins; later ones are skipped.
            if (r == c && r < n && !out.has_diag[r]) {
                out.diag[r] = F->values[p];
                out.has_diag[r] = 1;
            } else if (r > c && r < n) {
                out.col[next[r]] = c;
                out.val[next[r]++] = F->values[p];
            }
        }
    return out;
}

// Rows of the lower part with the diagonal given by diag_value (skipped for a
// row whose column holds no diagonal entry).
sparseMatrix* lower_matrix(const cscMatrix* F, const LowerRows& lr, bool unit) {
    const uint64_t n = uint64_t(F->nrows), m = uint64_t(F->ncols);
    std::vector<uint64_t> ptr(n + 1, 0), col;
    std::vector<double> val;
    col.reserve(lr.ptr[n] + n);
    val.reserve(lr.ptr[n] + n);
    for (uint64_t r = 0; r < n; ++r) {
        for (uint64_t k = lr.ptr[r]; k < lr.ptr[r + 1]; ++k) {
            col.push_back(lr.col[k]);
            val.push_back(lr.val[k]);
        }
        // The diagonal goes after the entries with c < r, which keeps the row ascending.
        if (r < m && lr.has_diag[r]) {
            col.push_back(r);
            val.push_back(unit ? 1.0 : lr.diag[r]);
        }
        ptr[r + 1] = col.size();
    }
    return sparse_from_rows_real(n, m, ptr.data(), col.data(), val.data());
}

// Relies on *L and *D being null on entry, as sparse_ldl_factor sets them: when an allocation
// throws before L is built, the test after the catch reads *L as it was.
int csc_ldl_to_sparse(sparseMatrix** L, const cscMatrix* F, sparseMatrix** D) {
    try {
        const LowerRows lr = lower_rows(F);
        const uint64_t n = uint64_t(F->nrows), m = uint64_t(F->ncols);
        *L = lower_matrix(F, lr, true);
        if (!*L) return SPARSE_ERR_MEMORY;
        std::vector<uint64_t> ptr(n + 1), col(n);
        // One entry per row while columns last, then empty rows: n = 3 and m = 2 give 0, 1, 2, 2.
        for (uint64_t r = 0; r <= n; ++r) ptr[r] = r < m ? r : m;
        for (uint64_t r = 0; r < n && r < m; ++r) col[r] = r;
        *D = sparse_from_rows_real(n, m, ptr.data(), col.data(), lr.diag.data());
    } catch (const std::bad_alloc&) {
        *D = nullptr;
    }
    if (!*L || !*D) {
        sparse_destroy(*L);
        *L = nullptr;
        return SPARSE_ERR_MEMORY;
    }
    return SPARSE_OK;
}

int csc_chol_to_sparse(sparseMatrix** F, const cscMatrix* C) {
    try {
        *F = lower_matrix(C, lower_rows(C), false);
    } catch (const std::bad_alloc&) {
        *F = nullptr;
    }
    return *F ? SPARSE_OK : SPARSE_ERR_MEMORY;
}

} // namespace

int sparse_to_csc_record(const sparseMatrix* A, cscMatrix** out) {
    *out = nullptr;
    // Row and column numbers are narrowed to int32_t below, so sizes of 2^31 or more are refused
    // before any conversion.
    if (A->rows >= INDEX_LIMIT || A->cols >= INDEX_LIMIT) return SPARSE_ERR_DIMENSIONS;
    sparseColumns c;
    if (int st = sparse_to_columns(A, &c)) return st;
    const uint64_t nnz = c.colptr[c.cols];
    // The last column pointer equals nnz and must fit int32_t as well: 2147483647 entries pass,
    // 2147483648 do not.
    if (nnz >= INDEX_LIMIT) {
        sparse_columns_free(&c);
        return SPARSE_ERR_DIMENSIONS;
    }
    cscMatrix* R = csc_create(int32_t(c.rows), int32_t(c.cols), int64_t(nnz));
    if (!R) {
        sparse_columns_free(&c);
        return SPARSE_ERR_MEMORY;
    }
    for (uint64_t j = 0; j <= c.cols; ++j) R->colptr[j] = int32_t(c.colptr[j]);
    for (uint64_t k = 0; k < nnz; ++k) {
        R->rowidx[k] = int32_t(c.rowidx[k]);
        R->values[k] = c.re[k];
    }
    sparse_columns_free(&c);
    *out = R;
    return SPARSE_OK;
}

int sparse_ldl_factor(const sparseMatrix* A, sparseMatrix** L, sparseMatrix** D) {
    *L = *D = nullptr;
    cscMatrix* R = nullptr;
    if (int st = sparse_to_csc_record(A, &R)) return st;
    cscMatrix* F = csc_ldl(R);
    // The factor is a record of its own, so the input record is released before the result is even
    // tested.
    csc_free(R);
    if (!F) return SPARSE_ERR_MEMORY;
    const int st = csc_ldl_to_sparse(L, F, D);
    csc_free(F);
    return st;
}

int sparse_chol_factor(const sparseMatrix* A, sparseMatrix** F) {
    *F = nullptr;
    cscMatrix* R = nullptr;
    if (int st = sparse_to_csc_record(A, &R)) return st;
    cscMatrix* C = csc_cholesky(R, 1, 0.0);
    csc_free(R);
    if (!C) return SPARSE_ERR_MEMORY;
    const int st = csc_chol_to_sparse(F, C);
    csc_free(C);
    return st;
}

// Counts the entries of each row, turns the counts into row starts, then fills the rows. Both
// passes must apply the same upper test, or the starts would not match the entries.
int csr_from_sparse(const sparseMatrix* A, bool upper, bool complex, sparseCsr* out) {
    *out = sparseCsr{};
    sparseColumns c;
    if (int st = sparse_to_columns(A, &c)) return st;
    const uint64_t n = c.rows;
    const uint64_t w = complex ? 2 : 1;
    std::vector<uint64_t> count(n + 1, 0);
    for (uint64_t j = 0; j < c.cols; ++j)
        for (uint64_t p = c.colptr[j]; p < c.colptr[j + 1]; ++p)
            if (!upper || j >= c.rowidx[p]) ++count[c.rowidx[p] + 1];
    for (uint64_t i = 0; i < n; ++i) count[i + 1] += count[i];
    const uint64_t nnz = count[n];
    out->ia = static_cast<int64_t*>(malloc((n + 1) * sizeof(int64_t)));
    // At least one element is requested, so a null pointer means failure even for a matrix without
    // entries.
    out->ja = static_cast<int64_t*>(malloc((nnz ? nnz : 1) * sizeof(int64_t)));
    out->a = static_cast<double*>(malloc((nnz ? w * nnz : 1) * sizeof(double)));
    if (!out->ia || !out->ja || !out->a) {
        sparse_columns_free(&c);
        sparse_csr_free(out);
        return SPARSE_ERR_MEMORY;
    }
    // Must run before the fill, which advances count. Rows of 2 and 1 entries give count 0, 2, 3
    // and ia 1, 3, 4, the last being nnz + 1.
    for (uint64_t i = 0; i <= n; ++i) out->ia[i] = int64_t(count[i]) + 1;
    // Visiting the columns in order keeps every row's columns ascending.
    for (uint64_t j = 0; j < c.cols; ++j)
        for (uint64_t p = c.colptr[j]; p < c.colptr[j + 1]; ++p) {
            const uint64_t i = c.rowidx[p];
            if (upper && j < i) continue;
            const uint64_t k = count[i]++;
            out->ja[k] = int64_t(j) + 1;
            if (complex) {
                out->a[2 * k] = c.re[p];
                // A real matrix has no im array; its imaginary parts are written as 0.
                out->a[2 * k + 1] = c.im ? c.im[p] : 0.0;
            } else {
                out->a[k] = c.re[p];
            }
        }
    sparse_columns_free(&c);
    return SPARSE_OK;
}

// Also handles a partly allocated record, since free ignores null. Resetting the pointers makes a
// repeated call do nothing.
void sparse_csr_free(sparseCsr* c) {
    free(c->ia);
    free(c->ja);
    free(c->a);
    *c = sparseCsr{};
}
