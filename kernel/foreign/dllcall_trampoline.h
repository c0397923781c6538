// Calling a foreign function with a number of pointer parameters chosen at run
// time.
#pragma once

#include <cstdint>

constexpr int DLLCALL_MAX_PARAMETERS = 100;

// Calls function with the first count pointers of args as its parameters in
// the platform's calling convention and returns its 32-bit result; a count of
// 0 or above DLLCALL_MAX_PARAMETERS returns 1 without a call.
extern "C" int32_t dllcall_trampoline(void* function, void* const* args, int64_t count);
