// strsect, strtrunc, strtruncpad and strlen: substrings by start and length,
// texts cut or padded to a width, and text lengths, over strings, string
// arrays and character values, and over the labels of dataframes' string
// and category columns. Lengths count bytes, zero bytes included.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "df_convert.h"
#include "df_metadata.h"
#include "errors.h"
#include "opcodes.h"
#include "strings/formatter.h"
#include "strings/strings_handlers.h"
#include "strings/text_values.h"

namespace {

using strs::Text;

// The substring of a text of length L from 0-based start s, n bytes (n < 0:
// the rest). A negative start counts from the end; one before the first
// byte names the first byte.
// A start or a length beyond any text's size cuts the same as the largest
// one: the numbers are brought into that range first, so that the position
// arithmetic cannot overflow. A NaN stands at if_nan.
constexpr double TEXT_POSITION_LIMIT = 4503599627370496.0; // 2^52, beyond any text
double text_position(double x, double if_nan) {
    return std::isnan(x) ? if_nan
                         : std::fmin(std::fmax(x, -TEXT_POSITION_LIMIT), TEXT_POSITION_LIMIT);
}

Text substring(Text t, int64_t s, int64_t n) {
    const int64_t L = int64_t(t.n);
    if (s < 0) s = std::max<int64_t>(s + L, -1) + 1;
    if (n == 0 || s >= L) return Text{};
    if (n < 0 || s + n > L || s + n < s) n = L - s;
    return Text{t.p + s, uint64_t(n)};
}

// strsect's 0-based start and byte count from its 1-based position and
// length arguments.
// (A whole number within the limit is its own rounding: the common
// position and length take no call of the library's round.)
int64_t section_start(double start) {
    if (start > -TEXT_POSITION_LIMIT && start < TEXT_POSITION_LIMIT &&
        start == double(int64_t(start)))
        return int64_t(start) - 1;
    return strs::round_to_int64(text_position(start, -TEXT_POSITION_LIMIT)) - 1;
}
int64_t section_length(double length) {
    if (length > -TEXT_POSITION_LIMIT && length < TEXT_POSITION_LIMIT &&
        length == double(int64_t(length)))
        return int64_t(length);
    return strs::round_to_int64(text_position(length, -1));
}

// A new heap copy of n bytes of p; null when out of memory.
char* label_copy(const char* p, size_t n, size_t pad_to) {
    const size_t total = std::max(n, pad_to);
    auto* out = static_cast<char*>(std::malloc(total + 1));
    if (!out) return nullptr;
    std::memcpy(out, p, n);
    std::memset(out + n, ' ', total - n);
    out[total] = 0;
    return out;
}

// The label functions of category_string_op: a substring (0-based start and
// length as the arrays take them), a cut to a width, a cut or blank padding
// to exactly a width.
struct SubstringArgs {
    int64_t start;
    int64_t length;
};

char* label_substring(const char* label, void* args) {
    const auto* a = static_cast<const SubstringArgs*>(args);
    const Text r = substring(Text{label, std::strlen(label)}, a->start, a->length);
    return label_copy(r.p ? r.p : "", r.n, 0);
}

char* label_truncate(const char* label, void* args) {
    const uint64_t w = *static_cast<const uint64_t*>(args);
    const size_t n = std::strlen(label);
    return label_copy(label, n < w ? n : size_t(w), 0);
}

char* label_truncate_pad(const char* label, void* args) {
    const uint64_t w = *static_cast<const uint64_t*>(args);
    const size_t n = std::strlen(label);
    return label_copy(label, n < w ? n : size_t(w), size_t(w));
}

bool any_target(const ValueDescriptor* stack, int first, int last) {
    for (int i = first; i <= last; ++i)
        if (stack[i].type & tw::TARGET) return true;
    return false;
}

// Every element of a string array cut (pad false) or brought to exactly
// (pad true) the width of its column.
int truncate_elements(WorkspaceInfo* ws, ValueDescriptor* sa, const std::vector<uint64_t>& widths,
                      bool pad) {
    const int64_t n = sa->rows * sa->cols;
    std::vector<std::string> out;
    out.reserve(size_t(n));
    for (int64_t k = 0; k < n; ++k) {
        Text t;
        strs::text_at(sa, k, &t);
        const uint64_t w = widths.size() == 1 ? widths[0] : widths[size_t(k % sa->cols)];
        std::string e(t.p, t.n < w ? t.n : w);
        if (pad && e.size() < w) e.append(w - e.size(), ' ');
        out.push_back(std::move(e));
    }
    return strs::store_strarray(ws, sa, sa->rows, sa->cols, out);
}

int truncate_handler(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top, bool pad) {
    if (top - ctx->frame->top < 2) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* sa = &stack[top - 1];
    ValueDescriptor* maxlen = &stack[top];
    if (type_code(sa) == SCALAR) return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    if (sa->type & tw::TARGET) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    if (value_is_dataframe(sa)) {
        // Labels are cut to the rounded width.
        if (maxlen->type & tw::TARGET) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
        double x = 0;
        if (!strs::single_number(maxlen, &x))
            return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
        const int64_t r = strs::round_to_int64(x);
        if (pad && r < 0) return raise_error(ws, stack, hash, top, ERR_OUT_OF_RANGE);
        uint64_t width = uint64_t(r);
        if (int rc = category_string_op(ws, sa, pad ? label_truncate_pad : label_truncate, &width))
            return raise_error(ws, stack, hash, top, rc);
        value_release_typed(ws, maxlen);
        return top - 1;
    }
    if (type_code(sa) == STRING)
        if (int rc = value_string_to_strarray(sa)) return raise_error(ws, stack, hash, top, rc);
    if (type_code(sa) != STRARRAY) return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    std::vector<uint64_t> widths;
    if (type_code(maxlen) == SCALAR) {
        const double x = maxlen->inl.d;
        if (pad) {
            const int64_t w = truncate_to_int64(x);
            if (w < 0) return raise_error(ws, stack, hash, top, ERR_OUT_OF_RANGE);
            widths.push_back(uint64_t(w));
        } else {
            // Widths of 2^63 and more stay whole; negative ones wrap to widths
            // that cut nothing.
            widths.push_back(x >= 9223372036854775808.0
                                 ? (x < 18446744073709551616.0 ? uint64_t(x) : UINT64_MAX)
                                 : uint64_t(truncate_to_int64(x)));
        }
    } else if (type_code(maxlen) == MAT && maxlen->data) {
        if (maxlen->rows != 1 || (maxlen->cols != 1 && maxlen->cols != sa->cols))
            return raise_error(ws, stack, hash, top, ERR_INCOMPATIBLE_DIMENSIONS);
        const auto* d = static_cast<const double*>(maxlen->data);
        for (int64_t c = 0; c < maxlen->cols; ++c) {
            const int64_t w = truncate_to_int64(d[c]);
            if (pad && w < 0) return raise_error(ws, stack, hash, top, ERR_OUT_OF_RANGE);
            widths.push_back(uint64_t(w));
        }
    } else {
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    }
    if (pad) {
        // Padded texts take their full width: refuse more than the engine
        // builds from a width before asking for the memory.
        uint64_t bytes = 0;
        const uint64_t rows = uint64_t(sa->rows),
                       per_row = widths.size() == 1 ? uint64_t(sa->cols) : 1;
        // Each element takes its text, its terminator and its 16-byte entry.
        for (uint64_t w : widths) {
            uint64_t column = 0;
            if (w > TEXT_BUILD_LIMIT || __builtin_mul_overflow(w + 17, rows * per_row, &column) ||
                __builtin_add_overflow(bytes, column, &bytes) || bytes > TEXT_BUILD_LIMIT)
                return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
        }
    }
    if (int rc = truncate_elements(ws, sa, widths, pad))
        return raise_error(ws, stack, hash, top, rc);
    value_release_typed(ws, maxlen);
    return top - 1;
}

// The length of dataframe cell k: a special value's printed text, a text
// column's label or date, a number column's characters, 0 without metadata.
uint64_t cell_length(WorkspaceInfo* ws, const ValueDescriptor* v, int64_t k) {
    const double x = static_cast<const double*>(v->data)[k];
    if (const char* special = special_double_text(ws, x)) return strlen(special);
    const columnMetadata* meta = strs::dataframe_column(ws, v, k % v->cols);
    if (!meta) return 0;
    if (!strs::text_column(meta)) return strs::bounded_length(reinterpret_cast<const char*>(&x), 8);
    char buf[1024];
    const char* t = column_value_text(meta, x, buf, sizeof buf);
    return t ? strlen(t) : 0;
}

} // namespace

int intrinsic_strsect(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top) {
    const int nargs = count_marked_args(2, 3, STRSECT, ctx->frame->top, stack, top);
    if (nargs < 0) {
        report_arg_count_error(2, 3, STRSECT, ws, stack, top);
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    }
    const int marker = top - nargs;
    if (any_target(stack, marker + 1, top))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* str = &stack[marker + 1];
    double start = 0, len = -1;
    if (!strs::single_number(&stack[marker + 2], &start) ||
        (nargs == 3 && !strs::single_number(&stack[marker + 3], &len)))
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    const int64_t s = section_start(start);
    const int64_t n = nargs == 3 ? section_length(len) : -1;
    if (type_code(str) == SCALAR)
        if (int rc = value_scalar_to_matrix(str)) return raise_error(ws, stack, hash, top, rc);
    if (value_is_dataframe(str)) {
        SubstringArgs args{s, n};
        if (int rc = category_string_op(ws, str, label_substring, &args))
            return raise_error(ws, stack, hash, top, rc);
        for (int i = marker + 2; i <= top; ++i) value_release_typed(ws, &stack[i]);
        stack[marker] = *str;
        return marker;
    }
    if (type_code(str) == MAT) {
        if (str->rows * str->cols != 1 || value_is_complex(str))
            return raise_error(ws, stack, hash, top, ERR_NOT_SCALAR);
        Text t;
        strs::text_at(str, 0, &t);
        const std::string element(t.p, t.n);
        if (int rc = strs::store_string(ws, str, element.data(), element.size()))
            return raise_error(ws, stack, hash, top, rc);
    }
    int rc = 0;
    try {
        if (type_code(str) == STRING) {
            Text t;
            strs::text_at(str, 0, &t);
            const Text r = substring(t, s, n);
            const std::string piece(r.p, r.n);
            rc = strs::store_string(ws, str, piece.data(), piece.size());
        } else if (type_code(str) == STRARRAY) {
            const int64_t count = str->rows * str->cols;
            std::vector<std::string> out;
            out.reserve(size_t(count));
            for (int64_t k = 0; k < count; ++k) {
                Text t;
                strs::text_at(str, k, &t);
                const Text r = substring(t, s, n);
                out.emplace_back(r.p, r.n);
            }
            rc = count == 1 ? strs::store_string(ws, str, out[0].data(), out[0].size())
                            : strs::store_strarray(ws, str, str->rows, str->cols, out);
        } else {
            rc = ERR_TYPE_MISMATCH;
        }
    } catch (const std::exception&) {
        rc = ERR_NO_MEMORY;
    }
    if (rc) return raise_error(ws, stack, hash, top, rc);
    for (int i = marker + 2; i <= top; ++i) value_release_typed(ws, &stack[i]);
    stack[marker] = *str;
    return marker;
}

int intrinsic_strtrunc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top) {
    try {
        return truncate_handler(ws, ctx, stack, hash, top, false);
    } catch (const std::exception&) {
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
}

int intrinsic_strtruncpad(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top) {
    try {
        return truncate_handler(ws, ctx, stack, hash, top, true);
    } catch (const std::exception&) {
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
}

int intrinsic_strlen(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    if (top <= ctx->frame->top) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top];
    if (type_code(x) == SCALAR) {
        x->inl.d = double(strs::bounded_length(reinterpret_cast<const char*>(&x->inl), 8));
        return top;
    }
    if (x->type & tw::TARGET) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    const uint32_t t = type_code(x);
    if (t != STRING && t != STRARRAY && t != MAT)
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    try {
        const int64_t n = strs::text_count(x);
        std::vector<double> lengths(static_cast<size_t>(n));
        const bool frame = value_is_dataframe(x) && strs::dataframe_has_columns(ws, x);
        for (int64_t k = 0; k < n; ++k) {
            Text e;
            strs::text_at(x, k, &e);
            lengths[size_t(k)] = double(e.n);
            if (frame) lengths[size_t(k)] = double(cell_length(ws, x, k));
        }
        const int rc = strs::store_numbers(ws, x, t == STRING ? 1 : x->rows,
                                           t == STRING ? 1 : x->cols, lengths, t == STRING);
        if (rc) return raise_error(ws, stack, hash, top, rc);
    } catch (const std::exception&) {
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    return top;
}

namespace strs {

Text text_section(Text t, double start, double length, bool has_length) {
    return substring(t, section_start(start), has_length ? section_length(length) : -1);
}

} // namespace strs
