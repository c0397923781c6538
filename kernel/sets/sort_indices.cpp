// sortind, sortindc, rankindx, uniqindx, sorthc and sorthcc: one key column
// turned into the row order that sorts it, the rank of every element, or
// one row per distinct key; the last two sort whole rows by one column. The
// keys are sorted in their own (owned) buffer, which becomes the result.
#include <cstdlib>

#include "error_numbers.h"
#include "errors.h"
#include "sets/set_intrinsics.h"
#include "sets/sort_keys.h"
#include "sort_orders.h"

namespace {

// The checks of a key column shared by sortind, sortindc and rankindx: 0
// when x is a real one-column MAT owning its data (metadata dropped).
int prepare_column(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* x) {
    if (x->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    if (type_code(x) != MAT) return ERR_TYPE_OR_ARGS;
    if (x->cols > 1) return ERR_NOT_COLUMN;
    if (x->type & tw::EMPTY) return 0;
    return own_real_keys(ws, ctx, x, true);
}

// Positions 1 .. n (or 0 .. n-1) for the heap sort; null when out of memory.
int64_t* new_positions(int64_t n, int64_t first) {
    auto* p = static_cast<int64_t*>(std::malloc(size_t(n > 0 ? n : 1) * sizeof(int64_t)));
    if (p)
        for (int64_t i = 0; i < n; ++i) p[i] = first + i;
    return p;
}

int sortind_common(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top, bool numeric) {
    if (top <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top];
    if (type_code(x) == SCALAR && !(x->type & tw::TARGET)) {
        value_set_scalar(x, 1.0);
        return top;
    }
    if (int err = prepare_column(ws, ctx, x)) return raise_error(ws, stack, holder, top, err);
    if (x->type & tw::EMPTY) return top;
    auto* keys = static_cast<double*>(x->data);
    const int64_t n = x->rows;
    if (n <= 1) {
        keys[0] = 1.0;
        return top;
    }
    if (numeric) {
        if (int err = sort_index_alloc(keys, n)) return raise_error(ws, stack, holder, top, err);
        return top;
    }
    int64_t* positions = new_positions(n, 1);
    if (!positions) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (heap_sort_order(keys, n, compare_char_key, positions)) {
        for (int64_t i = 0; i < n; ++i) keys[i] = double(positions[i] + 1);
    } else {
        for (int64_t i = 0; i < n; ++i) positions[i] = i + 1;
        heap_sort_with_index(keys, positions, n, compare_char_key);
        for (int64_t i = 0; i < n; ++i) keys[i] = double(positions[i]);
    }
    std::free(positions);
    return top;
}

// The first of two arguments (x, flag) once the flag is read and released;
// null after an error was raised (its result in *status).
ValueDescriptor* keys_and_flag(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                               tbbAddressHash* holder, int top, bool* numeric, int* status) {
    if (top - 1 <= ctx->frame->top || target_among_arguments(stack, top, 2)) {
        *status = raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
        return nullptr;
    }
    ValueDescriptor* x = &stack[top - 1];
    ValueDescriptor* flag = &stack[top];
    if (type_code(x) == SCALAR && !(x->type & tw::TARGET)) {
        value_release(ws, flag);
        value_set_scalar(x, 1.0);
        *status = top - 1;
        return nullptr;
    }
    if (!read_order_flag(flag, numeric)) {
        *status = raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
        return nullptr;
    }
    value_release(ws, flag);
    return x;
}

} // namespace

int intrinsic_sortind(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    return sortind_common(ws, ctx, stack, holder, top, true);
}

int intrinsic_sortindc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    return sortind_common(ws, ctx, stack, holder, top, false);
}

int intrinsic_rankindx(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    bool numeric = true;
    int status = 0;
    ValueDescriptor* x = keys_and_flag(ws, ctx, stack, holder, top, &numeric, &status);
    if (!x) return status;
    if (int err = prepare_column(ws, ctx, x)) return raise_error(ws, stack, holder, top, err);
    if (x->type & tw::EMPTY) return top - 1;
    auto* keys = static_cast<double*>(x->data);
    const int64_t n = x->rows;
    // The order fills the whole array; the heap sort's own way fills it
    // first.
    auto* positions = static_cast<int64_t*>(std::malloc(size_t(n > 0 ? n : 1) * sizeof(int64_t)));
    if (!positions) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const KeyComparator cmp = numeric ? compare_numeric_key : compare_char_key;
    // The order of the places is the order of the positions 0 .. n-1.
    if (!heap_sort_order(keys, n, cmp, positions)) {
        for (int64_t i = 0; i < n; ++i) positions[i] = i;
        heap_sort_with_index(keys, positions, n, cmp);
    }
    ranks_of_order(positions, n, keys);
    std::free(positions);
    return top - 1;
}

int intrinsic_uniqindx(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    bool numeric = true;
    int status = 0;
    ValueDescriptor* x = keys_and_flag(ws, ctx, stack, holder, top, &numeric, &status);
    if (!x) return status;
    if (x->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (type_code(x) != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (x->type & tw::EMPTY) return top - 1;
    // A matrix counts as one column of its elements row by row; a column
    // keeps its metadata.
    const bool one_column = x->cols <= 1;
    if (int err = own_real_keys(ws, ctx, x, !one_column))
        return raise_error(ws, stack, holder, top, err);
    auto* keys = static_cast<double*>(x->data);
    const int64_t n = x->rows * x->cols;
    if (n <= 1) {
        keys[0] = 1.0;
        x->rows = 1;
        x->cols = 1;
        x->count = 1;
        return top - 1;
    }
    int64_t* positions = new_positions(n, 1);
    if (!positions) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    sort_with_index_as_heap(keys, positions, n, numeric ? compare_numeric_key : compare_char_key);
    const int64_t count = first_index_of_runs(keys, positions, n);
    std::free(positions);
    x->rows = count;
    x->cols = 1;
    x->count = uint64_t(count);
    return top - 1;
}

int intrinsic_sorthc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    return sortc_driver(ws, ctx, stack, holder, top, top, 0, 1);
}

int intrinsic_sorthcc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    return sortc_driver(ws, ctx, stack, holder, top, top, 1, 1);
}
