// Member assignment: a matrix, string, string array, N-dimensional array,
// sparse matrix or scalar stored into a member of a structure that is not
// itself a structure. Members are statically typed: the declared type of the
// member decides what is accepted and how the value is converted. A member
// always owns its value afterwards (the structure frees it with itself).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "df_metadata.h"
#include "errors.h"
#include "executer.h"
#include "globals.h"
#include "indexing/index_internal.h"
#include "sparse_value.h"
#include "strucsup.h"

using namespace ixi;

namespace {

bool is_indexed_form(uint32_t t) {
    return t == DRIXGSTRUCTELEM || t == LDRIXGSTRUCTELEM || t == PRDRIXGSTRUCTELEM ||
           t == LPRDRIXGSTRUCTELEM;
}

// Looks a structure id up in the working definition list; null when there is no list or the id is
// out of range. The comparison is unsigned, so an id of -1 arrives as 4294967295 and is refused
// like any other too-large id.
const StructDefinition* definition(WorkspaceInfo* ws, uint32_t id) {
    StructDefList* list = struct_defs_working(ws);
    if (!list || id >= static_cast<uint32_t>(list->count)) return nullptr;
    return &list->defs[id];
}

// What one member store needs to know, passed by const reference to the helpers below. It owns
// nothing: the pointers are those of the running call. The depth decides who may write a local in
// place, and top goes to hand_block_to_borrower.
struct MemberStore {
    WorkspaceInfo* ws;
    ExecContext* ctx;
    int depth;
    ValueDescriptor* stack;
    const FrameBounds* fb;
    int top;
};

// A structure local with no data yet is built from its definition (its inline
// word's, else the one recorded for the local); 0 or an error number.
int build_local(const MemberStore& s, ValueDescriptor* V, int64_t local_index) {
    const StructDefinition* def = definition(s.ws, V->inl.st.def_id);
    // Reached only when the inline id names no definition. The context may be null and may record
    // fewer locals than the frame has, so both are checked before the table is read.
    if (!def && s.ctx && s.ctx->local_struct_defs && local_index >= 0 &&
        static_cast<uint64_t>(local_index) < s.ctx->local_struct_def_count)
        def = definition(s.ws, static_cast<uint32_t>(s.ctx->local_struct_defs[local_index]));
    if (!def) return ERR_NOT_INITIALIZED;
    // The frame level is saved and put back, whatever initialize_strucdesc writes into the type
    // word. locate reads it again through owner_depth after building a pointee.
    const uint32_t keep = V->type & tw::FRAME_LEVEL_MASK;
    if (initialize_strucdesc(s.ws, V, def, def->members)) return ERR_NO_MEMORY;
    V->type = (V->type & ~tw::FRAME_LEVEL_MASK) | keep;
    return 0;
}

// Follows a structure pointer. The upper 32 bits of its inline word give the kind: 1 means rows is
// the number of a global, 2 means rows is a stack slot. An inline word of 0x200000000 thus gives
// kind 2. Null comes back for another kind or for a global with no record; kind is set in each
// case.
ValueDescriptor* pointee(const MemberStore& s, const ValueDescriptor* P, int* kind) {
    *kind = static_cast<int>(P->inl.u >> 32);
    if (*kind == 1) {
        GlobalSymbolRecord* rec = global_symbol_record(s.ws, P->rows);
        return rec ? &rec->value : nullptr;
    }
    // The slot number is absolute here, while a target's own rows counts from the frame's
    // local_base.
    if (*kind == 2) return &s.stack[P->rows];
    return nullptr;
}

// The structure variable that the target names, prepared for writing.
int locate(const MemberStore& s, const ValueDescriptor* target, uint32_t source_code,
           ValueDescriptor** out) {
    const uint32_t form = type_code(target);
    switch (form) {
    case GSTRUCTELEM:
    case DRIXGSTRUCTELEM: {
        // A global is handed on as it stands, with no copy and no test for data.
        GlobalSymbolRecord* rec = global_symbol_record(s.ws, target->rows);
        if (!rec) return ERR_ILLEGAL_ASSIGNMENT;
        *out = &rec->value;
        return 0;
    }
    case LGSTRUCTELEM:
    case LDRIXGSTRUCTELEM: {
        ValueDescriptor* V = &s.stack[s.fb->local_base + target->rows];
        if (V->data) {
            // Copy on write: a structure shared with another holder.
            if (shared_for_write(V->type, s.depth) && struct_value_copy(s.ws, V))
                return ERR_NO_MEMORY;
        } else if (int e = build_local(s, V, target->rows)) {
            return e;
        }
        // The claim comes after the copy, because shared_for_write judges by the old owner bits;
        // claiming first would hide that the data is another holder's.
        V->type = with_frame_owner(V->type, s.depth);
        *out = V;
        return 0;
    }
    default: {
        const bool local = form == LPRGSTRUCTELEM || form == LPRDRIXGSTRUCTELEM;
        const ValueDescriptor* P = nullptr;
        if (local) {
            P = &s.stack[s.fb->local_base + target->rows];
        } else {
            GlobalSymbolRecord* rec = global_symbol_record(s.ws, target->rows);
            if (!rec) return ERR_ILLEGAL_ASSIGNMENT;
            P = &rec->value;
        }
        // A slot that does not hold a structure pointer at this moment is refused before its
        // inline word is read as a kind.
        if (type_code(P) != PGSTRUCT) return ERR_ILLEGAL_ASSIGNMENT;
        int kind = 0;
        ValueDescriptor* V = pointee(s, P, &kind);
        if (!V) return ERR_NOT_INITIALIZED;
        // Only a pointer held in a local and aimed at a stack slot can have its structure built
        // here. Other pointees are passed on to the path walk without a test for data.
        if (local && kind == 2 && !V->data) {
            // Only a path with index steps refuses a scalar or an array for a
            // structure that was never built; a plain member path builds it.
            if (form == LPRDRIXGSTRUCTELEM && (source_code == ARRAY || source_code == SCALAR))
                return ERR_UNINITIALIZED_STRUCT;
            if (int e = build_local(s, V, target->rows)) return e;
            // The owner stays the frame whose level the slot already carries, not the running
            // call: the pointee may be a local of a caller.
            V->type = with_frame_owner(V->type, owner_depth(V->type));
        }
        *out = V;
        return 0;
    }
    }
}

// The member's old block goes, unless a running procedure's argument
// borrows it: it is that argument's then (hand_block_to_borrower).
void free_member_block(const MemberStore& s, ValueDescriptor* M) {
    if (M->data && !hand_block_to_borrower(s.ws, s.ctx, s.stack, s.top, M)) free(M->data);
    // Freed or handed over, the block is no longer the member's, so the pointer is cleared and the
    // caller must install a new one.
    M->data = nullptr;
}

// M takes S's block when S owns it, else a copy of its words; 0 or 30.
int take_block(const MemberStore& s, ValueDescriptor* M, ValueDescriptor* S) {
    // Storing a member into itself meets the same block on both sides; freeing the old one would
    // destroy the value being stored.
    if (M->data == S->data) return 0;
    void* block = S->data;
    if (!value_owns_data(S) && S->data) {
        // A value with a count of 0 still gets a real block of 8 bytes. The copy is made before
        // the member's old block goes, so a failed allocation leaves the member as it was.
        block = malloc(S->count ? S->count * 8 : 8);
        if (!block) return ERR_NO_MEMORY;
        std::memcpy(block, S->data, S->count * 8);
    }
    free_member_block(s, M);
    M->data = block;
    // The source slot keeps its pointer and shape, which callers still read, but loses ownership;
    // otherwise its later release would free the member's block.
    S->type |= tw::NOT_OWNED;
    return 0;
}

// A STRING slot becomes, in place, a 1x1 string array holding the text.
int string_to_string_array(ValueDescriptor* S) {
    const uint64_t bytes = static_cast<uint64_t>(S->cols);
    // Two header words, the text's offset and its length, come before the text, which is padded
    // with zeros to whole words. A text of 10 bytes takes 2 + 17 / 8 = 4 words.
    const uint64_t words = 2 + (bytes + 7) / 8;
    auto* block = static_cast<uint64_t*>(calloc(words, 8));
    if (!block) return ERR_NO_MEMORY;
    block[0] = 0;
    block[1] = bytes;
    if (S->data) std::memcpy(block + 2, S->data, bytes);
    if (value_owns_data(S)) free(S->data);
    S->data = block;
    S->count = words;
    S->rows = S->cols = 1;
    // Clearing NOT_OWNED goes with the new block, which belongs to this slot even if the old one
    // did not, so take_block can move it instead of copying it again.
    S->type = (S->type & ~(tw::TYPE_MASK | tw::NOT_OWNED)) | STRARRAY;
    return 0;
}

// A 1x1 STRARRAY slot becomes, in place, a STRING holding its text.
int string_array_to_string(ValueDescriptor* S) {
    const auto* entry = static_cast<const uint64_t*>(S->data);
    const uint64_t size = entry ? entry[1] : 0;
    const uint64_t words = (size + 7) / 8;
    // An empty text still gets one zeroed word, so data is not null although count is 0.
    auto* block = static_cast<char*>(calloc(words ? words : 1, 8));
    if (!block) return ERR_NO_MEMORY;
    // The offset in entry[0] counts from the end of the two header words, not from the start of
    // the block.
    if (entry && size)
        std::memcpy(block, reinterpret_cast<const char*>(entry + 2) + entry[0], size);
    if (value_owns_data(S)) free(S->data);
    S->data = block;
    S->count = words;
    S->rows = 1;
    S->cols = static_cast<int64_t>(size);
    S->type = (S->type & ~(tw::TYPE_MASK | tw::NOT_OWNED)) | STRING;
    return 0;
}

// Ends a source whose number has been read out into a scalar member. A dataframe's metadata
// reference goes only together with an owned block. The slot is left with no data and marked not
// owned, so a later release finds nothing to free.
void release_source(WorkspaceInfo* ws, ValueDescriptor* S) {
    if (value_owns_data(S) && S->data) {
        if (type_code(S) == MAT && value_is_dataframe(S))
            metainfo_release(ws, value_metainfo_key(S));
        free(S->data);
    }
    S->data = nullptr;
    S->type |= tw::NOT_OWNED;
}

// Stores a matrix, string, string array or sparse matrix by the member's declared type. Type and
// shape checks come before the member is touched, so a refused value leaves the old one in place;
// the source slot may by then have been converted to the declared text form.
int store_matrix_like(const MemberStore& s, StructMemberSlot* slot, ValueDescriptor* S,
                      bool indexed_form) {
    ValueDescriptor* M = &slot->value;
    const uint32_t declared = slot->type;
    uint32_t code = type_code(S);
    switch (declared) {
    case MAT:
    case STRARRAY: {
        if (code == STRING && declared == STRARRAY) {
            if (int e = string_to_string_array(S)) return e;
            code = STRARRAY;
        }
        if (code != declared)
            return indexed_form && code == SPARSEMAT ? ERR_ILLEGAL_ASSIGNMENT : ERR_TYPE_MISMATCH;
        // Both metadata keys are read now, since the member's inline word, which holds its key, is
        // overwritten below. With member key 5 and source key 7, 7 is retained and 5 released;
        // with 5 on both sides neither count changes; with a plain source 5 is only released.
        const bool m_df = type_code(M) == MAT && value_is_dataframe(M) && M->data;
        const bool s_df = code == MAT && value_is_dataframe(S);
        const uint32_t m_key = m_df ? value_metainfo_key(M) : 0;
        const uint32_t s_key = s_df ? value_metainfo_key(S) : 0;
        if (int e = take_block(s, M, S)) return e;
        // The member holds its own reference on the column metadata.
        if (s_df && !(m_df && m_key == s_key)) metainfo_retain(s.ws, s_key);
        if (m_df && !(s_df && m_key == s_key)) metainfo_release(s.ws, m_key);
        M->inl = s_df ? S->inl : ValueInline{};
        M->rows = S->rows;
        M->cols = S->cols;
        M->count = S->count;
        // Only these three flags come over from the source. Its frame level and ownership bits
        // describe the stack slot and must not reach the member.
        M->type = declared | (S->type & (tw::DATAFRAME | tw::COMPLEX | tw::EMPTY)) | tw::BORROWED;
        return 0;
    }
    case STRING: {
        if (code == STRARRAY) {
            // The text conversion works both ways, but only a 1x1 string array can become a
            // string; its single entry is what the helper reads.
            if (S->rows != 1 || S->cols != 1) return ERR_TYPE_MISMATCH;
            if (int e = string_array_to_string(S)) return e;
            code = STRING;
        }
        if (code != STRING)
            return indexed_form && code == SPARSEMAT ? ERR_ILLEGAL_ASSIGNMENT : ERR_TYPE_MISMATCH;
        if (int e = take_block(s, M, S)) return e;
        M->rows = S->rows;
        M->cols = S->cols;
        M->count = S->count;
        M->type = tw::BORROWED | STRING;
        return 0;
    }
    case SCALAR: {
        if (code != MAT)
            return indexed_form && code == SPARSEMAT ? ERR_ILLEGAL_ASSIGNMENT : ERR_TYPE_MISMATCH;
        if (S->rows != 1 || S->cols != 1) return ERR_SCALAR_MEMBER;
        if (value_is_complex(S)) return ERR_TYPE_MISMATCH;
        // An empty matrix can be stored as a flagged 1x1 and so pass the size check above; without
        // this test its placeholder would be stored as a number.
        if ((S->type & tw::EMPTY) || !S->data) return ERR_EMPTY_MATRIX;
        M->inl.d = static_cast<const double*>(S->data)[0];
        release_source(s.ws, S);
        return 0;
    }
    case SPARSEMAT: {
        if (code != SPARSEMAT) return indexed_form ? ERR_ILLEGAL_ASSIGNMENT : ERR_TYPE_MISMATCH;
        if (M->data != S->data) {
            // A sparse value's words are a handle, so take_block's plain copy of words will not
            // do. A source that does not own its value is deep-copied in its own slot first, and
            // the handle then moves to the member. The old value goes through sparse_value_free
            // for the same reason.
            if (!value_owns_data(S) && sparse_value_copy(S)) return ERR_NO_MEMORY;
            if (M->data && !hand_block_to_borrower(s.ws, s.ctx, s.stack, s.top, M))
                sparse_value_free(M);
            M->data = S->data;
            S->type |= tw::NOT_OWNED;
        }
        M->rows = S->rows;
        M->cols = S->cols;
        M->count = S->count;
        M->type = SPARSEMAT | (S->type & (tw::COMPLEX | tw::EMPTY)) | tw::BORROWED;
        return 0;
    }
    default:
        return ERR_ILLEGAL_ASSIGNMENT;
    }
}

// Stores an N-dimensional array by the member's declared type. The block starts with its
// dimensions as doubles, as many as rows says, and the elements follow; dims[d] is therefore the
// first element.
int store_array(const MemberStore& s, StructMemberSlot* slot, ValueDescriptor* S) {
    ValueDescriptor* M = &slot->value;
    const int64_t d = S->rows;
    const auto* dims = static_cast<const double*>(S->data);
    switch (slot->type) {
    case SCALAR: {
        // A scalar member takes an array of any number of dimensions as long as each is 1: for
        // 1x1x1 the value is dims[3].
        for (int64_t i = 0; i < d; ++i)
            if (dims[i] != 1.0) return ERR_WRONG_SIZE;
        if (value_is_complex(S)) return ERR_ILLEGAL_ASSIGNMENT;
        if ((S->type & tw::EMPTY) || S->count <= static_cast<uint64_t>(d)) return ERR_EMPTY_MATRIX;
        M->inl.d = dims[d];
        release_source(s.ws, S);
        return 0;
    }
    case ARRAY:
        if (int e = take_block(s, M, S)) return e;
        // For an array, rows is the number of dimensions; the sizes themselves travel inside the
        // block.
        M->rows = d;
        M->count = S->count;
        M->type = (M->type & ~(tw::COMPLEX | tw::EMPTY | tw::NOT_OWNED)) |
                  (S->type & (tw::COMPLEX | tw::EMPTY)) | tw::BORROWED;
        return 0;
    case MAT: {
        // One dimension becomes a row vector; with more, the last two become rows and columns and
        // those before must be 1. Sizes {1, 2, 3} with a count of 9 give a 2x3 matrix of n = 6
        // words, while {4, 2, 3} is refused.
        int64_t r = 1, c = 1;
        if (d == 1) {
            c = static_cast<int64_t>(dims[0]);
        } else if (d >= 2) {
            for (int64_t i = 0; i + 2 < d; ++i)
                if (dims[i] != 1.0) return ERR_TOO_MANY_DIMS_ARG;
            r = static_cast<int64_t>(dims[d - 2]);
            c = static_cast<int64_t>(dims[d - 1]);
        }
        const uint64_t n = S->count - static_cast<uint64_t>(d);
        double* block = nullptr;
        if (value_owns_data(S)) {
            block = static_cast<double*>(S->data);
            // The elements slide down over the dimension words, so the ranges can overlap and
            // memcpy would not do. This destroys the sizes, which is why r and c are taken first.
            std::memmove(block, block + d, n * 8);
        } else {
            block = static_cast<double*>(malloc(n ? n * 8 : 8));
            if (!block) return ERR_NO_MEMORY;
            std::memcpy(block, dims + d, n * 8);
        }
        // The reference is released while the inline word still holds the key; it is cleared
        // below.
        if (type_code(M) == MAT && value_is_dataframe(M))
            metainfo_release(s.ws, value_metainfo_key(M));
        // When the member already held this very block, it has just been reused in place and must
        // not be freed.
        if (M->data != block) free_member_block(s, M);
        M->data = block;
        M->inl = ValueInline{};
        M->rows = r;
        M->cols = c;
        M->count = n;
        M->type = MAT | (S->type & (tw::COMPLEX | tw::EMPTY)) | tw::BORROWED;
        S->data = nullptr;
        S->type |= tw::NOT_OWNED;
        return 0;
    }
    default:
        return ERR_ILLEGAL_ASSIGNMENT;
    }
}

// Stores a number by the member's declared type, wrapping it in a new block for an array or
// matrix. The block is allocated before the old one is given up, so running out of memory leaves
// the member unchanged.
int store_scalar(const MemberStore& s, StructMemberSlot* slot, const ValueDescriptor* S) {
    ValueDescriptor* M = &slot->value;
    const double x = S->inl.d;
    switch (slot->type) {
    case SCALAR:
        M->inl.d = x;
        return 0;
    case ARRAY: {
        auto* block = static_cast<double*>(malloc(16));
        if (!block) return ERR_NO_MEMORY;
        // A one-dimensional array of size 1: the dimension word, then the element. Hence 16 bytes,
        // a count of 2, and rows of 1 for the single dimension.
        block[0] = 1.0;
        block[1] = x;
        free_member_block(s, M);
        M->data = block;
        M->rows = 1;
        M->cols = 1;
        M->count = 2;
        M->type = 0x8011;
        return 0;
    }
    case MAT: {
        auto* block = static_cast<double*>(malloc(8));
        if (!block) return ERR_NO_MEMORY;
        block[0] = x;
        if (type_code(M) == MAT && value_is_dataframe(M))
            metainfo_release(s.ws, value_metainfo_key(M));
        free_member_block(s, M);
        M->inl = ValueInline{};
        M->data = block;
        M->rows = M->cols = 1;
        M->count = 1;
        M->type = 0x8006;
        return 0;
    }
    default:
        return ERR_ILLEGAL_ASSIGNMENT;
    }
}

} // namespace

// Finds the structure, walks the path to the member, and lets the source's type choose the store.
// Returns the new stack top, or what raise_error gives.
int assign_member_value(WorkspaceInfo* ws, ExecContext* ctx, int call_depth, ValueDescriptor* stack,
                        tbbAddressHash* holder, const FrameBounds* fb, ValueDescriptor* target,
                        ValueDescriptor* value, int top) {
    const MemberStore s{ws, ctx, call_depth, stack, fb, top};
    const uint32_t form = type_code(target);
    const bool indexed = is_indexed_form(form);
    // The pad field is read as a number of index operands only for the indexed forms; for a plain
    // member path the count is 0.
    const int nind = indexed ? static_cast<int>(target->pad_) : 0;
    // Read once, before anything is stored: the string conversions change the value's type in
    // place.
    const uint32_t code = type_code(value);
    ValueDescriptor* V = nullptr;
    if (int e = locate(s, target, code, &V)) return raise_error(ws, stack, holder, top, e);
    ValueDescriptor* R = nullptr;
    const int walked = walk_struct_path(ws, stack, target, V, nind, &R);
    // The index operands are freed before the walk's result is examined, so a failed walk releases
    // them too.
    if (indexed) free_index_operands(target, nind);
    // A negative result is raised with number 0, a positive one with itself as the error number.
    if (walked < 0) return raise_error(ws, stack, holder, top, 0);
    if (walked) return raise_error(ws, stack, holder, top, walked);
    // The walk yields the member's value, but the stores need its declared type, which lies beside
    // it in the slot. Stepping back by the field's offset is valid only because the path ends at a
    // member of a structure, not at a free-standing descriptor.
    auto* slot = reinterpret_cast<StructMemberSlot*>(reinterpret_cast<char*>(R) -
                                                     offsetof(StructMemberSlot, value));
    int e = 0;
    try {
        switch (code) {
        case MAT:
        case STRING:
        case STRARRAY:
        case SPARSEMAT:
            // The flag is true only for indexed paths that start at a structure variable. Indexed
            // paths through a pointer pass false and so get ERR_TYPE_MISMATCH for a refused sparse
            // matrix.
            e = store_matrix_like(s, slot, value,
                                  form == DRIXGSTRUCTELEM || form == LDRIXGSTRUCTELEM);
            break;
        case ARRAY:
            e = store_array(s, slot, value);
            break;
        case SCALAR:
            e = store_scalar(s, slot, value);
            break;
        default:
            e = ERR_ILLEGAL_ASSIGNMENT;
            break;
        }
    } catch (const std::bad_alloc&) {
        e = ERR_NO_MEMORY;
    }
    if (e) return raise_error(ws, stack, holder, top, e);
    // Target, value and index operands leave the stack together: with two indexes a top of 10
    // becomes 6.
    return top - 2 - nind;
}
