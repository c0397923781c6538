// trim and trimr (x, t, b): x without its first t and its last b rows, for
// matrices (real or complex, dataframes keeping their metadata) and string
// arrays.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "error_numbers.h"
#include "errors.h"
#include "sets/set_intrinsics.h"

namespace {

// The kept rows of a matrix; 0 or 30 (x unchanged).
int trim_matrix(ValueDescriptor* x, int64_t t, int64_t kept) {
    const int64_t c = x->cols, n = x->rows;
    const bool complex = value_is_complex(x);
    // The sizes count doubles, not rows: 3 kept rows of 2 columns make a block of 6, and 12 words
    // when an imaginary part follows.
    const uint64_t block = uint64_t(kept * c);
    const uint64_t words = complex ? 2 * block : block;
    auto* src = static_cast<double*>(x->data);
    // Rows lie one after another, so the kept ones are a single contiguous range starting at t *
    // c. The imaginary part begins after all n * c real elements, trimmed rows included.
    const double* re = src + t * c;
    const double* im = src + n * c + t * c;
    if (!value_owns_data(x)) {
        auto* out = static_cast<double*>(std::malloc(size_t(words ? words : 1) * sizeof(double)));
        if (!out) return ERR_NO_MEMORY;
        copy_doubles(out, re, block);
        if (complex) copy_doubles(out + block, im, block);
        x->data = out;
        x->type &= ~tw::NOT_OWNED;
    } else {
        // The real block must move first. With 5 rows, 1 column and 3 kept from t = 1, the
        // imaginary part lands on elements 3 to 5, and element 3 still holds a kept real value
        // until this copy is done.
        copy_doubles(src, re, block);
        if (complex) copy_doubles(src + block, im, block);
        auto* shrunk =
            static_cast<double*>(std::realloc(src, size_t(words ? words : 1) * sizeof(double)));
        if (!shrunk) return ERR_NO_MEMORY;
        x->data = shrunk;
    }
    x->count = words;
    return 0;
}

// The kept rows of a string array, repacked; 0 or 30 (x unchanged).
int trim_strings(WorkspaceInfo* ws, ValueDescriptor* x, int64_t t, int64_t kept) {
    const int64_t c = x->cols, n = x->rows * c;
    const auto* entries = static_cast<const StringArrayEntry*>(x->data);
    // Here n counts elements, not rows: the text starts behind the table of 16-byte entries, and
    // entry offsets are relative to that start.
    const char* area = static_cast<const char*>(x->data) + 16 * n;
    const int64_t first = t * c, count = kept * c;
    uint64_t text_bytes = 0;
    for (int64_t i = 0; i < count; ++i) text_bytes += entries[first + i].size;
    const uint64_t words = 2 * uint64_t(count) + words_for_bytes(text_bytes);
    auto* out = static_cast<uint64_t*>(std::calloc(size_t(words), sizeof(uint64_t)));
    if (!out) return ERR_NO_MEMORY;
    auto* new_entries = reinterpret_cast<StringArrayEntry*>(out);
    char* new_area = reinterpret_cast<char*>(out + 2 * count);
    uint64_t offset = 0;
    for (int64_t i = 0; i < count; ++i) {
        const StringArrayEntry& e = entries[first + i];
        // Offsets are rebuilt from the running total, so kept strings of 3, 5 and 2 bytes get
        // offsets 0, 3 and 8 wherever they lay before.
        std::memcpy(new_area + offset, area + e.offset, e.size);
        new_entries[i] = {offset, e.size};
        offset += e.size;
    }
    const uint32_t type = x->type;
    // The old block can go only now that its text has been copied; a borrowed one is left alone.
    if (value_owns_data(x)) value_free_data(ws, x, 0);
    x->type = type & ~tw::NOT_OWNED;
    x->data = out;
    x->count = words;
    return 0;
}

} // namespace

int intrinsic_trim(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    if (top - 2 <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    for (int i = top - 2; i <= top; ++i)
        if (stack[i].type & tw::TARGET)
            return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 2];
    int bad = 0;
    const double bv = value_get_scalar(&stack[top], &bad);
    if (bad) return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    const double tv = value_get_scalar(&stack[top - 1], &bad);
    if (bad) return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    // Halves round away from zero, so 1.5 trims 2 rows, while -0.4 becomes 0 and passes the sign
    // test.
    const int64_t b = truncate_to_int64(std::round(bv)), t = truncate_to_int64(std::round(tv));
    if (t < 0 || b < 0) return raise_error(ws, stack, holder, top, ERR_NEGATIVE_TRIM);
    const uint32_t type = type_code(x);
    if (type == SCALAR || type == STRING) {
        if (t != 0 || b != 0) return raise_error(ws, stack, holder, top, ERR_TRIM_TOO_MUCH);
    } else if (type != MAT && type != STRARRAY) {
        return raise_error(ws, stack, holder, top, ERR_INVALID_ARGUMENT);
    } else if (t != 0 || b != 0) {
        const int64_t n = x->rows;
        // Comparing b with n - t avoids the sum t + b, which could overflow. At least one row
        // always stays: of 5 rows with t = 2, b = 2 keeps one and b = 3 is refused.
        if (t >= n || b >= n - t) return raise_error(ws, stack, holder, top, ERR_TRIM_TOO_MUCH);
        const int64_t kept = n - t - b;
        const int err = type == MAT ? trim_matrix(x, t, kept) : trim_strings(ws, x, t, kept);
        if (err) return raise_error(ws, stack, holder, top, err);
        // The row count changes only after the helpers, which need the old one to find the
        // imaginary part or the text area.
        x->rows = kept;
    }
    value_release(ws, &stack[top - 1]);
    value_release(ws, &stack[top]);
    return top - 2;
}
