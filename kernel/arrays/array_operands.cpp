// The operand readers shared by the array intrinsics and statements: one
// reading of index and orders vectors and of scalar arguments, so that every
// operation refuses the same shapes with the same errors.
#include "arrays/array_operands.h"

#include "error_numbers.h"

namespace ndarray_detail {

// Turns operands into plain pointers, counts and doubles, which callers check before they change
// any slot. An IndexVector borrows its entries, from the descriptor itself for a SCALAR and from
// the matrix buffer for a MAT, so it must not be used once that slot is released or overwritten.
// Stepping changes the caller's entries in place even when it fails, which is why step_index hands
// it a copy. The end signal then replaces the index operand when no step is left.
int read_index_vector(ValueDescriptor* v, bool refuse_target, IndexVector* out) {
    if (type_code(v) == SCALAR) {
        out->values = &v->inl.d;
        out->n = 1;
        return 0;
    }
    if (refuse_target && (v->type & tw::TARGET)) return ERR_BAD_EXPRESSION;
    if (type_code(v) != MAT) return ERR_TYPE_MISMATCH;
    if (v->cols != 1) return ERR_NOT_COLUMN;
    // A MAT without rows passes with n = 0; otherwise the buffer must hold at least one word per
    // row.
    if (v->rows > 0 && (!v->data || v->count < static_cast<uint64_t>(v->rows)))
        return ERR_TYPE_MISMATCH;
    out->values = static_cast<double*>(v->data);
    out->n = v->rows > 0 ? v->rows : 0;
    return 0;
}

int read_scalar_argument(const ValueDescriptor* v, bool refuse_target, double* out) {
    const uint32_t code = type_code(v);
    if (code == SCALAR) {
        *out = v->inl.d;
        return 0;
    }
    // The type is tested before the target flag, so an operand that is neither SCALAR nor MAT
    // gives the type error even when it is a target.
    if (code != MAT) return ERR_TYPE_MISMATCH;
    if (refuse_target && (v->type & tw::TARGET)) return ERR_BAD_EXPRESSION;
    if (v->rows != 1 || v->cols != 1 || !v->data || v->count < 1) return ERR_NOT_SCALAR;
    *out = static_cast<const double*>(v->data)[0];
    return 0;
}

bool step_next_index(double* idx, const double* orders, int64_t n) {
    for (int64_t p = n - 1; p >= 0; --p) {
        // With orders (2, 3), index (1, 3) has its last entry at the limit, which wraps to 1, and
        // the carry makes it (2, 1).
        if (orders[p] > idx[p]) {
            idx[p] += 1;
            return true;
        }
        // An index above its order stops here too, with the later entries already reset to 1.
        if (idx[p] != orders[p]) return false; // a NaN ends the walk
        idx[p] = 1;
    }
    // Also reached at once when n is 0, so an empty index has no next element.
    return false;
}

ValueDescriptor* target_variable(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                 const ValueDescriptor* target, bool* local,
                                 GlobalSymbolRecord** record) {
    const uint32_t code = type_code(target);
    *record = nullptr;
    if (code == LMAT || code == LARRAY) {
        *local = true;
        // A rows word below 1 names no local, so the first local sits at base + 1.
        if (!ctx->frame || target->rows < 1) return nullptr;
        return &stack[ctx->frame->base + target->rows];
    }
    if (code == MAT || code == ARRAY) {
        *local = false;
        *record = global_symbol_record(ws, target->rows);
        return *record ? &(*record)->value : nullptr;
    }
    // *local is left unset on this path, so callers must test the returned pointer first.
    return nullptr;
}

// Overwrites the slot without releasing what it held; walk_ended therefore releases the operand
// before calling this.
void set_end_signal(ValueDescriptor* v) {
    v->type = tw::SCALAR_WORD;
    v->inl.u = missing_with_code(1);
    v->data = nullptr;
    v->count = 0;
    v->rows = v->cols = 1;
}

} // namespace ndarray_detail
