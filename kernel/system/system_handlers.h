// The system area's handler list: X(opcode, handler, argument class) for the
// console, file, directory and environment intrinsics. The executer's
// dispatch is generated from it (argument classes: executer/dispatch.h); a
// new intrinsic of this area adds its row here.
#pragma once

#include "system/system_intrinsics.h"

#define ORVIK_SYSTEM_HANDLERS(X)                                                                   \
    X(RENAMEFILE, intrinsic_renamefile, WithContext)                                               \
    X(DELETEFILE, intrinsic_deletefile, WithContext)                                               \
    X(GETF, intrinsic_getf, WithContext)                                                           \
    X(FILES, intrinsic_files, WithContext)                                                         \
    X(FILESA, intrinsic_filesa, WithContext)                                                       \
    X(FILEINFO, intrinsic_fileinfo, WithContext)                                                   \
    X(ENVGET, intrinsic_envget, WithContext)                                                       \
    X(CDIR, intrinsic_cdir, WithContext)                                                           \
    X(CHANGEDIR, intrinsic_changedir, WithContext)                                                 \
    X(CSRCOL, intrinsic_csrcol, WithContext)                                                       \
    X(CSRLIN, intrinsic_csrlin, WithContext)                                                       \
    X(CSRTYPE, intrinsic_csrtype, WithContext)                                                     \
    X(CLS, op_cls, Statement)                                                                      \
    X(CON, intrinsic_con, WithContext)                                                             \
    X(CONS, intrinsic_cons, WithContext)                                                           \
    X(CLEFT, intrinsic_coreleft, WithContext)                                                      \
    X(NDPCNTRL, intrinsic_ndpcntrl, WithContext)                                                   \
    X(NDPCHK, intrinsic_ndpchk, WithContext)                                                       \
    X(TAB, intrinsic_tab, WithContext)                                                             \
    X(EXEC, intrinsic_exec, WithContext)                                                           \
    X(EXECBG, intrinsic_execbg, WithContext)
