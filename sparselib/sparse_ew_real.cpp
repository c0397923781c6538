// The real sparse-with-sparse element-wise family: wrappers, the shape
// dispatcher and its ten kernels. Each kernel visits at least every position
// that an operand covers; a broadcast value that serves a whole row, column
// or matrix goes through the callback once.
#include <cstdlib>
#include <vector>

#include "sparse_ew.h"
#include "sparse_ew_kernels.h"
#include "sparse_insert.h"
#include "sparse_products.h"

EwShapeClass sparse_ew_shape_class(uint64_t rows, uint64_t cols, uint64_t m, uint64_t n) {
    if (rows == 1 && cols == 1) return EW_SCALAR;
    if (rows == 1 && cols == n) return EW_ROW;
    if (rows == m && cols == 1) return EW_COLUMN;
    if (rows == m && cols == n) return EW_FULL;
    return EW_NONE;
}

using namespace sparse_ew;

int sparse_ew_dispatch_ss(sparseMatrix* A, sparseMatrix* B, void* out, uint64_t m, uint64_t n,
                          EwRealFn f, int mode) {
    return run_ss<RealField>(A, B, out, nullptr, m, n, f, mode, nullptr);
}

namespace {

bool result_shape(const sparseMatrix* A, const sparseMatrix* B, uint64_t* m, uint64_t* n) {
    *m = A->rows > B->rows ? A->rows : B->rows;
    *n = A->cols > B->cols ? A->cols : B->cols;
    uint64_t count;
    return !__builtin_mul_overflow(*m, *n, &count);
}

} // namespace

int sparse_ew_dense_ss(sparseMatrix* A, sparseMatrix* B, double* out, EwRealFn f) {
    if (!out || !B || !A) return SPARSE_ERR_NULL;
    if (sparse_is_complex(A) || sparse_is_complex(B)) return SPARSE_ERR_NOT_REAL;
    if (A->state != SPARSE_STATE_VALID || B->state != SPARSE_STATE_VALID) return SPARSE_ERR_STATE;
    uint64_t m, n;
    if (!result_shape(A, B, &m, &n)) return SPARSE_ERR_MEMORY;
    double z = f(0.0, 0.0);
    for (uint64_t k = 0; k < m * n; ++k) out[k] = z;
    return sparse_ew_dispatch_ss(A, B, out, m, n, f, EW_DENSE);
}

int sparse_ew_ss(sparseMatrix* A, sparseMatrix* B, sparseMatrix* T, EwRealFn f) {
    if (!T || !B || !A) return SPARSE_ERR_NULL;
    if (sparse_is_complex(A) || sparse_is_complex(B) || sparse_is_complex(T))
        return SPARSE_ERR_NOT_REAL;
    if (A->state != SPARSE_STATE_VALID || B->state != SPARSE_STATE_VALID ||
        T->state != SPARSE_STATE_NEW)
        return SPARSE_ERR_STATE;
    if (f(0.0, 0.0) == 0.0) return sparse_ew_dispatch_ss(A, B, T, T->rows, T->cols, f, EW_SPARSE);
    // Every position has a nonzero result: one dense pass, one block insert.
    // The scratch has the result's shape, which T must have.
    uint64_t m, n;
    if (!result_shape(A, B, &m, &n) || m != T->rows || n != T->cols) return SPARSE_ERR_DIMENSIONS;
    const uint64_t count = m * n;
    auto* scratch = static_cast<double*>(malloc((count ? count : 1) * sizeof(double)));
    if (!scratch) return SPARSE_ERR_NULL;
    int s = sparse_ew_dense_ss(A, B, scratch, f);
    if (s == SPARSE_OK) s = sparse_insert_dense_real(T, scratch, m, n, 0, 0, 1, 1);
    free(scratch);
    return s;
}

int sparse_all_ss(sparseMatrix* A, sparseMatrix* B, double* flag, EwRealFn f) {
    if (!A || !B || !flag) return SPARSE_ERR_NULL;
    if (sparse_is_complex(A) || sparse_is_complex(B)) return SPARSE_ERR_NOT_REAL;
    if (A->state != SPARSE_STATE_VALID || B->state != SPARSE_STATE_VALID) return SPARSE_ERR_STATE;
    uint64_t m, n;
    if (!result_shape(A, B, &m, &n)) return SPARSE_ERR_MEMORY;
    // Positions no kernel visits are uncovered: f(0, 0) judges them once.
    uint64_t visits = 0;
    int s = run_ss<RealField>(A, B, flag, nullptr, m, n, f, EW_ALL_TEST, &visits);
    if (s == SPARSE_OK && visits < m * n && f(0.0, 0.0) == 0.0) *flag = 0.0;
    return s;
}

// ---- Real sparse with real dense ----
//
// One walk serves the sixteen pairs of a sparse class and a dense class: it
// visits every position of the result except where the pair lets it skip
// uncovered positions (a zero dense scalar against a row or full S visits
// S's stored entries only; an empty column S with a zero dense scalar visits
// nothing; an empty row S skips the rows whose dense column value is zero).

namespace {

struct DenseWalk {
    const sparseMatrix* S;
    const double* D;
    EwShapeClass cs, cd;
    uint64_t m, n;
    EwRealFn f;
    bool swap;
    Sink<RealField>& sink;

    double r(double s, double d) const { return swap ? f(d, s) : f(s, d); }
    double d_at(uint64_t i, uint64_t j) const {
        switch (cd) {
        case EW_SCALAR:
            return D[0];
        case EW_ROW:
            return D[j];
        case EW_COLUMN:
            return D[i];
        default:
            return D[i * n + j];
        }
    }

    // S's stored entries only, each with the dense value at its position.
    int stored_entries() {
        for (uint64_t i = 0; i < S->table->rows; ++i) {
            const sparseRowReal* row = real_row(S->table, i);
            for (uint64_t e = 0; e < row->count; ++e) {
                uint64_t j = row->columns[e];
                if (!sink.put(i, j, r(row->values[e], d_at(i, j)))) return sink.status;
            }
        }
        return sink.status;
    }

    int walk() {
        const bool empty = is_empty(S);
        if (cd == EW_SCALAR && D[0] == 0.0 && (cs == EW_ROW || cs == EW_FULL))
            return stored_entries();
        if (cd == EW_SCALAR && D[0] == 0.0 && cs == EW_COLUMN && empty) return SPARSE_OK;
        const double scalar = cs == EW_SCALAR ? scalar_value<RealField>(S) : 0.0;
        for (uint64_t i = 0; i < m; ++i) {
            if (cs == EW_ROW && cd == EW_COLUMN && empty && D[i] == 0.0) continue;
            double column = 0.0;
            if (cs == EW_COLUMN) {
                if (int s = column_value<RealField>(S, i, &column)) return s;
            }
            Cursor<RealField> c{cs == EW_ROW    ? real_row(S->table, 0)
                                : cs == EW_FULL ? real_row(S->table, i)
                                                : nullptr};
            for (uint64_t j = 0; j < n; ++j) {
                double s = cs == EW_SCALAR ? scalar : cs == EW_COLUMN ? column : c.at(j);
                if (!sink.put(i, j, r(s, d_at(i, j)))) return sink.status;
            }
        }
        return SPARSE_OK;
    }
};

int structure_rule_sd(const sparseMatrix* S, EwShapeClass cs, EwShapeClass cd,
                      const Sink<RealField>& sink) {
    if ((cs == EW_ROW || cs == EW_COLUMN) && sparse_is_structured(S)) return SPARSE_ERR_STRUCTURED;
    if (sink.sparse_target_general()) return SPARSE_OK;
    if (cs == EW_SCALAR && (cd == EW_SCALAR || cd == EW_FULL)) return SPARSE_OK;
    return cs == EW_FULL && cd == EW_SCALAR ? SPARSE_ERR_STRUCTURE_MIX : SPARSE_ERR_STRUCTURED;
}

int run_sd(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols, void* out, uint64_t m,
           uint64_t n, EwRealFn f, int swap, int mode, uint64_t* visits) {
    EwShapeClass cs = sparse_ew_shape_class(S->rows, S->cols, m, n);
    EwShapeClass cd = sparse_ew_shape_class(drows, dcols, m, n);
    if (cs == EW_NONE || cd == EW_NONE) return SPARSE_ERR_DIMENSIONS;
    if (!S->table) return m == 0 || n == 0 ? SPARSE_OK : SPARSE_ERR_DIMENSIONS;
    Sink<RealField> sink{mode, out, nullptr, n};
    if (int s = structure_rule_sd(S, cs, cd, sink)) return s;
    Prepared<RealField> p;
    if (int s = p.prepare(S, cs)) return s;
    DenseWalk w{S, D, cs, cd, m, n, f, swap != 0, sink};
    int s = w.walk();
    if (visits) *visits = sink.stopped ? UINT64_MAX : sink.visits;
    return s;
}

int dense_sd(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols, double* out,
             EwRealFn f, int swap) {
    uint64_t m = S->rows > drows ? S->rows : drows, n = S->cols > dcols ? S->cols : dcols, count;
    if (__builtin_mul_overflow(m, n, &count)) return SPARSE_ERR_MEMORY;
    double z = f(0.0, 0.0);
    for (uint64_t k = 0; k < count; ++k) out[k] = z;
    return sparse_ew_dispatch_sd(S, D, drows, dcols, out, m, n, f, swap, EW_DENSE);
}

int sparse_sd(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols, sparseMatrix* T,
              EwRealFn f, int swap) {
    if (f(0.0, 0.0) == 0.0)
        return sparse_ew_dispatch_sd(S, D, drows, dcols, T, T->rows, T->cols, f, swap, EW_SPARSE);
    // The scratch has the result's shape, which T must have.
    uint64_t m = S->rows > drows ? S->rows : drows, n = S->cols > dcols ? S->cols : dcols, count;
    if (__builtin_mul_overflow(m, n, &count) || m != T->rows || n != T->cols)
        return SPARSE_ERR_DIMENSIONS;
    auto* scratch = static_cast<double*>(malloc((count ? count : 1) * sizeof(double)));
    if (!scratch) return SPARSE_ERR_NULL;
    int s = dense_sd(S, D, drows, dcols, scratch, f, swap);
    if (s == SPARSE_OK) s = sparse_insert_dense_real(T, scratch, m, n, 0, 0, 1, 1);
    free(scratch);
    return s;
}

// Positions the walk skips are uncovered: f(0, 0) judges them once.
int all_sd(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols, double* flag,
           EwRealFn f, int swap) {
    uint64_t m = S->rows > drows ? S->rows : drows, n = S->cols > dcols ? S->cols : dcols, count;
    if (__builtin_mul_overflow(m, n, &count)) return SPARSE_ERR_MEMORY;
    uint64_t visits = 0;
    int s = run_sd(S, D, drows, dcols, flag, m, n, f, swap, EW_ALL_TEST, &visits);
    if (s == SPARSE_OK && visits < count && f(0.0, 0.0) == 0.0) *flag = 0.0;
    return s;
}

int check_sd(const sparseMatrix* S) {
    if (sparse_is_complex(S)) return SPARSE_ERR_NOT_REAL;
    return S->state == SPARSE_STATE_VALID ? SPARSE_OK : SPARSE_ERR_STATE;
}

int check_sd_result(const sparseMatrix* S, const sparseMatrix* T) {
    if (sparse_is_complex(S) || sparse_is_complex(T)) return SPARSE_ERR_NOT_REAL;
    if (S->state != SPARSE_STATE_VALID || T->state != SPARSE_STATE_NEW) return SPARSE_ERR_STATE;
    return SPARSE_OK;
}

} // namespace

int sparse_ew_dispatch_sd(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols,
                          void* out, uint64_t m, uint64_t n, EwRealFn f, int swap, int mode) {
    return run_sd(S, D, drows, dcols, out, m, n, f, swap, mode, nullptr);
}

int sparse_ew_dense_sd(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols,
                       double* out, EwRealFn f) {
    if (!out || !D || !S) return SPARSE_ERR_NULL;
    if (int s = check_sd(S)) return s;
    return dense_sd(S, D, drows, dcols, out, f, 0);
}

int sparse_ew_dense_ds(const double* D, uint64_t drows, uint64_t dcols, sparseMatrix* S,
                       double* out, EwRealFn f) {
    if (!out || !S || !D) return SPARSE_ERR_NULL;
    if (int s = check_sd(S)) return s;
    return dense_sd(S, D, drows, dcols, out, f, 1);
}

int sparse_ew_sd(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols, sparseMatrix* T,
                 EwRealFn f) {
    if (!T || !D || !S) return SPARSE_ERR_NULL;
    if (int s = check_sd_result(S, T)) return s;
    return sparse_sd(S, D, drows, dcols, T, f, 0);
}

int sparse_ew_ds(const double* D, uint64_t drows, uint64_t dcols, sparseMatrix* S, sparseMatrix* T,
                 EwRealFn f) {
    if (!T || !S || !D) return SPARSE_ERR_NULL;
    if (int s = check_sd_result(S, T)) return s;
    return sparse_sd(S, D, drows, dcols, T, f, 1);
}

int sparse_all_sd(sparseMatrix* S, const double* D, uint64_t drows, uint64_t dcols, double* flag,
                  EwRealFn f) {
    if (!S || !D || !flag) return SPARSE_ERR_NULL;
    if (int s = check_sd(S)) return s;
    return all_sd(S, D, drows, dcols, flag, f, 0);
}

int sparse_all_ds(const double* D, uint64_t drows, uint64_t dcols, sparseMatrix* S, double* flag,
                  EwRealFn f) {
    if (!D || !S || !flag) return SPARSE_ERR_NULL;
    if (int s = check_sd(S)) return s;
    return all_sd(S, D, drows, dcols, flag, f, 1);
}
