// The random-stream side of the numeric-library layer: streams of basic
// generators (each written from its published algorithm), their service calls
// (create, save, load, size, skip-ahead, delete) and the uniform and Gaussian
// generator functions. Status 0 is success; the negative statuses below are
// the ones callers tell apart.
#pragma once

#include <cstdint>

namespace mkl {

struct VslStream;
using VSLStreamStatePtr = VslStream*;

// Basic generator codes; the two families add their member number N.
constexpr int VSL_BRNG_MRG32K3A = 0x300000;
constexpr int VSL_BRNG_WH = 0x500000; // + N, N = 0 .. 272
constexpr int VSL_BRNG_SOBOL = 0x600000;
constexpr int VSL_BRNG_NIEDERR = 0x700000;
constexpr int VSL_BRNG_MT19937 = 0x800000;
constexpr int VSL_BRNG_MT2203 = 0x900000; // + N, N = 0 .. 6023
constexpr int VSL_BRNG_SFMT19937 = 0xD00000;

constexpr int VSL_STATUS_OK = 0;
constexpr int VSL_ERROR_BADARGS = -3;
constexpr int VSL_ERROR_MEM_FAILURE = -4;
constexpr int VSL_ERROR_NULL_PTR = -5;
constexpr int VSL_RNG_ERROR_INVALID_BRNG_INDEX = -1000;
constexpr int VSL_RNG_ERROR_SKIPAHEAD_UNSUPPORTED = -1003;
constexpr int VSL_RNG_ERROR_QRNG_PERIOD_ELAPSED = -1012;
constexpr int VSL_RNG_ERROR_BAD_MEM_FORMAT = -1103;
constexpr int VSL_RNG_ERROR_NO_NUMBERS = -1121;
constexpr int VSL_RNG_ERROR_BAD_N = -1130; // a negative count of numbers or skips

constexpr int VSL_RNG_METHOD_UNIFORM_STD = 0;
constexpr int VSL_RNG_METHOD_UNIFORM_STD_ACCURATE = 0x40000000;
constexpr int VSL_RNG_METHOD_GAUSSIAN_BOXMULLER = 0;
constexpr int VSL_RNG_METHOD_GAUSSIAN_BOXMULLER2 = 1;
constexpr int VSL_RNG_METHOD_GAUSSIAN_ICDF = 2;

// A new stream of the generator brng; seed is the generator's 32-bit seed
// (the number of dimensions for the quasi-random sequences).
int vslNewStream(VSLStreamStatePtr* stream, int brng, uint32_t seed);
// Deletes *stream and sets it to null; null is refused.
int vslDeleteStream(VSLStreamStatePtr* stream);
// Bytes that vslSaveStreamM writes for the stream: a constant of its generator.
int vslGetStreamSize(const VslStream* stream);
// Writes vslGetStreamSize(stream) bytes.
int vslSaveStreamM(const VslStream* stream, char* memptr);
// A new stream from saved bytes, reading at most length bytes: a vector
// shorter than the size of the generator its header names is refused.
int vslLoadStreamM(VSLStreamStatePtr* stream, const char* memptr, int64_t length);
// Advances the stream by nskip numbers (for the quasi-random sequences, by
// nskip single coordinates); a negative count is refused.
int vslSkipAheadStream(VslStream* stream, long long nskip);
// The generator code of a stream.
int vslGetStreamBrng(const VslStream* stream);

// n 32-bit words of the generator's own output.
int viRngUniformBits32(int method, VslStream* stream, int n, uint32_t* r);
// n uniform numbers on [a, b).
int vdRngUniform(int method, VslStream* stream, int n, double* r, double a, double b);
// n normal numbers of mean a and standard deviation sigma.
int vdRngGaussian(int method, VslStream* stream, int n, double* r, double a, double sigma);

} // namespace mkl
