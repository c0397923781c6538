// Text files of numbers: the fast reader (64 KiB blocks, numbers, dots and
// short words between white space), the general reader over a read-only
// mapping that ends in a zero byte (the compiler's number scanner: commas,
// comments, radix numbers, complex numbers), and asciiload.
#pragma once

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// Reads the numbers of the text file at path into *out (a fresh owned value):
// 0, or 14 (cannot be opened), 420 (cannot be mapped), 30 (out of memory).
int read_text_numbers(WorkspaceInfo* ws, const char* path, ValueDescriptor* out);

// The fast reader alone: 0 with the result in *out, or 1 when the file cannot
// be opened or holds a character it does not handle (*out untouched).
int ascii_read_numbers(WorkspaceInfo* ws, ValueDescriptor* out, const char* path);

int intrinsic_asciiload(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top);
