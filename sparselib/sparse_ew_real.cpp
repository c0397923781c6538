// The real sparse-with-sparse element-wise family: wrappers, the shape
// dispatcher and its ten kernels. Each kernel visits at least every position
// that an operand covers; a broadcast value that serves a whole row, column
// or matrix goes through the callback once.
#include <cstdlib>
#include <vector>

#include "sparse_ew.h"
#include "sparse_insert.h"
#include "sparse_products.h"

EwShapeClass sparse_ew_shape_class(uint64_t rows, uint64_t cols, uint64_t m, uint64_t n) {
    if (rows == 1 && cols == 1) return EW_SCALAR;
    if (rows == 1 && cols == n) return EW_ROW;
    if (rows == m && cols == 1) return EW_COLUMN;
    if (rows == m && cols == n) return EW_FULL;
    return EW_NONE;
}

namespace {

// Where a kernel's results go, by output mode; counts the visited positions
// so that a whole-matrix test can account for the rest.
struct Sink {
    int mode;
    void* out;
    uint64_t n;
    uint64_t visits = 0;
    bool stopped = false;
    int status = SPARSE_OK;

    // False when the walk must end (a zero in the all-test, a failed insert).
    bool put(uint64_t i, uint64_t j, double r) {
        ++visits;
        switch (mode) {
        case EW_ALL_TEST:
            if (r == 0.0) {
                *static_cast<double*>(out) = 0.0;
                stopped = true;
                return false;
            }
            return true;
        case EW_SPARSE:
            status = sparse_store_entry_real(static_cast<sparseMatrix*>(out), i, j, r);
            return status == SPARSE_OK;
        default:
            static_cast<double*>(out)[i * n + j] = r;
            return true;
        }
    }
    bool sparse_target_general() const {
        return mode != EW_SPARSE || !sparse_is_structured(static_cast<sparseMatrix*>(out));
    }
};

struct Walk {
    EwRealFn f;
    bool swap;
    Sink& sink;
    uint64_t m, n;
    double r(double p, double q) const { return swap ? f(q, p) : f(p, q); }
    // One result for every position of row i.
    bool fill_row(uint64_t i, double v) {
        for (uint64_t j = 0; j < n; ++j)
            if (!sink.put(i, j, v)) return false;
        return true;
    }
    bool fill_column(uint64_t j, double v) {
        for (uint64_t i = 0; i < m; ++i)
            if (!sink.put(i, j, v)) return false;
        return true;
    }
};

inline int done(const Sink& s) {
    return s.status;
}

bool is_empty(const sparseMatrix* A) {
    return A->table->count == 0;
}

double scalar_value(const sparseMatrix* A) {
    if (A->diag_nonzeros != 0 && A->diag) return A->diag[0];
    double s = 0.0;
    if (A->table->rows == 0) return s;
    const sparseRowReal* r = real_row(A->table, 0);
    for (uint64_t e = 0; e < r->count; ++e) s += r->values[e];
    return s;
}

// The value of a column operand at row i: the sum of its row list, every
// entry of which must lie in column 0.
int column_value(const sparseMatrix* A, uint64_t i, double* v) {
    const sparseRowReal* r = real_row(A->table, i);
    double s = 0.0;
    for (uint64_t e = 0; e < r->count; ++e) {
        if (r->columns[e] != 0) return SPARSE_ERR_DIMENSIONS;
        s += r->values[e];
    }
    *v = s;
    return SPARSE_OK;
}

// A row list read by ascending column with a forward cursor.
struct Cursor {
    const sparseRowReal* r;
    uint64_t k = 0;
    double at(uint64_t j) {
        while (k < r->count && r->columns[k] < j) ++k;
        return k < r->count && r->columns[k] == j ? r->values[k] : 0.0;
    }
};

// Visits one operand's stored entries of row i, the other operand reading 0.
// own_first: the operand is the kernel's first one.
bool entries_of_row(Walk& w, const sparseRowReal* r, uint64_t i, bool own_first) {
    for (uint64_t e = 0; e < r->count; ++e) {
        double v = r->values[e];
        if (!w.sink.put(i, r->columns[e], own_first ? w.r(v, 0.0) : w.r(0.0, v))) return false;
    }
    return true;
}

bool entries_of(Walk& w, const sparseMatrix* A, bool own_first) {
    for (uint64_t i = 0; i < A->table->rows; ++i)
        if (!entries_of_row(w, real_row(A->table, i), i, own_first)) return false;
    return true;
}

// The merge of row list p (first operand) and row list q by ascending column.
bool merge_rows(Walk& w, const sparseRowReal* p, const sparseRowReal* q, uint64_t i) {
    uint64_t a = 0, b = 0;
    while (a < p->count || b < q->count) {
        uint64_t ca = a < p->count ? p->columns[a] : UINT64_MAX;
        uint64_t cb = b < q->count ? q->columns[b] : UINT64_MAX;
        double r;
        uint64_t c;
        if (ca < cb) {
            c = ca;
            r = w.r(p->values[a++], 0.0);
        } else if (cb < ca) {
            c = cb;
            r = w.r(0.0, q->values[b++]);
        } else {
            c = ca;
            r = w.r(p->values[a++], q->values[b++]);
        }
        if (!w.sink.put(i, c, r)) return false;
    }
    return true;
}

// ---- The ten kernels ----

int scalar_scalar(const sparseMatrix* P, const sparseMatrix* Q, Walk& w) {
    w.sink.put(0, 0, w.r(scalar_value(P), scalar_value(Q)));
    return done(w.sink);
}

int scalar_row(const sparseMatrix* P, const sparseMatrix* Q, Walk& w) {
    if (sparse_is_structured(Q) || !w.sink.sparse_target_general()) return SPARSE_ERR_STRUCTURED;
    double p = scalar_value(P);
    const sparseRowReal* q = real_row(Q->table, 0);
    if (p == 0.0)
        entries_of_row(w, q, 0, false);
    else if (is_empty(Q))
        w.fill_row(0, w.r(p, 0.0));
    else {
        Cursor c{q};
        for (uint64_t j = 0; j < w.n; ++j)
            if (!w.sink.put(0, j, w.r(p, c.at(j)))) break;
    }
    return done(w.sink);
}

int scalar_column(const sparseMatrix* P, const sparseMatrix* Q, Walk& w) {
    if (sparse_is_structured(Q) || !w.sink.sparse_target_general()) return SPARSE_ERR_STRUCTURED;
    double p = scalar_value(P);
    if (is_empty(Q)) {
        if (p != 0.0) w.fill_column(0, w.r(p, 0.0));
        return done(w.sink);
    }
    for (uint64_t i = 0; i < w.m; ++i) {
        double q;
        if (int s = column_value(Q, i, &q)) return s;
        if (!w.sink.put(i, 0, w.r(p, q))) break;
    }
    return done(w.sink);
}

int scalar_full(const sparseMatrix* P, const sparseMatrix* Q, Walk& w) {
    if (!w.sink.sparse_target_general()) return SPARSE_ERR_STRUCTURE_MIX;
    double p = scalar_value(P);
    if (p == 0.0) {
        entries_of(w, Q, false);
    } else if (is_empty(Q)) {
        double r = w.r(p, 0.0);
        for (uint64_t i = 0; i < w.m; ++i)
            if (!w.fill_row(i, r)) break;
    } else {
        for (uint64_t i = 0; i < w.m && !w.sink.stopped && !w.sink.status; ++i) {
            Cursor c{real_row(Q->table, i)};
            for (uint64_t j = 0; j < w.n; ++j)
                if (!w.sink.put(i, j, w.r(p, c.at(j)))) break;
        }
    }
    return done(w.sink);
}

bool general_pair(const sparseMatrix* P, const sparseMatrix* Q, const Walk& w) {
    return !sparse_is_structured(P) && !sparse_is_structured(Q) && w.sink.sparse_target_general();
}

int row_row(const sparseMatrix* P, const sparseMatrix* Q, Walk& w) {
    if (!general_pair(P, Q, w)) return SPARSE_ERR_STRUCTURED;
    merge_rows(w, real_row(P->table, 0), real_row(Q->table, 0), 0);
    return done(w.sink);
}

int row_column(const sparseMatrix* P, const sparseMatrix* Q, Walk& w) {
    if (!general_pair(P, Q, w)) return SPARSE_ERR_STRUCTURED;
    const sparseRowReal* p = real_row(P->table, 0);
    if (is_empty(P)) {
        for (uint64_t i = 0; i < w.m; ++i) {
            double q;
            if (int s = column_value(Q, i, &q)) return s;
            if (q != 0.0 && !w.fill_row(i, w.r(0.0, q))) break;
        }
    } else if (is_empty(Q)) {
        for (uint64_t e = 0; e < p->count; ++e)
            if (p->values[e] != 0.0 && !w.fill_column(p->columns[e], w.r(p->values[e], 0.0))) break;
    } else {
        std::vector<double> q(w.m);
        for (uint64_t i = 0; i < w.m; ++i)
            if (int s = column_value(Q, i, &q[i])) return s;
        Cursor c{p};
        for (uint64_t j = 0; j < w.n && !w.sink.stopped && !w.sink.status; ++j) {
            double pj = c.at(j);
            for (uint64_t i = 0; i < w.m; ++i)
                if (!w.sink.put(i, j, w.r(pj, q[i]))) break;
        }
    }
    return done(w.sink);
}

int row_full(const sparseMatrix* P, const sparseMatrix* Q, Walk& w) {
    if (sparse_is_structured(P) || !w.sink.sparse_target_general()) return SPARSE_ERR_STRUCTURED;
    const sparseRowReal* p = real_row(P->table, 0);
    if (is_empty(P)) {
        entries_of(w, Q, false);
    } else if (is_empty(Q)) {
        for (uint64_t e = 0; e < p->count; ++e)
            if (p->values[e] != 0.0 && !w.fill_column(p->columns[e], w.r(p->values[e], 0.0))) break;
    } else {
        for (uint64_t i = 0; i < w.m; ++i)
            if (!merge_rows(w, p, real_row(Q->table, i), i)) break;
    }
    return done(w.sink);
}

int column_column(const sparseMatrix* P, const sparseMatrix* Q, Walk& w) {
    if (!general_pair(P, Q, w)) return SPARSE_ERR_STRUCTURED;
    bool pe = is_empty(P), qe = is_empty(Q);
    for (uint64_t i = 0; i < w.m; ++i) {
        double p = 0.0, q = 0.0;
        bool p_has = real_row(P->table, i)->count != 0, q_has = real_row(Q->table, i)->count != 0;
        if ((pe && !q_has) || (qe && !p_has)) continue;
        if (int s = column_value(P, i, &p)) return s;
        if (int s = column_value(Q, i, &q)) return s;
        if (!w.sink.put(i, 0, w.r(p, q))) break;
    }
    return done(w.sink);
}

int column_full(const sparseMatrix* P, const sparseMatrix* Q, Walk& w) {
    if (sparse_is_structured(P) || !w.sink.sparse_target_general()) return SPARSE_ERR_STRUCTURED;
    if (is_empty(P)) {
        entries_of(w, Q, false);
        return done(w.sink);
    }
    for (uint64_t i = 0; i < w.m && !w.sink.stopped && !w.sink.status; ++i) {
        double p;
        if (int s = column_value(P, i, &p)) return s;
        if (is_empty(Q)) {
            if (p != 0.0) w.fill_row(i, w.r(p, 0.0));
            continue;
        }
        Cursor c{real_row(Q->table, i)};
        for (uint64_t j = 0; j < w.n; ++j)
            if (!w.sink.put(i, j, w.r(p, c.at(j)))) break;
    }
    return done(w.sink);
}

int full_full(const sparseMatrix* P, const sparseMatrix* Q, Walk& w) {
    if (!w.sink.sparse_target_general()) return SPARSE_ERR_STRUCTURE_MIX;
    if (is_empty(P))
        entries_of(w, Q, false);
    else if (is_empty(Q))
        entries_of(w, P, true);
    else
        for (uint64_t i = 0; i < w.m; ++i)
            if (!merge_rows(w, real_row(P->table, i), real_row(Q->table, i), i)) break;
    return done(w.sink);
}

using Kernel = int (*)(const sparseMatrix*, const sparseMatrix*, Walk&);

// One kernel per unordered pair of classes; the mirrored pair runs with the
// operands exchanged and the swap flag set.
constexpr Kernel KERNELS[4][4] = {
    {scalar_scalar, scalar_row, scalar_column, scalar_full},
    {nullptr, row_row, row_column, row_full},
    {nullptr, nullptr, column_column, column_full},
    {nullptr, nullptr, nullptr, full_full},
};

// The kernels walk row lists by ascending column; a full operand that is
// structured is walked through a general copy of its logical elements.
struct Prepared {
    sparseMatrix* copy = nullptr;
    ~Prepared() {
        if (copy) sparse_destroy(copy);
    }
    int prepare(sparseMatrix*& A, EwShapeClass c) {
        if (A->flags & spflag::UNSORTED) sparse_sort_rows_real(A);
        if (c != EW_FULL || !sparse_is_structured(A)) return SPARSE_OK;
        if (int s = sparse_general_copy(A, &copy)) return s;
        A = copy;
        return SPARSE_OK;
    }
};

} // namespace

int sparse_ew_dispatch_ss(sparseMatrix* A, sparseMatrix* B, void* out, uint64_t m, uint64_t n,
                          EwRealFn f, int mode) {
    EwShapeClass ca = sparse_ew_shape_class(A->rows, A->cols, m, n);
    EwShapeClass cb = sparse_ew_shape_class(B->rows, B->cols, m, n);
    if (ca == EW_NONE || cb == EW_NONE) return SPARSE_ERR_DIMENSIONS;
    // A matrix of zero rows or columns has no row table: the result of that
    // shape has no position.
    if (!A->table || !B->table) return m == 0 || n == 0 ? SPARSE_OK : SPARSE_ERR_DIMENSIONS;
    Prepared pa, pb;
    if (int s = pa.prepare(A, ca)) return s;
    if (int s = pb.prepare(B, cb)) return s;
    Sink sink{mode, out, n};
    bool swap = ca > cb;
    Walk w{f, swap, sink, m, n};
    return swap ? KERNELS[cb][ca](B, A, w) : KERNELS[ca][cb](A, B, w);
}

namespace {

bool result_shape(const sparseMatrix* A, const sparseMatrix* B, uint64_t* m, uint64_t* n) {
    *m = A->rows > B->rows ? A->rows : B->rows;
    *n = A->cols > B->cols ? A->cols : B->cols;
    uint64_t count;
    return !__builtin_mul_overflow(*m, *n, &count);
}

// Counts the positions a whole-matrix test visits, so that the positions no
// kernel visits are judged by f(0, 0) once.
int all_test(sparseMatrix* A, sparseMatrix* B, double* flag, EwRealFn f, uint64_t m, uint64_t n) {
    EwShapeClass ca = sparse_ew_shape_class(A->rows, A->cols, m, n);
    EwShapeClass cb = sparse_ew_shape_class(B->rows, B->cols, m, n);
    if (ca == EW_NONE || cb == EW_NONE) return SPARSE_ERR_DIMENSIONS;
    if (!A->table || !B->table) return m == 0 || n == 0 ? SPARSE_OK : SPARSE_ERR_DIMENSIONS;
    Prepared pa, pb;
    if (int s = pa.prepare(A, ca)) return s;
    if (int s = pb.prepare(B, cb)) return s;
    Sink sink{EW_ALL_TEST, flag, n};
    bool swap = ca > cb;
    Walk w{f, swap, sink, m, n};
    int s = swap ? KERNELS[cb][ca](B, A, w) : KERNELS[ca][cb](A, B, w);
    if (s == SPARSE_OK && !sink.stopped && sink.visits < m * n && f(0.0, 0.0) == 0.0) *flag = 0.0;
    return s;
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
    return all_test(A, B, flag, f, m, n);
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
    Sink& sink;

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
        const double scalar = cs == EW_SCALAR ? scalar_value(S) : 0.0;
        for (uint64_t i = 0; i < m; ++i) {
            if (cs == EW_ROW && cd == EW_COLUMN && empty && D[i] == 0.0) continue;
            double column = 0.0;
            if (cs == EW_COLUMN) {
                if (int s = column_value(S, i, &column)) return s;
            }
            Cursor c{cs == EW_ROW    ? real_row(S->table, 0)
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

int structure_rule_sd(const sparseMatrix* S, EwShapeClass cs, EwShapeClass cd, const Sink& sink) {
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
    Sink sink{mode, out, n};
    if (int s = structure_rule_sd(S, cs, cd, sink)) return s;
    Prepared p;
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
