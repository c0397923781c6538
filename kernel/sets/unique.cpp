// unique and union: the sorted distinct elements of a matrix (numbers or
// character elements) or of a string array, and of two columns together.
// Numbers sort through the engine's parallel sort, character elements
// through the record heap sort; both are compacted in place. Texts are made
// distinct through a hash table first, and only the distinct ones sorted.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <vector>

#include "df_metadata.h"
#include "error_numbers.h"
#include "errors.h"
#include "negligible_imag.h"
#include "opcodes.h"
#include "sets/set_intrinsics.h"
#include "sets/sort_keys.h"
#include "sort_orders.h"

namespace {

// Sorts and compacts the n owned elements of v (a MAT) into a count x 1
// column; 0, an error, or -1 when the heap sort posted its own error.
int distinct_column(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* v, int64_t n,
                    bool numeric) {
    auto* values = static_cast<double*>(v->data);
    if (numeric)
        sort_doubles(values, n);
    else if (!heap_sort(ws, ctx, values - 1, n, sizeof(double), compare_char_key))
        return -1;
    const int64_t count = unique_sorted_values(values, n);
    if (count < n) {
        auto* shrunk = static_cast<double*>(std::realloc(values, size_t(count) * sizeof(double)));
        if (!shrunk) return ERR_NO_MEMORY;
        v->data = shrunk;
    }
    v->count = uint64_t(count);
    v->rows = count;
    v->cols = 1;
    return 0;
}

// The distinct texts (up to their first NUL byte) of a string array as a
// new string array in v, sorted by their bytes (unsigned), a text before
// the longer ones it begins: each text is looked up once in an open-address
// table of the distinct ones seen (their numbers, by the text's hash), and
// only the distinct texts are sorted.
int distinct_strings(WorkspaceInfo* ws, ValueDescriptor* v) {
    const int64_t n = v->rows * v->cols;
    if (n <= 0) return 0;
    std::vector<std::string_view> seen;
    std::vector<uint32_t> table;
    try {
        if (n >= int64_t(1) << 31) throw std::bad_alloc();
        size_t slots = 16;
        while (slots < size_t(n) * 2) slots *= 2;
        table.assign(slots, UINT32_MAX);
        const size_t mask = slots - 1;
        const std::hash<std::string_view> hash;
        for (int64_t i = 0; i < n; ++i) {
            const std::string_view text(value_string_ptr_at(v, i));
            for (size_t at = hash(text) & mask;; at = (at + 1) & mask) {
                const uint32_t k = table[at];
                if (k == UINT32_MAX) {
                    table[at] = uint32_t(seen.size());
                    seen.push_back(text);
                    break;
                }
                if (seen[k] == text) break;
            }
        }
        std::vector<uint32_t>().swap(table);
        std::sort(seen.begin(), seen.end());
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
    const uint64_t count = seen.size();
    uint64_t text_bytes = 0;
    for (const std::string_view& t : seen) text_bytes += t.size() + 1;
    const uint64_t words = 2 * count + (text_bytes + 7) / 8;
    auto* data = static_cast<uint64_t*>(std::calloc(words, sizeof(uint64_t)));
    if (!data) return ERR_NO_MEMORY;
    char* area = reinterpret_cast<char*>(data + 2 * count);
    uint64_t offset = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const std::string_view& t = seen[i];
        data[2 * i] = offset;
        data[2 * i + 1] = t.size() + 1;
        std::memcpy(area + offset, t.data(), t.size());
        offset += t.size() + 1;
    }
    value_release(ws, v);
    v->type = STRARRAY | (v->type & tw::KEEP_BIT7);
    v->data = data;
    v->rows = int64_t(count);
    v->cols = 1;
    v->count = words;
    v->inl = ValueInline{};
    return 0;
}

// raise_error for the result of distinct_column.
int raise_distinct_error(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top,
                         int err) {
    if (err > 0) return raise_error(ws, stack, holder, top, err);
    raise_error(ws, stack, holder, top, 0);
    return ERROR_ALREADY_POSTED;
}

} // namespace

int intrinsic_unique(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    const int nargs = count_marked_args(1, 2, UNIQUE, ctx->frame->top, stack, top);
    if (nargs < 0) {
        report_arg_count_error(1, 2, UNIQUE, ws, stack, top);
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    }
    const int marker = top - nargs;
    bool numeric = true;
    if (nargs == 2) {
        if (!read_order_flag(&stack[top], &numeric))
            return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
        value_release(ws, &stack[top]);
    }
    // x moves down into the marker's slot, which becomes the result.
    stack[marker] = stack[marker + 1];
    stack[marker + 1].type = tw::SCALAR_WORD;
    ValueDescriptor* x = &stack[marker];
    const int res_top = marker;
    switch (type_code(x)) {
    case SCALAR:
    case STRING:
        return marker;
    case MAT: {
        if (x->type & tw::EMPTY) return marker;
        if (value_is_complex(x) && !drop_negligible_imag(ctx, x))
            return raise_error(ws, stack, holder, res_top, ERR_COMPLEX);
        const int64_t n = x->rows * x->cols;
        if (n == 1) {
            const double only = *static_cast<const double*>(x->data);
            value_release(ws, x);
            value_set_scalar(x, only);
            return marker;
        }
        if (x->cols > 1 && value_is_dataframe(x)) {
            value_drop_metadata(ws, x);
            x->inl = ValueInline{};
        }
        if (int err = own_real_keys(ws, ctx, x, false))
            return raise_error(ws, stack, holder, res_top, err);
        if (int err = distinct_column(ws, ctx, x, n, numeric))
            return raise_distinct_error(ws, stack, holder, res_top, err);
        return marker;
    }
    case STRARRAY:
        if (int err = distinct_strings(ws, x)) return raise_error(ws, stack, holder, res_top, err);
        return marker;
    default:
        return raise_error(ws, stack, holder, res_top, ERR_TYPE_OR_ARGS);
    }
}

namespace {

// A scalar becomes a 1x1 MAT; then the checks of one union operand.
int union_operand(ExecContext* ctx, ValueDescriptor* v) {
    if (type_code(v) == SCALAR) {
        if (int err = value_scalar_to_matrix(v)) return err;
    }
    if (type_code(v) != MAT) return ERR_TYPE_OR_ARGS;
    if (v->cols > 1) return ERR_NOT_COLUMN;
    if (value_is_complex(v) && !drop_negligible_imag(ctx, v)) return ERR_COMPLEX;
    return 0;
}

} // namespace

int intrinsic_union(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    if (top - 2 <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v1 = &stack[top - 2];
    ValueDescriptor* v2 = &stack[top - 1];
    bool numeric = true;
    if (!read_order_flag(&stack[top], &numeric))
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    value_release(ws, &stack[top]);
    const int rest = top - 1;
    if (v1->type & tw::TARGET) return raise_error(ws, stack, holder, rest, ERR_BAD_EXPRESSION);
    if (int err = union_operand(ctx, v1)) return raise_error(ws, stack, holder, rest, err);
    if (int err = union_operand(ctx, v2)) return raise_error(ws, stack, holder, rest, err);
    if (value_is_dataframe(v1)) {
        value_drop_metadata(ws, v1);
        v1->inl = ValueInline{};
    }
    if (value_is_dataframe(v2)) {
        value_drop_metadata(ws, v2);
        v2->inl = ValueInline{};
    }
    // The empty matrix adds no element.
    if (v2->type & tw::EMPTY) {
        value_release(ws, v2);
        v2->type = tw::SCALAR_WORD;
        if (v1->type & tw::EMPTY) return top - 2;
        if (int err = own_real_keys(ws, ctx, v1, false))
            return raise_error(ws, stack, holder, rest, err);
        if (int err = distinct_column(ws, ctx, v1, v1->rows, numeric))
            return raise_distinct_error(ws, stack, holder, top - 2, err);
        return top - 2;
    }
    if (v1->type & tw::EMPTY) {
        value_release(ws, v1);
        stack[top - 2] = *v2;
        v2->type = tw::SCALAR_WORD;
        if (int err = own_real_keys(ws, ctx, v1, false))
            return raise_error(ws, stack, holder, rest, err);
        if (int err = distinct_column(ws, ctx, v1, v1->rows, numeric))
            return raise_distinct_error(ws, stack, holder, top - 2, err);
        return top - 2;
    }
    const int64_t n1 = v1->rows, n2 = v2->rows, n = n1 + n2;
    // One buffer of both columns: an owned one enlarged in place (the larger
    // when both are owned), else a new one.
    ValueDescriptor* grow = nullptr;
    if (value_owns_data(v1) && value_owns_data(v2))
        grow = n1 >= n2 ? v1 : v2;
    else if (value_owns_data(v1))
        grow = v1;
    else if (value_owns_data(v2))
        grow = v2;
    double* buffer;
    if (grow) {
        buffer = static_cast<double*>(std::realloc(grow->data, size_t(n) * sizeof(double)));
        if (!buffer) return raise_error(ws, stack, holder, rest, ERR_NO_MEMORY);
        grow->data = buffer;
        grow->count = uint64_t(n);
        if (grow == v2) std::memmove(buffer + n1, buffer, size_t(n2) * sizeof(double));
        if (grow != v1) std::memcpy(buffer, v1->data, size_t(n1) * sizeof(double));
        if (grow != v2) std::memcpy(buffer + n1, v2->data, size_t(n2) * sizeof(double));
    } else {
        buffer = static_cast<double*>(std::malloc(size_t(n) * sizeof(double)));
        if (!buffer) return raise_error(ws, stack, holder, rest, ERR_NO_MEMORY);
        std::memcpy(buffer, v1->data, size_t(n1) * sizeof(double));
        std::memcpy(buffer + n1, v2->data, size_t(n2) * sizeof(double));
    }
    // v1's slot takes the buffer; the other operand's own data is freed.
    if (grow != v1) value_release(ws, v1);
    if (grow != v2)
        value_release(ws, v2);
    else
        v2->type |= tw::NOT_OWNED;
    value_set_matrix(v1, buffer, n, 1);
    v2->type = tw::SCALAR_WORD;
    if (int err = distinct_column(ws, ctx, v1, n, numeric))
        return raise_distinct_error(ws, stack, holder, top - 2, err);
    return top - 2;
}
