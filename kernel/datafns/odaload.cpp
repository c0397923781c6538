// odaload(filename, create, modify, rename, ftypes, errh, report): every
// variable of an archive into the workspace's global symbols, in directory
// order. The switches decide what happens to existing names, new names,
// type changes and variables that cannot be loaded. A symbol made for a
// variable whose read fails is taken out again; a full symbol table skips
// the variable; new names keep within the table's 32 characters.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "datafns/archive_handler.h"
#include "datafns/archive_struct.h"
#include "datafns/datafns_intrinsics.h"
#include "error_numbers.h"
#include "globals.h"

namespace {

struct Load {
    WorkspaceInfo* ws;
    ExecContext* ctx;
    ArchiveFile& a;
    bool create, modify, rename, ftypes;
    int errh, report;
    bool skipped = false;
};

uint16_t symbol_type(uint32_t kind) {
    switch (kind) {
    case ARCHIVE_KIND_MATRIX:
        return MAT;
    case ARCHIVE_KIND_STRING:
        return STRING;
    case ARCHIVE_KIND_STRARRAY:
        return STRARRAY;
    case ARCHIVE_KIND_ARRAY:
        return ARRAY;
    case ARCHIVE_KIND_SPARSE:
        return SPARSEMAT;
    case ARCHIVE_KIND_STRUCT:
        return GSTRUCT;
    default:
        return 0;
    }
}

const char* kind_word(uint32_t kind) {
    switch (kind) {
    case ARCHIVE_KIND_STRING:
        return "string";
    case ARCHIVE_KIND_STRARRAY:
        return "string array";
    case ARCHIVE_KIND_ARRAY:
        return "array";
    default:
        return "matrix";
    }
}

int say(Load& l, const char* format, const char* x, const char* y = "") {
    char line[320];
    snprintf(line, sizeof line, format, x, y);
    return archive_report_line(l.ws, l.ctx, line);
}

// Takes the symbol of name out of the name index again (its value released).
void remove_symbol(WorkspaceInfo* ws, const char* name) {
    GlobalSymbolTable* t = ws->globals;
    uint32_t position;
    if (!t || !global_symbol_search(t, name, &position)) return;
    remove_global_symbol(ws, position, uint32_t(t->names[position].record_offset / 64));
}

// Gives the workspace stored definition k (its nested definitions first) and
// sets *where to its workspace position: 0, 27, -30, -132.
int place_definition(Load& l, ArchiveStructHead& h, StructDefList* table, int32_t k, int depth,
                     int* where) {
    StructDefinition& d = h.defs.defs[k];
    if (depth > h.defs.count) return ARCHIVE_DEFINITION_UNPLACED;
    std::vector<StructMemberDef> members(d.members, d.members + d.count);
    for (StructMemberDef& m : members) {
        if (m.type != GSTRUCT) continue;
        int nested;
        if (int st = place_definition(l, h, table, m.nested, depth + 1, &nested)) return st;
        m.nested = nested;
    }
    const std::string base = d.name;
    for (int n = 0; n <= 9; ++n) {
        const std::string name = n ? base + "_" + std::to_string(n) : base;
        if (name.size() > 32) return ARCHIVE_DEFINITION_UNPLACED;
        const int st = struct_def_define_quiet(table, name.c_str(), d.count, members.data());
        if (st == ERR_NO_MEMORY) return -ERR_NO_MEMORY;
        if (st == 0) {
            if (n && l.report)
                if (int r =
                        say(l, "Renaming structure definition %s to %s\n", d.name, name.c_str()))
                    return r;
            snprintf(d.name, sizeof d.name, "%s", name.c_str());
            *where = struct_def_find(table, name.c_str());
            return *where < 0 ? ARCHIVE_DEFINITION_UNPLACED : 0;
        }
        if (!l.rename) return ARCHIVE_DEFINITION_UNPLACED;
    }
    return ARCHIVE_DEFINITION_UNPLACED;
}

// A structure variable into the symbol value v: into an existing structure
// symbol only when the stored definition equals its own (26 otherwise);
// into a new symbol under the first equal workspace definition, or under a
// definition added for it (27 when none can be placed).
int load_struct(Load& l, const archiveVarEntry& e, ValueDescriptor* v, bool existing) {
    StructDefList* table = struct_defs_working(l.ws);
    if (!table) return -ERR_UNDEFINED_STRUCT;
    ArchiveStructHead h;
    if (int st = archive_read_struct_head(l.a, e, &h)) return st;
    StructDefinition* stored = &h.defs.defs[h.value.defId];
    if (existing) {
        const int def = struct_def_find(table, struct_def_name(l.ws, v->inl.st.def_id));
        if (def < 0) return -ERR_UNDEFINED_STRUCT;
        if (struct_defs_match(table, &table->defs[def], &h.defs, stored))
            return ARCHIVE_DEFINITION_DIFFERS;
    } else {
        int def = -1;
        for (int32_t i = 0; i < table->count && def < 0; ++i)
            if (struct_defs_match(table, &table->defs[i], &h.defs, stored) == 0) def = i;
        if (def < 0) {
            if (int st = place_definition(l, h, table, int32_t(h.value.defId), 0, &def)) return st;
            if (struct_defs_match(table, &table->defs[def], &h.defs, stored))
                return ARCHIVE_DEFINITION_UNPLACED;
            struct_defs_publish(l.ws, table);
        }
    }
    return archive_read_struct_value(l.ws, l.a, e, h, v, 1);
}

// The variable into the symbol record r: 0, a status, a negative error.
int load_into(Load& l, const archiveVarEntry& e, GlobalSymbolRecord* r, bool existing) {
    if (!archive_seek(l.a.fd, l.a.data_at(e))) return ARCHIVE_SHORT_READ;
    const int st = e.kind == ARCHIVE_KIND_STRUCT ? load_struct(l, e, &r->value, existing)
                                                 : archive_read_value(l.ws, l.a, e, &r->value, 1);
    if (st == 0) r->kind = symbol_type(e.kind);
    return st;
}

// A new symbol of name holding the variable: 0; 1 when it was skipped after
// all (a full table, or a definition that cannot be placed); a status.
int load_new(Load& l, const archiveVarEntry& e, const char* name) {
    const int64_t off = global_symbol_lookup(l.ws, name, 1);
    GlobalSymbolRecord* r = off < 0 ? nullptr : global_symbol_record(l.ws, off);
    if (!r) return 1;
    const int st = load_into(l, e, r, false);
    if (st) remove_symbol(l.ws, name);
    if (st == ARCHIVE_DEFINITION_UNPLACED) return 1;
    if (st) return st;
    return l.report >= 3 ? say(l, "Creating %s\n", name) : 0;
}

// name followed by "_n", the first that no global symbol has; the base is
// shortened so that the whole fits the table's 32 characters. Empty when
// none of the first `tries` numbers is free.
std::string free_symbol(WorkspaceInfo* ws, const char* name, int64_t tries) {
    for (int64_t n = 1; n <= tries; ++n) {
        const std::string suffix = "_" + std::to_string(n);
        std::string candidate(name,
                              std::min(strlen(name), size_t(GLOBAL_NAME_LENGTH) - suffix.size()));
        candidate += suffix;
        if (global_symbol_lookup(ws, candidate.c_str(), 0) < 0) return candidate;
    }
    return {};
}

int skip(Load& l, const char* name) {
    if (l.errh == 2) return -ERR_UNABLE_TO_LOAD;
    if (l.report)
        if (int st = say(l, "Skipping %s\n", name)) return st;
    if (l.errh == 1) l.skipped = true;
    return 0;
}

int load_entry(Load& l, const archiveVarEntry& e) {
    const char* name = e.varName;
    const uint16_t type = symbol_type(e.kind);
    const int64_t off = global_symbol_lookup(l.ws, name, 0);
    bool loadable = false;
    if (off >= 0 && l.modify) {
        GlobalSymbolRecord* r = global_symbol_record(l.ws, off);
        const uint16_t now = r ? r->kind : 0;
        if (!r || type == 0) {
            if (!r) return skip(l, name);
            return -ERR_INVALID_ARGUMENT;
        }
        if (now == type) {
            loadable = true;
        } else if (type != SPARSEMAT && type != GSTRUCT && now != SPARSEMAT && now != GSTRUCT &&
                   l.ftypes) {
            if (l.report >= 2) {
                char old[16];
                archive_kind_name(now, old);
                char format[64];
                snprintf(format, sizeof format, "Changing type of %%s from %%s to %s\n",
                         kind_word(e.kind));
                if (int st = say(l, format, name, old)) return st;
            }
            loadable = true;
        }
        if (loadable) {
            const int st = load_into(l, e, r, now == GSTRUCT);
            if (st == ARCHIVE_DEFINITION_DIFFERS) {
                loadable = false;
            } else {
                if (st) return st;
                return l.report >= 3 ? say(l, "Modifying %s\n", name) : 0;
            }
        }
    } else if (off < 0 && l.create) {
        if (type == 0) return -ERR_INVALID_ARGUMENT;
        const int st = load_new(l, e, name);
        if (st != 1) return st;
        return skip(l, name);
    }
    if (!(l.rename && l.create)) return skip(l, name);
    if (type == 0) return -ERR_INVALID_ARGUMENT;
    const std::string fresh = free_symbol(l.ws, name, l.a.record.varCount + 1);
    if (fresh.empty()) return -ERR_UNABLE_TO_LOAD;
    if (l.report)
        if (int st = say(l, "Renaming %s to %s\n", name, fresh.c_str())) return st;
    const int st = load_new(l, e, fresh.c_str());
    return st == 1 ? skip(l, name) : st;
}

} // namespace

ORVIK_ARCHIVE_HANDLER(intrinsic_odaload) {
    if (int err = archive_check_operands(ctx, stack, top, 7, 0))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* args = &stack[top - 6];
    int sw[6];
    for (int i = 0; i < 6; ++i) {
        bool ok;
        const double v = archive_number(&args[1 + i], &ok);
        if (!ok) return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
        sw[i] = truncate_to_int32(v);
    }
    if (type_code(&args[0]) != STRING) return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
    ArchiveFile a;
    Load l{ws, ctx, a, sw[0] != 0, sw[1] != 0, sw[2] != 0, sw[3] != 0, sw[4], sw[5]};
    int st = archive_open(a, &args[0], false);
    if (st == 0) st = archive_read_directory(a);
    try {
        for (size_t i = 0; st == 0 && i < a.dir.size(); ++i) st = load_entry(l, a.dir[i]);
    } catch (const std::bad_alloc&) {
        st = -ERR_NO_MEMORY;
    }
    if (st < 0) return archive_raise(a, ws, stack, hash, top, -st);
    a.close();
    archive_release_args(ws, args, 7);
    if (st)
        archive_set_error_code(&args[0], st);
    else
        archive_set_status(&args[0], l.skipped ? ARCHIVE_NOT_LOADED : 0);
    return top - 6;
}
