// Structure references: the member path after a structure variable or a
// structure pointer (s.a.b, s[2].x, s.a[i,j].b, p->x) checked against the
// definitions and compiled into one operand word followed by its path, so
// that the executer only follows member positions.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "compiler.h"
#include "compiler/sgcompil.h"
#include "error_numbers.h"
#include "strucsup.h"

namespace {

constexpr uint32_t INDEX_STEP = 0x8000;

bool starts_name(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

struct RefRequest {
    cpd* cp;
    uint64_t root;
    int definition;
    uint32_t* leaf_type;
    const char* name;
    uint32_t target;
    uint32_t expr_flags;
    uint32_t line;
    uint32_t file_id;
    bool local;
    bool pointer;
};

// The operand code of a reference: rows by variable kind, columns by
// whole/element and indexed.
uint32_t operand_code(bool local, bool pointer, bool element, bool indexed) {
    static const uint32_t codes[4][4] = {
        {GSTRUCT, GSTRUCTELEM, DRIXGSTRUCT, DRIXGSTRUCTELEM},
        {LGSTRUCT, LGSTRUCTELEM, LDRIXGSTRUCT, LDRIXGSTRUCTELEM},
        {PRGSTRUCT, PRGSTRUCTELEM, PRDRIXGSTRUCT, PRDRIXGSTRUCTELEM},
        {LPRGSTRUCT, LPRGSTRUCTELEM, LPRDRIXGSTRUCT, LPRDRIXGSTRUCTELEM}};
    return codes[(pointer ? 2 : 0) + (local ? 1 : 0)][(indexed ? 2 : 0) + (element ? 1 : 0)];
}

int post(const RefRequest& r, int number, const char* near) {
    compiler_post_error(r.cp, number, near, r.file_id, r.line);
    return 1;
}

// A member separator ('.' or, for pointers, "->") with no name after it.
// The text from the separator is read as an operator. For a local, an
// operator there is a syntax error naming the reference text and anything
// else an invalid member; for a global it is the other way round, the
// operator reader reporting its own syntax error first.
int missing_member(const RefRequest& r, char* at, const StructDefinition* def) {
    char tok[40];
    uint32_t word = 0;
    char* q = at;
    char text[120];
    std::snprintf(text, sizeof text, "%s (struct %s)", "", def->name);
    const bool an_operator =
        compiler_read_operator(r.cp, &q, tok, &word, r.local ? 0 : 1, r.file_id, r.line) == 0;
    if (r.local) return an_operator ? post(r, ERR_SYNTAX, at) : post(r, ERR_INVALID_MEMBER, text);
    return an_operator ? post(r, ERR_INVALID_MEMBER, text) : post(r, ERR_SYNTAX, nullptr);
}

struct Path {
    std::vector<const char*> brackets; // each inner index bracket, at its '['
    std::vector<int> members;          // member index, or -1 for a bracket
    bool element = false;
    uint32_t leaf = GSTRUCT;
    char* end = nullptr;
};

// Walks and checks the path from p; fills path. 0, or 1 after an error.
int walk(const RefRequest& r, char* p, Path* path) {
    const StructDefList* table = struct_defs_working(r.cp->ws);
    if (!table || r.definition < 0 || r.definition >= table->count) return 1;
    const StructDefinition* def = &table->defs[r.definition];
    bool last_bracket = false;
    char last_name[34] = "";
    while (true) {
        const bool arrow = r.pointer && p[0] == '-' && p[1] == '>';
        if ((*p == '.' || arrow) && !path->element) {
            if (*p == '.' &&
                (p[1] == '*' || p[1] == '/' || p[1] == '^' || p[1] == '\'' ||
                 std::isdigit(static_cast<unsigned char>(p[1]))) &&
                path->members.empty())
                break; // an element-wise operator after the whole structure
            if (arrow) {
                const size_t n = path->members.size();
                const bool allowed = n == 0 || (n == 1 && path->members[0] == -1);
                if (!allowed) return post(r, ERR_ARROW_FOR_DOT, last_name);
            }
            char* at = p;
            p += arrow ? 2 : 1;
            char member[34];
            int got = read_member_name(&p, member, 32);
            if (got == 2) return post(r, ERR_SYMBOL_TOO_LONG, at);
            if (got == 1) return missing_member(r, at, def);
            int k = struct_member_find(def, member);
            if (k < 0) {
                char text[120];
                std::snprintf(text, sizeof text, "%s (struct %s)", member, def->name);
                return post(r, ERR_INVALID_MEMBER, text);
            }
            std::snprintf(last_name, sizeof last_name, "%s", member);
            path->members.push_back(k);
            last_bracket = false;
            const StructMemberDef& m = def->members[k];
            if (m.type == GSTRUCT && m.nested >= 0 && m.nested < table->count) {
                def = &table->defs[m.nested];
            } else {
                path->element = true;
                path->leaf = m.type;
            }
            continue;
        }
        if (*p == '[') {
            // After a member that is no structure, the bracket indexes the member.
            if (path->element) break;
            if (last_bracket) return post(r, ERR_SYNTAX, nullptr);
            char* q = p;
            if (skip_bracket_group(&q)) return post(r, ERR_MISSING_RIGHT_BRACKET, nullptr);
            path->brackets.push_back(p);
            path->members.push_back(-1);
            last_bracket = true;
            p = q;
            continue;
        }
        break;
    }
    if (last_bracket) {
        // The final bracket is the operand's own index.
        p = const_cast<char*>(path->brackets.back());
        path->brackets.pop_back();
        path->members.pop_back();
    }
    if (r.leaf_type) {
        if (path->leaf != MAT && path->leaf != STRARRAY)
            return post(r, ERR_TYPE_MISMATCH, last_name);
        *r.leaf_type = path->leaf;
    }
    path->end = p;
    return 0;
}

int compile_ref(const RefRequest& r, char** cursor, char** pos) {
    Path path;
    if (int e = walk(r, *cursor, &path)) return e;
    // The inner index expressions come first, in path order.
    for (const char* b : path.brackets) {
        char* cur = const_cast<char*>(b);
        int c =
            compile_expression(r.cp, &cur, pos, EXPR_STRUCT_INDEX, r.expr_flags, r.file_id, r.line);
        if (c == 0) return 1;
        if (c != 1 || !*pos) return 2;
    }
    const bool indexed = !path.brackets.empty();
    const uint32_t code = operand_code(r.local, r.pointer, path.element, indexed);
    if (emit_operand(r.cp, pos, path.end, r.name, r.target & 1, r.root, code, r.file_id, r.line))
        return 2;
    if (indexed && emit_code_word(r.cp, pos, uint32_t(path.brackets.size()))) return 2;
    if (emit_code_word(r.cp, pos, uint32_t(path.members.size()))) return 2;
    for (int k : path.members)
        if (emit_code_word(r.cp, pos, k < 0 ? INDEX_STEP : uint32_t(k))) return 2;
    *cursor = path.end;
    return 0;
}

int global_definition(cpd* cp, uint64_t offset) {
    const GlobalSymbolRecord* rec = global_symbol_record(cp->ws, int64_t(offset));
    return rec ? int(rec->value.inl.st.def_id) : -1;
}

} // namespace

int skip_bracket_group(char** cursor) {
    char* p = *cursor;
    const char open = *p;
    const char close = open == '[' ? ']' : open == '(' ? ')' : '}';
    int depth = 0;
    bool quoted = false;
    for (; *p; ++p) {
        if (quoted) {
            // A backslash escapes the next character ("a\"]" is one string).
            if (*p == '\\' && p[1])
                ++p;
            else if (*p == '"')
                quoted = false;
            continue;
        }
        if (*p == '"') {
            quoted = true;
            continue;
        }
        if (*p == open) ++depth;
        if (*p == close && --depth == 0) {
            *cursor = p + 1;
            return 0;
        }
    }
    return depth;
}

int read_member_name(char** cursor, char* buffer, int max) {
    char* p = *cursor;
    buffer[0] = 0;
    if (!starts_name(*p)) return 1;
    int n = 0;
    while (std::isalnum(static_cast<unsigned char>(p[n])) || p[n] == '_') {
        if (n == max) return 2;
        buffer[n] = p[n];
        ++n;
    }
    buffer[n] = 0;
    *cursor = p + n;
    return 0;
}

int compile_global_struct_ref(cpd* cp, char** cursor, char** pos, uint64_t offset,
                              uint32_t* leaf_type, const char* name, uint32_t target,
                              uint32_t expr_flags, uint32_t line, uint32_t file_id) {
    RefRequest r{cp,         offset, global_definition(cp, offset),
                 leaf_type,  name,   target,
                 expr_flags, line,   file_id,
                 false,      false};
    return compile_ref(r, cursor, pos);
}

int compile_local_struct_ref(cpd* cp, char** cursor, char** pos, uint64_t slot, int definition,
                             uint32_t* leaf_type, const char* name, uint32_t target,
                             uint32_t expr_flags, uint32_t line, uint32_t file_id) {
    if (definition < 0) return 1;
    RefRequest r{cp,         slot, definition, leaf_type, name, target,
                 expr_flags, line, file_id,    true,      false};
    return compile_ref(r, cursor, pos);
}

int compile_global_struct_ptr_ref(cpd* cp, char** cursor, char** pos, uint64_t offset,
                                  uint32_t* leaf_type, const char* name, uint32_t target,
                                  uint32_t expr_flags, uint32_t line, uint32_t file_id) {
    RefRequest r{cp,         offset, global_definition(cp, offset),
                 leaf_type,  name,   target,
                 expr_flags, line,   file_id,
                 false,      true};
    return compile_ref(r, cursor, pos);
}

int compile_local_struct_ptr_ref(cpd* cp, char** cursor, char** pos, uint64_t slot, int definition,
                                 uint32_t* leaf_type, const char* name, uint32_t target,
                                 uint32_t expr_flags, uint32_t line, uint32_t file_id) {
    if (definition < 0) return 1;
    RefRequest r{cp,         slot, definition, leaf_type, name, target,
                 expr_flags, line, file_id,    true,      true};
    return compile_ref(r, cursor, pos);
}
