// ltrisol, utrisol and lusol: solutions of L X = B, U X = B and L U X = B
// for factored matrices (lusol's L lower triangular after a reordering of
// its rows), real or complex in any mix, by the engine's own substitution
// loops. The solution replaces B in B's slot.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "df_metadata.h"
#include "error_numbers.h"
#include "errors.h"
#include "numeric/numeric.h"

namespace {

// (a + bi) / (c + di) by Smith's method; a real divisor takes the branch
// with d = 0.
inline void smith_divide(double a, double b, double c, double d, double* qr, double* qi) {
    if (std::fabs(d) > std::fabs(c)) {
        const double r = c / d, t = c * r + d;
        *qr = (a * r + b) / t;
        *qi = (b * r - a) / t;
    } else {
        const double r = d / c, t = d * r + c;
        *qr = (a + b * r) / t;
        *qi = (b - a * r) / t;
    }
}

// One substitution step of row i of column j: b(i, j) less the products
// of the row's coefficients with the solved elements, in the order of
// cols[0 .. count-1], divided by the diagonal element.
template <bool XC, bool MC>
inline void substitute(double* xr, double* xi, const double* mr, const double* mi, int64_t k,
                       int64_t i, int64_t j, const int64_t* cols, int64_t count, int64_t diag) {
    double ar = xr[i * k + j], ai = XC ? xi[i * k + j] : 0.0;
    for (int64_t t = 0; t < count; ++t) {
        const int64_t m = cols[t];
        const double lr = mr[m], sr = xr[m * k + j];
        if (XC) {
            const double li = MC ? mi[m] : 0.0, si = xi[m * k + j];
            ar -= lr * sr - li * si;
            ai -= lr * si + li * sr;
        } else {
            ar -= lr * sr;
        }
    }
    if (XC) {
        smith_divide(ar, ai, mr[diag], MC ? mi[diag] : 0.0, &xr[i * k + j], &xi[i * k + j]);
    } else {
        xr[i * k + j] = ar / mr[diag];
    }
}

// Forward substitution in X (n x k) with matrix rows rows[i] (the identity
// order for ltrisol, lusol's row order p otherwise).
template <bool XC, bool MC>
void forward_solve(double* x, const double* l, int64_t n, int64_t k, const int64_t* rows,
                   int64_t* cols) {
    for (int64_t m = 0; m < n; ++m) cols[m] = m;
    for (int64_t j = 0; j < k; ++j)
        for (int64_t i = 0; i < n; ++i) {
            const int64_t r = rows ? rows[i] : i;
            substitute<XC, MC>(x, x + n * k, l + r * n, l + n * n + r * n, k, i, j, cols, i, i);
        }
}

template <bool XC, bool MC>
void backward_solve(double* x, const double* u, int64_t n, int64_t k, int64_t* cols) {
    for (int64_t j = k - 1; j >= 0; --j)
        for (int64_t i = n - 1; i >= 0; --i) {
            int64_t count = 0;
            for (int64_t m = n - 1; m > i; --m) cols[count++] = m;
            substitute<XC, MC>(x, x + n * k, u + i * n, u + n * n + i * n, k, i, j, cols, count, i);
        }
}

void solve_triangular(double* x, const double* a, int64_t n, int64_t k, bool xc, bool ac,
                      bool upper, const int64_t* rows, int64_t* cols) {
    if (upper) {
        if (xc && ac)
            backward_solve<true, true>(x, a, n, k, cols);
        else if (xc)
            backward_solve<true, false>(x, a, n, k, cols);
        else
            backward_solve<false, false>(x, a, n, k, cols);
    } else {
        if (xc && ac)
            forward_solve<true, true>(x, a, n, k, rows, cols);
        else if (xc)
            forward_solve<true, false>(x, a, n, k, rows, cols);
        else
            forward_solve<false, false>(x, a, n, k, rows, cols);
    }
}

// A scalar operand as a 1x1 matrix; 0, 165 for another type, 30.
int matrix_operand(ValueDescriptor* v) {
    if (type_code(v) == SCALAR) return value_scalar_to_matrix(v) ? ERR_NO_MEMORY : 0;
    return type_code(v) == MAT ? 0 : ERR_TYPE_OR_ARGS;
}

// b's data made its own and, when the result is complex and b is not,
// widened with a zero imaginary half. 0 or 30 (b keeps valid contents).
int prepare_rhs(WorkspaceInfo* ws, ValueDescriptor* b, bool complex) {
    value_drop_metadata(ws, b);
    const uint64_t words = b->count, block = uint64_t(b->rows * b->cols);
    const bool widen = complex && !value_is_complex(b);
    const uint64_t result = widen ? 2 * block : words;
    if (!value_owns_data(b)) {
        auto* out = static_cast<double*>(std::calloc(size_t(result ? result : 1), sizeof(double)));
        if (!out) return ERR_NO_MEMORY;
        std::memcpy(out, b->data, size_t(words) * sizeof(double));
        b->data = out;
        b->type &= ~tw::NOT_OWNED;
    } else if (widen) {
        auto* out = static_cast<double*>(std::realloc(b->data, size_t(result) * sizeof(double)));
        if (!out) return ERR_NO_MEMORY;
        std::memset(out + block, 0, size_t(block) * sizeof(double));
        b->data = out;
    }
    b->count = result;
    if (complex) b->type |= tw::COMPLEX;
    return 0;
}

int trisol_handler(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top, bool upper) {
    if (top - 2 < ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* b = &stack[top - 1];
    ValueDescriptor* a = &stack[top];
    if (type_code(b) != SCALAR && (b->type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    int err = matrix_operand(b);
    if (!err) err = matrix_operand(a);
    if (err) return raise_error(ws, stack, holder, top, err);
    if (a->rows != a->cols) return raise_error(ws, stack, holder, top, ERR_NOT_SQUARE);
    if (a->rows != b->rows) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
    const bool complex = value_is_complex(a) || value_is_complex(b);
    const int64_t n = b->rows, k = b->cols;
    std::vector<int64_t> cols;
    try {
        cols.resize(size_t(n > 0 ? n : 1));
    } catch (const std::bad_alloc&) {
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    if (prepare_rhs(ws, b, complex)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    solve_triangular(static_cast<double*>(b->data), static_cast<const double*>(a->data), n, k,
                     complex, value_is_complex(a), upper, nullptr, cols.data());
    value_release(ws, a);
    return top - 1;
}

// The row order of lusol's L: rows sorted by the column of their last
// element that is not 0.0 (a NaN counts). A row of zeros gets the key n,
// past every column, so that the order stays a permutation of 0 .. n-1 and
// the zero divisor it brings gives infinities or NaNs, as any zero pivot.
void lu_row_order(std::vector<std::pair<uint64_t, uint64_t>>& pairs, const double* l, int64_t n,
                  int64_t* p) {
    for (int64_t r = 0; r < n; ++r) {
        int64_t key = n;
        for (int64_t c = n - 1; c >= 0; --c)
            if (!(l[r * n + c] == 0.0)) {
                key = c;
                break;
            }
        pairs[size_t(r)] = {uint64_t(key), uint64_t(r)};
    }
    std::sort(pairs.begin(), pairs.end());
    for (int64_t i = 0; i < n; ++i) p[i] = int64_t(pairs[size_t(i)].second);
}

// Row i of x becomes the old row p[i], along the cycles of p with one spare
// row per half.
void permute_rows(double* x, int64_t n, int64_t k, bool complex, const int64_t* p,
                  std::vector<char>& placed, std::vector<double>& spare) {
    const int halves = complex ? 2 : 1;
    for (int h = 0; h < halves; ++h) {
        double* base = x + h * n * k;
        std::fill(placed.begin(), placed.end(), 0);
        for (int64_t s = 0; s < n; ++s) {
            if (placed[size_t(s)] || p[s] == s) continue;
            std::memcpy(spare.data(), base + s * k, size_t(k) * sizeof(double));
            int64_t i = s;
            while (true) {
                placed[size_t(i)] = 1;
                const int64_t next = p[i];
                if (next == s) {
                    std::memcpy(base + i * k, spare.data(), size_t(k) * sizeof(double));
                    break;
                }
                std::memcpy(base + i * k, base + next * k, size_t(k) * sizeof(double));
                i = next;
            }
        }
    }
}

} // namespace

int intrinsic_ltrisol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    return trisol_handler(ws, ctx, stack, holder, top, false);
}

int intrinsic_utrisol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    return trisol_handler(ws, ctx, stack, holder, top, true);
}

int intrinsic_lusol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    if (top - 3 < ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* b = &stack[top - 2];
    ValueDescriptor* l = &stack[top - 1];
    ValueDescriptor* u = &stack[top];
    if (type_code(b) != SCALAR && (b->type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    int err = matrix_operand(b);
    if (!err) err = matrix_operand(l);
    if (!err) err = matrix_operand(u);
    if (err) return raise_error(ws, stack, holder, top, err);
    if (l->rows != l->cols || u->rows != u->cols)
        return raise_error(ws, stack, holder, top, ERR_NOT_SQUARE);
    if (l->rows != b->rows || u->rows != b->rows)
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
    const bool complex = value_is_complex(b) || value_is_complex(l) || value_is_complex(u);
    const int64_t n = b->rows, k = b->cols;
    std::vector<std::pair<uint64_t, uint64_t>> pairs;
    std::vector<int64_t> p, cols;
    std::vector<char> placed;
    std::vector<double> spare;
    try {
        pairs.resize(size_t(n));
        p.resize(size_t(n));
        cols.resize(size_t(n > 0 ? n : 1));
        placed.resize(size_t(n));
        spare.resize(size_t(k > 0 ? k : 1));
    } catch (const std::bad_alloc&) {
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    if (prepare_rhs(ws, b, complex)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    auto* x = static_cast<double*>(b->data);
    lu_row_order(pairs, static_cast<const double*>(l->data), n, p.data());
    permute_rows(x, n, k, complex, p.data(), placed, spare);
    solve_triangular(x, static_cast<const double*>(l->data), n, k, complex, value_is_complex(l),
                     false, p.data(), cols.data());
    solve_triangular(x, static_cast<const double*>(u->data), n, k, complex, value_is_complex(u),
                     true, nullptr, cols.data());
    value_release(ws, l);
    value_release(ws, u);
    return top - 2;
}
