// Print format words: the printf patterns built from them, the classes and
// texts of special doubles, the negative-zero sign fix and row headers.
#include <cstdio>
#include <cstring>

#include "print.h"

namespace {

const char* const SEPARATOR_TEXT[8] = {"", " ", ",", "\t", "", "", "", ""};

// Styles 8-15 cannot be set by the format statement; they print as style 1.
char conversion_of(uint32_t style) {
    static const char conv[8] = {'s', 'g', 'g', 'e', 'f', 'G', 'G', 'E'};
    return style < 8 ? conv[style] : 'g';
}

void append(char* dst, const char* text) {
    size_t n = strlen(dst);
    size_t m = strlen(text);
    if (n + m >= PRINT_PATTERN_SIZE) m = PRINT_PATTERN_SIZE - 1 - n;
    memcpy(dst + n, text, m);
    dst[n + m] = '\0';
}

} // namespace

void apply_format_fields(PrintFormatWord* word, uint32_t mask, PrintFormatWord value,
                         bool with_on) {
    uint32_t fields = 0;
    if (mask & pfmask::STYLE) fields |= pf::STYLE_MASK;
    if (mask & pfmask::LEFT) fields |= pf::LEFT;
    if (mask & pfmask::SEPARATOR) fields |= pf::SEPARATOR_MASK;
    if (mask & pfmask::ROW_HEADER) fields |= pf::ROW_HEADER_MASK;
    if (mask & pfmask::AFTER) fields |= pf::AFTER;
    if (mask & pfmask::ALWAYS) fields |= pf::ALWAYS;
    if (mask & pfmask::FLUSH) fields |= pf::FLUSH;
    if (with_on && (mask & pfmask::ON)) fields |= pf::ON;
    *word = (*word & ~fields) | (value & fields);
}

void build_print_formats(WorkspaceInfo* ws, PrintFormatWord word, int complex, PrintPatterns* out) {
    const uint32_t style = pf_style(word);
    const char* sep = SEPARATOR_TEXT[pf_separator(word)];
    const char* unit = ws ? ws->imaginary_unit : "i";
    memset(out, 0, sizeof *out);

    if (style == 0) {
        const char* flags = (word & pf::LEFT) ? "- " : "";
        snprintf(out->special, PRINT_PATTERN_SIZE, "%%%s*s%s", flags, sep);
        snprintf(out->text, PRINT_PATTERN_SIZE, "%%%s*.*s%s", flags, sep);
        return;
    }

    char flags[8] = "";
    if (word & pf::LEFT) append(flags, "- ");
    if (word & pf::PLUS) append(flags, "+");
    if (style == 2 || style == 6) append(flags, "#");
    if (word & pf::ZERO_OR_WHOLE) append(flags, "0");
    const char conv[2] = {conversion_of(style), '\0'};
    const char* own_sep = complex ? "" : sep;

    snprintf(out->number, PRINT_PATTERN_SIZE, "%%%s*.*%s%s", flags, conv, own_sep);
    snprintf(out->special, PRINT_PATTERN_SIZE, "%%%s*s%s", flags, own_sep);
    snprintf(out->text, PRINT_PATTERN_SIZE, "%%%s*.*s%s", flags, sep);
    if (complex) {
        snprintf(out->imaginary, PRINT_PATTERN_SIZE, "%%%s*.*%s%s%s", flags, conv, unit, sep);
        snprintf(out->imaginary_special, PRINT_PATTERN_SIZE, "%%%s*s%s%s", flags, unit, sep);
    }
}

int classify_double(double x) {
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const uint64_t exponent = (bits >> 52) & 0x7FF;
    const uint64_t mantissa = bits & 0xFFFFFFFFFFFFFull;
    int cls;
    if (exponent == 0x7FF) {
        if (mantissa & 0xF000000000000ull) return -1; // bits 48-51: missing
        cls = mantissa == 0 ? 7 : 5;
    } else if (exponent == 0) {
        if (mantissa == 0) return 0;
        cls = 9;
    } else {
        cls = 2;
    }
    return negative ? -cls : cls;
}

int format_special_value(WorkspaceInfo* ws, double x, double* out, char* dst, int width,
                         const char* pattern) {
    const char* text;
    switch (classify_double(x)) {
    case 2:
    case -2:
        *out = x;
        return 0;
    case 0:
        *out = 0.0;
        return 0;
    case -1:
        text = ws ? ws->missing_value_text : ".";
        break;
    case -9:
        text = "-DEN";
        break;
    case -7:
        text = "-INF";
        break;
    case -5:
        text = "-NAN";
        break;
    case 5:
        text = "+NAN";
        break;
    case 7:
        text = "+INF";
        break;
    default:
        text = "+DEN";
        break;
    }
    sprintf(dst, pattern, width, text);
    return 1;
}

int print_missing_text(WorkspaceInfo* ws, double x, char* dst, int width, const char* pattern) {
    if (classify_double(x) != -1) return 0;
    sprintf(dst, pattern, width, ws ? ws->missing_value_text : ".");
    return 1;
}

void clear_negative_zero_sign(char* text, char replacement) {
    char* sign = nullptr;
    bool zero_seen = false;
    for (char* p = text; *p; ++p) {
        if (*p >= '1' && *p <= '9') return;
        if (*p == '0') {
            zero_seen = true;
        } else if ((*p == '+' || *p == '-') && !zero_seen && !sign) {
            sign = p;
        }
    }
    if (sign) *sign = replacement;
}

char* row_header_text(char* buffer, uint32_t row, uint32_t code) {
    switch (code) {
    case 1:
        strcpy(buffer, "\n");
        break;
    case 2:
        strcpy(buffer, "\n\n");
        break;
    case 3:
        sprintf(buffer, "\nRow %u\n", row + 1);
        break;
    default:
        buffer[0] = '\0';
        break;
    }
    return buffer;
}

char* nonzero_header_text(char* buffer, uint32_t element, uint32_t code) {
    if (code == 3) {
        sprintf(buffer, "\nNZE %u\n", element + 1);
        return buffer;
    }
    return row_header_text(buffer, element, code);
}

int compare_names_by_length(const void* a, const void* b) {
    const size_t la = strnlen(static_cast<const char*>(a), 8);
    const size_t lb = strnlen(static_cast<const char*>(b), 8);
    if (la == lb) return 0;
    return la > lb ? -1 : 1;
}
