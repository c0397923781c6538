// upper and lower: the 26 ASCII letters of strings, string arrays and
// character matrices converted in place (every byte of a matrix, whatever
// it holds), and the category labels of a dataframe.
#include <cstdlib>
#include <cstring>

#include "df_convert.h"
#include "df_metadata.h"
#include "error_numbers.h"
#include "errors.h"
#include "sets/set_intrinsics.h"

namespace {

// Works on a length and not up to a terminator, so zero bytes inside a matrix do not stop it.
// Upper and lower case letters differ by 0x20 in ASCII: 'a' is 0x61 and 'A' is 0x41. Bytes from
// 0x80 up are left as they are.
template <bool Upper> inline void convert(char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (Upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z'))
            p[i] = static_cast<char>(Upper ? c - 0x20 : c + 0x20);
    }
}

// The copy comes from malloc and belongs to the caller; null means that memory ran out. The n + 1
// bytes include the terminator.
template <bool Upper> char* converted_copy(const char* text) {
    const size_t n = std::strlen(text);
    auto* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, text, n + 1);
    convert<Upper>(copy, n);
    return copy;
}

// Gives converted_copy the signature that category_string_op takes; the second parameter is not
// used.
template <bool Upper> char* label_copy(const char* label, void*) {
    return converted_copy<Upper>(label);
}

template <bool Upper>
int letter_case(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
                int top) {
    if (top <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top];
    if (type_code(x) == SCALAR) {
        // The eight bytes of a scalar lie in the descriptor itself and are treated as characters,
        // so there is no data block to copy first.
        convert<Upper>(reinterpret_cast<char*>(&x->inl), 8);
        return top;
    }
    if (x->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const uint32_t type = type_code(x);
    // Has to come before the general matrix case, which would convert the bytes of the numbers
    // instead of the labels.
    if (type == MAT && value_is_dataframe(x)) {
        if (int err = category_string_op(ws, x, label_copy<Upper>, nullptr))
            return raise_error(ws, stack, holder, top, err);
        return top;
    }
    if (type != STRING && type != STRARRAY && type != MAT)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    // Data that this value does not own must not be changed in place, so it gets a copy of its own
    // first. count is in units of 8 bytes. Clearing the flag records that the value now owns the
    // block.
    if (!value_owns_data(x)) {
        void* copy = memdup(x->data, size_t(x->count) * 8);
        // A null copy is an error only if there was something to copy.
        if (!copy && x->count) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        x->data = copy;
        x->type &= ~tw::NOT_OWNED;
    }
    if (type == MAT) {
        // A complex element takes two words: a complex 2 x 3 matrix has 12 words, or 96 bytes.
        const uint64_t words =
            uint64_t(x->rows) * uint64_t(x->cols) * (value_is_complex(x) ? 2 : 1);
        convert<Upper>(static_cast<char*>(x->data), size_t(words) * 8);
    } else if (type == STRING) {
        convert<Upper>(static_cast<char*>(x->data), std::strlen(static_cast<char*>(x->data)));
    } else {
        const int64_t n = x->rows * x->cols;
        auto* entries = static_cast<StringArrayEntry*>(x->data);
        // The characters follow the table of 16-byte entries, so with 3 entries they begin at byte
        // 48; offsets count from there. An entry's size includes the terminator, which is left out
        // of the conversion, and an entry of size 0 is skipped because size - 1 would not be a
        // length.
        char* area = static_cast<char*>(x->data) + 16 * n;
        for (int64_t i = 0; i < n; ++i)
            if (entries[i].size > 0) convert<Upper>(area + entries[i].offset, entries[i].size - 1);
    }
    return top;
}

} // namespace

// The caller has to release the result with free and to check it for null.
char* string_upper_copy(const char* text) {
    return converted_copy<true>(text);
}
char* string_lower_copy(const char* text) {
    return converted_copy<false>(text);
}

int intrinsic_upper(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    return letter_case<true>(ws, ctx, stack, holder, top);
}

int intrinsic_lower(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    return letter_case<false>(ws, ctx, stack, holder, top);
}
