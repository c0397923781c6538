// Structure definitions: the workspace's working and published tables,
// adding and checking definitions, matching definitions across tables.
#include "strucsup.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "errors.h"

namespace {

// A copy of n member definitions; null when out of memory.
StructMemberDef* copy_members(const StructMemberDef* members, uint32_t n) {
    auto* copy = static_cast<StructMemberDef*>(malloc(n ? n * sizeof(StructMemberDef) : 1));
    if (copy && n) memcpy(copy, members, n * sizeof(StructMemberDef));
    return copy;
}

// Adds the definition, or checks it against the one of the same name. On
// 466 and 467, *mismatch is the index of the first member that differs.
int define_or_check(StructDefList* table, const char* name, uint32_t count,
                    const StructMemberDef* members, uint32_t* mismatch) {
    int found = struct_def_find(table, name);
    if (found >= 0) {
        const StructDefinition& def = table->defs[found];
        if (def.count != count) return ERR_STRUCT_REDEF_COUNT;
        for (uint32_t m = 0; m < count; ++m) {
            *mismatch = m;
            if (def.members[m].type != members[m].type) return ERR_STRUCT_REDEF_TYPE;
            if (strcmp(def.members[m].name, members[m].name) != 0) return ERR_STRUCT_REDEF_MEMBER;
        }
        return 0;
    }
    // Copy the members first so that running out of memory leaves the table as it was.
    StructMemberDef* copy = copy_members(members, count);
    if (!copy) return ERR_NO_MEMORY;
    auto* grown = static_cast<StructDefinition*>(
        realloc(table->defs, size_t(table->count + 1) * sizeof(StructDefinition)));
    if (!grown) {
        free(copy);
        return ERR_NO_MEMORY;
    }
    StructDefinition& entry = grown[table->count];
    memset(&entry, 0, sizeof entry);
    entry.count = count;
    entry.id = uint32_t(table->count);
    strncpy(entry.name, name, sizeof entry.name - 1);
    entry.members = copy;
    table->defs = grown;
    ++table->count;
    return 0;
}

// Nested definitions reached from one definition form a chain at most as long
// as the table; a longer one is a cycle in a table read from outside.
int match_at_depth(const StructDefList* A, const StructDefinition* a, StructDefList* B,
                   StructDefinition* b, int depth) {
    if (depth > A->count || depth > B->count) return 1;
    if (strcasecmp(a->name, b->name) != 0) return 1;
    if (a->count != b->count) return 1;
    for (uint32_t m = 0; m < a->count; ++m) {
        const StructMemberDef& ma = a->members[m];
        const StructMemberDef& mb = b->members[m];
        if (ma.type != mb.type || strcasecmp(ma.name, mb.name) != 0) return 1;
        if (ma.type != GSTRUCT) continue;
        if (ma.nested < 0 || ma.nested >= A->count || mb.nested < 0 || mb.nested >= B->count)
            return 1;
        if (match_at_depth(A, &A->defs[ma.nested], B, &B->defs[mb.nested], depth + 1)) return 1;
    }
    b->id = a->id;
    return 0;
}

void relink_at_depth(const StructDefList* B, ValueDescriptor* value, int depth) {
    if (depth > B->count) return;
    uint32_t id = value->inl.st.def_id;
    if (id < uint32_t(B->count)) value->inl.st.def_id = B->defs[id].id;
    if (!value->data) return;
    auto* slots = static_cast<StructMemberSlot*>(value->data);
    uint64_t n = value->count / STRUCT_SLOT_WORDS;
    for (uint64_t i = 0; i < n; ++i)
        if (slots[i].type == GSTRUCT) relink_at_depth(B, &slots[i].value, depth + 1);
}
} // namespace

int struct_defs_create(WorkspaceInfo* ws) {
    auto* table = static_cast<StructDefTable*>(calloc(1, sizeof(StructDefTable)));
    if (!table) return ERR_NO_MEMORY;
    if (rwlock_init(&table->lock) != 0) {
        free(table);
        return ERR_NO_MEMORY;
    }
    ws->structs = table;
    return 0;
}

void struct_defs_destroy(WorkspaceInfo* ws) {
    StructDefTable* table = ws->structs;
    if (!table) return;
    struct_def_table_free(&table->working);
    struct_def_table_free(&table->published);
    rwlock_destroy(&table->lock);
    free(table);
    ws->structs = nullptr;
}

StructDefList* struct_defs_working(WorkspaceInfo* ws) {
    return ws && ws->structs ? &ws->structs->working : nullptr;
}

int struct_def_find(const StructDefList* table, const char* name) {
    if (!table) return -1;
    for (int32_t i = 0; i < table->count; ++i)
        if (strcasecmp(table->defs[i].name, name) == 0) return i;
    return -1;
}

int struct_member_find(const StructDefinition* def, const char* name) {
    for (uint32_t i = 0; i < def->count; ++i)
        if (strcasecmp(def->members[i].name, name) == 0) return int(i);
    return -1;
}

int struct_def_define_quiet(StructDefList* table, const char* name, uint32_t count,
                            const StructMemberDef* members) {
    uint32_t mismatch;
    return define_or_check(table, name, count, members, &mismatch);
}

int struct_def_define(SourceFileList* files, const char* log_path, int* statement_errors,
                      StructDefList* table, const char* name, uint32_t count,
                      const StructMemberDef* members, uint32_t line, uint32_t file_id) {
    uint32_t mismatch = 0;
    const int number = define_or_check(table, name, count, members, &mismatch);
    if (number == 0) return 0;
    // A changed member is named by its new name; a changed count by the type.
    const char* near =
        number == ERR_STRUCT_REDEF_TYPE || number == ERR_STRUCT_REDEF_MEMBER ? members[mismatch].name : name;
    // The counter is the compiler's signed statement count; the signed and
    // unsigned forms of one integer type may alias.
    post_compile_error(files, log_path, number, near, file_id, line, nullptr, 0,
                       reinterpret_cast<uint32_t*>(statement_errors), 0);
    return 1;
}

int struct_defs_match(const StructDefList* A, const StructDefinition* a, StructDefList* B,
                      StructDefinition* b) {
    return match_at_depth(A, a, B, b, 0);
}

void struct_value_relink(const StructDefList* B, ValueDescriptor* value) {
    relink_at_depth(B, value, 0);
}

void struct_def_array_free(StructDefinition* array, int64_t n) {
    if (!array) return;
    for (int64_t i = 0; i < n; ++i) free(array[i].members);
    free(array);
}

void struct_def_table_free(StructDefList* table) {
    struct_def_array_free(table->defs, table->count);
    table->defs = nullptr;
    table->count = 0;
}

void struct_defs_free(WorkspaceInfo* ws) {
    if (StructDefList* working = struct_defs_working(ws)) struct_def_table_free(working);
}

int struct_def_table_copy(StructDefList* dst, const StructDefList* src) {
    dst->count = 0;
    dst->defs = nullptr;
    if (src->count <= 0) return 0;
    auto* defs =
        static_cast<StructDefinition*>(calloc(size_t(src->count), sizeof(StructDefinition)));
    if (!defs) return ERR_NO_MEMORY;
    dst->defs = defs;
    for (int32_t i = 0; i < src->count; ++i) {
        StructMemberDef* members = copy_members(src->defs[i].members, src->defs[i].count);
        if (!members) return ERR_NO_MEMORY;
        defs[i] = src->defs[i];
        defs[i].members = members;
        dst->count = i + 1;
    }
    return 0;
}

int struct_defs_reset_noop(WorkspaceInfo*) {
    return 0;
}

int struct_defs_compile_reset_noop(void*) {
    return 0;
}

int struct_defs_publish(WorkspaceInfo* ws, const StructDefList* table) {
    StructDefTable* record = ws->structs;
    if (!record) return 0;
    rwlock_write_lock(&record->lock);
    struct_def_table_free(&record->published);
    struct_def_table_copy(&record->published, table);
    rwlock_unlock(&record->lock);
    return 0;
}

const char* struct_def_name(WorkspaceInfo_struct* ws, uint32_t id) {
    if (const StructDefList* working = struct_defs_working(ws))
        for (int32_t i = 0; i < working->count; ++i)
            if (working->defs[i].id == id) return working->defs[i].name;
    return "(not found)";
}
