// The distribution side of the random streams beyond the uniform and the
// Gaussian: the discrete generator functions (binomial, negative binomial,
// Poisson, geometric, Bernoulli, hypergeometric) and the gamma variates that
// the negative binomial mixes over, and the continuous laws drawn by
// inversion. Every function draws n numbers from the
// stream and returns a status, 0 for success; a NaN or out-of-range parameter
// gives VSL_ERROR_BADARGS before any number is drawn. No method keeps numbers
// back in the stream, so one call of n draws the numbers of n calls of one.
#pragma once

#include "mkl_vsl.h"

namespace mkl {

constexpr int VSL_RNG_METHOD_BINOMIAL_BTPE = 0;
constexpr int VSL_RNG_METHOD_NEGBINOMIAL_NBAR = 0;
constexpr int VSL_RNG_METHOD_POISSON_PTPE = 0;
constexpr int VSL_RNG_METHOD_POISSON_POISNORM = 1;
constexpr int VSL_RNG_METHOD_GEOMETRIC_ICDF = 0;
constexpr int VSL_RNG_METHOD_BERNOULLI_ICDF = 0;
constexpr int VSL_RNG_METHOD_HYPERGEOMETRIC_H2PE = 0;
constexpr int VSL_RNG_METHOD_GAMMA_GNORM = 0;
constexpr int VSL_RNG_METHOD_GAMMA_GNORM_ACCURATE = 0x40000000;
// Bit 30 of a method: results kept inside the law's support.
constexpr int VSL_RNG_METHOD_ACCURATE_FLAG = 0x40000000;
constexpr int VSL_RNG_METHOD_EXPONENTIAL_ICDF = 0;
constexpr int VSL_RNG_METHOD_EXPONENTIAL_ICDF_ACCURATE = 0x40000000;
constexpr int VSL_RNG_METHOD_WEIBULL_ICDF = 0;
constexpr int VSL_RNG_METHOD_WEIBULL_ICDF_ACCURATE = 0x40000000;
constexpr int VSL_RNG_METHOD_LAPLACE_ICDF = 0;
constexpr int VSL_RNG_METHOD_CAUCHY_ICDF = 0;
constexpr int VSL_RNG_METHOD_GUMBEL_ICDF = 0;
constexpr int VSL_RNG_METHOD_RAYLEIGH_ICDF_ACCURATE = 0x40000000;
constexpr int VSL_RNG_METHOD_BETA_CJA_ACCURATE = 0x40000000;
constexpr int VSL_RNG_METHOD_LOGNORMAL_BOXMULLER2 = 0;
constexpr int VSL_RNG_METHOD_LOGNORMAL_ICDF = 1;
constexpr int VSL_RNG_METHOD_LOGNORMAL_BOXMULLER2_ACCURATE = 0x40000000;
constexpr int VSL_RNG_METHOD_GAUSSIANMV_ICDF = 2;
constexpr int VSL_MATRIX_STORAGE_FULL = 0;

// Successes in ntrial trials of probability p (0 <= p <= 1, ntrial >= 0).
int viRngBinomial(int method, VslStream* stream, int n, int* r, int ntrial, double p);
// Failures before the a-th success (real a > 0, 0 < p < 1).
int viRngNegBinomial(int method, VslStream* stream, int n, int* r, double a, double p);
// Poisson counts of mean lambda > 0.
int viRngPoisson(int method, VslStream* stream, int n, int* r, double lambda);
// Failures before the first success, 0 < p < 1.
int viRngGeometric(int method, VslStream* stream, int n, int* r, double p);
// 1 with probability p (0 <= p <= 1), else 0.
int viRngBernoulli(int method, VslStream* stream, int n, int* r, double p);
// Marked items in a sample of s drawn without replacement from a lot of
// size l holding m marked ones (0 <= s, m <= l).
int viRngHypergeometric(int method, VslStream* stream, int n, int* r, int l, int s, int m);
// Gamma numbers of shape alpha > 0, displacement a and scale beta > 0.
int vdRngGamma(int method, VslStream* stream, int n, double* r, double alpha, double a,
               double beta);
// Exponential numbers a - beta ln(1 - u): displacement a, scale beta > 0.
int vdRngExponential(int method, VslStream* stream, int n, double* r, double a, double beta);
// Weibull numbers a + beta (-ln(1 - u))^(1 / alpha).
int vdRngWeibull(int method, VslStream* stream, int n, double* r, double alpha, double a,
                 double beta);
// Laplace numbers of mean a and scale beta > 0.
int vdRngLaplace(int method, VslStream* stream, int n, double* r, double a, double beta);
// Cauchy numbers a + beta tan(pi (u - 1/2)).
int vdRngCauchy(int method, VslStream* stream, int n, double* r, double a, double beta);
// Gumbel numbers of the minimum type, a + beta ln(-ln(1 - u)).
int vdRngGumbel(int method, VslStream* stream, int n, double* r, double a, double beta);
// Rayleigh numbers a + beta sqrt(-ln(1 - u)): density 2 (x - a) / beta^2
// exp(-(x - a)^2 / beta^2).
int vdRngRayleigh(int method, VslStream* stream, int n, double* r, double a, double beta);
// Beta numbers of shapes p, q > 0 on [a, a + beta].
int vdRngBeta(int method, VslStream* stream, int n, double* r, double p, double q, double a,
              double beta);
// a + beta exp(z), z normal of mean and sigma. The Box-Muller method draws
// its normal numbers in pairs: a call of one uses the first of its pair.
int vdRngLognormal(int method, VslStream* stream, int n, double* r, double mean, double sigma,
                   double a, double beta);
// Integers uniform on a <= x < b (b - a up to 2^32 - 1), without bias.
int viRngUniform(int method, VslStream* stream, int n, int* r, int a, int b);
// n vectors of dimension dimen: a + L z, L the lower triangle of the
// row-major dimen x dimen t (full storage; its upper triangle is not read).
int vdRngGaussianMV(int method, VslStream* stream, int n, double* r, int dimen, int mstorage,
                    const double* a, const double* t);

} // namespace mkl
