// The import area's handler list: X(opcode, handler, argument class) for the
// dialect, column and date-format guessing intrinsics, the source
// tokenizer, URL encoding, HTTP downloads and JSON. The executer's
// dispatch is generated from it (argument classes: executer/dispatch.h).
#pragma once

#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// Declares the handlers that the list at the end pairs with opcodes. They share one signature:
// workspace, execution context, value stack, hash and the index of the top slot. The dialect,
// sniffing, date and JSON handlers read their arguments at and below top, write their results over
// them and return the new top index, or pass on the return value of the error call they end in.
int intrinsic_guessdateformat(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                              tbbAddressHash* hash, int top);
int intrinsic_csvguessdialect(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                              tbbAddressHash* hash, int top);
int intrinsic_csvguessdialectf(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                               tbbAddressHash* hash, int top);
int intrinsic_tokenizeinstruction(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                  tbbAddressHash* hash, int top);
int intrinsic_urlencode(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top);
int intrinsic_httpget(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top);
int intrinsic_jsonparse(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top);
int intrinsic_jsondump(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top);
int intrinsic_sniffdata(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top);

// A new handler needs both a prototype above and a row here, and its parameters must match the
// others, since each row names the same argument class. The backslashes join the rows into one
// line before comments are stripped, so a // comment after a row would swallow the rows below it.
// The last row therefore ends without a backslash.
#define ORVIK_IMPORT_HANDLERS(X)                                                                   \
    X(CSVGUESSDIALECT, intrinsic_csvguessdialect, WithContext)                                     \
    X(CSVGUESSDIALECTF, intrinsic_csvguessdialectf, WithContext)                                   \
    X(SNIFFDATA, intrinsic_sniffdata, WithContext)                                                 \
    X(GUESSDATEFORMAT, intrinsic_guessdateformat, WithContext)                                     \
    X(TOKENIZEINSTRUCTION, intrinsic_tokenizeinstruction, WithContext)                             \
    X(URLENCODE, intrinsic_urlencode, WithContext)                                                 \
    X(HTTPGET, intrinsic_httpget, WithContext)                                                     \
    X(JSONPARSE, intrinsic_jsonparse, WithContext)                                                 \
    X(JSONDUMP, intrinsic_jsondump, WithContext)
