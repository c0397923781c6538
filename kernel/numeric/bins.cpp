// counts, countwts and subscat: elements of a column classified against a
// column of ascending breaks. An element belongs to the first break at or
// above it; a missing first break makes bin 1 the bin of missing values.
// count_into_bins is also the counting engine of the histogram procedures.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "error_numbers.h"
#include "errors.h"
#include "negligible_imag.h"
#include "numeric/bins.h"
#include "numeric/numeric.h"
#include "opcodes.h"

namespace {

// A missing element: exponent all ones, mantissa not zero.
inline bool element_missing(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    // Infinity has a zero mantissa, so it is not missing and goes through the search like any
    // number.
    return (b & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (b & 0x000FFFFFFFFFFFFFull);
}

// A missing break: the top 16 bits, sign ignored, above 0x7FF0.
inline bool break_missing(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    // An infinite break has exactly 0x7FF0 here and so counts as an ordinary break.
    return ((b >> 48) & 0x7FFF) > 0x7FF0;
}

// 0-based index of the first of v[first .. n-1] at or above x, -1 for none.
inline int64_t linear_bin(double x, const double* v, int64_t first, int64_t n) {
    // For breaks 1, 3, 5 an x of 3 gives 1 and an x of 6 gives -1. A NaN break compares false and
    // is passed over.
    for (int64_t j = first; j < n; ++j)
        if (v[j] >= x) return j;
    return -1;
}

// The bin of x (not missing) over n breaks with the method of choice, -1
// for none; the breaks after a missing first one are searched alone.
inline int64_t find_bin(double x, const double* v, int64_t b, bool missing_first, bool linear) {
    // The scan starts behind a missing first break but still returns an index into the whole of v,
    // so it needs no correction.
    if (linear) return linear_bin(x, v, missing_first ? 1 : 0, b);
    if (!missing_first) return bin_search(&x, v, b);
    // The bisection sees a column that starts one break later, so its index is moved up by one.
    // With breaks (missing, 2, 4) and x = 3 it finds 1 in (2, 4), which is 2 in v. A result of -1
    // must stay -1.
    const int64_t j = bin_search(&x, v + 1, b - 1);
    return j < 0 ? -1 : j + 1;
}

// A vector argument: scalar to 1x1 matrix, one column, negligible imaginary
// parts dropped. 0 or an error number.
int vector_operand(ExecContext* ctx, ValueDescriptor* v) {
    // The scalar is turned into a matrix in its own slot, so that callers can read data and rows
    // without a special case.
    if (type_code(v) == SCALAR) {
        if (value_scalar_to_matrix(v)) return ERR_NO_MEMORY;
    } else if (type_code(v) != MAT) {
        return ERR_TYPE_OR_ARGS;
    }
    if (v->cols != 1) return ERR_INCOMPATIBLE;
    if (value_is_complex(v) && !drop_negligible_imag(ctx, v)) return ERR_COMPLEX;
    return 0;
}

} // namespace

int64_t bin_search(const double* x, const double* v, int64_t n) {
    if (n == 0) return element_missing(*x) ? -1 : 0;
    // Written as a negation so that a NaN on either side also ends here. Past this line v[n - 1]
    // >= *x holds, which the loop relies on.
    if (!(v[n - 1] >= *x)) return -1;
    int64_t lo = 0, hi = n - 1;
    // Throughout, v[hi] is at or above x and every break before lo is below it, given ascending
    // breaks. For breaks 1, 3, 5, 7 and x = 4, mid = 1 moves lo to 2, then mid = 2 moves hi to 2,
    // and 2 is returned. Among equal breaks the leftmost is found.
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (v[mid] >= *x)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void count_into_bins(WorkspaceInfo* ws, const double* x, int64_t nx, const double* v, int64_t b,
                     double* out, int flag) {
    for (int64_t j = 0; j < b; ++j) out[j] = 0;
    // Must come before the look at v[0], which does not exist without breaks.
    if (b == 0) return;
    const bool missing_first = break_missing(v[0]);
    // On ascending breaks both methods agree. On unsorted ones only the scan is sure to find the
    // first break at or above the element.
    const bool linear = flag != 0 || b < int64_t(ws->bin_scan_limit);
    for (int64_t i = 0; i < nx; ++i) {
        if (element_missing(x[i])) {
            if (missing_first) out[0] += 1;
            continue;
        }
        const int64_t j = find_bin(x[i], v, b, missing_first, linear);
        // An element above the last break is counted nowhere, so the counts can add up to less
        // than nx.
        if (j >= 0) out[j] += 1;
    }
}

int intrinsic_counts(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    const int nargs = count_marked_args(2, 3, COUNTS, ctx->frame->top, stack, top);
    if (nargs < 0) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    // The slot below the first argument is the marker; it receives the result and becomes the new
    // top.
    const int marker = top - nargs;
    ValueDescriptor* x = &stack[marker + 1];
    ValueDescriptor* v = &stack[marker + 2];
    int flag = 0;
    if (nargs == 3) {
        double d;
        // If the third argument yields no number, flag stays 0 and the number of breaks decides
        // the method.
        if (value_get_double(&stack[top], &d) == 0) flag = truncate_to_int32(d);
    }
    int err = vector_operand(ctx, x);
    if (!err) err = vector_operand(ctx, v);
    if (err) return raise_error(ws, stack, holder, top, err);
    const int64_t b = v->rows;
    // At least one element is requested, since malloc(0) may return null and would look like a
    // lack of memory.
    auto* out = static_cast<double*>(std::malloc(size_t(b > 0 ? b : 1) * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    count_into_bins(ws, static_cast<const double*>(x->data), x->rows,
                    static_cast<const double*>(v->data), b, out, flag);
    // Shape and count are saved first, as v is released before the result is stored.
    const int64_t vrows = v->rows, vcols = v->cols;
    const uint64_t words = v->count;
    value_release(ws, v);
    value_release(ws, x);
    if (nargs == 3) value_release_typed(ws, &stack[top]);
    ValueDescriptor* r = &stack[marker];
    value_set_matrix(r, out, vrows, vcols);
    r->count = words;
    return marker;
}

int intrinsic_countwts(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    if (top - 3 < ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 2];
    ValueDescriptor* v = &stack[top - 1];
    ValueDescriptor* w = &stack[top];
    if (type_code(x) != SCALAR && (x->type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    int err = vector_operand(ctx, x);
    if (!err) err = vector_operand(ctx, v);
    if (!err) err = vector_operand(ctx, w);
    if (err) return raise_error(ws, stack, holder, top, err);
    const int64_t nx = x->rows, b = v->rows;
    // One weight per element, or a single weight for all of them.
    if (w->rows != nx && w->rows != 1) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
    auto* out = static_cast<double*>(std::calloc(size_t(b > 0 ? b : 1), sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const auto* xd = static_cast<const double*>(x->data);
    const auto* vd = static_cast<const double*>(v->data);
    const auto* wd = static_cast<const double*>(w->data);
    // A step of 0 keeps reading wd[0], which applies the single weight to every element.
    const int64_t ws_step = w->rows == 1 ? 0 : 1;
    const bool missing_first = b > 0 && break_missing(vd[0]);
    for (int64_t i = 0; i < nx && b > 0; ++i) {
        const double weight = wd[i * ws_step];
        if (element_missing(xd[i])) {
            if (missing_first) out[0] += weight;
            continue;
        }
        // The switch from scan to bisection is fixed at 8 breaks here, where count_into_bins asks
        // the workspace for its limit.
        const int64_t j = find_bin(xd[i], vd, b, missing_first, b < 8);
        // With x = (1, 2, 5), breaks (2, 4) and weights (10, 20, 30), the first bin gets 10 + 20 =
        // 30, the second stays 0, and the 30 of element 5 is dropped.
        if (j >= 0) out[j] += weight;
    }
    const uint64_t words = v->count;
    value_release(ws, v);
    value_release(ws, w);
    value_free_data(ws, x, 1);
    // The ownership bits are cleared because the slot now owns out; flags outside the mask carry
    // over from x.
    x->type = (x->type & ~(tw::NOT_OWNED | tw::COMPLEX | tw::EMPTY | tw::TYPE_MASK)) | MAT;
    x->data = out;
    x->count = words;
    x->rows = b;
    x->cols = 1;
    return top - 2;
}

int intrinsic_subscat(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    if (top - 3 < ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 2];
    ValueDescriptor* v = &stack[top - 1];
    ValueDescriptor* lv = &stack[top];
    if (type_code(x) != SCALAR && (x->type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    int err = vector_operand(ctx, x);
    if (!err) err = vector_operand(ctx, v);
    if (!err) err = vector_operand(ctx, lv);
    if (err) return raise_error(ws, stack, holder, top, err);
    const int64_t nx = x->rows, b = v->rows;
    // Each break needs its own replacement value, so the two columns must be equally long.
    if (lv->rows != b) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
    auto* xd = static_cast<double*>(x->data);
    // The elements are replaced in place, so a buffer that x does not own is copied first.
    // Otherwise the data of its real owner would change.
    if (!value_owns_data(x)) {
        auto* own = static_cast<double*>(std::malloc(size_t(nx > 0 ? nx : 1) * sizeof(double)));
        if (!own) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        std::memcpy(own, xd, size_t(nx) * sizeof(double));
        x->data = xd = own;
        x->type &= ~tw::NOT_OWNED;
        x->count = uint64_t(nx);
    }
    const auto* vd = static_cast<const double*>(v->data);
    const auto* ld = static_cast<const double*>(lv->data);
    const bool missing_first = b > 0 && break_missing(vd[0]);
    for (int64_t i = 0; i < nx && b > 0; ++i) {
        if (b == 1) {
            // A single break replaces only the elements equal to it: with break 2, an element of 1
            // stays 1. If that break is missing, only missing elements are replaced.
            if (missing_first ? element_missing(xd[i]) : xd[i] == vd[0]) xd[i] = ld[0];
            continue;
        }
        if (element_missing(xd[i])) {
            if (missing_first) xd[i] = ld[0];
            continue;
        }
        const int64_t j = find_bin(xd[i], vd, b, missing_first, b < 8);
        // With breaks (2, 4) and replacements (10, 20), 1 becomes 10 and 3 becomes 20, while 5
        // lies above every break and keeps its value.
        if (j >= 0) xd[i] = ld[j];
    }
    value_release(ws, v);
    value_release(ws, lv);
    return top - 2;
}
