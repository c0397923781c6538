// The SuperLU interface of the sparse library: conversion of a sparseMatrix
// into SuperLU's compressed-column form, the factor-only driver
// dgssv_lufactor, the real LU factorisation with the extraction of its
// factors, and the real and complex direct solves. Every SuperLU driver
// call holds superlu_mutex: the library's drivers are run one at a time
// across the process, whichever thread asks.
#include <slu_ddefs.h>
#include <slu_zdefs.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <numeric>
#include <vector>

#include "sparse_factor.h"

// SuperLU's simple driver without the triangular solve: factorises Pr A Pc =
// L U and leaves L, U, perm_c and perm_r to the caller.
void dgssv_lufactor(superlu_options_t* options, SuperMatrix* A, int* perm_c, int* perm_r,
                    SuperMatrix* L, SuperMatrix* U, SuperLUStat_t* stat, int* info);

namespace {

// Held around the driver calls alone; conversion, extraction and copying run outside it on data
// local to the call.
std::mutex superlu_mutex;

// Sizes are handed to SuperLU as int: 2^31 - 1 is the largest value that fits, so anything from
// 2^31 up is refused before the narrowing casts.
constexpr uint64_t INDEX_LIMIT = uint64_t(1) << 31;

struct Entry {
    uint64_t col;
    uint64_t row;
    double re;
    double im;
};

// Calls emit(row, column, re, im) for the full matrix from whatever part A stores. The same
// position may be emitted more than once; sparse_to_columns adds such entries up.
template <class Emit> void expand_real(const sparseMatrix* A, Emit emit) {
    const sparseRowTable* t = A->table;
    const uint32_t s = sparse_structure(A);
    // Structures 1 and 2 are expanded to both triangles: an entry 5 in row 0, column 2 is emitted
    // at (0, 2) and (2, 0). For SPARSE_LOWER the table's row number is the entry's column, so the
    // indices are swapped.
    const bool mirror = s == 1 || s == 2;
    const bool transposed = s == SPARSE_LOWER;
    const bool structured = mirror || s == SPARSE_LOWER || s == SPARSE_UPPER;
    if (structured && A->diag)
        for (uint64_t i = 0; i < A->diag_length; ++i) emit(i, i, A->diag[i], 0.0);
    for (uint64_t r = 0; r < t->rows; ++r) {
        const sparseRowReal* row = real_row(t, r);
        for (uint64_t k = 0; k < row->count; ++k) {
            const uint64_t c = row->columns[k];
            const double v = row->values[k];
            if (transposed) {
                emit(c, r, v, 0.0);
            } else {
                emit(r, c, v, 0.0);
                // An entry on the diagonal has no mirror image; emitting it twice would double it
                // when duplicates are summed.
                if (mirror && c != r) emit(c, r, v, 0.0);
            }
        }
    }
}

template <class Emit> void expand_complex(const sparseMatrix* A, Emit emit) {
    const sparseRowTable* t = A->table;
    const uint32_t s = sparse_structure(A);
    const bool herm = sparse_is_hermitian(A);
    const bool mirror = herm || s == 1 || s == 2;
    const bool transposed = s == SPARSE_LOWER;
    const bool structured = mirror || s == SPARSE_LOWER || s == SPARSE_UPPER;
    const uint64_t d = A->diag_length;
    // The diagonal array holds d real parts followed by d imaginary parts. A Hermitian diagonal is
    // real, so its imaginary half is not read.
    if (structured && A->diag)
        for (uint64_t i = 0; i < d; ++i) emit(i, i, A->diag[i], herm ? 0.0 : A->diag[d + i]);
    for (uint64_t r = 0; r < t->rows; ++r) {
        const sparseRowComplex* row = complex_row(t, r);
        for (uint64_t k = 0; k < row->count; ++k) {
            const uint64_t c = row->columns[k];
            const double re = row->re[k], im = row->im[k];
            if (transposed) {
                emit(c, r, re, im);
            } else {
                emit(r, c, re, im);
                // A Hermitian mirror image is the conjugate: 1 + 2i at (0, 1) gives 1 - 2i at (1,
                // 0).
                if (mirror && c != r) emit(c, r, re, herm ? -im : im);
            }
        }
    }
}

void lu_options(const sparseMatrix* A, superlu_options_t* options) {
    set_default_options(options);
    if (sparse_is_symmetric(A)) {
        options->SymmetricMode = YES;
        options->ColPerm = MMD_AT_PLUS_A;
        // The ordering chosen above works on the pattern of A' + A, which pays off if pivots stay
        // on the diagonal. The low threshold keeps a diagonal pivot unless it is under 0.001 of
        // the largest candidate in its column.
        options->DiagPivotThresh = 0.001;
    }
}

// Maps SuperLU's info to a status. For 10 columns, 3 means a zero pivot in column 3 and gives
// SPARSE_ERR_SINGULAR, while 5000 is above 11 and gives SPARSE_ERR_MEMORY. A negative info becomes
// huge as unsigned, hence the second test info > 0.
int info_status(int info, uint64_t ncol) {
    if (info == 0) return SPARSE_OK;
    return uint64_t(info) > ncol + 1 && info > 0 ? SPARSE_ERR_MEMORY : SPARSE_ERR_SINGULAR;
}

// SuperLU's compressed-column arrays of A, owned by this record.
struct SluColumns {
    std::vector<int> colptr;
    std::vector<int> rowidx;
    std::vector<double> values; // interleaved pairs for a complex matrix
    // Points into the three vectors, so they must not be resized while M is in use. The vectors
    // free the arrays; the caller frees M's own small store with Destroy_SuperMatrix_Store.
    SuperMatrix M{};
};

// Fills out from A, or returns a status and leaves M without a store. The entries pass through
// sparse_to_columns, so they arrive sorted with duplicates merged.
int convert(const sparseMatrix* A, bool complex, SluColumns* out) {
    sparseColumns c;
    if (int st = sparse_to_columns(A, &c)) return st;
    const uint64_t nnz = c.colptr[c.cols];
    if (c.rows >= INDEX_LIMIT || c.cols >= INDEX_LIMIT || nnz >= INDEX_LIMIT) {
        sparse_columns_free(&c);
        return SPARSE_ERR_DIMENSIONS;
    }
    // A column or row without any entry makes the matrix singular; it is
    // reported here, as SuperLU's pivot search can read past an empty column.
    std::vector<char> row_seen(c.rows, 0);
    bool empty = false;
    for (uint64_t j = 0; j < c.cols; ++j) {
        // This looks at the pattern, not the values: an entry stored as 0.0 counts as present.
        if (c.colptr[j] == c.colptr[j + 1]) empty = true;
        for (uint64_t p = c.colptr[j]; p < c.colptr[j + 1]; ++p) row_seen[c.rowidx[p]] = 1;
    }
    for (uint64_t i = 0; i < c.rows; ++i)
        if (!row_seen[i]) empty = true;
    if (empty) {
        sparse_columns_free(&c);
        return SPARSE_ERR_SINGULAR;
    }
    try {
        out->colptr.assign(c.colptr, c.colptr + c.cols + 1);
        out->rowidx.assign(c.rowidx, c.rowidx + nnz);
        out->values.resize(complex ? 2 * nnz : nnz);
    } catch (const std::bad_alloc&) {
        sparse_columns_free(&c);
        return SPARSE_ERR_MEMORY;
    }
    for (uint64_t k = 0; k < nnz; ++k) {
        if (complex) {
            out->values[2 * k] = c.re[k];
            // A real matrix has no im array; it gets zero imaginary parts, so slu_solve_complex
            // can take it too.
            out->values[2 * k + 1] = c.im ? c.im[k] : 0.0;
        } else {
            out->values[k] = c.re[k];
        }
    }
    // Read before sparse_columns_free, which resets c.
    const int n = int(c.rows), m = int(c.cols);
    sparse_columns_free(&c);
    if (complex)
        zCreate_CompCol_Matrix(&out->M, n, m, int(nnz),
                               reinterpret_cast<doublecomplex*>(out->values.data()),
                               out->rowidx.data(), out->colptr.data(), SLU_NC, SLU_Z, SLU_GE);
    else
        dCreate_CompCol_Matrix(&out->M, n, m, int(nnz), out->values.data(), out->rowidx.data(),
                               out->colptr.data(), SLU_NC, SLU_D, SLU_GE);
    return SPARSE_OK;
}

// Permutation vectors; a failed allocation is reported as status 25.
struct Perms {
    int* c = nullptr;
    int* r = nullptr;
    explicit Perms(uint64_t n) {
        // One int is requested even for n = 0, as malloc(0) may return null and ok() would report
        // a failure.
        c = static_cast<int*>(malloc((n ? n : 1) * sizeof(int)));
        r = static_cast<int*>(malloc((n ? n : 1) * sizeof(int)));
    }
    bool ok() const { return c && r; }
    ~Perms() {
        free(c);
        free(r);
    }
};

// Builds L and U from SuperLU's factors (see slu_factor_real).
int extract_lu(const SuperMatrix* Ls, const SuperMatrix* Us, const int* perm_r, const int* perm_c,
               uint64_t n, sparseMatrix** L, sparseMatrix** U) {
    // The supernodal store sc holds L together with the part of U that lies inside the supernodes'
    // diagonal blocks; nc holds the rest of U.
    const auto* sc = static_cast<const SCformat*>(Ls->Store);
    const auto* nc = static_cast<const NCformat*>(Us->Store);
    const auto* lval = static_cast<const double*>(sc->nzval);
    const auto* uval = static_cast<const double*>(nc->nzval);
    std::vector<std::vector<std::pair<uint64_t, double>>> lrows, urows;
    std::vector<uint64_t> q;
    try {
        lrows.resize(n);
        urows.resize(n);
        q.resize(n);
        // perm_c[i] is the place of A's column i in the factored order, and q is the inverse. With
        // perm_c = (2, 0, 1), q = (1, 2, 0): column 0 of U goes back to column 1.
        for (uint64_t i = 0; i < n; ++i) q[uint64_t(perm_c[i])] = i;
        for (uint64_t j = 0; j < n; ++j) {
            for (int p = nc->colptr[j]; p < nc->colptr[j + 1]; ++p)
                urows[uint64_t(nc->rowind[p])].push_back({q[j], uval[p]});
            const int sup = sc->col_to_sup[j];
            const int fsupc = sc->sup_to_col[sup];
            // The columns of a supernode share one list of row numbers, kept under its first
            // column fsupc; only the values have a start for each column.
            const int istart = sc->rowind_colptr[fsupc];
            const int nsupr = sc->rowind_colptr[fsupc + 1] - istart;
            const double* col = lval + sc->nzval_colptr[j];
            for (int i = 0; i < nsupr; ++i) {
                const uint64_t r = uint64_t(sc->rowind[istart + i]);
                // Rows below j belong to L and rows above j to U. The diagonal place holds U's
                // pivot, so L's unit diagonal, which is not stored, has to be added.
                if (j < r)
                    lrows[r].push_back({j, col[i]});
                else if (j > r)
                    urows[r].push_back({q[j], col[i]});
                else {
                    lrows[r].push_back({r, 1.0});
                    urows[r].push_back({q[r], col[i]});
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return SPARSE_ERR_MEMORY;
    }
    auto build = [n](const std::vector<std::vector<std::pair<uint64_t, double>>>& rows,
                     const int* order) -> sparseMatrix* {
        std::vector<uint64_t> ptr(n + 1, 0), col;
        std::vector<double> val;
        for (uint64_t i = 0; i < n; ++i) {
            // Row i of the result is row order[i] of the pivoted factor. For L this undoes the row
            // exchanges; with U's columns already restored through q, the product L U is A itself.
            // The price is that L and U are in general permuted triangles.
            const auto& row = rows[order ? uint64_t(order[i]) : i];
            ptr[i + 1] = ptr[i] + row.size();
            for (const auto& [c, v] : row) {
                col.push_back(c);
                val.push_back(v);
            }
        }
        return sparse_from_rows_real(n, n, ptr.data(), col.data(), val.data());
    };
    try {
        // L's rows need no sort, as they were filled with j rising. U's rows received q[j], which
        // follows the column permutation.
        for (auto& row : urows)
            std::sort(row.begin(), row.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
        *L = build(lrows, perm_r);
        *U = *L ? build(urows, nullptr) : nullptr;
    } catch (const std::bad_alloc&) {
        *U = nullptr;
    }
    // The caller gets both factors or neither. U is null here whenever L is, so L is the one that
    // may need releasing.
    if (!*L || !*U) {
        sparse_destroy(*L);
        *L = nullptr;
        return SPARSE_ERR_MEMORY;
    }
    return SPARSE_OK;
}

} // namespace

void dgssv_lufactor(superlu_options_t* options, SuperMatrix* A, int* perm_c, int* perm_r,
                    SuperMatrix* L, SuperMatrix* U, SuperLUStat_t* stat, int* info) {
    *info = 0;
    if (options->Fact != DOFACT) {
        *info = -1;
    } else if (A->nrow != A->ncol || A->nrow < 0 || (A->Stype != SLU_NC && A->Stype != SLU_NR) ||
               A->Dtype != SLU_D || A->Mtype != SLU_GE) {
        *info = -2;
    }
    if (*info != 0) {
        // input_error expects the argument's position as a positive number.
        int arg = -*info;
        input_error(const_cast<char*>("dgssv_lufactor"), &arg);
        return;
    }
    SuperMatrix* AA = A;
    SuperMatrix transposed{};
    // A's row storage read as columns is the transpose, so no data is copied, and L and U are then
    // the factors of A'.
    if (A->Stype == SLU_NR) {
        auto* store = static_cast<NRformat*>(A->Store);
        dCreate_CompCol_Matrix(&transposed, A->ncol, A->nrow, store->nnz,
                               static_cast<double*>(store->nzval), store->colind, store->rowptr,
                               SLU_NC, A->Dtype, A->Mtype);
        AA = &transposed;
    }
    double* utime = stat->utime;
    double t = SuperLU_timer_();
    if (options->ColPerm != MY_PERMC) get_perm_c(options->ColPerm, AA, perm_c);
    utime[COLPERM] = SuperLU_timer_() - t;
    int* etree = intMalloc(A->ncol);
    SuperMatrix AC{};
    t = SuperLU_timer_();
    // Also postorders the elimination tree and may change perm_c to match, so callers must use
    // perm_c as it stands after the call.
    sp_preorder(options, AA, perm_c, etree, &AC);
    utime[ETREE] = SuperLU_timer_() - t;
    const int panel_size = sp_ienv(1);
    const int relax = sp_ienv(2);
    GlobalLU_t glu{};
    t = SuperLU_timer_();
    // A null work array of length 0 makes dgstrf allocate the factors' storage itself; the caller
    // has to destroy L and U afterwards.
    dgstrf(options, &AC, relax, panel_size, etree, nullptr, 0, perm_c, perm_r, L, U, &glu, stat,
           info);
    utime[FACT] = SuperLU_timer_() - t;
    SUPERLU_FREE(etree);
    Destroy_CompCol_Permuted(&AC);
    // Frees only the header made above; the arrays still belong to A.
    if (AA != A) Destroy_SuperMatrix_Store(AA);
}

// Converts A, factorises it and has extract_lu undo both permutations, so that the returned L and
// U multiply to A. Both stay null on failure. The last argument is ignored.
int slu_factor_real(const sparseMatrix* A, sparseMatrix** L, sparseMatrix** U, int) {
    *L = *U = nullptr;
    if (A->rows >= INDEX_LIMIT || A->cols >= INDEX_LIMIT) return SPARSE_ERR_DIMENSIONS;
    superlu_options_t options;
    lu_options(A, &options);
    SluColumns a;
    if (int st = convert(A, false, &a)) return st;
    const uint64_t n = A->cols;
    Perms perm(n);
    if (!perm.ok()) return SPARSE_ERR_MEMORY;
    SuperLUStat_t stat;
    StatInit(&stat);
    SuperMatrix Ls{}, Us{};
    int info = 0;
    {
        std::lock_guard<std::mutex> lock(superlu_mutex);
        dgssv_lufactor(&options, &a.M, perm.c, perm.r, &Ls, &Us, &stat, &info);
    }
    StatFree(&stat);
    int st = info_status(info, n);
    if (st == SPARSE_OK) st = extract_lu(&Ls, &Us, perm.r, perm.c, n, L, U);
    Destroy_SuperMatrix_Store(&a.M);
    // dgstrf creates L and U also when it meets a zero pivot (1 <= info <= n); with larger or
    // negative values there is nothing to destroy.
    if (info == 0 || (info > 0 && uint64_t(info) <= n)) {
        Destroy_SuperNode_Matrix(&Ls);
        Destroy_CompCol_Matrix(&Us);
    }
    return st;
}

// Solves A X = B for nrhs right-hand sides stored one after another, n numbers each. B receives X
// only on success.
int slu_solve_real(const sparseMatrix* A, double* B, uint64_t nrhs) {
    if (A->rows >= INDEX_LIMIT || A->cols >= INDEX_LIMIT || nrhs >= INDEX_LIMIT)
        return SPARSE_ERR_DIMENSIONS;
    const uint64_t n = A->rows;
    if (n == 0 || nrhs == 0) return SPARSE_OK;
    superlu_options_t options;
    lu_options(A, &options);
    SluColumns a;
    if (int st = convert(A, false, &a)) return st;
    // SuperLU writes X into B even when it fails, so it works on a copy.
    std::vector<double> X;
    try {
        X.assign(B, B + n * nrhs);
    } catch (const std::bad_alloc&) {
        Destroy_SuperMatrix_Store(&a.M);
        return SPARSE_ERR_MEMORY;
    }
    SuperMatrix Bm{};
    dCreate_Dense_Matrix(&Bm, int(n), int(nrhs), X.data(), int(n), SLU_DN, SLU_D, SLU_GE);
    Perms perm(n);
    int info = 0;
    SuperMatrix Ls{}, Us{};
    if (perm.ok()) {
        SuperLUStat_t stat;
        StatInit(&stat);
        {
            std::lock_guard<std::mutex> lock(superlu_mutex);
            dgssv(&options, &a.M, perm.c, perm.r, &Ls, &Us, &Bm, &stat, &info);
        }
        StatFree(&stat);
    }
    Destroy_SuperMatrix_Store(&a.M);
    Destroy_SuperMatrix_Store(&Bm);
    // Returned only here, after both stores have been released.
    if (!perm.ok()) return SPARSE_ERR_MEMORY;
    if (info == 0 || (info > 0 && uint64_t(info) <= n)) {
        Destroy_SuperNode_Matrix(&Ls);
        Destroy_CompCol_Matrix(&Us);
    }
    const int st = info_status(info, n);
    if (st == SPARSE_OK) std::copy(X.begin(), X.end(), B);
    return st;
}

int slu_solve_complex(const sparseMatrix* A, double* Bre, double* Bim, uint64_t nrhs) {
    if (A->rows >= INDEX_LIMIT || A->cols >= INDEX_LIMIT || nrhs >= INDEX_LIMIT)
        return SPARSE_ERR_DIMENSIONS;
    const uint64_t n = A->rows;
    if (n == 0 || nrhs == 0) return SPARSE_OK;
    superlu_options_t options;
    lu_options(A, &options);
    std::vector<double> X;
    try {
        // Allocated before convert, so a failure here has no SuperLU store to release.
        X.resize(2 * n * nrhs);
    } catch (const std::bad_alloc&) {
        return SPARSE_ERR_MEMORY;
    }
    for (uint64_t k = 0; k < n * nrhs; ++k) {
        // SuperLU takes complex numbers as adjacent pairs: element 3 goes to X[6] and X[7].
        X[2 * k] = Bre[k];
        X[2 * k + 1] = Bim[k];
    }
    SluColumns a;
    if (int st = convert(A, true, &a)) return st;
    SuperMatrix Bm{};
    zCreate_Dense_Matrix(&Bm, int(n), int(nrhs), reinterpret_cast<doublecomplex*>(X.data()), int(n),
                         SLU_DN, SLU_Z, SLU_GE);
    Perms perm(n);
    int info = 0;
    SuperMatrix Ls{}, Us{};
    if (perm.ok()) {
        SuperLUStat_t stat;
        StatInit(&stat);
        {
            std::lock_guard<std::mutex> lock(superlu_mutex);
            zgssv(&options, &a.M, perm.c, perm.r, &Ls, &Us, &Bm, &stat, &info);
        }
        StatFree(&stat);
    }
    Destroy_SuperMatrix_Store(&a.M);
    Destroy_SuperMatrix_Store(&Bm);
    if (!perm.ok()) return SPARSE_ERR_MEMORY;
    if (info == 0 || (info > 0 && uint64_t(info) <= n)) {
        Destroy_SuperNode_Matrix(&Ls);
        Destroy_CompCol_Matrix(&Us);
    }
    const int st = info_status(info, n);
    if (st != SPARSE_OK) return st;
    // Split back only after success; on failure Bre and Bim keep the right-hand sides.
    for (uint64_t k = 0; k < n * nrhs; ++k) {
        Bre[k] = X[2 * k];
        Bim[k] = X[2 * k + 1];
    }
    return SPARSE_OK;
}

int sparse_to_columns(const sparseMatrix* A, sparseColumns* out) {
    *out = sparseColumns{};
    const bool complex = sparse_is_complex(A);
    std::vector<Entry> e;
    try {
        // A starting size only: mirrored entries can exceed it and make push_back reallocate,
        // which is why the expansion is inside the try as well.
        e.reserve(A->table->count + A->diag_length);
        auto emit = [&](uint64_t i, uint64_t j, double re, double im) {
            e.push_back({j, i, re, im});
        };
        if (complex)
            expand_complex(A, emit);
        else
            expand_real(A, emit);
    } catch (const std::bad_alloc&) {
        return SPARSE_ERR_MEMORY;
    }
    // Column first, then row, which puts duplicates side by side for the merge.
    std::sort(e.begin(), e.end(), [](const Entry& a, const Entry& b) {
        return a.col != b.col ? a.col < b.col : a.row < b.row;
    });
    uint64_t m = 0;
    for (uint64_t k = 0; k < e.size(); ++k) {
        // Merges in place: m never passes k, so no unread entry is overwritten. Two entries 0.5
        // and 1.5 at one position become a single 2.0; a sum that cancels to zero stays as an
        // entry.
        if (m > 0 && e[m - 1].col == e[k].col && e[m - 1].row == e[k].row) {
            e[m - 1].re += e[k].re;
            e[m - 1].im += e[k].im;
        } else {
            e[m++] = e[k];
        }
    }
    out->rows = A->rows;
    out->cols = A->cols;
    out->colptr = static_cast<uint64_t*>(calloc(A->cols + 1, sizeof(uint64_t)));
    out->rowidx = static_cast<uint64_t*>(malloc((m ? m : 1) * sizeof(uint64_t)));
    out->re = static_cast<double*>(malloc((m ? m : 1) * sizeof(double)));
    if (complex) out->im = static_cast<double*>(malloc((m ? m : 1) * sizeof(double)));
    if (!out->colptr || !out->rowidx || !out->re || (complex && !out->im)) {
        sparse_columns_free(out);
        return SPARSE_ERR_MEMORY;
    }
    for (uint64_t k = 0; k < m; ++k) {
        // Counts go one place up, so that the running sum below turns them into column starts:
        // entries in columns 0, 0 and 2 of three give 0 2 0 1, then 0 2 2 3.
        ++out->colptr[e[k].col + 1];
        out->rowidx[k] = e[k].row;
        out->re[k] = e[k].re;
        if (complex) out->im[k] = e[k].im;
    }
    for (uint64_t j = 0; j < A->cols; ++j) out->colptr[j + 1] += out->colptr[j];
    return SPARSE_OK;
}

// Resets the record as well, so a second call frees null pointers only.
void sparse_columns_free(sparseColumns* c) {
    free(c->colptr);
    free(c->rowidx);
    free(c->re);
    free(c->im);
    *c = sparseColumns{};
}

// Builds a finished real matrix from compressed rows, row i being rowptr[i] .. rowptr[i + 1] - 1.
// The input is copied, so extract_lu can pass vectors that end with its build step. Null when an
// allocation fails.
sparseMatrix* sparse_from_rows_real(uint64_t rows, uint64_t cols, const uint64_t* rowptr,
                                    const uint64_t* colidx, const double* values) {
    sparseMatrix* R = sparse_alloc_real(rows, cols, 0);
    if (!R) return nullptr;
    for (uint64_t i = 0; i < rows; ++i) {
        sparseRowReal* row = real_row(R->table, i);
        const uint64_t k = rowptr[i + 1] - rowptr[i];
        if (k == 0) continue;
        if (sparse_row_resize_real(row, cols, k) != SPARSE_OK) {
            sparse_free_real(R);
            return nullptr;
        }
        std::memcpy(row->values, values + rowptr[i], k * sizeof(double));
        std::memcpy(row->columns, colidx + rowptr[i], k * sizeof(uint64_t));
        row->count = k;
    }
    // A factor's rows may come in another column order (a row of the upper
    // factor follows the column permutation) and hold the explicit zeros of
    // a supernode; the operators take a finished matrix's rows as sorted and
    // merged, so they are made so here, which also sets the table's count.
    sparse_table_sort_real(R->table);
    R->state = SPARSE_STATE_VALID;
    return R;
}
