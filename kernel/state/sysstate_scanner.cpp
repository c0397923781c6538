// The scanner and parser probes of sysstate (92340 to 92343 and 92346 to
// 92349): token dumps of a text, the member paths of a structure definition,
// the errors the parser finds in a file, and the token records of a bare
// scan as a matrix. They change no setting.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "codeword.h"
#include "compiler.h"
#include "console.h"
#include "engine_global.h"
#include "error_numbers.h"
#include "scan.h"
#include "state/state_intrinsics.h"
#include "strucsup.h"

namespace {

// Serves the scanner probes by scanning a text into a ScanResult and turning its tokens into
// printed text or a matrix. probe chooses the path by number: the dumps build one string from the
// parsed tokens and print it, while the others print structure paths or file errors, or return the
// token matrix. Most output therefore goes to the console and the result stays 0. The helpers may
// throw bad_alloc while building strings, which the outer function turns into an error code.
const char* token_text(const TokenEntry& t) {
    return t.text ? t.text : "";
}

// Inserted tokens that the scanner took back are left out of the dumps.
bool shown(const TokenEntry& t) {
    return t.kind != TK_CANCELLED;
}

std::string error_line(const TokenEntry& t, int index) {
    char line[1400];
    // The token text is cut at 1023 characters, which leaves room in the 1400 bytes for the
    // numbers and the fixed text.
    std::snprintf(line, sizeof line, "\n<<< [%d:%d-%d:%d] :: ERROR %d :: [%d]'%.1023s' (%d) >>>\n",
                  int(t.start_line), int(t.start_column), int(t.end_line), int(t.end_column),
                  int(t.error), int(t.kind), token_text(t), index);
    return line;
}

// 92340: the tokens in order, each followed by a blank, with the error line
// after a token that carries an error. 92347: one token a line with its
// position and kind.
std::string plain_dump(const ScanResult* r, bool one_per_line) {
    std::string out;
    // Counts only the tokens that are shown. For a, a cancelled token, then b with an error, the
    // error line of b says 1, though its place in the array is 2.
    int shown_index = 0;
    char line[1400];
    for (int i = 0; i < r->token_count; ++i) {
        const TokenEntry& t = r->tokens[i];
        // This form lists cancelled tokens too, numbered by their place in the array.
        if (one_per_line) {
            std::snprintf(line, sizeof line, "%d. [%d:%d-%d:%d] %d '%.1023s'\n", i,
                          int(t.start_line), int(t.start_column), int(t.end_line),
                          int(t.end_column), int(t.kind), token_text(t));
            out += line;
        } else if (shown(t)) {
            out += token_text(t);
            out += ' ';
        }
        // The error line counts the tokens as the dump shows them.
        if (t.error) out += error_line(t, one_per_line ? i : shown_index);
        if (shown(t)) ++shown_index;
    }
    // With one token a line, the last line has already been ended.
    if (!one_per_line) out += '\n';
    return out;
}

// 92343: every source line that holds tokens starts with "%5d. " and the
// tokens keep the source's spacing.
std::string line_dump(const ScanResult* r) {
    std::string out;
    uint64_t line = 0, column = 0;
    char head[32];
    for (int i = 0; i < r->token_count; ++i) {
        const TokenEntry& t = r->tokens[i];
        if (!shown(t)) continue;
        if (line == 0 || t.start_line != line) {
            if (line) out += '\n';
            line = t.start_line;
            column = 1;
            std::snprintf(head, sizeof head, "%5d. ", int(line));
            out += head;
        }
        // The first test keeps the unsigned subtraction from wrapping when a token starts at or
        // before the current column. Gaps of 4096 or more are not filled.
        if (t.start_column > column && t.start_column - column < 4096)
            out.append(size_t(t.start_column - column), ' ');
        out += token_text(t);
        // When a token ends on a later line, its end column belongs to that line, so the position
        // is worked out from the text length instead.
        column = t.end_line == line ? t.end_column : t.start_column + std::strlen(token_text(t));
    }
    out += '\n';
    return out;
}

// 92342: the tokens of each source line; a line with an error token is
// marked with "\n[[ " ... " ]]".
std::string marked_dump(const ScanResult* r) {
    std::string out;
    for (int i = 0; i < r->token_count;) {
        int j = i;
        bool error = false;
        // Collects the run of tokens with the same start line. The first pass compares token i
        // with itself, so j always moves past i and the outer loop ends. Errors on cancelled
        // tokens count as well, though their text is left out below.
        while (j < r->token_count && r->tokens[j].start_line == r->tokens[i].start_line)
            error |= r->tokens[j++].error != 0;
        std::string tokens;
        for (int k = i; k < j; ++k) {
            if (!shown(r->tokens[k])) continue;
            if (!tokens.empty()) tokens += ' ';
            tokens += token_text(r->tokens[k]);
        }
        // Tokens a and b give "a b", or "[[ a b ]]" after an extra line break when one of the run
        // carries an error.
        out += error ? "\n[[ " + tokens + " ]]" : tokens;
        out += '\n';
        i = j;
    }
    return out;
}

// Walks the members depth first, with path holding everything before the member name, separator
// included. A nested member a that holds b prints ".a" and then ".a.b"; were a a pointer, the
// second line would be ".a->b".
void print_paths(const StructDefList* table, const StructDefinition* def, const char* name,
                 const std::string& path, int depth) {
    // A structure may point to itself, so the depth limit is what ends such a walk.
    if (depth > 32) return;
    for (uint32_t m = 0; m < def->count; ++m) {
        const StructMemberDef& member = def->members[m];
        const std::string here = path + member.name;
        char line[1400];
        std::snprintf(line, sizeof line, "   <%s>%.1300s\n", name, here.c_str());
        print_message(line);
        const bool nested = member.type == GSTRUCT || member.type == PGSTRUCT;
        // The nested index is checked against the table before it is used, so a member without a
        // known definition is printed but not entered.
        if (nested && member.nested >= 0 && member.nested < table->count)
            print_paths(table, &table->defs[member.nested], name,
                        here + (member.type == PGSTRUCT ? "->" : "."), depth + 1);
    }
}

// Defines the structure of a text "struct name { ... }" with the compiler's
// own struct statement; errors are posted as compile errors.
void define_structure(WorkspaceInfo* ws, const char* text) {
    const char* p = text;
    while (*p == ' ') ++p;
    // Any other text is skipped silently, and the caller goes on to its lookup.
    if (std::strncmp(p, "struct", 6) != 0) return;
    cpd* cp = cpd_create();
    if (!cp) return;
    cp->ws = ws;
    // The statement compiler moves a writable cursor and expects the text after the keyword, so it
    // gets a copy. " struct p { scalar x; };" is passed on as " p { scalar x; }".
    std::string body(p + 6);
    while (!body.empty() && (body.back() == ';' || body.back() == ' ' || body.back() == '\n'))
        body.pop_back();
    char* cursor = body.data();
    compile_struct_statement(cp, &cursor, 0, 0);
    cpd_free(cp);
}

// The first string names the structure and an optional second one defines it. The definition is
// compiled before the table is fetched, so the lookup sees the table as it stands afterwards. An
// unknown name prints nothing.
void struct_paths(WorkspaceInfo* ws, const ValueDescriptor* arg) {
    char* name = value_string_ptr_at(arg, 0);
    if (!name) return;
    if (type_code(arg) == STRARRAY && value_string_count(arg) > 1)
        if (const char* definition = value_string_ptr_at(arg, 1)) define_structure(ws, definition);
    const StructDefList* table = struct_defs_working(ws);
    const int index = table ? struct_def_find(table, name) : -1;
    if (index < 0) return;
    print_paths(table, &table->defs[index], name, ".", 0);
}

// Failures to open or read are printed like the errors themselves, and the caller's result is the
// same either way.
void file_errors(WorkspaceInfo* ws, const char* path) {
    char line[2200];
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::snprintf(line, sizeof line, "ERROR: Cannot open file: %.2000s\n", path);
        print_message(line);
        return;
    }
    std::string text;
    // The exception is caught here because the open file must be closed before leaving.
    try {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    } catch (const std::bad_alloc&) {
        std::fclose(f);
        std::snprintf(line, sizeof line, "ERROR: Out of memory reading: %.2000s\n", path);
        print_message(line);
        return;
    }
    std::fclose(f);
    ScanResult* r = scan_and_parse(nullptr, ws, path, text.data(), int64_t(text.size()));
    if (!r) {
        std::snprintf(line, sizeof line, "ERROR: Out of memory reading: %.2000s\n", path);
        print_message(line);
        return;
    }
    // The path is printed once, before the first error, so a file without errors prints nothing.
    bool named = false;
    for (int i = 0; i < r->token_count; ++i) {
        const TokenEntry& t = r->tokens[i];
        if (!t.error) continue;
        if (!named) {
            std::snprintf(line, sizeof line, "%.2000s:\n", path);
            print_message(line);
            named = true;
        }
        // Sized from the token, so long text is not cut as it would be in the fixed buffer.
        std::string entry(256 + std::strlen(token_text(t)), '\0');
        std::snprintf(entry.data(), entry.size(), "  Line %d, Col %d: error %d on '%s'",
                      int(t.start_line), int(t.start_column), int(t.error), token_text(t));
        entry.resize(std::strlen(entry.c_str()));
        if (t.message) entry += std::string(" - ") + t.message;
        entry += '\n';
        print_message(entry.c_str());
    }
    free_parse_result(r);
}

// 92349: a bare scan under the parser mutex; kind and error of each token.
int token_matrix(WorkspaceInfo* ws, const char* text, ValueDescriptor* result) {
    ScanResult* r;
    {
        // The lock covers the scan alone and is released at the end of this block, before the
        // matrix is built.
        EngineLock lock(parser_mutex());
        r = scan_text(ws, "<buffer>", text, int64_t(std::strlen(text)));
    }
    if (!r) return ERR_NO_MEMORY;
    // A text without tokens still gives one row, which calloc leaves as two zeros.
    const int64_t n = r->token_count > 0 ? r->token_count : 1;
    auto* d = static_cast<double*>(calloc(size_t(n) * 2, sizeof(double)));
    if (!d) {
        free_parse_result(r);
        return ERR_NO_MEMORY;
    }
    for (int i = 0; i < r->token_count; ++i) {
        // Rows lie one after another, so the third token fills d[4] and d[5].
        d[2 * i] = double(r->tokens[i].kind);
        d[2 * i + 1] = double(r->tokens[i].error);
    }
    free_parse_result(r);
    value_set_matrix(result, d, n, 2);
    return 0;
}

} // namespace

namespace {

int probe(WorkspaceInfo* ws, const ValueDescriptor* arg, int number, ValueDescriptor* result) {
    // Set first, so that every early return of 0 leaves a valid result.
    value_set_scalar(result, 0);
    const bool text_arg = type_code(arg) == STRING || type_code(arg) == STRARRAY;
    // This probe reports a wrong type, string arrays included; the others quietly return 0 for
    // anything that is not text.
    if (number == 92349 && type_code(arg) != STRING) return ERR_TYPE_OR_ARGS;
    if (!text_arg) return 0;
    if (number == 92346) {
        struct_paths(ws, arg);
        return 0;
    }
    const char* text = value_string_ptr_at(arg, 0);
    if (!text) return 0;
    if (number == 92348) {
        file_errors(ws, text);
        return 0;
    }
    if (number == 92349) return token_matrix(ws, text, result);
    ScanResult* r = scan_and_parse(nullptr, ws, "<buffer>", text, int64_t(std::strlen(text)));
    if (!r) return ERR_NO_MEMORY;
    std::string out;
    try {
        out = number == 92343   ? line_dump(r)
              : number == 92342 ? marked_dump(r)
                                : plain_dump(r, number == 92347);
    } catch (const std::bad_alloc&) {
        // The scan result must be freed here, as the outer handler has no access to it.
        free_parse_result(r);
        return ERR_NO_MEMORY;
    }
    free_parse_result(r);
    print_message(out.c_str());
    return 0;
}

} // namespace

int sysstate_scanner_probe(WorkspaceInfo* ws, const ValueDescriptor* arg, int number,
                           ValueDescriptor* result) {
    try {
        return probe(ws, arg, number, result);
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}
