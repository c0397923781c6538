// The delete statement: removes global symbols chosen by name patterns and by
// kind, at once or asking for each, and prints a listing line for every
// symbol it considers. It runs while the statement compiles; no code results.
#include "values/delete_command.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "console.h"
#include "executer.h"
#include "globals.h"
#include "print/console_input.h"
#include "value.h"
#include "workspace.h"

namespace {

constexpr uint32_t ASK = 0x1;
constexpr int KEY_HOME = 1071, KEY_UP = 1072, KEY_PAGE_UP = 1073, KEY_LEFT = 1075,
              KEY_END = 1079, KEY_PAGE_DOWN = 1081, KEY_DELETE = 1083;

std::string name_of(const GlobalNameEntry& e) {
    return std::string(e.name, strnlen(e.name, GLOBAL_NAME_LENGTH));
}

bool matches(const std::string& name, const std::string& pattern) {
    if (pattern.empty()) return true;
    const size_t star = pattern.find('*');
    if (star == std::string::npos) return strcasecmp(name.c_str(), pattern.c_str()) == 0;
    return name.size() >= star && strncasecmp(name.c_str(), pattern.c_str(), star) == 0;
}

bool is_code(uint32_t kind) {
    return kind == PROC || kind == FUN || kind == KEYWORD;
}

// Whether the flags select a symbol of this kind (kinds without a flag of
// their own are always candidates).
bool kind_selected(uint32_t kind, uint32_t flags) {
    switch (kind) {
    case STRING:
    case STRARRAY:
        return flags & SHOW_STRINGS;
    case PROC:
        return flags & SHOW_PROCEDURES;
    case FUN:
        return flags & SHOW_FUNCTIONS;
    case MAT:
    case SCALAR:
        return flags & SHOW_MATRICES;
    case KEYWORD:
        return flags & SHOW_KEYWORDS;
    default:
        return true;
    }
}

std::string format(const char* f, double a, double b = 0) {
    char text[64];
    std::snprintf(text, sizeof text, f, a, b);
    return text;
}

// The listing line of a symbol, or "" when the reference options leave it out.
std::string listing_line(const std::string& name, const GlobalSymbolRecord* rec, uint32_t flags) {
    const ValueDescriptor* v = &rec->value;
    const uint32_t kind = rec->kind;
    char head[48];
    std::snprintf(head, sizeof head, "%-*.*s ", 32, 32, name.c_str());
    std::string size, kind_text, refs = "           ";
    char text[64];
    if (kind == STRING) {
        // The text's length: the columns word counts the terminating NUL too.
        size = v->data ? format("%5.0f char   ", double(v->cols > 0 ? v->cols - 1 : 0))
                       : "uninitialized";
        kind_text = " STRING     ";
    } else if (kind == SCALAR || type_code(v) == SCALAR) {
        std::snprintf(text, sizeof text, " %4u,%-4u   ", 1u, 1u);
        size = text;
        kind_text = " MATRIX     ";
    } else if (is_code(kind)) {
        const bool defined = v->data != nullptr;
        std::snprintf(text, sizeof text, " %4d=%-4d   ",
                      int((v->type & tw::PROC_RETURNS_MASK) >> tw::PROC_RETURNS_SHIFT),
                      int((v->type & tw::PROC_ARGS_MASK) >> tw::PROC_ARGS_SHIFT));
        size = defined ? text : "uninitialized";
        kind_text = kind == KEYWORD ? " KEYWORD    " : kind == PROC ? " PROCEDURE  " : " FUNCTION   ";
        const bool global_refs = (v->type & tw::PROC_HAS_GLOBALS) != 0;
        refs = global_refs ? "global refs" : "local refs ";
        if (!(flags & (global_refs ? SHOW_GLOBAL_REFS : SHOW_LOCAL_REFS))) return "";
    } else {
        size = v->rows ? format(" %4.0f,%-4.0f   ", double(v->rows), double(v->cols))
                       : "uninitialized";
        if (kind == MAT) {
            kind_text = " MATRIX     ";
        } else if (kind == STRARRAY) {
            kind_text = " STR ARRAY  ";
        } else {
            std::snprintf(text, sizeof text, "%4d        ", int(kind));
            kind_text = text;
        }
    }
    return head + size + kind_text + refs + "\n";
}

} // namespace

int delete_matching(WorkspaceInfo* ws, const char* pattern, uint32_t flags) {
    GlobalSymbolTable* g = ws ? ws->globals : nullptr;
    if (!g) return 0;
    const std::string want = pattern ? pattern : "";
    int deleted = 0;
    // The candidates are found anew after every deletion: removing a symbol
    // moves the entries behind it.
    auto candidate = [&](uint32_t i, std::string* line) {
        const GlobalNameEntry& e = g->names[i];
        GlobalSymbolRecord* rec = global_symbol_record(ws, int64_t(e.record_offset));
        if (!rec || !matches(name_of(e), want) || !kind_selected(rec->kind, flags)) return false;
        *line = listing_line(name_of(e), rec, flags);
        return !line->empty();
    };
    auto remove = [&](uint32_t i) {
        const uint32_t record = uint32_t(g->names[i].record_offset / sizeof(GlobalSymbolRecord));
        if (remove_global_symbol(ws, i, record) == 0) ++deleted;
        print_message("  Deleted...\n");
    };
    auto next_from = [&](uint32_t i, std::string* line) {
        for (; i < g->count; ++i)
            if (candidate(i, line)) return i;
        return g->count;
    };
    auto previous_from = [&](uint32_t i, std::string* line) {
        while (i > 1) {
            --i;
            if (candidate(i, line)) return i;
        }
        return 0u;
    };
    std::string line;
    uint32_t i = next_from(1, &line);
    while (i < g->count) {
        print_message(line.c_str());
        if (!(flags & ASK)) {
            remove(i);
            i = next_from(i, &line);
            continue;
        }
        print_message("  Delete? [Yes No Previous Quit]");
        int key = read_wait_key();
        if (key >= -128 && key <= 255) key = std::tolower(key & 0xFF);
        if (key == 'y' || key == KEY_DELETE) {
            remove(i);
            i = next_from(i, &line);
            continue;
        }
        if (key == 'q' || key == '\r' || key < 0) {
            print_message("\nCommand terminated.     \n");
            break;
        }
        print_message("\n");
        uint32_t to = i;
        std::string at;
        if (key == 'p' || key == KEY_UP || key == KEY_LEFT) {
            to = previous_from(i, &at);
        } else if (key == KEY_HOME) {
            to = next_from(1, &at);
        } else if (key == KEY_PAGE_UP) {
            to = i;
            for (int n = 0; n < 20; ++n) {
                const uint32_t p = previous_from(to, &at);
                if (!p) break;
                to = p;
            }
        } else if (key == KEY_END || key == KEY_PAGE_DOWN) {
            for (int n = 0; key == KEY_END || n < 20; ++n) {
                std::string probe;
                const uint32_t q = next_from(to + 1, &probe);
                if (q >= g->count) break;
                to = q;
            }
        } else {
            i = next_from(i + 1, &line);
            continue;
        }
        if (to == 0 || to >= g->count) to = i;
        candidate(to, &line);
        i = to;
    }
    return deleted;
}

int delete_command(cpd* cp, char** cursor) {
    WorkspaceInfo* ws = cp->ws;
    char* p = *cursor;
    uint32_t flags = 511;
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p != '-' && *p != '/') break;
        ++p;
        char letters[18] = {};
        size_t n = 0;
        while (std::isalpha(static_cast<unsigned char>(*p))) {
            if (n < 17) letters[n++] = char(std::tolower(static_cast<unsigned char>(*p)));
            ++p;
        }
        flags = show_flags(letters);
    }
    int deleted = 0;
    if (!*p) {
        deleted = delete_matching(ws, "", flags);
    } else {
        while (*p) {
            while (*p == ' ' || *p == ',' || *p == '\t') ++p;
            if (!*p) break;
            std::string name;
            while ((std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') && name.size() < 32)
                name += *p++;
            if (*p == '*') name += *p++;
            if (name.empty()) {
                ++p;
                continue;
            }
            deleted += delete_matching(ws, name.c_str(), flags);
        }
    }
    *cursor = p;
    if (deleted > 0) purge_undefined_symbols(ws, 1);
    return -1;
}
