// linsolve(b, A): x = inverse(A) b for a square A and a b with as many
// rows, by the explicit inverse (LAPACK for a real A, the split LU kernels
// for a complex one) and the plain triple-loop product. Scalars and 1 x 1
// operands divide directly, complex ones as complex numbers. A singular A is
// error 48, or with trapping on the missing value 50 in b's slot.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "error_numbers.h"
#include "errors.h"
#include "inverse_kernels.h"
#include "la_frame.h"
#include "linalg.h"
#include "linalg_handlers.h"
#include "zlu_split.h"

namespace {

using Call = la::PairFrame;

bool is_1x1(const ValueDescriptor* v) {
    return type_code(v) == MAT && v->rows == 1 && v->cols == 1;
}

// b's slot gets the quotient (nr + i ni) / (dr + i di): a scalar when both
// are real, else a complex 1 x 1 matrix.
int divide_one(const Call& c, double nr, double ni, bool n_complex, double dr, double di,
               bool d_complex) {
    ValueDescriptor* b = c.b();
    if (!n_complex && !d_complex) {
        value_release(c.ws, b);
        value_set_scalar(b, nr / dr);
        return c.done();
    }
    double re, im;
    if (d_complex) {
        complex_divide_unscaled(&re, &im, nr, ni, dr, di);
    } else {
        re = nr / dr;
        im = ni / dr;
    }
    auto* data = static_cast<double*>(std::malloc(2 * sizeof(double)));
    if (!data) return c.fail(ERR_NO_MEMORY);
    data[0] = re;
    data[1] = im;
    value_release(c.ws, b);
    value_set_matrix(b, data, 1, 1);
    b->count = 2;
    b->type |= tw::COMPLEX;
    return c.done();
}

double part(const ValueDescriptor* v, int which) {
    if (type_code(v) == SCALAR) return which ? 0.0 : v->inl.d;
    const auto* d = static_cast<const double*>(v->data);
    return which ? (value_is_complex(v) ? d[1] : 0.0) : d[0];
}

int singular(const Call& c) {
    value_release(c.ws, c.a());
    return raise_or_trap_error(c.ctx, c.stack, c.holder, c.top - 1, c.b(), la::TRAP_INV_SINGULAR,
                               ERR_SINGULAR);
}

// Inverts A in its slot: true when that succeeded, else false with the
// handler's result (an error, or top - 1 after a trapped failure) in *ret.
bool invert(const Call& c, int* ret) {
    ValueDescriptor* a = c.a();
    const int64_t n = a->rows;
    auto* d = static_cast<double*>(a->data);
    if (!value_is_complex(a)) {
        const int64_t st = inverse_dgetri(c.ctx, d, n);
        if (st == -30)
            *ret = c.fail(ERR_NO_MEMORY);
        else if (st == -76)
            *ret = c.fail(ERR_INTERNAL_SUPPORT);
        else if (st != 0)
            *ret = singular(c);
        return st == 0;
    }
    auto* work = static_cast<double*>(std::malloc(size_t(n) * 24 + 32));
    if (!work) {
        *ret = c.fail(ERR_NO_MEMORY);
        return false;
    }
    double* z = work;
    double* det = work + 2 * n;
    auto* piv = reinterpret_cast<int64_t*>(work + 2 * n + 4);
    double rcond = 0.0;
    zgeco_split(d, n, piv, &rcond, z);
    if (!(rcond > c.ctx->crout_tol)) {
        std::free(work);
        *ret = singular(c);
        return false;
    }
    zgedi_split(d, n, piv, det, z, 11);
    c.ctx->last_determinant.is_complex = 1;
    det_record_value(det, &c.ctx->last_determinant.real, &c.ctx->last_determinant.imag);
    std::free(work);
    return true;
}

// R (n x m, split when complex) = inverse(A) b with the plain triple loop.
int multiply(const Call& c, double** out) {
    ValueDescriptor* a = c.a();
    ValueDescriptor* b = c.b();
    const int64_t n = a->rows, m = b->cols;
    const uint64_t nn = uint64_t(n) * uint64_t(n), nm = uint64_t(n) * uint64_t(m);
    const bool complex = value_is_complex(a) || value_is_complex(b);
    auto* r = static_cast<double*>(std::malloc(size_t((complex ? 2 : 1) * (nm ? nm : 1)) * 8));
    if (!r) return ERR_NO_MEMORY;
    const auto* ad = static_cast<const double*>(a->data);
    const auto* bd = static_cast<const double*>(b->data);
    if (!complex) {
        matmul_naive(ad, bd, r, uint64_t(n), uint64_t(n), uint64_t(m));
        *out = r;
        return 0;
    }
    auto* scratch = static_cast<double*>(std::malloc(size_t(nm ? nm : 1) * 8));
    // The imaginary block of whichever operand is real: zeros.
    const uint64_t zeros = std::max(value_is_complex(a) ? 0 : nn, value_is_complex(b) ? 0 : nm);
    auto* zero = static_cast<double*>(std::calloc(size_t(zeros ? zeros : 1), 8));
    if (!scratch || !zero) {
        std::free(r);
        std::free(scratch);
        std::free(zero);
        return ERR_NO_MEMORY;
    }
    const double* ai = value_is_complex(a) ? ad + nn : zero;
    const double* bi = value_is_complex(b) ? bd + nm : zero;
    double* rr = r;
    double* ri = r + nm;
    matmul_naive(ad, bd, rr, uint64_t(n), uint64_t(n), uint64_t(m));
    matmul_naive(ai, bi, scratch, uint64_t(n), uint64_t(n), uint64_t(m));
    for (uint64_t i = 0; i < nm; ++i) rr[i] = rr[i] - scratch[i];
    matmul_naive(ad, bi, ri, uint64_t(n), uint64_t(n), uint64_t(m));
    matmul_naive(ai, bd, scratch, uint64_t(n), uint64_t(n), uint64_t(m));
    for (uint64_t i = 0; i < nm; ++i) ri[i] = ri[i] + scratch[i];
    std::free(scratch);
    std::free(zero);
    *out = r;
    return 0;
}

} // namespace

int intrinsic_linsolve(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 2)) return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* b = c.b();
    ValueDescriptor* a = c.a();
    if (type_code(b) == SCALAR) {
        if (type_code(a) != SCALAR && !is_1x1(a)) return c.fail(ERR_INCOMPATIBLE_DIMENSIONS);
        return divide_one(c, b->inl.d, 0.0, false, part(a, 0), part(a, 1),
                          type_code(a) == MAT && value_is_complex(a));
    }
    if (b->type & tw::TARGET) return c.fail(ERR_BAD_EXPRESSION);
    if (type_code(b) != MAT) return c.fail(ERR_TYPE_OR_ARGS);
    if (type_code(a) == SCALAR) {
        if (!is_1x1(b)) return c.fail(ERR_INCOMPATIBLE_DIMENSIONS);
        return divide_one(c, part(b, 0), part(b, 1), value_is_complex(b), a->inl.d, 0.0, false);
    }
    if (type_code(a) != MAT) return c.fail(ERR_TYPE_OR_ARGS);
    if (a->rows != a->cols) return c.fail(ERR_NOT_SQUARE);
    if (a->rows != b->rows) return c.fail(ERR_INCOMPATIBLE);
    value_drop_metadata(ws, b);
    value_drop_metadata(ws, a);
    if (la::make_operand_owned(a) || la::make_operand_owned(b)) return c.fail(ERR_NO_MEMORY);
    int ret = 0;
    if (!invert(c, &ret)) return ret;
    const int64_t n = a->rows, m = b->cols;
    if (!value_is_complex(a) && !value_is_complex(b) && n == 1 && m == 1) {
        const double x =
            static_cast<const double*>(a->data)[0] * static_cast<const double*>(b->data)[0];
        value_release(ws, b);
        value_set_scalar(b, x);
        return c.done();
    }
    double* r = nullptr;
    const bool complex = value_is_complex(a) || value_is_complex(b);
    if (multiply(c, &r)) return c.fail(ERR_NO_MEMORY);
    value_free_data(ws, b, 0);
    b->data = r;
    b->rows = n;
    b->cols = m;
    b->count = uint64_t(n) * uint64_t(m) * (complex ? 2 : 1);
    b->type = (b->type & ~(tw::TYPE_MASK | tw::NOT_OWNED | tw::COMPLEX | tw::EMPTY)) | MAT |
              (complex ? tw::COMPLEX : 0);
    return c.done();
}
