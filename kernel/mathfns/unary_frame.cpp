// The storage helpers of the one-argument element-wise handlers.
#include "mathfns/unary_frame.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

#include "df_metadata.h"
#include "engine_global.h"
#include "value.h"

namespace mathfns {

namespace {

// Blocks from this size on ask for huge pages: a fresh block of 10^7
// doubles otherwise spends more time in page faults than in its function.
constexpr size_t HUGE_PAGE_BLOCK = size_t(4) << 20;
constexpr uintptr_t HUGE_PAGE = uintptr_t(2) << 20;

} // namespace

double* new_block(uint64_t words) {
    const size_t bytes = (words ? words : 1) * sizeof(double);
    void* block = malloc(bytes);
    if (block && bytes >= HUGE_PAGE_BLOCK) {
        // Only whole huge pages inside the block; the advice is a hint, and
        // its failure changes nothing.
        const uintptr_t start =
            (reinterpret_cast<uintptr_t>(block) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(HUGE_PAGE - 1);
        if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
    return static_cast<double*>(block);
}

int own_data(ValueDescriptor* v) {
    if (value_owns_data(v)) return 0;
    double* copy = new_block(v->count);
    if (!copy) return ERR_NO_MEMORY;
    if (v->count) copy_doubles(copy, v->data, v->count);
    v->data = copy;
    v->type &= ~tw::NOT_OWNED;
    return 0;
}

void replace_block(ValueDescriptor* v, double* block) {
    if (value_owns_data(v)) free(v->data);
    v->data = block;
    v->type &= ~tw::NOT_OWNED;
}

void take_complex_block(WorkspaceInfo* ws, ValueDescriptor* v, double* block, const Elements& e) {
    if (type_code(v) == MAT) value_drop_metadata(ws, v);
    replace_block(v, block);
    v->type |= tw::COMPLEX;
    v->count = e.dims + 2 * e.n;
}

double missing_code0() {
    return missing_value_base();
}

} // namespace mathfns
