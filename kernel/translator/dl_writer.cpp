// The translator's output: a plain writer that reports a full disk, and the
// line wrapper that breaks a long generated line into continuation lines the
// compiler reads as one statement, never inside an index expression and never
// between the two characters of "==". A string literal that overflows is
// continued the way the language continues one: the line ends with a quote
// and a backslash, and the next line opens the rest with a fresh quote.
#include <cstdarg>
#include <cstring>
#include <string>

#include "error_numbers.h"
#include "translator/translator.h"

namespace dataloop {
namespace {

constexpr int SEGMENT_BYTES = 8000;
constexpr int SEGMENT_FULL = 75;
constexpr int BRACKET_LEVELS = 295;

bool is_break_char(char c) {
    return c == ' ' || c == ',' || c == ']' || c == '=' || c == '+' || c == '|' || c == '~' ||
           c == '\'' || c == '"' || c == ')';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

int write_text(TranslatorState* st, FILE* stream, const char* text) {
    if (!text || !*text) return 0;
    const size_t n = std::strlen(text);
    if (std::fwrite(text, 1, n, stream) != n) {
        post_counted(st, ERR_WRITE_FAILED);
        return 1;
    }
    return 0;
}

std::string comment_text(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        out += *p;
        if ((p[0] == '/' && p[1] == '*') || (p[0] == '*' && p[1] == '/')) out += ' ';
    }
    if (!out.empty() && (out.back() == '/' || out.back() == '*')) out += ' ';
    return out;
}

int write_format(TranslatorState* st, FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) std::vsnprintf(text.data(), size_t(n) + 1, format, again);
    va_end(again);
    return write_text(st, stream, text.c_str());
}

void write_line_maybe_wrapped(TranslatorState* st, FILE* stream, char* line) {
    if (std::strlen(line) >= 140)
        write_wrapped_line(st, stream, line);
    else
        write_text(st, stream, line);
}

void write_wrapped_line(TranslatorState* st, FILE* stream, char* line) {
    int tabs = 0;
    while (line[tabs] == '\t') ++tabs;
    if (!line[tabs]) return;
    char* seg = st->work2;
    // The input index of every segment character, to step the input back
    // when a segment is cut (-1 for the indent).
    static int source[SEGMENT_BYTES];
    // Whether each segment character lies inside a string (the opening
    // quote included, the closing one not): no cut at a break character
    // falls there.
    static bool quoted[SEGMENT_BYTES];
    char kinds[BRACKET_LEVELS + 2] = {};
    int depth = 0;
    int at = tabs;
    bool first = true;
    auto push = [&](char kind) {
        if (depth < BRACKET_LEVELS) kinds[++depth] = kind;
    };
    auto pop = [&] {
        if (depth > 0) --depth;
    };
    while (line[at]) {
        std::memset(seg, 0, SEGMENT_BYTES);
        int len = 0;
        auto put = [&](int from) {
            source[len] = from;
            seg[len] = line[from];
            ++len;
        };
        for (int i = 0; i < tabs; ++i) source[len] = -1, quoted[len] = false, seg[len++] = '\t';
        if (!first)
            for (int i = 0; i < 8; ++i) source[len] = -1, quoted[len] = false, seg[len++] = ' ';
        first = false;
        const int indent = len;
        bool in_string = false;
        bool full = false;
        while (line[at]) {
            // Every segment takes at least one character of the line, also
            // when its indent alone fills it, so that the line always ends.
            if ((len > SEGMENT_FULL && len > indent) || len >= SEGMENT_BYTES - 8) {
                full = true;
                break;
            }
            const char c = line[at];
            if (c == '"') {
                in_string = !in_string;
                quoted[len] = in_string;
                put(at++);
            } else if (in_string && c == '\\') {
                quoted[len] = true;
                put(at++);
                if (line[at]) {
                    const bool digit = is_digit(line[at]);
                    quoted[len] = true;
                    put(at++);
                    for (int k = 0; digit && k < 2 && is_digit(line[at]); ++k) {
                        quoted[len] = true;
                        put(at++);
                    }
                }
            } else if (!in_string && c == ',' && len > indent && seg[len - 1] == ' ') {
                seg[len - 1] = ',';
                ++at;
            } else {
                if (!in_string) {
                    if (c == '[' || c == '(') push(c);
                    if (c == ']' || c == ')') pop();
                }
                quoted[len] = in_string;
                put(at++);
            }
        }
        if (!full) {
            seg[len++] = '\n';
            write_text(st, stream, seg);
            break;
        }
        if (in_string) {
            // An escape is copied whole, so the segment never ends inside
            // one; the last character written goes back to the input as
            // the quote that opens the rest of the string.
            seg[len] = '\0';
            write_text(st, stream, seg);
            write_text(st, stream, "\"\\\n");
            line[--at] = '"';
            continue;
        }
        // The last break character among the first n of the segment; an '='
        // that starts "==" does not count. Below indent when there is none.
        auto last_break = [&](int n) {
            int k = n - 1;
            for (; k >= indent; --k) {
                if (quoted[k] || !is_break_char(seg[k])) continue;
                if (seg[k] == '=' && source[k] >= 0 && line[source[k] + 1] == '=') continue;
                break;
            }
            return k;
        };
        if (depth > 0 && kinds[depth] == '[') {
            // Walk back out of the index expression, so that it stays in one
            // piece on the next line.
            int n = len;
            int d = depth;
            bool stopped = false, on_open = false;
            while (n > indent) {
                const char c = quoted[n - 1] ? '\0' : seg[n - 1];
                const bool opens = c == '[' || c == '(';
                const bool closes = c == ']' || c == ')';
                const int to = opens ? d - 1 : closes ? d + 1 : d;
                --n;
                d = to < 0 ? 0 : to > BRACKET_LEVELS ? BRACKET_LEVELS : to;
                if ((opens || closes) && (to <= 0 || kinds[to] != '[')) {
                    stopped = true;
                    on_open = c == '[';
                    break;
                }
            }
            // An index too long for a line of its own (nothing of the line,
            // or only the indexed name, would stay before it) is cut at a
            // break character inside it instead.
            if (stopped && n > indent && (!on_open || last_break(n) >= indent)) {
                at = source[n];
                len = n;
                seg[len] = '\0';
                depth = d;
                if (!on_open) {
                    // The characters after the cut still lie in the buffer.
                    seg[len++] = '\n';
                    seg[len] = '\0';
                    write_text(st, stream, seg);
                    continue;
                }
            }
        }
        const int k = last_break(len);
        if (k >= indent) {
            // The bracket depth of the characters that go back to the input.
            for (int j = len - 1; j > k; --j) {
                const char c = quoted[j] ? '\0' : seg[j];
                if (c == '[' || c == '(') pop();
                if ((c == ']' || c == ')') && depth < BRACKET_LEVELS) ++depth;
            }
            at = source[k] + 1;
            len = k + 1;
            seg[len] = '\0';
        }
        seg[len++] = '\n';
        seg[len] = '\0';
        write_text(st, stream, seg);
    }
}

} // namespace dataloop
