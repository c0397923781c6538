// commandeerm and commandeersa give a matrix buffer, or a block that a
// run-time procedure handed out, a new shape without copying it;
// __test_for_min bounds a step t so that x + t * d stays non-negative.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "engine_global.h"
#include "errors.h"
#include "foreign/dynamic_libraries.h"
#include "state/state_intrinsics.h"

namespace {

// The byte size of a block that the run-time procedure library handed out
// through a scalar (its address in the scalar's bits) and nobody has taken
// yet; 0 for any other number. With take set the library forgets the block,
// so that it is adopted once.
uint64_t handed_out_block(const void* block, int take) {
    using Claim = uint64_t (*)(const void*, int);
    Claim claim = nullptr;
    {
        EngineLock lock(dll_mutex());
        if (void* library = default_dll_handle())
            claim = reinterpret_cast<Claim>(dlsym(library, "orvik_block_claim"));
    }
    return claim && block ? claim(block, take) : 0;
}

// A dimension: a scalar, or a matrix's first element (released); a NaN, a
// negative or a huge one gives 36.
int dimension(WorkspaceInfo* ws, ValueDescriptor* v, int64_t* out) {
    double d;
    if (type_code(v) == SCALAR)
        d = v->inl.d;
    else if (type_code(v) == MAT && v->data && v->count)
        d = static_cast<const double*>(v->data)[0];
    else
        return ERR_TYPE_MISMATCH;
    if (!number_to_index(d, 0, INT64_MAX, out)) return ERR_INCOMPATIBLE;
    if (type_code(v) == MAT) value_release(ws, v);
    return 0;
}

// True when the buffer of `words` 8-byte words holds the string-array layout
// of n entries: the entry table, then texts that all lie inside it.
bool holds_string_array(const void* data, uint64_t words, uint64_t n, uint64_t* used) {
    const uint64_t bytes = words * 8;
    if (n == 0 || n > bytes / sizeof(StringArrayEntry)) return false;
    const auto* e = static_cast<const StringArrayEntry*>(data);
    const uint64_t table = n * sizeof(StringArrayEntry);
    for (uint64_t i = 0; i < n; ++i)
        if (e[i].size == 0 || e[i].offset > bytes - table ||
            e[i].size > bytes - table - e[i].offset)
            return false;
    *used = (table + e[n - 1].offset + e[n - 1].size + 7) / 8;
    return true;
}

// The r x c value over a block handed out by the procedure library, whose
// address is in the bits of the scalar on top; the block must hold the shape.
int adopt_block(ValueDescriptor* stack, tbbAddressHash* holder, WorkspaceInfo* ws, int top,
                int64_t r, int64_t c, bool strings) {
    uint64_t bits;
    std::memcpy(&bits, &stack[top].inl.d, sizeof bits);
    void* block = reinterpret_cast<void*>(static_cast<uintptr_t>(bits));
    const uint64_t bytes = handed_out_block(block, 0);
    if (bytes == 0) return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    uint64_t n;
    if (r < 0 || c < 0 ||
        __builtin_mul_overflow(static_cast<uint64_t>(r), static_cast<uint64_t>(c), &n))
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
    uint64_t count = n;
    if (strings ? !holds_string_array(block, bytes / 8, n, &count) : n == 0 || n > bytes / 8)
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
    // Another thread may have taken the block between the two questions.
    if (handed_out_block(block, 1) == 0)
        return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    ValueDescriptor* res = &stack[top - 2];
    res->type = strings ? STRARRAY : MAT;
    res->data = block;
    res->rows = r;
    res->cols = c;
    res->count = strings ? count : (n & ((uint64_t{1} << 61) - 1));
    return top - 2;
}

int commandeer(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
               const uint32_t* frame_base, int top, bool strings) {
    if (top - 2 <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    // With fewer arguments, an assignment's target slot may stand where the
    // first one belongs: it holds no value to read.
    for (int k = top - 2; k <= top; ++k)
        if (stack[k].type & tw::TARGET)
            return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    int64_t r = 0, c = 0;
    if (int e = dimension(ws, &stack[top - 2], &r)) return raise_error(ws, stack, holder, top, e);
    if (int e = dimension(ws, &stack[top - 1], &c)) return raise_error(ws, stack, holder, top, e);
    ValueDescriptor* src = &stack[top];
    // A number read as a buffer address would let any value become a pointer
    // the engine frees, so a scalar is taken only when the procedure library
    // says that it handed out a block at that address.
    if (type_code(src) == SCALAR) return adopt_block(stack, holder, ws, top, r, c, strings);
    if (type_code(src) != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    uint64_t n;
    if (__builtin_mul_overflow(static_cast<uint64_t>(r), static_cast<uint64_t>(c), &n))
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
    uint64_t count = n;
    if (strings) {
        if (!holds_string_array(src->data, src->count, n, &count))
            return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
    } else if (n == 0 || n > src->count) {
        // No matrix of the engine has a zero dimension (the empty matrix is
        // a 1 x 1 of its own): a shape without elements is refused as the
        // string-array form refuses it, not left as a value nothing reads.
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
    }
    // A borrowed buffer stays with its owner; the result takes a copy.
    void* data = src->data;
    if (!value_owns_data(src)) {
        const uint64_t words = src->count ? src->count : 1;
        data = malloc(words * sizeof(double));
        if (!data) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        std::memcpy(data, src->data, words * sizeof(double));
    }
    src->data = nullptr;
    src->type = tw::SCALAR_WORD;
    ValueDescriptor* res = &stack[top - 2];
    res->type = strings ? STRARRAY : MAT;
    res->data = data;
    res->rows = r;
    res->cols = c;
    res->count = strings ? count : (n & ((uint64_t{1} << 61) - 1));
    return top - 2;
}

} // namespace

int intrinsic_commandeerm(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                          const uint32_t* frame_base, int top) {
    return commandeer(ws, stack, holder, frame_base, top, false);
}

int intrinsic_commandeersa(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                           const uint32_t* frame_base, int top) {
    return commandeer(ws, stack, holder, frame_base, top, true);
}

int intrinsic_test_for_min(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* holder, int top) {
    if (top - 2 < ctx->frame->top || (stack[top - 1].type & tw::TARGET) ||
        (stack[top].type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    for (int k = top - 1; k <= top; ++k)
        if (type_code(&stack[k]) == SCALAR && value_scalar_to_matrix(&stack[k]))
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    ValueDescriptor* x = &stack[top - 1];
    ValueDescriptor* d = &stack[top];
    if (type_code(x) != MAT || type_code(d) != MAT)
        return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    if (x->cols != 1 || d->cols != 1 || x->rows != d->rows)
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
    const auto* xv = static_cast<const double*>(x->data);
    const auto* dv = static_cast<const double*>(d->data);
    double m = 1e20;
    for (int64_t i = 0; i < x->rows; ++i) {
        if (!(dv[i] < 0.0)) continue;
        const double q = -xv[i] / dv[i];
        if (q < m) m = q;
    }
    value_release(ws, x);
    value_release(ws, d);
    value_set_scalar(x, m);
    return top - 1;
}
