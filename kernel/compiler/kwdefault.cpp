// The checker of keyword default expressions: a stored default is restricted
// to literal values (numbers, strings, the missing value, brace lists of
// literals, calls whose arguments are such values) so that it can always be
// compiled on its own.
#include <cctype>

#include "compiler/kwdefault.h"

namespace {

// Checks a default by recursive descent, without evaluating it or copying text.
// check_keyword_default starts parse_default_element, which works through brace lists and function
// calls, recurses for call arguments and leaves scalars to parse_default_literal and, below that,
// parse_default_number. A parser that accepts its part returns 1 and moves the caller's cursor
// behind it; one that refuses returns 0, leaves that cursor alone and records span and reason in
// the shared KeywordDefaultCheck. The spans are pointers into the caller's text, so they last as
// long as that text.
bool blank(char c) {
    return c == ' ' || c == '\t';
}
const char* skip(const char* p) {
    while (blank(*p)) ++p;
    return p;
}
bool name_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Keeps the first recorded error and returns 0, so a parser can report and give up in one return
// statement.
int fail(KeywordDefaultCheck* st, const char* start, const char* end, uint32_t reason) {
    if (st->reason == 0) {
        st->error_start = start;
        st->error_end = end;
        st->reason = reason;
    }
    return 0;
}

} // namespace

int parse_default_number(KeywordDefaultCheck* st, const char** cursor) {
    const char* p = *cursor;
    const char* start = p;
    if (*p == '-') ++p;
    // Digits after the point are optional here, so "5." passes, while a leading point needs one,
    // as in ".5".
    if (digit(*p)) {
        while (digit(*p)) ++p;
        if (*p == '.') {
            ++p;
            while (digit(*p)) ++p;
        }
    } else if (*p == '.' && digit(p[1])) {
        ++p;
        while (digit(*p)) ++p;
    } else {
        return fail(st, start, start + 1, 6);
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-') ++p;
        // An exponent needs a digit: "1e+" fails with a span that covers all three characters.
        if (!digit(*p)) return fail(st, start, p, 6);
        while (digit(*p)) ++p;
    }
    *cursor = p;
    return 1;
}

int parse_default_literal(KeywordDefaultCheck* st, const char** cursor) {
    const char* p = *cursor;
    if (*p == '"') {
        const char* q = p + 1;
        while (true) {
            if (!*q) {
                const char* end = q;
                return fail(st, p, end, 9);
            }
            // A pair is taken whole, so an escaped quote does not close the string. A backslash
            // right before the terminating zero is stepped over alone, and the zero is then seen.
            if (*q == '\\' && q[1]) {
                q += 2;
            } else if (*q == '"' && q[1] == '"') {
                // A doubled quote belongs to the text: "a""b" is one string.
                q += 2;
            } else if (*q == '"') {
                *cursor = q + 1;
                return 1;
            } else {
                ++q;
            }
        }
    }
    // A point with no digit behind it is the missing value; ".5" goes on as a number.
    if (*p == '.') {
        if (digit(p[1])) return parse_default_number(st, cursor);
        *cursor = p + 1;
        return 1;
    }
    if (*p == '-' || digit(*p)) return parse_default_number(st, cursor);
    return fail(st, p, *p ? p + 1 : p, 6);
}

int parse_default_element(KeywordDefaultCheck* st, const char** cursor) {
    const char* p = skip(*cursor);
    char c = *p;
    if (!c || c == ',' || c == ')') return fail(st, p, c ? p + 1 : p, 2);
    if (c == '{') {
        p = skip(p + 1);
        if (*p == '}') {
            *cursor = p + 1;
            return 1;
        }
        while (true) {
            // A list is flat: a name or an inner brace is refused, even where a call would pass
            // outside it.
            if (name_start(*p) || *p == '{') return fail(st, p, p + 1, 5);
            if (!*p) return fail(st, p, p, 5);
            if (!parse_default_literal(st, &p)) return 0;
            if (*p == '}') {
                *cursor = p + 1;
                return 1;
            }
            if (*p == ',') {
                p = skip(p + 1);
                if (*p == '}' || *p == '{') return fail(st, p, p + 1, 5);
                continue;
            }
            // Blanks separate items as commas do, and may also stand before a comma or the closing
            // brace. So {1 -2} holds two items, while {1-2} falls through to reason 7 at the
            // minus.
            if (blank(*p)) {
                const char* after = p;
                p = skip(p);
                if (*p == '}') {
                    *cursor = p + 1;
                    return 1;
                }
                if (*p == ',') {
                    p = skip(p + 1);
                    if (*p == '}' || *p == '{') return fail(st, p, p + 1, 5);
                    continue;
                }
                if (!*p) return fail(st, after, after + 1, 5);
                if (*p == '{') return fail(st, p, p + 1, 5);
                continue;
            }
            return fail(st, p, *p ? p + 1 : p, *p ? 7 : 5);
        }
    }
    if (name_start(c)) {
        const char* start = p;
        while (name_char(*p)) ++p;
        p = skip(p);
        // Blanks may stand between the name and the "(", so the span of a refused name includes
        // them.
        if (*p != '(') return fail(st, start, p, 3);
        p = skip(p + 1);
        if (*p == ')') {
            *cursor = p + 1;
            return 1;
        }
        while (true) {
            if (!parse_default_element(st, &p)) return 0;
            p = skip(p);
            if (*p == ')') {
                *cursor = p + 1;
                return 1;
            }
            if (*p == ',') {
                p = skip(p + 1);
                if (*p == ')') return fail(st, p, p + 1, 4);
                continue;
            }
            // Arguments need a comma between them, unlike list items: f(1 2) fails at the 2.
            return fail(st, p, *p ? p + 1 : p, 4);
        }
    }
    if (!parse_default_literal(st, &p)) return 0;
    *cursor = p;
    return 1;
}

int check_keyword_default(const char* text, int mode, const char** end, const char** error_start,
                          const char** error_end, uint32_t* reason) {
    KeywordDefaultCheck st{text, text, 0};
    const char* p = skip(text);
    const char* element = p;
    bool ok = parse_default_element(&st, &p) != 0;
    if (ok) {
        const char* after = p;
        p = skip(p);
        // Modes other than 2 leave a "," or ")" for the caller to read; "5 x" gets reason 8 at the
        // x in every mode.
        if (*p && !(mode != 2 && (*p == ',' || *p == ')'))) {
            ok = false;
            st = {p, p + 1, 8};
            element = p;
        } else {
            if (end) *end = after;
            if (error_start) *error_start = nullptr;
            if (error_end) *error_end = nullptr;
            if (reason) *reason = 0;
            return 1;
        }
    }
    // After a failure *end gives the place where the refused text starts: the element, or the
    // surplus text behind a valid one.
    if (end) *end = element;
    if (error_start) *error_start = st.error_start;
    if (error_end) *error_end = st.error_end;
    if (reason) *reason = st.reason ? st.reason : 2;
    return 0;
}

const char* keyword_default_reason_text(uint32_t code) {
    switch (code) {
    case 0:
        return "ok";
    case 1:
        return "empty default expression";
    case 2:
        return "expected a literal, literal container, or literal-only function call";
    case 3:
        return "identifier is not allowed unless it is a function-call head";
    case 4:
        return "invalid literal-only function call";
    case 5:
        return "invalid literal container";
    case 6:
        return "invalid literal";
    case 7:
        return "operators are not allowed in keyword defaults";
    case 8:
        return "unexpected text after keyword default expression";
    case 9:
        return "unterminated string literal";
    case 10:
        return "keyword default expression exceeds maximum stored length";
    default:
        return "invalid keyword default expression";
    }
}
