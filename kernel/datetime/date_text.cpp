// Dates as text: strctoposix and strctodt read texts under date patterns
// (a text that matches no pattern is a missing date with a warning, never an
// error), posixtostrc and dttostrc write dates under patterns, and the
// readers of single dates and of texts in the default date-time pattern that
// the dataframe and date arithmetic code share.
#include "date_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "datetime.h"
#include "df_metadata.h"
#include "dynarray.h"
#include "engine_global.h"
#include "errors.h"
#include "name_tables.h"
#include "opcodes.h"

namespace {

constexpr int WARNING_LIMIT = 5;

using ToNumber = double (*)(DateTimeFields*, double);
using FromNumber = int (*)(DateTimeFields*, double, double);

// The comparison is exact, so a padded or differently cased form of the workspace's missing text
// is not caught here and goes on to the parser.
bool is_missing_text(const WorkspaceInfo* ws, const char* text) {
    return !text || !*text || std::strcmp(text, ws->missing_value_text) == 0;
}

// Posts one more warning of a call unless five were posted; the fifth is
// followed by the notice that no more will come.
template <class... Args>
void warn(WorkspaceInfo* ws, int* count, const char* name, const char* format, Args... args) {
    // A null count posts nothing, which lets a caller silence the warnings. The counter belongs to
    // one call, so the limit covers all its cells together and not each cell.
    if (!count || *count >= WARNING_LIMIT) return;
    // name is passed ahead of args, so a format given to warn must take the intrinsic's name as
    // its first %s.
    intrinsic_warningf(ws, format, name, args...);
    if (++*count == WARNING_LIMIT)
        intrinsic_warningf(ws, "'%s': No further warnings will be emitted.\n", name);
}

void warn_remainder(WorkspaceInfo* ws, int* count, const char* name, const char* text,
                    const char* pattern, const char* rest) {
    warn(ws, count, name,
         "'%s': Input date '%s' contains more information than the pattern '%s'. The "
         "remainder '%s' will be ignored.\n",
         text, pattern, rest);
}

void warn_unmatched(WorkspaceInfo* ws, int* count, const char* name, const char* text) {
    warn(ws, count, name, "'%s': No valid format pattern found for '%s'\n", text);
}

// Rows and columns of a text or number value as the conversions see it.
void shape_of(const ValueDescriptor* v, int64_t* rows, int64_t* cols) {
    // These two types count as 1x1 whatever their rows and cols fields hold.
    if (type_code(v) == STRING || type_code(v) == SCALAR) {
        *rows = *cols = 1;
    } else {
        *rows = v->rows;
        *cols = v->cols;
    }
}

// Each dimension equal, or one of the two 1.
bool conform(int64_t a, int64_t b, int64_t* out) {
    // 3 against 1 gives 3, 1 against 0 gives 0, and 3 against 2 fails with *out left unset.
    if (a != b && a != 1 && b != 1) return false;
    *out = a == 1 ? b : a;
    return true;
}

// The column list of a dataframe of c date columns with the display
// patterns given; null when memory is short.
metainfoRecord* date_columns(WorkspaceInfo* ws, int64_t c, char* const* patterns) {
    // The patterns stay the caller's: both callers free them right after this returns, whether it
    // succeeded or not.
    metainfoRecord* m = metainfo_create(ws, uint64_t(c));
    if (!m) return nullptr;
    for (int64_t j = 0; j < c; ++j) {
        columnMetadata* col = metadata_default_column_name(ws, m, uint64_t(j));
        // One failing column gives up the whole record, so a caller gets either a complete column
        // list or null.
        if (!col || column_set_date_format(col, patterns[j])) {
            metainfo_destroy(m);
            return nullptr;
        }
    }
    return m;
}

// Entries may still be null, since the arrays come from calloc and a failure can leave the later
// columns unfilled; free ignores those.
void free_patterns(char** patterns, int64_t c) {
    if (!patterns) return;
    for (int64_t j = 0; j < c; ++j) free(patterns[j]);
    free(patterns);
}

bool flagged(const ValueDescriptor* v) {
    return (v->type & tw::TARGET) != 0;
}

} // namespace

int parse_date_with_warnings(WorkspaceInfo* ws, const char* text, const char* pattern, double* out,
                             int64_t index, int* warnings, int opcode) {
    // A null or empty pattern gives the negated error code, with out untouched and no warning
    // posted. Other calls write out[index] and return the parser's used count, which is 0 for a
    // missing text.
    if (!pattern || !*pattern) return -ERR_INVALID_ARGUMENT;
    if (is_missing_text(ws, text)) {
        out[index] = missing_value_base();
        return 0;
    }
    DateTimeFields f;
    int used = 0;
    const char* name = intrinsic_name_by_code(opcode);
    // The parser returns null when the text does not match, else a pointer to what it did not
    // consume. Leftover text therefore only warns, and the date read so far is kept.
    if (const char* rest = parse_date_time_ext(text, pattern, &f, &used)) {
        if (*rest) warn_remainder(ws, warnings, name, text, pattern, rest);
        // The result is POSIX seconds for every opcode; opcode only picks the name shown in the
        // warnings.
        out[index] = tm_to_posix(&f, 0);
    } else {
        out[index] = missing_value_base();
        warn_unmatched(ws, warnings, name, text);
    }
    return used;
}

// The strict reader: apart from blanks at either end the whole text must be consumed. It posts no
// warning, and *out is written only on success.
bool read_default_datetime(const char* text, double* out) {
    if (!text) return false;
    while (*text == ' ') ++text;
    DateTimeFields f;
    const char* rest = parse_date_time_ext(text, default_datetime_format(), &f, nullptr);
    if (!rest) return false;
    while (*rest == ' ') ++rest;
    if (*rest) return false;
    *out = tm_to_posix(&f, 0);
    return true;
}

// Replaces the texts in v by their POSIX seconds, as a matrix or a dataframe. Unlike strctoposix,
// one unmatched text fails the whole call, while leftover text is dropped without a warning. Each
// error return comes before v is released, so v then still holds its texts.
int parse_default_datetime_strings(WorkspaceInfo* ws, ValueDescriptor* v, int as_dataframe) {
    if (type_code(v) != STRING && type_code(v) != STRARRAY) return -1;
    int64_t rows, cols;
    shape_of(v, &rows, &cols);
    const int64_t n = rows * cols;
    // At least one element is requested because malloc(0) may return null, which would look like a
    // memory failure for an empty array.
    auto* data = static_cast<double*>(malloc(sizeof(double) * (n ? n : 1)));
    if (!data) return ERR_NO_MEMORY;
    // The largest used count over all cells selects a single display pattern, which all columns
    // then share.
    int longest = 0;
    for (int64_t i = 0; i < n; ++i) {
        const char* text =
            type_code(v) == STRING ? static_cast<const char*>(v->data) : value_string_ptr_at(v, i);
        if (!text || !*text) {
            data[i] = missing_value_base();
            continue;
        }
        DateTimeFields f;
        int used = 0;
        if (!parse_date_time_ext(text, default_datetime_format(), &f, &used)) {
            free(data);
            return ERR_DATE_FORMAT;
        }
        data[i] = tm_to_posix(&f, 0);
        if (used > longest) longest = used;
    }
    metainfoRecord* m = nullptr;
    if (as_dataframe) {
        char* pattern = default_date_format_copy(longest);
        char** patterns =
            pattern ? static_cast<char**>(calloc(size_t(cols ? cols : 1), sizeof(char*))) : nullptr;
        if (patterns)
            for (int64_t j = 0; j < cols; ++j) patterns[j] = strdup(pattern);
        m = patterns ? date_columns(ws, cols, patterns) : nullptr;
        free_patterns(patterns, cols);
        free(pattern);
        if (!m) {
            free(data);
            return ERR_NO_MEMORY;
        }
    }
    // The texts are read from v up to the end of the loop, so v can be released only now, and must
    // be before the new value overwrites it.
    value_release_typed(ws, v);
    if (m)
        value_set_dataframe(v, data, rows, cols, m->key);
    else
        value_set_matrix(v, data, rows, cols);
    return 0;
}

int intrinsic_strctoposix(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top, int opcode) {
    const int nargs = count_marked_args(1, 3, uint32_t(opcode), ctx->frame->top, stack, top);
    if (nargs < 0) {
        report_arg_count_error(1, 3, uint32_t(opcode), ws, stack, top);
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    }
    // The arguments lie above a marker slot: with two of them the marker is at top - 2. The result
    // goes into that slot, and its index is returned as the new top.
    const int marker = top - nargs;
    for (int k = marker + 1; k <= top; ++k)
        if (flagged(&stack[k])) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* sa = &stack[marker + 1];
    // A numeric matrix is accepted only when it is a dataframe; a plain one is a type mismatch.
    const bool frame_text = type_code(sa) == MAT && value_is_dataframe(sa);
    if (type_code(sa) != STRING && type_code(sa) != STRARRAY && !frame_text)
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    const bool omitted = nargs < 2;
    if (omitted && type_code(sa) == STRARRAY && sa->cols >= 2) {
        intrinsic_errorf(ws, "'format' argument can only be omitted for column vectors.\n");
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    }
    const ValueDescriptor* fmt = omitted ? nullptr : &stack[marker + 2];
    if (fmt && type_code(fmt) != STRING && type_code(fmt) != STRARRAY)
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    // The offset is in hours: 5.5 makes tm_to_posix add 19800 seconds and fields_to_dt add 5 hours
    // and 30 minutes.
    double offset = 0.0;
    if (nargs == 3) {
        int err = 0;
        offset = value_get_scalar(&stack[top], &err);
        if (err) return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    }
    ToNumber convert;
    if (opcode == STRCTOPOSIX)
        convert = tm_to_posix;
    else if (opcode == STRCTODT)
        convert = fields_to_dt;
    else
        return raise_error(ws, stack, hash, top, ERR_INVALID_FUNCTION_NUMBER);

    int64_t sr, sc, fr = 1, fc = 1, r, c;
    shape_of(sa, &sr, &sc);
    if (fmt) shape_of(fmt, &fr, &fc);
    // Texts of 4x1 with formats of 1x3 give a 4x3 result, each column reading the same texts under
    // its own format.
    if (!conform(sr, fr, &r) || !conform(sc, fc, &c))
        return raise_error(ws, stack, hash, top, ERR_INCOMPATIBLE);
    const int64_t n = r * c;
    auto* data = static_cast<double*>(malloc(sizeof(double) * (n ? n : 1)));
    if (!data) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    // A dataframe column carries one display pattern, so this needs a single format row. Several
    // format rows, and strctodt in every case, give a plain matrix.
    const bool frame_mode = opcode == STRCTOPOSIX && (omitted || fr == 1);
    char** patterns = nullptr;
    if (frame_mode && !(patterns = static_cast<char**>(calloc(size_t(c ? c : 1), sizeof(char*))))) {
        free(data);
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    // Usable only while data and patterns are still owned here; it releases both and leaves the
    // stack values to raise_error.
    auto fail = [&](int code) {
        free(data);
        free_patterns(patterns, c);
        return raise_error(ws, stack, hash, top, code);
    };
    const char* name = intrinsic_name_by_code(opcode);
    int warnings = 0;
    char buf[64];
    // Columns form the outer loop so that longest can be gathered per column, although data is
    // laid out by rows: in a 4x3 result, row 2 and column 1 is element 7.
    for (int64_t j = 0; j < c; ++j) {
        int longest = 0;
        for (int64_t i = 0; i < r; ++i) {
            const char* pattern =
                omitted ? default_datetime_format() : value_text_at(ws, fmt, frame_mode ? 0 : i, j);
            if (!pattern || !*pattern) return fail(ERR_INVALID_ARGUMENT);
            const char* text = value_text_rc(ws, sa, i, j, buf, sizeof buf);
            double& out = data[i * c + j];
            // A missing text posts no warning and does not raise longest.
            if (is_missing_text(ws, text)) {
                out = missing_value_base();
                continue;
            }
            DateTimeFields f;
            int used = 0;
            if (const char* rest = parse_date_time_ext(text, pattern, &f, &used)) {
                if (*rest) warn_remainder(ws, &warnings, name, text, pattern, rest);
                out = convert(&f, offset);
            } else {
                out = missing_value_base();
                warn_unmatched(ws, &warnings, name, text);
            }
            if (used > longest) longest = used;
        }
        if (frame_mode) {
            const char* given = omitted ? nullptr : value_text_at(ws, fmt, 0, j);
            // The texts were parsed with "%s" itself; only the pattern the column is displayed
            // with is replaced.
            if (given) patterns[j] = strdup(std::strcmp(given, "%s") == 0 ? "%Y-%m-%d" : given);
            // With the format omitted the entry is still null, and the pattern is built from the
            // longest match in this column.
            if (!patterns[j]) patterns[j] = default_date_format_copy(longest);
            if (!patterns[j]) return fail(ERR_NO_MEMORY);
        }
    }
    metainfoRecord* m = nullptr;
    if (frame_mode && !(m = date_columns(ws, c, patterns))) return fail(ERR_NO_MEMORY);
    // From here on fail must not be called, as it would free the patterns a second time.
    free_patterns(patterns, c);
    for (int k = marker + 1; k <= top; ++k) value_release_typed(ws, &stack[k]);
    if (m)
        value_set_dataframe(&stack[marker], data, r, c, m->key);
    else
        value_set_matrix(&stack[marker], data, r, c);
    return marker;
}

int intrinsic_posixtostrc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top, int opcode) {
    const int nargs = count_marked_args(2, 3, uint32_t(opcode), ctx->frame->top, stack, top);
    if (nargs < 0) {
        report_arg_count_error(2, 3, uint32_t(opcode), ws, stack, top);
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    }
    const int marker = top - nargs;
    for (int k = marker + 1; k <= top; ++k)
        if (flagged(&stack[k])) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[marker + 1];
    if (type_code(x) == SCALAR) {
        // The conversion is done in place, so the code below can read rows, cols and data for a
        // scalar as for a matrix.
        if (int rc = value_scalar_to_matrix(x)) return raise_error(ws, stack, hash, top, rc);
    } else if (type_code(x) == MAT) {
        value_drop_metadata(ws, x);
    } else {
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    }
    const ValueDescriptor* fmt = &stack[marker + 2];
    if (type_code(fmt) != STRING && type_code(fmt) != STRARRAY)
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    double offset = 0.0;
    if (nargs == 3) {
        int err = 0;
        offset = value_get_scalar(&stack[top], &err);
        if (err) return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    }
    FromNumber convert;
    if (opcode == POSIXTOSTRC)
        convert = posix_to_tm;
    else if (opcode == DTTOSTRC)
        convert = dt_to_tm;
    else
        return raise_error(ws, stack, hash, top, ERR_INVALID_FUNCTION_NUMBER);

    const auto* values = static_cast<const double*>(x->data);
    DynamicStringArray out{};
    // The arguments are released only after the last possible failure, so every error path still
    // finds them on the stack.
    auto fail = [&](int code) {
        dynamic_sa_free(&out);
        return raise_error(ws, stack, hash, top, code);
    };
    // Room for every text at once: one growth instead of many.
    const uint64_t count = uint64_t(x->rows * x->cols);
    // This reserves 32 bytes a text, 32000 for 1000 texts, capped at 2^28 bytes. A failed
    // reservation is not an error: the array starts empty and grows as texts are added.
    if (count > 1 && dynamic_sa_init_ex(&out, count, std::min<uint64_t>(count * 32, 1u << 28)))
        out = DynamicStringArray{};
    char text[1024];
    for (int64_t i = 0; i < x->rows; ++i) {
        for (int64_t j = 0; j < x->cols; ++j) {
            const double v = values[i * x->cols + j];
            const char* piece = ws->missing_value_text;
            int64_t length = -1;
            // NaN and infinities skip the conversion and are written as the workspace's missing
            // text, with length -1 in place of a known length.
            if (std::isfinite(v)) {
                DateTimeFields f;
                // Both converters leave the year less 1900, as struct tm has it, so
                // format_date_time receives 124 for 2024. A value outside the supported dates
                // fails the whole call.
                if (convert(&f, v, offset)) return fail(ERR_ARGUMENT_OUT_OF_RANGE);
                const char* pattern = value_text_at(ws, fmt, i, j);
                const size_t n = pattern ? format_date_time(text, sizeof text - 1, pattern, &f) : 0;
                // A null pattern and a formatting that yields no characters both end here, so an
                // empty text is never stored for a finite date.
                if (!n) return fail(ERR_INVALID_FORMAT);
                piece = text;
                length = int64_t(n);
            }
            if (int rc = dynamic_sa_add_n(&out, piece, length)) return fail(rc);
        }
    }
    // An empty input still yields one element, the empty string.
    if (x->rows * x->cols == 0)
        if (int rc = dynamic_sa_add(&out, "")) return fail(rc);
    ValueDescriptor result{};
    if (int rc = dynamic_sa_squeeze(&out, &result)) return fail(rc);
    // values points into x, so the release has to wait until all texts are built.
    for (int k = marker + 1; k <= top; ++k) value_release_typed(ws, &stack[k]);
    stack[marker] = result;
    return marker;
}
