// The shared operand steps of the linear-algebra handlers (la_frame.h).

#include "la_frame.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "error_numbers.h"

namespace la {

int promote_operand(ValueDescriptor* v) {
    if (type_code(v) != SCALAR) return 0;
    return value_scalar_to_matrix(v) ? ERR_NO_MEMORY : 0;
}

int make_operand_owned(ValueDescriptor* v) {
    if (value_owns_data(v)) return 0;
    // At least one word is requested, so a null from malloc means out of memory even when count is
    // 0.
    const uint64_t words = v->count ? v->count : 1;
    auto* copy = static_cast<double*>(std::malloc(words * sizeof(double)));
    if (!copy) return ERR_NO_MEMORY;
    if (v->count) std::memcpy(copy, v->data, v->count * sizeof(double));
    v->data = copy;
    // Clearing the flag makes the slot the owner of the copy; the borrowed block is not freed
    // here.
    v->type &= ~tw::NOT_OWNED;
    return 0;
}

int square_slice_layout(const ValueDescriptor* v, SquareSlices* out) {
    const int64_t d = v->rows;
    const auto* orders = static_cast<const double*>(v->data);
    // The d orders sit as doubles ahead of the elements, so the first slice begins d words in.
    out->elements = static_cast<double*>(v->data) + d;
    if (d <= 1) {
        if (d < 1 || orders[0] != 1.0) return ERR_ONE_DIM_ONE_ELEMENT;
        out->n = 1;
        out->slices = 1;
        return 0;
    }
    if (d == 2) {
        if (orders[0] != orders[1]) return ERR_BOTH_DIMS_SAME;
        out->n = truncate_to_int64(orders[0]);
        out->slices = 1;
        return 0;
    }
    // From three orders on, fractions are cut before the comparison, whereas two orders are
    // compared as doubles. Orders 2, 4, 3, 3 give n = 3 and 2 * 4 = 8 slices.
    const int64_t n = truncate_to_int64(orders[d - 2]);
    if (n != truncate_to_int64(orders[d - 1])) return ERR_TRAILING_DIMS_SAME;
    int64_t slices = 1;
    for (int64_t i = 0; i < d - 2; ++i) slices *= truncate_to_int64(orders[i]);
    out->n = n;
    out->slices = slices;
    return 0;
}

bool is_missing_or_nan(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    return is_nan_coded_bits(bits);
}

double reciprocal_signed(double x) {
    // Both zeros compare equal to 0.0, so the sign bit has to choose the infinity.
    if (x == 0.0)
        return std::signbit(x) ? -std::numeric_limits<double>::infinity()
                               : std::numeric_limits<double>::infinity();
    return 1.0 / x;
}

} // namespace la
