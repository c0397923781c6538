// balance(x): the balanced B = Z^-1 x Z of a square matrix, or of every
// square slice of an array, with Z = P D (a permutation times a diagonal of
// powers of 2), always real. A NaN that stops the balancing leaves B as far
// as it got, and Z is built from the exchanges and scalings applied so far,
// so that B = Z^-1 x Z still holds.
#include <cstdlib>
#include <cstring>

#include "balance_kernels.h"
#include "df_metadata.h"
#include "eigen_frame.h"
#include "eigen_handlers.h"
#include "error_numbers.h"
#include "linalg/la_frame.h"
#include "ndarray.h"
#include "small_kernels.h"

namespace {

using eigen::Call;

// Balances the n x n slice (re, im; im null for real data) and writes its
// transformation into z, which holds the identity on entry.
void balance_slice(int64_t n, double* re, double* im, double* z, double* scale) {
    int64_t low = 1, igh = n;
    if (im)
        balance_complex_reached(n, n, re, im, &low, &igh, scale);
    else
        balance_real_reached(n, n, re, &low, &igh, scale);
    balance_back_real(n, n, low, igh, scale, n, z);
}

int balance_matrix(const Call& c) {
    ValueDescriptor* x = c.x();
    value_drop_metadata(c.ws, x);
    if (la::make_operand_owned(x)) return c.fail(ERR_NO_MEMORY);
    const int64_t n = x->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    auto* z = static_cast<double*>(std::calloc(size_t(nn ? nn : 1), sizeof(double)));
    auto* scale = static_cast<double*>(std::malloc(size_t(n ? n : 1) * sizeof(double)));
    if (!z || !scale) {
        std::free(z);
        std::free(scale);
        return c.fail(ERR_NO_MEMORY);
    }
    set_identity(z, n);
    auto* a = static_cast<double*>(x->data);
    balance_slice(n, a, value_is_complex(x) ? a + nn : nullptr, z, scale);
    std::free(scale);
    *c.above() = *x;
    eigen::place_matrix(c.above(), z, n, n, false);
    // Z of the empty matrix is the empty matrix too, as B is.
    if (x->type & tw::EMPTY) {
        c.above()->type |= tw::EMPTY;
        std::memcpy(z, &MISSING_DEFAULT_BITS, sizeof(double));
    }
    return c.top + 1;
}

int balance_array(const Call& c) {
    ValueDescriptor* x = c.x();
    la::SquareSlices s{};
    if (const int layout = la::square_slice_layout(x, &s)) return c.fail(layout);
    const int64_t d = x->rows;
    if (s.n < 1) return c.fail(d >= 3 ? ERR_TRAILING_DIMS_SAME : ERR_BOTH_DIMS_SAME);
    if (la::make_operand_owned(x)) return c.fail(ERR_NO_MEMORY);
    const int64_t n = s.n;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    const uint64_t total = array_element_count(x);
    ValueDescriptor z{};
    if (const int st = array_value_alloc(&z, d, static_cast<double*>(x->data), 0))
        return c.fail(st);
    auto* scale = static_cast<double*>(std::malloc(size_t(n) * sizeof(double)));
    if (!scale) {
        std::free(z.data);
        return c.fail(ERR_NO_MEMORY);
    }
    double* e = array_elements(x);
    double* ze = array_elements(&z);
    std::memset(ze, 0, size_t(array_element_count(&z)) * sizeof(double));
    for (int64_t p = 0; p < s.slices; ++p) {
        double* zp = ze + uint64_t(p) * nn;
        set_identity(zp, n);
        double* re = e + uint64_t(p) * nn;
        balance_slice(n, re, value_is_complex(x) ? e + total + uint64_t(p) * nn : nullptr, zp,
                      scale);
    }
    std::free(scale);
    ValueDescriptor* up = c.above();
    *up = *x;
    up->type = z.type;
    up->data = z.data;
    up->count = z.count;
    return c.top + 1;
}

} // namespace

int intrinsic_balance(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (!c.room(1)) return c.fail(ERR_EXEC_STACK_TOO_DEEP);
    ValueDescriptor* x = c.x();
    if (type_code(x) == SCALAR && la::promote_operand(x)) return c.fail(ERR_NO_MEMORY);
    if (x->type & tw::TARGET) return c.fail(ERR_BAD_EXPRESSION);
    if (type_code(x) == MAT) {
        if (x->rows != x->cols) return c.fail(ERR_NOT_SQUARE);
        return balance_matrix(c);
    }
    if (type_code(x) == ARRAY) return balance_array(c);
    return c.fail(ERR_TYPE_OR_ARGS);
}
