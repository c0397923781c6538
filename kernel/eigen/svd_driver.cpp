// The singular-value driver behind svds (job 0: the values), svdusv (job 11:
// x = u s v' with u m x m, s m x n, v n x n) and svdcusv (job 21: u m x k,
// s k x n), k = min(m, n), for a real or complex matrix and every trailing
// m x n slice of an array. v holds the right singular vectors as columns.
// Real data go to LAPACK (dgesdd, and dgesvd writing U over the matrix for
// job 21), complex data to the own LINPACK-style kernel; the values of a
// real one- or two-dimensional array come from the own real kernel.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "df_metadata.h"
#include "eigen_handlers.h"
#include "eigen_kernels.h"
#include "error_numbers.h"
#include "huge_pages.h"
#include "linalg.h"
#include "linalg/la_frame.h"
#include "ndarray.h"
#include "svd_wrappers.h"

namespace {

using eigen::Call;

using la::alloc_doubles;

// Where one decomposition goes: the values to s[i * s_step], u and v in
// row order (imaginary parts at ui, vi for complex data).
struct Target {
    double* s;
    int64_t s_step;
    double* ur;
    double* ui;
    double* vr;
    double* vi;
};

struct Outcome {
    int alloc = 0;    // 30 when a buffer could not be had
    int64_t info = 0; // the kernel's info
};

// Columns of u for the job.
int64_t u_cols(int job, int64_t m, int64_t k) {
    return job == 11 ? m : k;
}

// The real m x n slice (row order) into t, by LAPACK, or for job 0 with
// own_kernel by the LINPACK-style real kernel.
Outcome real_slice(const double* x, int64_t m, int64_t n, int job, bool own_kernel,
                   const Target& t) {
    const int64_t k = m < n ? m : n;
    Outcome o;
    const uint64_t mn = uint64_t(m) * uint64_t(n);
    double* a = alloc_doubles(mn);
    double* s = alloc_doubles(uint64_t(own_kernel ? (m + 1 < n ? m + 1 : n) : k));
    if (!a || !s) {
        std::free(a);
        std::free(s);
        o.alloc = ERR_NO_MEMORY;
        return o;
    }
    // The reduction to bidiagonal form sweeps the copy once per column from
    // every BLAS thread; on 2 MiB pages those sweeps miss the address
    // translations less often than on 4 KiB ones.
    advise_huge_pages_for_reuse(a, mn * sizeof(double));
    transpose_real(x, m, n, a);
    // LAPACK refuses a matrix holding a NaN as an invalid argument; such a
    // matrix has no singular values, which the first-value test reports.
    if (!own_kernel && eigen::any_nonfinite(a, mn)) {
        for (int64_t i = 0; i < k; ++i) t.s[i * t.s_step] = std::nan("");
        if (job) {
            const uint64_t uc = uint64_t(m) * uint64_t(u_cols(job, m, k));
            for (uint64_t i = 0; i < uc; ++i) t.ur[i] = std::nan("");
            for (uint64_t i = 0; i < uint64_t(n) * uint64_t(n); ++i) t.vr[i] = std::nan("");
        }
        std::free(a);
        std::free(s);
        return o;
    }
    if (own_kernel) {
        double* e = alloc_doubles(uint64_t(n));
        double* work = alloc_doubles(uint64_t(m));
        if (e && work)
            dsvdc_real(a, m, m, n, s, e, nullptr, 0, nullptr, 0, work, 0, &o.info);
        else
            o.alloc = ERR_NO_MEMORY;
        std::free(e);
        std::free(work);
    } else {
        auto* iwork = static_cast<int64_t*>(std::malloc(size_t(8 * (k > 0 ? k : 1)) * 8));
        double none = 0.0;
        if (!iwork) {
            o.alloc = ERR_NO_MEMORY;
        } else if (job == 0) {
            o.alloc = svd_dgesdd("N", a, m, n, s, &none, m, &none, n, iwork, &o.info);
        } else if (job == 11) {
            o.alloc = svd_dgesdd("A", a, m, n, s, t.ur, m, t.vr, n, iwork, &o.info);
            if (!o.alloc) transpose_square_inplace(t.ur, m);
        } else {
            o.alloc = svd_dgesvd("O", "A", a, m, n, s, &none, m, t.vr, n, &o.info);
            if (!o.alloc) transpose_real(a, k, m, t.ur);
        }
        std::free(iwork);
    }
    if (!o.alloc)
        for (int64_t i = 0; i < k; ++i) t.s[i * t.s_step] = s[i];
    std::free(a);
    std::free(s);
    return o;
}

// The complex slice (split parts re, im in row order) by the own kernel.
Outcome complex_slice(const double* re, const double* im, int64_t m, int64_t n, int job,
                      const Target& t) {
    const int64_t k = m < n ? m : n;
    const uint64_t mn = uint64_t(m) * uint64_t(n);
    const int64_t ucols = u_cols(job, m, k);
    const uint64_t ucount = uint64_t(m) * uint64_t(ucols), vcount = uint64_t(n) * uint64_t(n);
    Outcome o;
    double* x = alloc_doubles(2 * mn);
    double* s = alloc_doubles(2 * uint64_t(m + 1 < n ? m + 1 : n));
    double* e = alloc_doubles(2 * uint64_t(n));
    double* work = alloc_doubles(2 * uint64_t(m));
    double* u = job ? alloc_doubles(2 * ucount) : nullptr;
    double* v = job ? alloc_doubles(2 * vcount) : nullptr;
    if (x && s && e && work && (!job || (u && v))) {
        std::memcpy(x, re, mn * sizeof(double));
        std::memcpy(x + mn, im, mn * sizeof(double));
        zsvdc(x, m, n, s, e, u, v, work, job, &o.info);
        for (int64_t i = 0; i < k; ++i) t.s[i * t.s_step] = s[i];
        if (job) {
            std::memcpy(t.ur, u, ucount * sizeof(double));
            std::memcpy(t.ui, u + ucount, ucount * sizeof(double));
            std::memcpy(t.vr, v, vcount * sizeof(double));
            std::memcpy(t.vi, v + vcount, vcount * sizeof(double));
        }
    } else {
        o.alloc = ERR_NO_MEMORY;
    }
    for (double* p : {x, s, e, work, u, v}) std::free(p);
    return o;
}

// The result buffers of P decompositions of m x n: values (a column of k,
// or the zeroed diagonal matrix), u and v (doubled for complex data).
struct Results {
    ValueDescriptor s{}, u{}, v{};
    void release() {
        std::free(s.data);
        std::free(u.data);
        std::free(v.data);
        s.data = u.data = v.data = nullptr;
    }
};

// How the outcome of a run is judged: the real matrix and sliced paths post
// the LAPACK messages and test the first value; the one- and
// two-dimensional arrays only test info.
struct Checks {
    bool real_messages;
    const char* name;
};

// 0 to go on; otherwise the handler's result (the buffers are released).
bool judge(const Call& c, const Outcome& o, int job, int64_t m, int64_t n, const Checks& ck,
           double* first, Results& r, int* ret) {
    if (o.alloc) {
        r.release();
        *ret = c.fail(ERR_NO_MEMORY);
        return false;
    }
    int64_t info = o.info;
    bool failed = info != 0;
    if (ck.real_messages) {
        if (info < 0) {
            if (job == 0)
                intrinsic_errorf(c.ws,
                                 "Input %d to internal '%s' case 0R is invalid, %d : %d : %d\n",
                                 int(m), ck.name, int(n), int(info), 0);
            else
                intrinsic_errorf(c.ws,
                                 "Input %d to internal '%s' case %dR is invalid, %d : %d : %d : "
                                 "%d : %d\n",
                                 int(m), ck.name, job, int(n), int(m), int(n), int(info), 0);
            r.release();
            *ret = c.fail(ERR_INTERNAL_SUPPORT);
            return false;
        }
        uint64_t bits;
        std::memcpy(&bits, first, 8);
        if ((bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull) failed = true;
    }
    if (failed &&
        !trap_or_post_error(c.ws, c.ctx, ERR_SINGULAR_VALUES_FAILED, uint32_t(info), first)) {
        r.release();
        *ret = c.posted();
        return false;
    }
    return true;
}

// The shapes of one decomposition's results.
struct Shapes {
    int64_t s_rows, s_cols, u_rows, u_cols, v_rows;
};

Shapes shapes_of(int job, int64_t m, int64_t n) {
    const int64_t k = m < n ? m : n;
    if (job == 0) return {k, 1, 0, 0, 0};
    return {job == 11 ? m : k, n, m, u_cols(job, m, k), n};
}

// Runs the P slices (P = 1 for a matrix) into r, whose buffers hold P
// blocks; elements at x (imaginary parts total further on).
bool run_slices(const Call& c, const double* x, uint64_t total, bool complex, int64_t m, int64_t n,
                uint64_t slices, int job, bool own_kernel, const Checks& ck, double* s_base,
                double* u_base, double* v_base, Results& r, int* ret) {
    const Shapes sh = shapes_of(job, m, n);
    const uint64_t mn = uint64_t(m) * uint64_t(n);
    const uint64_t s_block = uint64_t(sh.s_rows) * uint64_t(sh.s_cols);
    const uint64_t u_block = uint64_t(sh.u_rows) * uint64_t(sh.u_cols);
    const uint64_t v_block = uint64_t(sh.v_rows) * uint64_t(sh.v_rows);
    for (uint64_t p = 0; p < slices; ++p) {
        Target t{};
        t.s = s_base + p * s_block;
        t.s_step = job == 0 ? 1 : n + 1;
        if (job) {
            t.ur = u_base + p * u_block;
            t.ui = t.ur + slices * u_block;
            t.vr = v_base + p * v_block;
            t.vi = t.vr + slices * v_block;
        }
        const Outcome o = complex ? complex_slice(x + p * mn, x + total + p * mn, m, n, job, t)
                                  : real_slice(x + p * mn, m, n, job, own_kernel, t);
        const Checks checks{ck.real_messages && !complex, ck.name};
        if (!judge(c, o, job, m, n, checks, t.s, r, ret)) return false;
    }
    return true;
}

// Moves the results into the operand's slot and the two above it.
int deliver(const Call& c, int job, Results& r) {
    ValueDescriptor* x = c.x();
    const ValueDescriptor operand = *x;
    value_release(c.ws, x);
    if (job == 0) {
        *x = r.s;
        return c.top;
    }
    *x = r.u;
    *c.above(1) = r.s;
    *c.above(2) = r.v;
    for (ValueDescriptor* slot : {x, c.above(1), c.above(2)}) slot->extra = operand.extra;
    return c.top + 2;
}

int svd_matrix(const Call& c, int job) {
    ValueDescriptor* x = c.x();
    value_drop_metadata(c.ws, x);
    const bool complex = value_is_complex(x);
    const int64_t m = x->rows, n = x->cols;
    const Shapes sh = shapes_of(job, m, n);
    const int parts = complex ? 2 : 1;
    Results r;
    const uint64_t s_count = uint64_t(sh.s_rows) * uint64_t(sh.s_cols);
    r.s.data = std::calloc(size_t(s_count ? s_count : 1), sizeof(double));
    if (job) {
        r.u.data = alloc_doubles(parts * uint64_t(sh.u_rows) * uint64_t(sh.u_cols));
        r.v.data = alloc_doubles(parts * uint64_t(n) * uint64_t(n));
    }
    if (!r.s.data || (job && (!r.u.data || !r.v.data))) {
        r.release();
        return c.fail(ERR_NO_MEMORY);
    }
    int ret = 0;
    const uint64_t total = uint64_t(m) * uint64_t(n);
    if (!run_slices(c, static_cast<const double*>(x->data), total, complex, m, n, 1, job, false,
                    {true, "dsvdc"}, static_cast<double*>(r.s.data), static_cast<double*>(r.u.data),
                    static_cast<double*>(r.v.data), r, &ret))
        return ret;
    eigen::place_matrix(&r.s, static_cast<double*>(r.s.data), sh.s_rows, sh.s_cols, false);
    if (job) {
        eigen::place_matrix(&r.u, static_cast<double*>(r.u.data), sh.u_rows, sh.u_cols, complex);
        eigen::place_matrix(&r.v, static_cast<double*>(r.v.data), n, n, complex);
    }
    return deliver(c, job, r);
}

int svd_array(const Call& c, int job) {
    ValueDescriptor* x = c.x();
    const int64_t d = x->rows;
    const auto* orders = static_cast<const double*>(x->data);
    const bool complex = value_is_complex(x);
    int64_t m, n;
    uint64_t slices = 1;
    if (d <= 1) {
        m = 1;
        n = truncate_to_int64(orders[0]);
    } else {
        m = truncate_to_int64(orders[d - 2]);
        n = truncate_to_int64(orders[d - 1]);
        for (int64_t i = 0; i < d - 2; ++i) slices *= uint64_t(truncate_to_int64(orders[i]));
    }
    if (m < 1 || n < 1) return c.fail(ERR_TYPE_OR_ARGS);
    const Shapes sh = shapes_of(job, m, n);
    // The orders of each result: the leading orders, then the matrix shape;
    // a one-dimensional operand keeps one dimension where it can.
    const int64_t lead = d > 2 ? d - 2 : 0;
    auto make = [&](ValueDescriptor* v, int64_t rows, int64_t cols, bool cplx) {
        std::vector<double> ord(orders, orders + lead);
        if (d == 1 && (rows == 1 || cols == 1)) {
            ord.push_back(double(rows == 1 ? cols : rows));
        } else {
            ord.push_back(double(rows));
            ord.push_back(double(cols));
        }
        return array_value_alloc(v, int64_t(ord.size()), ord.data(), cplx);
    };
    Results r;
    int st = make(&r.s, sh.s_rows, sh.s_cols, false);
    if (!st && job) {
        st = make(&r.u, sh.u_rows, sh.u_cols, complex);
        if (!st) st = make(&r.v, n, n, complex);
    }
    if (st) {
        r.release();
        return c.fail(st);
    }
    double* s_base = array_elements(&r.s);
    std::memset(s_base, 0, size_t(array_element_count(&r.s)) * sizeof(double));
    int ret = 0;
    const bool sliced = d > 2;
    if (!run_slices(c, array_elements(x), array_element_count(x), complex, m, n, slices, job,
                    !sliced && job == 0, {sliced, "adsvdc"}, s_base,
                    job ? array_elements(&r.u) : nullptr, job ? array_elements(&r.v) : nullptr, r,
                    &ret))
        return ret;
    return deliver(c, job, r);
}

} // namespace

int svd_driver(const Call& c, int job) {
    if (job != 0 && job != 11 && job != 21) {
        internal_executer_error(c.ws, 909);
        return c.posted();
    }
    if (la::operands_missing(c.ctx, c.top, 1)) return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* x = c.x();
    if (type_code(x) == SCALAR && (la::promote_operand(x) || type_code(x) != MAT))
        return c.fail(ERR_TYPE_OR_ARGS);
    if (x->type & tw::TARGET) return c.fail(ERR_BAD_EXPRESSION);
    if (type_code(x) != ARRAY && type_code(x) != MAT) return c.fail(ERR_TYPE_OR_ARGS);
    if (job && !c.room(2)) return c.fail(ERR_EXEC_STACK_TOO_DEEP);
    return type_code(x) == ARRAY ? svd_array(c, job) : svd_matrix(c, job);
}
