// areshape(x, orders): an array of the given orders made from the elements
// of x in storage order, recycled when more are wanted and cut when fewer
// are. When only the orders change (same element count and dimension
// count) the elements stay where they are.
#include <cmath>
#include <cstring>

#include "arrays/array_common.h"
#include "arrays/array_ops.h"
#include "df_metadata.h"

using namespace ndarray_detail;

namespace {

// to[0 .. want) := from[0 .. have) repeated: whole copies, then the rest.
void recycle(double* to, uint64_t want, const double* from, uint64_t have) {
    const uint64_t whole = want / have;
    for (uint64_t r = 0; r < whole; ++r) memcpy(to + r * have, from, have * sizeof(double));
    memcpy(to + whole * have, from, (want - whole * have) * sizeof(double));
}

void set_array_slot(ValueDescriptor* x, double* buf, int64_t k, uint64_t words, uint32_t type) {
    x->type = type;
    x->rows = k;
    x->cols = 0;
    x->count = words;
    x->data = buf;
}

} // namespace

int eval_areshape(WorkspaceInfo* ws, ValueDescriptor* args) {
    ValueDescriptor* x = &args[0];
    ValueDescriptor* orders = &args[1];
    if (type_code(orders) == SCALAR) {
        if (int e = value_scalar_to_matrix(orders)) {
            orders->type = tw::SCALAR_WORD;
            return e;
        }
    }
    if (type_code(orders) != MAT || !orders->data) return ERR_TYPE_MISMATCH;
    if (orders->cols != 1) return ERR_NOT_COLUMN;
    const int64_t k = orders->rows;
    const double* o = static_cast<const double*>(orders->data);
    const bool complex = type_code(x) != SCALAR && value_is_complex(x);
    // A negative or NaN order would size the storage from a negative
    // product; an order of 0 gives an array without elements.
    double e_count = 1.0;
    for (int64_t j = 0; j < k; ++j) {
        if (!(o[j] >= 0.0)) return ERR_NOT_POSITIVE;
        e_count *= std::trunc(o[j]);
    }
    if (e_count > ARRAY_WORD_LIMIT * (complex ? 2.0 : 1.0)) return ERR_TOO_LARGE;
    const uint64_t E = static_cast<uint64_t>(e_count);
    const uint64_t head = static_cast<uint64_t>(k);

    if (type_code(x) == SCALAR) {
        double* buf = alloc_words(head + E);
        if (!buf) return ERR_NO_MEMORY;
        memcpy(buf, o, head * sizeof(double));
        std::fill(buf + head, buf + head + E, x->inl.d);
        set_array_slot(x, buf, k, head + E, ARRAY);
        value_release(ws, orders);
        return 0;
    }
    if (x->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    const uint32_t code = type_code(x);
    if (code != MAT && code != ARRAY) return ERR_TYPE_MISMATCH;

    // V: x's element words; W: the words wanted.
    const uint64_t W = complex ? 2 * E : E;
    uint64_t V;
    const double* elems;
    if (code == ARRAY) {
        if (!array_is_sound(x, 0.0)) return ERR_TYPE_OR_ARGS;
        V = (complex ? 2 : 1) * array_element_count(x);
        elems = array_elements(x);
    } else {
        V = static_cast<uint64_t>(x->rows * x->cols) * (complex ? 2 : 1);
        if (V && (!x->data || x->count < V)) return ERR_TYPE_OR_ARGS;
        elems = static_cast<const double*>(x->data);
    }
    // Nothing to repeat: refused rather than read past x's data.
    if (V == 0 && W > 0) return ERR_INCOMPATIBLE_DIMENSIONS;
    value_drop_metadata(ws, x);

    if (V == W && code == ARRAY && x->rows == k) {
        if (!value_owns_data(x)) {
            double* buf =
                assemble_words(nullptr, 0, static_cast<const double*>(x->data), head + W, 0);
            if (!buf) return ERR_NO_MEMORY;
            x->data = buf;
            x->count = head + W;
            x->type &= ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK);
        }
        memcpy(x->data, o, head * sizeof(double));
        value_release(ws, orders);
        return 0;
    }

    double* buf = alloc_words(head + W);
    if (!buf) return ERR_NO_MEMORY;
    memcpy(buf, o, head * sizeof(double));
    double* out = buf + head;
    if (E > 0 && !complex) {
        recycle(out, E, elems, V < W ? V : W);
    } else if (E > 0) {
        const uint64_t have = V / 2;
        const uint64_t take = V < W ? have : E;
        recycle(out, E, elems, take);
        recycle(out + E, E, elems + have, take);
    }
    const uint32_t type = code == ARRAY ? (x->type & ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK))
                                        : ARRAY | (complex ? tw::COMPLEX : 0);
    value_release(ws, x);
    set_array_slot(x, buf, k, head + W, type);
    value_release(ws, orders);
    return 0;
}
