// Cutting source text into statements, reading command-file lines, matching
// file names against wildcard patterns and scanning directories.
#include "files/source_reader.h"

#include <stdio.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr int CTRL_Z = 26;
constexpr size_t DIRECTIVE_MAX = 8191;

// Source files are read a character at a time by the thread that opened
// them, so the stream's lock is not taken for each one.
int read_char(FILE* f) {
    return getc_unlocked(f);
}

// The cast keeps bytes above 127 in the range isspace accepts, and EOF is tested first because the
// cast would turn it into an ordinary byte value.
bool is_white(int c) {
    return c != EOF && std::isspace(static_cast<unsigned char>(c));
}

// Skips to the closing '@' counting newlines: 0, -1 at the end of the file
// or a Ctrl-Z, -2 at a NUL.
int skip_at_text(FILE* f, uint32_t* line) {
    // The caller has already read the opening '@'. These texts do not nest: the first '@' met
    // closes the text, whatever stands around it.
    for (;;) {
        const int c = read_char(f);
        if (c == '@') return 0;
        if (c == EOF || c == CTRL_Z) return -1;
        if (c == 0) return -2;
        if (c == '\n') ++*line;
    }
}

// The buffer a statement is gathered in: stores fail once size - 1
// characters are held; the text is always terminated.
struct Text {
    char* buf;
    size_t size;
    size_t n = 0;
    bool put(char c) {
        // One place stays reserved for the terminator: with size 4, three characters are stored
        // and the fourth put returns false, leaving the text as it was.
        if (n + 1 >= size) return false;
        buf[n++] = c;
        buf[n] = '\0';
        return true;
    }
};

// The rest of a directive's line, cut at the first '@' or comment start
// (the stream is set back there); when nothing was cut, its newline is
// counted. The result is '#' and the line, trimmed.
int read_directive(FILE* f, uint32_t* line, Text& t) {
    // The position just after the '#', from which the cut below is measured. The stream must be
    // seekable.
    const long start = std::ftell(f);
    std::string rest;
    int c;
    while ((c = read_char(f)) != EOF && c != '\n' && rest.size() < DIRECTIVE_MAX) rest += char(c);
    const bool ended_by_newline = c == '\n';
    size_t cut = rest.find('@');
    // find gives npos, the largest size_t, for what is absent, so the smaller value is the
    // earliest real hit. For "#define x 1 // note" the cut is 11: the stream goes back to the "//"
    // and the result is "#define x 1". The newline is not counted here, since it will be read
    // again with the comment.
    const size_t comment = std::min(rest.find("//"), rest.find("/*"));
    if (comment < cut) cut = comment;
    if (cut != std::string::npos) {
        rest.resize(cut);
        std::fseek(f, start + long(cut), SEEK_SET);
    } else if (ended_by_newline) {
        ++*line;
    }
    // Starts the text over, so a '#' met after some statement text leaves only the directive in
    // the buffer.
    t.n = 0;
    t.buf[0] = '\0';
    t.put('#');
    for (char ch : rest)
        if (!t.put(ch)) return SOURCE_TOO_LONG;
    trim_statement_end(t.buf);
    // The trim shortens the buffer behind Text's back, so the length is taken again.
    t.n = std::strlen(t.buf);
    return int(t.n);
}

} // namespace

// Drops trailing white space and then at most one ';'. "x = 1; " becomes "x = 1", while "x ;"
// keeps the blank before the semicolon and "x;;" keeps one semicolon.
void trim_statement_end(char* text) {
    size_t n = std::strlen(text);
    while (n && is_white(static_cast<unsigned char>(text[n - 1]))) --n;
    if (n && text[n - 1] == ';') --n;
    text[n] = '\0';
}

// Called with the '/' just read. Returns 0 when a comment was skipped, -1 when the slash starts
// none, and otherwise an error code. On -1 the stream stands on the slash again, so a caller that
// wants to keep the slash must read it a second time.
int skip_slash_comment(FILE* f, uint32_t* line) {
    const long after_slash = std::ftell(f);
    int c = read_char(f);
    if (c == '/') {
        for (;;) {
            c = read_char(f);
            if (c == '\n') {
                ++*line;
                return 0;
            }
            if (c == EOF || c == CTRL_Z) return 0;
            if (c == 0) return SOURCE_NUL_IN_COMMENT;
        }
    }
    if (c == '*') {
        // A comment that is never closed is reported at the line it opens on.
        const uint32_t open_line = *line;
        int depth = 1, prev = 0;
        for (;;) {
            c = read_char(f);
            if (c == EOF || c == CTRL_Z) {
                *line = open_line;
                return SOURCE_OPEN_COMMENT;
            }
            if (c == 0) return SOURCE_NUL_IN_COMMENT;
            if (c == '\n') ++*line;
            if (prev == '/' && c == '*') {
                ++depth;
                c = 0; // the '*' opens, it does not also close
            } else if (prev == '*' && c == '/') {
                if (--depth == 0) return 0;
                // The '/' that closes an inner comment is forgotten, so that a '*' right after it
                // does not open another.
                c = 0;
            }
            prev = c;
        }
    }
    std::fseek(f, after_slash - 1, SEEK_SET);
    return -1;
}

// Passes over white space, comments and '@' texts. On 0 the next character read is the first of a
// statement; -1 is a plain end of file. second, which may be null, counts only the line ends met
// directly in this loop, not those inside comments.
int skip_to_statement(FILE* f, uint32_t* second, uint32_t* line) {
    for (;;) {
        const int c = read_char(f);
        if (c == 0) return SOURCE_OPEN_AT_TEXT;
        if (c == CTRL_Z) return SOURCE_CTRL_Z;
        if (c == EOF) return -1;
        if (c == '\n') {
            ++*line;
            if (second) ++*second;
            continue;
        }
        if (c == '/') {
            const int r = skip_slash_comment(f, line);
            // A slash that starts no comment belongs to the statement, and the stream has already
            // been set back to it.
            if (r == -1) return 0;
            if (r != 0) return r;
            continue;
        }
        if (c == '@') {
            // Kept so that an '@' text that never closes is reported at the line it opens on, not
            // at the last line of the file.
            const uint32_t at_line = *line;
            const int r = skip_at_text(f, line);
            if (r == -1) {
                *line = at_line;
                return SOURCE_OPEN_AT_TEXT;
            }
            if (r == -2) return SOURCE_NUL_IN_COMMENT;
            continue;
        }
        if (is_white(c)) continue;
        std::ungetc(c, f);
        return 0;
    }
}

int read_source_statement(char* buffer, FILE* f, uint32_t* first_line, uint32_t* line, int* eof,
                          size_t size) {
    Text t{buffer, size};
    buffer[0] = '\0';
    const int skipped = skip_to_statement(f, first_line, line);
    if (skipped == -1) {
        *eof = 1;
        return 0;
    }
    if (skipped < 0) return skipped;
    *first_line = *line;
    // Lead-in: comments and line ends before the first character.
    for (;;) {
        const int c = read_char(f);
        // A directive runs to the end of its line and needs no ';', so it is returned whole from
        // here.
        if (c == '#') return read_directive(f, line, t);
        if (c == '/') {
            const int r = skip_slash_comment(f, line);
            if (r == -1) break;
            if (r != 0) return r;
            continue;
        }
        if (c == '\n') {
            ++*line;
            continue;
        }
        if (c == '\t' || c == '\r') continue;
        if (c == '@') {
            const int r = skip_at_text(f, line);
            if (r == -1) return SOURCE_OPEN_AT_TEXT;
            if (r == -2) return SOURCE_NUL_IN_COMMENT;
            continue;
        }
        if (c != EOF) std::ungetc(c, f);
        break;
    }
    // Semicolons inside braces do not end a statement: "p{a;b;};" is read as one statement, ended
    // by the last ';', where depth is back at 0.
    int depth = 0;
    bool in_string = false;
    for (;;) {
        int c = read_char(f);
        if (c == EOF || c == 0 || c == CTRL_Z) {
            // The end of the input also ends a statement without a ';': what was gathered is
            // returned with *eof set. Inside a string it is an error instead.
            if (in_string) return SOURCE_OPEN_STRING;
            *eof = 1;
            return int(t.n);
        }
        if (in_string) {
            if (c == '"') {
                const int next = read_char(f);
                if (next == '\\') {
                    // A literal continued: skip to the next quote, which is dropped too.
                    for (;;) {
                        const int s = read_char(f);
                        if (s == EOF) return int(t.n);
                        if (s == '\n') ++*line;
                        if (s == '"') break;
                    }
                    continue;
                }
                if (next != EOF) std::ungetc(next, f);
                in_string = false;
                if (!t.put('"')) return SOURCE_TOO_LONG;
                continue;
            }
            if (c == '\\') {
                const int next = read_char(f);
                if (!t.put('\\')) return SOURCE_TOO_LONG;
                if (next == '\\' || next == '"') {
                    if (!t.put(char(next))) return SOURCE_TOO_LONG;
                } else if (next != EOF) {
                    std::ungetc(next, f);
                }
                continue;
            }
            if (c == '\n') ++*line;
            if (!t.put(char(c))) return SOURCE_TOO_LONG;
            continue;
        }
        if (std::isalnum(c)) {
            if (!t.put(char(c))) return SOURCE_TOO_LONG;
            continue;
        }
        switch (c) {
        case '{':
        case '}':
            depth += c == '{' ? 1 : -1;
            if (!t.put(char(c))) return SOURCE_TOO_LONG;
            break;
        case ';': {
            if (depth != 0) {
                if (!t.put(';')) return SOURCE_TOO_LONG;
                break;
            }
            const int next = read_char(f);
            // A doubled semicolon leaves one in the text: "a;;" gives "a;" where "a;" gives "a".
            if (next == ';') {
                if (!t.put(';')) return SOURCE_TOO_LONG;
            } else if (next != EOF) {
                std::ungetc(next, f);
            }
            // Moves on to the next statement, so *line may already be past this one on return,
            // while *first_line keeps its start. An end of file found here is left for the next
            // call to report.
            const int r = skip_to_statement(f, nullptr, line);
            if (r < -1) return r;
            return int(t.n);
        }
        case '"':
            in_string = true;
            if (!t.put('"')) return SOURCE_TOO_LONG;
            break;
        case '\n':
        case '\r':
        case '\t':
        case '\f':
            if (c == '\n') ++*line;
            c = ' ';
            [[fallthrough]];
        case ' ':
            if (t.n && t.buf[t.n - 1] == ' ') break;
            if (!t.put(' ')) return SOURCE_TOO_LONG;
            break;
        case '/': {
            const int r = skip_slash_comment(f, line);
            if (r == -1) {
                read_char(f); // the '/' itself, set back by the comment test
                if (!t.put('/')) return SOURCE_TOO_LONG;
            }
            break;
        }
        case '@': {
            const uint32_t at_line = *line;
            if (skip_at_text(f, line) != 0) {
                *line = at_line;
                return SOURCE_OPEN_AT_IN_STATEMENT;
            }
            break;
        }
        case '#':
            return read_directive(f, line, t);
        default:
            if (!t.put(char(c))) return SOURCE_TOO_LONG;
        }
    }
}

// Returns 1 when a line end was reached and 0 at the end of the file. Text between two '@' is left
// out, even over several lines.
int read_command_file_line(uint32_t* line_counter, FILE* f, char* buffer) {
    size_t n = 0;
    for (;;) {
        int c = read_char(f);
        if (c == EOF) return 0;
        if (c == '\n') {
            ++*line_counter;
            return 1;
        }
        if (c == '@') {
            do {
                c = read_char(f);
                if (c == EOF) return 0;
            } while (c != '@');
            continue;
        }
        // Characters after the first 512 are read but dropped, so buffer must hold at least 512.
        if (n < 512) buffer[n++] = c == '\t' ? ' ' : char(std::toupper(c));
    }
}

// Returns 1 only if the whole name matches, with case significant. On a mismatch only the last '*'
// is widened: for "*ab" and "aab" the first try fails at the second 'a', the star then takes one
// character and "ab" fits.
int wildcard_match(const char* pattern, const char* name) {
    const char* star = nullptr;  // the pattern just after the last '*'
    const char* retry = nullptr; // where in the name that '*' takes one more
    while (*name) {
        if (*pattern == '*') {
            star = ++pattern;
            retry = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star;
            name = ++retry;
        } else {
            return 0;
        }
    }
    while (*pattern == '*') ++pattern;
    // Stars left over match nothing, so "a*" accepts "a"; a leftover '?' still needs a character,
    // so "a?" does not.
    return *pattern == '\0';
}

namespace {

bool type_passes(const DirectoryScan* scan, const char* entry, int flags) {
    std::string path = std::string(scan->path) + "/" + entry;
    struct stat st;
    // stat follows links, so a link counts as what it names and a dangling one is passed over.
    if (stat(path.c_str(), &st) != 0) return false;
    const bool is_dir = S_ISDIR(st.st_mode), is_file = S_ISREG(st.st_mode);
    if (flags & SCAN_DIRECTORIES_AND_FILES) return is_dir || is_file;
    if (flags & SCAN_DIRECTORIES) return is_dir;
    return flags == 0 && is_file;
}

} // namespace

// Step -1 starts a scan and returns the length of the longest matching name, -2 ends it, and other
// values fetch the next match: 1 with name filled, or 0. scan->dir must be null or an open stream
// before the first call, since starting closes what it finds there.
int scan_directory(DirectoryScan* scan, const char* pattern, int type_flags, char* name, int step) {
    if (step == -2) {
        int r = 0;
        if (scan->dir) r = closedir(scan->dir);
        scan->dir = nullptr;
        return r;
    }
    if (step == -1) {
        if (scan->dir) closedir(scan->dir);
        scan->dir = nullptr;
        const char* slash = std::strrchr(pattern, '/');
        if (!slash) {
            std::snprintf(scan->path, sizeof scan->path, ".");
            std::snprintf(scan->pattern, sizeof scan->pattern, "%s", pattern);
        } else if (slash == pattern) {
            // A slash in first place leaves nothing in front of it, so the root is named outright.
            // Otherwise "src/a*.g" splits into "src" and "a*.g".
            std::snprintf(scan->path, sizeof scan->path, "/");
            std::snprintf(scan->pattern, sizeof scan->pattern, "%s", slash + 1);
        } else {
            std::snprintf(scan->path, sizeof scan->path, "%.*s", int(slash - pattern), pattern);
            std::snprintf(scan->pattern, sizeof scan->pattern, "%s", slash + 1);
        }
        scan->dir = opendir(scan->path);
        if (!scan->dir) return 0;
        // Measured before the type filter, so it can exceed the longest name later returned.
        size_t longest = 0;
        while (const dirent* e = readdir(scan->dir))
            if (wildcard_match(scan->pattern, e->d_name) && std::strlen(e->d_name) > longest)
                longest = std::strlen(e->d_name);
        // The measuring pass used up the entries; without this the first fetch would find none.
        rewinddir(scan->dir);
        return int(longest);
    }
    if (!scan->dir) return 0;
    while (const dirent* e = readdir(scan->dir)) {
        if (!wildcard_match(scan->pattern, e->d_name)) continue;
        if (!type_passes(scan, e->d_name, type_flags)) continue;
        // The copy is not bounded: name needs room for the longest matching entry and its
        // terminator.
        std::strcpy(name, e->d_name);
        return 1;
    }
    // The directory stays open after the last match, until step -2 or a new start closes it.
    return 0;
}
