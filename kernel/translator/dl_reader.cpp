// The translator's statement reader: character trackers that know where
// strings, comments, parentheses and braces begin and end, the reader that
// cuts the input into statements, the comment stripper, the splitter that
// separates several statements of one text, and the blank test. The trackers
// keep process-wide state; one translation runs at a time under the
// translator mutex.
#include <cctype>
#include <cstring>
#include <string>

#include "console.h"
#include "error_numbers.h"
#include "translator/translator.h"

namespace dataloop {
namespace {

bool white(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Where a statement ends: outside strings, comments, parentheses and braces,
// at the first LF after a ';' with only white space between them, at a LF
// with nothing since the last end, or at the LF that ends a line comment.
struct StatementEndTracker {
    uint32_t braces = 0;
    int32_t parens = 0;
    bool in_string = false;
    int32_t block = 0;
    bool line_comment = false;
    bool at_comment = false;
    int prev = 0;
    int terminator = '\n';
};
StatementEndTracker g_end;

// The comment, string and parenthesis trackers share one automaton: only
// whether a LF closes a line comment and whether parentheses count differ.
struct CharTracker {
    bool at_comment = false;
    bool in_string = false;
    int32_t block = 0;
    bool line_comment = false;
    int prev = 0;
    int32_t parens = 0;

    bool in_comment() const { return at_comment || block > 0 || line_comment; }

    void step(int c, bool lf_closes_line_comment, bool count_parens) {
        if (c == '\\') {
            prev = prev == '\\' ? 0 : '\\';
            return;
        }
        const bool escaped = prev == '\\';
        if (c == '\n' && lf_closes_line_comment) {
            line_comment = false;
        } else if (c == '"') {
            if (!in_comment() && !escaped) in_string = !in_string;
        } else if (c == '*' && prev == '/') {
            if (!in_string && !at_comment && !line_comment) {
                ++block;
                // The mark takes its second character: "/*/" opens a comment
                // and does not close it again.
                prev = 0;
                return;
            }
        } else if (c == '/' && prev == '*' && !in_string && !at_comment && !line_comment) {
            --block;
            prev = 0;
            return;
        } else if (c == '/' && prev == '/') {
            // "//" inside a block comment ("/* http://... */") is comment text.
            if (!in_string && !at_comment && !line_comment && block <= 0) {
                line_comment = true;
                prev = 0;
                return;
            }
        } else if (c == '@') {
            if (!in_string && block <= 0 && !line_comment && !escaped) at_comment = !at_comment;
        } else if (count_parens && (c == '(' || c == ')')) {
            if (!in_string && !in_comment() && !escaped) parens += c == '(' ? 1 : -1;
        }
        prev = c;
    }
};
CharTracker g_comment, g_string, g_paren;
// The comment tracker's answer after the last character the reader stored.
bool g_in_comment = false;
// The characters read after the end of the last comment piece when that
// piece was cut where its comment still stood open: they begin the next
// read (the trackers have seen them already).
std::string g_leftover;

} // namespace

int statement_end_step(int c) {
    StatementEndTracker& t = g_end;
    if (c == END_MARKER) {
        int code = 0;
        if (t.at_comment || t.block > 0 || t.line_comment)
            code = 64;
        else if (t.parens != 0)
            code = 40;
        else if (t.in_string)
            code = 34;
        else if (t.braces > 0)
            code = 80;
        t = StatementEndTracker{};
        return code;
    }
    const bool outside = !t.at_comment && t.block <= 0 && !t.line_comment && !t.in_string;
    switch (c) {
    case '{':
        if (outside) ++t.braces;
        break;
    case '}':
        if (outside && t.braces > 0) --t.braces;
        break;
    case '\\':
        t.prev = t.prev == '\\' ? 0 : '\\';
        return 1;
    case '"':
        if (!t.at_comment && t.block <= 0 && !t.line_comment && t.prev != '\\')
            t.in_string = !t.in_string;
        break;
    case '(':
    case ')':
        if (outside && t.prev != '\\') t.parens += c == '(' ? 1 : -1;
        break;
    case '*':
        if (t.prev == '/' && !t.at_comment && !t.line_comment && !t.in_string) {
            ++t.block;
            t.prev = 0; // "/*/" stays open
            return 1;
        }
        break;
    case '/':
        if (!t.at_comment && !t.line_comment && !t.in_string) {
            if (t.prev == '*') {
                --t.block;
                t.prev = 0;
                return 1;
            }
            if (t.prev == '/' && t.block <= 0) {
                t.line_comment = true;
                t.prev = 0;
                return 1;
            }
        }
        break;
    case '@':
        if (!t.in_string && t.block <= 0 && !t.line_comment && t.prev != '\\')
            t.at_comment = !t.at_comment;
        break;
    default:
        if (c == '\n' && t.line_comment) {
            t.line_comment = false;
            t.terminator = '\n';
            t.prev = '\n';
            return 0;
        }
        if (outside && t.parens == 0 && t.braces == 0) {
            if (c == t.terminator) {
                t.terminator = '\n';
                t.prev = c;
                return c == '\n' ? 0 : 1;
            }
            if (!white(c)) t.terminator = c == ';' ? '\n' : ';';
        }
        break;
    }
    t.prev = c;
    return 1;
}

int comment_state_step(int c) {
    if (c < 0) {
        g_comment = CharTracker{};
        return 0;
    }
    g_comment.step(c, true, false);
    return g_comment.in_comment() ? 1 : 0;
}

int string_state_step(int c) {
    if (c < 0) {
        g_string = CharTracker{};
        return 0;
    }
    g_string.step(c, false, false);
    return g_string.in_string ? 1 : 0;
}

int paren_depth_step(int c) {
    if (c < 0) {
        g_paren = CharTracker{};
        return 0;
    }
    g_paren.step(c, false, true);
    return g_paren.parens;
}

void reset_readers() {
    g_end = StatementEndTracker{};
    g_comment = CharTracker{};
    g_string = CharTracker{};
    g_paren = CharTracker{};
    g_in_comment = false;
    g_leftover.clear();
}

void reset_comment_flag() {
    comment_state_step(-1);
}

int read_statement(TranslatorState* st, FILE* stream, char* buffer) {
    // The next statement of a split text waits behind a byte 1.
    if (void* mark = std::memchr(buffer, END_MARKER, STATEMENT_LIMIT)) {
        const size_t at = size_t(static_cast<char*>(mark) - buffer) + 1;
        std::memmove(buffer, buffer + at, STATEMENT_LIMIT - at);
        std::memset(buffer + STATEMENT_LIMIT - at, 0, at);
        return READ_PENDING;
    }
    std::memset(buffer, 0, STATEMENT_LIMIT + 1);
    int n = int(g_leftover.size());
    g_leftover.copy(buffer, g_leftover.size());
    g_leftover.clear();
    // How many characters had been stored when the comment tracker last stood
    // inside a comment: a full buffer is cut there, so that only a statement
    // that is too long outside its comments is refused.
    int in_comment_until = 0;
    int c;
    while ((c = std::fgetc(stream)) != EOF) {
        if (n == STATEMENT_LIMIT) {
            if (g_in_comment || in_comment_until > 0) {
                std::ungetc(c, stream);
                if (!g_in_comment) {
                    g_leftover.assign(buffer + in_comment_until, size_t(n - in_comment_until));
                    std::memset(buffer + in_comment_until, 0, size_t(n - in_comment_until));
                }
                return READ_COMMENT;
            }
            print_error_message("ERROR: Statement too long.\n");
            ++st->error_count;
            return READ_END;
        }
        if (c == 0) continue;
        buffer[n++] = char(c);
        const int more = statement_end_step(c);
        g_in_comment = comment_state_step(c) != 0;
        if (g_in_comment) in_comment_until = n;
        if (!more) {
            g_in_comment = false;
            return READ_COMPLETE;
        }
    }
    const int code = statement_end_step(END_MARKER);
    g_in_comment = false;
    if (code) {
        if (std::ferror(stream)) {
            post_counted(st, ERR_FILE_READ);
        } else {
            ++st->line;
            post_counted(st, code == 34   ? ERR_STRING_NOT_CLOSED
                             : code == 40 ? ERR_UNCLOSED_PAREN
                             : code == 64 ? ERR_OPEN_COMMENT
                             : code == 80 ? ERR_MISSING_RIGHT_BRACE
                                          : ERR_READ_PAST_END);
        }
        return READ_END;
    }
    if (n > 0) {
        buffer[n - 1] = '\0';
        return READ_COMPLETE;
    }
    return READ_END;
}

void strip_comments(char* text, StripState* state) {
    StripState start;
    if (state) start = *state;
    bool escaped = start.escaped, line = start.line, in_string = start.in_string, at = start.at;
    int32_t depth = start.depth;
    char* out = text;
    for (const char* p = text; *p;) {
        const char c = p[0], next = p[1];
        const bool in_comment = line || at || depth != 0;
        const bool open = !escaped && !line && !in_string && !at;
        if (open && c == '/' && next == '*') {
            ++depth;
            line = in_string = at = false;
            p += 2;
            continue;
        }
        if (open && c == '*' && next == '/') {
            --depth;
            line = in_string = at = false;
            p += 2;
            continue;
        }
        if (open && depth == 0 && c == '/' && next == '/') {
            line = true;
            in_string = at = false;
            p += 2;
            continue;
        }
        ++p;
        if (c == '@' && !line && depth == 0 && !in_string && !escaped) {
            at = !at;
            continue;
        }
        if (c == '\\') {
            escaped = !escaped;
            if (!in_comment) *out++ = c;
            continue;
        }
        if (c == '"') {
            if (in_comment) {
                escaped = false;
            } else if (escaped) {
                *out++ = c;
                escaped = false;
            } else {
                in_string = !in_string;
                *out++ = c;
            }
            continue;
        }
        if (!in_comment) *out++ = c;
        escaped = false;
    }
    *out = '\0';
    if (state) *state = StripState{escaped, line, in_string, at, depth};
}

void split_statements(TranslatorState* st) {
    const char* in = st->statement;
    char* out = st->work;
    std::memset(out, 0, STATEMENT_LIMIT + 1);
    char* const end = out + STATEMENT_LIMIT - 3;
    // Copies up to the next ';' outside a string: a semicolon inside a
    // string ("a; b") is text of the statement, not its end.
    auto copy_statement = [&] {
        bool in_string = false;
        while (*in && (in_string || *in != ';') && out < end) {
            if (*in == '\\' && in[1] && in_string) {
                *out++ = *in++;
                if (out == end) break;
            } else if (*in == '"') {
                in_string = !in_string;
            }
            *out++ = *in++;
        }
    };
    copy_statement();
    while (*in == ';' && out < end) {
        *out++ = ';';
        *out++ = '\n';
        *out++ = '\0';
        ++in;
        while (white(*in)) ++in;
        if (!*in) break;
        if (*in == ';') continue;
        *out++ = char(END_MARKER);
        copy_statement();
    }
    std::memcpy(st->statement, st->work, STATEMENT_LIMIT);
}

int is_blank(const char* text) {
    for (; *text; ++text)
        if (!white(static_cast<unsigned char>(*text))) return 0;
    return 1;
}

} // namespace dataloop
