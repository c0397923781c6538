// Conjugate and biconjugate gradient solvers of real sparse systems. All
// vectors, and the packed copy of a general matrix's entries, are allocated
// once per call; an iteration costs one (CG) or two (BiCG) passes over the
// matrix entries.
#include "sparse_iterative.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "dense_vec_kernels.h"
#include "sparse_products.h"

namespace {

bool has_nan(uint64_t n, const double* x) {
    for (uint64_t i = 0; i < n; ++i)
        if (std::isnan(x[i])) return true;
    return false;
}

// The entries of a general matrix in one block, row after row, each row in
// the order of its list: a solver's many products then stream through them
// instead of chasing each row's allocations, and form the same sums in the
// same order. The matrix cannot change while a solver runs, so the copy is
// made once per call. Left empty for a structured matrix or when memory is
// short; the products then read the row lists.
struct PackedRows {
    std::vector<uint64_t> start; // row i's entries are start[i] .. start[i + 1] - 1
    std::vector<double> values;
    std::vector<uint64_t> columns;

    explicit PackedRows(const sparseMatrix* A) {
        if (sparse_is_structured(A) || !A->table) return;
        const sparseRowTable* t = A->table;
        try {
            start.resize(t->rows + 1);
            uint64_t total = 0;
            for (uint64_t i = 0; i < t->rows; ++i) {
                start[i] = total;
                total += real_row(t, i)->count;
            }
            start[t->rows] = total;
            values.resize(total);
            columns.resize(total);
        } catch (const std::bad_alloc&) {
            start = {};
            values = {};
            columns = {};
            return;
        }
        for (uint64_t i = 0; i < t->rows; ++i) {
            sparse_prefetch_rows_real(t, i);
            const sparseRowReal* r = real_row(t, i);
            std::copy(r->values, r->values + r->count, values.begin() + int64_t(start[i]));
            std::copy(r->columns, r->columns + r->count, columns.begin() + int64_t(start[i]));
        }
    }
    bool ready() const { return !start.empty(); }
};

// y := op(A) x. General matrices are read over their packed entries or their
// row lists directly; structured ones go through the library's product,
// which knows their diagonal block and mirrored halves.
int product(int op, sparseMatrix* A, const PackedRows& packed, const double* x, double* y) {
    const uint64_t m = op == SPARSE_NO_TRANSPOSE ? A->rows : A->cols;
    std::memset(y, 0, m * sizeof(double));
    if (sparse_is_structured(A)) return sparse_times_vector_alpha_real(op, A, x, 1, y, 1, 1.0);
    const sparseRowTable* t = A->table;
    if (packed.ready()) {
        const uint64_t* start = packed.start.data();
        const double* v = packed.values.data();
        const uint64_t* c = packed.columns.data();
        for (uint64_t i = 0; i < t->rows; ++i) {
            if (op == SPARSE_NO_TRANSPOSE) {
                double s = y[i];
                for (uint64_t k = start[i]; k < start[i + 1]; ++k) s += v[k] * x[c[k]];
                y[i] = s;
            } else {
                for (uint64_t k = start[i]; k < start[i + 1]; ++k) y[c[k]] += v[k] * x[i];
            }
        }
        return SPARSE_OK;
    }
    for (uint64_t i = 0; i < t->rows; ++i) {
        sparse_prefetch_rows_real(t, i);
        const sparseRowReal* r = real_row(t, i);
        if (op == SPARSE_NO_TRANSPOSE) {
            double s = y[i];
            for (uint64_t k = 0; k < r->count; ++k) s += r->values[k] * x[r->columns[k]];
            y[i] = s;
        } else {
            for (uint64_t k = 0; k < r->count; ++k) y[r->columns[k]] += r->values[k] * x[i];
        }
    }
    return SPARSE_OK;
}

} // namespace

int sp_conjgrad_real(sparseMatrix* A, double* b, int32_t maxit, double eps) {
    if (!A) return SPARSE_ERR_NULL;
    if (!b) return SPARSE_ERR_NULL_ARRAY;
    const uint64_t n = A->cols;
    std::vector<double> r, p, Ap, r_old, x;
    try {
        r.assign(b, b + n);
        p.resize(n);
        Ap.resize(n);
        r_old.resize(n);
        x.assign(n, 0.0);
    } catch (const std::bad_alloc&) {
        return SPARSE_ERR_MEMORY;
    }
    auto done = [&]() {
        std::memcpy(b, x.data(), n * sizeof(double));
        return SPARSE_OK;
    };
    if (vec_within_tol(n, r.data(), eps)) return done();
    if (has_nan(n, r.data())) return SPARSE_ERR_NO_CONVERGENCE;
    p = r;
    const PackedRows packed(A);
    if (int st = product(SPARSE_NO_TRANSPOSE, A, packed, p.data(), Ap.data())) return st;
    double alpha = vec_dot(n, r.data(), r.data()) / vec_dot(n, p.data(), Ap.data());
    vec_axpy(n, alpha, p.data(), x.data());
    vec_axpy(n, -alpha, Ap.data(), r.data());
    r_old.assign(b, b + n);
    for (int64_t k = 0;; ++k) {
        if (vec_within_tol(n, r.data(), eps)) return done();
        if (has_nan(n, r.data())) return SPARSE_ERR_NO_CONVERGENCE;
        const double beta = vec_dot(n, r.data(), r.data()) / vec_dot(n, r_old.data(), r_old.data());
        r_old = r;
        vec_xpby(n, r.data(), beta, p.data());
        if (int st = product(SPARSE_NO_TRANSPOSE, A, packed, p.data(), Ap.data())) return st;
        alpha = vec_dot(n, r.data(), r.data()) / vec_dot(n, p.data(), Ap.data());
        vec_axpy(n, alpha, p.data(), x.data());
        vec_axpy(n, -alpha, Ap.data(), r.data());
        if (k > maxit) return SPARSE_ERR_NO_CONVERGENCE;
    }
}

int sp_biconjgrad_real(sparseMatrix* A, double* b, int32_t maxit, double eps) {
    if (!A) return SPARSE_ERR_NULL;
    if (!b) return SPARSE_ERR_NULL_ARRAY;
    const uint64_t n = A->cols;
    std::vector<double> r, rt, p, pt, Ap, Atp, r_prev, r_old, rt_old, x;
    try {
        r.assign(b, b + n);
        rt = r;
        p.resize(n);
        pt.resize(n);
        Ap.resize(n);
        Atp.resize(n);
        r_prev.resize(n);
        r_old.resize(n);
        rt_old.resize(n);
        x.assign(n, 0.0);
    } catch (const std::bad_alloc&) {
        return SPARSE_ERR_MEMORY;
    }
    if (!vec_within_tol(n, r.data(), eps)) {
        if (has_nan(n, r.data())) return SPARSE_ERR_NO_CONVERGENCE;
        p = r;
        pt = rt;
        const PackedRows packed(A);
        if (int st = product(SPARSE_NO_TRANSPOSE, A, packed, p.data(), Ap.data())) return st;
        if (int st = product(SPARSE_TRANSPOSE, A, packed, pt.data(), Atp.data())) return st;
        double alpha = vec_dot(n, rt.data(), r.data()) / vec_dot(n, pt.data(), Ap.data());
        vec_axpy(n, alpha, p.data(), x.data());
        vec_axpy(n, -alpha, Ap.data(), r.data());
        vec_axpy(n, -alpha, Atp.data(), rt.data());
        r_old.assign(b, b + n);
        rt_old.assign(b, b + n);
        int64_t k = 0;
        while (!vec_within_tol(n, r.data(), eps)) {
            if (has_nan(n, r.data())) return SPARSE_ERR_NO_CONVERGENCE;
            if (k > 0 && r == r_prev) return SPARSE_ERR_STAGNATED;
            r_prev = r;
            if (++k > maxit) return SPARSE_ERR_NO_CONVERGENCE;
            const double beta =
                vec_dot(n, rt.data(), r.data()) / vec_dot(n, rt_old.data(), r_old.data());
            r_old = r;
            rt_old = rt;
            vec_xpby(n, r.data(), beta, p.data());
            vec_xpby(n, rt.data(), beta, pt.data());
            if (int st = product(SPARSE_NO_TRANSPOSE, A, packed, p.data(), Ap.data())) return st;
            if (int st = product(SPARSE_TRANSPOSE, A, packed, pt.data(), Atp.data())) return st;
            alpha = vec_dot(n, rt.data(), r.data()) / vec_dot(n, pt.data(), Ap.data());
            vec_axpy(n, alpha, p.data(), x.data());
            vec_axpy(n, -alpha, Ap.data(), r.data());
            vec_axpy(n, -alpha, Atp.data(), rt.data());
        }
    }
    std::memcpy(b, x.data(), n * sizeof(double));
    return SPARSE_OK;
}
