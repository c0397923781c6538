// The argument texts of the procedures and functions a library index lists,
// read from the headers in their source files, for the IDE's call tips: one
// forward pass over each file for its entries in index order, then a search
// from the start for any entry that pass missed.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "lib_descriptor.h"
#include "paths.h"

namespace {

constexpr size_t LINE_BUFFER = 4096;
constexpr size_t ARGUMENT_TEXT_MAX = 1024; // 1023 characters and the NUL

bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
const char* skip_blanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// Follows the comment state over a line and cuts the line where a "//"
// outside quotes starts; true when the line ends inside an @ ... @ comment.
bool scan_comments(char* line, bool* in_comment) {
    bool quoted = false;
    for (char* p = line; *p; ++p) {
        if (*in_comment) {
            if (*p == '@') *in_comment = false;
            continue;
        }
        if (*p == '"') {
            quoted = !quoted;
        } else if (!quoted && *p == '@') {
            *in_comment = true;
        } else if (!quoted && p[0] == '/' && p[1] == '/') {
            *p = 0;
            break;
        }
    }
    return *in_comment;
}

// The position after the header's name when the line is a proc or fn header
// of name followed by '(' (blanks allowed between), else null.
const char* header_of(const char* line, const char* name) {
    const char* p = skip_blanks(line);
    size_t k = 0;
    if (strncasecmp(p, "proc", 4) == 0)
        k = 4;
    else if (strncasecmp(p, "fn", 2) == 0)
        k = 2;
    if (!k || is_name_char(p[k])) return nullptr;
    p = skip_blanks(p + k);
    if (*p == '(') {
        const char* close = std::strchr(p, ')');
        if (!close) return nullptr;
        p = skip_blanks(close + 1);
    }
    if (*p == '=') p = skip_blanks(p + 1);
    if (strncasecmp(p, "struct ", 7) == 0) {
        p = skip_blanks(p + 7);
        while (is_name_char(*p)) ++p;
        p = skip_blanks(p);
        if (*p == '*') p = skip_blanks(p + 1);
        if (*p == '=') p = skip_blanks(p + 1);
    }
    const size_t n = std::strlen(name);
    if (strncasecmp(p, name, n) != 0 || is_name_char(p[n])) return nullptr;
    p = skip_blanks(p + n);
    return *p == '(' ? p : nullptr;
}

// The text inside the parentheses that open at p, reading further lines of f
// into the rest of the buffer (joined by a blank) until the matching ')';
// false when the buffer fills up or the file ends first.
bool argument_text(FILE* f, char* buffer, const char* open, std::string* out) {
    size_t at = size_t(open - buffer) + 1;
    int depth = 1;
    bool quoted = false;
    while (true) {
        for (; buffer[at]; ++at) {
            const char c = buffer[at];
            if (c == '"') quoted = !quoted;
            if (quoted) continue;
            if (c == '(') ++depth;
            if (c == ')' && --depth == 0) {
                out->assign(open + 1, size_t(buffer + at - (open + 1)));
                return true;
            }
        }
        // The line ends inside the list: join the next one after a blank.
        size_t used = std::strlen(buffer);
        if (used + 2 >= LINE_BUFFER) return false;
        buffer[used++] = ' ';
        buffer[used] = 0;
        if (!std::fgets(buffer + used, int(LINE_BUFFER - used), f)) return false;
        at = used;
    }
}

// Blanks, tabs and line ends dropped at the start, each run of them made one
// blank, none at the end; at most max - 1 characters.
std::string squeezed(const std::string& text, size_t max) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    if (out.size() > max - 1) out.resize(max - 1);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Searches f forward from its position for the header of name: true with its
// argument text, false at the end of the file.
bool proc_header_args_scan(FILE* f, const char* name, std::string* out, bool* in_comment) {
    std::vector<char> buffer(LINE_BUFFER);
    while (std::fgets(buffer.data(), int(LINE_BUFFER), f)) {
        char* line = buffer.data();
        if (scan_comments(line, in_comment)) continue;
        const char* open = header_of(line, name);
        if (!open) continue;
        std::string text;
        if (!argument_text(f, line, open, &text)) continue;
        *out = squeezed(text, ARGUMENT_TEXT_MAX);
        return true;
    }
    return false;
}

struct FileCloser {
    FILE* f;
    ~FileCloser() {
        if (f) std::fclose(f);
    }
};

// Fills texts (one slot per entry of the first index array, all null).
void argument_texts(const pLibd* desc, char** texts) {
    const int32_t n = desc->symbol_count;
    std::vector<int32_t> order;
    for (int32_t i = 0; i < n; ++i)
        if (desc->symbols[i].kind == 8 || desc->symbols[i].kind == 9) order.push_back(i);
    // Entries of one file keep their index order.
    std::stable_sort(order.begin(), order.end(), [desc](int32_t a, int32_t b) {
        return desc->symbols[a].file < desc->symbols[b].file;
    });
    size_t start = 0;
    while (start < order.size()) {
        const int32_t file = desc->symbols[order[start]].file;
        size_t end = start;
        while (end < order.size() && desc->symbols[order[end]].file == file) ++end;
        FILE* f = file >= 0 && file < desc->file_count ? fopen_regular(desc->files[file].path, "r")
                                                       : nullptr;
        const FileCloser closer{f};
        if (f) {
            skip_byte_order_mark(f);
            bool in_comment = false;
            std::vector<int32_t> missed;
            std::string text;
            for (size_t k = start; k < end; ++k) {
                if (proc_header_args_scan(f, desc->symbols[order[k]].name, &text, &in_comment))
                    texts[order[k]] = strdup(text.c_str());
                else
                    missed.push_back(order[k]);
            }
            for (int32_t i : missed) {
                std::rewind(f);
                skip_byte_order_mark(f);
                in_comment = false;
                if (proc_header_args_scan(f, desc->symbols[i].name, &text, &in_comment))
                    texts[i] = strdup(text.c_str());
            }
        }
        start = end;
    }
}

} // namespace

char** proc_argument_texts(const pLibd* desc) {
    if (!desc || desc->symbol_count <= 0) return nullptr;
    auto** texts = static_cast<char**>(std::calloc(size_t(desc->symbol_count), sizeof(char*)));
    if (!texts) return nullptr;
    try {
        argument_texts(desc, texts);
    } catch (const std::bad_alloc&) {
        string_array_free(texts, desc->symbol_count);
        return nullptr;
    }
    return texts;
}

void string_array_free(char** array, int64_t n) {
    if (!array) return;
    for (int64_t i = 0; i < n; ++i) std::free(array[i]);
    std::free(array);
}
