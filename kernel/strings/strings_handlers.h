// The strings area's handler list: X(opcode, handler, argument class) for the
// formatting, conversion, search, split, cut and regular-expression
// intrinsics. The executer's dispatch is generated from it (argument classes:
// executer/dispatch.h); a new intrinsic of this area adds its row here.
#pragma once

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// The table loop of sprintf and __formatstr: checks the values' row counts,
// formats each row in two passes and stores one STRING (one row) or an
// R x 1 string array in result; the nrelease slots up to top are released
// once it succeeds. 0, or a code whose absolute value is an engine error
// number (118, 119, 120: an N-dimensional array, a sparse matrix, a
// structure among the values).
int format_value_rows(WorkspaceInfo* ws, const char* format, const ValueDescriptor* values,
                      int count, ValueDescriptor* result, ValueDescriptor* stack, int top,
                      int nrelease);

// sprintf(format, value, ...) and __formatstr(format, types, alignments,
// widths, precisions, value, ...), called with an argument-list marker.
int intrinsic_sprintf(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top);
int intrinsic_internal_formatstr(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                 tbbAddressHash* hash, int top);

#define ORVIK_STRINGS_HANDLERS(X)                                                                  \
    X(SPRINTF, intrinsic_sprintf, WithContext)                                                     \
    X(FORMATSTR, intrinsic_internal_formatstr, WithContext)
