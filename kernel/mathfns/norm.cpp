// norm(x) and norm(x, p): a vector p-norm of a row or column, a matrix norm
// (1, 2, infinity, Frobenius or nuclear) of a matrix, the absolute value of a
// scalar. The engine's row-major rows x cols data is handed to LAPACK as the
// column-major cols x rows transpose: the 2-norm, Frobenius and nuclear norms
// do not mind, and the 1 and infinity norms swap their LAPACK letters.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "errors.h"
#include "mathfns/mathfns.h"
#include "mathfns/unary_frame.h"
#include "mkl_lapack.h"
#include "mkl_vml.h"

namespace {

// The code of norm's argument marker.
constexpr uint32_t NORM_CODE = 2020;
// Vectors longer than this go to the vector-math and BLAS routines.
constexpr uint64_t NORM_VECTOR_PATH_MIN = 41;
constexpr double LARGEST_DOUBLE = 1.7976931348623157e308;

enum class Kind { P, Frobenius, Nuclear, Infinity, MinusInfinity, One, Two };

struct NormKind {
    Kind kind;
    double p; // the vector norms' exponent
};

// The kind the second argument names: 0, or ERR_INPUT2_OUT_OF_RANGE.
int kind_of(const ValueDescriptor* arg, NormKind* out) {
    if (type_code(arg) == STRING) {
        const char* text = static_cast<const char*>(arg->data);
        if (!text || arg->cols < 4) return ERR_INPUT2_OUT_OF_RANGE;
        if (memcmp(text, "fro", 3) == 0)
            *out = {Kind::Frobenius, 2.0};
        else if (memcmp(text, "nuc", 3) == 0)
            *out = {Kind::Nuclear, 2.0};
        else
            return ERR_INPUT2_OUT_OF_RANGE;
        return 0;
    }
    double p;
    if (value_get_single_double(arg, &p) != 0) return ERR_INPUT2_OUT_OF_RANGE;
    if (p == HUGE_VAL)
        *out = {Kind::Infinity, p};
    else if (p == -HUGE_VAL)
        *out = {Kind::MinusInfinity, p};
    else if (p == 1.0)
        *out = {Kind::One, 1.0};
    else if (p == 2.0)
        *out = {Kind::Two, 2.0};
    else
        *out = {Kind::P, p};
    return 0;
}

double abs_unless_quiet_nan(double x) {
    return mathfns::quiet_nan(x) ? x : std::fabs(x);
}

bool has_quiet_nan(const double* x, uint64_t n) {
    for (uint64_t k = 0; k < n; ++k)
        if (mathfns::quiet_nan(x[k])) return true;
    return false;
}

// (sum |x_i|^p)^(1/p). The absolute values are taken before the powers, so a
// negative element with a fractional p counts by its magnitude; a NaN element
// still makes the sum NaN. scratch, when not null, is a block of n doubles the
// long path may overwrite (it may be x itself).
int vector_p_norm(const double* x, uint64_t n, double p, double* scratch, double* result) {
    // The powers of magnitudes near the ends of the double range overflow to
    // infinity or vanish below the smallest normal number although the norm
    // itself is representable ((3e200, 4e200) has the 2-norm 5e200): such a
    // vector's elements are divided by its largest magnitude first and the
    // root multiplied by it. Every other vector is summed as it stands. A NaN
    // or an infinite element keeps the plain sum.
    double largest = 0.0;
    bool plain = true;
    for (uint64_t k = 0; k < n; ++k) {
        const double a = std::fabs(x[k]);
        if (!std::isfinite(a)) {
            plain = true;
            largest = 0.0;
            break;
        }
        if (a > largest) largest = a;
    }
    if (largest > 0.0 && p > 0.0) {
        const double top = p * std::log(largest);
        plain = top + std::log(static_cast<double>(n)) < 700.0 && top > -700.0;
    }
    const double scale = plain ? 1.0 : largest;
    double sum = 0.0;
    if (n >= NORM_VECTOR_PATH_MIN) {
        double* t = scratch ? scratch : mathfns::new_block(n);
        if (!t) return ERR_NO_MEMORY;
        for (uint64_t k = 0; k < n; ++k) t[k] = std::fabs(x[k]) / scale;
        const mkl::MKL_INT count = static_cast<mkl::MKL_INT>(n);
        mkl::vdPowx(count, t, p, t);
        // Four running sums, each over every fourth power, added in a fixed
        // order: the sum depends on the elements alone. (The BLAS sum's order
        // followed the block's address, so that two calls on copies of one
        // vector could differ in the last bit.)
        double part[4] = {0.0, 0.0, 0.0, 0.0};
        uint64_t k = 0;
        for (; k + 4 <= n; k += 4)
            for (int j = 0; j < 4; ++j) part[j] += t[k + j];
        for (int j = 0; k < n; ++k, ++j) part[j] += t[k];
        sum = (part[0] + part[1]) + (part[2] + part[3]);
        if (!scratch) free(t);
    } else {
        for (uint64_t k = 0; k < n; ++k) sum += std::pow(std::fabs(x[k]) / scale, p);
    }
    *result = scale * std::pow(sum, 1.0 / p);
    return 0;
}

int vector_norm(const NormKind& kind, ValueDescriptor* x, double* result) {
    const uint64_t n = static_cast<uint64_t>(x->rows * x->cols);
    double* data = static_cast<double*>(x->data);
    if (kind.kind == Kind::MinusInfinity) {
        double m = LARGEST_DOUBLE;
        for (uint64_t k = 0; k < n; ++k) {
            const double a = std::fabs(data[k]);
            if (m > a)
                m = a;
            else if (mathfns::quiet_nan(a))
                m = a;
        }
        *result = m;
        return 0;
    }
    if (kind.kind == Kind::Infinity) {
        const mkl::MKL_INT m = x->cols, rows = x->rows;
        return mkl::dlange("M", &m, &rows, data, &m, nullptr, result) ? ERR_TOO_LARGE : 0;
    }
    const double p = kind.kind == Kind::P ? kind.p : kind.kind == Kind::One ? 1.0 : 2.0;
    return vector_p_norm(data, n, p, value_owns_data(x) ? data : nullptr, result);
}

// The k largest singular values of the m x n column-major a (destroyed) into
// s: 0, or ERR_NO_MEMORY.
int largest_singular_values(double* a, int64_t m, int64_t n, double* s, int64_t k) {
    const mkl::MKL_INT mm = m, nn = n, il = 1, iu = k, ld1 = 1, query = -1;
    const double vl = 0.0, vu = 0.0;
    mkl::MKL_INT ns = 0, info = 0;
    const int64_t small = m < n ? m : n;
    mkl::MKL_INT* iwork =
        static_cast<mkl::MKL_INT*>(malloc((small > 0 ? 12 * small : 1) * sizeof(mkl::MKL_INT)));
    if (!iwork) return ERR_NO_MEMORY;
    double size = 0.0, u = 0.0, vt = 0.0;
    if (mkl::dgesvdx("N", "N", "I", &mm, &nn, a, &mm, &vl, &vu, &il, &iu, &ns, s, &u, &ld1, &vt,
                     &ld1, &size, &query, iwork, &info)) {
        free(iwork);
        return ERR_TOO_LARGE;
    }
    const mkl::MKL_INT lwork = size > 1.0 ? static_cast<mkl::MKL_INT>(size) : 1;
    double* work = mathfns::new_block(static_cast<uint64_t>(lwork));
    if (!work) {
        free(iwork);
        return ERR_NO_MEMORY;
    }
    const int st = mkl::dgesvdx("N", "N", "I", &mm, &nn, a, &mm, &vl, &vu, &il, &iu, &ns, s, &u,
                                &ld1, &vt, &ld1, work, &lwork, iwork, &info);
    free(work);
    free(iwork);
    return st ? ERR_TOO_LARGE : 0;
}

// All min(m, n) singular values of the m x n column-major a (destroyed).
int all_singular_values(double* a, int64_t m, int64_t n, double* s) {
    const mkl::MKL_INT mm = m, nn = n, query = -1;
    mkl::MKL_INT info = 0;
    const int64_t small = m < n ? m : n;
    mkl::MKL_INT* iwork =
        static_cast<mkl::MKL_INT*>(malloc((small > 0 ? 8 * small : 1) * sizeof(mkl::MKL_INT)));
    if (!iwork) return ERR_NO_MEMORY;
    double size = 0.0, u = 0.0, vt = 0.0;
    if (mkl::dgesdd("N", &mm, &nn, a, &mm, s, &u, &mm, &vt, &nn, &size, &query, iwork, &info)) {
        free(iwork);
        return ERR_TOO_LARGE;
    }
    const mkl::MKL_INT lwork = size > 1.0 ? static_cast<mkl::MKL_INT>(size) : 1;
    double* work = mathfns::new_block(static_cast<uint64_t>(lwork));
    if (!work) {
        free(iwork);
        return ERR_NO_MEMORY;
    }
    const int st =
        mkl::dgesdd("N", &mm, &nn, a, &mm, s, &u, &mm, &vt, &nn, work, &lwork, iwork, &info);
    free(work);
    free(iwork);
    return st ? ERR_TOO_LARGE : 0;
}

int matrix_norm(const NormKind& kind, ValueDescriptor* x, double* result) {
    const int64_t rows = x->rows, cols = x->cols;
    const uint64_t n = static_cast<uint64_t>(rows * cols);
    double* data = static_cast<double*>(x->data);
    const mkl::MKL_INT m = cols, nn = rows;
    switch (kind.kind) {
    case Kind::Frobenius:
        if (has_quiet_nan(data, n)) {
            *result = mathfns::missing_code0();
            return 0;
        }
        return mkl::dlange("F", &m, &nn, data, &m, nullptr, result) ? ERR_TOO_LARGE : 0;
    case Kind::MinusInfinity:
    case Kind::P:
        return ERR_INPUT2_OUT_OF_RANGE;
    case Kind::One: {
        double* work = mathfns::new_block(static_cast<uint64_t>(cols));
        if (!work) return ERR_NO_MEMORY;
        const int st = mkl::dlange("I", &m, &nn, data, &m, work, result);
        free(work);
        return st ? ERR_TOO_LARGE : 0;
    }
    case Kind::Infinity:
        return mkl::dlange("1", &m, &nn, data, &m, nullptr, result) ? ERR_TOO_LARGE : 0;
    case Kind::Two:
    case Kind::Nuclear:
        break;
    }
    if (has_quiet_nan(data, n)) {
        *result = mathfns::missing_code0();
        return 0;
    }
    // The routines destroy their matrix: an owned block may go, a borrowed
    // one is copied first.
    double* a = data;
    if (!value_owns_data(x)) {
        if (!(a = mathfns::new_block(n))) return ERR_NO_MEMORY;
        copy_doubles(a, data, n);
    }
    const int64_t small = rows < cols ? rows : cols;
    double* s = mathfns::new_block(static_cast<uint64_t>(small));
    int st = s ? 0 : ERR_NO_MEMORY;
    if (!st && kind.kind == Kind::Nuclear) {
        st = all_singular_values(a, cols, rows, s);
        double sum = 0.0;
        for (int64_t k = 0; k < small; ++k) sum += s[k];
        *result = sum;
    } else if (!st) {
        st = largest_singular_values(a, cols, rows, s, 1);
        *result = s[0];
    }
    free(s);
    if (a != data) free(a);
    return st;
}

} // namespace

int intrinsic_norm(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top, int) {
    const int floor = ctx->frame->top;
    if (floor + 1 >= top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const int k = count_marked_args(1, 2, NORM_CODE, floor, stack, top);
    if (k < 0) {
        report_arg_count_error(1, 2, NORM_CODE, ws, stack, top);
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    }
    const int marker = top - k;
    for (int i = marker + 1; i <= top; ++i)
        if (stack[i].type & tw::TARGET)
            return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    NormKind kind{Kind::Two, 2.0};
    if (k == 2)
        if (int rc = kind_of(&stack[top], &kind)) return raise_error(ws, stack, holder, top, rc);

    ValueDescriptor* x = &stack[marker + 1];
    double result;
    if (type_code(x) == SCALAR) {
        result = abs_unless_quiet_nan(x->inl.d);
    } else if (type_code(x) != MAT || !x->data) {
        return raise_error(ws, stack, holder, top, ERR_INPUT1_WRONG_TYPE);
    } else if (value_is_complex(x)) {
        return raise_error(ws, stack, holder, top, ERR_MATRIX_AS_VECTOR);
    } else if (x->count == 1) {
        result = abs_unless_quiet_nan(*static_cast<const double*>(x->data));
    } else {
        const int rc = x->rows == 1 || x->cols == 1 ? vector_norm(kind, x, &result)
                                                    : matrix_norm(kind, x, &result);
        if (rc) return raise_error(ws, stack, holder, top, rc);
    }
    for (int i = marker + 1; i <= top; ++i) value_release(ws, &stack[i]);
    value_set_scalar(&stack[marker], result);
    return marker;
}
