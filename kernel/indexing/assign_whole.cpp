// Whole-value assignment: values into plain global and local variables,
// structures into structure variables and structure paths, and structure
// pointers into pointer variables. Ownership moves with the data: an owned
// source is taken over, a borrowed one copied, and the target's old value is
// released exactly when the target owns it.
#include <cstdlib>
#include <cstring>
#include <optional>

#include "df_metadata.h"
#include "errors.h"
#include "executer.h"
#include "executer/shared_stores.h"
#include "globals.h"
#include "indexing/index_internal.h"
#include "sparse_value.h"
#include "strucsup.h"

using namespace ixi;

namespace {

struct Store {
    WorkspaceInfo* ws;
    ExecContext* ctx;
    int depth;
    ValueDescriptor* stack;
    tbbAddressHash* holder;
    const FrameBounds* fb;
    int top;
    int fail(int e) const { return raise_error(ws, stack, holder, top, e); }
    // A global's block that a live operand (a running procedure's argument)
    // still borrows goes to that operand: the store must not free or reuse it.
    bool lent(const ValueDescriptor* V) const {
        return hand_block_to_borrower(ws, ctx, stack, top, V);
    }
    // A local of the running frame owns its block (in a thread task, unless
    // the task was given it: the join releases that one).
    bool frame_owns(const ValueDescriptor* V) const {
        return (V->type & tw::NOT_OWNED) == tw::FRAME_OWNED && owner_depth(V->type) == depth &&
               V->data && !task_received_block(V->data);
    }
    // The ownership bits of a stored value: a global's, or this frame's.
    uint32_t owner_bits(bool global) const {
        return global ? with_global_owner(0) : with_frame_owner(0, depth);
    }
};

bool is_matrix(const ValueDescriptor* v) {
    return type_code(v) == MAT;
}
bool is_df(const ValueDescriptor* v) {
    return is_matrix(v) && value_is_dataframe(v);
}
uint32_t key_of(const ValueDescriptor* v) {
    return value_metainfo_key(v);
}

// The metadata reference a variable holds across the store of source S.
void transfer_metadata(WorkspaceInfo* ws, ValueDescriptor* V, const ValueDescriptor* S,
                       bool v_own) {
    if (v_own && is_matrix(V)) {
        if (V->data == S->data) {
            if (is_df(V) && !is_df(S)) metainfo_release(ws, key_of(V));
        } else if (!is_matrix(S)) {
            if (is_df(V)) metainfo_release(ws, key_of(V));
        } else if (is_df(S)) {
            if (!(is_df(V) && key_of(V) == key_of(S))) {
                metainfo_retain(ws, key_of(S));
                if (is_df(V)) metainfo_release(ws, key_of(V));
            }
        } else if (is_df(V)) {
            metainfo_release(ws, key_of(V));
        }
    } else if (is_df(S)) {
        metainfo_retain(ws, key_of(S));
    }
}

// The block V is to hold: S's own (taken over), or a copy of S's words in V's
// block (reused or resized when V owns it) or in a new one. Null when out of memory.
void* take_or_copy(ValueDescriptor* V, ValueDescriptor* S, bool v_own, bool* freed_old) {
    *freed_old = false;
    const bool v_block = v_own && type_code(V) != SCALAR && V->data;
    if (value_owns_data(S)) {
        if (v_block && V->data != S->data) {
            free(V->data);
            *freed_old = true;
        }
        return S->data;
    }
    const size_t bytes = (S->count ? S->count : 1) * 8;
    void* d;
    if (v_block && V->count == S->count) {
        d = V->data;
    } else if (v_block) {
        d = realloc(V->data, bytes);
        if (!d) return nullptr;
        *freed_old = true;
    } else {
        d = malloc(bytes);
        if (!d) return nullptr;
    }
    copy_doubles(d, S->data, S->count);
    return d;
}

// A structure or a sparse matrix that variable V owns, released by its kind
// (a structure with its members' blocks, a sparse matrix with its row table)
// before a value of another kind takes V: the first block alone is not the
// value. A source that borrows from it (x = x.member) takes a copy of its own
// first (S is null for a scalar source); a block that another live operand
// borrows goes to that operand. Afterwards V holds no data. 0, or
// ERR_NO_MEMORY with V unchanged.
int release_other_kind(const Store& s, ValueDescriptor* V, ValueDescriptor* S) {
    const uint32_t t = type_code(V);
    if (!V->data || (t != GSTRUCT && t != SPARSEMAT)) return 0;
    if (S && type_code(S) != SCALAR && !value_owns_data(S) && value_take_own_copy(s.ws, S))
        return ERR_NO_MEMORY;
    if (!s.lent(V)) {
        if (t == GSTRUCT) {
            hand_member_blocks_to_borrowers(s.ws, s.ctx, s.stack, s.top, V);
            struct_value_free(s.ws, V);
        } else {
            sparse_value_free(V);
        }
    }
    V->data = nullptr;
    return 0;
}

// Matrices, strings, string arrays and arrays into a plain variable V: a
// global (owner bits 0x8000) or a local of the running frame.
int store_plain(const Store& s, ValueDescriptor* V, ValueDescriptor* S, GlobalSymbolRecord* rec) {
    const bool global = rec != nullptr;
    const bool v_own = global ? (V->type & tw::NOT_OWNED) != tw::NOT_OWNED : s.frame_owns(V);
    bool frees = global ? (V->type & tw::NOT_OWNED) == tw::BORROWED : v_own;
    if (frees && V->data != S->data)
        if (int e = release_other_kind(s, V, S)) return s.fail(e);
    void* d = S->data;
    // `x = x` stores the data the variable already holds: it keeps the
    // ownership it had, so that an argument that borrows its caller's data
    // does not take it over (and free it, or write into it, later).
    const bool same = V->data == S->data && type_code(V) != SCALAR;
    const uint32_t kept_owner = V->type & ~(STORE_CARRIED_BITS | tw::DATAFRAME);
    if (!same) {
        if (global && frees && type_code(V) != SCALAR && s.lent(V)) frees = false;
        bool freed = false;
        d = take_or_copy(V, S, frees, &freed);
        if (!d) return s.fail(ERR_NO_MEMORY);
    }
    if (type_code(S) == ARRAY) {
        if (v_own && is_df(V)) metainfo_release(s.ws, key_of(V));
    } else {
        transfer_metadata(s.ws, V, S, v_own);
    }
    const bool df = is_df(S);
    V->data = d;
    V->rows = S->rows;
    if (type_code(S) != ARRAY) V->cols = S->cols;
    V->count = S->count;
    if (df) V->inl = S->inl;
    const uint32_t owner = same ? kept_owner : s.owner_bits(global);
    V->type = (S->type & STORE_CARRIED_BITS) | owner | (df ? tw::DATAFRAME : 0);
    if (global) rec->kind = static_cast<SymbolKind>(type_code(S));
    S->type |= tw::NOT_OWNED;
    return s.top - 2;
}

int store_scalar(const Store& s, ValueDescriptor* V, const ValueDescriptor* S,
                 GlobalSymbolRecord* rec) {
    const bool global = rec != nullptr;
    const bool frees = global ? (V->type & tw::NOT_OWNED) == tw::BORROWED : s.frame_owns(V);
    const bool holds_meta = global ? (V->type & tw::NOT_OWNED) != tw::NOT_OWNED : frees;
    // The borrower that keeps the block takes its own hold on the column
    // metadata first, so that the variable's release below leaves it.
    if (frees)
        if (int e = release_other_kind(s, V, nullptr)) return s.fail(e);
    const bool lent = frees && type_code(V) != SCALAR && V->data && global && s.lent(V);
    if (holds_meta && is_df(V)) metainfo_release(s.ws, key_of(V));
    if (frees && type_code(V) != SCALAR && !lent) free(V->data);
    set_scalar_result(V, S->inl.d);
    if (global) rec->kind = SCALAR;
    return s.top - 2;
}

int store_sparse(const Store& s, ValueDescriptor* V, ValueDescriptor* S, GlobalSymbolRecord* rec) {
    const bool global = rec != nullptr;
    const bool frees = global ? (V->type & tw::NOT_OWNED) == tw::BORROWED : s.frame_owns(V);
    const bool same = V->data == S->data;
    const uint32_t kept_owner = V->type & ~STORE_CARRIED_BITS;
    if (!same) {
        if (!value_owns_data(S) && sparse_value_copy(S)) return s.fail(ERR_NO_MEMORY);
        if (frees && type_code(V) == GSTRUCT)
            if (int e = release_other_kind(s, V, S)) return s.fail(e);
        if (frees && V->data && !(global && s.lent(V))) {
            if (type_code(V) == SPARSEMAT)
                sparse_value_free(V);
            else if (type_code(V) != SCALAR)
                free(V->data);
        }
        V->data = S->data;
    }
    V->rows = S->rows;
    V->cols = S->cols;
    V->count = S->count;
    const uint32_t owner = same ? kept_owner : s.owner_bits(global);
    V->type = (S->type & STORE_CARRIED_BITS) | owner;
    if (global) rec->kind = SPARSEMAT;
    S->type |= tw::NOT_OWNED;
    return s.top - 2;
}

int store_procedure(const Store& s, GlobalSymbolRecord* rec, ValueDescriptor* S) {
    ValueDescriptor* G = &rec->value;
    if (type_code(G) == SCALAR) return s.fail(ERR_ILLEGAL_ASSIGNMENT);
    if (G->data) {
        if (rec->kind != KEYWORD && rec->kind != PROC && rec->kind != FUN)
            return s.fail(ERR_ILLEGAL_ASSIGNMENT);
        if (G->data != S->data) free(G->data);
    }
    G->data = S->data;
    G->type = S->type;
    G->rows = S->rows;
    G->cols = S->cols;
    G->count = S->count;
    rec->kind = static_cast<SymbolKind>(type_code(S));
    S->type |= tw::NOT_OWNED;
    return s.top - 2;
}

// ---- Structures ----

const StructDefinition* definition(WorkspaceInfo* ws, uint32_t id) {
    StructDefList* list = struct_defs_working(ws);
    if (!list || id >= static_cast<uint32_t>(list->count)) return nullptr;
    return &list->defs[id];
}

// A declared structure local with no data yet is built from its definition:
// the one its inline word names, else the one recorded for the local.
int build_empty_structure(const Store& s, ValueDescriptor* V, int64_t local_index) {
    const StructDefinition* def = definition(s.ws, V->inl.st.def_id);
    if (!def && s.ctx && s.ctx->local_struct_defs && local_index >= 0 &&
        static_cast<uint64_t>(local_index) < s.ctx->local_struct_def_count)
        def = definition(s.ws, static_cast<uint32_t>(s.ctx->local_struct_defs[local_index]));
    if (!def) return ERR_NOT_INITIALIZED;
    const uint32_t keep = V->type & tw::FRAME_LEVEL_MASK;
    if (initialize_strucdesc(s.ws, V, def, def->members)) return ERR_NO_MEMORY;
    V->type = (V->type & ~tw::FRAME_LEVEL_MASK) | keep;
    return 0;
}

// Copy on write and lazy construction of a local structure; afterwards it
// belongs to the running frame.
int prepare_local_structure(const Store& s, ValueDescriptor* V, int64_t local_index) {
    if (V->data) {
        if (shared_for_write(V->type, s.depth) && struct_value_copy(s.ws, V)) return ERR_NO_MEMORY;
    } else if (int e = build_empty_structure(s, V, local_index)) {
        return e;
    }
    V->type = with_frame_owner(V->type, s.depth);
    return 0;
}

// The structure a pointer designates: 0 and *out, or an error number.
int through_pointer(const Store& s, const ValueDescriptor* P, ValueDescriptor** out, int* kind) {
    if (type_code(P) != PGSTRUCT) return ERR_ILLEGAL_ASSIGNMENT;
    *kind = static_cast<int>(P->inl.u >> 32);
    if (*kind == 1) {
        GlobalSymbolRecord* rec = global_symbol_record(s.ws, P->rows);
        if (!rec) return ERR_NOT_INITIALIZED;
        *out = &rec->value;
        return 0;
    }
    if (*kind == 2) {
        *out = &s.stack[P->rows];
        return 0;
    }
    return ERR_NOT_INITIALIZED;
}

// Replaces R by structure S (definitions checked first); R's flags are the
// caller's to set.
int adopt_structure(const Store& s, ValueDescriptor* R, ValueDescriptor* S, bool copy_borrowed) {
    if (R->data == S->data) {
        *R = *S;
        return 0;
    }
    if (copy_borrowed && !value_owns_data(S) && struct_value_copy(s.ws, S)) return ERR_NO_MEMORY;
    if (R->data && !s.lent(R)) {
        hand_member_blocks_to_borrowers(s.ws, s.ctx, s.stack, s.top, R);
        struct_value_free(s.ws, R);
    }
    *R = *S;
    S->type |= tw::NOT_OWNED;
    return 0;
}

int definition_mismatch(const Store& s, const ValueDescriptor* S, const ValueDescriptor* R,
                        bool with_text) {
    if (!with_text) return s.fail(ERR_STRUCT_ASSIGNMENT);
    const StructDefinition* a = definition(s.ws, S->inl.st.def_id);
    const StructDefinition* b = definition(s.ws, R->inl.st.def_id);
    char text[256];
    snprintf(text, sizeof text, "Cannot assign struct '%s' to variable declared as struct '%s'",
             a ? a->name : "?", b ? b->name : "?");
    if (s.ctx)
        post_runtime_error(s.ctx, nullptr, ERR_STRUCT_ASSIGNMENT, text, s.ctx->file_id, s.ctx->line,
                           s.ctx->src_file, s.ctx->src_line, &s.ctx->error_counter);
    return s.fail(0);
}

int assign_structure(const Store& s, ValueDescriptor* target, ValueDescriptor* S) {
    const uint32_t form = type_code(target);
    const bool indexed = form >= DRIXGSTRUCT && form <= LPRDRIXGSTRUCT;
    const int nind = indexed ? static_cast<int>(target->pad_) : 0;
    const int result = s.top - 2 - nind;

    if (form == SLPGSTRUCT) {
        ValueDescriptor* P = &s.stack[target->rows];
        const int kind = type_code(P) == PGSTRUCT ? static_cast<int>(P->inl.u >> 32) : 0;
        if (kind == 1) {
            GlobalSymbolRecord* rec = global_symbol_record(s.ws, P->rows);
            if (!rec) return s.fail(ERR_NOT_INITIALIZED);
            ValueDescriptor* R = &rec->value;
            if (S->inl.st.def_id != R->inl.st.def_id) return s.fail(ERR_STRUCT_ASSIGNMENT);
            const bool copy = s.depth >= owner_depth(S->type);
            if (int e = adopt_structure(s, R, S, copy)) return s.fail(e);
            R->type = with_global_owner(R->type);
            return result;
        }
        if (kind != 2) return s.fail(ERR_NOT_INITIALIZED);
        ValueDescriptor* R = &s.stack[P->rows];
        // A pointed-to slot without data is built from the definition
        // declared for the pointer variable: the slot may lie in another frame.
        if (R->data) {
            const uint32_t own = R->type & tw::NOT_OWNED;
            if ((own == tw::BORROWED ||
                 (own == tw::FRAME_OWNED && owner_depth(R->type) > s.depth)) &&
                struct_value_copy(s.ws, R))
                return s.fail(ERR_NO_MEMORY);
        } else if (int e = build_empty_structure(s, R, target->rows - s.fb->local_base)) {
            return s.fail(e);
        }
        if (S->inl.st.def_id != R->inl.st.def_id) return s.fail(ERR_STRUCT_ASSIGNMENT);
        const int depth = owner_depth(R->type);
        const bool copy = s.depth >= depth;
        if (int e = adopt_structure(s, R, S, copy)) return s.fail(e);
        R->type = with_frame_owner(R->type, depth);
        return result;
    }

    ValueDescriptor* V = nullptr;
    int pointer_kind = 0;
    switch (form) {
    case GSTRUCT:
    case DRIXGSTRUCT: {
        GlobalSymbolRecord* rec = global_symbol_record(s.ws, target->rows);
        if (!rec) return s.fail(ERR_ILLEGAL_ASSIGNMENT);
        V = &rec->value;
        break;
    }
    case LGSTRUCT:
    case LDRIXGSTRUCT:
        V = &s.stack[s.fb->local_base + target->rows];
        if (int e = prepare_local_structure(s, V, target->rows)) return s.fail(e);
        break;
    default: { // PRGSTRUCT, LPRGSTRUCT, PRDRIXGSTRUCT, LPRDRIXGSTRUCT
        const bool local = form == LPRGSTRUCT || form == LPRDRIXGSTRUCT;
        const ValueDescriptor* P = nullptr;
        if (local) {
            P = &s.stack[s.fb->local_base + target->rows];
        } else {
            GlobalSymbolRecord* rec = global_symbol_record(s.ws, target->rows);
            if (!rec) return s.fail(ERR_ILLEGAL_ASSIGNMENT);
            P = &rec->value;
        }
        if (int e = through_pointer(s, P, &V, &pointer_kind)) return s.fail(e);
        if (local && !V->data) {
            if (int e = build_empty_structure(s, V, target->rows)) return s.fail(e);
            if (pointer_kind == 2) V->type = with_frame_owner(V->type, s.depth);
        }
        break;
    }
    }

    ValueDescriptor* R = nullptr;
    const int walked = walk_struct_path(s.ws, s.stack, target, V, nind, &R);
    if (indexed) free_index_operands(target, nind);
    if (walked < 0) return s.fail(0);
    if (walked) return s.fail(walked);
    if (type_code(R) != GSTRUCT) return s.fail(ERR_ILLEGAL_ASSIGNMENT);
    if (S->inl.st.def_id != R->inl.st.def_id)
        return definition_mismatch(s, S, R, form == GSTRUCT || form == LGSTRUCT);
    if (int e = adopt_structure(s, R, S, true)) return s.fail(e);
    const bool empty_path = target->count == 0;
    if ((form == LGSTRUCT && empty_path) || (form == LPRGSTRUCT && empty_path && pointer_kind == 2))
        R->type = with_frame_owner(R->type, s.depth);
    else
        R->type = with_global_owner(R->type);
    return result;
}

int assign_pointer(const Store& s, ValueDescriptor* target, const ValueDescriptor* S) {
    const uint32_t def = S->inl.st.def_id;
    const uint32_t kind = static_cast<uint32_t>(S->inl.u >> 32);
    if (type_code(target) == PGSTRUCT) {
        GlobalSymbolRecord* rec = global_symbol_record(s.ws, target->rows);
        if (!rec) return s.fail(ERR_ILLEGAL_ASSIGNMENT);
        if (kind == 2) return s.fail(ERR_GLOBAL_TO_LOCAL_STRUCT);
        ValueDescriptor* G = &rec->value;
        if (def != G->inl.st.def_id) return s.fail(ERR_STRUCT_ASSIGNMENT);
        G->rows = S->rows;
        G->inl.u = (G->inl.u & 0xFFFFFFFFull) | (static_cast<uint64_t>(kind) << 32);
        return s.top - 2;
    }
    if (def != static_cast<uint32_t>(target->count)) return s.fail(ERR_STRUCT_ASSIGNMENT);
    ValueDescriptor* L = &s.stack[target->rows];
    L->rows = S->rows;
    L->inl.u = def | (static_cast<uint64_t>(kind) << 32);
    L->type = (L->type & ~tw::TYPE_MASK) | PGSTRUCT;
    return s.top - 2;
}

bool is_member_form(uint32_t t) {
    switch (t) {
    case GSTRUCTELEM:
    case LGSTRUCTELEM:
    case PRGSTRUCTELEM:
    case LPRGSTRUCTELEM:
    case DRIXGSTRUCTELEM:
    case LDRIXGSTRUCTELEM:
    case PRDRIXGSTRUCTELEM:
    case LPRDRIXGSTRUCTELEM:
        return true;
    default:
        return false;
    }
}

bool is_structure_form(uint32_t t) {
    switch (t) {
    case GSTRUCT:
    case LGSTRUCT:
    case SLPGSTRUCT:
    case DRIXGSTRUCT:
    case LDRIXGSTRUCT:
    case PRGSTRUCT:
    case LPRGSTRUCT:
    case PRDRIXGSTRUCT:
    case LPRDRIXGSTRUCT:
        return true;
    default:
        return false;
    }
}

} // namespace

int assign_whole_value(WorkspaceInfo* ws, ExecContext* ctx, int call_depth, ValueDescriptor* stack,
                       tbbAddressHash* holder, const FrameBounds* fb, ValueDescriptor* target,
                       ValueDescriptor* value, int top) {
    const Store s{ws, ctx, call_depth, stack, holder, fb, top};
    const uint32_t sc = type_code(value);
    const uint32_t tc = type_code(target);

    if (sc == KEYWORD || sc == PROC || sc == FUN) {
        GlobalSymbolRecord* rec = global_symbol_record(ws, target->rows);
        if (!rec) return s.fail(ERR_ILLEGAL_ASSIGNMENT);
        return store_procedure(s, rec, value);
    }
    // Members take the conversions of their declared types.
    if (is_member_form(tc) && sc != GSTRUCT && sc != PGSTRUCT)
        return assign_member_value(ws, ctx, call_depth, stack, holder, fb, target, value, top);

    // A global's record; one that held a procedure (a data value given to
    // its name by varput) keeps the procedure aside first, since it may be
    // running, and takes the value as a new symbol would.
    int retire_status = 0;
    auto global_target = [&](GlobalSymbolRecord** rec) -> ValueDescriptor* {
        *rec = global_symbol_record(ws, target->rows);
        if (*rec) retire_status = global_retire_code(ws, *rec);
        return *rec && !retire_status ? &(*rec)->value : nullptr;
    };
    const bool plain_global = tc == MAT || tc == STRING || tc == STRARRAY;
    const bool plain_local = tc == LSTRARRAY || tc == LMAT || tc == LSTR;
    // While thread tasks share the globals, a store into one is whole
    // under their store lock, from the look at its record on.
    const bool shared_global = plain_global || tc == ARRAY || tc == SPARSEMAT;
    std::optional<shared_stores::StoreLock> store_lock;
    if (shared_global && shared_stores::active()) store_lock.emplace();

    switch (sc) {
    case SCALAR:
    case MAT:
    case STRING:
    case STRARRAY:
    case ARRAY: {
        GlobalSymbolRecord* rec = nullptr;
        ValueDescriptor* V = nullptr;
        if (plain_global || (tc == ARRAY && sc == ARRAY)) {
            V = global_target(&rec);
            if (!V) return s.fail(retire_status ? retire_status : ERR_ILLEGAL_ASSIGNMENT);
        } else if (plain_local) {
            V = &stack[fb->local_base + target->rows];
        } else {
            return s.fail(ERR_ILLEGAL_ASSIGNMENT);
        }
        auto store = [&](GlobalSymbolRecord* r) {
            ValueDescriptor* W = r ? &r->value : V;
            return sc == SCALAR ? store_scalar(s, W, value, r) : store_plain(s, W, value, r);
        };
        // A global that thread tasks share is replaced under their store lock.
        if (rec && shared_stores::active()) return shared_stores::replace(ws, rec, store);
        return store(rec);
    }
    case SPARSEMAT:
        if (tc == SPARSEMAT) {
            GlobalSymbolRecord* rec = nullptr;
            ValueDescriptor* V = global_target(&rec);
            if (!V) return s.fail(retire_status ? retire_status : ERR_ILLEGAL_ASSIGNMENT);
            if (shared_stores::active())
                return shared_stores::replace(ws, rec, [&](GlobalSymbolRecord* r) {
                    return store_sparse(s, &r->value, value, r);
                });
            return store_sparse(s, V, value, rec);
        }
        if (tc == LSPARSEMAT)
            return store_sparse(s, &stack[fb->local_base + target->rows], value, nullptr);
        return s.fail(ERR_ILLEGAL_ASSIGNMENT);
    case GSTRUCT:
        if (is_structure_form(tc)) return assign_structure(s, target, value);
        return s.fail(ERR_ILLEGAL_ASSIGNMENT);
    case PGSTRUCT:
        if (tc == PGSTRUCT || tc == LPGSTRUCT) return assign_pointer(s, target, value);
        return s.fail(ERR_ILLEGAL_ASSIGNMENT);
    default:
        return s.fail(ERR_ILLEGAL_ASSIGNMENT);
    }
}
