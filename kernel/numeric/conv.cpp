// conv(b, x, f, l): positions f .. l of the discrete convolution of two
// columns (or of matching columns of two matrices, a single column serving
// every column of the other), real through the matrix area's kernel,
// complex here.
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "convolution.h"
#include "error_numbers.h"
#include "errors.h"
#include "numeric/numeric.h"

namespace {

// f or l: a scalar or a real 1x1 matrix, truncated toward zero. 0, or the
// error number.
int window_bound(const ValueDescriptor* v, int64_t* out) {
    double d;
    if (type_code(v) == SCALAR) {
        d = v->inl.d;
    } else if (type_code(v) == MAT) {
        if (v->rows != 1 || v->cols != 1 || value_is_complex(v) || (v->type & tw::EMPTY))
            return ERR_CONV_PARAMETER;
        d = static_cast<const double*>(v->data)[0];
    } else {
        return ERR_TYPE_OR_ARGS;
    }
    if (!(d > -9.2e18 && d < 9.2e18)) return ERR_CONV_PARAMETER;
    *out = truncate_to_int64(d);
    return 0;
}

// c(k) of the shorter column s (ns) with the longer column g (ng), k
// 1-based, into out[0] and out[count].
void conv_complex_element(int64_t k, int64_t lo, int64_t hi, const double* s, int64_t ns,
                          const double* g, int64_t ng, int64_t count, double* out, bool sc,
                          bool gc) {
    double re = 0.0, im = 0.0;
    for (int64_t i = lo; i <= hi; ++i) {
        const double ar = s[i - 1], br = g[k - i];
        const double ai = sc ? s[ns + i - 1] : 0.0, bi = gc ? g[ng + k - i] : 0.0;
        if (sc && gc) {
            re += ar * br - ai * bi;
            im += ar * bi + ai * br;
        } else if (sc) {
            re += ar * br;
            im += ai * br;
        } else {
            re += ar * br;
            im += ar * bi;
        }
    }
    out[0] = re;
    out[count] = im;
}

void conv_complex(const ValueDescriptor* shorter, const ValueDescriptor* longer, double* out,
                  int64_t f, int64_t l) {
    const int64_t ns = shorter->rows, ng = longer->rows, count = l - f + 1;
    const auto* s = static_cast<const double*>(shorter->data);
    const auto* g = static_cast<const double*>(longer->data);
    for (int64_t k = f; k <= l; ++k) {
        const int64_t lo = k - ng + 1 > 1 ? k - ng + 1 : 1, hi = k < ns ? k : ns;
        conv_complex_element(k, lo, hi, s, ns, g, ng, count, out + (k - f),
                             value_is_complex(shorter), value_is_complex(longer));
    }
}

} // namespace

int intrinsic_conv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    if (top - 4 < ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    // With an argument left out of an assigned call the target's slot lies
    // where b is looked for: it is no argument.
    for (int i = top - 3; i <= top; ++i)
        if (stack[i].type & tw::TARGET)
            return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    int64_t f = 0, l = 0;
    int err = window_bound(&stack[top], &l);
    if (!err) err = window_bound(&stack[top - 1], &f);
    if (err) return raise_error(ws, stack, holder, top, err);
    value_release(ws, &stack[top]);
    value_release(ws, &stack[top - 1]);
    ValueDescriptor* b = &stack[top - 3];
    ValueDescriptor* x = &stack[top - 2];
    for (ValueDescriptor* v : {b, x}) {
        if (type_code(v) == SCALAR) {
            if (value_scalar_to_matrix(v))
                return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        } else if (type_code(v) != MAT) {
            return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
        }
    }
    if (x->cols > 1 && b->cols >= 2 && b->cols != x->cols)
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
    const ValueDescriptor* shorter = b;
    const ValueDescriptor* longer = x;
    if (x->rows < b->rows) std::swap(shorter, longer);
    const int64_t full = b->rows + x->rows - 1;
    if (f == 0) f = 1;
    if (l == 0) l = full;
    if (f < 1 || f > l || l > full) return raise_error(ws, stack, holder, top, ERR_CONV_PARAMETER);
    const bool complex = value_is_complex(b) || value_is_complex(x);
    const int64_t cols = b->cols > x->cols ? b->cols : x->cols, count = l - f + 1;
    if (complex && (b->cols > 1 || x->cols > 1))
        return raise_error(ws, stack, holder, top, ERR_NOT_COLUMN);
    const double words = double(count) * double(cols) * (complex ? 2.0 : 1.0);
    if (words > 9007199254740992.0) return raise_error(ws, stack, holder, top, ERR_TOO_LARGE);
    const uint64_t n = uint64_t(count) * uint64_t(cols) * (complex ? 2 : 1);
    auto* out = static_cast<double*>(std::calloc(size_t(n ? n : 1), sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (complex) {
        conv_complex(shorter, longer, out, f, l);
    } else {
        const int done = conv_kernel(ws, stack, holder, longer, shorter, out, top - 3, f, l);
        if (done < 0) {
            std::free(out);
            return done;
        }
    }
    value_release(ws, x);
    value_release(ws, b);
    b->type = (b->type & ~(tw::NOT_OWNED | tw::COMPLEX | tw::EMPTY | tw::DATAFRAME)) |
              (complex ? tw::COMPLEX : 0);
    b->data = out;
    b->count = n;
    b->rows = count;
    b->cols = cols;
    return top - 3;
}
