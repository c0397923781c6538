// Vertical "|" and horizontal "~" concatenation of dense matrices, numbers
// and short strings (as character elements), structures of one definition
// and sparse matrices. "|" grows the left block in place where it owns it;
// "~" interleaves rows into a new block and carries dataframe column
// metadata into the result.
#include <cstdlib>
#include <cstring>
#include <new>

#include "df_metadata.h"
#include "errors.h"
#include "ops/grow_in_place.h"
#include "ops/ops_common.h"
#include "sparse_value.h"
#include "strucsup.h"

namespace {

// Numbers become 1 x 1 matrices and strings their first 8 bytes; only
// matrix-matrix, structure-structure and sparse-sparse pairs go on. A
// conversion that runs out of memory leaves a SCALAR, which then fails as a
// pair.
int prepare_operands(ValueDescriptor* left, ValueDescriptor* right) {
    // The TARGET bit is tested on the left only, and only when it is not a SCALAR; a right operand
    // carrying the bit is not refused here.
    if (type_code(left) == SCALAR) {
        value_scalar_to_matrix(left);
    } else {
        if (left->type & tw::TARGET) return ERR_BAD_EXPRESSION;
        if (type_code(left) == STRING) value_string_to_char_matrix(left);
    }
    if (type_code(right) == SCALAR)
        value_scalar_to_matrix(right);
    else if (type_code(right) == STRING)
        value_string_to_char_matrix(right);
    // The types are read again because the conversions above may have changed them. Once both are
    // equal, testing the left alone against the three joinable types covers the pair.
    const uint32_t lt = type_code(left), rt = type_code(right);
    if (lt != rt || (lt != MAT && lt != GSTRUCT && lt != SPARSEMAT)) return ERR_TYPE_OR_ARGS;
    return 0;
}

// Frees the block but leaves the data pointer as it was, so a caller must overwrite the pointer or
// give up the slot straight after.
void free_owned(ValueDescriptor* v) {
    if (value_owns_data(v)) free(v->data);
}

// An empty operand gives way to the other: true when the pair was settled.
// The left takes an empty left's place from the right with the right's
// complex, empty and ownership bits, keeping its inline word and other bits.
// A right dataframe's column records go with the right slot.
bool join_empty_dense(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    // These bits describe the data block and not the slot, so they have to move together with the
    // data pointer. An owned left that takes a borrowed right must end up with NOT_OWNED set, or
    // the block would later be freed by a slot that does not own it.
    constexpr uint32_t TAKEN = tw::COMPLEX | tw::EMPTY | tw::NOT_OWNED;
    if (!((left->type | right->type) & tw::EMPTY)) return false;
    value_drop_metadata(ws, right);
    // When both are empty this branch is taken too: the left receives the right's shape and stays
    // empty through the copied EMPTY bit. No row or column check applies to an empty operand.
    if (left->type & tw::EMPTY) {
        free_owned(left);
        left->data = right->data;
        left->count = right->count;
        left->rows = right->rows;
        left->cols = right->cols;
        left->type = (left->type & ~TAKEN) | (right->type & TAKEN);
        return true;
    }
    free_owned(right);
    return true;
}

// The left slot takes the joined block: it owns it from now on.
void adopt_block(ValueDescriptor* left, ValueDescriptor* right, double* block, uint64_t words,
                 bool complex) {
    // After an in-place growth the left already points at the block, and freeing it here would
    // destroy the result. The ownership test inside free_owned reads the type bits, so both frees
    // must come before NOT_OWNED is cleared.
    if (left->data != block) free_owned(left);
    free_owned(right);
    left->type &= ~(tw::NOT_OWNED | tw::COMPLEX);
    if (complex) left->type |= tw::COMPLEX;
    left->data = block;
    left->count = words;
}

// The right contributes only its numbers: its column records are dropped.
int vcat_dense(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    if (join_empty_dense(ws, left, right)) return 0;
    if (left->cols != right->cols) return ERR_COLUMNS_MISMATCH;
    const int64_t cols = left->cols;
    // Element counts of the two parts. A complex matrix stores all its real parts first and then
    // all its imaginary parts, so the joined imaginary half starts at n = nl + nr and the block
    // takes 2 * n words.
    const uint64_t nl = uint64_t(cols * left->rows), nr = uint64_t(cols * right->rows);
    const uint64_t n = nl + nr;
    const bool lc = value_is_complex(left), rc = value_is_complex(right);
    const bool complex = lc || rc;
    const uint64_t words = complex ? 2 * n : n;
    // This pointer is good only while the left's block is not reallocated; the in-place branch
    // below therefore reads the left through block.
    const auto* ld = static_cast<const double*>(left->data);
    const auto* rd = static_cast<const double*>(right->data);

    double* block;
    if (value_owns_data(left)) {
        // At least one word is requested, so that a null result can only mean failure. A failed
        // realloc leaves the old block alive and the left unchanged.
        block = static_cast<double*>(realloc(left->data, (words ? words : 1) * sizeof(double)));
        if (!block) return ERR_NO_MEMORY;
        left->data = block; // grown in place: the left's shape still describes it
        if (complex) {
            // The left's imaginary half must move up before the right's real parts are written
            // over its old place. With a 2 x 2 complex left and a 1 x 2 right, nl = 4, nr = 2 and
            // n = 6: words 4 to 7 move to 6 to 9. The two ranges overlap whenever nr < nl, so
            // memcpy would not do here.
            if (lc)
                copy_doubles(block + n, block + nl, nl);
            else
                memset(block + n, 0, nl * sizeof(double));
        }
    } else {
        block = static_cast<double*>(malloc((words ? words : 1) * sizeof(double)));
        if (!block) return ERR_NO_MEMORY;
        memcpy(block, ld, nl * sizeof(double));
        if (complex) {
            if (lc)
                memcpy(block + n, ld + nl, nl * sizeof(double));
            else
                memset(block + n, 0, nl * sizeof(double));
        }
    }
    // Rows lie one after another, so appending rows is a plain copy behind the left's real parts;
    // the same holds for the imaginary half at n + nl.
    memcpy(block + nl, rd, nr * sizeof(double));
    if (complex) {
        if (rc)
            memcpy(block + n + nl, rd + nr, nr * sizeof(double));
        else
            memset(block + n + nl, 0, nr * sizeof(double));
    }
    value_drop_metadata(ws, right);
    adopt_block(left, right, block, words, complex);
    // The shape changes last, after every step that can fail and after nl has been used to place
    // the parts.
    left->rows += right->rows;
    return 0;
}

// Column records of a joined dataframe: the left's columns, then the
// right's, shared; a column without a record gets a default name.
int hcat_metadata(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    const uint64_t cl = uint64_t(left->cols), cr = uint64_t(right->cols);
    metainfoRecord* m = metainfo_create(ws, cl + cr);
    if (!m) return ERR_NO_MEMORY;
    const metainfoRecord* lm =
        value_is_dataframe(left) ? metainfo_lookup(ws, value_metainfo_key(left)) : nullptr;
    const metainfoRecord* rm =
        value_is_dataframe(right) ? metainfo_lookup(ws, value_metainfo_key(right)) : nullptr;
    for (uint64_t i = 0; i < cl + cr; ++i) {
        // Picks the side and the column within it: with cl = 2 and cr = 3, i = 3 is the right's
        // column 1. A side that is no dataframe has no record, and a record may list fewer columns
        // than the matrix; both cases give id 0 and so a default name.
        const metainfoRecord* src = i < cl ? lm : rm;
        const uint64_t j = i < cl ? i : i - cl;
        // Positions not reached yet stay 0, so that a failure's destroy
        // releases only what was attached.
        m->ids[i] = src && j < src->columns ? src->ids[j] : 0;
        // The two calls report success differently: attaching returns 0, naming returns a non-null
        // pointer.
        const bool ok = m->ids[i] ? metadata_attach_column(ws, m, i) == 0
                                  : metadata_default_column_name(ws, m, i) != nullptr;
        if (!ok) {
            metainfo_destroy(m);
            return ERR_NO_MEMORY;
        }
    }
    // The old records go only after every column is attached, so a failure above leaves both
    // operands' metadata as it was. The new key is written after the drop, which must still see
    // the left's old one.
    value_drop_metadata(ws, left);
    value_drop_metadata(ws, right);
    left->type |= tw::DATAFRAME;
    left->inl.d = double(m->key);
    return 0;
}

int hcat_dense(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    if (join_empty_dense(ws, left, right)) return 0;
    if (left->rows != right->rows) return ERR_ROWS_MISMATCH;
    const int64_t rows = left->rows, cl = left->cols, cr = right->cols, c = cl + cr;
    const uint64_t n = uint64_t(rows * c);
    const bool lc = value_is_complex(left), rc = value_is_complex(right);
    const bool complex = lc || rc;
    const uint64_t words = complex ? 2 * n : n;
    // The left's rows have to be spread apart to make room for the right's columns, so a new block
    // is built even when the left owns its data.
    auto* block = static_cast<double*>(malloc((words ? words : 1) * sizeof(double)));
    if (!block) return ERR_NO_MEMORY;
    const auto* ld = static_cast<const double*>(left->data);
    const auto* rd = static_cast<const double*>(right->data);
    const int64_t nl = rows * cl, nr = rows * cr;
    // Each result row is the left's row followed by the right's. With cl = 2, cr = 1 and c = 3,
    // row 1 takes left words 2 and 3 into words 3 and 4, and right word 1 into word 5.
    for (int64_t i = 0; i < rows; ++i) {
        memcpy(block + i * c, ld + i * cl, size_t(cl) * sizeof(double));
        memcpy(block + i * c + cl, rd + i * cr, size_t(cr) * sizeof(double));
    }
    if (complex) {
        double* im = block + n;
        // The same interleaving in the imaginary half, where each operand's imaginary parts start
        // after its own nl or nr real parts; a real operand contributes zeros.
        for (int64_t i = 0; i < rows; ++i) {
            if (lc)
                memcpy(im + i * c, ld + nl + i * cl, size_t(cl) * sizeof(double));
            else
                memset(im + i * c, 0, size_t(cl) * sizeof(double));
            if (rc)
                memcpy(im + i * c + cl, rd + nr + i * cr, size_t(cr) * sizeof(double));
            else
                memset(im + i * c + cl, 0, size_t(cr) * sizeof(double));
        }
    }
    // Runs before adopt_block because it can still fail: until then both operands keep their data,
    // and only the new block has to be freed.
    if (value_is_dataframe(left) || value_is_dataframe(right)) {
        if (int rc2 = hcat_metadata(ws, left, right)) {
            free(block);
            return rc2;
        }
    }
    adopt_block(left, right, block, words, complex);
    left->cols = c;
    return 0;
}

int vcat_struct(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    // One definition on both sides means one member count, which is why the left's count also
    // serves for the right's slots.
    if (left->inl.st.def_id != right->inl.st.def_id) return ERR_STRUCT_ARGUMENT;
    if (left->cols != right->cols) return ERR_COLUMNS_MISMATCH;
    const int64_t m = left->inl.st.members;
    // Counted in member slots, not elements: a 2 x 1 left and a 3 x 1 right with 4 members each
    // give nl = 8 and nr = 12.
    const int64_t nl = left->rows * left->cols * m, nr = right->rows * right->cols * m;
    const size_t bytes = size_t(nl + nr) * sizeof(StructMemberSlot);
    StructMemberSlot* block;
    if (value_owns_data(left)) {
        block = static_cast<StructMemberSlot*>(realloc(left->data, bytes ? bytes : 1));
        if (!block) return ERR_NO_MEMORY;
        left->data = block;
    } else {
        block = static_cast<StructMemberSlot*>(malloc(bytes ? bytes : 1));
        if (!block) return ERR_NO_MEMORY;
        // The byte copy leaves the new slots referring to the members' data of the source;
        // struct_members_copy then has to give them their own. If it fails, only the slot array is
        // freed and the left is untouched.
        memcpy(block, left->data, size_t(nl) * sizeof(StructMemberSlot));
        if (struct_members_copy(ws, block, nl)) {
            free(block);
            return ERR_NO_MEMORY;
        }
        // The left becomes the owner of its copy at once, so that a failure on the right side
        // below still leaves it a complete value with its old rows.
        left->data = block;
        left->type &= ~tw::NOT_OWNED;
    }
    memcpy(block + nl, right->data, size_t(nr) * sizeof(StructMemberSlot));
    // An owning right hands its members over with the copied slots, so only its slot array is
    // freed. A borrowed one needs its members copied, as they still belong to another value.
    if (value_owns_data(right)) {
        free(right->data); // the members' data now belong to the result
    } else if (struct_members_copy(ws, block + nl, nr)) {
        return ERR_NO_MEMORY; // the appended slots lie outside the left's rows
    }
    left->rows += right->rows;
    left->count = uint64_t(nl + nr) * STRUCT_SLOT_WORDS;
    return 0;
}

int hcat_struct(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    if (left->inl.st.def_id != right->inl.st.def_id) return ERR_STRUCT_ARGUMENT;
    if (left->rows != right->rows) return ERR_ROWS_MISMATCH;
    // Both sides are made owners first, so the loop below can move slots as plain bytes without
    // copying members.
    for (ValueDescriptor* v : {left, right})
        if (!value_owns_data(v) && struct_value_copy(ws, v)) return ERR_NO_MEMORY;
    const int64_t m = left->inl.st.members, rows = left->rows;
    // Row widths in slots. With 3 members, 1 left column and 2 right columns, cl = 3, cr = 6 and c
    // = 9, so result row 1 starts at slot 9.
    const int64_t cl = left->cols * m, cr = right->cols * m, c = cl + cr;
    const size_t bytes = size_t(rows * c) * sizeof(StructMemberSlot);
    auto* block = static_cast<StructMemberSlot*>(malloc(bytes ? bytes : 1));
    if (!block) return ERR_NO_MEMORY;
    const auto* ls = static_cast<const StructMemberSlot*>(left->data);
    const auto* rs = static_cast<const StructMemberSlot*>(right->data);
    for (int64_t i = 0; i < rows; ++i) {
        memcpy(block + i * c, ls + i * cl, size_t(cl) * sizeof(StructMemberSlot));
        memcpy(block + i * c + cl, rs + i * cr, size_t(cr) * sizeof(StructMemberSlot));
    }
    // Only the two slot arrays are freed; the members' data they referred to now belong to the
    // joined block.
    free(left->data);
    free(right->data);
    left->data = block;
    left->cols += right->cols;
    left->count = uint64_t(rows * c) * STRUCT_SLOT_WORDS;
    return 0;
}

// The empty cases of two sparse operands; the joins of two sparse matrices
// belong to the sparse layer.
int join_sparse(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right, bool vertical) {
    const bool le = left->type & tw::EMPTY, re = right->type & tw::EMPTY;
    if (le && re) {
        // The surviving operand is made an owner in each of the empty cases, and before the other
        // one is freed, so a failed copy loses neither.
        if (!value_owns_data(left) && sparse_value_copy(left)) return ERR_NO_MEMORY;
        if (value_owns_data(right)) sparse_value_free(right);
        return 0;
    }
    if (le) {
        // The right's whole descriptor replaces the left's below, ownership included; the right
        // slot must not be released afterwards.
        if (!value_owns_data(right) && sparse_value_copy(right)) return ERR_NO_MEMORY;
        if (value_owns_data(left)) sparse_value_free(left);
        *left = *right;
        return 0;
    }
    if (re) {
        if (!value_owns_data(left) && sparse_value_copy(left)) return ERR_NO_MEMORY;
        if (value_owns_data(right)) sparse_value_free(right);
        return 0;
    }
    if (vertical) {
        if (left->cols != right->cols) return ERR_COLUMNS_MISMATCH;
        return vcat_sparse(ws, left, right);
    }
    if (left->rows != right->rows) return ERR_ROWS_MISMATCH;
    return hcat_sparse(ws, left, right);
}

int concat(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right, bool vertical) {
    // From here on both operands have the same type, so switching on the left's is enough, and the
    // default case can only be a sparse pair.
    if (int rc = prepare_operands(left, right)) return rc;
    switch (type_code(left)) {
    case MAT:
        return vertical ? vcat_dense(ws, left, right) : hcat_dense(ws, left, right);
    case GSTRUCT:
        return vertical ? vcat_struct(ws, left, right) : hcat_struct(ws, left, right);
    default:
        return join_sparse(ws, left, right, vertical);
    }
}

int concat_handler(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top, bool vertical, bool stores) {
    // Two operands must lie above the floor: with a floor of 3, top must be at least 5.
    if (top <= ops::stack_floor(stack) + 1)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    // Tried on the operands before any conversion. A nonzero result means the join is already done
    // and only the right slot is left to pop; otherwise the general path runs.
    if (stores && grow::append_dense(ws, ctx, stack, top, vertical)) return top - 1;
    int rc;
    // The block allocations here report failure by a null pointer; the catch is for called code
    // that allocates with new, so that both end as the same error.
    try {
        rc = concat(ws, &stack[top - 1], &stack[top], vertical);
    } catch (const std::bad_alloc&) {
        rc = ERR_NO_MEMORY;
    }
    if (rc) return raise_error(ws, stack, holder, top, rc);
    return top - 1;
}

} // namespace

int op_vcat(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
            int top) {
    return concat_handler(ws, ctx, stack, holder, top, true, false);
}

int op_hcat(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
            int top) {
    return concat_handler(ws, ctx, stack, holder, top, false, false);
}

// With stores false this behaves exactly like op_vcat; with true, the in-place append is tried
// first.
int op_vcat_store(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top, bool stores) {
    return concat_handler(ws, ctx, stack, holder, top, true, stores);
}

int op_hcat_store(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top, bool stores) {
    return concat_handler(ws, ctx, stack, holder, top, false, stores);
}
