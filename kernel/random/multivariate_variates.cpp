// rndmvn, rndmvt and rndwishart: multivariate normal and t vectors and
// Wishart matrices from a covariance factored once per call by Cholesky.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "codeword.h"
#include "error_numbers.h"
#include "mkl_lapack_chol.h"
#include "mkl_vsl_variates.h"
#include "opcodes.h"
#include "random/random_intrinsics.h"
#include "random/variate_frame.h"

namespace {

constexpr int kGamma = mkl::VSL_RNG_METHOD_GAMMA_GNORM_ACCURATE;

// A square real covariance: its order, else 0.
int64_t covariance_order(const ValueDescriptor* cov) {
    if (type_code(cov) != MAT || cov->rows != cov->cols || cov->rows < 1 || !cov->data ||
        cov->count < uint64_t(cov->rows) * uint64_t(cov->cols))
        return 0;
    return cov->rows;
}

// A private copy of the d x d covariance factored by dpotrf with uplo on
// the row-major storage: 0, ERR_NO_MEMORY, or not_pd when the covariance is
// not positive definite (or too large for the library's counts).
int factor_covariance(const ValueDescriptor* cov, int64_t d, const char* uplo, int not_pd,
                      double** out) {
    *out = nullptr;
    if (d > INT_MAX / d) return not_pd;
    double* t = static_cast<double*>(malloc(size_t(d * d) * sizeof(double)));
    if (!t) return ERR_NO_MEMORY;
    memcpy(t, cov->data, size_t(d * d) * sizeof(double));
    const mkl::MKL_INT n = d;
    mkl::MKL_INT info = 0;
    if (mkl::dpotrf(uplo, &n, t, &n, &info) != mkl::BLAS_OK || info != 0) {
        free(t);
        return not_pd;
    }
    *out = t;
    return 0;
}

// The marker, the flags of the three fixed arguments and the count of
// rows or matrices.
int begin(ExecContext* ctx, ValueDescriptor* stack, int top, Opcode opcode, VariateCall* call,
          uint64_t* count) {
    if (!find_variate_marker(ctx, stack, top, 3, uint32_t(opcode), call)) return ERR_BAD_EXPRESSION;
    for (int i = 1; i <= 3; ++i)
        if (stack[call->marker + i].type & tw::TARGET) return ERR_BAD_EXPRESSION;
    if (value_get_seed(&stack[call->marker + 1], count)) return ERR_ROWS_NOT_POSITIVE;
    return 0;
}

struct Normals {
    const double* mean;
    const double* factor; // lower triangle row by row
    int d;
    int vectors;
    double df; // rndmvt only
};

int draw_mvn(mkl::VslStream* s, int, double* out, const void* params) {
    const auto* p = static_cast<const Normals*>(params);
    return mkl::vdRngGaussianMV(mkl::VSL_RNG_METHOD_GAUSSIANMV_ICDF, s, p->vectors, out, p->d,
                                mkl::VSL_MATRIX_STORAGE_FULL, p->mean, p->factor);
}

// The chi-square values of all rows first, then the normal vectors, each
// row divided by the square root of its chi-square over df.
int draw_mvt(mkl::VslStream* s, int, double* out, const void* params) {
    const auto* p = static_cast<const Normals*>(params);
    double* g = static_cast<double*>(malloc((size_t(p->vectors) + 1) * sizeof(double)));
    if (!g) return mkl::VSL_ERROR_MEM_FAILURE;
    int st = mkl::vdRngGamma(kGamma, s, p->vectors, g, p->df * 0.5, 0.0, 2.0);
    if (!st)
        st = mkl::vdRngGaussianMV(mkl::VSL_RNG_METHOD_GAUSSIANMV_ICDF, s, p->vectors, out, p->d,
                                  mkl::VSL_MATRIX_STORAGE_FULL, p->mean, p->factor);
    for (int64_t i = 0; i < p->vectors && !st; ++i) {
        const double scale = std::sqrt(g[i] / p->df);
        for (int64_t j = 0; j < p->d; ++j) out[i * p->d + j] /= scale;
    }
    free(g);
    return st;
}

struct Wishart {
    const double* upper; // U with cov = U^T U, zero below the diagonal
    int d;
    int matrices;
    uint64_t f; // degrees of freedom, truncated
};

// For each matrix: d chi-square values of f, f - 1, ... degrees of freedom
// and d (d - 1) / 2 normals form the Bartlett factor B; the matrix is
// U^T B B^T U, built as T = B^T U and T^T T.
int draw_wishart(mkl::VslStream* s, int, double* out, const void* params) {
    const auto* p = static_cast<const Wishart*>(params);
    const int64_t d = p->d, m = d * (d - 1) / 2, dd = d * d;
    double* c = static_cast<double*>(malloc(size_t(d + m + 2 * dd) * sizeof(double)));
    if (!c) return mkl::VSL_ERROR_MEM_FAILURE;
    double* z = c + d;
    double* b = z + m;
    double* t = b + dd;
    int st = 0;
    for (int64_t k = 0; k < p->matrices && !st; ++k) {
        for (int64_t j = 0; j < d && !st; ++j)
            st = mkl::vdRngGamma(kGamma, s, 1, &c[j], double(p->f - uint64_t(j)) * 0.5, 0.0, 2.0);
        if (!st) st = mkl::vdRngGaussian(mkl::VSL_RNG_METHOD_GAUSSIAN_ICDF, s, int(m), z, 0.0, 1.0);
        if (st) break;
        memset(b, 0, size_t(dd) * sizeof(double));
        for (int64_t i = 0, next = 0; i < d; ++i) {
            for (int64_t j = 0; j < i; ++j) b[i * d + j] = z[next++];
            b[i * d + i] = std::sqrt(c[i]);
        }
        for (int64_t i = 0; i < d; ++i)
            for (int64_t j = 0; j < d; ++j) {
                double sum = 0;
                for (int64_t q = 0; q < d; ++q) sum += b[q * d + i] * p->upper[q * d + j];
                t[i * d + j] = sum;
            }
        double* w = out + k * dd;
        for (int64_t i = 0; i < d; ++i)
            for (int64_t j = 0; j < d; ++j) {
                double sum = 0;
                for (int64_t q = 0; q < d; ++q) sum += t[q * d + i] * t[q * d + j];
                w[i * d + j] = sum;
            }
    }
    free(c);
    return st;
}

// Draws beyond the generators' 32-bit counts are refused as too large.
bool fits_counts(uint64_t vectors, int64_t d) {
    return vectors <= uint64_t(INT_MAX) &&
           uint64_t(d) <= uint64_t(INT_MAX) / (vectors ? vectors : 1) / uint64_t(d);
}

} // namespace

int intrinsic_rndmvn(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    VariateCall call;
    uint64_t rows;
    if (int err = begin(ctx, stack, top, Opcode::RNDMVN, &call, &rows))
        return raise_error(ws, stack, hash, top, err);
    const ValueDescriptor* mean = &stack[call.marker + 2];
    const ValueDescriptor* cov = &stack[call.marker + 3];
    if (type_code(mean) != SCALAR && type_code(mean) != MAT)
        return raise_error(ws, stack, hash, top, ERR_MEAN_VECTOR_TYPE);
    const int64_t d = covariance_order(cov);
    if (!d) return raise_error(ws, stack, hash, top, ERR_COV_NOT_POSITIVE_DEFINITE);
    const double* mean_data = &mean->inl.d;
    if (type_code(mean) == SCALAR ? d != 1
                                  : mean->rows != d || mean->count != uint64_t(d) || !mean->data)
        return raise_error(ws, stack, hash, top, ERR_MEAN_VECTOR_DIMENSIONS);
    if (type_code(mean) == MAT) mean_data = static_cast<const double*>(mean->data);
    if (!fits_counts(rows, d)) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    double* factor;
    if (int err = factor_covariance(cov, d, "U", ERR_COV_NOT_POSITIVE_DEFINITE, &factor))
        return raise_error(ws, stack, hash, top, err);
    // The mean is copied: the frame releases the operands before it returns.
    double* mean_copy = static_cast<double*>(malloc(size_t(d) * sizeof(double)));
    if (!mean_copy) {
        free(factor);
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    memcpy(mean_copy, mean_data, size_t(d) * sizeof(double));
    const Normals params{mean_copy, factor, int(d), int(rows), 0.0};
    const int result =
        run_variate_shape(ws, stack, hash, top, call, rows, uint64_t(d), draw_mvn, &params);
    free(mean_copy);
    free(factor);
    return result;
}

int intrinsic_rndmvt(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    VariateCall call;
    uint64_t rows;
    if (int err = begin(ctx, stack, top, Opcode::RNDMVT, &call, &rows))
        return raise_error(ws, stack, hash, top, err);
    const ValueDescriptor* cov = &stack[call.marker + 2];
    const ValueDescriptor* dfv = &stack[call.marker + 3];
    double df;
    if (type_code(dfv) == SCALAR)
        df = dfv->inl.d;
    else if (type_code(dfv) == MAT && dfv->count >= 1 && dfv->data)
        df = static_cast<const double*>(dfv->data)[0];
    else
        return raise_error(ws, stack, hash, top, ERR_FOURTH_INPUT_TYPE);
    const int64_t d = covariance_order(cov);
    if (!d) return raise_error(ws, stack, hash, top, ERR_COV_NOT_POSITIVE_DEFINITE);
    if (!fits_counts(rows, d)) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    double* factor;
    if (int err = factor_covariance(cov, d, "U", ERR_COV_NOT_POSITIVE_DEFINITE, &factor))
        return raise_error(ws, stack, hash, top, err);
    double* zero_mean = static_cast<double*>(calloc(size_t(d), sizeof(double)));
    if (!zero_mean) {
        free(factor);
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    const Normals params{zero_mean, factor, int(d), int(rows), df};
    const int result =
        run_variate_shape(ws, stack, hash, top, call, rows, uint64_t(d), draw_mvt, &params);
    free(zero_mean);
    free(factor);
    return result;
}

int intrinsic_rndwishart(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top) {
    VariateCall call;
    uint64_t matrices;
    if (int err = begin(ctx, stack, top, Opcode::RNDWISHART, &call, &matrices))
        return raise_error(ws, stack, hash, top, err);
    const ValueDescriptor* cov = &stack[call.marker + 2];
    const ValueDescriptor* dfv = &stack[call.marker + 3];
    double df;
    if (type_code(dfv) == SCALAR) {
        df = dfv->inl.d;
    } else if (type_code(dfv) == MAT) {
        if (dfv->count != 1 || !dfv->data || static_cast<const double*>(dfv->data)[0] < 0)
            return raise_error(ws, stack, hash, top, ERR_DF_NOT_POSITIVE_SCALAR);
        df = static_cast<const double*>(dfv->data)[0];
    } else {
        return raise_error(ws, stack, hash, top, ERR_MEAN_VECTOR_TYPE);
    }
    const int64_t d = covariance_order(cov);
    if (!d) return raise_error(ws, stack, hash, top, ERR_WISHART_COV_NOT_PD);
    if (double(d) > df || !(df >= 0)) {
        intrinsic_errorf(ws, "df = %g; rows of cov = %zd\n", df, size_t(d));
        return raise_error(ws, stack, hash, top, ERR_DF_NOT_ABOVE_ROWS);
    }
    if (!fits_counts(matrices * uint64_t(d), d))
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    double* upper;
    if (int err = factor_covariance(cov, d, "L", ERR_WISHART_COV_NOT_PD, &upper))
        return raise_error(ws, stack, hash, top, err);
    for (int64_t i = 1; i < d; ++i)
        for (int64_t j = 0; j < i; ++j) upper[i * d + j] = 0.0;
    const Wishart params{upper, int(d), int(matrices), uint64_t(df < 1.8e19 ? df : 1.8e19)};
    const int result = run_variate_shape(ws, stack, hash, top, call, matrices * uint64_t(d),
                                         uint64_t(d), draw_wishart, &params);
    free(upper);
    return result;
}
