// hess(x): the Hessenberg decomposition x = Z H Z' of a square matrix, H in
// x's slot and the orthogonal (unitary) Z above it. Real matrices of up to
// 19 rows are reduced by the own Householder kernels on the row-major data;
// larger real ones go to dgehrd and dorghr, complex ones to zgehrd and
// zunghr.
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "eigen_frame.h"
#include "eigen_handlers.h"
#include "eigen_kernels.h"
#include "error_numbers.h"
#include "linalg.h"
#include "linalg/la_frame.h"
#include "mkl_lapack_schur.h"
#include "negligible_imag.h"

namespace {

using eigen::Call;

// Applies to real data only: 19 rows still use hessenberg_own, 20 go to LAPACK, and complex
// matrices go to LAPACK at any size.
constexpr int64_t OWN_KERNEL_MAX_ROWS = 19;

using la::alloc_doubles;

// Zeroes the elements below the first subdiagonal of the row-major n x n a.
void clear_below_subdiagonal(double* a, int64_t n) {
    // The reductions keep their reflector vectors in these places, so this may run only once the
    // vectors have been used or exist in another copy. For n below 3 there is nothing to clear.
    for (int64_t i = 2; i < n; ++i)
        for (int64_t j = 0; j < i - 1; ++j) a[i * n + j] = 0.0;
}

// A LAPACK routine called after its workspace query; a status of the layer
// or a nonzero info comes back as a negative number or the info.
template <class T, class F> int64_t with_query(F&& call) {
    // With lwork = -1 the routine does no work and only reports the best workspace size in the
    // first element of its work array. The callable is therefore run twice and must pass its three
    // arguments straight on.
    mkl::MKL_INT lwork = -1, info = 0;
    T query{};
    if (call(&query, &lwork, &info) != mkl::BLAS_OK) return -1;
    if (info) return info;
    double size;
    // The size comes back as a floating-point number, for the complex routines in the real part.
    if constexpr (sizeof(T) == sizeof(double))
        size = query;
    else
        size = query.real;
    lwork = mkl::MKL_INT(size);
    auto* work = static_cast<T*>(std::malloc(size_t(lwork > 0 ? lwork : 1) * sizeof(T)));
    if (!work) return ERR_NO_MEMORY;
    const int st = call(work, &lwork, &info);
    std::free(work);
    return st != mkl::BLAS_OK ? -1 : info;
}

// H into x's own data, Z into *z.
int64_t hessenberg_real_lapack(ValueDescriptor* x, double** z) {
    // x stays untouched until the reduction has succeeded, because LAPACK works on the separate
    // copy a. *z is set only on success, so the caller has nothing to release after an error.
    const int64_t n = x->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    double* a = alloc_doubles(nn);
    auto* tau = static_cast<double*>(std::calloc(size_t(n), sizeof(double)));
    if (!a || !tau) {
        std::free(a);
        std::free(tau);
        return ERR_NO_MEMORY;
    }
    // LAPACK expects column-major storage, hence the transposition here and again for both
    // results.
    transpose_real(static_cast<const double*>(x->data), n, n, a);
    // The range 1..n covers the whole matrix, as no balancing has been done.
    const mkl::MKL_INT order = n, one = 1;
    int64_t r = with_query<double>([&](double* work, mkl::MKL_INT* lwork, mkl::MKL_INT* info) {
        return mkl::dgehrd(&order, &one, &order, a, &order, tau, work, lwork, info);
    });
    if (!r && la::make_operand_owned(x)) r = ERR_NO_MEMORY;
    if (!r) {
        // H has to be taken out before the next call, since dorghr overwrites a with the
        // orthogonal matrix. Clearing x is harmless because the reflector vectors it needs are
        // still in a.
        transpose_real(a, n, n, static_cast<double*>(x->data));
        clear_below_subdiagonal(static_cast<double*>(x->data), n);
        r = with_query<double>([&](double* work, mkl::MKL_INT* lwork, mkl::MKL_INT* info) {
            return mkl::dorghr(&order, &one, &order, a, &order, tau, work, lwork, info);
        });
    }
    std::free(tau);
    if (!r && !(*z = alloc_doubles(nn))) r = ERR_NO_MEMORY;
    if (!r) transpose_real(a, n, n, *z);
    std::free(a);
    return r;
}

int64_t hessenberg_complex_lapack(ValueDescriptor* x, double** z) {
    const int64_t n = x->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    double* a = alloc_doubles(2 * nn);
    double* tau = alloc_doubles(2 * uint64_t(n));
    if (!a || !tau) {
        std::free(a);
        std::free(tau);
        return ERR_NO_MEMORY;
    }
    const auto* xd = static_cast<const double*>(x->data);
    // x holds all real parts followed, nn elements later, by all imaginary parts, whereas LAPACK
    // wants each pair side by side.
    complex_split_to_interleaved('T', xd, xd + nn, a, n, n);
    auto* za = reinterpret_cast<mkl::MKL_Complex16*>(a);
    auto* ztau = reinterpret_cast<mkl::MKL_Complex16*>(tau);
    const mkl::MKL_INT order = n, one = 1;
    using Z16 = mkl::MKL_Complex16;
    int64_t r = with_query<Z16>([&](Z16* work, mkl::MKL_INT* lwork, mkl::MKL_INT* info) {
        return mkl::zgehrd(&order, &one, &order, za, &order, ztau, work, lwork, info);
    });
    if (!r && la::make_operand_owned(x)) r = ERR_NO_MEMORY;
    if (!r) {
        // The pointer is fetched only after make_operand_owned, as xd was read before that call.
        auto* h = static_cast<double*>(x->data);
        complex_interleaved_to_split('T', h, a, n, n);
        clear_below_subdiagonal(h, n);
        // The imaginary plane carries reflector data too and is cleared separately.
        clear_below_subdiagonal(h + nn, n);
        r = with_query<Z16>([&](Z16* work, mkl::MKL_INT* lwork, mkl::MKL_INT* info) {
            return mkl::zunghr(&order, &one, &order, za, &order, ztau, work, lwork, info);
        });
    }
    std::free(tau);
    if (!r && !(*z = alloc_doubles(2 * nn))) r = ERR_NO_MEMORY;
    if (!r) complex_interleaved_to_split('T', *z, a, n, n);
    std::free(a);
    return r;
}

int64_t hessenberg_own(ValueDescriptor* x, double** z) {
    // The kernels reduce the matrix in place, so x must own its data before anything is written.
    if (la::make_operand_owned(x)) return ERR_NO_MEMORY;
    const int64_t n = x->rows;
    *z = alloc_doubles(uint64_t(n) * uint64_t(n));
    double* ort = alloc_doubles(uint64_t(n));
    if (!*z || !ort) {
        // Either pointer may be null here, which free accepts. Resetting *z keeps the caller from
        // seeing a released block.
        std::free(*z);
        std::free(ort);
        *z = nullptr;
        return ERR_NO_MEMORY;
    }
    auto* a = static_cast<double*>(x->data);
    hessenberg_reduce_real(n, 1, n, a, ort);
    // Needs the vectors still stored below the subdiagonal of a and their leading elements in ort,
    // so the clearing has to wait until after it. With n = 1 or 2 neither kernel has a step to do:
    // H equals x and Z is the identity.
    hessenberg_accumulate_real(n, 1, n, a, ort, *z);
    std::free(ort);
    clear_below_subdiagonal(a, n);
    return 0;
}

} // namespace

int intrinsic_hess(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 1)) return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* x = c.x();
    if (x->type & tw::TARGET) return c.fail(ERR_BAD_EXPRESSION);
    if (!c.room(1)) return c.fail(ERR_EXEC_STACK_TOO_DEEP);
    // A scalar is handled as a 1 x 1 matrix: 5 gives H = 5 and Z = 1.
    if (type_code(x) == SCALAR) {
        if (la::promote_operand(x)) return c.fail(ERR_NO_MEMORY);
    } else {
        if (x->type & tw::EMPTY) return c.fail(ERR_EMPTY_MATRIX);
        if (type_code(x) != MAT) return c.fail(ERR_TYPE_OR_ARGS);
        if (x->rows != x->cols) return c.fail(ERR_NOT_SQUARE);
        value_drop_metadata(ws, x);
    }
    // Complex data whose imaginary part is dropped as negligible continues on the real path, and Z
    // is then real as well.
    const bool complex = value_is_complex(x) && !drop_negligible_imag(ctx, x);
    double* z = nullptr;
    int64_t r;
    if (complex)
        r = hessenberg_complex_lapack(x, &z);
    else if (x->rows > OWN_KERNEL_MAX_ROWS)
        r = hessenberg_real_lapack(x, &z);
    else
        r = hessenberg_own(x, &z);
    // Negative results, from the LAPACK layer or a bad argument, become one internal error, while
    // other nonzero values already are error numbers.
    if (r) return c.fail(r < 0 ? ERR_INTERNAL_SUPPORT : int(r));
    *c.above() = *x;
    // The slot above starts as a copy of x's descriptor and then receives z as its data, so z is
    // not freed here. The stack grows by one, with H below Z.
    eigen::place_matrix(c.above(), z, x->rows, x->rows, complex);
    return top + 1;
}
