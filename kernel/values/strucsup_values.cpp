// Structure values: fresh instances, deep copies and release.
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "errors.h"
#include "hooks.h"
#include "sparse_value.h"
#include "strucsup.h"

namespace {

// Bits of an instance's type word kept from the slot it is built in: the
// procedure call level that owns the data.
constexpr uint32_t KEEP_FRAME_LEVEL = 0x3FFC0000;

StructMemberSlot* slots_of(const ValueDescriptor* v) {
    return static_cast<StructMemberSlot*>(v->data);
}

uint64_t slot_count(const ValueDescriptor* v) {
    return v->data ? v->count / STRUCT_SLOT_WORDS : 0;
}

bool is_dataframe_matrix(const ValueDescriptor* v) {
    return (v->type & (tw::DATAFRAME | tw::TYPE_MASK)) == (tw::DATAFRAME | MAT);
}

uint32_t metadata_key(const ValueDescriptor* v) {
    return uint32_t(v->inl.d);
}

void set_member_header(StructMemberSlot* slot, const StructMemberDef* member) {
    slot->type = member->type;
    memcpy(slot->name, member->name, sizeof slot->name);
    slot->name[sizeof slot->name - 1] = '\0';
}

int out_of_memory(const char* message) {
    call_error_hook(message);
    return ERR_NO_MEMORY;
}

// Fills the member's value with a block of `words` words copied from init.
int member_block(StructMemberSlot* slot, uint32_t type_word, int64_t rows, int64_t cols,
                 const uint64_t* init, uint64_t words, const char* message) {
    auto* block = static_cast<uint64_t*>(malloc(words * 8));
    if (!block) return out_of_memory(message);
    memcpy(block, init, words * 8);
    ValueDescriptor& v = slot->value;
    v.type = type_word;
    v.rows = rows;
    v.cols = cols;
    v.count = words;
    v.data = block;
    return 0;
}

int create_null_string_array(StructMemberSlot* slot, const StructMemberDef* member) {
    set_member_header(slot, member);
    // Entry {offset 0, size 1}, then the empty text.
    static const uint64_t init[3] = {0, 1, 0};
    return member_block(slot, tw::BORROWED | STRARRAY, 1, 1, init, 3,
                        "Out of memory in gstructCreateNullStringArray()\n");
}

int create_empty_array(StructMemberSlot* slot, const StructMemberDef* member) {
    set_member_header(slot, member);
    // One dimension of size 1, holding 0.
    static const double dims_and_element[2] = {1.0, 0.0};
    uint64_t init[2];
    memcpy(init, dims_and_element, sizeof init);
    return member_block(slot, tw::BORROWED | ARRAY, 1, 0, init, 2,
                        "Out of memory in gstructCreateEmptyArray()\n");
}

int build_instance(WorkspaceInfo* ws, ValueDescriptor* value, const StructDefinition* def,
                   const StructMemberDef* members, int depth);
void free_member_data(WorkspaceInfo* ws, StructMemberSlot* slot, bool release_metadata);
int free_value(WorkspaceInfo* ws, ValueDescriptor* v, bool release_metadata);

// A nested member is built from the workspace table's entry. Nesting deeper
// than the table has entries can only be a cycle, which is left unbuilt.
int create_nested(WorkspaceInfo* ws, StructMemberSlot* slot, const StructMemberDef* member,
                  int depth) {
    set_member_header(slot, member);
    ValueDescriptor& v = slot->value;
    v.type = tw::BORROWED | GSTRUCT;
    v.inl.st.def_id = uint32_t(member->nested);
    v.inl.st.members = 0;
    const StructDefList* table = struct_defs_working(ws);
    if (!table || member->nested < 0 || member->nested >= table->count || depth >= table->count)
        return 0;
    const StructDefinition* nested = &table->defs[member->nested];
    return build_instance(ws, &v, nested, nested->members, depth + 1);
}

int fill_member(WorkspaceInfo* ws, StructMemberSlot* slot, const StructMemberDef* member,
                int depth) {
    switch (member->type) {
    case MAT:
        return gstructCreateEmptyMatrix(slot, member);
    case SPARSEMAT:
        return gstructCreateEmptySparseMatrix(slot, member);
    case STRING:
        return gstructCreateNullString(slot, member);
    case STRARRAY:
        return create_null_string_array(slot, member);
    case SCALAR:
        set_member_header(slot, member);
        slot->value.inl.d = 0.0;
        return 0;
    case ARRAY:
        return create_empty_array(slot, member);
    case GSTRUCT:
        return create_nested(ws, slot, member, depth);
    default:
        return 0;
    }
}

int build_instance(WorkspaceInfo* ws, ValueDescriptor* value, const StructDefinition* def,
                   const StructMemberDef* members, int depth) {
    uint32_t m = def->count;
    value->type = (value->type & KEEP_FRAME_LEVEL) | tw::BORROWED | GSTRUCT;
    value->inl.st.def_id = def->id;
    value->inl.st.members = int32_t(m);
    // A type without members still gets a block: the value is a built instance.
    auto* slots = static_cast<StructMemberSlot*>(calloc(m ? m : 1, sizeof(StructMemberSlot)));
    int rc = 0;
    if (!slots) {
        rc = out_of_memory("Out of memory in initialize_strucdesc()\n");
    } else {
        for (uint32_t i = 0; i < m && rc == 0; ++i)
            rc = fill_member(ws, &slots[i], &members[i], depth);
        if (rc) {
            struct_members_free(ws, slots, m);
            free(slots);
        }
    }
    if (rc) {
        // Nothing half-built survives: an instance of no elements and no data.
        value->rows = value->cols = 0;
        value->count = 0;
        value->data = nullptr;
        value->inl.st.members = 0;
        return rc;
    }
    value->rows = value->cols = 1;
    value->count = uint64_t(m) * STRUCT_SLOT_WORDS;
    value->data = slots;
    return 0;
}

// Gives one member its own copy of its data; on failure the member is as it was.
int copy_member_data(WorkspaceInfo* ws, StructMemberSlot* slot) {
    ValueDescriptor& v = slot->value;
    switch (slot->type) {
    case SCALAR:
        return 0;
    case GSTRUCT:
        return struct_value_copy(ws, &v);
    case SPARSEMAT:
        return v.data ? sparse_value_copy(&v) : 0;
    default: {
        if (!v.data) return 0;
        void* block = malloc(v.count ? v.count * 8 : 8);
        if (!block) return 1;
        memcpy(block, v.data, v.count * 8);
        v.data = block;
        if (is_dataframe_matrix(&v)) metainfo_retain(ws, metadata_key(&v));
        return 0;
    }
    }
}

void free_member_data(WorkspaceInfo* ws, StructMemberSlot* slot, bool release_metadata) {
    ValueDescriptor& v = slot->value;
    switch (slot->type) {
    case SCALAR:
        return;
    case GSTRUCT:
        free_value(ws, &v, release_metadata);
        return;
    case SPARSEMAT:
        if (v.data) sparse_value_free(&v);
        v.data = nullptr;
        return;
    default:
        if (!v.data) return;
        free(v.data);
        v.data = nullptr;
        if (release_metadata && is_dataframe_matrix(&v)) metainfo_release(ws, metadata_key(&v));
    }
}

int free_value(WorkspaceInfo* ws, ValueDescriptor* v, bool release_metadata) {
    if (!v->data) return 1;
    StructMemberSlot* slots = slots_of(v);
    uint64_t n = slot_count(v);
    for (uint64_t i = 0; i < n; ++i) free_member_data(ws, &slots[i], release_metadata);
    free(slots);
    v->data = nullptr;
    return 0;
}
} // namespace

int gstructCreateEmptyMatrix(StructMemberSlot* slot, const StructMemberDef* member) {
    set_member_header(slot, member);
    static const uint64_t init[1] = {MISSING_DEFAULT_BITS};
    return member_block(slot, tw::BORROWED | tw::EMPTY | MAT, 1, 1, init, 1,
                        "Out of memory in gstructCreateEmptyMatrix()\n");
}

int gstructCreateEmptySparseMatrix(StructMemberSlot* slot, const StructMemberDef* member) {
    set_member_header(slot, member);
    // An empty sparse matrix is the plain one-word block with the empty bit.
    static const uint64_t init[1] = {MISSING_DEFAULT_BITS};
    return member_block(slot, tw::BORROWED | tw::EMPTY | SPARSEMAT, 1, 1, init, 1,
                        "Out of memory in gstructCreateEmptySparseMatrix()\n");
}

int gstructCreateNullString(StructMemberSlot* slot, const StructMemberDef* member) {
    set_member_header(slot, member);
    static const uint64_t init[1] = {0};
    return member_block(slot, tw::BORROWED | STRING, 1, 1, init, 1,
                        "Out of memory in gstructCreateNullString()\n");
}

int initialize_strucdesc(WorkspaceInfo* ws, ValueDescriptor* value, const StructDefinition* def,
                         const StructMemberDef* members) {
    return build_instance(ws, value, def, members, 0);
}

int struct_value_copy(WorkspaceInfo* ws, ValueDescriptor* value) {
    if (value->data) {
        uint64_t n = slot_count(value);
        auto* copy = static_cast<StructMemberSlot*>(malloc(n ? n * sizeof(StructMemberSlot) : 8));
        if (!copy) return 1;
        memcpy(copy, value->data, n * sizeof(StructMemberSlot));
        for (uint64_t i = 0; i < n; ++i) {
            if (copy_member_data(ws, &copy[i])) {
                // Undo the members copied so far; the value keeps the shared data.
                for (uint64_t j = 0; j < i; ++j) free_member_data(ws, &copy[j], true);
                free(copy);
                return 1;
            }
            if (copy[i].type != SCALAR)
                copy[i].value.type = (copy[i].value.type & ~tw::NOT_OWNED) | tw::BORROWED;
        }
        value->data = copy;
    }
    value->type &= ~tw::NOT_OWNED;
    return 0;
}

int struct_members_copy(WorkspaceInfo* ws, StructMemberSlot* slots, int64_t n) {
    if (!slots || n <= 0) return 0;
    // The slots as they were, to put back if a copy fails half way.
    auto* before = static_cast<ValueDescriptor*>(malloc(size_t(n) * sizeof(ValueDescriptor)));
    if (!before) return 1;
    for (int64_t i = 0; i < n; ++i) before[i] = slots[i].value;
    for (int64_t i = 0; i < n; ++i) {
        if (copy_member_data(ws, &slots[i])) {
            for (int64_t j = 0; j < i; ++j) {
                free_member_data(ws, &slots[j], true);
                slots[j].value = before[j];
            }
            free(before);
            return 1;
        }
    }
    free(before);
    return 0;
}

int struct_value_free(WorkspaceInfo* ws, ValueDescriptor* v) {
    return free_value(ws, v, true);
}

int struct_members_free(WorkspaceInfo* ws, StructMemberSlot* slots, int64_t n) {
    if (!slots) return 1;
    for (int64_t i = 0; i < n; ++i) free_member_data(ws, &slots[i], false);
    return 0;
}

int struct_members_release(WorkspaceInfo* ws, StructMemberSlot* slots, int64_t n) {
    if (!slots) return 1;
    for (int64_t i = 0; i < n; ++i) free_member_data(ws, &slots[i], true);
    return 0;
}

int struct_value_free_tracked(WorkspaceInfo* ws, tbbAddressHash* holder, tbbAddressHash* table,
                              ValueDescriptor* v) {
    if (!v->data) return 1;
    if (was_freed(holder, table, v->data)) return 0;
    StructMemberSlot* slots = slots_of(v);
    uint64_t n = slot_count(v);
    for (uint64_t i = 0; i < n; ++i) {
        ValueDescriptor& m = slots[i].value;
        switch (slots[i].type) {
        case SCALAR:
            break;
        case GSTRUCT:
            struct_value_free_tracked(ws, holder, table, &m);
            break;
        case SPARSEMAT:
            if (m.data) sparse_value_free_tracked(ws, holder, table, &m);
            m.data = nullptr;
            break;
        default:
            if (!m.data) break;
            if (free_once(ws, holder, table, m.data) == 0 && is_dataframe_matrix(&m))
                metainfo_release(ws, metadata_key(&m));
            m.data = nullptr;
        }
    }
    free_once(ws, holder, table, slots);
    v->data = nullptr;
    return 0;
}
