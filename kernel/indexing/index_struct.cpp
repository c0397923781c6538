// Subscripts of structure arrays: the read s[i], s[r, c] (lists and ranges
// included) and the indexed store s[i] = t. A structure array keeps rows x
// cols elements of m member slots each, row by row; neither operation grows
// it. Every member block ends with exactly one owner: a read result owns deep
// copies (or the source's own array when the source is a temporary), and a
// store moves the members of its source (copied first when borrowed) into
// the target's elements.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "errors.h"
#include "indexing/index_internal.h"
#include "strucsup.h"

using namespace ixi;

namespace {

// The subscripts of a structure array as the two engines see them: one
// block (a vector subscript) or the first two (row and column; further
// blocks are ignored), each "all" or an ordered list of positions.
struct Selection {
    const int64_t* row = nullptr; // null for a vector subscript
    const int64_t* col = nullptr; // the vector subscript's block, or the columns'
    bool column_vector = false;   // vector subscript of an array of several rows
};

Selection selection_of(const ValueDescriptor* array, int64_t* record) {
    Selection s;
    int64_t* b1 = index_first_block(record);
    if (record[ix::R_BLOCKS] == 1) {
        s.col = b1;
        s.column_vector = array->rows != 1;
    } else {
        s.row = b1;
        s.col = index_next_block(b1);
    }
    return s;
}

// The largest position a block names beyond dim (never for "all").
bool beyond(const int64_t* block, int64_t dim) {
    return !block_all(block) && block[ix::B_LARGEST] > dim;
}

// The 0-based element numbers the selection names, in order: for two
// subscripts each selected row in order with its selected columns in order.
// Positions below 1 give 58. May throw std::bad_alloc.
int element_numbers(const ValueDescriptor* array, const Selection& s, std::vector<int64_t>* out) {
    const int64_t rows = array->rows, cols = array->cols;
    std::vector<int64_t> r, c;
    if (s.row) {
        block_positions(s.row, rows, &r);
        block_positions(s.col, cols, &c);
    } else {
        block_positions(s.col, s.column_vector ? rows : cols, &c);
    }
    for (int64_t p : r)
        if (p < 1 || p > rows) return ERR_INDEX_RANGE;
    for (int64_t p : c)
        if (p < 1 || p > (s.row ? cols : rows * cols)) return ERR_INDEX_RANGE;
    if (!s.row) {
        out->assign(c.begin(), c.end());
        for (int64_t& e : *out) --e;
        return 0;
    }
    out->reserve(r.size() * c.size());
    for (int64_t i : r)
        for (int64_t j : c) out->push_back((i - 1) * cols + (j - 1));
    return 0;
}

StructMemberSlot* slots(const ValueDescriptor* v) {
    return static_cast<StructMemberSlot*>(v->data);
}

} // namespace

int struct_index_read(WorkspaceInfo* ws, ValueDescriptor* result, ValueDescriptor* index,
                      ValueDescriptor* value, ValueDescriptor* stack, tbbAddressHash* holder,
                      const FrameBounds*, int top) {
    const bool owned = value_owns_data(value);
    auto fail = [&](int e) {
        if (owned) struct_value_free(ws, value);
        return raise_error(ws, stack, holder, top + 1, e);
    };
    int64_t* rec = words(index);
    if (rec[ix::R_BLOCKS] < 1) {
        internal_executer_error(ws, 204);
        return fail(0);
    }
    const Selection sel = selection_of(value, rec);
    const int64_t rows = value->rows, cols = value->cols;
    int64_t out_rows, out_cols;
    bool whole;
    if (!sel.row) {
        if (rows != 1 && cols != 1) return fail(ERR_MATRIX_AS_VECTOR);
        whole = block_all(sel.col);
        const int64_t count = block_count(sel.col, sel.column_vector ? rows : cols);
        if (beyond(sel.col, sel.column_vector ? rows : cols)) return fail(ERR_INDEX_RANGE);
        out_rows = sel.column_vector ? count : 1;
        out_cols = sel.column_vector ? 1 : count;
    } else {
        if (beyond(sel.row, rows) || beyond(sel.col, cols)) return fail(ERR_INDEX_RANGE);
        whole = block_all(sel.row) && block_all(sel.col);
        out_rows = block_count(sel.row, rows);
        out_cols = block_count(sel.col, cols);
    }

    const uint32_t bit7 = result->type & tw::KEEP_BIT7;
    const uint32_t own_bits = tw::TARGET | tw::NOT_OWNED | tw::FRAME_LEVEL_MASK | tw::KEEP_BIT7;
    ValueDescriptor r = *value;
    r.type = (value->type & ~own_bits) | bit7;
    if (whole) {
        // A temporary is taken over; a variable's array is deep-copied.
        if (!owned && struct_value_copy(ws, &r)) return fail(ERR_NO_MEMORY);
        r.type = (r.type & ~own_bits) | bit7;
        *result = r;
        value_release(ws, index);
        return top;
    }

    std::vector<int64_t> elements;
    try {
        if (int e = element_numbers(value, sel, &elements)) return fail(e);
    } catch (const std::bad_alloc&) {
        return fail(ERR_NO_MEMORY);
    }
    if (elements.empty()) return fail(ERR_INDEX_RANGE);
    const int64_t m = value->inl.st.members;
    const size_t n = elements.size() * static_cast<size_t>(m);
    auto* out = static_cast<StructMemberSlot*>(malloc(n ? n * sizeof(StructMemberSlot) : 8));
    if (!out) return fail(ERR_NO_MEMORY);
    for (size_t k = 0; k < elements.size(); ++k)
        memcpy(&out[k * m], &slots(value)[elements[k] * m], size_t(m) * sizeof(StructMemberSlot));
    if (struct_members_copy(ws, out, static_cast<int64_t>(n))) {
        free(out);
        return fail(ERR_NO_MEMORY);
    }
    r.data = out;
    r.rows = out_rows;
    r.cols = out_cols;
    r.count = n * STRUCT_SLOT_WORDS;
    if (owned) struct_value_free(ws, value);
    *result = r;
    value_release(ws, index);
    return top;
}

int struct_assign_indexed(WorkspaceInfo* ws, ValueDescriptor* target, int64_t* record,
                          ValueDescriptor* source, ValueDescriptor* stack, tbbAddressHash* holder,
                          int top) {
    auto fail = [&](int e) { return raise_error(ws, stack, holder, top, e); };
    if (record[ix::R_BLOCKS] < 1) {
        internal_executer_error(ws, 204);
        return fail(0);
    }
    if (type_code(source) != GSTRUCT) return fail(ERR_TYPE_MISMATCH);
    if (source->inl.st.def_id != target->inl.st.def_id) return fail(ERR_STRUCT_ASSIGNMENT);

    const Selection sel = selection_of(target, record);
    const int64_t rows = target->rows, cols = target->cols;
    bool whole;
    if (!sel.row) {
        if (rows != 1 && cols != 1) return fail(ERR_MATRIX_AS_VECTOR);
        const int64_t length = sel.column_vector ? rows : cols;
        const int64_t count = block_count(sel.col, length);
        const int64_t want_rows = sel.column_vector ? count : 1;
        const int64_t want_cols = sel.column_vector ? 1 : count;
        if (source->rows != want_rows) return fail(ERR_ROWS_MISMATCH);
        if (source->cols != want_cols) return fail(ERR_COLUMNS_MISMATCH);
        whole = block_all(sel.col);
        if (beyond(sel.col, length)) return fail(ERR_INDEX_RANGE);
    } else {
        if (beyond(sel.row, rows) || beyond(sel.col, cols)) return fail(ERR_INDEX_RANGE);
        if (source->rows != block_count(sel.row, rows)) return fail(ERR_ROWS_MISMATCH);
        if (source->cols != block_count(sel.col, cols)) return fail(ERR_COLUMNS_MISMATCH);
        whole = block_all(sel.row) && block_all(sel.col);
    }
    const int64_t m = target->inl.st.members;
    if (source->inl.st.members != m) return fail(ERR_STRUCT_ASSIGNMENT);
    if (!source->data) return fail(ERR_NOT_INITIALIZED);

    if (whole) {
        if (target->data != source->data) {
            if (!value_owns_data(source) && struct_value_copy(ws, source)) return fail(ERR_NO_MEMORY);
            struct_value_free(ws, target);
            target->data = source->data;
        }
        source->type |= tw::NOT_OWNED;
        return 0;
    }

    std::vector<int64_t> elements;
    try {
        if (int e = element_numbers(target, sel, &elements)) return fail(e);
    } catch (const std::bad_alloc&) {
        return fail(ERR_NO_MEMORY);
    }
    // The source's members are moved into the target, so a borrowed source
    // (a variable, or the target itself) is copied first.
    if (!value_owns_data(source) && struct_value_copy(ws, source)) return fail(ERR_NO_MEMORY);
    StructMemberSlot* from = slots(source);
    StructMemberSlot* into = slots(target);
    for (size_t k = 0; k < elements.size(); ++k) {
        StructMemberSlot* element = &into[elements[k] * m];
        struct_members_release(ws, element, m);
        memcpy(element, &from[k * m], size_t(m) * sizeof(StructMemberSlot));
    }
    free(from);
    source->data = nullptr;
    source->type |= tw::NOT_OWNED;
    return 0;
}
