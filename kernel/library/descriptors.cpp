// Private copies of a workspace's library descriptor for the IDE and the
// scanner, which work beside a compiling or running engine thread and must
// not read its live tables: the copies themselves, the copy back after a
// compilation, and the structure lists made from a copy (member paths of a
// type, definitions parsed from editor text).
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "codeword.h"
#include "compiler.h"
#include "error_numbers.h"
#include "lib_descriptor.h"
#include "workspace.h"

namespace {

// A copy of count entries in an array of capacity entries (at least count):
// true, with null for an empty source.
template <typename T> bool copy_array(T** dst, const T* src, int32_t count, int32_t capacity) {
    *dst = nullptr;
    if (!src || capacity <= 0) return true;
    if (capacity < count) capacity = count;
    *dst = static_cast<T*>(std::malloc(size_t(capacity) * sizeof(T)));
    if (!*dst) return false;
    if (count > 0) std::memcpy(*dst, src, size_t(count) * sizeof(T));
    return true;
}

// Copies the library state of src into dst, which holds none: 0, or 30 when a
// part could not be copied (that part is then empty).
int copy_state(pLibd* dst, const pLibd* src) {
    int result = 0;
    if (copy_array(&dst->active, src->active, src->active_count, src->active_capacity)) {
        dst->active_count = src->active ? src->active_count : 0;
        dst->active_capacity = src->active ? std::max(src->active_capacity, src->active_count) : 0;
    } else {
        result = ERR_NO_MEMORY;
    }
    dst->set_time = src->set_time;
    if (copy_array(&dst->files, src->files, src->file_count, src->file_capacity)) {
        dst->file_count = src->files ? src->file_count : 0;
        dst->file_capacity = src->files ? std::max(src->file_capacity, src->file_count) : 0;
    } else {
        result = ERR_NO_MEMORY;
    }
    if (copy_array(&dst->symbols, src->symbols, src->symbol_count, src->symbol_capacity)) {
        dst->symbol_count = src->symbols ? src->symbol_count : 0;
        dst->symbol_capacity = src->symbols ? std::max(src->symbol_capacity, src->symbol_count) : 0;
    } else {
        result = ERR_NO_MEMORY;
    }
    if (copy_array(&dst->defs, src->defs, src->def_count, src->def_capacity)) {
        dst->def_count = src->defs ? src->def_count : 0;
        dst->def_capacity = src->defs ? std::max(src->def_capacity, src->def_count) : 0;
    } else {
        result = ERR_NO_MEMORY;
    }
    return result;
}

const char* source_path_of(const WorkspaceInfo_struct* ws) {
    return ws->src_path_effective ? ws->src_path_effective : ws->src_path;
}

// Fills a fresh copy of the workspace's descriptor the way the scan driver
// needs it: with an index even when the workspace has not loaded one yet.
void fill_snapshot(pLibd* d, WorkspaceInfo_struct* ws) {
    lib_descriptor_copy_from_workspace(d, ws);
    if (d->active_count > 0) {
        if (d->symbol_count == 0 || d->def_count == 0) {
            // A library that cannot be read was reported by the compilation
            // that loaded the list.
            LibraryIndexQuiet quiet;
            library_index_load(nullptr, ws->make, source_path_of(ws), 0, d, 0, 0);
        }
    } else {
        load_active_libraries(ws, d, nullptr);
    }
}

// The compile record under which definitions are parsed for a structure
// list: the workspace's, reporting nothing and marking no library file used.
struct QuietCompile {
    explicit QuietCompile(WorkspaceInfo_struct* ws) : cp(std::make_unique<cpd>()) { cp->ws = ws; }
    ~QuietCompile() { cpd_release(cp.get()); }
    std::unique_ptr<cpd> cp;
};

constexpr int NESTING_LIMIT = 64;

// The index of the type named name in the record's table, loaded into it
// from the record's libraries when absent; -1 when neither has it.
int find_or_load(StructDefListRecord* record, const char* name) {
    int at = struct_def_find(&record->defs, name);
    if (at >= 0) return at;
    QuietCompile quiet(record->ws);
    if (struct_def_load_from_library(quiet.cp.get(), &record->libraries, &record->defs, name, 0, 0,
                                     nullptr, 0) != 0)
        return -1;
    return struct_def_find(&record->defs, name);
}

// Appends the member paths of the type at index at behind "." (or "->" for a
// pointer), each structure member followed by the paths of its own type.
void member_paths(StructDefListRecord* record, int at, bool pointer, std::vector<std::string>* out,
                  int depth) {
    if (depth > NESTING_LIMIT) return;
    const char* prefix = pointer ? "->" : ".";
    // Entries of the table may move as nested types are loaded: go by index.
    const uint32_t count = record->defs.defs[at].count;
    for (uint32_t i = 0; i < count; ++i) {
        const StructMemberDef member = record->defs.defs[at].members[i];
        const std::string path = prefix + std::string(member.name);
        out->push_back(path);
        if (member.type != GSTRUCT && member.type != PGSTRUCT) continue;
        if (member.nested < 0 || member.nested >= record->defs.count) continue;
        std::vector<std::string> inner;
        member_paths(record, member.nested, member.type == PGSTRUCT, &inner, depth + 1);
        for (std::string& tail : inner) out->push_back(path + tail);
    }
}

// A null-terminated array of heap copies; on exhausted memory the entries
// copied so far, terminated.
char** to_string_list(const std::vector<std::string>& items) {
    auto** list = static_cast<char**>(std::calloc(items.size() + 1, sizeof(char*)));
    if (!list) return nullptr;
    for (size_t i = 0; i < items.size(); ++i) {
        list[i] = strdup(items[i].c_str());
        if (!list[i]) break;
    }
    return list;
}

} // namespace

pLibd* lib_descriptor_create() {
    auto* d = static_cast<pLibd*>(std::calloc(1, sizeof(pLibd)));
    if (!d) return nullptr;
    if (rwlock_init(&d->lock) != 0) {
        std::free(d);
        return nullptr;
    }
    return d;
}

void lib_descriptor_clear(pLibd* desc) {
    if (!desc) return;
    library_index_clear(desc);
    std::free(desc->active);
    desc->active = nullptr;
    desc->active_count = desc->active_capacity = 0;
}

int lib_descriptor_copy_from_workspace(pLibd* desc, WorkspaceInfo_struct* ws) {
    if (!desc) return ERR_NO_MEMORY;
    pLibd* live = ws ? ws->libraries : nullptr;
    if (live == desc) return 0; // a copy of itself: nothing to do
    lib_descriptor_clear(desc);
    if (!live) return 0;
    rwlock_read_lock(&live->lock);
    const int result = copy_state(desc, live);
    rwlock_unlock(&live->lock);
    return result;
}

int lib_descriptor_copy_to_workspace(WorkspaceInfo_struct* ws, const pLibd* desc) {
    if (!ws || !desc) return 0;
    pLibd* live = workspace_libraries(ws);
    if (!live) return ERR_NO_MEMORY;
    if (live == desc) return 0; // cleared first, it would copy nothing back
    rwlock_write_lock(&live->lock);
    lib_descriptor_clear(live);
    const int result = copy_state(live, desc);
    rwlock_unlock(&live->lock);
    return result;
}

void lib_descriptor_free(pLibd* desc) {
    if (!desc) return;
    lib_descriptor_clear(desc);
    rwlock_destroy(&desc->lock);
    std::free(desc);
}

pLibd* lib_descriptor_snapshot(WorkspaceInfo_struct* ws) {
    if (!ws) return nullptr;
    pLibd* d = lib_descriptor_create();
    if (d) fill_snapshot(d, ws);
    return d;
}

StructDefListRecord* struct_def_list_create(WorkspaceInfo_struct* ws) {
    if (!ws) return nullptr;
    auto* record = static_cast<StructDefListRecord*>(std::calloc(1, sizeof(StructDefListRecord)));
    if (!record) return nullptr;
    if (rwlock_init(&record->libraries.lock) != 0) {
        std::free(record);
        return nullptr;
    }
    fill_snapshot(&record->libraries, ws);
    if (StructDefTable* table = ws->structs) {
        rwlock_read_lock(&table->lock);
        // On exhausted memory the copy keeps the definitions copied so far.
        struct_def_table_copy(&record->defs, &table->published);
        rwlock_unlock(&table->lock);
    }
    record->ws = ws;
    return record;
}

int struct_def_list_record_free(StructDefListRecord* record) {
    if (!record) return 0;
    lib_descriptor_clear(&record->libraries);
    rwlock_destroy(&record->libraries.lock);
    struct_def_table_free(&record->defs);
    std::free(record);
    return 0;
}

char** struct_def_member_names(StructDefListRecord* record, const char* type_text) {
    if (!record || !type_text || !type_text[0]) return nullptr;
    const bool pointer = type_text[0] == '*';
    std::vector<std::string> paths;
    try {
        const int at = find_or_load(record, pointer ? type_text + 1 : type_text);
        if (at < 0) return nullptr;
        member_paths(record, at, pointer, &paths, 0);
    } catch (const std::bad_alloc&) {
        // The list built so far, without the entry that was being made.
        if (!paths.empty()) paths.pop_back();
    }
    return to_string_list(paths);
}

int struct_def_parse_text(StructDefListRecord* record, const char* name, const char* text) {
    if (!record || !name || !name[0] || !text || !text[0]) return 1;
    try {
        const std::string head = "struct " + std::string(name, strnlen(name, 32)) + " {";
        if (strncasecmp(text, head.c_str(), head.size()) != 0 || !std::strchr(text, '}')) return 1;
        if (struct_def_find(&record->defs, name) >= 0) return 2;
        QuietCompile quiet(record->ws);
        return struct_def_parse(quiet.cp.get(), &record->defs, text + 7, 0, 0, nullptr, 0) ? 0 : 3;
    } catch (const std::bad_alloc&) {
        return 3;
    }
}

int lib_descriptor_apply_library_text(StructDefListRecord* record, const char* text) {
    if (!record || !text || strncasecmp(text, "library ", 8) != 0) return 1;
    WorkspaceInfo_struct* ws = record->ws;
    if (!ws) return 1;
    try {
        std::string rest(text + 8);
        char* cursor = rest.data();
        return set_active_libraries(ws->extra_lib_path_effective, ws->lib_path, ws->user_lib,
                                    ws->orvik_lib, ws->make, source_path_of(ws), ws->declare_warn,
                                    &record->libraries, &cursor);
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

void string_list_free(char** list) {
    if (!list) return;
    for (char** p = list; *p; ++p) std::free(*p);
    std::free(list);
}
