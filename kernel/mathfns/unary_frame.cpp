// The storage helpers of the one-argument element-wise handlers.
#include "mathfns/unary_frame.h"

#include <cstdint>
#include <cstdlib>

#include "df_metadata.h"
#include "engine_global.h"
#include "huge_pages.h"
#include "value.h"

namespace mathfns {

double* new_block(uint64_t words) {
    // A request for zero words still asks for 8 bytes, because malloc(0) may return null and
    // own_data reads null as out of memory.
    const size_t bytes = (words ? words : 1) * sizeof(double);
    void* block = malloc(bytes);
    advise_huge_pages(block, bytes);
    return static_cast<double*>(block);
}

int own_data(ValueDescriptor* v) {
    if (value_owns_data(v)) return 0;
    double* copy = new_block(v->count);
    if (!copy) return ERR_NO_MEMORY;
    // The count covers dimension words and imaginary parts too, so one copy moves the whole value.
    if (v->count) copy_doubles(copy, v->data, v->count);
    v->data = copy;
    v->type &= ~tw::NOT_OWNED;
    return 0;
}

void replace_block(ValueDescriptor* v, double* block) {
    // Ownership must be tested before the bit is cleared below, or a borrowed block would be freed
    // here.
    if (value_owns_data(v)) free(v->data);
    v->data = block;
    v->type &= ~tw::NOT_OWNED;
}

void take_complex_block(WorkspaceInfo* ws, ValueDescriptor* v, double* block, const Elements& e) {
    if (type_code(v) == MAT) value_drop_metadata(ws, v);
    replace_block(v, block);
    v->type |= tw::COMPLEX;
    // A 2 x 3 matrix gets 0 + 2 * 6 = 12 words, a 2 x 3 array 2 + 12 = 14.
    v->count = e.dims + 2 * e.n;
}

double missing_code0() {
    return missing_value_base();
}

} // namespace mathfns
