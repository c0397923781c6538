// recsercp, recserar and recservar: time-series recursions down the rows of
// a matrix, column by column (recservar: a first-order vector
// autoregression with a full coefficient matrix). The real recsercp and
// recserar loops are the matrix area's kernels; the complex ones are here.
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "df_metadata.h"
#include "error_numbers.h"
#include "errors.h"
#include "huge_pages.h"
#include "matrix/recursive_series.h"
#include "numeric/numeric.h"

namespace {

// A scalar as a 1x1 matrix; 0, 30, or bad for another type.
int matrix_or(ValueDescriptor* v, int bad) {
    // The conversion happens in v itself, so later code can read rows, cols and data without a
    // scalar case.
    if (type_code(v) == SCALAR) return value_scalar_to_matrix(v) ? ERR_NO_MEMORY : 0;
    return type_code(v) == MAT ? 0 : bad;
}

// Element i (of a rows*cols block) of v as a complex number; a real v has
// imaginary part 0.
inline void element(const ValueDescriptor* v, int64_t i, double* re, double* im) {
    // The imaginary parts follow all the real ones, so the offset is the operand's own size, not
    // the result's. In a complex 1x3 operand, element 2 has its real part at index 2 and its
    // imaginary part at 5.
    const auto* d = static_cast<const double*>(v->data);
    *re = d[i];
    *im = value_is_complex(v) ? d[v->rows * v->cols + i] : 0.0;
}

// Whether a (p x k) is the single row of real weights 1: the recursion is
// then a running sum down each column, which has a loop of its own.
bool unit_first_order(const ValueDescriptor* a, int64_t p) {
    // The caller has already matched a->cols to the series. The test is exact, so a NaN weight or
    // one slightly off 1 takes the general recursion.
    if (p != 1 || value_is_complex(a)) return false;
    const auto* w = static_cast<const double*>(a->data);
    for (int64_t c = 0; c < a->cols; ++c)
        if (w[c] != 1.0) return false;
    return true;
}

} // namespace

// Computes y(0) = x(0) + z(0), then y(t) = y(t-1) * x(t) + z(t) in each column. The result
// replaces x in its slot, and the returned top is that slot.
int intrinsic_recsercp(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    if (top - 2 < ctx->frame->top || target_among_arguments(stack, top, 2))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 1];
    ValueDescriptor* z = &stack[top];
    int err = matrix_or(x, ERR_TYPE_OR_ARGS);
    if (!err) err = matrix_or(z, ERR_TYPE_OR_ARGS);
    if (err) return raise_error(ws, stack, holder, top, err);
    const int64_t k = x->cols, nx = x->rows, nz = z->rows;
    // Row counts may differ when one operand has a single row, which then serves every t.
    if (z->cols != k || (nx > 1 && nz > 1 && nx != nz))
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
    const int64_t n = nx > nz ? nx : nz;
    const bool complex = value_is_complex(x) || value_is_complex(z);
    // A complex result is two blocks of n*k, real then imaginary.
    const uint64_t block = uint64_t(n * k), words = complex ? 2 * block : block;
    // At least one double is requested, because malloc(0) may return null and would pass for a
    // lack of memory.
    auto* out = static_cast<double*>(std::malloc(size_t(words ? words : 1) * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    // A stride of 0 rereads row 0 at every t, which repeats a one-row operand without copying it.
    const int64_t xs = nx == 1 ? 0 : k, zs = nz == 1 ? 0 : k;
    if (!complex) {
        recsercp_kernel(static_cast<const double*>(x->data), n, k, xs,
                        static_cast<const double*>(z->data), zs, out);
    } else {
        for (int64_t j = 0; j < k; ++j) {
            double yr = 0, yi = 0;
            // Rows must be taken in ascending order, since yr and yi carry the previous row. With
            // x = 0.5 in one row and z = 1, 2, 3 (real parts), the column becomes 1.5, 2.75,
            // 4.375.
            for (int64_t t = 0; t < n; ++t) {
                double ar, ai, br, bi;
                element(x, t * xs + j, &ar, &ai);
                element(z, t * zs + j, &br, &bi);
                if (t == 0) {
                    yr = ar + br;
                    yi = ai + bi;
                } else {
                    // Both products need the old yr and yi, so they are formed before either is
                    // overwritten.
                    const double pr = yr * ar - yi * ai, pi = yr * ai + yi * ar;
                    yr = pr + br;
                    yi = pi + bi;
                }
                out[t * k + j] = yr;
                out[block + t * k + j] = yi;
            }
        }
    }
    // x and z are given up after the loops have read them; until here an error leaves x's data in
    // place.
    value_free_data(ws, x, 0);
    value_release(ws, z);
    // out is a fresh block, so x now owns its data, and the complex flag must agree with the word
    // count set below. cols already equals k.
    x->type = (x->type & ~(tw::NOT_OWNED | tw::COMPLEX)) | (complex ? tw::COMPLEX : 0);
    x->data = out;
    x->count = words;
    x->rows = n;
    return top - 1;
}

// The first p rows of the result are y0; each later row is x(t) plus the sum over i = 1..p of
// a(i-1) * y(t-i), column by column. The result ends up in x's slot.
int intrinsic_recserar(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    if (top - 3 < ctx->frame->top || target_among_arguments(stack, top, 3))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 2];
    ValueDescriptor* y0 = &stack[top - 1];
    ValueDescriptor* a = &stack[top];
    int err = matrix_or(x, ERR_BAD_EXPRESSION);
    if (!err) err = matrix_or(y0, ERR_TYPE_OR_ARGS);
    if (!err) err = matrix_or(a, ERR_TYPE_OR_ARGS);
    if (err) return raise_error(ws, stack, holder, top, err);
    const int64_t n = x->rows, k = x->cols, p = y0->rows;
    // p < n guarantees that the p starting rows fit in the result and that at least one row is
    // left to compute.
    if (a->rows != p || y0->cols != k || a->cols != k || p >= n)
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
    const bool complex = value_is_complex(x) || value_is_complex(y0) || value_is_complex(a);
    const uint64_t block = uint64_t(n * k), words = complex ? 2 * block : block;
    value_drop_metadata(ws, x);
    double* y;
    if (!complex) {
        // A value of its own is continued in place; a borrowed one is read
        // once into a fresh block.
        const bool in_place = value_owns_data(x);
        const size_t bytes = size_t(block ? block : 1) * sizeof(double);
        y = in_place ? static_cast<double*>(x->data) : static_cast<double*>(std::malloc(bytes));
        if (!y) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        if (!in_place) advise_huge_pages(y, bytes);
        const auto* xd = static_cast<const double*>(x->data);
        if (unit_first_order(a, p)) {
            unit_recursion_kernel(n, k, static_cast<const double*>(y0->data), xd, y);
        } else {
            std::vector<double> tmp;
            try {
                // The exception is turned into an error return here, and y is freed only if it was
                // allocated above; in place it is still x's block.
                tmp.resize(size_t(k > 0 ? k : 1));
            } catch (const std::bad_alloc&) {
                if (!in_place) std::free(y);
                return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
            }
            // In place this overwrites x's first p rows, whose values the recursion does not use.
            std::memcpy(y, y0->data, size_t(p * k) * sizeof(double));
            recserar_kernel(p, n, k, y, static_cast<const double*>(a->data), xd, tmp.data());
        }
    } else if (unit_first_order(a, p)) {
        const size_t bytes = size_t(words) * sizeof(double);
        y = static_cast<double*>(std::malloc(bytes));
        if (!y) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        advise_huge_pages(y, bytes);
        const auto* xd = static_cast<const double*>(x->data);
        const auto* yd = static_cast<const double*>(y0->data);
        // A null pointer stands for an operand without an imaginary part. y0 has one row on this
        // path, so its imaginary half starts at yd + k.
        unit_recursion_complex_kernel(n, k, yd, value_is_complex(y0) ? yd + k : nullptr, xd,
                                      value_is_complex(x) ? xd + block : nullptr, y, y + block);
    } else {
        y = static_cast<double*>(std::malloc(size_t(words) * sizeof(double)));
        if (!y) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        // y is a separate block here, so x stays readable throughout. Within a column t must
        // ascend, as each row reads the p rows before it.
        for (int64_t j = 0; j < k; ++j)
            for (int64_t t = 0; t < n; ++t) {
                double sr, si;
                if (t < p) {
                    element(y0, t * k + j, &sr, &si);
                } else {
                    element(x, t * k + j, &sr, &si);
                    double lr = 0, li = 0;
                    // Row i-1 of a weighs lag i. With p = 2, weights 0.5 and 0.25, starting values
                    // 1 and 2 and x(2) = 3, the sum is 0.5 * 2 + 0.25 * 1 = 1.25 and y(2) = 4.25.
                    for (int64_t i = 1; i <= p; ++i) {
                        double cr, ci;
                        element(a, (i - 1) * k + j, &cr, &ci);
                        const double vr = y[(t - i) * k + j], vi = y[block + (t - i) * k + j];
                        lr += cr * vr - ci * vi;
                        li += cr * vi + ci * vr;
                    }
                    sr += lr;
                    si += li;
                }
                y[t * k + j] = sr;
                y[block + t * k + j] = si;
            }
    }
    // When the recursion ran in place, y is x's own block and must survive.
    if (y != x->data) value_free_data(ws, x, 0);
    x->type = (x->type & ~(tw::NOT_OWNED | tw::COMPLEX)) | (complex ? tw::COMPLEX : 0);
    x->data = y;
    x->count = words;
    value_release(ws, y0);
    value_release(ws, a);
    return top - 2;
}

// Row 0 of the result is y0's first row, and each later row is x(t) plus pi times the previous
// result row. All operands must be real, non-empty matrices; scalars are refused, not converted.
int intrinsic_recservar(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top) {
    if (top - 3 < ctx->frame->top || target_among_arguments(stack, top, 3))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 2];
    ValueDescriptor* y0 = &stack[top - 1];
    ValueDescriptor* pi = &stack[top];
    for (ValueDescriptor* v : {x, y0, pi})
        if (type_code(v) != MAT || (v->type & tw::EMPTY))
            return raise_error(ws, stack, holder, top, ERR_INCORRECT_INPUT);
    if (pi->rows != pi->cols) return raise_error(ws, stack, holder, top, ERR_INCORRECT_INPUT);
    const int64_t n = x->rows, k = x->cols;
    if (y0->cols != k || pi->cols != k)
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    if (value_is_complex(x) || value_is_complex(y0) || value_is_complex(pi))
        return raise_error(ws, stack, holder, top, ERR_COMPLEX);
    value_drop_metadata(ws, x);
    const uint64_t block = uint64_t(n * k);
    double* y = value_owns_data(x)
                    ? static_cast<double*>(x->data)
                    : static_cast<double*>(std::calloc(size_t(block ? block : 1), sizeof(double)));
    if (!y) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    // The loop below takes x(t) from y itself, so a borrowed x is copied over first.
    if (y != x->data) std::memcpy(y, x->data, size_t(block) * sizeof(double));
    const auto* start = static_cast<const double*>(y0->data);
    const auto* coef = static_cast<const double*>(pi->data);
    // x's first row is replaced, so its values have no effect on the result.
    for (int64_t j = 0; j < k; ++j) y[j] = start[j];
    for (int64_t t = 1; t < n; ++t)
        for (int64_t j = 0; j < k; ++j) {
            // Element j of row t is read before it is overwritten, and the sum uses only the
            // finished row t-1, so one block suffices. Row j of pi holds the weights for column j:
            // with pi rows (0.5, 0.1) and (0, 0.2), previous row (1, 2) and x(t) = (1, 1), the new
            // row is (1.7, 1.4).
            double s = y[t * k + j];
            for (int64_t i = 0; i < k; ++i) s += coef[j * k + i] * y[(t - 1) * k + i];
            y[t * k + j] = s;
        }
    // Complex input was refused above, so ownership is the one flag to change.
    x->type &= ~tw::NOT_OWNED;
    x->data = y;
    x->count = block;
    value_release(ws, y0);
    value_release(ws, pi);
    return top - 2;
}
