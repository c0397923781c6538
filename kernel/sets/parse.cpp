// parse(str, delim): the tokens of a line of text as character cells of at
// most 8 characters, in the order of the text, without the tokens that match
// a delimiter (case-blind). Tokens are numbers, names, a lone '.', and runs of
// other characters; only the blank separates them.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "df_metadata.h"
#include "error_numbers.h"
#include "errors.h"
#include "negligible_imag.h"
#include "opcodes.h"
#include "sets/set_intrinsics.h"

namespace {

// A character cell is stored in the 8 bytes of one double.
constexpr int kCell = 8;
constexpr uint64_t kNoTokenBits = 0x7FFFFFFF0000003Cull; // the missing value of code 60

// Plain ranges are used instead of the C library's classes, so the token rules do not change with
// the locale.
bool digit(char c) {
    return c >= '0' && c <= '9';
}
bool letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool name_start(char c) {
    return letter(c) || c == '_';
}

// The length of the token that starts at s[0] (not a blank, not the end).
size_t token_length(const char* s) {
    size_t n = 1;
    const char c = s[0];
    // Looking at s[1] is within the text because s[0] is not its end. Once begun, a number takes
    // any mix of digits and the listed signs and letters: "1.5e-3" is one token, and "3days"
    // splits into "3d" and "ays". The test of s[n] before strchr matters, as strchr also finds the
    // terminating zero.
    if (digit(c) || ((c == '.' || c == '+' || c == '-') && digit(s[1]))) {
        while (s[n] && (digit(s[n]) || std::strchr(".-+eEdD", s[n]))) ++n;
    } else if (name_start(c) || (c == '.' && name_start(s[1]))) {
        while (s[n] && (letter(s[n]) || digit(s[n]) || s[n] == '_')) ++n;
    } else if (c == '.' && (s[1] == ' ' || s[1] == 0)) {
        return 1;
    } else {
        while (s[n] && !letter(s[n]) && !digit(s[n]) && s[n] != '_' && s[n] != ' ') ++n;
    }
    // At least 1, which keeps the caller's loop moving. A run of other characters ends at a
    // letter, digit, underscore or blank, so "x>=10" gives "x", ">=" and "10".
    return n;
}

bool matches(const char* token, size_t n, const double* delims, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        char cell[kCell];
        std::memcpy(cell, &delims[i], kCell);
        // A full cell has no terminating zero, hence the bounded length. The lengths must agree,
        // so the delimiter "," does not match the token ",,", and an empty cell matches nothing.
        if (strnlen(cell, kCell) == n && strncasecmp(cell, token, n) == 0) return true;
    }
    return false;
}

} // namespace

int intrinsic_parse(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    if (top - 1 <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* str = &stack[top - 1];
    ValueDescriptor* delim = &stack[top];
    if (str->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (type_code(str) != STRING && type_code(str) != MAT && type_code(str) != SCALAR)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (type_code(delim) == STRING) {
        if (int err = value_string_to_char_matrix(delim))
            return raise_error(ws, stack, holder, top, err);
    } else if (type_code(delim) != SCALAR && type_code(delim) != MAT) {
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    if (value_is_complex(delim) && !drop_negligible_imag(ctx, delim))
        return raise_error(ws, stack, holder, top, ERR_COMPLEX);
    value_drop_metadata(ws, str);
    value_drop_metadata(ws, delim);
    // The text: a string's bytes, or the first character cell of a matrix.
    std::string text;
    if (type_code(str) == STRING) {
        if (const char* t = value_string_ptr(str)) text = t;
    } else {
        const double* cell =
            type_code(str) == SCALAR ? &str->inl.d : static_cast<const double*>(str->data);
        if (cell && !(str->type & tw::EMPTY)) {
            char bytes[kCell];
            std::memcpy(bytes, cell, kCell);
            // The bytes are taken up to the first zero, or all 8 when the cell is full.
            text.assign(bytes, strnlen(bytes, kCell));
        }
    }
    // This points into the delimiter's slot or its data, so the slot may be released only after
    // the last token has been compared.
    const double* delims =
        type_code(delim) == SCALAR ? &delim->inl.d : static_cast<const double*>(delim->data);
    const int64_t ndelims = type_code(delim) == SCALAR             ? 1
                            : (delim->type & tw::EMPTY) || !delims ? 0
                                                                   : delim->rows * delim->cols;
    // Every token takes at least one character, so there can be no more tokens than characters.
    // The extra element keeps the size above zero for an empty text.
    auto* out = static_cast<double*>(std::malloc((text.size() + 1) * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    int64_t count = 0;
    const char* s = text.c_str();
    for (size_t i = 0; s[i];) {
        if (s[i] == ' ') {
            ++i;
            continue;
        }
        const size_t n = token_length(s + i);
        // The length is checked before the delimiters, so a run of nine commas fails even if it
        // would have been dropped. The position reported counts from 1.
        if (n > size_t(kCell)) {
            std::free(out);
            return report_arg_errorf(ctx, PARSE, nullptr, 2, 0, stack, holder, top,
                                     ERR_PARSING_STRING, "Token too long at index %1.0f",
                                     double(i + 1));
        }
        if (!matches(s + i, n, delims, ndelims)) {
            // The cell starts as zeros, so a shorter token is padded; one of 8 characters fills it
            // without a terminator.
            char cell[kCell] = {};
            std::memcpy(cell, s + i, n);
            std::memcpy(&out[count++], cell, kCell);
        }
        i += n;
    }
    value_release(ws, delim);
    value_release(ws, str);
    // The shape follows the count: no token gives a scalar missing value, one gives a scalar cell,
    // and more give a column.
    if (count == 0) {
        std::free(out);
        double x;
        std::memcpy(&x, &kNoTokenBits, sizeof x);
        value_set_scalar(str, x);
    } else if (count == 1) {
        value_set_scalar(str, out[0]);
        std::free(out);
    } else {
        // A failed shrink leaves out valid at its larger size, so the result is still returned.
        if (auto* shrunk = static_cast<double*>(std::realloc(out, size_t(count) * sizeof(double))))
            out = shrunk;
        value_set_matrix(str, out, count, 1);
    }
    return top - 1;
}
