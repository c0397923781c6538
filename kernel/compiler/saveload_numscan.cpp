// Reading one number from text: real numbers, the missing value, character
// data packed into a double, and complex numbers in their three forms, with
// the comment skippers the readers share.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "compiler/saveload_numscan.h"
#include "compiler/sgcompil.h"
#include "text_util.h"

namespace {

// The first characters of the workspace's missing-value text and complex
// letter; without a workspace (or with an empty setting), those of a new
// workspace.
char missing_char(WorkspaceInfo* ws) {
    return ws && ws->missing_value_text[0] ? ws->missing_value_text[0] : '.';
}
char complex_letter(WorkspaceInfo* ws) {
    return ws && ws->imaginary_unit[0] ? ws->imaginary_unit[0] : 'i';
}

// As an IEEE double this pattern is a NaN, so a missing value compares unequal to everything,
// itself included; a test for it has to look at the bits.
constexpr uint64_t MISSING_VALUE_BITS = 0x7FFFFFFF00000000ull;
constexpr int COMMENT_DEPTH_LIMIT = 500;

bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

enum SkipWhat { SKIP_COMMENTS, SKIP_SPACE, SKIP_SPACE_COMMAS };

// Returns the first character that is not skipped, or the end of the text. Block comments nest,
// counted by depth up to the limit, and an unclosed one runs to the end without an error.
const char* skip_loop(const char* p, SkipWhat what) {
    int depth = 0;
    while (*p) {
        if (p[0] == '/' && p[1] == '*') {
            if (depth < COMMENT_DEPTH_LIMIT) ++depth;
            p += 2;
            continue;
        }
        if (depth > 0) {
            if (p[0] == '*' && p[1] == '/') {
                --depth;
                p += 2;
            } else {
                ++p;
            }
            continue;
        }
        // An "@" comment does not nest: it ends at the next "@", or at the end of the text. Inside
        // a block comment "@" has no meaning, because the depth test comes first.
        if (*p == '@') {
            const char* q = std::strchr(p + 1, '@');
            p = q ? q + 1 : p + std::strlen(p);
            continue;
        }
        // SKIP_COMMENTS stops here at white space, which lets scan_numeric_literal tell "3-2" from
        // "3 -2".
        if (what != SKIP_COMMENTS && is_white(*p)) {
            ++p;
            continue;
        }
        if (what == SKIP_SPACE_COMMAS && *p == ',') {
            ++p;
            continue;
        }
        return p;
    }
    return p;
}

double bits_to_double(uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

bool lower_eq(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
}

// One part of a numeric literal (step 4 of the forms).
const char* read_part(WorkspaceInfo* ws, const char* p, double* v) {
    // Quoted text becomes the raw bytes of the double, padded with zeros: "ab" fills two bytes and
    // leaves six zero. A ninth decoded byte or a missing closing quote fails.
    if (*p == '"') {
        char bytes[8] = {};
        int n = 0;
        ++p;
        while (*p && *p != '"') {
            char c;
            if (*p == '\\' && p[1]) {
                c = char(decode_escape_sequence(&p));
            } else {
                c = *p++;
            }
            if (n == 8) return nullptr;
            bytes[n++] = c;
        }
        if (*p != '"') return nullptr;
        std::memcpy(v, bytes, 8);
        return p + 1;
    }
    // The prefix picks the base: 0x1F gives 31 and 0b101 gives 5. The integer is then converted to
    // double, so values above 2^53 may be rounded.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X' || p[1] == 'b' || p[1] == 'B')) {
        int base = (p[1] == 'x' || p[1] == 'X') ? 16 : 2;
        char* end;
        unsigned long long u = std::strtoull(p + 2, &end, base);
        if (end == p + 2) return nullptr;
        *v = double(u);
        return end;
    }
    if (p[0] == '0' && (p[1] == 'v' || p[1] == 'V')) {
        const char* end;
        *v = parse_hex_bit_pattern(p + 2, &end);
        return end;
    }
    return scan_number_or_chars(ws, p, v);
}

} // namespace

const char* skip_comments(const char* text) {
    return skip_loop(text, SKIP_COMMENTS);
}
const char* skip_space_and_comments(const char* text) {
    return skip_loop(text, SKIP_SPACE);
}
const char* skip_blanks_and_comments(const char* text) {
    return skip_loop(text, SKIP_SPACE_COMMAS);
}

// Returns the position behind the value, or nullptr when a leading "." or digit starts no number.
// A sign is not read here: "-5" would become character data, so the caller must take the sign
// first. At the end of the text it still succeeds, so a caller looping over values must test for
// the end itself.
const char* scan_number_or_chars(WorkspaceInfo* ws, const char* text, double* value) {
    const char* p = skip_blanks_and_comments(text);
    char c = *p;
    char n = c ? p[1] : 0;
    char miss = missing_char(ws);
    // "." is accepted as missing beside the workspace's own character, but only when a delimiter,
    // a comment or the complex letter follows. ". " is therefore missing, while ".5" goes on to
    // strtod.
    if (c && (c == '.' || c == miss)) {
        if (n == ' ' || n == '\t' || n == '\n' || n == '\r' || n == ',' || n == '}' || n == '@' ||
            n == 0 || lower_eq(n, complex_letter(ws)) || (n == '/' && p[2] == '*')) {
            *value = bits_to_double(MISSING_VALUE_BITS);
            return p + 1;
        }
        // With "M" as the missing character, "M," is missing but "Mary" is character data.
        if (c != '.' && !std::isdigit(static_cast<unsigned char>(c))) goto chars;
    }
    if (c == '.' || std::isdigit(static_cast<unsigned char>(c))) {
        char* end;
        // strtod stops at the first character that cannot continue the number, so "3i" ends at the
        // letter, which is left for the caller.
        double v = std::strtod(p, &end);
        if (end == p) return nullptr;
        *value = v;
        return end;
    }
chars : {
    char bytes[8] = {};
    int k = 0;
    while (*p && *p != ' ' && *p != '@' && *p != ',' && *p != '\t' && *p != '\n' && *p != '\r' &&
           !(p[0] == '/' && p[1] == '*')) {
        // Only the first eight bytes are kept, but the whole word is consumed: "abcdefghij" stores
        // "abcdefgh" and returns the position behind the "j".
        if (k < 8) bytes[k++] = *p;
        ++p;
    }
    std::memcpy(value, bytes, 8);
    return p;
}
}

// On nullptr the outputs are untouched. complex_mark is set to 1 for complex forms and never
// cleared, so the caller must zero it beforehand.
const char* scan_numeric_literal(WorkspaceInfo* ws, const char* text, double* real, double* imag,
                                 int* complex_mark) {
    const char* p = text;
    if (!*p) return nullptr;
    char letter = complex_letter(ws);
    // The form "(1, -2)" needs both parts, the comma and the closing parenthesis; each part may
    // carry its own sign.
    if (*p == '(') {
        p = skip_space_and_comments(p + 1);
        bool neg = false;
        if (*p == '+' || *p == '-') {
            neg = *p == '-';
            p = skip_space_and_comments(p + 1);
        }
        double re;
        p = read_part(ws, p, &re);
        if (!p) return nullptr;
        if (neg) re = -re;
        p = skip_space_and_comments(p);
        if (*p != ',') return nullptr;
        p = skip_space_and_comments(p + 1);
        if (!*p) return nullptr;
        neg = false;
        if (*p == '+' || *p == '-') {
            neg = *p == '-';
            p = skip_space_and_comments(p + 1);
        }
        double im;
        p = read_part(ws, p, &im);
        if (!p) return nullptr;
        if (neg) im = -im;
        p = skip_space_and_comments(p);
        if (*p != ')') return nullptr;
        *real = re;
        *imag = im;
        *complex_mark = 1;
        return p + 1;
    }
    bool neg = false;
    bool sign = false;
    if (*p == '+' || *p == '-') {
        neg = *p == '-';
        sign = true;
        ++p;
        const char* q = skip_comments(p);
        if (is_white(*q)) {
            // A sign followed by white space: only an imaginary part.
            q = skip_space_and_comments(q);
            double im;
            const char* e = read_part(ws, q, &im);
            if (!e) return nullptr;
            if (neg) im = -im;
            if (lower_eq(*e, letter) && e > q && !is_white(e[-1])) ++e;
            *real = 0;
            *imag = im;
            *complex_mark = 1;
            return e;
        }
        p = q;
    }
    (void)sign;
    double re;
    const char* e = read_part(ws, p, &re);
    if (!e) return nullptr;
    if (neg) re = -re;
    // The letter must touch the number: "3i" gives 0 and 3. Testing e > p first keeps e[-1] inside
    // the part just read.
    if (*e && lower_eq(*e, letter) && e > p && !is_white(e[-1])) {
        *real = 0;
        *imag = re;
        *complex_mark = 1;
        return e + 1;
    }
    // White space decides whether a signed number belongs to this literal. "3-2" and "3 - 2" are
    // complex with imaginary part -2, but "3 -2" is the real 3, with "-2" left for the next read.
    const char* after = skip_comments(e);
    bool white_after_real = is_white(*after);
    const char* q = skip_space_and_comments(e);
    if (*q == '+' || *q == '-') {
        bool white_after_sign = is_white(*skip_comments(q + 1));
        if (!white_after_real || white_after_sign) {
            bool ineg = *q == '-';
            const char* r = skip_space_and_comments(q + 1);
            double im;
            const char* f = read_part(ws, r, &im);
            // An unreadable imaginary part is no error: the real part stands alone and the sign
            // stays unread.
            if (f) {
                if (ineg) im = -im;
                if (*f && lower_eq(*f, letter) && f > r && !is_white(f[-1])) ++f;
                *real = re;
                *imag = im;
                *complex_mark = 1;
                return f;
            }
        }
    }
    *real = re;
    *imag = 0;
    // Unlike the complex forms, a real number returns the position behind any following white
    // space and comments.
    return q;
}
