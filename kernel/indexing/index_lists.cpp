// The two subscript words that need no index opcode of their own: a lone "."
// (the whole dimension, pushed as the subscript 0) and the blank between two
// indices, which builds an index list one entry at a time.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "errors.h"
#include "indexing/index_internal.h"

using namespace ixi;

namespace {

// The number (from 1) of the dataframe column that a text index names. The
// subscript's variable is the nearest reference below the list's slots. 0;
// 117 when it is no dataframe and 472 when no column has the name, each
// after its message; 71 when the text cannot be read.
int column_number(WorkspaceInfo* ws, ValueDescriptor* stack, const FrameBounds* fb, int below,
                  const ValueDescriptor* v, int64_t* out) {
    const char* name = type_code(v) == STRING ? value_string_ptr(v) : value_string_ptr_at(v, 0);
    ValueDescriptor* var = nullptr;
    for (int k = below; k > static_cast<int>(fb->floor); --k)
        if (stack[k].type & tw::REFERENCE) {
            var = locate_variable(ws, stack, fb, &stack[k]);
            break;
        }
    if (!name) return ERR_TYPE_MISMATCH;
    if (!var || type_code(var) != MAT || !value_is_dataframe(var)) {
        intrinsic_errorf(ws,
                         "indexing error: attempting to access column '%s' - symbol isn't a "
                         "dataframe.",
                         name);
        return ERR_INVALID_ARGUMENT;
    }
    const metainfoRecord* m = metainfo_lookup(ws, value_metainfo_key(var));
    for (uint64_t i = 0; m && i < m->columns; ++i) {
        const columnMetadata* c = column_lookup(ws, m->ids[i]);
        if (c && c->name && std::strcmp(c->name, name) == 0) {
            *out = static_cast<int64_t>(i) + 1;
            return 0;
        }
    }
    intrinsic_errorf(ws, "indexing error: column '%s' not found.", name);
    return ERR_INVALID_NAME;
}

// A list index: a scalar or one-element matrix rounded half away from zero,
// at least 1; a text names a column of the subscript's dataframe (searched
// below slot `below`). 0 and *out, or the engine error number.
int list_position(WorkspaceInfo* ws, ValueDescriptor* stack, const FrameBounds* fb, int below,
                  ValueDescriptor* v, int64_t* out) {
    const uint32_t code = type_code(v);
    if (code == STRING || code == STRARRAY) {
        int64_t column = 0;
        if (int e = column_number(ws, stack, fb, below, v, &column)) return e;
        drop_operand(ws, v);
        set_scalar_result(v, static_cast<double>(column));
    }
    if (v->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    int err = 0;
    const double x = value_get_scalar(v, &err);
    if (err) return ERR_TYPE_MISMATCH;
    const int64_t p = index_truncate(std::round(x));
    if (p < 1) return ERR_INDEX_RANGE;
    *out = p;
    return 0;
}

} // namespace

int op_dot(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    if (ws->local_slot_limit <= top + 1)
        return raise_error(ws, stack, holder, top, ERR_EXEC_STACK_TOO_DEEP);
    set_scalar_result(&stack[top + 1], 0.0);
    return top + 1;
}

int op_space(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
             const FrameBounds* fb, int top) {
    if (static_cast<int64_t>(fb->floor) + 1 >= top)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* a = &stack[top - 1];
    ValueDescriptor* b = &stack[top];
    int64_t pb = 0;
    if (int e = list_position(ws, stack, fb, top - 2, b, &pb))
        return raise_error(ws, stack, holder, top, e);

    if (type_code(a) == IND) {
        // The entry goes at the end of the record, which is the end of its
        // last block: only that block grows.
        int64_t* rec = words(a);
        const int64_t len = rec[ix::R_LEN];
        int64_t* block = index_first_block(rec);
        for (int64_t k = 1; k < rec[ix::R_BLOCKS]; ++k) block = index_next_block(block);
        const int64_t at = block - rec;
        int64_t* grown = static_cast<int64_t*>(realloc(rec, (len + 1) * sizeof(int64_t)));
        if (!grown) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        block = grown + at;
        grown[len] = pb;
        grown[ix::R_LEN] = len + 1;
        block[ix::B_LEN] += 1;
        block[ix::B_ENTRIES] += 1;
        block[ix::B_COUNT] += 1;
        if (pb > block[ix::B_LARGEST]) block[ix::B_LARGEST] = pb;
        a->data = grown;
        a->count = static_cast<uint64_t>(len + 1);
        drop_operand(ws, b);
        return top - 1;
    }

    int64_t pa = 0;
    if (int e = list_position(ws, stack, fb, top - 2, a, &pa))
        return raise_error(ws, stack, holder, top, e);
    int64_t* rec = static_cast<int64_t*>(malloc(9 * sizeof(int64_t)));
    if (!rec) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const int64_t w[9] = {9, 1, 7, ix::INDEX_LIST, 2, 2, pa > pb ? pa : pb, pa, pb};
    for (int k = 0; k < 9; ++k) rec[k] = w[k];
    drop_operand(ws, a);
    drop_operand(ws, b);
    set_index_operand(a, rec);
    a->rows = 1;
    a->cols = 1;
    return top - 1;
}
