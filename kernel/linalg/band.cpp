// Band matrices in compact form (n rows of b + 1: column b the diagonal,
// column b - 1 the first subdiagonal, ...): band and bandrv convert to and
// from full matrices; bandchol factors a positive definite band, bandcholsol
// and bandsolpd solve with it, bandltsol solves with a lower band. Every
// element is formed by sequential subtraction in the stated order.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "error_numbers.h"
#include "errors.h"
#include "la_frame.h"
#include "linalg_handlers.h"
#include "negligible_imag.h"

namespace {

// Each factoring intrinsic has its own pair of trap codes, passed to raise_or_trap_error beside a
// shared error number. Status 1 from band_cholesky picks the SINGULAR member, status 2 the NOT_PD
// one.
constexpr uint32_t TRAP_BANDCHOL_NOT_PD = 70, TRAP_BANDCHOL_SINGULAR = 71;
constexpr uint32_t TRAP_BANDSOLPD_NOT_PD = 80, TRAP_BANDSOLPD_SINGULAR = 81;

using Call = la::Frame;

// A scalar promoted, then a real MAT required: 0 or the error number.
int real_matrix(ExecContext* ctx, ValueDescriptor* v, bool check_target) {
    if (type_code(v) == SCALAR) return la::promote_operand(v);
    // The intrinsics pass check_target as true for the operand whose slot takes the result and
    // false for a second operand that is only read and then released. A scalar has already
    // returned above, so it skips this test.
    if (check_target && (v->type & tw::TARGET)) return ERR_BAD_EXPRESSION;
    if (type_code(v) != MAT) return ERR_TYPE_OR_ARGS;
    // The callers read the data as plain doubles, so a complex matrix may pass only once its
    // imaginary part has been dropped.
    if (value_is_complex(v) && !drop_negligible_imag(ctx, v)) return ERR_COMPLEX;
    return 0;
}

using la::alloc_doubles;

// The slot takes data (owned) of rows x cols.
void install(WorkspaceInfo* ws, ValueDescriptor* v, double* data, int64_t rows, int64_t cols) {
    // The old data goes here, so a caller must have finished reading its source before it installs
    // the result. After the call the slot owns the buffer and the caller must not free it.
    value_release(ws, v);
    v->data = data;
    v->rows = rows;
    v->cols = cols;
    v->count = uint64_t(rows) * uint64_t(cols);
    v->type &= ~tw::NOT_OWNED;
}

// Clears the entries of the first w - 1 rows that would lie left of matrix column 0. band_cholesky
// never writes them, so they have to be set here. With w = 3 these are columns 0 and 1 of row 0
// and column 0 of row 1.
void zero_corner(double* l, int64_t n, int64_t w) {
    const int64_t b = w - 1;
    for (int64_t i = 0; i < n && i < b; ++i)
        for (int64_t c = 0; c < b - i; ++c) l[i * w + c] = 0.0;
}

// band_cholesky stores only the real part of the determinant, so the complex flag and imaginary
// part of an earlier result have to be reset separately.
void clear_det_marker(ExecContext* ctx) {
    ctx->last_determinant.is_complex = 0;
    ctx->last_determinant.imag = 0.0;
}

// Solves with one column x (n, stride 1) as the right-hand side, for
// bandcholsol and bandsolpd; several columns go one at a time through work.
void solve_columns(double* x, const double* l, int64_t n, int64_t q, int64_t w, double* work) {
    // A single column is already contiguous and is solved in place; work may be null here.
    if (q == 1) {
        band_cholesky_solve(x, x, l, n, w);
        return;
    }
    for (int64_t j = 0; j < q; ++j) {
        // x is stored by rows, so the elements of column j lie q apart, while band_cholesky_solve
        // needs them adjacent: gather, solve, scatter back.
        for (int64_t i = 0; i < n; ++i) work[i] = x[i * q + j];
        band_cholesky_solve(work, work, l, n, w);
        for (int64_t i = 0; i < n; ++i) x[i * q + j] = work[i];
    }
}

} // namespace

// Builds the lower factor L with a = L L' row by row, each row from its leftmost band element to
// the diagonal. Returns 0, or 1 for a zero pivot and 2 for a negative one; det is written only on
// success, and l is then only partly filled on failure. Example with w = 2 and rows (0, 4), (2,
// 5): L(0,0) = 2, L(1,0) = 2 / 2 = 1, the next pivot is 5 - 1 = 4, so L(1,1) = 2 and the
// determinant is 16.
int band_cholesky(const double* a, int64_t n, int64_t w, double* l, double* det) {
    const int64_t b = w - 1;
    double mant = 1.0, expo = 0.0;
    // Maps matrix indices to compact storage, valid only for i - b <= k <= i. With w = 3, element
    // (4, 3) is row 4, column 1.
    auto L = [&](int64_t i, int64_t k) -> double& { return l[i * w + (k - i + b)]; };
    for (int64_t i = 0; i < n; ++i)
        for (int64_t c = (b - i > 0 ? b - i : 0); c <= b; ++c) {
            // The start value of c keeps j from going negative in the first rows: with b = 2 and i
            // = 1, c starts at 1 and j at 0.
            const int64_t j = i - b + c;
            double x = a[i * w + c];
            // Elements of row i left of i - b are zero and not stored. As j <= i, the same start
            // also stays inside the band of row j.
            for (int64_t k = (i - b > 0 ? i - b : 0); k < j; ++k) {
                const double p = L(i, k) * L(j, k);
                x = x - p;
            }
            if (c < b) {
                // j is less than i here, so L(j, j) was finished in an earlier row.
                L(i, j) = x / L(j, j);
                continue;
            }
            // A NaN pivot passes both tests and carries on into the factor and the determinant.
            if (x == 0.0) return 1;
            if (x < 0.0) return 2;
            // The pivot is the square of L(i, i), so the product of the pivots is the determinant
            // of a, not of L. It is kept as mant times 2 to the expo so that partial products of a
            // long matrix stay in range.
            mant = mant * x;
            // A non-finite mantissa cannot be scaled into range: the
            // determinant is that value.
            if (std::isfinite(mant)) {
                // Each factor of 1/16 is balanced by 4 in the exponent, which leaves mant in
                // [1/16, 1). Pivots 4 and 4 give 0.25 with expo 4, then 0.0625 with expo 8, and
                // 256 * 0.0625 = 16. An infinite mant would never leave this loop.
                while (std::fabs(mant) >= 1.0) {
                    mant = mant * 0.0625;
                    expo = expo + 4.0;
                }
                while (mant != 0.0 && std::fabs(mant) < 0.0625) {
                    mant = mant * 16.0;
                    expo = expo - 4.0;
                }
            }
            L(i, i) = std::sqrt(x);
        }
    *det = std::isfinite(mant) ? std::pow(2.0, expo) * mant : mant;
    return 0;
}

// Solves L L' x = v by two substitutions. x and v may be the same array, as solve_columns uses it:
// v[i] is read before x[i] is written, and the first pass otherwise needs only finished elements
// of x.
void band_cholesky_solve(double* x, const double* v, const double* l, int64_t n, int64_t w) {
    const int64_t b = w - 1;
    auto L = [&](int64_t i, int64_t k) { return l[i * w + (k - i + b)]; };
    for (int64_t i = 0; i < n; ++i) {
        double y = v[i];
        for (int64_t k = i - 1; k >= 0 && k >= i - b; --k) {
            const double p = L(i, k) * x[k];
            y = y - p;
        }
        x[i] = y / L(i, i);
    }
    // Second pass, with L' in place of L: its element (i, k) is L(k, i), so the coefficients come
    // from up to b rows below. x[i] still holds the first pass's result until it is overwritten.
    for (int64_t i = n - 1; i >= 0; --i) {
        double y = x[i];
        for (int64_t k = i + 1; k < n && k <= i + b; ++k) {
            const double p = L(k, i) * x[k];
            y = y - p;
        }
        x[i] = y / L(i, i);
    }
}

// Forward substitution alone, for all q right-hand sides together. x holds them on entry, stored
// by rows, and the solution on return.
void band_lower_solve(double* x, const double* l, int64_t n, int64_t q, int64_t w) {
    const int64_t b = w - 1;
    for (int64_t i = 0; i < n; ++i) {
        double* row = x + i * q;
        for (int64_t k = (i - b > 0 ? i - b : 0); k < i; ++k) {
            const double f = l[i * w + (k - i + b)];
            const double* rk = x + k * q;
            // Subtracting a multiple of a whole solved row handles every right-hand side in one
            // run over adjacent elements.
            for (int64_t j = 0; j < q; ++j) {
                const double p = f * rk[j];
                row[j] = row[j] - p;
            }
        }
        const double d = l[i * w + b];
        for (int64_t j = 0; j < q; ++j) row[j] = row[j] / d;
    }
}

int intrinsic_band(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 2)) return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* a = &stack[top - 1];
    ValueDescriptor* bs = &stack[top];
    if (const int e = real_matrix(ctx, a, true)) return c.fail(e);
    double bv;
    if (type_code(bs) == SCALAR) {
        bv = bs->inl.d;
    } else if (type_code(bs) == MAT) {
        if (bs->rows != 1 || bs->cols != 1) return c.fail(ERR_NOT_SCALAR);
        bv = static_cast<const double*>(bs->data)[0];
        // The count has been copied into bv, so its matrix can go before the work starts.
        value_release(ws, bs);
    } else {
        return c.fail(ERR_TYPE_OR_ARGS);
    }
    // The width counts the diagonal too, and a fraction is cut off: 2.7 subdiagonals give w = 3,
    // while -1 gives 0 and is refused below.
    const int64_t w = truncate_to_int64(bv + 1.0);
    const int64_t n = a->rows, m = a->cols, d = n < m ? n : m;
    // A matrix with fewer columns than subdiagonals has no such band.
    if (w < 1 || w > n || w - 1 > m) return c.fail(ERR_SUBDIAGONALS);
    double* out = alloc_doubles(uint64_t(d) * uint64_t(w));
    if (!out) return c.fail(ERR_NO_MEMORY);
    const auto* src = static_cast<const double*>(a->data);
    for (int64_t i = 0; i < d; ++i)
        for (int64_t col = 0; col < w; ++col) {
            // Compact column col of row i holds matrix column i - w + 1 + col. With w = 3, row 1
            // takes columns -1, 0 and 1, and the first becomes 0. Nothing above the diagonal is
            // read.
            const int64_t j = i - w + 1 + col;
            out[i * w + col] = j >= 0 ? src[i * m + j] : 0.0;
        }
    install(ws, a, out, d, w);
    return top - 1;
}

int intrinsic_bandrv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 1)) return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* bm = &stack[top];
    // A scalar is its own one by one band and stays as it is.
    if (type_code(bm) == SCALAR) return top;
    if (const int e = real_matrix(ctx, bm, true)) return c.fail(e);
    const int64_t n = bm->rows, w = bm->cols;
    if (w > n) return c.fail(ERR_SUBDIAGONALS);
    // At least one element is requested, because calloc may return null for size zero and that
    // would be reported as lack of memory. The zeros it supplies are the elements outside the
    // band.
    double* out = static_cast<double*>(std::calloc(size_t(n > 0 ? n * n : 1), sizeof(double)));
    if (!out) return c.fail(ERR_NO_MEMORY);
    const auto* src = static_cast<const double*>(bm->data);
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = (i - w + 1 > 0 ? i - w + 1 : 0); j <= i; ++j) {
            // Only the lower half is stored, so each value is written to both (i, j) and (j, i)
            // and the result is symmetric. With w = 3, element (4, 3) comes from column 1.
            const double v = src[i * w + (w - 1 - (i - j))];
            out[i * n + j] = v;
            out[j * n + i] = v;
        }
    install(ws, bm, out, n, n);
    return top;
}

int intrinsic_bandchol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 1)) return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* a = &stack[top];
    if (const int e = real_matrix(ctx, a, true)) return c.fail(e);
    const int64_t n = a->rows, w = a->cols;
    double* l = alloc_doubles(uint64_t(n) * uint64_t(w));
    if (!l) return c.fail(ERR_NO_MEMORY);
    zero_corner(l, n, w);
    clear_det_marker(ctx);
    const int st =
        band_cholesky(static_cast<const double*>(a->data), n, w, l, &ctx->last_determinant.real);
    if (st) {
        // The slot has not taken l yet, so it is freed here; the operand still holds its own
        // matrix when the error is raised.
        std::free(l);
        return raise_or_trap_error(ctx, stack, holder, top, a,
                                   st == 1 ? TRAP_BANDCHOL_SINGULAR : TRAP_BANDCHOL_NOT_PD,
                                   st == 1 ? ERR_SINGULAR : ERR_NOT_POSITIVE_DEFINITE);
    }
    install(ws, a, l, n, w);
    return top;
}

// bandcholsol (factor given) and bandsolpd (factored here).
static int band_solve(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top, bool factor_here) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 2)) return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* b = &stack[top - 1];
    ValueDescriptor* a = &stack[top];
    if (const int e = real_matrix(ctx, b, true)) return c.fail(e);
    if (const int e = real_matrix(ctx, a, false)) return c.fail(e);
    if (b->rows != a->rows) return c.fail(ERR_INCOMPATIBLE);
    const int64_t n = a->rows, w = a->cols, q = b->cols;
    if (factor_here) {
        if (n < w) return c.fail(ERR_NOT_COMPACT);
        value_drop_metadata(ws, b);
    }
    // For bandcholsol this is already the factor; for bandsolpd it is the matrix to factor, and l
    // is redirected to the new factor below.
    double* l = static_cast<double*>(a->data);
    double* factor = nullptr;
    if (factor_here) {
        factor = alloc_doubles(uint64_t(n) * uint64_t(w));
        if (!factor) return c.fail(ERR_NO_MEMORY);
        zero_corner(factor, n, w);
        clear_det_marker(ctx);
        const int st = band_cholesky(l, n, w, factor, &ctx->last_determinant.real);
        if (st) {
            std::free(factor);
            // The error is raised with top - 1 as the top of the stack, so the operand above it
            // has to be released first.
            value_release(ws, a);
            return raise_or_trap_error(ctx, stack, holder, top - 1, b,
                                       st == 1 ? TRAP_BANDSOLPD_SINGULAR : TRAP_BANDSOLPD_NOT_PD,
                                       st == 1 ? ERR_SINGULAR : ERR_NOT_POSITIVE_DEFINITE);
        }
        l = factor;
    }
    double* work = q > 1 ? alloc_doubles(uint64_t(n)) : nullptr;
    // The solve overwrites b, so b must own its data first. Either buffer may still be null here,
    // which free accepts.
    if ((q > 1 && !work) || la::make_operand_owned(b)) {
        std::free(work);
        std::free(factor);
        return c.fail(ERR_NO_MEMORY);
    }
    solve_columns(static_cast<double*>(b->data), l, n, q, w, work);
    std::free(work);
    std::free(factor);
    // Released only after the solve, since for bandcholsol l points into this operand's data.
    value_release(ws, a);
    return top - 1;
}

// The operand is taken as a finished factor: no pivot is tested and the last determinant is left
// alone.
int intrinsic_bandcholsol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* holder, int top) {
    return band_solve(ws, ctx, stack, holder, top, false);
}

int intrinsic_bandsolpd(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top) {
    return band_solve(ws, ctx, stack, holder, top, true);
}

int intrinsic_bandltsol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 2)) return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* b = &stack[top - 1];
    ValueDescriptor* l = &stack[top];
    if (const int e = real_matrix(ctx, b, true)) return c.fail(e);
    if (const int e = real_matrix(ctx, l, false)) return c.fail(e);
    if (b->rows != l->rows) return c.fail(ERR_INCOMPATIBLE);
    if (l->cols > l->rows) return c.fail(ERR_NOT_COMPACT);
    if (value_owns_data(b)) value_drop_metadata(ws, b);
    // band_lower_solve writes the solution over b, so b must own its data before the call.
    if (la::make_operand_owned(b)) return c.fail(ERR_NO_MEMORY);
    band_lower_solve(static_cast<double*>(b->data), static_cast<const double*>(l->data), b->rows,
                     b->cols, l->cols);
    value_release(ws, l);
    return top - 1;
}
