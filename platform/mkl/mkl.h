// The numeric-library entry points the engine calls, in their own namespace
// over the process's one BLAS (the 32-bit-integer OpenBLAS).
#pragma once

#include <cstdint>

namespace mkl {

using MKL_INT = int64_t;

// Thread count of the numeric library.
void mkl_set_num_threads(int n); // n < 1 is ignored
int mkl_get_max_threads();
void mkl_set_dynamic(int on); // kept as state: the BLAS sizes its own teams
int mkl_get_dynamic();

// Vector math mode: accuracy in the low four bits (0 the default accuracy),
// error handling above them (0x100: errors ignored). Kept as state that the
// vector functions read.
constexpr unsigned VML_ACCURACY_MASK = 0xF;
constexpr unsigned VML_ERRMODE_IGNORE = 0x100;
unsigned vmlSetMode(unsigned mode); // returns the previous mode
unsigned vmlGetMode();

} // namespace mkl
