// loopnextindex: the index variable is stepped in its own storage, so a loop
// over all elements of an array needs no temporaries per step.
#include "arrays/loopnextindex.h"

#include <cmath>
#include <cstring>

#include "arrays/array_common.h"
#include "arrays/array_operands.h"
#include "errors.h"
#include "executer.h"
#include "globals.h"

using namespace ndarray_detail;

namespace {

// Gives a local storage of its own before it is written: it may hold the
// data of a caller's frame or of a global (an argument passed by value),
// which the step must not change. A global is stepped in its own storage.
// 0 or ERR_NO_MEMORY.
int own_storage(ValueDescriptor* v, bool local, int depth) {
    if (!local || !v->data) return 0;
    const uint32_t marks = v->type & (tw::NOT_OWNED | tw::FRAME_LEVEL_MASK);
    const uint32_t mine = tw::FRAME_OWNED | (uint32_t(depth) << tw::FRAME_LEVEL_SHIFT);
    // Data without marks is a value the frame already owns.
    if (marks == mine || marks == 0) return 0;
    const uint64_t n = uint64_t(v->rows) * uint64_t(v->cols);
    double* copy = alloc_words(n);
    if (!copy) return ERR_NO_MEMORY;
    std::memcpy(copy, v->data, n * sizeof(double));
    v->data = copy;
    v->count = n;
    v->type = (v->type & ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK)) | mine;
    return 0;
}

// Steps the indices; true when the loop goes on (jump), false when it ends.
bool step(double* idx, const double* orders, int64_t n, int64_t dim_index, double dim) {
    if (dim_index > 0) {
        double& ik = idx[dim_index - 1];
        const double ok = orders[dim_index - 1];
        if (dim > 0) {
            if (ok > ik) {
                ik += 1;
                return true;
            }
            ik = 1;
            return false;
        }
        if (ik > 1) {
            ik -= 1;
            return true;
        }
        ik = ok;
        return false;
    }
    return step_next_index(idx, orders, n);
}

} // namespace

int op_loopnextindex(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, const char** pc, int top) {
    const int base = ctx->frame ? ctx->frame->top : 0;
    const int operands = top - base;
    if (operands != 2 && operands != 3)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const ValueDescriptor* target = &stack[base + 1];
    ValueDescriptor* orders = &stack[base + 2];
    const ValueDescriptor* dim_slot = operands == 3 ? &stack[base + 3] : nullptr;
    if (!(target->type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_TOO_MANY_ARGS);
    bool local = false;
    GlobalSymbolRecord* record;
    ValueDescriptor* v = target_variable(ws, ctx, stack, target, &local, &record);
    if (!v) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);

    // The index vector: a scalar is one index, a matrix one column of them.
    double scalar_index = 0;
    double* idx;
    int64_t n;
    const uint32_t vcode = type_code(v);
    if (vcode == SCALAR) {
        scalar_index = v->inl.d;
        idx = &scalar_index;
        n = 1;
    } else if (vcode == MAT) {
        if (v->cols != 1 && v->rows * v->cols != 0)
            return raise_error(ws, stack, holder, top, ERR_NOT_COLUMN);
        if (int rc = own_storage(v, local, ctx->call_depth))
            return raise_error(ws, stack, holder, top, rc);
        idx = static_cast<double*>(v->data);
        n = idx ? v->rows : 0;
    } else {
        return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    }

    // A scalar is no orders vector here.
    if (type_code(orders) != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    IndexVector ov;
    if (int rc = read_index_vector(orders, false, &ov))
        return raise_error(ws, stack, holder, top, rc);
    if (n > ov.n) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    const double* o = ov.values;

    double dim = 0;
    int64_t dim_index = 0;
    if (dim_slot) {
        if (int rc = read_scalar_argument(dim_slot, false, &dim))
            return raise_error(ws, stack, holder, top, rc);
        if (dim == 0 || std::isnan(dim))
            return raise_error(ws, stack, holder, top, ERR_ZERO_ARGUMENT);
        const double k = std::trunc(std::fabs(dim));
        if (k > double(n)) return raise_error(ws, stack, holder, top, ERR_OUT_OF_RANGE);
        dim_index = int64_t(k);
        // |dim| below 1 names no index.
        if (dim_index == 0) return raise_error(ws, stack, holder, top, ERR_ZERO_ARGUMENT);
    }
    for (int64_t j = 0; j < n; ++j)
        if (idx[j] > o[j]) return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);

    const bool jump = step(idx, o, n, dim_index, dim);
    if (vcode == SCALAR) v->inl.d = scalar_index;

    const char* slot = code_align8(*pc);
    int64_t offset;
    std::memcpy(&offset, slot, 8);
    *pc = jump ? slot + offset : slot + 8;
    for (int i = top; i > base + 1; --i) value_release(ws, &stack[i]);
    return base;
}
