// The files area's handler list: X(opcode, handler, argument class) for the
// load and save statements, the single-value file intrinsics, the data-set
// handle intrinsics, the HDF5 intrinsics, the stream intrinsics and the
// structure file intrinsics. The executer's dispatch is generated from it
// (argument classes: executer/dispatch.h); a new handler of this area adds
// its row.
#pragma once

#include "files/datasets.h"
#include "files/files_intrinsics.h"
#include "files/h5_files.h"
#include "files/streams.h"
#include "files/struct_files.h"
#include "files/text_numbers.h"

#define ORVIK_FILES_HANDLERS(X)                                                                    \
    X(LOAD, op_load, ContextCode)                                                                  \
    X(LOADM, op_loadm, ContextCode)                                                                \
    X(LOADARRAY, op_loadarray, ContextCode)                                                        \
    X(LOADS, op_loads, ContextCode)                                                                \
    X(LOADF, op_loadf, ContextCode)                                                                \
    X(LOADP, op_loadp, ContextCode)                                                                \
    X(LOADK, op_loadk, ContextCode)                                                                \
    X(DATALOAD, intrinsic_dataload, WithContext)                                                   \
    X(SAVE, op_save, ContextCode)                                                                  \
    X(DATASAVE, intrinsic_datasave, WithContext)                                                   \
    X(ASCIILOAD, intrinsic_asciiload, WithContext)                                                 \
    X(USERERR, intrinsic_errorlog, WithContext)                                                    \
    X(USERERRAT, intrinsic_errorlogat, WithContext)                                                \
    X(WARNINGLOG, intrinsic_warninglog, WithContext)                                               \
    X(WARNINGLOGAT, intrinsic_warninglogat, WithContext)                                           \
    X(OUTPUT, op_output, ContextCode)                                                              \
    X(COMLOG, op_comlog, ContextCode)                                                              \
    X(OPENF, op_openf, ContextCode)                                                                \
    X(CREATF, op_creatf, ContextCode)                                                              \
    X(READR, intrinsic_readr, WithContext)                                                         \
    X(WRITER, intrinsic_writer, WithContext)                                                       \
    X(GEOF, intrinsic_eof, WithContext)                                                            \
    X(CLOSEF, intrinsic_close, WithContext)                                                        \
    X(GTNAM, intrinsic_getname, WithContext)                                                       \
    X(GETNAMEF, intrinsic_getnamef, WithContext)                                                   \
    X(LPOS, intrinsic_lpos, WithContext)                                                           \
    X(H5OPEN, intrinsic_h5open, WithContext)                                                       \
    X(H5CREATE, intrinsic_h5create, WithContext)                                                   \
    X(H5READ, intrinsic_h5read, WithContext)                                                       \
    X(H5WRITE, intrinsic_h5write, WithContext)                                                     \
    X(H5READATTRIBUTE, intrinsic_h5readattribute, WithContext)                                     \
    X(H5WRITEATTRIBUTE, intrinsic_h5writeattribute, WithContext)                                   \
    X(F_OPEN, intrinsic_fopen, WithContext)                                                        \
    X(FGETS, intrinsic_fgets, WithContext)                                                         \
    X(FGETST, intrinsic_fgetst, WithContext)                                                       \
    X(FGETSA, intrinsic_fgetsa, WithContext)                                                       \
    X(FGETSAT, intrinsic_fgetsat, WithContext)                                                     \
    X(FPUTS, intrinsic_fputs, WithContext)                                                         \
    X(FPUTST, intrinsic_fputst, WithContext)                                                       \
    X(FSEEK, intrinsic_fseek, WithContext)                                                         \
    X(FTELL, intrinsic_ftell, WithContext)                                                         \
    X(FFLUSH, intrinsic_fflush, WithContext)                                                       \
    X(FCHECKERR, intrinsic_fcheckerr, WithContext)                                                 \
    X(FCLEARERR, intrinsic_fclearerr, WithContext)                                                 \
    X(FSTRERROR, intrinsic_fstrerror, WithContext)                                                 \
    X(SAVESTRUCT, intrinsic_savestruct, WithContext)                                               \
    X(LOADSTRUCT, intrinsic_loadstruct, WithContext)
