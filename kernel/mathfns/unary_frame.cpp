// The storage helpers of the one-argument element-wise handlers.
#include "mathfns/unary_frame.h"

#include <cstdlib>
#include <cstring>

#include "value.h"

namespace mathfns {

double* new_block(uint64_t words) {
    return static_cast<double*>(malloc((words ? words : 1) * sizeof(double)));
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

double missing_code0() {
    const uint64_t bits = 0x7FFFFFFF00000000ull;
    double x;
    memcpy(&x, &bits, sizeof x);
    return x;
}

} // namespace mathfns
