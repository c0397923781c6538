// The dataframe area's handler list: X(opcode, handler, argument class) for
// the intrinsics that make dataframes and read or change their column
// names, types, labels and date formats, and the column-name operator of
// index expressions. The executer's dispatch is generated from it (argument
// classes: executer/dispatch.h); a new intrinsic of this area adds its row
// here.
#pragma once

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// Intrinsics called with an argument-list marker; the opcode names the
// intrinsic for its messages (setcolnames and dfname share one handler).
#define ORVIK_DATAFRAME_MARKED(H)                                                                  \
    H(intrinsic_asdf)                                                                              \
    H(intrinsic_setcolnames)                                                                       \
    H(intrinsic_getcolnames)                                                                       \
    H(intrinsic_setcoltypes)                                                                       \
    H(intrinsic_getcoltypes)                                                                       \
    H(intrinsic_setcolmetadata)                                                                    \
    H(intrinsic_copymetadata)                                                                      \
    H(intrinsic_getcoldateformats)                                                                 \
    H(intrinsic_setcoldateformats)                                                                 \
    H(intrinsic_setcollabels)                                                                      \
    H(intrinsic_getcollabelvalues)                                                                 \
    H(intrinsic_asmatrix)                                                                          \
    H(intrinsic_hasmetadata)                                                                       \
    H(intrinsic_getcollabels)                                                                      \
    H(op_column_name)                                                                              \
    H(intrinsic_outerjoin)                                                                         \
    H(intrinsic_isunique)                                                                          \
    H(intrinsic_isrowunique)                                                                       \
    H(intrinsic_normalizecollabels)                                                                \
    H(intrinsic_dfappend)

// Turns one handler name into a prototype, semicolon included, so the list above needs no
// separators between its names. All handlers share this signature: the dispatch calls them with
// the same operand stack and the index of its top slot. In the handlers built on Call, the return
// value is the index of the slot that holds the result, or the negative result of a raised error.
// The opcode comes along because one function may serve several intrinsics and has to know which
// one was called.
#define ORVIK_DATAFRAME_DECLARE(name)                                                              \
    int name(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,    \
             int top, int opcode);
// Expanding the list here declares every handler before the table below names it. The list has
// each function once, while the table has a row for each opcode: DFTYPE shares the function of
// SETCOLTYPES, ASDATE that of SETCOLDATEFORMATS, and ISROWDUPLICATE that of ISROWUNIQUE. A second
// opcode for an existing function therefore needs only a table row; a new function needs its name
// in the list as well, or the table would name something undeclared. The helper macro is undefined
// right after, so that it does not reach the files that include this header.
ORVIK_DATAFRAME_MARKED(ORVIK_DATAFRAME_DECLARE)
#undef ORVIK_DATAFRAME_DECLARE

#define ORVIK_DATAFRAME_HANDLERS(X)                                                                \
    X(ASDF, intrinsic_asdf, WithContextOpcode)                                                     \
    X(SETCOLNAMES, intrinsic_setcolnames, WithContextOpcode)                                       \
    X(DFNAME, intrinsic_setcolnames, WithContextOpcode)                                            \
    X(GETCOLNAMES, intrinsic_getcolnames, WithContextOpcode)                                       \
    X(SETCOLTYPES, intrinsic_setcoltypes, WithContextOpcode)                                       \
    X(DFTYPE, intrinsic_setcoltypes, WithContextOpcode)                                            \
    X(GETCOLTYPES, intrinsic_getcoltypes, WithContextOpcode)                                       \
    X(SETCOLMETADATA, intrinsic_setcolmetadata, WithContextOpcode)                                 \
    X(COPYMETADATA, intrinsic_copymetadata, WithContextOpcode)                                     \
    X(GETCOLDATEFORMATS, intrinsic_getcoldateformats, WithContextOpcode)                           \
    X(SETCOLDATEFORMATS, intrinsic_setcoldateformats, WithContextOpcode)                           \
    X(ASDATE, intrinsic_setcoldateformats, WithContextOpcode)                                      \
    X(SETCOLLABELS, intrinsic_setcollabels, WithContextOpcode)                                     \
    X(GETCOLLABELVALUES, intrinsic_getcollabelvalues, WithContextOpcode)                           \
    X(ASMATRIX, intrinsic_asmatrix, WithContextOpcode)                                             \
    X(HASMETADATA, intrinsic_hasmetadata, WithContextOpcode)                                       \
    X(GETCOLLABELS, intrinsic_getcollabels, WithContextOpcode)                                     \
    X(COLNAME, op_column_name, WithContextOpcode)                                                  \
    X(OUTERJOIN, intrinsic_outerjoin, WithContextOpcode)                                           \
    X(ISUNIQUE, intrinsic_isunique, WithContextOpcode)                                             \
    X(ISROWUNIQUE, intrinsic_isrowunique, WithContextOpcode)                                       \
    X(ISROWDUPLICATE, intrinsic_isrowunique, WithContextOpcode)                                    \
    X(NORMALIZECOLLABELS, intrinsic_normalizecollabels, WithContextOpcode)                         \
    X(DFAPPEND, intrinsic_dfappend, WithContextOpcode)
