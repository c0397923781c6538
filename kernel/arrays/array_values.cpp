// Array values: construction from orders, conversion between matrices and
// arrays, and the shape queries.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "arrays/array_common.h"
#include "ndarray.h"

using namespace ndarray_detail;

// Builds a fresh array in v: the d orders first, then room for the elements, twice as many when
// complex. The old contents of v are overwritten without being released, and v stays untouched on
// every error return. Orders 2.9 and 3 give n = 2 * 3 = 6 and a count of 2 + 6 = 8, or 14 when
// complex.
int array_value_alloc(ValueDescriptor* v, int64_t d, const double* orders, int complex_flag) {
    double n = 1.0;
    for (int64_t k = 0; k < d; ++k) {
        n *= std::trunc(orders[k]);
        // The test is negated so that a NaN product fails it too. Testing after every factor stops
        // the loop before n can outgrow what the later cast to an integer holds.
        if (!(n <= ARRAY_WORD_LIMIT - static_cast<double>(d))) return ERR_TOO_LARGE;
    }
    if (complex_flag) n *= 2.0;
    double words = static_cast<double>(d) + n;
    // The loop tested the real parts only, so the doubled complex count needs its own test.
    if (!(words <= ARRAY_WORD_LIMIT)) return ERR_TOO_LARGE;
    double* buf = alloc_words(static_cast<uint64_t>(words));
    if (!buf) return ERR_NO_MEMORY;
    // The orders are stored as given, fractions included; only the element count uses their
    // integer parts.
    memcpy(buf, orders, static_cast<size_t>(d) * sizeof(double));
    v->type = ARRAY | (complex_flag ? tw::COMPLEX : 0);
    v->rows = d;
    v->cols = 0;
    v->count = static_cast<uint64_t>(words);
    v->data = buf;
    return 0;
}

namespace {

// The orders argument of arrayinit and arrayalloc: a scalar is one order, a
// column vector one order per row.
struct Orders {
    int64_t d = 0;
    // Borrowed: points into the operand's descriptor or data, so it is good only until that
    // operand is released or overwritten.
    const double* values = nullptr;
};

// A new block of words led by the orders of o, the orders operand released
// once they are copied: null when out of memory (the operand kept).
double* take_orders(WorkspaceInfo* ws, ValueDescriptor* orders, const Orders& o, uint64_t words) {
    double* buf = alloc_words(words);
    if (!buf) return nullptr;
    // o.values may point into the very operand released next, so the copy has to come first.
    // Callers must not read o.values after this call succeeds; o.d stays usable.
    memcpy(buf, o.values, static_cast<size_t>(o.d) * sizeof(double));
    value_release(ws, orders);
    return buf;
}

int orders_shape(const ValueDescriptor* v, Orders* out) {
    if (type_code(v) == SCALAR) {
        out->d = 1;
        out->values = &v->inl.d;
        return 0;
    }
    if (v->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    if (type_code(v) != MAT || !v->data) return ERR_TYPE_OR_ARGS;
    if (v->cols != 1) return ERR_NOT_COLUMN;
    if (v->rows < 1) return ERR_BAD_ORDER;
    out->d = v->rows;
    out->values = static_cast<const double*>(v->data);
    return 0;
}

// Tests every order against 1 and the word count d + factor·N against the
// limit after every factor; N is the product of the integer parts.
int orders_check(const Orders& o, double factor, uint64_t* n_out) {
    double n = 1.0;
    for (int64_t k = 0; k < o.d; ++k) {
        // Written as a negated comparison so that a NaN order is refused along with those below 1.
        if (!(o.values[k] >= 1.0)) return ERR_BAD_ORDER;
        n *= std::trunc(o.values[k]);
        // With factor 2, orders 2.9 and 3 are tested as 2 + 2 * 2 = 6 and then 2 + 2 * 6 = 14
        // words.
        if (!(static_cast<double>(o.d) + factor * n <= ARRAY_WORD_LIMIT)) return ERR_TOO_LARGE;
    }
    *n_out = static_cast<uint64_t>(n);
    return 0;
}

// A scalar argument given as a SCALAR or a 1 x 1 MAT: its real and, when
// complex, imaginary part. The MAT's data is released once read.
int scalar_argument(WorkspaceInfo* ws, ValueDescriptor* v, double* re, double* im, bool* cplx) {
    *im = 0.0;
    *cplx = false;
    if (type_code(v) == SCALAR) {
        *re = v->inl.d;
        return 0;
    }
    if (type_code(v) != MAT || (v->type & tw::TARGET) || !v->data) return ERR_TYPE_OR_ARGS;
    if (v->rows != 1 || v->cols != 1) return ERR_NOT_SCALAR;
    const double* p = static_cast<const double*>(v->data);
    *re = p[0];
    // A matrix flagged complex that stores just one word is read as real.
    if (value_is_complex(v) && v->count >= 2) {
        *im = p[1];
        *cplx = true;
    }
    value_release(ws, v);
    return 0;
}

// Overwrites the descriptor without freeing anything, so the old data must already be released.
// The type is replaced as a whole: only the bits passed in flags survive.
void set_array(ValueDescriptor* v, double* buf, int64_t d, uint64_t words, uint32_t flags) {
    v->type = ARRAY | flags;
    v->rows = d;
    v->cols = 0;
    v->count = words;
    v->data = buf;
}

} // namespace

int eval_arrayinit(WorkspaceInfo* ws, ValueDescriptor* args) {
    ValueDescriptor* orders = &args[0];
    Orders o;
    uint64_t n = 0;
    if (int e = orders_shape(orders, &o)) return e;
    if (int e = orders_check(o, 1.0, &n)) return e;
    double re, im;
    bool cplx;
    // The fill value is read after the orders have passed their checks, so a bad orders argument
    // is reported first and leaves this operand unreleased.
    if (int e = scalar_argument(ws, &args[1], &re, &im, &cplx)) return e;
    uint64_t words = static_cast<uint64_t>(o.d) + (cplx ? 2 * n : n);
    // orders_check ran with factor 1, before the fill value was known to be complex, so the
    // doubled count is tested here.
    if (cplx && static_cast<double>(words) > ARRAY_WORD_LIMIT) return ERR_TOO_LARGE;
    double* buf = take_orders(ws, orders, o, words);
    if (!buf) return ERR_NO_MEMORY;
    const int64_t d = o.d;
    // Real parts fill one block and imaginary parts the next. For orders 2 and 3 filled with 1 +
    // 2i, words is 14: buf[2] to buf[7] hold 1 and buf[8] to buf[13] hold 2.
    std::fill(buf + d, buf + d + n, re);
    if (cplx) std::fill(buf + d + n, buf + d + 2 * n, im);
    set_array(orders, buf, d, words, cplx ? tw::COMPLEX : 0);
    return 0;
}

int eval_arrayalloc(WorkspaceInfo* ws, ValueDescriptor* args) {
    ValueDescriptor* orders = &args[0];
    Orders o;
    double re, im;
    bool cplx;
    // A scalar order has no slot checks of its own: cf is read first.
    if (type_code(orders) != SCALAR) {
        if (int e = orders_shape(orders, &o)) return e;
    }
    if (int e = scalar_argument(ws, &args[1], &re, &im, &cplx)) return e;
    // The result can be ignored because orders_shape has no failing path for a SCALAR.
    if (type_code(orders) == SCALAR) orders_shape(orders, &o);
    // A cf whose integer part is not 0 asks for a complex array, whose
    // storage is twice the elements.
    int cf = std::fabs(re) >= 1.0 ? 1 : 0;
    uint64_t n = 0;
    // The factor is 2 for a complex array, so this one test covers the doubled storage. A cf of
    // -1.5 counts as complex; 0.9 or NaN counts as real.
    if (int e = orders_check(o, 1.0 + cf, &n)) return e;
    uint64_t words = static_cast<uint64_t>(o.d) + (cf ? 2 * n : n);
    double* buf = take_orders(ws, orders, o, words);
    if (!buf) return ERR_NO_MEMORY;
    const int64_t d = o.d;
    set_array(orders, buf, d, words, cf ? tw::COMPLEX : 0);
    return 0;
}

int eval_mattoarray(WorkspaceInfo* ws, ValueDescriptor* args) {
    ValueDescriptor* x = &args[0];
    if (type_code(x) == SCALAR) return 0;
    if (x->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    if (type_code(x) != MAT || !x->data) return ERR_TYPE_OR_ARGS;
    // A matrix with fewer than two rows becomes a one-dimensional array whose order is its column
    // count; others keep both orders. A real 2 x 3 matrix turns into 8 words: 2, 3, then its six
    // elements.
    int64_t d = x->rows < 2 ? 1 : 2;
    uint32_t kept = x->type & (d == 1 ? (tw::COMPLEX | tw::EMPTY) : tw::COMPLEX);
    uint64_t words = x->count + static_cast<uint64_t>(d);
    double* buf = alloc_words(words);
    if (!buf) return ERR_NO_MEMORY;
    if (d == 1) {
        buf[0] = static_cast<double>(x->cols);
    } else {
        buf[0] = static_cast<double>(x->rows);
        buf[1] = static_cast<double>(x->cols);
    }
    // Copies count words rather than rows * cols, so the imaginary parts of a complex matrix come
    // along. It must precede the release of x.
    memcpy(buf + d, x->data, x->count * sizeof(double));
    value_release(ws, x);
    set_array(x, buf, d, words, kept);
    return 0;
}

int eval_arraytomat(WorkspaceInfo* ws, ValueDescriptor* args) {
    ValueDescriptor* a = &args[0];
    if (type_code(a) != ARRAY || (a->type & tw::TARGET)) return ERR_TYPE_OR_ARGS;
    if (!array_is_sound(a)) return ERR_TYPE_OR_ARGS;
    int64_t d = a->rows;
    const double* o = static_cast<const double*>(a->data);
    const double* elems = o + d;
    // All words after the orders, imaginary parts included.
    uint64_t words = a->count - static_cast<uint64_t>(d);
    int64_t rows, cols;
    uint32_t kept = a->type & tw::COMPLEX;
    if (d == 1) {
        // A single real element becomes a SCALAR; a complex or empty one goes on as a 1 x 1
        // matrix, which can carry those flags.
        if (o[0] == 1.0 && !(a->type & (tw::COMPLEX | tw::EMPTY))) {
            // The element and the kept bit are taken before the release, since elems points into
            // the block being given up.
            double x = elems[0];
            uint32_t bit7 = a->type & tw::KEEP_BIT7;
            value_release(ws, a);
            a->type = tw::SCALAR_WORD | bit7;
            a->inl.d = x;
            a->data = nullptr;
            a->count = 0;
            a->rows = a->cols = 1;
            return 0;
        }
        rows = 1;
        cols = static_cast<int64_t>(o[0]);
        kept = a->type & (tw::COMPLEX | tw::EMPTY);
    } else {
        // Every order before the last two must be exactly 1: orders 1, 1, 2, 3 give a 2 x 3
        // matrix, while 2, 1, 3 is refused. With two dimensions the loop does nothing.
        for (int64_t k = 0; k + 2 < d; ++k)
            if (o[k] != 1.0) return ERR_TOO_MANY_DIMS_ARG;
        rows = static_cast<int64_t>(o[d - 2]);
        cols = static_cast<int64_t>(o[d - 1]);
    }
    double* buf = alloc_words(words);
    if (!buf) return ERR_NO_MEMORY;
    memcpy(buf, elems, words * sizeof(double));
    value_release(ws, a);
    set_matrix(a, buf, rows, cols, words, kept);
    return 0;
}

int eval_getdims(WorkspaceInfo* ws, ValueDescriptor* args) {
    ValueDescriptor* a = &args[0];
    if (a->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    double d;
    switch (type_code(a)) {
    case ARRAY:
        d = static_cast<double>(a->rows);
        break;
    case MAT:
    case STRING:
    case STRARRAY:
    case SCALAR:
    case SPARSEMAT:
        // Everything but an array counts as two-dimensional, scalars and strings included.
        d = 2.0;
        break;
    default:
        return ERR_TYPE_MISMATCH;
    }
    if (type_code(a) == SPARSEMAT)
        value_release_typed(ws, a, 0);
    else
        value_release(ws, a);
    set_scalar(a, d, 0);
    return 0;
}

int eval_getorders(WorkspaceInfo* ws, ValueDescriptor* args) {
    ValueDescriptor* a = &args[0];
    if (a->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    switch (type_code(a)) {
    case ARRAY: {
        // Only the orders are read: an array without elements has them too.
        if (!array_is_sound(a, 0.0)) return ERR_TYPE_OR_ARGS;
        int64_t d = a->rows;
        const double* o = static_cast<const double*>(a->data);
        if (d == 1) {
            // Read before the release, because o points into the data of a.
            double order = o[0];
            value_release(ws, a);
            set_scalar(a, order, 0);
            return 0;
        }
        double* buf = alloc_words(static_cast<uint64_t>(d));
        if (!buf) return ERR_NO_MEMORY;
        memcpy(buf, o, static_cast<size_t>(d) * sizeof(double));
        value_release(ws, a);
        // The orders come back as a d x 1 column, with any fractions they were stored with.
        set_matrix(a, buf, d, 1, static_cast<uint64_t>(d), 0);
        return 0;
    }
    case MAT:
    case STRARRAY:
    case SPARSEMAT: {
        // Allocated while the operand is still whole, so running out of memory leaves it as it
        // was. Rows and columns come from the descriptor; the data is not read.
        double* buf = alloc_words(2);
        if (!buf) return ERR_NO_MEMORY;
        buf[0] = static_cast<double>(a->rows);
        buf[1] = static_cast<double>(a->cols);
        value_release_typed(ws, a);
        set_matrix(a, buf, 2, 1, 2, 0);
        return 0;
    }
    case STRING:
    case SCALAR:
        value_release(ws, a);
        set_scalar(a, 1.0, 0);
        return 0;
    default:
        return ERR_TYPE_MISMATCH;
    }
}
