// Small kernels that handlers across the engine call by name: the Kronecker
// and horizontal direct products, identity matrices, column standard
// deviations, missing values set to zero, the 1 x 1 missing-value tests,
// the swap of two value slots, byte searches and the integer machine
// constants. Callers check operands and allocate; the kernels compute on
// row-major real data (complex only where said) and cannot fail.
//
// "Missing" here is a double whose upper 16 bits, sign cleared, exceed
// 0x7FF0: every missing value and quiet NaN, no infinity.
#pragma once

#include <cstddef>
#include <cstdint>

#include "value.h"

// out[(i*rB + k), (j*cB + l)] = A(i, j) * B(k, l), written in order.
void kronecker_real(const ValueDescriptor* a, const ValueDescriptor* b, double* out);
// Row i of out is row i of A (rows x ca) Kronecker row i of B (rows x cb).
void hdp_real_kernel(const double* a, int64_t rows, int64_t ca, const double* b, int64_t cb,
                     double* out);
// The n x n identity into buf.
void set_identity(double* buf, int64_t n);
// The c column standard deviations of a real r x c x by the two-pass formula,
// sqrt(ss * (1 / (r - ddof))); a 1 x 1 x writes nothing. Returns 1.
int32_t column_std(const ValueDescriptor* x, double* out, int32_t ddof);
// dst is src with missing elements 0 (dst may be src: then only those are
// written). Complex data (n real parts, then n imaginary parts): an element
// with either part missing becomes 0 + 0i.
void zero_missing_values(const double* src, double* dst, int64_t n, int32_t complex_flag);
// The code of a 1 x 1 missing value (its low 32 bits, signed), else 0.
int32_t scalar_missing_code(const ValueDescriptor* v);
// 1 when v is a 1 x 1 missing value, else 0.
int32_t is_scalar_missing(const ValueDescriptor* v);
// Exchanges the two slots whole.
void value_swap(ValueDescriptor* a, ValueDescriptor* b);
// Offset of the first end-of-file mark (byte 26) in buf[0 .. n), or n.
int64_t find_eof_mark(const char* buf, int64_t n);
// The first place in buf[0 .. n) holding byte, or null.
const char* find_byte(const char* buf, int byte, int64_t n);
// The integer machine constants of IEEE arithmetic, indices 0 .. 10 (base,
// digits and limits of the integers, then of single and double precision).
int32_t int_machine_constant(const int32_t* index);
