// Helpers shared by the index and assignment handlers: reading subscripts,
// building and walking index blocks, locating variables and setting results.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "df_metadata.h"
#include "errors.h"
#include "indexing.h"

struct sparseMatrix;

namespace ixi {

// The exits of a read engine, which hand the value's owned data on exactly
// once: as the result, freed, or (on an error) left in the result slot so
// that the unwinding frees it.
struct ReadExits {
    WorkspaceInfo* ws;
    ValueDescriptor* result;
    ValueDescriptor* index;
    ValueDescriptor* value;
    ValueDescriptor* stack;
    tbbAddressHash* holder;
    int top;
    bool owned;

    int fail(int e) const {
        if (owned) {
            *result = *value;
            result->type &= ~tw::TARGET;
        }
        return raise_error(ws, stack, holder, top + 1, e);
    }
    // taken: the result holds the value's data now.
    int finish(bool taken) const {
        if (owned && !taken) free(value->data);
        value_release(ws, index);
        return top;
    }
    // The whole value: taken over when owned, else an owned copy of its words.
    int whole() const {
        if (owned) {
            *result = *value;
            result->type &= ~tw::TARGET;
            return finish(true);
        }
        void* d = malloc((value->count ? value->count : 1) * 8);
        if (!d) return fail(ERR_NO_MEMORY);
        copy_doubles(d, value->data, value->count);
        *result = *value;
        result->type &= ~(tw::TARGET | tw::NOT_OWNED | tw::FRAME_LEVEL_MASK | tw::REFERENCE);
        result->data = d;
        return finish(false);
    }
    // An index record without blocks: an internal error.
    int no_blocks() const {
        internal_executer_error(ws, 204);
        if (owned) {
            free(value->data);
            value->data = nullptr;
        }
        return raise_error(ws, stack, holder, top + 1, 0);
    }
};

// A SCALAR, or a 1x1 MAT (its real part): true and its value.
inline bool scalar_like(const ValueDescriptor* v, double* x) {
    const uint32_t code = type_code(v);
    if (code == SCALAR) {
        *x = v->inl.d;
        return true;
    }
    if (code == MAT && v->rows == 1 && v->cols == 1 && v->data) {
        *x = static_cast<const double*>(v->data)[0];
        return true;
    }
    return false;
}

// The private copy that keeps one of two values sharing a block independent:
// 0, or 30 when out of memory.
int unshare(WorkspaceInfo* ws, ValueDescriptor* v);

// Releases what an operand slot owns (a SCALAR owns nothing whatever its
// data pointer holds); afterwards the slot owns nothing.
void drop_operand(WorkspaceInfo* ws, ValueDescriptor* v);

// Makes v an index operand owning record (bit 7 of the type word kept).
inline void set_index_operand(ValueDescriptor* v, int64_t* record) {
    v->type = IND | (v->type & tw::KEEP_BIT7);
    v->data = record;
    v->count = static_cast<uint64_t>(record[ix::R_LEN]);
}

// Words of the block a subscript value converts into (SCALAR, MAT or IND;
// for IND the blocks of its record), or -1 for another type.
int64_t subscript_block_words(const ValueDescriptor* v);
// Writes that block at dst: 0, or 58 for a position below 1.
int write_subscript_block(const ValueDescriptor* v, int64_t* dst);
// A new one-block record of the subscript: null and *err (58, 165 or 30).
int64_t* subscript_record(const ValueDescriptor* v, int* err);

// The runs of a block: f(first, length, step) for each entry in order, the
// whole dimension (1, dim, +1) for INDEX_ALL. Positions are 1-based.
template <class F> void for_each_run(const int64_t* block, int64_t dim, F f) {
    if (block[ix::B_KIND] == ix::INDEX_ALL) {
        if (dim > 0) f(int64_t{1}, dim, int64_t{1});
        return;
    }
    const int64_t len = block[ix::B_LEN];
    const bool ranges = block[ix::B_KIND] == ix::INDEX_RANGES;
    for (int64_t k = ix::B_FIRST; k < len;) {
        if (ranges && block[k] == ix::INDEX_RANGE_MARK && k + 3 < len) {
            const int64_t first = block[k + 1];
            const int64_t stop = block[k + 2];
            const int64_t step = block[k + 3];
            f(first, step > 0 ? stop - first : first - stop, step);
            k += 4;
        } else {
            f(block[k], int64_t{1}, int64_t{1});
            ++k;
        }
    }
}

// Appends the positions of a block (1-based, in entry order, ranges
// expanded) to out; may throw std::bad_alloc.
inline void block_positions(const int64_t* block, int64_t dim, std::vector<int64_t>* out) {
    for_each_run(block, dim, [&](int64_t first, int64_t len, int64_t step) {
        for (int64_t k = 0; k < len; ++k) out->push_back(first + step * k);
    });
}

// Number of positions a block selects in a dimension of size dim.
inline int64_t block_count(const int64_t* block, int64_t dim) {
    return block[ix::B_KIND] == ix::INDEX_ALL ? dim : block[ix::B_COUNT];
}
inline bool block_all(const int64_t* block) {
    return block[ix::B_KIND] == ix::INDEX_ALL;
}
// The first position a block selects (1 for INDEX_ALL).
int64_t block_first_position(const int64_t* block);

// Where the variable of a reference or target operand lives: the global
// record's value, the local or argument slot, or the member descriptor whose
// address the rows word holds. Null for an operand kind that names none, or a
// global offset that names no record.
ValueDescriptor* locate_variable(WorkspaceInfo* ws, ValueDescriptor* stack, const FrameBounds* fb,
                                 const ValueDescriptor* ref);

// The subscripts of sparse matrices. The store writes source (a SCALAR, a
// MAT or a SPARSEMAT) into the selection of target (the sparse variable's
// own value): 0, or the negative result of raise_error. The read has the
// arguments and results of index_read_matrix and always gives a new sparse
// matrix.
int assign_indexed_sparse(WorkspaceInfo* ws, ValueDescriptor* target, ValueDescriptor* index,
                          ValueDescriptor* source, ValueDescriptor* stack, tbbAddressHash* holder,
                          int top);
// The store into an N-dimensional array (target, the variable's own value)
// of a scalar, a string (its first 8 bytes), a matrix or an array: 0, or
// the negative result of raise_error.
int assign_indexed_array(WorkspaceInfo* ws, ValueDescriptor* target, ValueDescriptor* index,
                         ValueDescriptor* source, ValueDescriptor* stack, tbbAddressHash* holder,
                         int top);
int index_read_sparse(WorkspaceInfo* ws, ValueDescriptor* result, ValueDescriptor* index,
                      ValueDescriptor* value, ValueDescriptor* stack, tbbAddressHash* holder,
                      const FrameBounds* fb, int top);

// Result setters: the slot's old contents are overwritten, not released.
inline void set_scalar_result(ValueDescriptor* r, double x) {
    r->inl.d = x;
    r->type = tw::SCALAR_WORD;
    r->count = 0;
    r->data = nullptr;
    r->rows = 1;
    r->cols = 1;
}
// Slot r becomes the nr x nc sparse submatrix of A (complex: cx) at the
// 1-based positions rows[0..nrows) by cols[0..ncols), a null list taking the
// whole dimension; the slot's old contents are overwritten. 0, or the engine
// error number.
int set_sparse_submatrix_result(ValueDescriptor* r, sparseMatrix* A, bool cx, const double* rows,
                                uint64_t nrows, const double* cols, uint64_t ncols, uint64_t nr,
                                uint64_t nc);
// An owned MAT of rows x cols over data (words counted from the complex flag),
// with the dataframe flag and inline word of `like`, which need not be a MAT.
void set_matrix_result(ValueDescriptor* r, double* data, int64_t rows, int64_t cols, bool complex,
                       const ValueDescriptor* like);

inline double* dbl(const ValueDescriptor* v) {
    return static_cast<double*>(v->data);
}
inline int64_t* words(const ValueDescriptor* v) {
    return static_cast<int64_t*>(v->data);
}

// The owner depth of a type word with the frame bit, and a type word's
// ownership bits replaced by the frame's own at depth.
inline int owner_depth(uint32_t type) {
    return static_cast<int>((type & tw::FRAME_LEVEL_MASK) >> tw::FRAME_LEVEL_SHIFT);
}
inline uint32_t with_frame_owner(uint32_t type, int depth) {
    return (type & ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK)) | tw::FRAME_OWNED |
           ((static_cast<uint32_t>(depth) << tw::FRAME_LEVEL_SHIFT) & tw::FRAME_LEVEL_MASK);
}
inline uint32_t with_global_owner(uint32_t type) {
    return (type & ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK)) | tw::BORROWED;
}
// The bits of a value's type word that a whole store into a plain variable
// carries over to it (the variable's ownership bits are its own).
constexpr uint32_t STORE_CARRIED_BITS = 0x380 | tw::COMPLEX | tw::EMPTY | tw::TYPE_MASK;
// Data of another holder that a write through this slot must copy first:
// 0x8000 alone, or 0x10000 alone with an owner depth other than depth.
inline bool shared_for_write(uint32_t type, int depth) {
    const uint32_t own = type & tw::NOT_OWNED;
    if (own == tw::BORROWED) return true;
    return own == tw::FRAME_OWNED && owner_depth(type) != depth;
}

// The store of the plain scalar value at stack[top] into the element that the
// deferred subscript below it names, of the real matrix variable that the
// target below that names; `global` gives a global's record by its offset
// (the executer's decoded run reads them from its own table). False, with
// nothing changed, when the general store must take it. A global's record
// holds its data (the general store writes it in place); a local's data may
// be a global's or a caller's, which a write must copy first: the general
// store does that.
template <class GlobalLookup>
[[gnu::always_inline]] inline bool
store_deferred_element_with(GlobalLookup&& global, ValueDescriptor* stack, const FrameBounds* fb,
                            int call_depth, int64_t top) {
    const ValueDescriptor* value = &stack[top];
    const ValueDescriptor* index = value - 1;
    const ValueDescriptor* target = value - 2;
    if (static_cast<int64_t>(fb->floor) + 2 >= top || value->type != tw::SCALAR_WORD ||
        !is_deferred_element_index(index))
        return false;
    ValueDescriptor* var;
    if (target->type == (tw::NOT_OWNED | tw::TARGET | tw::REFERENCE | MAT)) {
        auto* rec = global(uint64_t(target->rows));
        if (!rec) return false;
        var = &rec->value;
    } else if (target->type == (tw::NOT_OWNED | tw::TARGET | tw::REFERENCE | LMAT)) {
        var = &stack[fb->local_base + target->rows];
        if (shared_for_write(var->type, call_depth)) return false;
    } else {
        return false;
    }
    // A matrix has metadata when it is a dataframe; its extent is never
    // negative, so that one unsigned compare per position tests both ends.
    // The empty matrix is 1 x 1 with a block that holds the missing value,
    // but has no element to store into: the general store refuses it.
    if ((var->type & (tw::TYPE_MASK | tw::COMPLEX | tw::DATAFRAME | tw::EMPTY)) != MAT ||
        !var->data)
        return false;
    const int64_t r = index->rows, c = index->cols;
    if (uint64_t(r) - 1 >= uint64_t(var->rows) || uint64_t(c) - 1 >= uint64_t(var->cols))
        return false;
    static_cast<double*>(var->data)[(r - 1) * var->cols + (c - 1)] = value->inl.d;
    return true;
}

// Walks the member path of a structure-path target (member numbers and index
// steps, the index operands being the nind slots below the target) from the
// structure V: 0 and *out, an engine error number, or -1 after posting an
// internal error.
int walk_struct_path(WorkspaceInfo* ws, ValueDescriptor* stack, const ValueDescriptor* target,
                     ValueDescriptor* V, int nind, ValueDescriptor** out);
// The index operands of a structure path give up their records.
void free_index_operands(ValueDescriptor* target, int nind);

// Column metadata of indexed assignments between dataframes (target and
// source both dataframes). The whole target takes the source's column types,
// labels and date formats under its own column names; or only the columns
// that block `columns` selects, the i-th selected taking source column i.
// Both give the target a new metainfo: 0, 30, or 117 after posting which
// source column has no record. Nothing changes when either side has no record.
int assign_dataframe_metadata(WorkspaceInfo* ws, ValueDescriptor* target,
                              const ValueDescriptor* source);
int assign_columns_metadata(WorkspaceInfo* ws, ValueDescriptor* target,
                            const ValueDescriptor* source, const int64_t* columns);
// 1 when a selected target column and its source column differ in type, or
// in labels for string and category columns; 731 when a selected column is
// beyond either side's records; 30; else 0.
int check_partial_assignment_metadata(WorkspaceInfo* ws, const ValueDescriptor* target,
                                      const ValueDescriptor* source, const int64_t* columns);
// True when column (0-based) of the dataframe target holds labels or dates,
// whose texts only the column's metadata turns into values.
bool column_reads_texts(WorkspaceInfo* ws, const ValueDescriptor* target, int64_t column);

} // namespace ixi
