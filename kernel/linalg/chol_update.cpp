// cholup and choldn: a Cholesky factor R (R'R = A, upper triangle) updated
// or downdated by the rows of X with plane rotations, in the order of
// LINPACK's dchud and dchdd, so that R'R becomes A + X'X or A - X'X; and
// cholsol: A x = b from the factor of A. The factor's elements below the
// diagonal pass through the update unchanged.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "error_numbers.h"
#include "errors.h"
#include "la_frame.h"
#include "linalg.h"
#include "linalg_handlers.h"
#include "moment_routines.h"
#include "negligible_imag.h"
#include "vector_kernels.h"

namespace {

// The two update intrinsics share one frame, which checks the operands, obtains a factor buffer it
// may overwrite and passes it to a kernel with a work array of 2n doubles, half cosines and half
// sines. The updating kernel rotates each row of X into the factor column by column; the
// downdating kernel first solves a triangular system to learn whether the row can be removed at
// all. cholsol mirrors the upper triangle and runs two substitutions per right-hand side. On
// success the result is left in the first operand's slot, the second operand is released and top -
// 1 is returned.
constexpr uint32_t TRAP_DOWNDATE = 60;

struct Call : la::Frame {
    ValueDescriptor* first() const { return &stack[top - 1]; }
    ValueDescriptor* second() const { return &stack[top]; }
};

// The common operand checks: 0 or the error number.
int check_two(const Call& c) {
    ValueDescriptor* f = c.first();
    if (type_code(f) != SCALAR && (f->type & tw::TARGET)) return ERR_BAD_EXPRESSION;
    // Promotion comes before the MAT test, so an operand that promotion turns into a matrix passes
    // it.
    if (la::promote_operand(f) || la::promote_operand(c.second())) return ERR_NO_MEMORY;
    if (type_code(f) != MAT || type_code(c.second()) != MAT) return ERR_TYPE_OR_ARGS;
    return 0;
}

} // namespace

// Finds c and s that rotate (a, b) into (r, 0) and stores r in a. For a = 3, b = 4: sigma = 7, r =
// 5, c = 0.6, s = 0.8.
void givens_generate(double* a, double* c, double* s, double b) {
    // With both zero, sigma would be 0 and the divisions below 0/0; the identity rotation is
    // returned instead.
    if (*a == 0.0 && b == 0.0) {
        *c = 1.0;
        *s = 0.0;
        return;
    }
    // Dividing by sigma first keeps the squares from overflowing or underflowing for extreme a and
    // b.
    const double sigma = std::fabs(*a) + std::fabs(b);
    const double p = *a / sigma, q = b / sigma;
    double r = sigma * std::sqrt(p * p + q * q);
    // r takes the sign of the larger of a and b in magnitude, b on a tie, so a diagonal element of
    // R can become negative: a = -4, b = 3 gives r = -5. R'R is not affected.
    const double ref = std::fabs(b) < std::fabs(*a) ? *a : b;
    if (!(ref > 0.0)) r = -r;
    *c = *a / r;
    *s = b / r;
    *a = r;
}

void chol_update_kernel(double* r, const double* x, double* c, double* s, int64_t n, int64_t k) {
    transpose_square_inplace(r, n);
    // After the transpose column j of R is row j of the buffer: R(i, j) at
    // r[j n + i].
    for (int64_t row = 0; row < k && n >= 1; ++row) {
        const double* xr = x + row * n;
        // Column j first goes through the rotations made by columns 0 to j - 1 of this row, then
        // makes its own, which clears what is left of x[j] against the diagonal. The columns must
        // therefore run in ascending order. For R = [3] and x = [4] the result is [5], as 9 + 16 =
        // 25.
        for (int64_t j = 0; j < n; ++j) {
            double* col = r + j * n;
            double xi = xr[j];
            for (int64_t i = 0; i < j; ++i) {
                const double t = c[i] * col[i] + s[i] * xi;
                // Needs the old col[i], hence the temporary t.
                xi = c[i] * xi - s[i] * col[i];
                col[i] = t;
            }
            givens_generate(&col[j], &c[j], &s[j], xi);
        }
    }
    transpose_square_inplace(r, n);
}

// Returns 1, or -1 as soon as a row cannot be removed. After -1, r is still transposed and earlier
// rows are already taken out, so its contents are no longer a usable factor.
int chol_downdate_kernel(double* r, const double* x, double* c, double* s, int64_t n, int64_t k) {
    transpose_square_inplace(r, n);
    for (int64_t row = 0; row < k; ++row) {
        const double* xr = x + row * n;
        // Forward substitution for R's = x', with s as the solution.
        if (n >= 1) s[0] = xr[0] / r[0];
        for (int64_t j = 1; j < n; ++j) {
            const double d = vector_dot(j, r + j * n, 1, s, 1);
            s[j] = (xr[j] - d) / r[j * n + j];
        }
        const double nu = vector_norm2(n, s, 1);
        // A - x'x is positive definite only while the norm of s is below 1; this also keeps the
        // root below real and alpha above 0, so sigma is never 0.
        if (nu >= 1.0) return -1;
        double alpha = std::sqrt(1.0 - nu * nu);
        // The rotations are built from the last element up, each folding s[i] into alpha. For R =
        // [5], x = [4]: s = 0.8, alpha = 0.6, which gives c = 0.6, s = 0.8 and a new element 0.6 *
        // 5 = 3, as 25 - 16 = 9.
        for (int64_t i = n - 1; i >= 0; --i) {
            const double sigma = std::fabs(s[i]) + alpha;
            const double p = alpha / sigma, q = s[i] / sigma;
            const double tau = std::sqrt(p * p + q * q);
            c[i] = p / tau;
            s[i] = q / tau;
            alpha = sigma * tau;
        }
        for (int64_t j = 0; j < n; ++j) {
            double* col = r + j * n;
            double xi = 0.0;
            // Runs from the diagonal upwards, the order in which the rotations were made; xi
            // starts at 0 and gathers the removed row's element.
            for (int64_t i = j; i >= 0; --i) {
                const double t = c[i] * xi + s[i] * col[i];
                col[i] = c[i] * col[i] - s[i] * xi;
                xi = t;
            }
        }
    }
    transpose_square_inplace(r, n);
    return 1;
}

// The shared frame of cholup (update true) and choldn.
static int chol_change(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top, bool update) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 2)) return c.fail(ERR_BAD_EXPRESSION);
    if (const int e = check_two(c)) return c.fail(e);
    ValueDescriptor* f = c.first();
    ValueDescriptor* x = c.second();
    if (f->rows != f->cols) return c.fail(ERR_NOT_SQUARE);
    // cholup takes a 1x1 zero as the start of a new factor: the order then comes from the columns
    // of X, and a zero matrix of that order replaces it.
    const bool fresh = update && f->rows == 1 && static_cast<const double*>(f->data)[0] == 0.0;
    int64_t n = f->rows, k = 0;
    if (fresh) {
        n = x->cols;
        k = x->rows;
    } else if (x->cols == n) {
        // A column of n elements counts as one row; its elements are contiguous either way. A
        // square X meets the test above first and is read by rows.
        k = x->rows;
    } else if (x->cols == 1 && x->rows == n) {
        k = 1;
    } else {
        return c.fail(ERR_INCOMPATIBLE);
    }
    if (value_is_complex(f) && !drop_negligible_imag(ctx, f)) return c.fail(ERR_COMPLEX);
    if (value_is_complex(x) && !drop_negligible_imag(ctx, x)) return c.fail(ERR_COMPLEX);
    value_drop_metadata(ws, f);
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    // At least one element pair is requested, since malloc(0) may return null, which would be
    // reported as lack of memory.
    double* work = static_cast<double*>(std::malloc(size_t(2 * (n > 0 ? n : 1)) * sizeof(double)));
    if (!work) return c.fail(ERR_NO_MEMORY);
    if (fresh) {
        auto* z = static_cast<double*>(std::calloc(size_t(nn ? nn : 1), sizeof(double)));
        if (!z) {
            std::free(work);
            return c.fail(ERR_NO_MEMORY);
        }
        // The old data are freed only after calloc has succeeded.
        value_free_data(ws, f, 0);
        f->data = z;
        f->type &= ~tw::NOT_OWNED;
    } else if (la::make_operand_owned(f)) {
        std::free(work);
        return c.fail(ERR_NO_MEMORY);
    }
    auto* r = static_cast<double*>(f->data);
    const auto* xd = static_cast<const double*>(x->data);
    int st = 1;
    if (update)
        chol_update_kernel(r, xd, work, work + n, n, k);
    else
        st = chol_downdate_kernel(r, xd, work, work + n, n, k);
    std::free(work);
    value_release(ws, x);
    // X is already released, so the error is raised with the factor's slot as the top.
    if (st < 0)
        return raise_or_trap_error(ctx, stack, holder, top - 1, f, TRAP_DOWNDATE,
                                   ERR_DOWNDATE_FAILED);
    // Matters for a fresh start, where the descriptor still has the 1x1 shape.
    f->rows = n;
    f->cols = n;
    f->count = nn;
    return top - 1;
}

int intrinsic_cholup(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    return chol_change(ws, ctx, stack, holder, top, true);
}

int intrinsic_choldn(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    return chol_change(ws, ctx, stack, holder, top, false);
}

// Solves R'y = x, then R x = y, in place. Both passes walk rows of m, so m must hold R' below the
// diagonal as well as R above it. For m = [2], x = [8]: 8 / 2 = 4, then 4 / 2 = 2.
void chol_solve_kernel(double* x, const double* m, int64_t n) {
    if (n < 1) return;
    x[0] = x[0] / m[0];
    for (int64_t i = 1; i < n; ++i) {
        double v = x[i];
        for (int64_t j = 0; j < i; ++j) {
            const double p = m[i * n + j] * x[j];
            v = v - p;
        }
        x[i] = v / m[i * n + i];
    }
    x[n - 1] = x[n - 1] / m[(n - 1) * n + (n - 1)];
    for (int64_t i = n - 2; i >= 0; --i) {
        double v = x[i];
        for (int64_t j = n - 1; j > i; --j) {
            const double p = x[j] * m[i * n + j];
            v = v - p;
        }
        x[i] = v / m[i * n + i];
    }
}

int intrinsic_cholsol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 2)) return c.fail(ERR_BAD_EXPRESSION);
    if (const int e = check_two(c)) return c.fail(e);
    ValueDescriptor* b = c.first();
    ValueDescriptor* f = c.second();
    if (f->rows != f->cols) return c.fail(ERR_NOT_SQUARE);
    if (f->rows != b->rows) return c.fail(ERR_INCOMPATIBLE);
    if (value_is_complex(b) && !drop_negligible_imag(ctx, b)) return c.fail(ERR_COMPLEX);
    if (value_is_complex(f) && !drop_negligible_imag(ctx, f)) return c.fail(ERR_COMPLEX);
    value_drop_metadata(ws, b);
    value_drop_metadata(ws, f);
    const int64_t n = f->rows, k = b->cols;
    // The mirroring below overwrites the lower triangle, so it needs an owned buffer.
    if (la::make_operand_owned(f)) return c.fail(ERR_NO_MEMORY);
    auto* m = static_cast<double*>(f->data);
    symmetrize_from_upper(m, n);
    double* work = nullptr;
    if (k > 1) {
        work = static_cast<double*>(std::malloc(size_t(n > 0 ? n : 1) * sizeof(double)));
        if (!work) return c.fail(ERR_NO_MEMORY);
    }
    if (la::make_operand_owned(b)) {
        std::free(work);
        return c.fail(ERR_NO_MEMORY);
    }
    auto* x = static_cast<double*>(b->data);
    if (k == 1) {
        chol_solve_kernel(x, m, n);
    } else {
        for (int64_t col = 0; col < k; ++col) {
            // Right-hand sides are columns of a row-major matrix, k elements apart; the kernel
            // wants them contiguous, so each is gathered and scattered back. A single column
            // already is contiguous and needs no work array.
            for (int64_t i = 0; i < n; ++i) work[i] = x[i * k + col];
            chol_solve_kernel(work, m, n);
            for (int64_t i = 0; i < n; ++i) x[i * k + col] = work[i];
        }
    }
    std::free(work);
    value_release(ws, f);
    return top - 1;
}
