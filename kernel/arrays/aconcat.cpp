// aconcat(a, b, dim): a and b joined along dimension dim, counted from the
// last. Both are viewed with leading orders of 1 up to the result's
// dimension count; every other order must agree. Along the first dimension
// the result is the two element blocks one after the other; along another
// it is, for each index of the dimensions before it, a's run of elements
// followed by b's.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "arrays/array_common.h"
#include "arrays/array_operands.h"
#include "arrays/array_ops.h"
#include "df_metadata.h"

using namespace ndarray_detail;

namespace {

// One operand seen as a D-dimensional array.
struct View {
    std::vector<double> orders;
    const double* re = nullptr;
    const double* im = nullptr; // null for a real operand
    uint64_t count = 0;         // elements
};

int64_t dims_of(const ValueDescriptor* v) {
    if (type_code(v) == ARRAY) return v->rows;
    return type_code(v) == MAT ? 2 : 1;
}

int make_view(const ValueDescriptor* v, int64_t D, View* out) {
    out->orders.assign(static_cast<size_t>(D), 1.0);
    switch (type_code(v)) {
    case SCALAR:
        out->re = &v->inl.d;
        out->count = 1;
        return 0;
    case MAT: {
        const uint64_t n = static_cast<uint64_t>(v->rows * v->cols);
        if (n && (!v->data || v->count < (value_is_complex(v) ? 2 : 1) * n))
            return ERR_TYPE_OR_ARGS;
        out->orders[D - 2] = static_cast<double>(v->rows);
        out->orders[D - 1] = static_cast<double>(v->cols);
        out->re = static_cast<const double*>(v->data);
        out->count = n;
        break;
    }
    case ARRAY: {
        if (!array_is_sound(v, 0.0)) return ERR_TYPE_OR_ARGS;
        const double* o = static_cast<const double*>(v->data);
        std::copy(o, o + v->rows, out->orders.begin() + (D - v->rows));
        out->re = array_elements(v);
        // The elements the orders call for; the imaginary parts follow the
        // whole real block.
        out->count = 1;
        for (int64_t j = 0; j < v->rows; ++j) out->count *= static_cast<uint64_t>(std::trunc(o[j]));
        if (value_is_complex(v)) out->im = out->re + array_element_count(v);
        return 0;
    }
    default:
        return ERR_TYPE_MISMATCH;
    }
    if (value_is_complex(v)) out->im = out->re + out->count;
    return 0;
}

// Copies n elements of one part of a view, or zeros for a real view's
// imaginary part.
void put(double* to, const double* from, uint64_t n) {
    if (from)
        memcpy(to, from, n * sizeof(double));
    else
        std::fill(to, to + n, 0.0);
}

// One part of the result: for each of `outer` index prefixes, a's run and
// then b's.
void join_part(double* to, const double* a, uint64_t a_run, const double* b, uint64_t b_run,
               uint64_t outer) {
    for (uint64_t q = 0; q < outer; ++q) {
        put(to, a ? a + q * a_run : nullptr, a_run);
        to += a_run;
        put(to, b ? b + q * b_run : nullptr, b_run);
        to += b_run;
    }
}

} // namespace

int eval_aconcat(WorkspaceInfo* ws, ValueDescriptor* args) {
    ValueDescriptor* a = &args[0];
    ValueDescriptor* b = &args[1];
    ValueDescriptor* dim_slot = &args[2];
    double dim_value;
    if (int e = read_scalar_argument(dim_slot, false, &dim_value)) return e;
    const double dim_whole = std::trunc(dim_value);
    if (!(dim_whole >= 1.0)) return ERR_NOT_POSITIVE;
    if (type_code(a) != SCALAR && (a->type & tw::TARGET)) return ERR_BAD_EXPRESSION;
    // The result's dimensions: dim, or more when an operand has more. So
    // many orders could not be held.
    if (dim_whole > 2147483647.0) return ERR_NO_MEMORY;
    int64_t D = static_cast<int64_t>(dim_whole);
    const int64_t dim = D;
    D = std::max({D, dims_of(a), dims_of(b)});

    View va, vb;
    try {
        if (int e = make_view(a, D, &va)) return e;
        if (int e = make_view(b, D, &vb)) return e;
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
    const int64_t c = D - dim;
    for (int64_t j = 0; j < D; ++j)
        if (j != c && !(va.orders[j] == vb.orders[j])) return ERR_INCOMPATIBLE_DIMENSIONS;
    value_drop_metadata(ws, a);
    value_drop_metadata(ws, b);

    const bool complex = va.im || vb.im;
    const uint64_t total = va.count + vb.count;
    const uint64_t words = static_cast<uint64_t>(D) + (complex ? 2 : 1) * total;
    if (static_cast<double>(words) > ARRAY_WORD_LIMIT) return ERR_TOO_LARGE;
    double* buf = alloc_words(words);
    if (!buf) return ERR_NO_MEMORY;
    for (int64_t j = 0; j < D; ++j) buf[j] = va.orders[j];
    buf[c] = va.orders[c] + vb.orders[c];

    // The runs: the elements of the dimensions from c on, per index prefix.
    uint64_t outer = 1;
    for (int64_t j = 0; j < c; ++j) outer *= static_cast<uint64_t>(std::trunc(va.orders[j]));
    const uint64_t a_run = outer ? va.count / outer : 0, b_run = outer ? vb.count / outer : 0;
    double* elems = buf + D;
    join_part(elems, va.re, a_run, vb.re, b_run, outer);
    if (complex) join_part(elems + total, va.im, a_run, vb.im, b_run, outer);

    const uint32_t type = type_code(a) == ARRAY
                              ? (a->type & ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK))
                              : static_cast<uint32_t>(ARRAY);
    value_release(ws, a);
    a->type = type | (complex ? tw::COMPLEX : 0);
    a->rows = D;
    a->cols = 0;
    a->count = words;
    a->data = buf;
    value_release(ws, b);
    value_release(ws, dim_slot);
    return 0;
}
