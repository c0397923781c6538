// qr_new(x): the upper triangular (for a wide x, trapezoidal) factor R of
// x = Q R by LAPACK's dgeqrf, with its signs; Q is not formed. A failing
// factorisation is an error (30 for its buffers, 76 for a LAPACK status),
// never the first rows of x passed off as R.

#include <algorithm>
#include <cstdlib>

#include "error_numbers.h"
#include "errors.h"
#include "la_frame.h"
#include "linalg.h"
#include "linalg_handlers.h"
#include "mkl_lapack_qr.h"
#include "negligible_imag.h"

// R of the row-major r x c a in place (zeros below the diagonal): 0, -1
// when a buffer cannot be had, -76 when LAPACK refuses the call, else
// LAPACK's status; a is unchanged on failure.
int qr_factor_dgeqrf(int64_t r, int64_t c, double* a) {
    const uint64_t rc = uint64_t(r) * uint64_t(c);
    const int64_t lwork = 64 * (c > 0 ? c : 1);
    auto* work = static_cast<double*>(std::malloc(size_t(lwork) * sizeof(double)));
    auto* tau = static_cast<double*>(std::malloc(size_t(c > 0 ? c : 1) * sizeof(double)));
    auto* copy = static_cast<double*>(std::malloc(size_t(rc ? rc : 1) * sizeof(double)));
    int status = -1;
    if (work && tau && copy) {
        transpose_real(a, r, c, copy);
        const mkl::MKL_INT m = r, n = c, lda = r > 0 ? r : 1, lw = lwork;
        mkl::MKL_INT info = 0;
        if (mkl::dgeqrf(&m, &n, copy, &lda, tau, work, &lw, &info) != mkl::BLAS_OK)
            status = -76;
        else
            status = int(info);
        if (status == 0) {
            transpose_real(copy, c, r, a);
            for (int64_t i = 1; i < r; ++i)
                for (int64_t j = 0; j < std::min(i, c); ++j) a[i * c + j] = 0.0;
        }
    }
    std::free(work);
    std::free(tau);
    std::free(copy);
    return status;
}

int intrinsic_qr_new(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    auto fail = [&](int number) { return raise_error(ws, stack, holder, top, number); };
    if (la::operands_missing(ctx, top, 1)) return fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top];
    if (la::promote_operand(x)) return fail(ERR_NO_MEMORY);
    if (type_code(x) != MAT) return fail(ERR_NOT_DENSE_MATRIX);
    if (value_is_complex(x) && !drop_negligible_imag(ctx, x)) return fail(ERR_NOT_FOR_COMPLEX);
    if (la::make_operand_owned(x)) return fail(ERR_NO_MEMORY);
    const int64_t r = x->rows, c = x->cols;
    const int st = qr_factor_dgeqrf(r, c, static_cast<double*>(x->data));
    if (st == -1) return fail(ERR_NO_MEMORY);
    if (st != 0) return fail(ERR_INTERNAL_SUPPORT);
    x->rows = std::min(r, c);
    x->count = uint64_t(x->rows) * uint64_t(c);
    return top;
}
