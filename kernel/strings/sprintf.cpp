// sprintf and __formatstr: the formatter applied once per row of a table of
// values, giving one string or a column of strings. __formatstr first turns
// its brace format and per-value flags into a printf-style format.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "dynarray.h"
#include "errors.h"
#include "name_tables.h"
#include "opcodes.h"
#include "strings/formatter.h"
#include "strings/strings_handlers.h"
#include "strings/text_values.h"

namespace {

// Private codes of format_value_rows for the value kinds it cannot print;
// the handlers turn them into their messages.
constexpr int ROWS_ARRAY = 118;
constexpr int ROWS_SPARSE = 119;
constexpr int ROWS_STRUCT = 120;

// The row count a value contributes to the table, 0 and *rows or a code.
int value_rows(const ValueDescriptor* v, int64_t* rows) {
    if (v->type & tw::EMPTY) return ERR_EMPTY_MATRIX;
    switch (type_code(v)) {
    case ARRAY:
        return ROWS_ARRAY;
    case GSTRUCT:
    case PGSTRUCT:
        return ROWS_STRUCT;
    case SPARSEMAT:
        return ROWS_SPARSE;
    case MAT:
    case STRARRAY:
        *rows = v->rows;
        return 0;
    default:
        *rows = 1;
        return 0;
    }
}

// One row written into an exactly sized block (its length in *size: a %c of
// code 0 leaves a zero byte inside); 0 or a negative code, -30 when it is
// longer than the budget left of the result. A short row (the usual one) is
// written once, into a buffer on the stack, and copied, into the room slot's
// block when one is given (*text is then null); a longer one is measured
// first and then written into its block.
int64_t format_row(WorkspaceInfo* ws, const char* format, const ValueDescriptor* values, int count,
                   int64_t row, uint64_t budget, char** text, int64_t* size,
                   ValueDescriptor* room = nullptr) {
    char line[256];
    const int64_t length = format_to_buffer(ws, line, sizeof line, format, values, count, row);
    if (length < 0) return length;
    if (uint64_t(length) > budget) return -ERR_NO_MEMORY;
    if (room && size_t(length) < sizeof line) {
        if (int rc = strs::store_string_in_place(ws, room, line, uint64_t(length))) return -rc;
        *text = nullptr;
        *size = length;
        return 0;
    }
    char* t = static_cast<char*>(calloc(words_for_bytes(uint64_t(length) + 1), 8));
    if (!t) return -ERR_NO_MEMORY;
    if (size_t(length) < sizeof line) {
        memcpy(t, line, size_t(length));
    } else {
        const int64_t written =
            format_to_buffer(ws, t, size_t(length) + 1, format, values, count, row);
        if (written < 0) {
            free(t);
            return written;
        }
    }
    *text = t;
    *size = length;
    return 0;
}

void release_slots(WorkspaceInfo* ws, ValueDescriptor* stack, int first, int last) {
    for (int i = first; i <= last; ++i) value_release_typed(ws, &stack[i]);
}

int round_half_away(double x) {
    const double r = std::round(x);
    if (!(r > -2147483649.0 && r < 2147483648.0)) return 0;
    return int(r);
}

bool is_empty_argument(const ValueDescriptor* v) {
    return (v->type & tw::EMPTY) || (type_code(v) == STRING && v->cols <= 1);
}

int64_t argument_rows(const ValueDescriptor* v) {
    const uint32_t t = type_code(v);
    return t == MAT || t == STRARRAY ? v->rows : 1;
}

// The printf conversion of placeholder k; 0 or an engine error.
int placeholder_conversion(WorkspaceInfo* ws, const ValueDescriptor* flags,
                           const ValueDescriptor* value, int k, std::string& out) {
    const ValueDescriptor& types = flags[0];
    const ValueDescriptor& align = flags[1];
    const ValueDescriptor& widths = flags[2];
    const ValueDescriptor& precisions = flags[3];
    out.push_back('%');
    int err = 0;
    if (!is_empty_argument(&align)) {
        const char* t = value_text_row_checked(ws, &align, k, &err);
        if (err || !t) return ERR_TYPE_MISMATCH;
        out += t;
    }
    if (!is_empty_argument(&widths)) {
        const double w = value_get_double_at(&widths, k, &err);
        if (err) return ERR_TYPE_MISMATCH;
        out += std::to_string(round_half_away(w));
    }
    char conversion = 0;
    if (!is_empty_argument(&types)) {
        const char* t = value_text_row_checked(ws, &types, k, &err);
        if (err || !t) return ERR_TYPE_MISMATCH;
        conversion = t[0];
    }
    if (!conversion) {
        const uint32_t t = type_code(value);
        conversion = t == STRING || t == STRARRAY ? 's' : 'f';
    }
    if (conversion != 's' && !is_empty_argument(&precisions)) {
        const double p = value_get_double_at(&precisions, k, &err);
        if (err) return ERR_TYPE_MISMATCH;
        out.push_back('.');
        out += std::to_string(round_half_away(p));
    }
    out.push_back(conversion);
    return 0;
}

} // namespace

int format_value_rows(WorkspaceInfo* ws, const char* format, const ValueDescriptor* values,
                      int count, ValueDescriptor* result, ValueDescriptor* stack, int top,
                      int nrelease, ValueDescriptor* room) {
    int64_t rows = 1;
    for (int i = 0; i < count; ++i) {
        int64_t r = 1;
        if (int code = value_rows(&values[i], &r)) return -code;
        if (type_code(&values[i]) != MAT && type_code(&values[i]) != STRARRAY) continue;
        if (r > 1 && r != rows && rows > 1) return -ERR_INCOMPATIBLE_DIMENSIONS;
        if (r > rows) rows = r;
    }
    if (rows == 1) {
        char* text = nullptr;
        int64_t length = 0;
        if (int64_t rc =
                format_row(ws, format, values, count, 0, TEXT_BUILD_LIMIT, &text, &length, room))
            return int(rc);
        if (!text) {
            // The room slot holds the text and becomes the result.
            for (int i = top - nrelease + 1; i <= top; ++i)
                if (&stack[i] != room) value_release_typed(ws, &stack[i]);
            *result = *room;
            return 0;
        }
        release_slots(ws, stack, top - nrelease + 1, top);
        value_set_string(result, text, length + 1);
        return 0;
    }
    DynamicStringArray sa{};
    if (int rc = dynamic_sa_init_n(&sa, uint64_t(rows))) return rc;
    // The texts of all rows share one budget, so that many wide rows are
    // refused before they are built.
    uint64_t total = 0;
    for (int64_t r = 0; r < rows; ++r) {
        char* text = nullptr;
        int64_t length = 0;
        if (int64_t rc = format_row(ws, format, values, count, r, TEXT_BUILD_LIMIT - total, &text,
                                    &length)) {
            dynamic_sa_free(&sa);
            return int(rc);
        }
        total += std::min<uint64_t>(uint64_t(length) + 1, TEXT_BUILD_LIMIT - total);
        const int rc = dynamic_sa_add_n(&sa, text, length);
        free(text);
        if (rc) {
            dynamic_sa_free(&sa);
            return rc;
        }
    }
    release_slots(ws, stack, top - nrelease + 1, top);
    return dynamic_sa_squeeze(&sa, result);
}

namespace {

// The marked argument list of sprintf and __formatstr (at least min
// arguments, none an assignment target): the marker's slot and its format
// text, or a negative result of raise_error.
int marked_format_args(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top, int min, int opcode, const char** format) {
    const int floor = ctx->frame->top;
    if (top - floor < min + 1) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    const int nargs = count_marked_args(min, 1000, opcode, floor, stack, top);
    if (nargs < 0) {
        report_arg_count_error(min, 1000, opcode, ws, stack, top);
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    }
    const int marker = top - nargs;
    for (int i = marker; i <= top; ++i)
        if (stack[i].type & tw::TARGET)
            return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    int err = 0;
    *format = value_text_first_checked(ws, &stack[marker + 1], &err);
    if (err || !*format) return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    return marker;
}

} // namespace

namespace {

constexpr int NOT_PLAIN = INT32_MIN;

// sprintf of one integer under a plain "%d": its text straight from its
// digits, kept in the block of the format's text where the call owns one; the
// handler's result, or NOT_PLAIN for the general road. Apart from the
// handler, whose frame stays small for the other formats.
[[gnu::noinline]] int plain_integer_call(WorkspaceInfo* ws, ValueDescriptor* stack,
                                         tbbAddressHash* hash, int top, int marker,
                                         const char* format) {
    char line[256];
    const int64_t length = format_plain_integer(format, &stack[top], line, sizeof line);
    if (length < 0) return NOT_PLAIN;
    ValueDescriptor* text = &stack[marker + 1];
    if (int rc = strs::store_string_in_place(ws, text, line, uint64_t(length)))
        return raise_error(ws, stack, hash, top, rc);
    value_release_typed(ws, &stack[top]);
    stack[marker] = *text;
    return marker;
}

} // namespace

int intrinsic_sprintf(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top) {
    const char* format = nullptr;
    const int marker = marked_format_args(ws, ctx, stack, hash, top, 2, SPRINTF, &format);
    if (marker < 0) return marker;
    const int nargs = top - marker;
    // One integer under a plain "%d" (the usual call).
    if (nargs == 2) {
        const int done = plain_integer_call(ws, stack, hash, top, marker, format);
        if (done != NOT_PLAIN) return done;
    }
    ValueDescriptor result{};
    int rc;
    try {
        rc = format_value_rows(ws, format, &stack[marker + 2], nargs - 1, &result, stack, top,
                               nargs, &stack[marker + 1]);
    } catch (const std::exception&) {
        rc = ERR_NO_MEMORY;
    }
    if (rc) {
        const char* name = intrinsic_name_by_code(SPRINTF);
        switch (std::abs(rc)) {
        case ROWS_ARRAY:
            intrinsic_errorf(ws, "'%s': N-D array inputs are not supported", name);
            return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
        case ROWS_SPARSE:
            intrinsic_errorf(ws, "'%s': sparse matrix inputs are not supported", name);
            return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
        case ROWS_STRUCT:
            intrinsic_errorf(ws, "'%s': structure inputs are not supported", name);
            return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
        case ERR_INCOMPATIBLE_DIMENSIONS:
            intrinsic_errorf(ws, "'%s': all input vectors must have matching row count", name);
            return raise_error(ws, stack, hash, top, ERR_INCOMPATIBLE_DIMENSIONS);
        default:
            return raise_error(ws, stack, hash, top, std::abs(rc));
        }
    }
    stack[marker] = result;
    return marker;
}

int intrinsic_internal_formatstr(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                 tbbAddressHash* hash, int top) {
    const char* format = nullptr;
    const int marker = marked_format_args(ws, ctx, stack, hash, top, 6, FORMATSTR, &format);
    if (marker < 0) return marker;
    const int nargs = top - marker;
    const ValueDescriptor* flags = &stack[marker + 2];
    const ValueDescriptor* values = &stack[marker + 6];
    const int n = nargs - 5;
    static const char* const kFlagNames[] = {"type", "alignment", "field width", "precision"};
    for (int i = 0; i < 4; ++i) {
        const int64_t r = argument_rows(&flags[i]);
        if (r != 1 && r != n)
            return report_arg_errorf(ctx, FORMATSTR, &flags[i], nargs, 0, stack, hash, top,
                                     ERR_INCOMPATIBLE_DIMENSIONS,
                                     "number of '%s' flags is not 1 and does not match number of "
                                     "input arguments.",
                                     kFlagNames[i]);
    }
    int rc = 0;
    std::string printf_format;
    try {
        std::string braces;
        if (!*format) {
            for (int i = 0; i < n; ++i) braces += "{}";
            format = braces.c_str();
        }
        printf_format.reserve(size_t(std::lround((strlen(format) + 1) * 1.5)));
        int k = 0;
        for (const char* p = format; *p && !rc; ++p) {
            if (p[0] == '\\' && p[1] == '{') {
                printf_format.push_back('{');
                ++p;
            } else if (*p == '{') {
                if (p[1] != '}') {
                    intrinsic_errorf(ws, "'formatstr' : unescaped '{' without immediate '}' "
                                         "found in format string.\n");
                    return raise_error(ws, stack, hash, top, ERR_INVALID_FORMAT);
                }
                if (k >= n) {
                    rc = ERR_WRONG_PARAMETER_COUNT;
                    break;
                }
                rc = placeholder_conversion(ws, flags, &values[k], k, printf_format);
                ++k;
                ++p;
            } else {
                printf_format.push_back(*p);
            }
        }
        if (rc) return raise_error(ws, stack, hash, top, rc);
        ValueDescriptor result{};
        rc = format_value_rows(ws, printf_format.c_str(), values, n, &result, stack, top, nargs);
        if (!rc) {
            stack[marker] = result;
            return marker;
        }
    } catch (const std::exception&) {
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    switch (std::abs(rc)) {
    case ERR_INCOMPATIBLE_DIMENSIONS:
        intrinsic_errorf(ws, "formatstr: all input vectors must have matching row count");
        return raise_error(ws, stack, hash, top, ERR_INCOMPATIBLE_DIMENSIONS);
    case ROWS_ARRAY:
    case ROWS_SPARSE:
    case ROWS_STRUCT:
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    default:
        return raise_error(ws, stack, hash, top, std::abs(rc));
    }
}
