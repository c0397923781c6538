// The struct statement: structure definitions, declarations of structure
// variables and pointers, and the struct -l listing of the definitions; and
// the definition text parsed on its own, as when a structure type used by a
// program is found in an active library's source file.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "compiler.h"
#include "compiler/proctab.h"
#include "compiler/sgcompil.h"
#include "paths.h"
#include "compiler/sgctrans_const.h"
#include "compiler/sgctrans_external.h"
#include "compiler/sgctrans_names.h"
#include "console.h"
#include "error_numbers.h"
#include "files/source_reader.h"
#include "library.h"
#include "source_files.h"
#include "strucsup.h"

namespace {

constexpr uint32_t MAX_MEMBERS = 1024;
// The longest statement of a library source file that is read.
constexpr size_t LIBRARY_STATEMENT_SIZE = 81872;
// Library definitions that need further library definitions: deeper than this
// can only be a cycle.
constexpr int LIBRARY_NESTING_LIMIT = 64;

int post(cpd* cp, int number, const char* near, uint32_t file_id, uint32_t line) {
    compiler_post_error(cp, number, near, file_id, line);
    return 0;
}

// Where the errors of a definition text go: posted for the compilation at the
// given position when report is set, and counted in *errors either way.
struct DefinitionSource {
    cpd* cp;
    bool report;
    uint32_t file_id;
    uint32_t line;
    int* errors;
    int depth; // library definitions being loaded around this one
    // The descriptor a library definition came from, where its nested types
    // are sought too; null for the workspace's own.
    pLibd* libd = nullptr;
};

int post(const DefinitionSource& src, int number, const char* near) {
    if (src.report) compiler_post_error(src.cp, number, near, src.file_id, src.line);
    if (src.errors) ++*src.errors;
    return 0;
}

int load_from_library(const DefinitionSource& src, pLibd* libd, StructDefList* table,
                      const char* name);

// Reads a name, posting error 8 when none starts at the cursor (a name that is
// too long was posted by the reader). True when a name was read.
bool read_name_or_post(cpd* cp, char** p, char* name, uint32_t file_id, uint32_t line) {
    *p = skip_blanks(*p);
    const uint32_t before = cp->errors;
    if (compiler_read_name(cp, p, name, 32, file_id, line)) return true;
    if (cp->errors == before) post(cp, ERR_SYNTAX, *p, file_id, line);
    return false;
}

// read_name_or_post for a definition text: a name longer than 32 characters
// is posted only when the source reports.
bool read_definition_name(const DefinitionSource& src, char** p, char* name) {
    if (src.report) {
        if (read_name_or_post(src.cp, p, name, src.file_id, src.line)) return true;
        if (src.errors) ++*src.errors;
        return false;
    }
    *p = skip_blanks(*p);
    uint32_t counter = 0;
    const NameReadContext ctx{src.cp->ws, src.cp->ws->error_log_path, src.file_id, src.line,
                              &counter};
    if (read_name_ctx(ctx, p, name, 32, 0)) return true;
    if (src.errors) ++*src.errors;
    return false;
}

std::string member_type_word(const StructDefList* table, const StructMemberDef& m) {
    if (const char* word = value_type_word(m.type)) return word;
    switch (m.type) {
    case SCALAR:
        return "scalar";
    case GSTRUCT: {
        const char* nested =
            m.nested >= 0 && m.nested < table->count ? table->defs[m.nested].name : "";
        return std::string("struct ") + nested;
    }
    default:
        return std::to_string(m.type) + " ???";
    }
}

int list_definitions(cpd* cp, char* p, uint32_t file_id, uint32_t line) {
    p = skip_blanks(p);
    char name[34] = "";
    int n = 0;
    while (p[n] && p[n] != ' ') {
        if (n == 32) return post(cp, ERR_SYMBOL_TOO_LONG, p, file_id, line);
        name[n] = p[n];
        ++n;
    }
    name[n] = 0;
    StructDefList* table = struct_defs_working(cp->ws);
    if (!table || table->count == 0) return 1;
    std::string text = "\n";
    for (int i = 0; i < table->count; ++i) {
        const StructDefinition& d = table->defs[i];
        if (name[0] && std::strcmp(name, d.name) != 0) continue;
        text += "struct " + std::string(d.name) + " {\n";
        for (uint32_t j = 0; j < d.count; ++j)
            text +=
                "    " + member_type_word(table, d.members[j]) + " " + d.members[j].name + ";\n";
        text += "};\n\n";
    }
    print_message(text.c_str());
    return 1;
}

// The member type word at p, each followed by a blank; 0 when none.
uint32_t read_member_type(char** p) {
    static const struct {
        const char* word;
        uint32_t type;
    } words[] = {{"matrix ", MAT},
                 {"sparse matrix ", SPARSEMAT},
                 {"string array ", STRARRAY},
                 {"string ", STRING},
                 {"array ", ARRAY},
                 {"struct ", GSTRUCT},
                 {"scalar ", SCALAR}};
    for (const auto& w : words) {
        size_t n = std::strlen(w.word);
        if (strncasecmp(*p, w.word, n) == 0) {
            *p += n;
            return w.type;
        }
    }
    return 0;
}

// Parses "{ members }" at p into members; a nested type that the table does
// not hold is loaded from the active libraries. 1, or 0 after the error.
int parse_members(const DefinitionSource& src, char** cursor, StructDefList* table,
                  std::vector<StructMemberDef>* out) {
    char* p = skip_blanks(*cursor);
    if (*p != '{') return post(src, ERR_SYNTAX, p);
    p = skip_blanks(p + 1);
    while (*p != '}') {
        if (!*p) return post(src, ERR_SYNTAX, *cursor);
        char* at = p;
        StructMemberDef m{};
        m.nested = -1;
        m.type = read_member_type(&p);
        if (!m.type) return post(src, ERR_SYNTAX, at);
        if (m.type == GSTRUCT) {
            char nested[33];
            if (!read_definition_name(src, &p, nested)) return 0;
            m.nested = struct_def_find(table, nested);
            if (m.nested < 0) {
                const uint32_t before = src.cp->errors;
                pLibd* libd = src.libd ? src.libd : workspace_libraries(src.cp->ws);
                if (load_from_library(src, libd, table, nested) == 0)
                    m.nested = struct_def_find(table, nested);
                else if (src.cp->errors != before)
                    return 0; // the library text's own error stands for this one
            }
            if (m.nested < 0) return post(src, ERR_UNDEFINED_STRUCT, nested);
        }
        if (!read_definition_name(src, &p, m.name)) return 0;
        for (const StructMemberDef& e : *out)
            if (strcasecmp(e.name, m.name) == 0) return post(src, ERR_DUPLICATE_MEMBER, m.name);
        if (out->size() >= MAX_MEMBERS) return post(src, ERR_TOO_MANY_MEMBERS, m.name);
        out->push_back(m);
        p = skip_blanks(p);
        if (*p == ';') {
            p = skip_blanks(p + 1);
        } else if (*p != '}') {
            return post(src, ERR_SYNTAX, p);
        }
    }
    *cursor = p + 1;
    return 1;
}

// Adds the parsed definition to table or checks it against the one there; 1,
// or 0 after posting 465, 466, 467 or 30 (the text: the type name, or the
// first member that differs).
int define_parsed(const DefinitionSource& src, StructDefList* table, const char* type_name,
                  const std::vector<StructMemberDef>& members) {
    int e = struct_def_define_quiet(table, type_name, uint32_t(members.size()), members.data());
    if (!e) return 1;
    const char* near = type_name;
    const int at = struct_def_find(table, type_name);
    const StructDefinition* old = at >= 0 ? &table->defs[at] : nullptr;
    if (old && (e == ERR_STRUCT_REDEF_TYPE || e == ERR_STRUCT_REDEF_MEMBER))
        for (uint32_t i = 0; i < old->count; ++i)
            if (old->members[i].type != members[i].type ||
                std::strcmp(old->members[i].name, members[i].name) != 0) {
                near = members[i].name;
                break;
            }
    return post(src, e, near);
}

// struct_def_parse on a text of its own.
int parse_definition(const DefinitionSource& src, StructDefList* table, char* p) {
    char type_name[33];
    if (!read_definition_name(src, &p, type_name)) return 0;
    p = skip_blanks(p);
    if (*p == '*')
        return post(src,
                    struct_def_find(table, type_name) < 0 ? ERR_UNDEFINED_STRUCT
                                                          : ERR_STRUCT_REDEFINITION,
                    type_name);
    std::vector<StructMemberDef> members;
    if (!parse_members(src, &p, table, &members)) return 0;
    return define_parsed(src, table, type_name, members);
}

int load_from_library(const DefinitionSource& src, pLibd* libd, StructDefList* table,
                      const char* name) {
    if (!libd || src.depth >= LIBRARY_NESTING_LIMIT) return -1;
    // The file is marked used as the files of other library symbols are, so
    // that the make list compiles it again once it changes.
    std::string path;
    if (!library_definition_file(libd, name, src.cp->library_usage != 0, &path)) return -1;
    FILE* f = fopen_regular(path.c_str(), "r");
    if (!f) {
        // A FIFO, a device or a folder under the file line is no source.
        if (errno == ENXIO || errno == EISDIR) post(src, ERR_INVALID_FILE_TYPE, path.c_str());
        return -1;
    }
    // A definition in the first statement of a file that begins with a
    // byte-order mark is found.
    skip_byte_order_mark(f);
    // Error positions need the file in the source list; a quiet parse (the
    // IDE's, beside the engine thread) leaves the list alone.
    const int id = src.report ? source_file_id(src.cp->ws->source_files, path.c_str()) : 0;
    const std::string head = std::string("struct ") + name + " {";
    std::vector<char> statement(LIBRARY_STATEMENT_SIZE);
    uint32_t first = 1, line = 1;
    int eof = 0, result = -1;
    while (!eof) {
        const int n =
            read_source_statement(statement.data(), f, &first, &line, &eof, statement.size());
        if (n < 0) break;
        if (n == 0 || strncasecmp(statement.data(), head.c_str(), head.size()) != 0) continue;
        DefinitionSource inner{
            src.cp, src.report, uint32_t(id > 0 ? id : 0), first, src.errors, src.depth + 1, libd};
        result = parse_definition(inner, table, statement.data() + 7) ? 0 : -1;
        break;
    }
    std::fclose(f);
    return result;
}

// The global record of a structure variable, created when new.
GlobalSymbolRecord* global_record(cpd* cp, const char* name, uint32_t file_id, uint32_t line,
                                  bool* created) {
    GlobalCompileState gs = compile_global_state(cp);
    int64_t off = compile_global_symbol(&gs, name, GLOBAL_FIND_ONLY, 0, file_id, line);
    *created = off < 0;
    if (off < 0) off = compile_global_symbol(&gs, name, GLOBAL_FIND_OR_CREATE, 0, file_id, line);
    return off >= 0 ? global_symbol_record(cp->ws, off) : nullptr;
}

// A local of the procedure being compiled, of kind GSTRUCT or PGSTRUCT.
int declare_local(cpd* cp, const char* name, uint32_t kind, int definition, const char* near,
                  uint32_t file_id, uint32_t line) {
    if (local_symbol_lookup(cp, cp->locals, name, LOCAL_NO_COUNT, nullptr, nullptr, file_id,
                            line) != LOCAL_NOT_FOUND)
        return post(cp, ERR_STRUCT_REDEFINITION, near, file_id, line);
    uint64_t slot =
        local_symbol_lookup(cp, cp->locals, name, LOCAL_CREATE, nullptr, nullptr, file_id, line);
    if (slot == LOCAL_NOT_FOUND) return 0; // the table is full: posted as 84
    ProcTableEntry& e = cp->locals[slot - 1];
    e.kind = kind;
    e.struct_def = definition;
    e.type_declared = 1;
    e.ref_count = 1;
    return 1;
}

// A global that only a reference has made: a matrix that holds no value.
bool unset_matrix(const GlobalSymbolRecord* rec) {
    return rec->kind == MAT && !rec->value.data && rec->value.rows == 0;
}

int declare_pointer(cpd* cp, char** cursor, int definition, uint32_t file_id, uint32_t line) {
    char name[33];
    char* p = *cursor;
    if (!read_name_or_post(cp, &p, name, file_id, line)) return 0;
    *cursor = p;
    if (cp->proc_open && cp->locals)
        return declare_local(cp, name, PGSTRUCT, definition, name, file_id, line);
    bool created = false;
    GlobalSymbolRecord* rec = global_record(cp, name, file_id, line, &created);
    if (!rec) return cp->status ? -1 : 0;
    if (!created && rec->kind == PGSTRUCT && rec->value.inl.st.def_id != uint32_t(definition))
        return post(cp, ERR_STRUCT_REDEFINITION, name, file_id, line);
    if (!created && rec->kind == PGSTRUCT) return 1;
    // A global the program declared of another kind, or gave a value, is
    // not made a pointer.
    if (!created && !unset_matrix(rec))
        return post(cp, ERR_STRUCT_REDEFINITION, name, file_id, line);
    rec->kind = PGSTRUCT;
    rec->value.type = tw::BORROWED | PGSTRUCT;
    rec->value.rows = 0;
    rec->value.inl.u = uint32_t(definition);
    return 1;
}

} // namespace

int compile_struct_variable_decl(cpd* cp, char** cursor, const char* type_name,
                                 uint32_t member_count, const StructMemberDef* members,
                                 uint32_t line, uint32_t file_id) {
    StructDefList* table = struct_defs_working(cp->ws);
    int definition = table ? struct_def_find(table, type_name) : -1;
    if (definition < 0) return post(cp, ERR_UNDEFINED_STRUCT, type_name, file_id, line);
    const StructDefinition* def = &table->defs[definition];
    if (member_count == 0) members = def->members;
    char name[33];
    char* p = *cursor;
    if (!read_name_or_post(cp, &p, name, file_id, line)) return 0;
    *cursor = p;
    if (cp->proc_open && cp->locals)
        return declare_local(cp, name, GSTRUCT, definition, type_name, file_id, line);
    bool created = false;
    GlobalSymbolRecord* rec = global_record(cp, name, file_id, line, &created);
    if (!rec) return cp->status ? -1 : 0;
    if (!created) {
        if (rec->kind != GSTRUCT && !unset_matrix(rec))
            return report_redefinition(cp, name, rec->kind, GSTRUCT, file_id, line);
        if (rec->kind == GSTRUCT) {
            if (rec->value.inl.st.def_id != uint32_t(definition))
                return post(cp, ERR_STRUCT_REDEFINITION, name, file_id, line);
            // Declared again with its own type: the value it holds stays.
            if (rec->value.rows != 0) return 1;
        }
    }
    rec->kind = GSTRUCT;
    rec->value.type = GSTRUCT;
    if (initialize_strucdesc(cp->ws, &rec->value, def, members))
        return post(cp, ERR_NO_MEMORY, name, file_id, line);
    return 1;
}

int compile_struct_statement(cpd* cp, char** cursor, uint32_t line, uint32_t file_id) {
    try {
        char* p = skip_blanks(*cursor);
        if (p[0] == '-' && (p[1] == 'l' || p[1] == 'L') && (p[2] == 0 || p[2] == ' ')) {
            *cursor = p + std::strlen(p);
            return list_definitions(cp, p + 2, file_id, line);
        }
        StructDefList* table = struct_defs_working(cp->ws);
        if (!table) return post(cp, ERR_NO_MEMORY, p, file_id, line);
        char type_name[33];
        if (!read_name_or_post(cp, &p, type_name, file_id, line)) return 0;
        p = skip_blanks(p);
        int definition = struct_def_find(table, type_name);
        const bool braced = std::strchr(p, '{') != nullptr;
        const DefinitionSource src{cp, true, file_id, line, nullptr, 0};
        if (definition < 0 && !braced) {
            if (load_from_library(src, workspace_libraries(cp->ws), table, type_name) == 0)
                definition = struct_def_find(table, type_name);
            if (definition < 0) return post(cp, ERR_UNDEFINED_STRUCT, type_name, file_id, line);
        }
        if (!braced) {
            // Declarators: name or *name, separated by commas.
            int r = 1;
            while (true) {
                p = skip_blanks(p);
                if (*p == '*')
                    r = declare_pointer(cp, &(++p), definition, file_id, line);
                else
                    r = compile_struct_variable_decl(cp, &p, type_name, 0, nullptr, line, file_id);
                if (r != 1) break;
                p = skip_blanks(p);
                if (*p == ',') {
                    ++p;
                    continue;
                }
                if (*p) r = post(cp, ERR_SYNTAX, p, file_id, line);
                break;
            }
            *cursor = p;
            return r;
        }
        if (cp->proc_open) return post(cp, ERR_STRUCT_INSIDE_PROC, type_name, file_id, line);
        std::vector<StructMemberDef> members;
        if (!parse_members(src, &p, table, &members)) return 0;
        if (!define_parsed(src, table, type_name, members)) return 0;
        p = skip_blanks(p);
        if (*p == ';') p = skip_blanks(p + 1);
        *cursor = p;
        if (!*p) return 1;
        int r = compile_struct_variable_decl(cp, &p, type_name, uint32_t(members.size()),
                                             members.data(), line, file_id);
        if (r == 1 && *skip_blanks(p)) r = post(cp, ERR_SYNTAX, p, file_id, line);
        *cursor = p;
        return r;
    } catch (const std::bad_alloc&) {
        return post(cp, ERR_NO_MEMORY, *cursor, file_id, line);
    }
}

int struct_def_parse(cpd* cp, StructDefList* table, const char* text, uint32_t file_id,
                     uint32_t line, int* errors, int report) {
    try {
        std::string copy(text);
        return parse_definition(DefinitionSource{cp, report != 0, file_id, line, errors, 0}, table,
                                copy.data());
    } catch (const std::bad_alloc&) {
        if (errors) ++*errors;
        return 0;
    }
}

int struct_def_load_from_library(cpd* cp, pLibd* libd, StructDefList* table, const char* name,
                                 uint32_t file_id, uint32_t line, int* errors, int report) {
    try {
        return load_from_library(DefinitionSource{cp, report != 0, file_id, line, errors, 0}, libd,
                                 table, name);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}
