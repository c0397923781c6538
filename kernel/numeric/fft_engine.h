// The engine's prime factor FFT over the split complex layout (all real
// parts, then all imaginary parts), with the padding helpers of the FFT
// intrinsics. Forward transforms carry the factor 1/n, inverse ones none.
#pragma once

#include <cstdint>

#include "conc.h"
#include "value.h"
#include "workspace.h"

// Transforms count rows of n complex elements in place (row r element k:
// real part at r*n + k, imaginary part at count*n + r*n + k). With real set,
// the row stride is n + 1 and each row is a real sequence of 2n samples:
// forward, the time-domain pairs x(2j) + i x(2j+1) in elements 0 .. n-1 become
// the spectral values X(0) .. X(n); inverse, the reverse. n must be
// 2^a 3^b 5^c 7^d with d at most 1. 0, or 2 when a work table cannot be had.
int fft_rows(double* data, uint64_t count, uint64_t n, int forward, int real);

// The transform of one vector of n complex elements, its real parts at sr
// and imaginary ones at si, into the split block out of 2n words, where its
// length has a road that reads the source once and leaves it as it is (a
// long row: no copy into out first). 1 when done, 0 when the length has no
// such road (out untouched), 2 when a work table cannot be had.
int fft_vector_from(const double* sr, const double* si, double* out, uint64_t n, int forward);

// 1 when the engine accepts length n as it stands after padding: n <= 10, or
// n whose part left after dividing out 2, 3 and 5 is 1 or 7.
bool fft_is_smooth(uint64_t n);
// The padded length: the smallest power of two >= n (smooth = 0; 1 for
// n <= 1), or the smallest smooth length >= n (smooth = 1).
uint64_t fft_padded_length(uint64_t n, int smooth);

// Makes the MAT in slot a complex matrix of padded dimensions (keep_last:
// the column count less one is padded and the one added back), zero-filled.
// 1, or raise_error's value (G0030) when the buffer cannot be had.
int fft_pad_operand(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    ValueDescriptor* slot, int top, int smooth, int keep_last);
// The transform of a complex vector in slot that needs no padding, read
// where it lies (a borrowed operand is not copied first) into a fresh
// result block, where its length has such a road (fft_vector_from). 1 when
// done, 0 when the operand goes the padded way (slot untouched), or
// raise_error's value (G0030).
int fft_vector_operand(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                       ValueDescriptor* slot, int top, int smooth, int forward);
// The 1-D transform of every column of a rows x cols split complex buffer,
// in place. 0, or 30 when memory runs out.
int fft_columns(double* data, int64_t rows, int64_t cols, int forward);

// The forward transform of the real MAT in slot, padded as fft_pad_operand
// pads (smooth), through the real mode where the padded rows (or the padded
// vector) have an even length: slot then holds the complex result that the
// complex transform of the operand gives. 1 when done, 0 when the shape has
// no real road (slot untouched), or raise_error's value (G0030).
int fft_real_operand(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                     ValueDescriptor* slot, int top, int smooth);
