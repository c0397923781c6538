// rndus and rndns: uniforms and normals from the workspace's linear-
// congruential generator, started from a seed that a program variable holds;
// the advanced seed is written back into that variable. The variable is
// found from the code word that pushed the seed operand, just before the
// call's own word: a global (its record offset) or a local of the running
// frame (its slot index). Only a variable's value can be updated, so a
// computed seed is refused.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "error_numbers.h"
#include "errors.h"
#include "executer/hot_words.h"
#include "random/lc_fill.h"
#include "random/random_intrinsics.h"
#include "settings_word.h"

namespace {

enum class Kind { Uniform, Normal };

// The variable that the operand word before the call's word pushed, or null.
// pc points just past the call's word; the operand is its type word (MAT for
// a global, LMAT for a local), a zero filler word when the offset needed
// aligning, and the 8-byte aligned offset ending at the call's word.
ValueDescriptor* seed_variable(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                               const char* pc, GlobalSymbolRecord** record) {
    const char* call_word = pc - 4;
    const char* offset_at = call_word - 8;
    if (code_align8(offset_at) != offset_at) return nullptr;
    const char* start = ctx->block;
    auto word_at = [&](const char* at, uint32_t* w) {
        if (!start || at < start) return false;
        std::memcpy(w, at, 4);
        return true;
    };
    uint32_t type = 0;
    if (!word_at(offset_at - 4, &type)) return nullptr;
    if (type == 0 && !word_at(offset_at - 8, &type)) return nullptr;
    uint64_t offset;
    std::memcpy(&offset, offset_at, 8);
    if (type == MAT) {
        if (offset == 0) return nullptr;
        *record = hot::record_at(ws, offset);
        return *record ? &(*record)->value : nullptr;
    }
    if (type == LMAT) {
        const CallFrame* f = ctx->frame;
        if (offset < 1 || offset > uint64_t(int64_t(f->top) - f->base)) return nullptr;
        return &stack[f->base + int64_t(offset)];
    }
    return nullptr;
}

// The variable's first element (a scalar's value), or null when it has none.
double* first_element(ValueDescriptor* v) {
    if (type_code(v) == SCALAR) return &v->inl.d;
    if (type_code(v) == MAT && v->data && v->count >= 1 && !(v->type & tw::EMPTY))
        return static_cast<double*>(v->data);
    return nullptr;
}

// A local whose data is borrowed or held at another call level is given a
// private copy first, so that the write reaches this frame's variable only.
int own_local_data(ValueDescriptor* v, int depth) {
    if (type_code(v) == SCALAR || hot::owned_by_depth(v, depth)) return 0;
    auto* copy = static_cast<double*>(std::malloc(v->count * sizeof(double)));
    if (!copy) return ERR_NO_MEMORY;
    std::memcpy(copy, v->data, v->count * sizeof(double));
    v->data = copy;
    hot::mark_for_depth(v, depth);
    return 0;
}

int seeded_draw(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                const char* pc, int top, Kind kind) {
    if (top - 2 <= ctx->frame->top || target_among_arguments(stack, top, 3))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    const ValueDescriptor* operand = &stack[top];
    double seed;
    if (type_code(operand) == SCALAR)
        seed = operand->inl.d;
    else if (type_code(operand) == MAT && operand->data && !(operand->type & tw::EMPTY) &&
             !value_owns_data(operand))
        seed = *static_cast<const double*>(operand->data);
    else
        return raise_error(ws, stack, hash, top, ERR_SEED_NOT_UPDATED);
    if (!(seed >= 0 && seed <= 4294967295.0))
        return raise_error(ws, stack, hash, top, ERR_SEED_OUT_OF_RANGE);

    GlobalSymbolRecord* record = nullptr;
    ValueDescriptor* variable = seed_variable(ws, ctx, stack, pc, &record);
    double* element = variable ? first_element(variable) : nullptr;
    // The operand must be this variable's value: the same scalar, or the
    // same data block.
    if (!element || type_code(variable) != type_code(operand) ||
        (type_code(operand) == MAT && variable->data != operand->data) || *element != seed)
        return raise_error(ws, stack, hash, top, ERR_SEED_NOT_UPDATED);
    if (!record) {
        if (int err = own_local_data(variable, ctx->call_depth))
            return raise_error(ws, stack, hash, top, err);
        element = first_element(variable);
    }

    uint32_t next = uint32_t(seed);
    setting_write(ws->lcg_seed, next);
    int64_t rows = 0, cols = 0;
    int err = lc_workspace_counts(&stack[top - 2], &stack[top - 1], &rows, &cols);
    double* out = nullptr;
    if (!err) {
        out = static_cast<double*>(std::malloc(size_t(rows * cols) * sizeof(double)));
        if (!out) err = ERR_NO_MEMORY;
    }
    if (!err) {
        const uint32_t a = uint32_t(setting_read(ws->lcg_multiplier)),
                       c = uint32_t(setting_read(ws->lcg_increment));
        next = uint32_t(kind == Kind::Uniform ? lc_fill_uniform(out, rows * cols, next, a, c)
                                              : lc_fill_normal(out, rows * cols, next, a, c, 0));
        setting_write(ws->lcg_seed, next);
    }
    // A failed draw leaves the variable holding the seed it started with.
    *element = double(next);
    if (err) return raise_error(ws, stack, hash, top, err);
    value_release(ws, &stack[top]);
    value_release(ws, &stack[top - 1]);
    value_release(ws, &stack[top - 2]);
    value_set_matrix(&stack[top - 2], out, rows, cols);
    return top - 2;
}

} // namespace

int intrinsic_rndus(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* hash, const char** pc, int top) {
    return seeded_draw(ws, ctx, stack, hash, *pc, top, Kind::Uniform);
}

int intrinsic_rndns(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* hash, const char** pc, int top) {
    return seeded_draw(ws, ctx, stack, hash, *pc, top, Kind::Normal);
}
