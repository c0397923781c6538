// Element-wise power ".^" and "^": both opcodes reach op_dotpower, so "^" is
// the element-wise power. Broadcasting goes through conform_elementwise.
#include <cmath>
#include <cstdlib>

#include "errors.h"
#include "ops/ops_common.h"

namespace {

// The principal value of (a + bi) ^ (c + di); a non-finite base or exponent
// real part passes through as the rules of the operator say.
void complex_pow(double a, double b, double c, double d, double* re, double* im) {
    // The base is tested before the exponent, so it wins when both are non-finite: inf + 2i stays
    // inf + 2i for every exponent.
    if (!std::isfinite(a)) {
        *re = a;
        *im = b;
        return;
    }
    if (!std::isfinite(c)) {
        *re = c;
        *im = 0.0;
        return;
    }
    // log(0) is -inf, and its product with a zero c or d would be NaN, so a zero base returns
    // before the logarithm.
    if (a == 0.0 && b == 0.0) {
        *re = 0.0;
        *im = 0.0;
        return;
    }
    // Polar form: with log(a + bi) = L + ti, multiplying by c + di gives the log of the modulus,
    // c*L - d*t, and the angle A. For i^2, L = 0 and t = pi/2, so E = 1, A = pi and the result is
    // -1 with an imaginary part of rounding size.
    const double r = std::sqrt(a * a + b * b);
    const double L = std::log(r);
    const double t = std::atan2(b, a);
    const double E = std::exp(c * L - d * t);
    const double A = d * L + c * t;
    double s, co;
    sincos(A, &s, &co);
    *re = E * co;
    *im = E * s;
}

// A dense operand of the general case: rows, columns, real and imaginary
// parts (the imaginary part of a real operand reads as a constant zero).
struct PowerOperand {
    int64_t rows;
    int64_t cols;
    const double* re;
    const double* im;
    bool complex;
};

// 0 and the operand's view, or the engine error number. A SCALAR is a real
// 1 x 1 over its inline word; a STRING takes part as its character matrix.
int power_operand(ValueDescriptor* v, PowerOperand* out) {
    // Static because the view keeps this address after the call returns.
    static const double zero = 0.0;
    switch (type_code(v)) {
    case SCALAR:
        *out = {1, 1, &v->inl.d, &zero, false};
        return 0;
    case STRING:
        // The string is converted in its own slot, so the MAT case then reads the converted data
        // and shape.
        if (int rc = value_string_to_char_matrix(v)) return rc;
        [[fallthrough]];
    case MAT: {
        const double* data = static_cast<const double*>(v->data);
        // The imaginary block follows the whole real block: for a 2 x 3 complex matrix it begins
        // at data + 6.
        const bool complex = value_is_complex(v);
        *out = {v->rows, v->cols, data, complex ? data + v->rows * v->cols : &zero, complex};
        return 0;
    }
    default:
        return ERR_TYPE_OR_ARGS;
    }
}

} // namespace

int op_dotpower(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
                int top) {
    if (top - 1 <= ops::stack_floor(stack))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* base = &stack[top - 1];
    ValueDescriptor* ex = &stack[top];
    // COMPLEX stays in the mask, so only a real ARRAY is raised in place here; all else goes to
    // the kernel.
    if ((base->type & (tw::TYPE_MASK | tw::COMPLEX)) != ARRAY)
        return dotpower_kernel(ws, ctx, stack, holder, top);

    double e;
    if (value_get_single_double(ex, &e) != 0)
        return raise_error(ws, stack, holder, top, ERR_SECOND_NOT_SCALAR);
    // An ARRAY keeps its number of dimensions in rows, and the loop below skips that many leading
    // words. A 2 x 3 x 4 array has 3 such words and 24 elements, so x[3] to x[26] are raised.
    const uint64_t dims = static_cast<uint64_t>(base->rows);
    // A block the slot does not own must not be overwritten, so it is copied first; clearing
    // NOT_OWNED hands the copy to the slot.
    if (!value_owns_data(base)) {
        double* copy = static_cast<double*>(malloc((base->count ? base->count : 1) * 8));
        if (!copy) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        copy_doubles(copy, base->data, base->count);
        base->data = copy;
        base->type &= ~tw::NOT_OWNED;
    }
    double* x = static_cast<double*>(base->data);
    for (uint64_t i = dims; i < base->count; ++i) x[i] = std::pow(x[i], e);
    value_release(ws, ex);
    return top - 1;
}

int dotpower_kernel(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    if (top - 1 <= ops::stack_floor(stack))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* base = &stack[top - 1];
    ValueDescriptor* ex = &stack[top];

    if (type_code(base) == SCALAR && type_code(ex) == SCALAR) {
        base->inl.d = std::pow(base->inl.d, ex->inl.d);
        return top - 1;
    }
    // Refused before power_operand, which may convert a string in its slot.
    if (base->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);

    PowerOperand b, x;
    if (int rc = power_operand(base, &b)) return raise_error(ws, stack, holder, top, rc);
    if (int rc = power_operand(ex, &x)) return raise_error(ws, stack, holder, top, rc);

    BroadcastSteps s;
    s.loop_rows = b.rows > x.rows ? b.rows : x.rows;
    s.loop_cols = b.cols > x.cols ? b.cols : x.cols;
    // conform_elementwise gets the loop sizes by address and may change them, so the result shape
    // is kept apart. A 3 x 1 base with a 1 x 4 exponent gives 3 x 4 and n = 12.
    const int64_t rows = s.loop_rows;
    const int64_t cols = s.loop_cols;
    const int64_t n = rows * cols;
    if (conform_elementwise(ws, ctx, b.rows, b.cols, x.rows, x.cols, &s.left_row_adjust,
                            &s.left_col_step, &s.right_row_adjust, &s.right_col_step, &s.loop_rows,
                            &s.loop_cols) != 0) {
        raise_error(ws, stack, holder, top, 0);
        return ERROR_ALREADY_POSTED;
    }

    const bool complex = b.complex || x.complex;
    if (!complex && n == 1) {
        // b.re and x.re may point into the slots themselves, so the power is taken before either
        // release.
        const double v = std::pow(b.re[0], x.re[0]);
        value_release(ws, base);
        value_release(ws, ex);
        value_set_scalar(base, v);
        return top - 1;
    }

    const uint64_t words = static_cast<uint64_t>(n) * (complex ? 2 : 1);
    double* out = static_cast<double*>(malloc((words ? words : 1) * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);

    // A real operand's imaginary pointer stays on its constant zero.
    const int64_t bis = b.complex ? 1 : 0;
    const int64_t xis = x.complex ? 1 : 0;
    int64_t bp = 0, xp = 0, k = 0;
    // The output index k only advances, while each operand moves by its column step and then its
    // row adjustment. To walk a 3 x 1 base against a 1 x 4 exponent as 3 rows of 4, the base needs
    // steps 0 and 1, the exponent 1 and -4.
    for (int64_t i = 0; i < s.loop_rows; ++i) {
        if (complex) {
            for (int64_t j = 0; j < s.loop_cols; ++j, ++k) {
                complex_pow(b.re[bp], b.im[bp * bis], x.re[xp], x.im[xp * xis], &out[k],
                            &out[n + k]);
                bp += s.left_col_step;
                xp += s.right_col_step;
            }
        } else {
            for (int64_t j = 0; j < s.loop_cols; ++j, ++k) {
                out[k] = std::pow(b.re[bp], x.re[xp]);
                bp += s.left_col_step;
                xp += s.right_col_step;
            }
        }
        bp += s.left_row_adjust;
        xp += s.right_row_adjust;
    }

    // From here b and x may point at freed memory; only the saved sizes and out are used.
    value_release(ws, base);
    value_release(ws, ex);
    const uint32_t kept = base->type & ~(tw::TYPE_MASK | tw::NOT_OWNED);
    base->type = kept | MAT | (complex ? tw::COMPLEX : 0);
    base->data = out;
    base->count = words;
    base->rows = rows;
    base->cols = cols;
    value_drop_empty_past_one(base);
    return top - 1;
}
