// Keyword defaults of a procedure that is called before it is compiled: the
// call site reads the procedure's header from its source file (the library
// index's file, or the file being compiled when it is defined further down)
// so that name = value arguments and left-out trailing arguments can still
// be bound. The reader is a plain line scanner of the header; it changes
// nothing and reports nothing it cannot find: the call is then compiled as
// written.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compiler.h"
#include "compiler/kwdefault.h"
#include "compiler/opemit.h"
#include "compiler/sgcompil_auto.h"
#include "errors.h"
#include "executer.h"
#include "flow.h"
#include "globals.h"
#include "library.h"
#include "paths.h"
#include "source_files.h"
#include "strucsup.h"
#include "workspace.h"

namespace {

constexpr size_t LINE_SIZE = 4096;
constexpr size_t RECORD_SIZE = 296;
constexpr int MAX_RECORDS = 64;
constexpr int MAX_PARAMETERS = 1023;

bool word_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

const char* skip_space(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// After leading blanks, "proc" in any case not followed by a name character;
// the text after "proc", or null.
const char* header_start(const char* line) {
    const char* p = skip_space(line);
    if (p[0] == '/' && p[1] == '/') return nullptr;
    if (strncasecmp(p, "proc", 4) != 0 || word_char(p[4])) return nullptr;
    return p + 4;
}

void strip_line_end(char* s) {
    size_t n = std::strlen(s);
    while (n > 0 && (s[n - 1] == '\n' || s[n - 1] == '\r')) s[--n] = 0;
}

// Whether the statement in text (after "proc") has its ';' yet, quoted texts
// passed over.
bool statement_complete(const char* text) {
    bool quoted = false;
    for (const char* p = text; *p; ++p) {
        if (quoted) {
            if (*p == '\\' && p[1])
                ++p;
            else if (*p == '"')
                quoted = false;
        } else if (*p == '"') {
            quoted = true;
        } else if (*p == ';') {
            return true;
        }
    }
    return false;
}

struct Reader {
    FILE* file = nullptr;
    int block = 0, in_at = 0, in_string = 0;
    explicit Reader(const char* path) {
        file = fopen_regular(path, "rb");
        if (file) skip_byte_order_mark(file);
    }
    ~Reader() {
        if (file) std::fclose(file);
    }
    // The next line with its comments blanked; false at the end of the file.
    // skip is set for a line that began inside an open string.
    bool next(char* line, size_t size, bool* skip) {
        if (!std::fgets(line, int(size), file)) return false;
        *skip = in_string != 0;
        blank_comments_in_line(line, &block, &in_at, &in_string);
        return true;
    }
};

struct Found {
    std::string name;
    std::string text;
};

// The header of name in text (after "proc"): the position after the '(' of
// its parameter list, or null when the header is another procedure's.
const char* parameters_of(const char* text, const char* name) {
    const char* p = skip_space(text);
    if (*p == '(') {
        p = find_closing_paren(p);
        if (!p || *p != ')') return nullptr;
        p = skip_space(p + 1);
        if (*p != '=') return nullptr;
        p = skip_space(p + 1);
    }
    size_t n = std::strlen(name);
    if (strncasecmp(p, name, n) != 0 || word_char(p[n])) return nullptr;
    p = skip_space(p + n);
    if (*p != '(') return nullptr;
    const char* close = find_closing_paren(p);
    if (!close || *close != ')') return nullptr;
    return p + 1;
}

enum class Read { NOTHING, ERROR, FOUND };

// The defaults of the parameter list at p; count is the number of
// parameters read.
Read read_parameters(cpd* cp, const char* p, std::vector<Found>* found, int* count, uint32_t line) {
    p = skip_space(p);
    if (*p == ')') return Read::NOTHING;
    *count = 0;
    while (*p && *p != ')' && *count < MAX_PARAMETERS) {
        while (*p == ' ' || *p == '\t' || *p == '&') ++p;
        if (strncasecmp(p, "struct ", 7) == 0) {
            p = skip_space(p + 7);
            while (word_char(*p)) ++p;
            p = skip_space(p);
            if (*p == '*') ++p;
            p = skip_space(p);
        }
        if (std::strncmp(p, "...", 3) == 0) return Read::NOTHING;
        char name[33] = {};
        size_t n = 0;
        while (word_char(*p)) {
            if (n < 32) name[n++] = *p;
            ++p;
        }
        ++*count;
        p = skip_space(p);
        if (*p == '=' && p[1] != '=') {
            p = skip_space(p + 1);
            const char *end = nullptr, *es = nullptr, *ee = nullptr;
            uint32_t reason = 0;
            const bool empty = *p == ',' || *p == ')' || *p == 0;
            int ok = empty ? 1 : check_keyword_default(p, 1, &end, &es, &ee, &reason);
            size_t len = ok && end ? size_t(end - p) : 0;
            while (len > 0 && (p[len - 1] == ' ' || p[len - 1] == '\t')) --len;
            if (!ok || len == 0 || len > 255) {
                if (ok) reason = len == 0 ? 1 : 10;
                report_invalid_keyword_default_in_file(cp, name, es, ee, reason, "", line);
                return Read::ERROR;
            }
            if (found->size() < size_t(MAX_RECORDS)) found->push_back({name, std::string(p, len)});
            p = skip_space(end);
        } else if (!word_char(*p) && *p != ',' && *p != ')' && *p) {
            ++p; // something the reader does not know: pass it over
        }
        if (*p == ',') ++p;
    }
    return found->empty() ? Read::NOTHING : Read::FOUND;
}

// The source file that defines name: the library index's, else the file of
// the statement being compiled.
std::string defining_file(cpd* cp, const char* name, uint32_t file_id) {
    char path[KPATH_BUFFER] = {};
    if (library_symbol_file(cp, name, path, nullptr) == 0 || !path[0]) {
        path[0] = 0;
        if (!cp->ws || !cp->ws->source_files ||
            source_file_name(cp->ws->source_files, int(file_id), path) != 0 || !path[0])
            return "";
    }
    path[1023] = 0;
    normalize_path(path);
    return path;
}

} // namespace

int scan_keyword_defaults(cpd* cp, const char* name, uint32_t type_word, char** cursor, char** pos,
                          uint32_t in_proc, uint32_t file_id, uint32_t line) {
    std::string path = defining_file(cp, name, file_id);
    if (path.empty()) return 2;
    std::vector<Found> found;
    int count = 0;
    {
        Reader in(path.c_str());
        if (!in.file) return 2;
        std::vector<char> buffer(LINE_SIZE), more(LINE_SIZE);
        char* line_text = buffer.data();
        bool skip = false;
        bool matched = false;
        while (!matched && in.next(line_text, LINE_SIZE, &skip)) {
            if (skip) continue;
            const char* after = header_start(line_text);
            if (!after) continue;
            // Join the following lines until the statement's ';'.
            while (!statement_complete(after)) {
                strip_line_end(line_text);
                size_t used = std::strlen(line_text);
                bool more_skip = false;
                if (!in.next(more.data(), LINE_SIZE, &more_skip)) return 2;
                if (used + 1 + std::strlen(more.data()) + 1 > LINE_SIZE) return 2;
                line_text[used] = ' ';
                std::strcpy(line_text + used + 1, more.data());
            }
            const char* params = parameters_of(after, name);
            if (!params) continue;
            matched = true;
            Read r = read_parameters(cp, params, &found, &count, line);
            if (r == Read::ERROR) return 0;
            if (r == Read::NOTHING) return 2;
        }
        if (!matched) return 2;
    }
    const size_t length = 64 + RECORD_SIZE * found.size();
    char* block = static_cast<char*>(std::calloc(1, length));
    if (!block) return 2;
    const uint32_t defaults = uint32_t(found.size());
    const uint64_t offset = 64;
    std::memcpy(block + 48, &defaults, 4);
    std::memcpy(block + 56, &offset, 8);
    for (size_t i = 0; i < found.size(); ++i) {
        char* r = block + 64 + RECORD_SIZE * i;
        std::memcpy(r, found[i].name.data(), std::min<size_t>(found[i].name.size(), 32));
        const uint32_t len = uint32_t(found[i].text.size());
        std::memcpy(r + 36, &len, 4);
        std::memcpy(r + 40, found[i].text.data(), len);
    }
    const uint32_t word = (type_word & ~(proctw::COUNT_MASK << proctw::ARGS_SHIFT)) |
                          ((uint32_t(count) & proctw::COUNT_MASK) << proctw::ARGS_SHIFT);
    char* text = nullptr;
    const char* end = nullptr;
    int r = bind_keyword_arguments(cp, file_id, line, *cursor, block, word, length, &text, &end);
    std::free(block);
    if (r == 0) return 0;
    if (r != 1 || !text) return 2;
    char* c = text;
    r = compile_expression(cp, &c, pos, EXPR_ARGUMENTS, in_proc, file_id, line);
    std::free(text);
    if (r != 1) return r == 0 ? 0 : -1;
    *cursor = const_cast<char*>(end);
    return 1;
}

// ---- Return types of a procedure not compiled yet, from its source: the
// return declaration "(struct T, matrix)" or, with a return count, the
// structure declarations of the variables its retp statements return.
namespace {

std::string read_word(const char** p) {
    std::string w;
    while (word_char(**p)) {
        if (w.size() < 32) w += **p;
        ++*p;
    }
    return w;
}

// The index of a structure type, loaded from the active libraries (when a
// compilation is given) if the workspace does not define it yet: a procedure
// that returns a library type may be the first user of that type.
int definition_of(WorkspaceInfo* ws, cpd* cp, const std::string& type) {
    StructDefList* table = ws ? struct_defs_working(ws) : nullptr;
    if (!table || type.empty()) return -1;
    int at = struct_def_find(table, type.c_str());
    if (at >= 0 || !cp) return at;
    if (struct_def_load_from_library(cp, workspace_libraries(ws), table, type.c_str(), 0, 0,
                                     nullptr, 0) != 0)
        return -1;
    return struct_def_find(table, type.c_str());
}

// A line that ends inside an @ comment is passed over; "//" ends the line.
bool at_comment_line(const char* line, bool* in_at) {
    bool quoted = false;
    for (const char* p = line; *p; ++p) {
        if (quoted) {
            if (*p == '"') quoted = false;
        } else if (*p == '"') {
            quoted = true;
        } else if (p[0] == '/' && p[1] == '/') {
            break;
        } else if (*p == '@') {
            *in_at = !*in_at;
        }
    }
    return *in_at;
}

bool open_file(FILE** f, const char* path) {
    *f = fopen_regular(path, "rb");
    if (!*f) return false;
    skip_byte_order_mark(*f);
    return true;
}

int body_types(WorkspaceInfo* ws, cpd* cp, const char* path, const char* name,
               ReturnTypeEntry* out) {
    FILE* f = nullptr;
    if (!open_file(&f, path)) return 0;
    std::vector<char> buf(LINE_SIZE);
    bool in_at = false, inside = false;
    std::vector<std::pair<std::string, std::string>> decls; // type, variable
    std::vector<std::string> names;
    const size_t n = std::strlen(name);
    int result = 0;
    while (std::fgets(buf.data(), int(LINE_SIZE), f)) {
        if (at_comment_line(buf.data(), &in_at)) continue;
        const char* p = skip_space(buf.data());
        if (!inside) {
            if (!header_start(p)) continue;
            const char* eq = std::strchr(p, '=');
            if (!eq) continue;
            eq = skip_space(eq + 1);
            if (strncasecmp(eq, name, n) == 0 && !word_char(eq[n])) inside = true;
            continue;
        }
        if (strncasecmp(p, "endp", 4) == 0 && !word_char(p[4])) {
            if (!names.empty() && !decls.empty()) {
                for (size_t i = 0; i < names.size(); ++i) {
                    out[i] = {6, -1};
                    for (auto& d : decls)
                        if (strcasecmp(d.second.c_str(), names[i].c_str()) == 0) {
                            int def = definition_of(ws, cp, d.first);
                            if (def >= 0) out[i] = {19, def};
                        }
                    if (out[i].type != out[0].type || out[i].definition != out[0].definition) {
                        std::fclose(f);
                        return 0;
                    }
                }
                result = int(names.size());
            }
            break;
        }
        if (strncasecmp(p, "struct ", 7) == 0 && decls.size() < 16) {
            const char* q = skip_space(p + 7);
            std::string type = read_word(&q);
            q = skip_space(q);
            while (*q == '*') ++q;
            q = skip_space(q);
            std::string var = read_word(&q);
            if (!type.empty() && !var.empty()) decls.push_back({type, var});
        } else if (strncasecmp(p, "retp", 4) == 0 && !word_char(p[4])) {
            const char* q = skip_space(p + 4);
            if (*q != '(') continue;
            ++q;
            for (;;) {
                q = skip_space(q);
                std::string w = read_word(&q);
                if (*q == '(' || *q == '.' || *q == '[') {
                    names.clear();
                    break;
                }
                if (!w.empty() && names.size() < 64) names.push_back(w);
                q = skip_space(q);
                if (*q != ',') break;
                ++q;
            }
        }
    }
    std::fclose(f);
    return result;
}

} // namespace

int scan_return_types(WorkspaceInfo* ws, const char* path, const char* name,
                      ReturnTypeEntry* entries, cpd* cp) {
    FILE* f = nullptr;
    if (!open_file(&f, path)) return 0;
    std::vector<char> buf(LINE_SIZE), more(LINE_SIZE);
    bool in_at = false;
    const size_t n = std::strlen(name);
    int count = -1; // -1: not found yet
    bool by_body = false;
    while (count < 0 && std::fgets(buf.data(), int(LINE_SIZE), f)) {
        if (at_comment_line(buf.data(), &in_at)) continue;
        const char* after = header_start(buf.data());
        if (!after) continue;
        after = skip_space(after);
        if (*after != '(') continue;
        while (!std::strchr(after, ')')) {
            strip_line_end(buf.data());
            size_t used = std::strlen(buf.data());
            if (!std::fgets(more.data(), int(LINE_SIZE), f) ||
                used + 1 + std::strlen(more.data()) + 1 > LINE_SIZE) {
                std::fclose(f);
                return 0;
            }
            buf[used] = ' ';
            std::strcpy(buf.data() + used + 1, more.data());
        }
        const char* close = std::strchr(after, ')');
        const char* q = skip_space(close + 1);
        if (*q != '=') continue;
        q = skip_space(q + 1);
        if (strncasecmp(q, name, n) != 0 || word_char(q[n])) continue;
        count = 0;
        for (const char* p = after + 1; p < close && count < 64;) {
            p = skip_space(p);
            if (strncasecmp(p, "struct ", 7) == 0) {
                p = skip_space(p + 7);
                int def = definition_of(ws, cp, read_word(&p));
                entries[count++] = def >= 0 ? ReturnTypeEntry{19, def} : ReturnTypeEntry{-1, -1};
            } else if (strncasecmp(p, "matrix", 6) == 0 && !word_char(p[6])) {
                p += 6;
                entries[count++] = {6, -1};
            } else if (std::isdigit(static_cast<unsigned char>(*p))) {
                by_body = true;
                break;
            } else {
                count = 0;
                break;
            }
            p = skip_space(p);
            if (*p != ',') break;
            ++p;
        }
    }
    std::fclose(f);
    if (by_body) return body_types(ws, cp, path, name, entries);
    return count > 0 ? count : 0;
}

void apply_scanned_return_types(cpd* cp, const char* name) {
    if (cp->target_kind < 0 && cp->multi_target_count == 0) return;
    char path[KPATH_BUFFER] = {};
    if (library_symbol_file(cp, name, path, nullptr) == 0 || !path[0]) return;
    path[1023] = 0;
    normalize_path(path);
    ReturnTypeEntry entries[64];
    const int n = scan_return_types(cp->ws, path, name, entries, cp);
    if (n <= 0) return;
    if (cp->multi_target_count == 0) {
        if (entries[0].type == GSTRUCT && entries[0].definition >= 0) {
            cp->struct_target_flag = 1;
            cp->struct_target_definition = entries[0].definition;
            cp->struct_target_scope = cp->target_kind;
            cp->struct_target_symbol = int64_t(cp->target_offset);
        }
    } else if (cp->multi_target_count <= uint32_t(n)) {
        for (uint32_t i = 0; i < cp->multi_target_count; ++i)
            if (cp->multi_targets[i].scope >= 0 && entries[i].type == GSTRUCT &&
                entries[i].definition >= 0) {
                cp->multi_targets[i].definition = entries[i].definition;
                cp->multi_target_flag = 1;
            }
    }
}
