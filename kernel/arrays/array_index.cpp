// Index arithmetic without an array: singleindex and arrayindex convert
// between index vectors and linear element numbers, nextindex,
// previousindex and walkindex step an index vector through the orders and
// give the end signal when a step would leave the array.
#include <cmath>
#include <cstring>
#include <vector>

#include "arrays/array_common.h"
#include "arrays/array_operands.h"
#include "arrays/array_ops.h"
#include "df_metadata.h"

using namespace ndarray_detail;

namespace {

// Indices are tested only against their orders: values below 1 enter the
// formulas as they are.
int above_order(const IndexVector& i, const IndexVector& o) {
    for (int64_t k = 0; k < i.n; ++k)
        if (i.values[k] > o.values[k]) return ERR_INDEX_RANGE;
    return 0;
}

// Reads i and o of the stepping operations: 0, or the error of the reading,
// 520 when i is longer than o, 58 for an index above its order.
int read_index_and_orders(ValueDescriptor* i, ValueDescriptor* o, IndexVector* iv,
                          IndexVector* ov) {
    if (int e = read_index_vector(i, true, iv)) return e;
    if (int e = read_index_vector(o, false, ov)) return e;
    if (iv->n > ov->n) return ERR_INCOMPATIBLE_DIMENSIONS;
    return above_order(*iv, *ov);
}

// Entries that the slot i may write: its own buffer when it owns it, else a
// copy that the slot then owns. Null when out of memory.
double* writable_entries(WorkspaceInfo* ws, ValueDescriptor* i, const IndexVector& iv) {
    if (type_code(i) == SCALAR) return iv.values;
    value_drop_metadata(ws, i);
    if (value_owns_data(i)) return static_cast<double*>(i->data);
    double* copy = alloc_words(static_cast<uint64_t>(iv.n));
    if (!copy) return nullptr;
    if (iv.n) memcpy(copy, iv.values, static_cast<size_t>(iv.n) * sizeof(double));
    set_matrix(i, copy, iv.n, 1, static_cast<uint64_t>(iv.n), 0);
    return copy;
}

// The end of a walk: both arguments go, i becomes the end signal.
void walk_ended(WorkspaceInfo* ws, ValueDescriptor* i, ValueDescriptor* o) {
    value_release(ws, i);
    value_release(ws, o);
    set_end_signal(i);
}

// nextindex and previousindex: steps a copy of i's entries and leaves the
// stepped vector, or the end signal, in i's slot.
int step_index(WorkspaceInfo* ws, ValueDescriptor* args, bool forward) {
    ValueDescriptor* i = &args[0];
    ValueDescriptor* o = &args[1];
    IndexVector iv, ov;
    if (int e = read_index_and_orders(i, o, &iv, &ov)) return e;
    std::vector<double> idx(iv.values, iv.values + iv.n);
    bool stepped = false;
    if (forward) {
        stepped = step_next_index(idx.data(), ov.values, iv.n);
    } else {
        for (int64_t p = iv.n - 1; p >= 0; --p) {
            if (idx[p] > 1) {
                idx[p] -= 1;
                stepped = true;
                break;
            }
            if (idx[p] == 1) {
                idx[p] = ov.values[p];
                continue;
            }
            // Below 1 or NaN: the last index ends the walk, an earlier one
            // stays as it is and passes the carry on.
            if (p == iv.n - 1) break;
        }
    }
    if (!stepped) {
        walk_ended(ws, i, o);
        return 0;
    }
    double* out = writable_entries(ws, i, iv);
    if (!out) return ERR_NO_MEMORY;
    if (iv.n) memcpy(out, idx.data(), static_cast<size_t>(iv.n) * sizeof(double));
    value_release(ws, o);
    return 0;
}

} // namespace

int eval_singleindex(WorkspaceInfo* ws, ValueDescriptor* args) {
    ValueDescriptor* i = &args[0];
    ValueDescriptor* o = &args[1];
    IndexVector iv, ov;
    if (int e = read_index_vector(i, true, &iv)) return e;
    if (int e = read_index_vector(o, false, &ov)) return e;
    if (iv.n != ov.n) return ERR_INCOMPATIBLE_DIMENSIONS;
    if (int e = above_order(iv, ov)) return e;
    double value = 0.0;
    if (iv.n > 0) {
        const int64_t last = iv.n - 1;
        value = iv.values[last] - 1.0;
        double stride = ov.values[last];
        for (int64_t k = last - 1; k >= 0; --k) {
            value += (iv.values[k] - 1.0) * stride;
            stride *= ov.values[k];
        }
    }
    value_release(ws, i);
    value_release(ws, o);
    set_scalar(i, value + 1.0, 0);
    return 0;
}

int eval_arrayindex(WorkspaceInfo* ws, ValueDescriptor* args) {
    ValueDescriptor* first = &args[0];
    ValueDescriptor* orders = &args[1];
    double s;
    if (type_code(first) == SCALAR) {
        s = first->inl.d;
    } else {
        if (first->type & tw::TARGET) return ERR_BAD_EXPRESSION;
        if (type_code(first) != MAT) return ERR_TYPE_MISMATCH;
        if (first->rows != 1 || first->cols != 1 || !first->data) return ERR_NOT_COLUMN;
        s = static_cast<const double*>(first->data)[0];
    }
    IndexVector ov;
    if (int e = read_index_vector(orders, false, &ov)) return e;
    value_drop_metadata(ws, orders);
    if (type_code(orders) == SCALAR || ov.n == 1) {
        value_release(ws, first);
        value_release(ws, orders);
        set_scalar(first, s, 0);
        return 0;
    }
    double product = 1.0;
    for (int64_t k = 0; k < ov.n; ++k) product *= ov.values[k];
    if (s > product) return ERR_INDEX_RANGE;
    double* idx = alloc_words(static_cast<uint64_t>(ov.n));
    if (!idx) return ERR_NO_MEMORY;
    double stride = product;
    for (int64_t k = 0; k < ov.n; ++k) {
        stride /= ov.values[k];
        double c = 1.0;
        if (!(s <= stride)) {
            // The index is the smallest c >= 2 whose c-fold sum of the stride
            // is not below s: found by division and set right by one step,
            // since counting the sum up would take s / stride additions.
            c = std::ceil(s / stride);
            if (!(c >= 2.0)) c = 2.0;
            if (c * stride < s)
                c += 1.0;
            else if (c > 2.0 && (c - 1.0) * stride >= s)
                c -= 1.0;
            s -= (c - 1.0) * stride;
        }
        idx[k] = c;
    }
    value_release(ws, first);
    value_release(ws, orders);
    set_matrix(first, idx, ov.n, 1, static_cast<uint64_t>(ov.n), 0);
    return 0;
}

int eval_nextindex(WorkspaceInfo* ws, ValueDescriptor* args) {
    return step_index(ws, args, true);
}

int eval_previousindex(WorkspaceInfo* ws, ValueDescriptor* args) {
    return step_index(ws, args, false);
}

int eval_walkindex(WorkspaceInfo* ws, ValueDescriptor* args) {
    ValueDescriptor* idx = &args[0];
    ValueDescriptor* orders = &args[1];
    double dim;
    if (int e = read_scalar_argument(&args[2], true, &dim)) return e;
    // Only the first slot stays: the dimension (a 1 x 1 matrix too) is done.
    value_release(ws, &args[2]);
    if (dim == 0 || std::isnan(dim)) return ERR_ZERO_ARGUMENT;
    const double k = std::trunc(std::fabs(dim));
    const int64_t length = type_code(idx) == MAT ? idx->rows : 1;
    if (k > static_cast<double>(length)) return ERR_OUT_OF_RANGE;
    // |dim| below 1 names no index.
    if (k < 1.0) return ERR_ZERO_ARGUMENT;
    IndexVector iv, ov;
    if (int e = read_index_and_orders(idx, orders, &iv, &ov)) return e;
    const int64_t p = static_cast<int64_t>(k) - 1;
    double stepped = iv.values[p];
    if (dim > 0) {
        if (!(ov.values[p] > stepped)) {
            walk_ended(ws, idx, orders);
            return 0;
        }
        stepped += 1;
    } else {
        if (!(stepped > 1)) {
            walk_ended(ws, idx, orders);
            return 0;
        }
        stepped -= 1;
    }
    // The result is always an owned column, a scalar index included.
    if (type_code(idx) == SCALAR) {
        double* one = alloc_words(1);
        if (!one) return ERR_NO_MEMORY;
        one[0] = stepped;
        set_matrix(idx, one, 1, 1, 1, 0);
    } else {
        double* out = writable_entries(ws, idx, iv);
        if (!out) return ERR_NO_MEMORY;
        out[p] = stepped;
    }
    value_release(ws, orders);
    return 0;
}
