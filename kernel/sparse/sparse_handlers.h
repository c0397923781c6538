// The sparse area's handler list: X(opcode, handler, argument class) for the
// creation, conversion, query and transformation intrinsics. The executer's
// dispatch is generated from it (argument classes: executer/dispatch.h).
#pragma once

#include "sparse/sparse_eigs_intrinsics.h"
#include "sparse/sparse_factor_intrinsics.h"
#include "sparse/sparse_intrinsics.h"
#include "sparse/sparse_iterative_intrinsics.h"
#include "sparse/sparse_solve_intrinsics.h"

// Expands to one X(...) entry per sparse opcode, so a table or switch built from the list cannot
// drift from the handlers it names. The includer supplies X with three parameters; until then the
// list yields no code, and the headers above declare the handlers so that their names resolve. The
// third column has to agree with the handler's signature: the Standard rows take the frame base
// after the table holder, while splu, spldl and spchol take the execution context after the
// workspace and no frame base. SPSOL and SPSOLPD share one handler, so their class is the one that
// tells the two opcodes apart.
#define ORVIK_SPARSE_HANDLERS(X)                                                                   \
    X(SPCREATE, intrinsic_spcreate, Standard)                                                      \
    X(PACKEDTOSP, intrinsic_packedtosp, Standard)                                                  \
    X(SPONES, intrinsic_spones, Standard)                                                          \
    X(DENSETOSP, intrinsic_densetosp, Standard)                                                    \
    X(DENSETOSPRE, intrinsic_densetospre, Standard)                                                \
    X(SPDENSESUBMAT, intrinsic_spdensesubmat, Standard)                                            \
    X(SPTODENSE, intrinsic_sptodense, Standard)                                                    \
    X(SPSUBMAT, intrinsic_spsubmat, Standard)                                                      \
    X(SPEYE, intrinsic_speye, Standard)                                                            \
    X(SPZEROS, intrinsic_spzeros, Standard)                                                        \
    X(SPNUMNZE, intrinsic_spnumnze, Standard)                                                      \
    X(SPGETNZE, intrinsic_spgetnze, Standard)                                                      \
    X(SPTRTDENSE, intrinsic_sptrtdense, Standard)                                                  \
    X(SPTSCALAR, intrinsic_sptscalar, Standard)                                                    \
    X(SPDIAGRVMAT, intrinsic_spdiagrvmat, Standard)                                                \
    X(SPLU, intrinsic_splu, WithContext)                                                           \
    X(SPLDL, intrinsic_spldl, WithContext)                                                         \
    X(SPCHOL, intrinsic_spchol, WithContext)                                                       \
    X(SPSOL, intrinsic_spsol, WithContextOpcode)                                                   \
    X(SPSOLPD, intrinsic_spsol, WithContextOpcode)                                                 \
    X(SPCG, intrinsic_spconjgradsol, WithContext)                                                  \
    X(SPBCG, intrinsic_spbiconjgradsol, WithContext)                                               \
    X(SPEIGV, intrinsic_speigv, WithContext)
