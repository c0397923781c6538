// reshape and its worker __reshape: a value given new dimensions r x c in
// row-major order, its elements recycled from the start when the new shape
// holds more of them, the first ones kept when it holds fewer. Matrices (real
// and complex), strings, string arrays and structure arrays.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "construction.h"
#include "df_metadata.h"
#include "errors.h"
#include "opcodes.h"
#include "strucsup.h"

namespace {

// A dimension rounded half away from zero; NaN gives the most negative integer.
int64_t dimension_of(double x) {
    return truncate_to_int64(std::round(x));
}

// The element count a missing dimension is inferred from.
int64_t element_count(const ValueDescriptor* x) {
    if (type_code(x) == SCALAR) return 1;
    return x->rows * x->cols;
}

// out[0 .. m) from src[0 .. n), repeated from the start when m > n.
void recycle(const double* src, uint64_t n, double* out, uint64_t m) {
    const uint64_t first = n < m ? n : m;
    std::memcpy(out, src, first * sizeof(double));
    for (uint64_t done = first; done < m;) {
        const uint64_t piece = done < m - done ? done : m - done;
        std::memcpy(out + done, out, piece * sizeof(double));
        done += piece;
    }
}

int reshape_matrix(WorkspaceInfo* ws, ValueDescriptor* x, int64_t r, int64_t c) {
    if (x->cols != c) value_drop_metadata(ws, x);
    const uint64_t n = uint64_t(x->rows * x->cols), m = uint64_t(r) * uint64_t(c);
    if (m != n) {
        const bool complex = value_is_complex(x);
        const uint64_t words = complex ? 2 * m : m;
        auto* out = static_cast<double*>(std::malloc(words * sizeof(double)));
        if (!out) return ERR_NO_MEMORY;
        const auto* src = static_cast<const double*>(x->data);
        recycle(src, n, out, m);
        if (complex) recycle(src + n, n, out + m, m);
        if (value_owns_data(x)) std::free(x->data);
        x->type &= ~tw::NOT_OWNED;
        x->data = out;
        x->count = words;
    }
    x->rows = r;
    x->cols = c;
    return 0;
}

// A fresh owned block of `bytes` rounded up to whole words, its last word zeroed.
char* new_text_block(uint64_t bytes) {
    const uint64_t words = words_for_bytes(bytes);
    auto* p = static_cast<char*>(std::malloc((words ? words : 1) * 8));
    if (p && words) std::memset(p + (words - 1) * 8, 0, 8);
    return p;
}

void adopt_block(ValueDescriptor* x, void* block, uint64_t bytes) {
    if (value_owns_data(x)) std::free(x->data);
    x->type &= ~tw::NOT_OWNED;
    x->data = block;
    x->count = words_for_bytes(bytes);
}

int reshape_string(ValueDescriptor* x, int64_t r, int64_t c) {
    const uint64_t n = uint64_t(r) * uint64_t(c), size = uint64_t(x->cols);
    const uint64_t bytes = n * sizeof(StringArrayEntry) + n * size;
    char* block = new_text_block(bytes);
    if (!block) return ERR_NO_MEMORY;
    auto* entries = reinterpret_cast<StringArrayEntry*>(block);
    char* text = block + n * sizeof(StringArrayEntry);
    for (uint64_t i = 0; i < n; ++i) {
        entries[i] = {i * size, size};
        std::memcpy(text + i * size, x->data, size);
    }
    adopt_block(x, block, bytes);
    x->type = (x->type & ~tw::TYPE_MASK) | STRARRAY;
    return 0;
}

int reshape_strarray(ValueDescriptor* x, int64_t r, int64_t c) {
    const uint64_t m = uint64_t(x->rows * x->cols), n = uint64_t(r) * uint64_t(c);
    if (n == m) return 0;
    const auto* entries = static_cast<const StringArrayEntry*>(x->data);
    const char* text = static_cast<const char*>(x->data) + m * sizeof(StringArrayEntry);
    if (n == 1) {
        const uint64_t size = entries[0].size;
        char* block = new_text_block(size);
        if (!block) return ERR_NO_MEMORY;
        std::memcpy(block, text + entries[0].offset, size);
        adopt_block(x, block, size);
        x->type = (x->type & ~tw::TYPE_MASK) | STRING;
        x->rows = 1;
        x->cols = int64_t(size);
        return 1;
    }
    // The new entries and texts in element order: element i is old element i mod m.
    uint64_t text_bytes = 0;
    for (uint64_t i = 0; i < n; ++i) text_bytes += entries[i % m].size;
    const uint64_t bytes = n * sizeof(StringArrayEntry) + text_bytes;
    char* block = new_text_block(bytes);
    if (!block) return ERR_NO_MEMORY;
    auto* out = reinterpret_cast<StringArrayEntry*>(block);
    char* out_text = block + n * sizeof(StringArrayEntry);
    uint64_t offset = 0;
    for (uint64_t i = 0; i < n; ++i) {
        const StringArrayEntry& e = entries[i % m];
        out[i] = {offset, e.size};
        std::memcpy(out_text + offset, text + e.offset, e.size);
        offset += e.size;
    }
    adopt_block(x, block, bytes);
    return 0;
}

int reshape_struct(WorkspaceInfo* ws, ValueDescriptor* x, int64_t r, int64_t c) {
    const uint64_t n = uint64_t(x->rows * x->cols), m = uint64_t(r) * uint64_t(c);
    const uint64_t k = x->inl.st.members > 0 ? uint64_t(x->inl.st.members) : 0;
    if (m != n && k) {
        auto* old = static_cast<StructMemberSlot*>(x->data);
        const bool owned = value_owns_data(x);
        if (owned && m < n) {
            struct_members_free(ws, old + m * k, int64_t((n - m) * k));
            auto* kept =
                static_cast<StructMemberSlot*>(std::realloc(old, m * k * sizeof(StructMemberSlot)));
            if (kept) x->data = kept;
        } else {
            auto* out =
                static_cast<StructMemberSlot*>(std::malloc(m * k * sizeof(StructMemberSlot)));
            if (!out) return ERR_NO_MEMORY;
            for (uint64_t e = 0; e < m; ++e)
                std::memcpy(out + e * k, old + (e % n) * k, k * sizeof(StructMemberSlot));
            // An owned array keeps its first n elements' data; every element
            // added, and a borrowed array's every element, gets its own copy.
            const uint64_t from = owned ? n : 0;
            if (struct_members_copy(ws, out + from * k, int64_t((m - from) * k))) {
                std::free(out);
                return ERR_NO_MEMORY;
            }
            if (owned) std::free(old);
            x->data = out;
            x->type &= ~tw::NOT_OWNED;
        }
        x->count = m * k * STRUCT_SLOT_WORDS;
    }
    x->rows = r;
    x->cols = c;
    return 0;
}

} // namespace

int reshape_value(WorkspaceInfo* ws, ValueDescriptor* x, int64_t r, int64_t c) {
    switch (type_code(x)) {
    case SCALAR:
        if (r * c == 1) return 0;
        if (value_scalar_to_matrix(x)) return ERR_NO_MEMORY;
        return reshape_matrix(ws, x, r, c);
    case MAT:
        return reshape_matrix(ws, x, r, c);
    case STRING:
        // A string kept as a string keeps its byte count in cols.
        if (r * c == 1) return 0;
        if (int err = reshape_string(x, r, c)) return err;
        break;
    case STRARRAY: {
        const int rc = reshape_strarray(x, r, c);
        if (rc == 1) return 0;
        if (rc) return rc;
        break;
    }
    case GSTRUCT:
        return reshape_struct(ws, x, r, c);
    default:
        return ERR_TYPE_MISMATCH;
    }
    x->rows = r;
    x->cols = c;
    return 0;
}

int intrinsic_reshape_to(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top) {
    if (ctx->frame->top + 3 > top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    for (int i = top - 2; i <= top; ++i)
        if (stack[i].type & tw::TARGET)
            return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    int bad_rows = 0, bad_cols = 0;
    const double rows = value_get_scalar(&stack[top - 1], &bad_rows);
    const double cols = value_get_scalar(&stack[top], &bad_cols);
    if (bad_rows || bad_cols) return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    int64_t r = dimension_of(rows), c = dimension_of(cols);
    ValueDescriptor* x = &stack[top - 2];
    const int64_t n = element_count(x);
    if (r < 1 && c >= 1)
        r = n / c;
    else if (r >= 1 && c < 1)
        c = n / r;
    if (r < 1 || c < 1) return raise_error(ws, stack, holder, top, ERR_NOT_POSITIVE);
    uint64_t m;
    if (__builtin_mul_overflow(uint64_t(r), uint64_t(c), &m) || m > (uint64_t{1} << 53))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    value_release(ws, &stack[top - 1]);
    value_release(ws, &stack[top]);
    if (int err = reshape_value(ws, x, r, c)) return raise_error(ws, stack, holder, top - 2, err);
    return top - 2;
}

int intrinsic_reshape(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    const int floor = ctx->frame->top;
    if (floor + 2 >= top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const int k = count_marked_args(2, 3, RESHAPE, floor, stack, top);
    if (k < 0) {
        report_arg_count_error(2, 3, RESHAPE, ws, stack, top);
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    }
    const int marker = top - k;
    for (int i = marker; i <= top; ++i)
        if (stack[i].type & tw::TARGET)
            return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    for (int i = marker; i < top; ++i) stack[i] = stack[i + 1];
    --top;
    if (k == 2) {
        ++top;
        value_set_scalar(&stack[top], 1.0);
    }
    return intrinsic_reshape_to(ws, ctx, stack, holder, top);
}
