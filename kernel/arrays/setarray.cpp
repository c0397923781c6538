// The statement setarray a, loc, src: writes the subarray at loc of the
// variable a itself, global or procedure local. The variable is written in
// place when it owns its data and copied first otherwise; a matrix variable
// becomes a two-dimensional array and a complex source makes it complex.
// These conversions are kept when a later check of loc or src fails.
#include "arrays/array_common.h"
#include "arrays/array_operands.h"
#include "arrays/array_ops.h"
#include "df_metadata.h"
#include "errors.h"
#include "executer.h"

using namespace ndarray_detail;

namespace {

bool complex_source(const ValueDescriptor* src) {
    const uint32_t code = type_code(src);
    return (code == MAT || code == ARRAY) && value_is_complex(src);
}

// The ownership bits of a variable that holds its own data.
uint32_t owner_bits(bool local, int depth) {
    if (!local) return tw::BORROWED;
    return tw::FRAME_OWNED |
           ((static_cast<uint32_t>(depth) << tw::FRAME_LEVEL_SHIFT) & tw::FRAME_LEVEL_MASK);
}

bool owns(const ValueDescriptor* v, bool local, int depth) {
    const uint32_t marks = v->type & (tw::NOT_OWNED | (local ? tw::FRAME_LEVEL_MASK : 0));
    // A local without marks holds a block nobody else has: its own too.
    return marks == owner_bits(local, depth) || (local && marks == 0);
}

// Replaces the variable's storage by buf, freeing the old one when the
// variable owned it, and marks the variable as the owner.
void replace_storage(ValueDescriptor* v, double* buf, uint64_t words, bool local, int depth) {
    if (owns(v, local, depth)) free(v->data);
    v->data = buf;
    v->count = words;
    v->type = (v->type & ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK)) | owner_bits(local, depth);
}

// Prepares the variable as an array holding its own data: 0, or the error.
int prepare_variable(WorkspaceInfo* ws, ValueDescriptor* v, GlobalSymbolRecord* record, bool local,
                     int depth, const ValueDescriptor* src, bool* complex) {
    const bool promote = complex_source(src) && !value_is_complex(v);
    if (type_code(v) == ARRAY) {
        if (!array_is_sound(v, 0.0)) return ERR_TYPE_OR_ARGS;
        const int64_t d = v->rows;
        const double* data = static_cast<const double*>(v->data);
        if (promote) {
            const uint64_t e = v->count - static_cast<uint64_t>(d);
            double* buf = assemble_words(nullptr, 0, data, v->count, e);
            if (!buf) return ERR_NO_MEMORY;
            replace_storage(v, buf, static_cast<uint64_t>(d) + 2 * e, local, depth);
            *complex = true;
            return 0;
        }
        if (!owns(v, local, depth)) {
            double* buf = assemble_words(nullptr, 0, data, v->count, 0);
            if (!buf) return ERR_NO_MEMORY;
            replace_storage(v, buf, v->count, local, depth);
        } else if (local) {
            v->type = (v->type & ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK)) | owner_bits(true, depth);
        }
        *complex = value_is_complex(v);
        return 0;
    }
    if (type_code(v) == MAT) {
        const bool was_complex = value_is_complex(v);
        const uint64_t e = static_cast<uint64_t>(v->rows * v->cols);
        if (!v->data || v->count < (was_complex ? 2 * e : e)) return ERR_TYPE_OR_ARGS;
        value_release_metadata(ws, v);
        const double orders[2] = {static_cast<double>(v->rows), static_cast<double>(v->cols)};
        const double* data = static_cast<const double*>(v->data);
        double* buf = promote ? assemble_words(orders, 2, data, e, e)
                              : assemble_words(orders, 2, data, v->count, 0);
        if (!buf) return ERR_NO_MEMORY;
        const uint64_t words = promote ? 2 * e + 2 : v->count + 2;
        replace_storage(v, buf, words, local, depth);
        // Only the type code, the ownership and bit 7 stay; the write sets
        // the complex flag again.
        v->type = (v->type & (tw::KEEP_BIT7 | tw::NOT_OWNED | tw::FRAME_LEVEL_MASK)) | ARRAY;
        v->rows = 2;
        v->cols = 0;
        if (record) record->kind = static_cast<SymbolKind>(ARRAY);
        *complex = was_complex || promote;
        return 0;
    }
    return local ? ERR_TYPE_MISMATCH : ERR_TYPE_OR_ARGS;
}

// Whether preparing the variable gives it new storage (a matrix turned into
// an array, a real array made complex, a copy of data it does not own)
// rather than writing into the storage it has.
bool needs_new_storage(const ValueDescriptor* v, bool local, int depth,
                       const ValueDescriptor* src) {
    if (type_code(v) != ARRAY) return type_code(v) == MAT && v->data;
    if (complex_source(src) && !value_is_complex(v)) return true;
    return !owns(v, local, depth);
}

// Whether v is shared with the code that started the running thread task
// and with the other tasks: every global, and a local whose data the task
// received. The task's own temporaries and values it made are not.
bool shared_with_other_tasks(const ExecContext* ctx, const ValueDescriptor* v, bool local) {
    return local ? task_received_block(v->data) : in_thread_body(ctx);
}

} // namespace

int op_setarray(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
                int top) {
    const int base = ctx->frame ? ctx->frame->top : 0;
    if (top - base != 3) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const ValueDescriptor* target = &stack[base + 1];
    ValueDescriptor* loc = &stack[base + 2];
    ValueDescriptor* src = &stack[base + 3];
    if (!(target->type & tw::TARGET)) return raise_error(ws, stack, holder, top, ERR_TOO_MANY_ARGS);
    value_drop_metadata(ws, src);
    value_drop_metadata(ws, loc);
    bool local = false;
    GlobalSymbolRecord* record = nullptr;
    ValueDescriptor* v = target_variable(ws, ctx, stack, target, &local, &record);
    if (!v) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    // Tasks write a shared array in place, each its own part; new storage
    // would be made and freed by several tasks at once, and the parts
    // the others wrote lost.
    if (needs_new_storage(v, local, ctx->call_depth, src) &&
        shared_with_other_tasks(ctx, v, local))
        return refuse_in_thread_task(ws, ctx, stack, holder, top, "setarray");
    bool complex = false;
    if (int e = prepare_variable(ws, v, record, local, ctx->call_depth, src, &complex))
        return raise_error(ws, stack, holder, top, e);
    if (complex) return array_put_complex(ws, stack, holder, v, loc, src, base, top);
    if (int e = array_subarray_write(ws, v, loc, src, true))
        return raise_error(ws, stack, holder, top, e);
    return base;
}
