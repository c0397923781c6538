// The procedure listing of the symbol trace: a box at each procedure or
// keyword header and, at its endp, the parameters, the other locals, the
// globals and locals the body refers to (from the two cross-reference files
// written while the body compiles) and the locals never used or only set.
// A body that used «local *» gets a reduced listing even without the trace.
// Every piece goes out as a plain compile message, as it stands.
#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler/scanproc_listing.h"
#include "compiler/sgcompil.h"
#include "errors.h"
#include "paths.h"
#include "source_files.h"

namespace {

constexpr const char* RULE =
    "----------------------------------------------------------------------------\n";
constexpr const char* NONE = "      * none *\n";
constexpr int NAME_FIELD = 32;
// Reference lines are "%-32s %5d\n" (globals) and "%-32s %5d %2d\n" (locals).
constexpr int SHORTEST_REFERENCE_LINE = 34;
constexpr int GLOBAL_LINE_MAX = 51;
constexpr int LOCAL_LINE_MAX = 61;
constexpr int LINE_NUMBER_COLUMN = 33;
constexpr int LOCAL_KIND_COLUMN = 40;
constexpr int WRAP_COLUMN = 68;
constexpr int CONTINUATION_COLUMN = 51;
constexpr int NAME_LIST_WRAP = 39;

// The message channel ends every message with a line break of its own, so
// the pieces are gathered and sent a whole line at a time, without theirs:
// the log and the hooks receive exactly the listing's text.
class Out {
  public:
    explicit Out(cpd* cp) : cp(cp) {}
    ~Out() {
        if (!pending_.empty()) compiler_note(cp, ERROR_KIND_NOTE, pending_.c_str());
    }
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;
    void operator()(const std::string& text) {
        pending_ += text;
        size_t end;
        while ((end = pending_.find('\n')) != std::string::npos) {
            compiler_note(cp, ERROR_KIND_NOTE, pending_.substr(0, end).c_str());
            pending_.erase(0, end + 1);
        }
    }
    cpd* const cp;

  private:
    std::string pending_;
};

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    char buffer[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

std::string source_name(const cpd* cp, uint32_t file_id) {
    char name[1024] = "";
    if (cp->ws && cp->ws->source_files) source_file_name(cp->ws->source_files, int(file_id), name);
    return name;
}

std::string entry_name(const ProcTableEntry& e) {
    return std::string(e.name, strnlen(e.name, NAME_FIELD));
}

uint32_t parameter_count(uint32_t type_word) {
    return (type_word >> 19) & 0x3FF;
}

// "      a, b, c" with a line break once a line has passed column 39.
void name_list(Out& out, const ProcTableEntry* entries, uint32_t n) {
    if (n == 0) {
        out(NONE);
        return;
    }
    out("      ");
    int column = 6;
    for (uint32_t i = 0; i < n; ++i) {
        const std::string name = entry_name(entries[i]);
        if (i == 0) {
            out(name);
        } else if (column > NAME_LIST_WRAP) {
            out(",\n      " + name);
            column = 6;
        } else {
            out(", " + name);
            column += 2;
        }
        if (entries[i].kind == PROC) {
            out(":PROC");
            column += 5;
        } else if (entries[i].kind == FUN) {
            out(":FN");
            column += 3;
        }
        column += int(name.size());
    }
    out("\n");
}

// One reference line: the padded name field, the name and the line number.
struct Reference {
    std::string field; // the first 32 characters, blanks included
    std::string name;
    int line = 0;
    char kind = ' ';
};

bool read_reference(FILE* f, int max_length, Reference* r, std::string* text) {
    char buffer[LOCAL_LINE_MAX + 2];
    while (std::fgets(buffer, max_length + 1, f)) {
        const size_t length = std::strlen(buffer);
        // A piece of an over-long line ends without its line feed: drop the rest.
        if (length > 0 && buffer[length - 1] != '\n') {
            int c;
            while ((c = std::fgetc(f)) != EOF && c != '\n') {
            }
        }
        if (length < size_t(SHORTEST_REFERENCE_LINE)) continue;
        *text = buffer;
        r->field.assign(buffer, NAME_FIELD);
        r->name = r->field.substr(0, r->field.find(' '));
        r->line = std::atoi(buffer + LINE_NUMBER_COLUMN);
        r->kind = length > size_t(LOCAL_KIND_COLUMN) ? buffer[LOCAL_KIND_COLUMN] : ' ';
        return true;
    }
    return false;
}

// How a reference relates to the one before it.
enum class Follows { NEW_NAME, REPEAT, SAME_NAME };

Follows follows(const std::string& previous, const std::string& text) {
    if (previous.empty() || strncasecmp(text.c_str(), previous.c_str(), NAME_FIELD) != 0)
        return Follows::NEW_NAME;
    return strcasecmp(text.c_str(), previous.c_str()) == 0 ? Follows::REPEAT : Follows::SAME_NAME;
}

// Starts a continuation line when the current one has passed column 68.
void wrap_if_needed(Out& out, int* column) {
    if (*column > WRAP_COLUMN) {
        out("\n" + std::string(CONTINUATION_COLUMN, ' '));
        *column = CONTINUATION_COLUMN;
    }
}

const char* global_kind_text(WorkspaceInfo* ws, const std::string& name) {
    char key[GLOBAL_NAME_LENGTH] = {};
    std::memcpy(key, name.data(), std::min(name.size(), size_t(GLOBAL_NAME_LENGTH)));
    const int64_t offset = ws ? global_symbol_lookup(ws, key, 0) : -1;
    const GlobalSymbolRecord* rec = offset >= 0 ? global_symbol_record(ws, offset) : nullptr;
    switch (rec ? rec->kind : 0) {
    case KEYWORD:
        return "keyword";
    case MAT:
        return "matrix";
    case PROC:
        return "proc";
    case FUN:
        return "fn";
    case STRING:
        return "string";
    default:
        return "???";
    }
}

// The reference lines of the global-reference file; false when it holds none.
bool global_references(Out& out, FILE* f) {
    std::string previous, text;
    Reference r;
    int column = 0;
    bool any = false;
    while (read_reference(f, GLOBAL_LINE_MAX, &r, &text)) {
        const Follows how = follows(previous, text);
        previous = text;
        if (how == Follows::REPEAT) continue;
        any = true;
        if (how == Follows::NEW_NAME) {
            const std::string p = format("\n      %.*s   %-7s   %d ", NAME_FIELD, r.field.c_str(),
                                         global_kind_text(out.cp->ws, r.name), r.line);
            out(p);
            column = int(p.size()) - 1;
        } else {
            wrap_if_needed(out, &column);
            const std::string p = format("%d ", r.line);
            out(p);
            column += int(p.size());
        }
    }
    return any;
}

const char* local_mark(char kind) {
    switch (kind) {
    case '8':
        return "p ";
    case '9':
        return "f ";
    case '1':
        return "* ";
    default:
        return " ";
    }
}

int local_index(const ProcTableEntry* entries, uint32_t n, const std::string& name) {
    for (uint32_t i = 0; i < n; ++i)
        if (strcasecmp(entry_name(entries[i]).c_str(), name.c_str()) == 0) return int(i);
    return -1;
}

// The reference lines of the local-reference file; false when it holds none.
bool local_references(Out& out, FILE* f, const ProcTableEntry* entries, uint32_t n) {
    std::string previous, text;
    Reference r;
    int column = 0;
    bool any = false;
    while (read_reference(f, LOCAL_LINE_MAX, &r, &text)) {
        const Follows how = follows(previous, text);
        previous = text;
        if (how == Follows::REPEAT) continue;
        any = true;
        if (how == Follows::NEW_NAME) {
            const bool label = r.kind == '1' || r.kind == '2';
            const std::string p =
                (label ? format("\n      %.*s   (label)   %d", NAME_FIELD, r.field.c_str(), r.line)
                       : format("\n      %.*s   #%-7d  %d", NAME_FIELD, r.field.c_str(),
                                local_index(entries, n, r.name), r.line)) +
                local_mark(r.kind);
            out(p);
            column = int(p.size()) - 1;
        } else {
            wrap_if_needed(out, &column);
            const std::string p = format("%d", r.line) + local_mark(r.kind);
            out(p);
            column += int(p.size());
        }
    }
    return any;
}

// Reads one cross-reference file into its section, then deletes it; a file
// that cannot be read gives the "* none *" form.
void reference_section(Out& out, char* path, bool wanted, const ProcTableEntry* entries, uint32_t n,
                       bool local) {
    FILE* f = wanted && path && path[0] ? std::fopen(path, "r") : nullptr;
    bool any = false;
    if (f) {
        any = local ? local_references(out, f, entries, n) : global_references(out, f);
        std::fclose(f);
    }
    out(any ? "\n" : std::string("\n") + NONE);
    drop_reference_file(path);
}

void locals_where(Out& out, const char* heading, const ProcTableEntry* entries, uint32_t n,
                  bool (*listed)(const ProcTableEntry&)) {
    out(heading);
    bool any = false;
    for (uint32_t i = 0; i < n; ++i)
        if (listed(entries[i])) {
            out("      " + entry_name(entries[i]) + "\n");
            any = true;
        }
    if (!any) out(NONE);
}

} // namespace

void drop_reference_file(char* path) {
    if (!path || !path[0]) return;
    std::remove(path);
    path[0] = '\0';
}

void proc_listing_create_files(cpd* cp, char* global_path, char* local_path) {
    char dir[KPATH_BUFFER];
    const char* where = cp->ws && cp->ws->tmp_path[0] ? cp->ws->tmp_path : temp_dir(dir);
    for (auto [path, prefix] : {std::pair{global_path, "glob1_"}, std::pair{local_path, "loc1_"}}) {
        if (!path) continue;
        // A file that cannot be made leaves its name empty: its section then
        // reads "* none *".
        if (make_temp_file_name(path, where, prefix) != 0) path[0] = '\0';
    }
}

void proc_listing_header(cpd* cp, const char* name, uint32_t kind, uint32_t type_word,
                         uint32_t file_id, uint32_t line) {
    Out out(cp);
    out(RULE);
    out(format(kind == KEYWORD ? "Keyword:   %s\n" : "Procedure: %s\n", name));
    out(format("Arguments: %d\n", int(parameter_count(type_word))));
    out(format("Returns:   %d\n", int((type_word >> 9) & 0x3FF)));
    out(format("File:      %s\n", source_name(cp, file_id).c_str()));
    out(format("Line:      %d\n", int(line)));
    out(RULE);
}

void proc_listing_print(cpd* cp, const ProcListing& p) {
    Out out(cp);
    const uint32_t params = parameter_count(p.type_word);
    const uint32_t n = params + p.other_locals;
    if (p.local_star) {
        if (p.banner_shown && !*p.banner_shown) {
            out(RULE);
            out("----- WARNING: Use of LOCAL * not recommended for future compatibility -----\n");
            out("----- This list sent to the file ORVIK.ERR to ease updating program    -----\n");
            *p.banner_shown = 1;
        }
        out(RULE);
        out(format(p.kind == PROC ? "Procedure: %s\n" : "Keyword:   %s\n", p.name));
        out(format("File:      %s\n", source_name(cp, p.file_id).c_str()));
        out(RULE);
    }
    out(" - Local variables in argument list -\n");
    name_list(out, p.locals, params);
    out(" - Other local variables -\n");
    name_list(out, p.locals + params, p.other_locals);
    if (p.local_star) {
        out("\n");
        // The reduced listing reads no references; the files go all the same.
        drop_reference_file(p.global_xref_path);
        drop_reference_file(p.local_xref_path);
        return;
    }
    out(" - Global references -");
    reference_section(out, p.global_xref_path, (p.type_word & tw::PROC_HAS_GLOBALS) != 0, p.locals,
                      n, false);
    out(" - Local references -");
    reference_section(out, p.local_xref_path, true, p.locals, n, true);
    locals_where(out, " - Unreferenced local variables -\n", p.locals, n,
                 [](const ProcTableEntry& e) { return e.set_count == 0 && e.ref_count == 0; });
    locals_where(out, " - Locals set but not referenced -\n", p.locals, n,
                 [](const ProcTableEntry& e) { return e.ref_count == 0 && e.set_count != 0; });
    out("\n");
}
