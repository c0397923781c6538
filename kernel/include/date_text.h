// Dates read from and written as text under date patterns: the intrinsics
// strctoposix, strctodt, posixtostrc and dttostrc, and the readers that the
// dataframe and date arithmetic code call for single dates and for texts in
// the default date-time pattern.
#pragma once

#include <cstdint>

#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// Reads text under pattern into out[index] as POSIX seconds (the missing
// date when the text is empty, the missing-value text or does not match).
// Returns the count of pattern characters used (0 without a match), or -117
// for a null or empty pattern (nothing written). When warnings is given, at
// most five warnings are posted for the intrinsic of opcode, counted there.
int parse_date_with_warnings(WorkspaceInfo* ws, const char* text, const char* pattern, double* out,
                             int64_t index, int* warnings, int opcode);

// Reads one text in the default date-time pattern (any leading part of it,
// blanks around it allowed) as POSIX seconds; false when the text is not
// such a date in full.
bool read_default_datetime(const char* text, double* out);

// Turns a STRING or STRARRAY value in place into a MAT of POSIX seconds read
// under the default date-time pattern (a dataframe of date columns with
// as_dataframe). 0; -1 when the value holds no text (left unchanged); 735
// when a text does not match, 30 when memory is short (value unchanged).
int parse_default_datetime_strings(WorkspaceInfo* ws, ValueDescriptor* v, int as_dataframe);

// strctoposix(sa [, fmt [, tz_offset]]) and strctodt: opcodes STRCTOPOSIX
// and STRCTODT, called with an argument-list marker.
int intrinsic_strctoposix(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top, int opcode);
// posixtostrc(x, fmt [, tz_offset]) and dttostrc: POSIXTOSTRC and DTTOSTRC.
int intrinsic_posixtostrc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top, int opcode);
