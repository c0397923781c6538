// Growable arrays and string copies, shared across the engine and exported by
// the run-time procedure library under the same names.
#pragma once

#include <cstddef>

// A heap copy of the first n bytes of src, NUL-terminated, in a block of n
// bytes (null when out of memory).
char* copy_string_ex(const char* src, size_t n);
// copy_string_ex with n rounded up to a multiple of 8, the size of value data.
char* copy_string_for_symbol_ex(const char* src, size_t n);
