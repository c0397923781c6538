// The formatter: one printf-style format and a list of engine values make one
// line of text. Each conversion takes the next value and prints every column
// of the current row of it; special doubles print as the engine prints them
// everywhere. It is driven twice, once with an output function that discards
// (to measure) and once with one that stores, so that callers allocate
// exactly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "value.h"
#include "workspace.h"

// The most text that a width or a padding count may make the string
// functions build (sprintf, __formatstr, strtruncpad, ftostrc), in one text
// and in all the texts of one result: the largest length a 32-bit field
// width can name. More is refused with error 30 "Insufficient memory" before
// it is built, rather than spending gigabytes and minutes on it.
constexpr uint64_t TEXT_BUILD_LIMIT = 0x7FFFFFFF;

// Called once per produced character; index counts every character of the
// output from 0, stored or not.
using FormatOutFn = void (*)(char c, char* buffer, size_t index, size_t size);

void format_out_char(char c, char* buffer, size_t index, size_t size); // stores below size
void format_out_null(char c, char* buffer, size_t index, size_t size); // discards

// The length of the whole output (without its NUL), or a negative engine
// error: -159 when a conversion or a star finds no value left, -71 when a
// numeric conversion or star meets a value that is not a SCALAR or MAT or an
// `s` conversion one without text, -730 when values are left over. With no
// buffer the output is discarded. An output longer than TEXT_BUILD_LIMIT
// ends the call with -30, with nothing more emitted.
int64_t format_core(WorkspaceInfo* ws, FormatOutFn out, char* buffer, size_t size,
                    const char* format, const ValueDescriptor* values, int count, int64_t row);
int64_t format_measure(WorkspaceInfo* ws, const char* format, const ValueDescriptor* values,
                       int count, int64_t row);
// Writes at most size characters, the last of them the NUL.
int64_t format_to_buffer(WorkspaceInfo* ws, char* buffer, size_t size, const char* format,
                         const ValueDescriptor* values, int count, int64_t row);

// The row of a format of one plain integer conversion ("%d" or "%i", with l
// or ll, no flags, width or precision; no other % in the format) of one zero
// or normal number whose integral part fits 64 bits, a scalar or a 1 x 1 real
// matrix: written with its NUL into buffer, as format_to_buffer writes it;
// its length, or -1 for every other format or value or when it does not fit
// size.
int64_t format_plain_integer(const char* format, const ValueDescriptor* value, char* buffer,
                             size_t size);

// The engine's text of a special double ("-DEN", "-INF", "-NAN", "+NAN",
// "+INF", "+DEN" or the workspace's missing-value text), or null for zero
// and normal numbers.
const char* special_double_text(WorkspaceInfo* ws, double x);

// The digits of value for the conversion e, E, f, F, g or G at a precision,
// without sign, in a heap text the caller frees; null when memory runs out.
char* format_double_text(char conversion, unsigned precision, double value);
