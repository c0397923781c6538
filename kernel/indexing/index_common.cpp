// Subscript conversion, index blocks, variable lookup and result setters
// shared by the index and assignment handlers.
#include <cmath>
#include <cstdlib>

#include "errors.h"
#include "globals.h"
#include "indexing/index_internal.h"
#include "sparse_api.h"
#include "sparse_value.h"
#include "strucsup.h"

// Turns operands into subscript records and blocks, finds the variables they apply to, and fills
// in result descriptors. A record is a length word and a block count followed by blocks, each
// starting with its own length in words. Subscripts are sized first, then written into a buffer of
// that size, and later reduced to positions for element access. Structure paths use the same
// records, taking one index operand from the stack for each index step. Double subscripts and
// stored sizes become integers through the truncation here.
int64_t index_truncate(double x) {
    return truncate_to_int64(x);
}

namespace ixi {

// Gives v a private copy of its data, so it can be changed without touching the buffer it shared.
// Structures go through their own copy routine. If an allocation for other types fails, v is left
// as it was.
int unshare(WorkspaceInfo* ws, ValueDescriptor* v) {
    if (type_code(v) == GSTRUCT) return struct_value_copy(ws, v) ? 30 : 0;
    // An empty value still asks for 8 bytes, because malloc(0) may return null and would look like
    // a failure.
    void* d = malloc(v->count ? v->count * 8 : 8);
    if (!d) return ERR_NO_MEMORY;
    copy_doubles(d, v->data, v->count);
    v->data = d;
    v->type &= ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK);
    return 0;
}

int set_sparse_submatrix_result(ValueDescriptor* r, sparseMatrix* A, bool cx, const double* rows,
                                uint64_t nrows, const double* cols, uint64_t ncols, uint64_t nr,
                                uint64_t nc) {
    // The words of a sparse value's handle record.
    constexpr uint64_t SPARSE_HANDLE_WORDS = 13;
    sparseMatrix* B = cx ? sp_begin_complex(nr, nc) : sp_begin_real(nr, nc);
    if (!B) return ERR_NO_MEMORY;
    int status = cx ? sp_submat_complex(A, 222, rows, nrows, cols, ncols, B)
                    : sp_submat_real(A, 222, rows, nrows, cols, ncols, B);
    if (!status) status = sparse_end_result(B);
    // Until this point r is untouched, so on failure only the new matrix has to be destroyed.
    if (status) {
        sp_destroy(B);
        return sparse_status_to_error(status);
    }
    r->inl = ValueInline{};
    r->type = SPARSEMAT | (r->type & tw::KEEP_BIT7) | (cx ? tw::COMPLEX : 0);
    r->data = B;
    r->count = SPARSE_HANDLE_WORDS;
    r->rows = static_cast<int64_t>(nr);
    r->cols = static_cast<int64_t>(nc);
    return 0;
}

// A scalar is only flagged as not owning data; other types go through the typed release.
void drop_operand(WorkspaceInfo* ws, ValueDescriptor* v) {
    if (type_code(v) == SCALAR) {
        v->type |= tw::NOT_OWNED;
        return;
    }
    value_release_typed(ws, v);
}

// Must agree with write_subscript_block, which fills exactly this many words without checking the
// room. A negative scalar is sized here as 6 and refused only when written.
int64_t subscript_block_words(const ValueDescriptor* v) {
    double x;
    if (scalar_like(v, &x)) return index_truncate(x) == 0 ? 5 : 6;
    switch (type_code(v)) {
    case IND:
        return words(v)[ix::R_LEN] - ix::R_FIRST;
    case MAT:
        return v->rows * v->cols + 5;
    default:
        return -1;
    }
}

int write_subscript_block(const ValueDescriptor* v, int64_t* dst) {
    double x;
    if (scalar_like(v, &x)) {
        const int64_t i = index_truncate(x);
        if (i < 0) return ERR_INDEX_RANGE;
        // A scalar that truncates to 0 selects the whole dimension. Inside a matrix the same 0 is
        // a range error.
        if (i == 0) {
            dst[0] = 5;
            dst[1] = ix::INDEX_ALL;
            dst[2] = dst[3] = dst[4] = 0;
            return 0;
        }
        dst[0] = 6;
        dst[1] = ix::INDEX_LIST;
        dst[2] = dst[3] = 1;
        dst[4] = dst[5] = i;
        return 0;
    }
    if (type_code(v) == IND) {
        const int64_t* rec = words(v);
        const int64_t n = rec[ix::R_LEN] - ix::R_FIRST;
        // Copies the blocks without the record header, so several blocks may arrive at once.
        for (int64_t k = 0; k < n; ++k) dst[k] = rec[ix::R_FIRST + k];
        return 0;
    }
    const int64_t n = v->rows * v->cols;
    const double* e = dbl(v);
    int64_t largest = 0;
    // Order and duplicates are kept: the matrix {3 1 3} becomes a block of 8 words with count 3,
    // largest 3 and positions 3, 1, 3.
    for (int64_t k = 0; k < n; ++k) {
        const int64_t p = index_truncate(e[k]);
        if (p < 1) return ERR_INDEX_RANGE;
        dst[ix::B_FIRST + k] = p;
        if (p > largest) largest = p;
    }
    dst[0] = n + 5;
    dst[1] = ix::INDEX_LIST;
    dst[2] = dst[3] = n;
    dst[4] = largest;
    return 0;
}

// Returns a malloc'd record that the caller must free, or null with *err set. The scalar 4 gives 8
// words: length 8, one block, then a block of 6 words listing position 4.
int64_t* subscript_record(const ValueDescriptor* v, int* err) {
    const int64_t n = subscript_block_words(v);
    if (n < 0) {
        *err = ERR_TYPE_OR_ARGS;
        return nullptr;
    }
    int64_t* rec = static_cast<int64_t*>(malloc((n + 2) * sizeof(int64_t)));
    if (!rec) {
        *err = ERR_NO_MEMORY;
        return nullptr;
    }
    if (type_code(v) == IND) {
        rec[1] = words(v)[ix::R_BLOCKS];
    } else {
        rec[1] = 1;
    }
    rec[0] = n + 2;
    if (int e = write_subscript_block(v, rec + 2)) {
        free(rec);
        *err = e;
        return nullptr;
    }
    return rec;
}

int64_t block_first_position(const int64_t* block) {
    // An empty block also answers 1, so the answer means a selected position only after
    // block_count has shown there is one.
    if (block_all(block) || block[ix::B_LEN] <= ix::B_FIRST) return 1;
    // In a range block the first position follows the mark word, if the block opens with one.
    if (block[ix::B_KIND] == ix::INDEX_RANGES && block[ix::B_FIRST] == ix::INDEX_RANGE_MARK)
        return block[ix::B_FIRST + 1];
    return block[ix::B_FIRST];
}

// What ref->rows means depends on the type: a global symbol index, an offset from the frame's
// local base, an absolute stack index or a pointer. The result points at the live descriptor, not
// a copy.
ValueDescriptor* locate_variable(WorkspaceInfo* ws, ValueDescriptor* stack, const FrameBounds* fb,
                                 const ValueDescriptor* ref) {
    switch (type_code(ref)) {
    case MAT:
    case STRING:
    case STRARRAY:
    case ARRAY:
    case SPARSEMAT: {
        GlobalSymbolRecord* rec = global_symbol_record(ws, ref->rows);
        return rec ? &rec->value : nullptr;
    }
    case LSTRARRAY:
    case LMAT:
    case LSTR:
    case LARRAY:
    case LSPARSEMAT:
        return &stack[fb->local_base + ref->rows];
    case FARG:
        // A local of the procedure that called a single-line function: the
        // reference holds its stack index.
        return &stack[ref->rows];
    case GSTRUCT:
    case GSTRUCTELEM:
        return reinterpret_cast<ValueDescriptor*>(ref->rows);
    default:
        return nullptr;
    }
}

void set_matrix_result(ValueDescriptor* r, double* data, int64_t rows, int64_t cols, bool complex,
                       const ValueDescriptor* like) {
    // Read before r is written, so like may be the same descriptor as r.
    const bool df = type_code(like) == MAT && value_is_dataframe(like);
    r->inl = df ? like->inl : ValueInline{};
    r->type =
        MAT | (r->type & tw::KEEP_BIT7) | (complex ? tw::COMPLEX : 0) | (df ? tw::DATAFRAME : 0);
    r->data = data;
    r->rows = rows;
    r->cols = cols;
    r->count = static_cast<uint64_t>(rows * cols) * (complex ? 2 : 1);
}

// Returns 0 with *out set, a positive error code, or -1 when the internal error has already been
// raised.
int walk_struct_path(WorkspaceInfo* ws, ValueDescriptor* stack, const ValueDescriptor* target,
                     ValueDescriptor* V, int nind, ValueDescriptor** out) {
    const int32_t* path = static_cast<const int32_t*>(target->data);
    const int64_t n = static_cast<int64_t>(target->count);
    ValueDescriptor* cur = V;
    int64_t element = 0;
    bool after_index = false;
    int next_index = 0;
    // The index operands sit directly below target on the stack, and index steps use them in
    // order, lowest slot first.
    const int64_t first_index_slot = (target - stack) - nind;
    for (int64_t k = 0; k < n; ++k) {
        if (path[k] == ix::PATH_INDEX_STEP) {
            if (next_index >= nind) return ERR_STRUCT_DEREF_INDEX;
            const int64_t e = struct_element_index(cur, &stack[first_index_slot + next_index++]);
            if (e == -204) {
                internal_executer_error(ws, 204);
                return -1;
            }
            if (e < 0) return static_cast<int>(-e);
            element = e;
            after_index = true;
            continue;
        }
        // A structure array larger than 1x1 needs an index step before a member can be taken.
        if (!after_index && (cur->rows > 1 || cur->cols > 1)) return ERR_STRUCT_ARRAY_DEREF;
        const int64_t m = cur->inl.st.members;
        if (type_code(cur) != GSTRUCT || path[k] < 0 || path[k] >= m || !cur->data)
            return ERR_TYPE_OR_ARGS;
        StructMemberSlot* slots = static_cast<StructMemberSlot*>(cur->data);
        // Slots lie element by element, m to each: with 3 members, element 2 and member 1 give
        // slot 7.
        cur = &slots[element * m + path[k]].value;
        element = 0;
        after_index = false;
    }
    *out = cur;
    return 0;
}

// Clears the pointer and marks the slot as not owning, so later cleanup of the stack does not free
// the data twice.
void free_index_operands(ValueDescriptor* target, int nind) {
    ValueDescriptor* first = target - nind;
    for (int k = 0; k < nind; ++k) {
        if (value_owns_data(&first[k])) free(first[k].data);
        first[k].data = nullptr;
        first[k].type |= tw::NOT_OWNED;
    }
}

} // namespace ixi

// Returns a zero-based element index, or a negated error code; 0 is a valid index, so callers must
// test for below zero.
int64_t struct_element_index(const ValueDescriptor* structure, const ValueDescriptor* index) {
    if (type_code(index) != IND || !index->data) return -ERR_TYPE_OR_ARGS;
    int64_t* rec = ixi::words(index);
    const int64_t nblocks = rec[ix::R_BLOCKS];
    if (nblocks < 1) return -204;
    if (nblocks > 2) return -ERR_STRUCT_DEREF_INDEX;
    const int64_t rows = structure->rows;
    const int64_t cols = structure->cols;
    int64_t* b1 = index_first_block(rec);
    if (nblocks == 1) {
        // A single subscript works only on a row or column: a 1x5 structure has length 5, while a
        // 2x3 one is refused.
        if (rows != 1 && cols != 1) return -ERR_MATRIX_AS_VECTOR;
        const int64_t length = rows == 1 ? cols : rows;
        if (ixi::block_count(b1, length) != 1) return -ERR_STRUCT_DEREF_INDEX;
        const int64_t p = ixi::block_first_position(b1);
        if (p > length) return -ERR_INDEX_RANGE;
        return p - 1;
    }
    int64_t* b2 = index_next_block(b1);
    if (ixi::block_count(b1, rows) != 1 || ixi::block_count(b2, cols) != 1)
        return -ERR_STRUCT_DEREF_INDEX;
    const int64_t r = ixi::block_first_position(b1);
    const int64_t c = ixi::block_first_position(b2);
    if (r > rows || c > cols) return -ERR_INDEX_RANGE;
    // Rows are stored one after another: in a 3x4 structure, row 2 and column 3 give 1 * 4 + 2 =
    // 6.
    return (r - 1) * cols + (c - 1);
}
