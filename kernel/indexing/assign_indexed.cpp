// Indexed assignment: the target of x[i] = v (a global, a local, a member
// reached through a structure path or pointer) is resolved, claimed for the
// running frame when it holds another holder's data, and handed to the
// handler of its type; and the handler of scalar targets.
#include <cstdlib>
#include <cstring>
#include <optional>

#include "df_metadata.h"
#include "errors.h"
#include "executer/shared_stores.h"
#include "executer.h"
#include "globals.h"
#include "indexing/index_internal.h"
#include "sparse_value.h"
#include "strucsup.h"

using namespace ixi;

namespace {

bool pointer_form(uint32_t t) {
    return t == PRGSTRUCTELEM || t == LPRGSTRUCTELEM || t == PRGSTRUCT || t == LPRGSTRUCT ||
           t == PRDRIXGSTRUCT || t == LPRDRIXGSTRUCT || t == PRDRIXGSTRUCTELEM ||
           t == LPRDRIXGSTRUCTELEM;
}
bool local_pointer_form(uint32_t t) {
    return t == LPRGSTRUCTELEM || t == LPRGSTRUCT || t == LPRDRIXGSTRUCT || t == LPRDRIXGSTRUCTELEM;
}
bool index_step_form(uint32_t t) {
    return t == DRIXGSTRUCT || t == DRIXGSTRUCTELEM || t == LDRIXGSTRUCT || t == LDRIXGSTRUCTELEM ||
           t == PRDRIXGSTRUCT || t == LPRDRIXGSTRUCT || t == PRDRIXGSTRUCTELEM ||
           t == LPRDRIXGSTRUCTELEM;
}
bool structure_form(uint32_t t) {
    return (t >= GSTRUCT && t <= LGSTRUCTELEM) ||
           (t >= PRGSTRUCTELEM && t <= LPRDRIXGSTRUCTELEM && t != SLPGSTRUCT);
}

} // namespace

int assign_indexed(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, ValueDescriptor* source, ValueDescriptor* index,
                   ValueDescriptor* target, int top) {
    const FrameBounds* fb = ctx->bounds;
    const int depth = ctx->call_depth;
    auto fail = [&](int e) { return raise_error(ws, stack, holder, top, e); };
    if (static_cast<int64_t>(fb->floor) + 2 >= top) return fail(ERR_BAD_EXPRESSION);
    if (!(target->type & tw::REFERENCE) || !(target->type & tw::TARGET))
        return fail(ERR_TOO_MANY_ARGS);

    const uint32_t tc = type_code(target);
    const int k = index_step_form(tc) ? static_cast<int>(target->pad_) : 0;
    ValueDescriptor* V = nullptr;
    GlobalSymbolRecord* grec = nullptr;
    bool global = false;
    switch (tc) {
    case MAT:
    case STRING:
    case STRARRAY:
    case ARRAY:
    case SPARSEMAT:
    case GSTRUCT:
    case GSTRUCTELEM:
    case DRIXGSTRUCT:
    case DRIXGSTRUCTELEM: {
        GlobalSymbolRecord* rec = global_symbol_record(ws, target->rows);
        if (!rec) return fail(ERR_PROC_INDEXED);
        V = &rec->value;
        global = true;
        grec = rec;
        break;
    }
    case LGSTRUCT:
    case LGSTRUCTELEM:
    case LDRIXGSTRUCT:
    case LDRIXGSTRUCTELEM:
        V = &stack[fb->local_base + target->rows];
        if (!V->data) return fail(ERR_NOT_INITIALIZED);
        if (shared_for_write(V->type, depth) && struct_value_copy(ws, V))
            return fail(ERR_NO_MEMORY);
        V->type = with_frame_owner(V->type, depth);
        break;
    default:
        if (pointer_form(tc)) {
            const ValueDescriptor* P = nullptr;
            if (local_pointer_form(tc)) {
                P = &stack[fb->local_base + target->rows];
            } else {
                GlobalSymbolRecord* rec = global_symbol_record(ws, target->rows);
                if (!rec) return fail(ERR_NOT_INITIALIZED);
                P = &rec->value;
            }
            if (type_code(P) != PGSTRUCT) return fail(ERR_ILLEGAL_ASSIGNMENT);
            const uint32_t kind = static_cast<uint32_t>(P->inl.u >> 32);
            if (kind == 1) {
                GlobalSymbolRecord* rec = global_symbol_record(ws, P->rows);
                if (!rec) return fail(ERR_NOT_INITIALIZED);
                V = &rec->value;
                global = true;
            } else if (kind == 2) {
                V = &stack[P->rows];
                if (!V->data) return fail(ERR_NOT_INITIALIZED);
            } else {
                return fail(ERR_NOT_INITIALIZED);
            }
            break;
        }
        // Any other local: claimed as plain data, copied first when it holds
        // a global's data or another call's.
        V = &stack[fb->local_base + target->rows];
        if (type_code(V) == SPARSEMAT && !(V->type & tw::EMPTY) && V->data &&
            shared_for_write(V->type, depth)) {
            // A sparse value's words are a handle: the copy is a deep one.
            if (sparse_value_copy(V)) return fail(ERR_NO_MEMORY);
            V->type = with_frame_owner(V->type, depth);
        } else if (type_code(V) != SCALAR && V->data && shared_for_write(V->type, depth)) {
            void* d = malloc(V->count ? V->count * 8 : 8);
            if (!d) return fail(ERR_NO_MEMORY);
            copy_doubles(d, V->data, V->count);
            V->data = d;
            V->type = with_frame_owner(V->type, depth);
            if (type_code(V) == MAT && value_is_dataframe(V))
                metainfo_retain(ws, value_metainfo_key(V));
        }
        break;
    }

    if (structure_form(tc)) {
        ValueDescriptor* R = nullptr;
        const int walked = walk_struct_path(ws, stack, target, V, k, &R);
        if (k) free_index_operands(target, k);
        if (walked < 0) return fail(0);
        if (walked) return fail(walked);
        V = R;
    }

    // The empty matrix is stored as a flagged 1x1 rather than with no
    // columns: a write into it would land in that placeholder and be lost.
    const uint32_t vc = type_code(V);
    const bool dense = vc == MAT || vc == STRING || vc == STRARRAY || vc == ARRAY;
    if ((dense && (V->type & tw::EMPTY)) ||
        ((vc == MAT || vc == STRING || vc == STRARRAY) && V->cols == 0) ||
        (vc == ARRAY && V->rows == 0))
        return fail(ERR_NOT_INITIALIZED);
    // An element store writes the global's block in place: where a running
    // procedure's argument borrows it, the argument goes on in a copy. A
    // matrix is looked for where a call marked it; an N-d array or a sparse
    // matrix always (the decoded runners make calls that borrow them without
    // a mark, and their stores are the words' alone).
    // A store that rebuilds or changes a global that thread tasks share
    // holds their store lock from here on (a numeric element store, in
    // place, needs none; a text stored into a dataframe's label column may
    // give the global new labels in a record of its own, which two stores
    // at once must not both make from the same old one).
    const uint32_t sc = type_code(source);
    const bool labels = vc == MAT && value_is_dataframe(V) && (sc == STRING || sc == STRARRAY);
    std::optional<shared_stores::StoreLock> store_lock;
    if (grec && V == &grec->value &&
        (vc == SPARSEMAT || vc == STRING || vc == STRARRAY || labels) && shared_stores::active())
        store_lock.emplace();
    if (grec && V == &grec->value &&
        (vc == ARRAY || vc == SPARSEMAT || (vc == MAT && global_lent(grec))) &&
        !unshare_lent_global(ws, ctx, stack, top, grec))
        return fail(ERR_NO_MEMORY);
    int r;
    switch (vc) {
    case SCALAR:
        r = assign_indexed_scalar(ws, V, index, source,
                                  tc == MAT || tc == STRING || tc == STRARRAY ? 1 : 2, stack,
                                  holder, top, depth);
        break;
    case MAT:
        // New labels replace the metadata record that tasks reading the
        // global may hold: in a global that thread tasks share, the store
        // changes a copy of its own, and the old value (with its record)
        // stays for them.
        if (labels && grec && V == &grec->value && shared_stores::active())
            r = shared_stores::change(
                ws, grec,
                [&](GlobalSymbolRecord* working) {
                    return assign_indexed_matrix(ws, &working->value, index, source, stack, holder,
                                                 top);
                },
                [&] { return fail(ERR_NO_MEMORY); });
        else
            r = assign_indexed_matrix(ws, V, index, source, stack, holder, top);
        break;
    case ARRAY:
        r = assign_indexed_array(ws, V, index, source, stack, holder, top);
        break;
    case STRING:
        r = string_index_assign(ws, V, index, source, stack, holder, top);
        break;
    case STRARRAY:
        r = strarray_index_assign(ws, V, index, source, stack, holder, top);
        break;
    case GSTRUCT:
        // An element store frees the members it replaces: a global
        // structure that a running procedure's argument borrows (whole or a
        // member) leaves its data to that argument first.
        if (global && !unshare_borrowed_structure(ws, ctx, stack, top, V, source))
            return fail(ERR_NO_MEMORY);
        r = struct_assign_indexed(ws, V, words(index), source, stack, holder, top);
        break;
    case SPARSEMAT:
        // An element store changes a sparse matrix where it lies: in a
        // global that thread tasks share, under their store lock.
        if (grec && V == &grec->value && shared_stores::active())
            r = shared_stores::change(
                ws, grec,
                [&](GlobalSymbolRecord* working) {
                    return assign_indexed_sparse(ws, &working->value, index, source, stack, holder,
                                                 top);
                },
                [&] { return fail(ERR_NO_MEMORY); });
        else
            r = assign_indexed_sparse(ws, V, index, source, stack, holder, top);
        break;
    default:
        return fail(ERR_PROC_INDEXED);
    }
    if (r) return r;
    drop_operand(ws, source);
    value_release(ws, index);
    return top - (k + 3);
}

int assign_indexed_scalar(WorkspaceInfo* ws, ValueDescriptor* target, ValueDescriptor* index,
                          ValueDescriptor* source, int kind, ValueDescriptor* stack,
                          tbbAddressHash* holder, int top, int call_depth) {
    auto fail = [&](int e) { return raise_error(ws, stack, holder, top, e); };
    const uint32_t sc = type_code(source);
    if (sc == STRING) {
        if (value_string_to_char_matrix(source)) return fail(ERR_NO_MEMORY);
    } else if (sc != SCALAR && sc != MAT) {
        return fail(ERR_TYPE_MISMATCH);
    }
    const bool scalar = type_code(source) == SCALAR;
    const int64_t rows = scalar ? 1 : source->rows, cols = scalar ? 1 : source->cols;
    int64_t* rec = words(index);
    const int64_t B = rec[ix::R_BLOCKS];
    if (B < 1) {
        internal_executer_error(ws, 204);
        return fail(0);
    }
    int64_t* b1 = index_first_block(rec);
    if (!block_all(b1) && b1[ix::B_LARGEST] > 1) return fail(ERR_INDEX_RANGE);
    const int64_t c1 = block_count(b1, 1);
    if (B == 1) {
        if (rows != 1) return fail(ERR_ROWS_MISMATCH);
        if (cols != c1) return fail(ERR_COLUMNS_MISMATCH);
    } else {
        int64_t* b2 = index_next_block(b1);
        if (!block_all(b2) && b2[ix::B_LARGEST] > 1) return fail(ERR_INDEX_RANGE);
        if (rows != c1) return fail(ERR_ROWS_MISMATCH);
        if (cols != block_count(b2, 1)) return fail(ERR_COLUMNS_MISMATCH);
    }
    if (scalar) {
        target->inl.d = source->inl.d;
        return 0;
    }
    const int64_t n = rows * cols;
    if (n < 1) return fail(ERR_ROWS_MISMATCH);
    const double* d = dbl(source);
    if (!value_is_complex(source)) {
        target->inl.d = d[n - 1];
        return 0;
    }
    double* two = static_cast<double*>(malloc(2 * sizeof(double)));
    if (!two) return fail(ERR_NO_MEMORY);
    two[0] = d[n - 1];
    two[1] = d[2 * n - 1];
    target->inl = ValueInline{};
    target->data = two;
    target->count = 2;
    target->rows = target->cols = 1;
    const uint32_t owner =
        kind == 1 ? tw::BORROWED
                  : tw::FRAME_OWNED |
                        ((static_cast<uint32_t>(call_depth) & 0xFFF) << tw::FRAME_LEVEL_SHIFT);
    target->type = MAT | tw::COMPLEX | owner;
    return 0;
}
