// The opcodes that fold subscripts into one index operand: ':' and 'a:s:b'
// inside brackets, ',' between subscripts, and the ',' and ']' of the
// subscripts of a structure path.
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "df_convert.h"
#include "errors.h"
#include "indexing/index_internal.h"
#include "indexing/index_slices.h"
#include "opcodes.h"

using namespace ixi;

namespace {

// Peeks at the next opcode without consuming it; a null pc counts as no match. A caller whose
// direct slice succeeds steps over the RBRK itself.
bool next_is_rbrk(const CodeWord* const* pc) {
    return pc && *pc && **pc == RBRK;
}

// The one-block record of a:b (a single position when a = b).
int64_t* range_record(int64_t a, int64_t b) {
    if (a == b) {
        int64_t* r = static_cast<int64_t*>(malloc(8 * sizeof(int64_t)));
        if (!r) return nullptr;
        // For 4:4 the words are 8, 1, 6, INDEX_LIST, 1, 1, 4, 4: the total length, one block, the
        // block's length without the two record words, and at the end the largest position and the
        // single entry.
        const int64_t w[8] = {8, 1, 6, ix::INDEX_LIST, 1, 1, a, a};
        memcpy(r, w, sizeof w);
        return r;
    }
    int64_t* r = static_cast<int64_t*>(malloc(11 * sizeof(int64_t)));
    if (!r) return nullptr;
    const int64_t step = a < b ? 1 : -1;
    const int64_t count = (a < b ? b - a : a - b) + 1;
    // The stop word lies one step past b, so it is exclusive in both directions. 2:5 ends in 5,
    // mark, 2, 6, 1 with count 4; 5:2 ends in 5, mark, 5, 1, -1 with the same count and largest
    // position.
    const int64_t w[11] = {
        11, 1,        9,   ix::INDEX_RANGES, 1, count, a > b ? a : b, ix::INDEX_RANGE_MARK,
        a,  b + step, step};
    memcpy(r, w, sizeof w);
    return r;
}

// Continues the one-block record of `a` with the range from its last entry to b.
int continue_range(ValueDescriptor* a, int64_t b) {
    int64_t* rec = words(a);
    const int64_t len = rec[ix::R_LEN];
    const int64_t p = rec[len - 1];
    if (b == p) return 0;
    // On failure realloc leaves the old record intact, and a->data still points at it. On success
    // the old pointer is dead, so a->data takes the new one below.
    int64_t* grown = static_cast<int64_t*>(realloc(rec, (len + 3) * sizeof(int64_t)));
    if (!grown) return ERR_NO_MEMORY;
    const int64_t step = b > p ? 1 : -1;
    grown[len - 1] = ix::INDEX_RANGE_MARK;
    grown[len] = p;
    grown[len + 1] = b + step;
    grown[len + 2] = step;
    grown[ix::R_LEN] = len + 3;
    int64_t* block = index_first_block(grown);
    block[ix::B_LEN] += 3;
    block[ix::B_KIND] = ix::INDEX_RANGES;
    block[ix::B_COUNT] += step > 0 ? b - p : p - b;
    if (step > 0 && b > block[ix::B_LARGEST]) block[ix::B_LARGEST] = b;
    a->data = grown;
    a->count = static_cast<uint64_t>(len + 3);
    return 0;
}

bool is_subscript_type(const ValueDescriptor* v) {
    const uint32_t c = type_code(v);
    return c == SCALAR || c == MAT || c == IND;
}

// r's record followed by c's block(s) in a new record: null and *err.
int64_t* join_subscripts(const ValueDescriptor* r, const ValueDescriptor* c, int* err) {
    const int64_t rw = subscript_block_words(r);
    const int64_t cw = subscript_block_words(c);
    // The 2 extra words are the record's length and block count. With rw = 9 and cw = 6 the record
    // has 17 words, r's blocks start at word 2 and c's at word 11.
    const int64_t total = rw + cw + 2;
    int64_t* rec = static_cast<int64_t*>(malloc(total * sizeof(int64_t)));
    if (!rec) {
        *err = ERR_NO_MEMORY;
        return nullptr;
    }
    rec[ix::R_LEN] = total;
    // An IND operand brings all of its blocks, so a two-block record joined with a scalar gives
    // three blocks.
    rec[ix::R_BLOCKS] = (type_code(r) == IND ? words(r)[ix::R_BLOCKS] : 1) +
                        (type_code(c) == IND ? words(c)[ix::R_BLOCKS] : 1);
    int e = write_subscript_block(r, rec + 2);
    if (!e) e = write_subscript_block(c, rec + 2 + rw);
    if (e) {
        free(rec);
        *err = e;
        return nullptr;
    }
    return rec;
}

} // namespace

// Leaves an index record in a's slot and returns top - 1, or, when the direct slice succeeds, the
// finished value in the variable's slot at top - 2. The direct way is tried only right before
// RBRK, since a following comma still needs the record.
int op_colonop(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
               const FrameBounds* fb, const CodeWord** pc, int top) {
    if (static_cast<int64_t>(fb->floor) + 1 >= top)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* a = &stack[top - 1];
    ValueDescriptor* b = &stack[top];
    double bx;
    if (!scalar_like(b, &bx)) return raise_error(ws, stack, holder, top, ERR_NOT_SCALAR);
    const int64_t bi = index_truncate(bx);

    if (type_code(a) == IND) {
        if (bi < 1) return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);
        if (int e = continue_range(a, bi)) return raise_error(ws, stack, holder, top, e);
        drop_operand(ws, b);
        return top - 1;
    }
    double ax;
    if (!scalar_like(a, &ax)) return raise_error(ws, stack, holder, top, ERR_NOT_SCALAR);
    const int64_t ai = index_truncate(ax);
    // Both bounds must be at least 1 before the direct slice, which tests only the larger one
    // against the length. A 0, which selects everything as a lone subscript, is no valid range
    // end.
    if (ai < 1 || bi < 1) return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);

    if (next_is_rbrk(pc)) {
        // The direct slice also reads the variable's reference at top - 2, so one more slot must
        // lie above the floor than for the two bounds.
        if (static_cast<int64_t>(fb->floor) + 1 >= top - 1)
            return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
        int r = direct_colon_slice(ws, stack, holder, fb, top, ai, bi);
        if (r != DIRECT_NOT_TAKEN) {
            if (r >= 0) {
                // The bounds may be owned results (a 1 x 1 matrix of m + 1).
                drop_operand(ws, a);
                drop_operand(ws, b);
                // The slice is already complete, so RBRK is skipped; running it would index the
                // result again.
                ++*pc;
            }
            return r;
        }
    }
    int64_t* rec = range_record(ai, bi);
    if (!rec) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    drop_operand(ws, a);
    set_index_operand(a, rec);
    drop_operand(ws, b);
    return top - 1;
}

// The operands are start, step and end in stack order. Each position is written out as a list
// entry, and the record takes the place of the start at top - 2.
int op_colonstepop(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const FrameBounds* fb, const CodeWord**, int top) {
    if (static_cast<int64_t>(fb->floor) + 2 >= top)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* av = &stack[top - 2];
    double x[3];
    for (int k = 0; k < 3; ++k)
        if (!scalar_like(&stack[top - 2 + k], &x[k]))
            return raise_error(ws, stack, holder, top, ERR_NOT_SCALAR);
    const int64_t a = index_truncate(x[0]);
    const int64_t s = index_truncate(x[1]);
    const int64_t b = index_truncate(x[2]);
    // The step must point from a towards b; with a = b either sign passes and gives one entry.
    // Testing the truncated step for 0 also guards the division below.
    if (s == 0 || (s >= 1 && a > b) || (s < 0 && a < b))
        return raise_error(ws, stack, holder, top, ERR_ARGUMENT_OUT_OF_RANGE);
    if (a < 1 || b < 1) return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);
    // 2:3:10 gives (10 - 2) / 3 + 1 = 3 entries, 2, 5 and 8; 9:-3:2 gives (9 - 2) / 3 + 1 = 3
    // entries, 9, 6 and 3.
    const int64_t count = s >= 1 ? (b - a) / s + 1 : (a - b) / (-s) + 1;
    if (count > 100000000) return raise_error(ws, stack, holder, top, ERR_TOO_LARGE);
    int64_t* rec = static_cast<int64_t*>(malloc((count + 7) * sizeof(int64_t)));
    if (!rec) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    rec[0] = count + 7;
    rec[1] = 1;
    rec[2] = count + 5;
    rec[3] = ix::INDEX_LIST;
    rec[4] = rec[5] = count;
    rec[6] = s >= 1 ? b : a;
    for (int64_t k = 0; k < count; ++k) rec[7 + k] = a + k * s;
    for (int k = 0; k < 3; ++k) drop_operand(ws, &stack[top - 2 + k]);
    set_index_operand(av, rec);
    return top - 2;
}

// Builds the record from the position kept in v's rows and cols: two blocks for a row and a
// column, one block from rows alone for a deferred position. Returns 0, or the error code with v
// unchanged.
int settle_element_index(ValueDescriptor* v) {
    ValueDescriptor r{}, c{};
    value_set_scalar(&r, static_cast<double>(v->rows));
    value_set_scalar(&c, static_cast<double>(v->cols));
    int err = 0;
    // (A deferred position is one subscript, which RBRK reads alone.)
    int64_t* rec =
        is_deferred_position(v) ? subscript_record(&r, &err) : join_subscripts(&r, &c, &err);
    if (!rec) return err;
    set_index_operand(v, rec);
    v->rows = v->cols = 1;
    return 0;
}

int op_commaop(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
               const FrameBounds* fb, const CodeWord** pc, int top) {
    if (static_cast<int64_t>(fb->floor) + 2 >= top)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* r = &stack[top - 1];
    ValueDescriptor* c = &stack[top];
    // The direct path reads inl.d, so both operands must be plain scalars; a 1 x 1 matrix goes
    // through the record instead. Scalars hold no data to release, so nothing is dropped on
    // success.
    if (next_is_rbrk(pc) && type_code(r) == SCALAR && type_code(c) == SCALAR) {
        int res = direct_comma_element(ws, stack, holder, fb, top, index_truncate(r->inl.d),
                                       index_truncate(c->inl.d));
        if (res != DIRECT_NOT_TAKEN) {
            if (res >= 0) ++*pc;
            return res;
        }
    }
    // Column names turn into column numbers through the dataframe's metadata.
    if (type_code(c) == STRING || type_code(c) == STRARRAY) {
        const int rc = column_names_to_indices(ws, stack, fb, top, c);
        if (rc) return raise_error(ws, stack, holder, top, rc < 0 ? -rc : rc);
    }
    if (!is_subscript_type(c) || !is_subscript_type(r))
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    int err = 0;
    // The new record is complete before r and c are dropped, because it is written from their data
    // and a failure must leave both in place for the error path.
    int64_t* rec = join_subscripts(r, c, &err);
    if (!rec) return raise_error(ws, stack, holder, top, err);
    drop_operand(ws, r);
    drop_operand(ws, c);
    set_index_operand(r, rec);
    return top - 1;
}

int op_sicommaop(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                 const FrameBounds* fb, const CodeWord**, int top) {
    if (static_cast<int64_t>(fb->floor) + 1 >= top)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* r = &stack[top - 1];
    ValueDescriptor* c = &stack[top];
    if (type_code(r) == ARRAY) {
        int e = array_to_matrix(r);
        // A shortage of memory is reported as such; every other conversion failure becomes
        // ERR_ARRAY_INDEX_CONFORM.
        if (e)
            return raise_error(ws, stack, holder, top,
                               e == ERR_NO_MEMORY ? ERR_NO_MEMORY : ERR_ARRAY_INDEX_CONFORM);
    }
    if (!is_subscript_type(c) || !is_subscript_type(r))
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    int err = 0;
    int64_t* rec = join_subscripts(r, c, &err);
    if (!rec) return raise_error(ws, stack, holder, top, err);
    for (ValueDescriptor* v : {r, c})
        if (type_code(v) != SCALAR) value_free_data(ws, v, 0);
    set_index_operand(r, rec);
    return top - 1;
}

int op_sirbrk(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
              const FrameBounds* fb, int top) {
    if (static_cast<int64_t>(fb->floor) >= top)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    const uint32_t code = type_code(v);
    if (code == IND) return top;
    if (code != SCALAR && code != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    int err = 0;
    int64_t* rec = subscript_record(v, &err);
    if (!rec) return raise_error(ws, stack, holder, top, err);
    double x;
    // Whether v is a single value, and its shape, must be read before drop_operand releases it and
    // the record takes the slot.
    const bool single = scalar_like(v, &x);
    const int64_t rows = v->rows, cols = v->cols;
    drop_operand(ws, v);
    set_index_operand(v, rec);
    if (single) {
        // A single subscript leaves a 1 x 1 shape, except that INDEX_ALL is marked by 7 x 1, as
        // op_rbrk does. A matrix keeps its own shape, so a 3 x 1 list stays 3 x 1.
        const bool all = index_first_block(rec)[ix::B_KIND] == ix::INDEX_ALL;
        v->rows = all ? 7 : 1;
        v->cols = 1;
    } else {
        v->rows = rows;
        v->cols = cols;
    }
    return top;
}
