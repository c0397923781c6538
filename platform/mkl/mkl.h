// The numeric-library entry points the engine calls, in their own namespace
// over the process's one BLAS (the 32-bit-integer OpenBLAS).
#pragma once

#include <cstdint>

namespace mkl {

using MKL_INT = int64_t;

// Thread count of the numeric library: the process's setting, bounded by
// what the address-space limit of the process holds.
void mkl_set_num_threads(int n); // n < 1 is ignored
// The calling thread's own count (its local count when it has one).
int mkl_get_max_threads();
// Gives the calling thread a count of its own (n < 1 drops it, so that the
// process's setting applies again); returns the thread's own count as it was
// (0 for none). While threads have counts of their own, the library runs on
// the count of the first of them.
int mkl_set_num_threads_local(int n);
// Room for the BLAS work buffers of task threads. Each thread that calls
// the library takes a work buffer for the call, and the library waits for
// ever when the address space has no room for one; under an address-space
// limit only as many task threads as a quarter of it holds buffers for run
// at once. A task thread takes a place for as long as it runs (nested takes
// of one thread count once) and gives it up while it waits for other tasks
// (suspend gives the thread's count of takes, resume takes them again).
// Without a limit all four do nothing.
void mkl_blas_room_enter();
void mkl_blas_room_leave();
int mkl_blas_room_suspend();
void mkl_blas_room_resume(int takes);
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
