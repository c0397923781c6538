// inv(x): the inverse of a scalar, of a square matrix, or of every trailing
// square slice of an N-dimensional array, in the operand's own slot. Real
// matrices of up to 100 elements and every real slice use the engine's own
// blocked kernel, larger real matrices LAPACK, complex values the split LU
// kernels. A singular matrix is error 48, or with trapping on the missing
// value 50 in the result (a slice: its first element only).

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "error_numbers.h"
#include "errors.h"
#include "inverse_kernels.h"
#include "la_frame.h"
#include "linalg_handlers.h"
#include "ndarray.h"
#include "zlu_split.h"

namespace {

constexpr int64_t OWN_KERNEL_MAX_ELEMENTS = 100;
constexpr int64_t LU_BLOCK = 16;

void set_real_det(ExecContext* ctx, double d) {
    ctx->last_determinant.is_complex = 0;
    ctx->last_determinant.real = d;
    ctx->last_determinant.imag = 0.0;
}

void set_complex_det(ExecContext* ctx, const double* det) {
    ctx->last_determinant.is_complex = 1;
    det_record_value(det, &ctx->last_determinant.real, &ctx->last_determinant.imag);
}

void mark_missing(double* element) {
    const uint64_t bits = missing_with_code(la::TRAP_INV_SINGULAR);
    std::memcpy(element, &bits, 8);
}

// The work of the split kernels for order n: z (2 n), the determinant
// record (4), the pivots (n).
struct ComplexWork {
    double* block = nullptr;
    double* z() const { return block; }
    double* det() const { return block + 2 * n; }
    int64_t* pivots() const { return reinterpret_cast<int64_t*>(block + 2 * n + 4); }
    int64_t n = 0;
    bool alloc(int64_t order) {
        n = order;
        block = static_cast<double*>(std::malloc(size_t(order) * 24 + 32));
        return block != nullptr;
    }
    ~ComplexWork() { std::free(block); }
};

// Inverts the split n x n matrix at a (imaginary parts n^2 further, given
// by its own offset when the matrix is a slice of a larger block); false
// when its rcond is not above crout_tol.
bool invert_complex(ExecContext* ctx, double* a, int64_t n, ComplexWork& w, bool want_det) {
    double rcond = 0.0;
    zgeco_split(a, n, w.pivots(), &rcond, w.z());
    if (!(rcond > ctx->crout_tol)) return false;
    zgedi_split(a, n, w.pivots(), w.det(), w.z(), want_det ? 11 : 1);
    if (want_det) set_complex_det(ctx, w.det());
    return true;
}

struct Call : la::Frame {
    int singular() const {
        return raise_or_trap_error(ctx, stack, holder, top, x(), la::TRAP_INV_SINGULAR,
                                   ERR_SINGULAR);
    }
};

int inv_matrix(const Call& c) {
    ValueDescriptor* x = c.x();
    if (x->rows != x->cols) return c.fail(ERR_SQUARE_TO_INVERT);
    errno = 0;
    value_drop_metadata(c.ws, x);
    if (la::make_operand_owned(x)) return c.fail(ERR_NO_MEMORY);
    const int64_t n = x->rows;
    auto* a = static_cast<double*>(x->data);
    if (n == 0) return c.top;
    if (value_is_complex(x)) {
        ComplexWork w;
        if (!w.alloc(n)) return c.fail(ERR_NO_MEMORY);
        if (!invert_complex(c.ctx, a, n, w, true)) return c.singular();
        return c.top;
    }
    int64_t st;
    if (n * n <= OWN_KERNEL_MAX_ELEMENTS) {
        auto* piv = static_cast<int64_t*>(std::malloc(size_t(n) * sizeof(int64_t)));
        if (!piv) return c.fail(ERR_NO_MEMORY);
        double det = 0.0;
        st = lu_inverse_blocked(a, n, piv, LU_BLOCK, &det);
        std::free(piv);
        if (st != -30) set_real_det(c.ctx, det);
    } else {
        st = inverse_dgetri(c.ctx, a, n);
    }
    if (st == -30) return c.fail(ERR_NO_MEMORY);
    if (st == -76) return c.fail(ERR_INTERNAL_SUPPORT);
    if (st != 0) return c.singular();
    return c.top;
}

int inv_complex_array(const Call& c, const la::SquareSlices& s) {
    ValueDescriptor* x = c.x();
    const int64_t d = x->rows;
    if (d == 1) {
        if (la::make_operand_owned(x)) return c.fail(ERR_NO_MEMORY);
        double* e = array_elements(x);
        const double re = e[0], im = e[1];
        c.ctx->last_determinant.is_complex = 1;
        c.ctx->last_determinant.real = re;
        c.ctx->last_determinant.imag = im;
        if (re == 0.0 && im == 0.0) {
            e[0] = e[1] = INFINITY;
        } else {
            const double m = re * re + im * im;
            e[0] = re / m;
            e[1] = -im / m;
        }
        return c.top;
    }
    const int64_t n = s.n;
    if (d >= 3) set_real_det(c.ctx, 0.0);
    if (la::make_operand_owned(x)) return c.fail(ERR_NO_MEMORY);
    double* e = array_elements(x);
    ComplexWork w;
    if (!w.alloc(n)) return c.fail(ERR_NO_MEMORY);
    if (d == 2) {
        if (invert_complex(c.ctx, e, n, w, true)) return c.top;
        if (!trap_enabled(c.ctx)) return c.fail(ERR_SINGULAR);
        mark_missing(e);
        return c.top;
    }
    // Each slice is copied into one split n x n block, inverted there and
    // copied back (its imaginary parts lie a whole element block further).
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    const uint64_t total = array_element_count(x);
    auto* slice = static_cast<double*>(std::malloc(size_t(2 * nn) * sizeof(double)));
    if (!slice) return c.fail(ERR_NO_MEMORY);
    for (int64_t k = 0; k < s.slices; ++k) {
        double* re = e + uint64_t(k) * nn;
        double* im = re + total;
        std::memcpy(slice, re, nn * sizeof(double));
        std::memcpy(slice + nn, im, nn * sizeof(double));
        if (invert_complex(c.ctx, slice, n, w, false)) {
            std::memcpy(re, slice, nn * sizeof(double));
            std::memcpy(im, slice + nn, nn * sizeof(double));
            continue;
        }
        if (!trap_enabled(c.ctx)) {
            std::free(slice);
            return c.fail(ERR_SINGULAR);
        }
        mark_missing(re);
    }
    std::free(slice);
    return c.top;
}

int inv_array(const Call& c) {
    ValueDescriptor* x = c.x();
    la::SquareSlices s{};
    const int64_t d = x->rows;
    const int layout = la::square_slice_layout(x, &s);
    if (layout) {
        if (d >= 3) set_real_det(c.ctx, 0.0);
        return c.fail(layout);
    }
    // Orders below 1 hold no slice a kernel could read.
    if (s.n < 1) return c.fail(d >= 3 ? ERR_TRAILING_DIMS_SAME : ERR_BOTH_DIMS_SAME);
    if (value_is_complex(x)) return inv_complex_array(c, s);
    if (d == 1) {
        if (la::is_missing_or_nan(array_elements(x)[0])) return c.top;
        if (la::make_operand_owned(x)) return c.fail(ERR_NO_MEMORY);
        double* e = array_elements(x);
        set_real_det(c.ctx, e[0]);
        e[0] = la::reciprocal_signed(e[0]);
        return c.top;
    }
    if (d >= 3) set_real_det(c.ctx, 0.0);
    if (la::make_operand_owned(x)) return c.fail(ERR_NO_MEMORY);
    auto* piv = static_cast<int64_t*>(std::malloc(size_t(s.n) * sizeof(int64_t)));
    if (!piv) return c.fail(ERR_NO_MEMORY);
    double* e = array_elements(x);
    const uint64_t nn = uint64_t(s.n) * uint64_t(s.n);
    for (int64_t k = 0; k < s.slices; ++k) {
        double* a = e + uint64_t(k) * nn;
        double det = 0.0;
        const int st = lu_inverse_blocked(a, s.n, piv, LU_BLOCK, d == 2 ? &det : nullptr);
        if (st == -30) {
            std::free(piv);
            return c.fail(ERR_NO_MEMORY);
        }
        if (d == 2 && st == 0) set_real_det(c.ctx, det);
        if (st == 0) continue;
        if (!trap_enabled(c.ctx)) {
            std::free(piv);
            return c.fail(ERR_SINGULAR);
        }
        mark_missing(a);
    }
    std::free(piv);
    return c.top;
}

} // namespace

int intrinsic_inv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 1)) return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* x = c.x();
    if (type_code(x) == SCALAR) {
        const double v = x->inl.d;
        if (la::is_missing_or_nan(v)) return top;
        set_real_det(ctx, v);
        x->inl.d = la::reciprocal_signed(v);
        return top;
    }
    if (x->type & tw::TARGET) return c.fail(ERR_BAD_EXPRESSION);
    if (type_code(x) == MAT) return inv_matrix(c);
    if (type_code(x) == ARRAY) return inv_array(c);
    return c.fail(ERR_TYPE_OR_ARGS);
}
