// The vector-math functions of the mkl layer: f(n, in, out) over n doubles,
// with in and out the same block or two disjoint ones. Each element is
// computed by the same function whatever n is and wherever it lies in the
// block, so a long block that is split over worker threads gives the very
// bits a short one gives. Domain and range problems show only in the values
// (NaN, +-inf); no status is kept.
#pragma once

#include "mkl.h"

namespace mkl {

// Blocks of at least this many elements are split over the worker threads
// (as many as the BLAS uses); shorter ones run on the calling thread. With
// four threads vdExp of 32768 elements takes half the time of the serial
// loop; at a quarter of that the arena's start-up eats the gain.
constexpr MKL_INT VML_PARALLEL_THRESHOLD = 32768;

// Within 0.52 units in the last place of the exact value: vectorised where
// the processor has AVX2 and FMA, glibc's exp elsewhere.
void vdExp(MKL_INT n, const double* a, double* r);
void vdLn(MKL_INT n, const double* a, double* r);
void vdLog10(MKL_INT n, const double* a, double* r);
void vdSqrt(MKL_INT n, const double* a, double* r);
// r[i] = a[i]^b.
void vdPowx(MKL_INT n, const double* a, double b, double* r);
void vdErf(MKL_INT n, const double* a, double* r);
void vdErfc(MKL_INT n, const double* a, double* r);
// The standard normal distribution function, 0.5 erfc(-x / sqrt 2), which
// keeps its accuracy in both tails.
void vdCdfNorm(MKL_INT n, const double* a, double* r);
// The inverses: erfinv of [-1, 1] (+-inf at the ends, NaN outside), erfcinv
// of [0, 2] (+inf at 0, -inf at 2, NaN outside) and the normal quantile of
// [0, 1] (-inf at 0, +inf at 1, NaN outside).
void vdErfInv(MKL_INT n, const double* a, double* r);
void vdErfcInv(MKL_INT n, const double* a, double* r);
void vdCdfNormInv(MKL_INT n, const double* a, double* r);

} // namespace mkl
