// Growth in place of a value by its own operator (grow_in_place.h).
#include "ops/grow_in_place.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "exec_context.h"
#include "executer.h"
#include "executer/shared_stores.h"
#include "globals.h"
#include "indexing/index_internal.h"

namespace grow {

namespace {

constexpr uint32_t KEPT_OUT = tw::COMPLEX | tw::EMPTY | tw::DATAFRAME | tw::REFERENCE | tw::TARGET;

// The last string array grown in place on this thread: its block, entry
// count, words and text end.
struct TextEnd {
    const void* block = nullptr;
    int64_t n = 0;
    uint64_t count = 0;
    uint64_t last_end = 0;
    uint64_t end = 0;
};
thread_local TextEnd last_grown;

uint64_t last_entry_end(const ValueDescriptor* V, int64_t n) {
    const auto* e = static_cast<const StringArrayEntry*>(V->data);
    return n > 0 ? e[n - 1].offset + e[n - 1].size : 0;
}

} // namespace

ValueDescriptor* target_of_left(WorkspaceInfo* ws, const ExecContext_struct* ctx,
                                ValueDescriptor* stack, int top, bool stores) {
    if (!stores || !ctx || !ctx->frame || !ctx->bounds || top - 2 <= ctx->frame->top ||
        shared_stores::active())
        return nullptr;
    const ValueDescriptor* T = &stack[top - 2];
    ValueDescriptor* L = &stack[top - 1];
    if ((T->type & (tw::TARGET | tw::REFERENCE)) != tw::TARGET) return nullptr;
    ValueDescriptor* V;
    int at = -1; // V's stack index, for a local
    switch (type_code(T)) {
    case MAT:
    case STRING:
    case STRARRAY: {
        GlobalSymbolRecord* rec = global_symbol_record(ws, T->rows);
        if (!rec) return nullptr;
        V = &rec->value;
        if ((V->type & tw::NOT_OWNED) != tw::BORROWED) return nullptr;
        break;
    }
    case LMAT:
    case LSTR:
    case LSTRARRAY: {
        const int64_t i = int64_t(ctx->bounds->local_base) + T->rows;
        if (T->rows < 0 || i >= top - 2) return nullptr;
        at = int(i);
        V = &stack[i];
        if ((V->type & tw::NOT_OWNED) != tw::FRAME_OWNED ||
            ixi::owner_depth(V->type) != ctx->call_depth || task_received_block(V->data))
            return nullptr;
        break;
    }
    default:
        return nullptr;
    }
    // The left is V's value as it was pushed: its block, borrowed.
    const uint32_t code = type_code(V);
    if (!V->data || L->data != V->data || type_code(L) != code ||
        (code != MAT && code != STRING && code != STRARRAY) || !(L->type & tw::NOT_OWNED) ||
        ((L->type | V->type) & KEPT_OUT) || L->rows != V->rows || L->cols != V->cols ||
        L->count != V->count)
        return nullptr;
    // No other slot holds the block (the right operand included).
    // (As block_borrowed looks, its test in line: a slot that holds the
    // block without owning it, not a reference or a target.)
    const void* const block = V->data;
    for (int i = 0; i <= top; ++i) {
        const ValueDescriptor& s = stack[i];
        if (s.data != block || i == top - 1 || i == at) continue;
        if ((s.type & tw::NOT_OWNED) && !(s.type & (tw::REFERENCE | tw::TARGET)) &&
            type_code(&s) != SCALAR)
            return nullptr;
    }
    return V;
}

void* room_for(ValueDescriptor* V, size_t bytes) {
    const size_t room = malloc_usable_size(V->data);
    if (room >= bytes) return V->data;
    void* block = std::realloc(V->data, std::max(bytes, 2 * room));
    if (!block) block = std::realloc(V->data, bytes);
    if (!block) return nullptr;
    V->data = block;
    return block;
}

bool inside_block(const ValueDescriptor* V, const void* p) {
    return p && uintptr_t(p) - uintptr_t(V->data) < malloc_usable_size(V->data);
}

uint64_t text_end(const ValueDescriptor* V) {
    const int64_t n = V->rows * V->cols;
    const uint64_t last = last_entry_end(V, n);
    const TextEnd& g = last_grown;
    if (g.block == V->data && g.n == n && g.count == V->count && g.last_end == last) return g.end;
    const auto* e = static_cast<const StringArrayEntry*>(V->data);
    uint64_t end = 0;
    for (int64_t k = 0; k < n; ++k) end = std::max(end, e[k].offset + e[k].size);
    return end;
}

void remember_text_end(const ValueDescriptor* V, uint64_t end) {
    const int64_t n = V->rows * V->cols;
    last_grown = {V->data, n, V->count, last_entry_end(V, n), end};
}

// `a = a | x` of a real matrix a with x a real matrix of its columns or a
// number (a one-column a), and `a = a ~ x` of a row a with x a row or a
// number: x appended in a's own block.
bool append_dense(WorkspaceInfo* ws, const ExecContext_struct* ctx, ValueDescriptor* stack, int top,
                  bool vertical) {
    ValueDescriptor* const V = target_of_left(ws, ctx, stack, top, true);
    if (!V || type_code(V) != MAT) return false;
    ValueDescriptor* const left = &stack[top - 1];
    ValueDescriptor* const right = &stack[top];
    const double* from;
    int64_t rows, cols;
    if (type_code(right) == SCALAR) {
        from = &right->inl.d;
        rows = cols = 1;
    } else if (type_code(right) == MAT &&
               !(right->type & (tw::COMPLEX | tw::EMPTY | tw::DATAFRAME)) && right->data &&
               !inside_block(V, right->data)) {
        from = static_cast<const double*>(right->data);
        rows = right->rows;
        cols = right->cols;
    } else {
        return false;
    }
    // A row grows by columns in place only: a matrix of more rows keeps its
    // elements row by row.
    if (vertical ? cols != left->cols : (left->rows != 1 || rows != 1)) return false;
    const uint64_t nl = uint64_t(left->rows * left->cols), nr = uint64_t(rows * cols);
    auto* block = static_cast<double*>(room_for(V, (nl + nr) * sizeof(double)));
    if (!block) return false;
    copy_doubles(block + nl, from, nr);
    if (type_code(right) != SCALAR && value_owns_data(right)) free(right->data);
    left->data = block;
    left->count = nl + nr;
    if (vertical)
        left->rows += rows;
    else
        left->cols += cols;
    return true;
}

} // namespace grow
