// DtScalar values written and read with formats of capital-letter tokens
// (YYYY, YR, QQ, MO, DD, HH, MI, SS): dttostr overwrites each token of a copy
// of the format with the value's digits, strtodt reads each field from the
// token's character positions, strtodtd reads fields up to the separator that
// follows each token in the format.
#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "datetime.h"
#include "datetime/date_intrinsics.h"
#include "df_metadata.h"
#include "dynarray.h"
#include "errors.h"

namespace {

// The enumerators index both TOKENS and the slots arrays, so the two lists must keep the same
// order. S_YYYY must also come before S_YR, because locate_dt_tokens looks at the YYYY result when
// it reaches YR.
enum Slot { S_YYYY, S_YR, S_QQ, S_MO, S_DD, S_HH, S_MI, S_SS, SLOTS };
constexpr const char* TOKENS[SLOTS] = {"YYYY", "YR", "QQ", "MO", "DD", "HH", "MI", "SS"};

// One token of a strtodtd format and the character after it. For the codes other than 101, code /
// 100 - 1 is the field's index in read_dt_delimited; a separator of 0 means the format ended right
// after the token.
struct DelimitedToken {
    int code; // 100 year, 101 two-digit year, 200 month ... 600 second
    char separator;
};
constexpr int MAX_DELIMITED = 8;

bool flagged(const ValueDescriptor* v) {
    return (v->type & tw::TARGET) != 0;
}

// The pivot is 38: 37 becomes 2037 and 38 becomes 1938.
double two_digit_year(double v) {
    return v < 38 ? 2000 + v : 1900 + v;
}

// The text's characters from offset (at most n of them) read like strtod.
double field_at(const char* text, size_t length, long offset, size_t n) {
    // A text shorter than its format is no error: a field that starts past its end reads as 0.
    if (offset < 0 || size_t(offset) >= length) return 0;
    // The copy stops strtod after n characters; without it, the year of "20240315" would take in
    // the month and day digits too.
    const std::string piece(text + offset, std::min(n, length - size_t(offset)));
    return std::strtod(piece.c_str(), nullptr);
}

// Packs the fields into one decimal number, two digits for each field below the year: 2024, 3, 15,
// 10, 20, 30 gives 20240315102030. write_dt_tokens takes the same layout apart.
double assemble(double year, double month, double day, double hour, double minute, double second) {
    return second + minute * 100 + hour * 1e4 + day * 1e6 + month * 1e8 + year * 1e10;
}

// Writes the first n characters of piece over text at offset.
void put(std::string* text, long offset, const char* piece, size_t n) {
    // Stops at the end of piece or of text, so the text never changes length and the offsets of
    // the other tokens stay valid.
    for (size_t k = 0; k < n && piece[k] && size_t(offset) + k < text->size(); ++k)
        (*text)[size_t(offset) + k] = piece[k];
}

// The delimited format's tokens; their count, or -177 (a digit after a
// token, a ninth token) or -195 (an element that is no token).
int parse_dtd_format(DelimitedToken* entries, const char* format) {
    // QQ is not in this table, so a delimited format that uses it gives ERR_INVALID_FORMAT_TEXT.
    // Matching ignores case here, whereas locate_dt_tokens finds capital letters only.
    static constexpr struct {
        const char* token;
        int code;
    } KNOWN[] = {{"YYYY", 100}, {"YR", 101}, {"MO", 200}, {"DD", 300},
                 {"HH", 400},   {"MI", 500}, {"SS", 600}};
    int n = 0;
    const char* p = format;
    while (*p) {
        int code = 0;
        size_t len = 0;
        for (const auto& k : KNOWN) {
            len = std::strlen(k.token);
            if (strncasecmp(p, k.token, len) == 0) {
                code = k.code;
                break;
            }
        }
        if (!code) return -ERR_INVALID_FORMAT_TEXT;
        // Tested before the store below, which would otherwise write past the caller's
        // MAX_DELIMITED entries.
        if (n == MAX_DELIMITED) return -ERR_INVALID_FORMAT;
        p += len;
        char separator = 0;
        // Exactly one character is taken as separator, whatever it is unless a digit. "YYYY-MO-DD"
        // gives 100 with '-', 200 with '-' and 300 with 0; in "YYYYMO" the M becomes the separator
        // and the remaining "O" is rejected as no token.
        if (*p) {
            if (std::isdigit(static_cast<unsigned char>(*p))) return -ERR_INVALID_FORMAT;
            separator = *p++;
        }
        entries[n++] = {code, separator};
    }
    return n;
}

// The DtScalar of a delimited text, or -1 when it does not fit.
double read_dt_delimited(const char* text, const DelimitedToken* entries, int n) {
    double f[7] = {0, 0, 0, 0, 0, 0, 0}; // year, month, day, hour, minute, second
    const char* pos = text;
    for (int k = 0; k < n; ++k) {
        // Only the last token may lack its separator in the text, and then it takes everything
        // that is left. An earlier token without one makes the text unreadable.
        const char* end = entries[k].separator ? std::strchr(pos, entries[k].separator) : nullptr;
        if (!end) {
            if (k != n - 1) return -1;
            end = pos + std::strlen(pos);
        }
        const size_t len = size_t(end - pos);
        const int code = entries[k].code;
        // Years need their exact width, while the other fields may have one or two digits or be
        // empty, which reads as 0. With "YYYY-MO-DD", "2024-3-15" gives 20240315000000.
        if ((code == 100 && len != 4) || (code == 101 && len != 2) || (code >= 200 && len > 2))
            return -1;
        const double v = len ? std::strtod(std::string(pos, len).c_str(), nullptr) : 0;
        if (code == 100)
            f[0] = v;
        else if (code == 101)
            f[0] = two_digit_year(v);
        else
            f[code / 100 - 1] = v;
        // Steps over the separator, but stays on the terminating null when the field ran to the
        // end of the text.
        pos = *end ? end + 1 : end;
    }
    return assemble(f[0], f[1], f[2], f[3], f[4], f[5]);
}

} // namespace

// Stores the offset of each token's first occurrence, or -1 when it is absent; "MO/DD/YYYY" gives
// MO 0, DD 3, YYYY 6. YR is not searched for once YYYY is found, so at most one year slot is set.
void locate_dt_tokens(long* slots, const char* text) {
    for (int s = 0; s < SLOTS; ++s) {
        slots[s] = -1;
        if (s == S_YR && slots[S_YYYY] >= 0) continue;
        if (const char* at = std::strstr(text, TOKENS[s])) slots[s] = at - text;
    }
}

// Each replacement is as wide as its token, so offsets found once hold for all the writes. For x =
// 20240315102030 the remainders give year 2024, month 3, then 15, 10, 20 and 30 in fields.
void write_dt_tokens(std::string* text, const long* slots, double x) {
    const double year = std::floor(x / 1e10), month = std::floor(std::fmod(x, 1e10) / 1e8);
    const double fields[] = {std::floor(std::fmod(x, 1e8) / 1e6),
                             std::floor(std::fmod(x, 1e6) / 1e4),
                             std::floor(std::fmod(x, 1e4) / 100), std::fmod(x, 100)};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04.0lf", year);
    if (slots[S_YYYY] >= 0)
        put(text, slots[S_YYYY], buf, 4);
    else if (slots[S_YR] >= 0 && std::strlen(buf) >= 4)
        put(text, slots[S_YR], buf + 2, 2);
    if (slots[S_QQ] >= 0) {
        // Months 1 to 3 give Q1 and 10 to 12 give Q4; a month of 0 has no quarter and prints as
        // "Q?".
        const double q = std::ceil(month / 3);
        if (q > 0)
            std::snprintf(buf, sizeof buf, "Q%1.0lf", q);
        else
            std::snprintf(buf, sizeof buf, "Q?");
        put(text, slots[S_QQ], buf, 2);
    }
    std::snprintf(buf, sizeof buf, "%02.0lf", month);
    if (slots[S_MO] >= 0) put(text, slots[S_MO], buf, 2);
    // Must stay in the order of fields, since k indexes both.
    const Slot rest[] = {S_DD, S_HH, S_MI, S_SS};
    for (int k = 0; k < 4; ++k) {
        if (slots[rest[k]] < 0) continue;
        std::snprintf(buf, sizeof buf, "%02.0lf", fields[k]);
        put(text, slots[rest[k]], buf, 2);
    }
}

// The text has to line up with the format character by character, because the slots are offsets
// into the format.
double read_dt_by_position(const char* text, const long* slots) {
    const size_t n = std::strlen(text);
    double year = 0, month = 0, day = 0;
    if (slots[S_YYYY] >= 0)
        year = field_at(text, n, slots[S_YYYY], 4);
    else if (slots[S_YR] >= 0)
        year = two_digit_year(field_at(text, n, slots[S_YR], 2));
    if (slots[S_MO] >= 0) month = field_at(text, n, slots[S_MO], 2);
    if (slots[S_DD] >= 0) day = field_at(text, n, slots[S_DD], 2);
    if (slots[S_QQ] >= 0) {
        // The slot points at the letter Q, so the digit is one further on. A quarter from 1 to 4
        // replaces a month read from MO with its first month, and the day becomes 1 even when DD
        // was read: "2024-Q3" under "YYYY-QQ" gives 20240701000000.
        const double q = std::trunc(field_at(text, n, slots[S_QQ] + 1, 1));
        if (q >= 1 && q <= 4) month = 3 * q - 2;
        day = 1;
    }
    const double hour = slots[S_HH] >= 0 ? field_at(text, n, slots[S_HH], 2) : 0;
    const double minute = slots[S_MI] >= 0 ? field_at(text, n, slots[S_MI], 2) : 0;
    const double second = slots[S_SS] >= 0 ? field_at(text, n, slots[S_SS], 2) : 0;
    return assemble(year, month, day, hour, minute, second);
}

// Takes the values at top - 1 and the format at top, and leaves a string array in the lower slot,
// so the stack shrinks by one.
int intrinsic_dttostr(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top) {
    if (top - int(ctx->frame->top) < 2 || flagged(&stack[top - 1]))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 1];
    const ValueDescriptor* fmt = &stack[top];
    if (type_code(x) == SCALAR) {
        if (int rc = value_scalar_to_matrix(x)) return raise_error(ws, stack, hash, top, rc);
    } else if (type_code(x) == MAT) {
        value_drop_metadata(ws, x);
    } else {
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    }
    if (type_code(fmt) != STRING && type_code(fmt) != STRARRAY)
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    const int64_t r = x->rows, c = x->cols;
    const bool one = type_code(fmt) == STRING;
    const int64_t fr = one ? 1 : fmt->rows, fc = one ? 1 : fmt->cols;
    // Which pattern element serves value (i, j).
    auto pattern_index = [&](int64_t i, int64_t j) -> int64_t {
        if (one || (fr == 1 && fc == 1)) return 0;
        if (fr == r && fc == c) return i * c + j;
        if (fr == 1 && fc == c) return j;
        if (fc == 1 && fr == r) return i;
        if (fc == 1) return (i * c + j) % fr;
        return -1;
    };
    // Which branch pattern_index takes depends on the shapes alone, so testing (0, 0) settles it
    // for all elements. Empty values are not rejected here.
    if (pattern_index(0, 0) < 0 && r * c > 0)
        return raise_error(ws, stack, hash, top, ERR_INCOMPATIBLE_DIMENSIONS);
    DynamicStringArray out{};
    // From here on, errors must go through fail, which frees the strings collected so far.
    auto fail = [&](int code) {
        dynamic_sa_free(&out);
        return raise_error(ws, stack, hash, top, code);
    };
    const auto* values = static_cast<const double*>(x->data);
    for (int64_t i = 0; i < r; ++i) {
        for (int64_t j = 0; j < c; ++j) {
            double v = values[i * c + j];
            const int64_t k = pattern_index(i, j);
            const char* pattern =
                one ? static_cast<const char*>(fmt->data) : value_string_ptr_at(fmt, k);
            if (normalize_dt_scalar(&v)) return fail(ERR_ARGUMENT_OUT_OF_RANGE);
            // A fresh copy for each value, since the digits overwrite the tokens and one pattern
            // may serve many values.
            std::string text = pattern ? pattern : "";
            long slots[SLOTS];
            locate_dt_tokens(slots, text.c_str());
            write_dt_tokens(&text, slots, v);
            if (int rc = dynamic_sa_add(&out, text.c_str())) return fail(rc);
        }
    }
    ValueDescriptor result{};
    if (int rc = dynamic_sa_squeeze_auto_ex(&out, &result, r)) return fail(rc);
    // The operands are released only once the result is complete, as patterns and values are read
    // from them until then.
    value_release_typed(ws, x);
    value_release_typed(ws, &stack[top]);
    stack[top - 1] = result;
    return top - 1;
}

namespace {

// The text operand of strtodt and strtodtd as a string array, the format as
// a STRING; 0 or an error number.
int text_operands(ValueDescriptor* sa, const ValueDescriptor* fmt) {
    // A single string becomes a string array in place, so that read_texts can index both kinds
    // alike. The format must be one STRING; unlike dttostr, no array of formats is accepted.
    if (type_code(sa) == STRING) {
        if (int rc = value_string_to_strarray(sa)) return rc;
    } else if (type_code(sa) != STRARRAY) {
        return ERR_TYPE_MISMATCH;
    }
    return type_code(fmt) == STRING ? 0 : ERR_TYPE_MISMATCH;
}

// Applies read to each text and replaces the two operands with a matrix of the same shape. A
// negative value from read means failure, and a single one fails the whole call.
template <class Read>
int read_texts(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash, int top,
               Read read) {
    ValueDescriptor* sa = &stack[top - 1];
    const int64_t n = sa->rows * sa->cols;
    // At least one element is requested, because malloc(0) may return null, which would look like
    // running out of memory for an empty array.
    auto* out = static_cast<double*>(malloc(sizeof(double) * size_t(n ? n : 1)));
    if (!out) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    for (int64_t i = 0; i < n; ++i) {
        const char* text = value_string_ptr_at(sa, i);
        const double v = read(text ? text : "");
        if (v < 0) {
            free(out);
            return raise_error(ws, stack, hash, top, ERR_INVALID_ARGUMENT);
        }
        out[i] = v;
    }
    // The shape is saved first because sa is released and then reused for the result.
    const int64_t rows = sa->rows, cols = sa->cols;
    value_release_typed(ws, sa);
    value_release_typed(ws, &stack[top]);
    value_set_matrix(sa, out, rows, cols);
    return top - 1;
}

} // namespace

int intrinsic_strtodt(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top) {
    if (top - int(ctx->frame->top) < 2 || flagged(&stack[top - 1]))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    if (int rc = text_operands(&stack[top - 1], &stack[top]))
        return raise_error(ws, stack, hash, top, rc);
    long slots[SLOTS];
    // The format is searched once and the slots serve every text.
    locate_dt_tokens(slots, static_cast<const char*>(stack[top].data));
    return read_texts(ws, stack, hash, top,
                      [&](const char* text) { return read_dt_by_position(text, slots); });
}

int intrinsic_strtodtd(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top) {
    if (top - int(ctx->frame->top) < 2 || flagged(&stack[top - 1]))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    if (int rc = text_operands(&stack[top - 1], &stack[top]))
        return raise_error(ws, stack, hash, top, rc);
    DelimitedToken entries[MAX_DELIMITED];
    const int n = parse_dtd_format(entries, static_cast<const char*>(stack[top].data));
    // parse_dtd_format returns errors negated to keep them apart from a count; the sign is turned
    // back here.
    if (n < 0) return raise_error(ws, stack, hash, top, -n);
    return read_texts(ws, stack, hash, top,
                      [&](const char* text) { return read_dt_delimited(text, entries, n); });
}
