// Small services of the console and system area that other areas call: the
// wait of the sleep intrinsic, bounded copies of texts and environment
// values, and whole-file copies.
#pragma once

#include <cstdint>

// Waits ceil(seconds * 1e6) microseconds (seconds not negative), counted in
// 64 bits so that every accepted wait is carried out in full. 0, or -1 when
// the wait was interrupted.
double sleep_microseconds(double seconds);

// Copies at most n characters of source and a terminating zero into
// destination (n + 1 bytes); n below 1 gives the empty string.
char* copy_string_bounded(char* destination, const char* source, int64_t n);
// The value of the environment variable name without its leading blanks, at
// most size - 1 characters; the empty string when it is not set.
void copy_env_value(char* destination, uint32_t size, const char* name);
// Copies the file source to target: 0, or -1 (the target removed again when
// it was made).
int copy_file(const char* target, const char* source);
