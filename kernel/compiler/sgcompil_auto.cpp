// Autoloading: the procedure headers pre-scanned from a source file, the text
// of names a compilation used but no compiled text defined, the resolver that
// turns that text into the next file to compile, and the scan of the global
// table that feeds it from earlier compilations.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compiler.h"
#include "compiler/opemit.h"
#include "compiler/sgcompil_auto.h"
#include "compiler/sgcompil_src.h"
#include "console.h"
#include "errors.h"
#include "globals.h"
#include "interrupt.h"
#include "paths.h"
#include "library.h"
#include "source_files.h"
#include "strucsup.h"

namespace {

constexpr size_t PRESCAN_LINE = 4096;

// The two marks of the last library lookup of this thread's compilation.
thread_local int8_t last_typed_returns = 0;
thread_local int8_t last_keywords = 0;

bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Reads one line of at most PRESCAN_LINE - 1 characters without its line
// end; false at the end of the file. A longer line is cut into pieces.
bool read_line(FILE* f, char* buf) {
    if (!std::fgets(buf, int(PRESCAN_LINE), f)) return false;
    size_t n = std::strlen(buf);
    while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r')) buf[--n] = 0;
    return true;
}

// The position of the ")" that closes the bracket at text (one of "([{"),
// counting all three kinds and passing over quoted texts; null when the text
// ends first.
const char* matching_close(const char* text) {
    int depth = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '"') {
            for (++p; *p && *p != '"'; ++p)
                if (*p == '\\' && p[1]) ++p;
            if (!*p) return nullptr;
            continue;
        }
        if (*p == '(' || *p == '[' || *p == '{') ++depth;
        if (*p == ')' || *p == ']' || *p == '}') {
            if (--depth == 0) return p;
        }
    }
    return nullptr;
}

// Joins following lines (blanked of comments) to buf until the bracket at
// buf[open] closes; false when the file ends or the text would not fit.
bool join_until_closed(FILE* f, char* buf, size_t open, int* block, int* at, int* str) {
    char next[PRESCAN_LINE];
    while (!matching_close(buf + open)) {
        if (!read_line(f, next)) return false;
        blank_comments_in_line(next, block, at, str);
        size_t n = std::strlen(buf), m = std::strlen(next);
        if (n + 1 + m >= PRESCAN_LINE) return false;
        buf[n] = ' ';
        std::memcpy(buf + n + 1, next, m + 1);
    }
    return true;
}

const char* skip_white(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// Whether the argument text (between the brackets) holds an "=" at depth 0
// outside strings that is not part of "==", "<=", ">=" or "!=".
bool has_default_assignment(const char* begin, const char* end) {
    int depth = 0;
    for (const char* p = begin; p < end; ++p) {
        char c = *p;
        if (c == '"') {
            for (++p; p < end && *p != '"'; ++p)
                if (*p == '\\') ++p;
            continue;
        }
        if (c == '(' || c == '[' || c == '{') ++depth;
        if ((c == ')' || c == ']' || c == '}') && depth > 0) --depth;
        if (c == '=' && depth == 0) {
            char before = p > begin ? p[-1] : ' ';
            if (p + 1 < end && p[1] == '=') {
                ++p;
                continue;
            }
            if (before == '<' || before == '=' || before == '>' || before == '!') continue;
            return true;
        }
    }
    return false;
}

// Whether an element of the comma-separated return list starts with "struct ".
bool returns_struct(const char* begin, const char* end) {
    const char* p = begin;
    while (p < end) {
        const char* q = skip_white(p);
        if (end - q > 7 && strncasecmp(q, "struct", 6) == 0 && (q[6] == ' ' || q[6] == '\t'))
            return true;
        while (p < end && *p != ',') ++p;
        if (p < end) ++p;
    }
    return false;
}

bool append_declaration(ProcDeclarationList* list, const ProcDeclaration& d) {
    if (list->count >= list->capacity) {
        int32_t capacity = list->capacity ? list->capacity * 2 : 32;
        void* grown = std::realloc(list->entries, size_t(capacity) * sizeof(ProcDeclaration));
        if (!grown) return false;
        list->entries = static_cast<ProcDeclaration*>(grown);
        list->capacity = capacity;
    }
    list->entries[list->count++] = d;
    return true;
}

// ---- The undefined-reference text.

const char* log_of(const cpd* cp) {
    return cp->ws ? cp->ws->error_log_path : "";
}

int append_entry(cpd* cp, const std::string& entry) {
    if (!cp->undeftab) return 1;
    size_t length = std::strlen(cp->undeftab);
    if (int64_t(length + entry.size()) >= int64_t(cp->undef_capacity) - 3) {
        int64_t capacity = int64_t(length + entry.size()) + 1024;
        void* grown = std::realloc(cp->undeftab, size_t(capacity));
        if (!grown) {
            cp->status = 2;
            char text[80];
            std::snprintf(text, sizeof text, "Realloc (%d) failed on cpd->undeftab.\n",
                          int(capacity));
            print_message(text);
            return 1;
        }
        cp->undeftab = static_cast<char*>(grown);
        cp->undef_capacity = int32_t(capacity);
    }
    std::memcpy(cp->undeftab + length, entry.c_str(), entry.size() + 1);
    return 0;
}

std::string file_name_of(const cpd* cp, uint32_t file_id) {
    char name[1024] = "";
    if (file_id && cp->ws && cp->ws->source_files)
        if (source_file_name(cp->ws->source_files, int(file_id), name) != 0) name[0] = 0;
    return name;
}

std::string referencing_text(const cpd* cp, uint32_t file_id, uint32_t line) {
    return file_name_of(cp, file_id) + "(" + std::to_string(line) + ")";
}

GlobalSymbolRecord* find_global(cpd* cp, const std::string& name) {
    GlobalSymbolTable* t = cp->ws ? cp->ws->globals : nullptr;
    if (!t || name.empty() || name.size() > GLOBAL_NAME_LENGTH) return nullptr;
    char key[GLOBAL_NAME_LENGTH] = {};
    std::memcpy(key, name.data(), name.size());
    uint32_t position;
    if (!global_symbol_search(t, key, &position)) return nullptr;
    return global_symbol_record(cp->ws, int64_t(t->names[position].record_offset));
}

bool is_code_kind(uint32_t kind) {
    return kind == KEYWORD || kind == PROC || kind == FUN;
}

bool record_undefined(const GlobalSymbolRecord* rec) {
    return (rec->value.type & tw::TYPE_MASK) != SCALAR && !rec->value.data;
}

// The name an entry is about: a plain or "*" entry names it before its first
// bar, a "#" entry after it.
std::string entry_symbol(const std::string& entry) {
    size_t from = entry[0] == '*' ? 1 : 0;
    if (entry[0] == '#') {
        size_t bar = entry.find('|');
        if (bar == std::string::npos) return "";
        from = bar + 1;
    }
    size_t end = entry.find('|', from);
    return entry.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// A symbol still to be loaded: known, not a scalar, not a structure pointer,
// without data or code.
bool still_undefined(cpd* cp, const std::string& name) {
    GlobalSymbolRecord* rec = find_global(cp, name);
    if (!rec) return false;
    if ((rec->value.type & tw::TYPE_MASK) == PGSTRUCT) return false;
    return record_undefined(rec);
}

// "Undefined symbol:" for an entry kept for the report.
void report_entry(cpd* cp, const std::string& entry) {
    std::string name = entry_symbol(entry);
    size_t bar = entry.find('|', entry[0] == '*' ? 1 : 0);
    std::string ref = bar == std::string::npos ? "(0)" : entry.substr(bar + 1);
    std::string file;
    uint32_t line = 0;
    if (ref.compare(0, 2, "(0") != 0) {
        size_t open = ref.rfind('(');
        size_t close = ref.rfind(')');
        if (open != std::string::npos) {
            if (close != std::string::npos && close > open)
                line = uint32_t(std::strtoul(ref.c_str() + open + 1, nullptr, 10));
            file = ref.substr(0, open);
        }
        // A part from "[" on names a place inside the file; it stays after the
        // resolved path.
        std::string tail;
        if (size_t sq = file.find('['); sq != std::string::npos) {
            tail = file.substr(sq);
            file.resize(sq);
        }
        char path[KPATH_BUFFER];
        std::snprintf(path, sizeof path, "%s", file.c_str());
        if (path[0] && find_source_file(cp, path, sizeof path)) file = path;
        file += tail;
    }
    ++cp->errors;
    ++cp->unresolved_count;
    compile_error_message(log_of(cp), "Undefined symbol:", name.c_str(), file.c_str(), line, 0,
                          ERR_UNDEFINED_SYMBOL);
}

// A library data definition: the index lists the name as a matrix or a
// string. Looking it up marks the record.
bool library_data_definition(cpd* cp, GlobalSymbolRecord* rec, const char* name) {
    int kind = library_symbol_file(cp, name, nullptr, nullptr);
    bool data = kind == MAT || kind == STRING;
    rec->value.type |= tw::KEEP_BIT7;
    rec->value.type &= ~uint32_t(0x200);
    if (data)
        rec->value.type |= 0x100;
    else
        rec->value.type &= ~uint32_t(0x100);
    return data;
}

std::string record_name(const GlobalNameEntry& entry) {
    return std::string(entry.name, strnlen(entry.name, GLOBAL_NAME_LENGTH));
}

} // namespace

void prescan_procedures(const char* path, ProcDeclarationList* list) {
    if (!path || !list) return;
    size_t n = std::strlen(path);
    if (n >= 4 && strcasecmp(path + n - 4, ".ocg") == 0) return;
    FILE* f = fopen_regular(path, "rb");
    if (!f) return;
    skip_byte_order_mark(f);
    char buf[PRESCAN_LINE];
    int block = 0, at = 0, str = 0;
    while (read_line(f, buf)) {
        bool in_string_at_start = str != 0;
        blank_comments_in_line(buf, &block, &at, &str);
        if (in_string_at_start) continue;
        const char* p = skip_white(buf);
        if (strncasecmp(p, "proc", 4) != 0 || is_name_char(p[4]) || !p[4]) continue;
        p = skip_white(p + 4);
        ProcDeclaration d{};
        if (*p == '(') {
            if (!join_until_closed(f, buf, size_t(p - buf), &block, &at, &str)) continue;
            const char* close = matching_close(p);
            d.returns_struct = returns_struct(p + 1, close) ? 1 : 0;
            p = skip_white(close + 1);
            if (*p != '=') continue;
            p = skip_white(p + 1);
        }
        int k = 0;
        while (is_name_char(*p)) {
            if (k < 32) d.name[k++] = char(std::tolower(static_cast<unsigned char>(*p)));
            ++p;
        }
        if (k == 0) continue;
        p = skip_white(p);
        if (*p != '(') continue;
        if (!join_until_closed(f, buf, size_t(p - buf), &block, &at, &str)) continue;
        const char* close = matching_close(p);
        d.assignment = has_default_assignment(p + 1, close) ? 1 : 0;
        if (!append_declaration(list, d)) break;
    }
    std::fclose(f);
}

const ProcDeclaration* find_proc_declaration(const ProcDeclarationList* list, const char* name) {
    if (!list || !list->entries || !name) return nullptr;
    size_t n = strnlen(name, 32);
    for (int32_t i = list->count - 1; i >= 0; --i) {
        const ProcDeclaration& d = list->entries[i];
        if (strnlen(d.name, 32) == n && strncasecmp(d.name, name, n) == 0) return &d;
    }
    return nullptr;
}

void proc_declarations_free(ProcDeclarationList* list) {
    if (!list) return;
    std::free(list->entries);
    std::free(list);
}

int add_undefined_symbol(cpd* cp, const char* name, uint32_t file_id, uint32_t line) {
    return append_entry(cp, std::string(name) + "|" + referencing_text(cp, file_id, line) + "?");
}

int register_undefined_procedure(cpd* cp, const char* name, uint32_t file_id, uint32_t line) {
    return add_undefined_symbol(cp, name, file_id, line);
}

int register_declared_procedure(cpd* cp, const char* name, uint32_t file_id, uint32_t line) {
    return add_unresolved_symbol(cp, name, referencing_text(cp, file_id, line).c_str());
}

int add_undefined_reference(cpd* cp, const char* name, const char* library_file, uint32_t file_id,
                            uint32_t line) {
    return append_entry(cp, std::string("#") + library_file + "|" + name + "|" +
                                referencing_text(cp, file_id, line) + "?");
}

int add_unresolved_symbol(cpd* cp, const char* name, const char* referencing) {
    return append_entry(cp, std::string("*") + name + "|" + referencing + "?");
}

int add_library_file_request(cpd* cp, const char* file) {
    return append_entry(cp, std::string("@") + file + "?");
}

int library_symbol_file(cpd* cp, const char* name, char* file_out, char* type_out) {
    pLibd* d = cp && cp->ws ? cp->ws->libraries : nullptr;
    if (!d || !name || !name[0]) return 0;
    LibraryIndexEntry key{};
    std::snprintf(key.name, sizeof key.name, "%s", name);
    rwlock_read_lock(&d->lock);
    const LibraryIndexEntry* e = library_index_symbol(0, d, &key, 0);
    int kind = 0;
    if (e) {
        LibraryFileEntry* file =
            e->file >= 0 && e->file < d->file_count ? &d->files[e->file] : nullptr;
        if (file && cp->library_usage) file->used = 1;
        if (file_out) std::snprintf(file_out, LIBRARY_PATH_SIZE, "%s", file ? file->path : "");
        last_typed_returns = e->typed_returns;
        last_keywords = e->keywords;
        kind = e->kind;
        if (kind == GSTRUCT || kind == PGSTRUCT) {
            if (type_out) std::snprintf(type_out, 33, "%s", e->type_name);
            if (!e->type_name[0]) kind = -1;
        }
    }
    rwlock_unlock(&d->lock);
    return kind;
}

int library_fallback_symbol(cpd* cp, GlobalSymbolRecord* rec, const char* name, uint32_t file_id,
                            uint32_t line) {
    char file[LIBRARY_PATH_SIZE] = "";
    char type_name[33] = "";
    int kind = library_symbol_file(cp, name, file, type_name);
    if (kind == 0 || !rec) return 0;
    if (kind < 0) {
        compiler_post_error(cp, ERR_UNDEFINED_STRUCT, name, file_id, line);
        return -1;
    }
    // A name listed without a kind is taken for a procedure.
    const uint32_t code = kind == 1 ? PROC : uint32_t(kind);
    uint32_t type = (rec->value.type & tw::KEEP_BIT7) | code;
    if (is_code_kind(code)) {
        if (last_keywords) type |= PROC_KEYWORD_MARK;
        if (last_typed_returns) type |= PROC_TYPED_RETURNS_MARK;
    }
    if (code == GSTRUCT || code == PGSTRUCT) {
        int index = struct_def_find(struct_defs_working(cp->ws), type_name);
        if (index < 0) {
            compiler_post_error(cp, ERR_UNDEFINED_STRUCT, name, file_id, line);
            return -1;
        }
        rec->value.inl.st.def_id = uint32_t(index);
    }
    rec->kind = SymbolKind(code);
    rec->value.type = type;
    if (add_undefined_reference(cp, name, file, file_id, line)) return -1;
    return 1;
}

int resolve_next_undefined(void* context, cpd* cp, char* request, size_t request_size,
                           uint32_t file_id, uint32_t line) {
    (void)context;
    (void)file_id;
    (void)line;
    request[0] = 0;
    if (cp->pending_symbol[0]) {
        add_unresolved_symbol(cp, cp->pending_symbol, cp->pending_file);
        cp->pending_symbol[0] = 0;
        cp->pending_file[0] = 0;
    }
    if (!cp->undeftab || !cp->undeftab[0]) return 0;
    cp->resolution_started = 0;
    std::vector<std::string> entries;
    for (const char* p = cp->undeftab; *p;) {
        const char* q = std::strchr(p, '?');
        if (!q) q = p + std::strlen(p);
        if (q > p) entries.emplace_back(p, size_t(q - p));
        p = *q ? q + 1 : q;
    }
    // A symbol that a file was opened for already (its "*" entry) is not
    // asked for again: the same file would be opened for it, and a file
    // that failed to define it would be compiled without end.
    std::vector<std::string> requested;
    for (const std::string& e : entries)
        if (e[0] == '*') requested.push_back(entry_symbol(e));
    auto was_requested = [&](const std::string& symbol) {
        for (const std::string& r : requested)
            if (strcasecmp(r.c_str(), symbol.c_str()) == 0) return true;
        return false;
    };
    std::vector<std::string> kept;
    auto store = [&](size_t from, bool kept_first) {
        std::string text;
        if (kept_first)
            for (const auto& k : kept) text += k + "?";
        for (size_t i = from; i < entries.size(); ++i) text += entries[i] + "?";
        if (!kept_first)
            for (const auto& k : kept) text += k + "?";
        cp->undeftab[0] = 0;
        append_entry(cp, text);
        cp->resolution_started = 1;
    };
    auto give = [&](const std::string& text) {
        std::snprintf(request, request_size, "%s", text.c_str());
    };
    std::string previous;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& e = entries[i];
        if (e[0] == '@') {
            give(e.substr(1));
            store(i + 1, false);
            return 1;
        }
        if (e[0] == '#') {
            previous.clear();
            if (!was_requested(entry_symbol(e)) && still_undefined(cp, entry_symbol(e))) {
                give(e);
                store(i + 1, true);
                return 1;
            }
            continue;
        }
        bool same = strcasecmp(e.c_str(), previous.c_str()) == 0;
        previous = e;
        if (same || !still_undefined(cp, entry_symbol(e))) continue;
        if (e[0] == '*') {
            kept.push_back(e);
            continue;
        }
        if (was_requested(entry_symbol(e))) continue;
        // Other references to the same symbol wait for the report: the file
        // opened now either defines it or is not opened for it again.
        std::string symbol = entry_symbol(e);
        for (size_t j = i + 1; j < entries.size(); ++j)
            if (entries[j][0] != '*' && entries[j][0] != '@' && entries[j][0] != '#' &&
                strcasecmp(entry_symbol(entries[j]).c_str(), symbol.c_str()) == 0)
                entries[j] = "*" + entries[j];
        give(e);
        store(i + 1, true);
        return 1;
    }
    for (const auto& k : kept) {
        if (global_interrupt_pending() &&
            check_interrupt(cp->ws, nullptr, nullptr, current_thread_id()))
            break;
        report_entry(cp, k);
    }
    cp->undeftab[0] = 0;
    cp->resolution_started = 1;
    return 0;
}

int scan_undefined_globals(cpd* cp, int mode) {
    GlobalSymbolTable* t = cp->ws ? cp->ws->globals : nullptr;
    if (!t) return 0;
    const int autoload = cp->ws->autoload;
    int appended = 0;
    for (uint32_t i = 1; i < t->count; ++i) {
        GlobalSymbolRecord* rec = global_symbol_record(cp->ws, int64_t(t->names[i].record_offset));
        if (!rec || t->names[i].record_offset == 0) continue;
        std::string name = record_name(t->names[i]);
        const bool code = is_code_kind(rec->kind);
        const uint32_t type = rec->value.type;
        if (mode == 4) {
            // The compiler's own marks are cleared with one atomic step each,
            // and only where they are set: a text evaluated by a thread task
            // compiles while other tasks store into these globals, and a
            // plain read-modify-write could undo a store's new type.
            uint32_t marks = code ? uint32_t(tw::KEEP_BIT7) : uint32_t(0x780);
            if (code && !rec->value.data) marks |= uint32_t(tw::PROC_HAS_GLOBALS);
            if (type & marks) __atomic_fetch_and(&rec->value.type, ~marks, __ATOMIC_RELAXED);
            continue;
        }
        if (mode == 16 && code && (type & 0x180) == 0x180) return 1;
        if (!record_undefined(rec)) continue;
        bool hit;
        if (mode == 16) {
            hit =
                !code && (type & tw::REFERENCED) && library_data_definition(cp, rec, name.c_str());
        } else if (mode == 8) {
            hit = code || library_data_definition(cp, rec, name.c_str());
            if (hit && !code && cp->ws->declare_warn)
                compile_errorf(log_of(cp), ERROR_KIND_WARNING,
                               "WARNING: May use library definition of '%s'\n", name.c_str());
        } else {
            hit = code ? (autoload == 1 || (type & tw::KEEP_BIT7))
                       : (autoload == 1 || (type & tw::REFERENCED)) &&
                             library_data_definition(cp, rec, name.c_str());
        }
        if (!hit) continue;
        if (mode == 0 || mode == 16) return 1;
        if (add_undefined_symbol(cp, name.c_str(), 0, 0) == 0) appended = 1;
    }
    return appended;
}
