// The matrix area's handler list: X(opcode, handler, argument class) for the
// shape queries, the construction intrinsics, the N-operand concatenations
// and the column and row reductions. The executer's dispatch is generated
// from it (argument classes: executer/dispatch.h); a new intrinsic of this
// area adds its row.
#pragma once

#include "construction.h"
#include "matrix_intrinsics.h"
#include "reductions.h"
#include "row_sort.h"

#define ORVIK_MATRIX_HANDLERS(X)                                                                   \
    X(ROWS, intrinsic_rows, Standard)                                                              \
    X(COLS, intrinsic_cols, Standard)                                                              \
    X(TYPE, intrinsic_type, Standard)                                                              \
    X(ONES, intrinsic_ones, Standard)                                                              \
    X(ZEROS, intrinsic_zeros, Standard)                                                            \
    X(MATALLOC, intrinsic_matalloc, Standard)                                                      \
    X(MATINIT, intrinsic_matinit, Standard)                                                        \
    X(VCAT_CHAIN, op_vcat_chain, StandardWordsContext)                                             \
    X(HCAT_CHAIN, op_hcat_chain, StandardWordsContext)                                             \
    X(SUMC, intrinsic_sumc, Standard)                                                              \
    X(SUMR, intrinsic_sumr, Standard)                                                              \
    X(MEAN, intrinsic_meanc, Standard)                                                             \
    X(PRODC, intrinsic_prodc, Standard)                                                            \
    X(PRODR, intrinsic_prodr, Standard)                                                            \
    X(SORTC, intrinsic_internal_sortc, WithContext)                                                \
    X(SORTCV, intrinsic_sortcc, WithContext)                                                       \
    X(CSTD, intrinsic_stdc, WithContext)                                                           \
    X(CSTDS, intrinsic_stdsc, WithContext)                                                         \
    X(DIAG, intrinsic_diag, Standard)                                                              \
    X(MAXC, intrinsic_maxc, Standard)                                                              \
    X(MINC, intrinsic_minc, Standard)                                                              \
    X(MAXINDC, intrinsic_maxindc, Standard)                                                        \
    X(MININDC, intrinsic_minindc, Standard)                                                        \
    X(EYE, intrinsic_eye, Standard)                                                                \
    X(AEYE, intrinsic_aeye, Standard)                                                              \
    X(SEQA, intrinsic_seqa, Standard)                                                              \
    X(SEQM, intrinsic_seqm, Standard)                                                              \
    X(RESHAPE, intrinsic_reshape, WithContext)                                                     \
    X(RESHAPE_TO, intrinsic_reshape_to, WithContext)                                               \
    X(GETROW, intrinsic_getrow, WithContextOpcode)                                                 \
    X(GETTRROW, intrinsic_getrow, WithContextOpcode)                                               \
    X(VEC, intrinsic_vec, Standard)                                                                \
    X(PACKR, intrinsic_packr, Standard)                                                            \
    X(SELIF, intrinsic_selif, Standard)                                                            \
    X(DELIF, intrinsic_delif, Standard)                                                            \
    X(DELROWS, intrinsic_delrows, Standard)                                                        \
    X(WHERE, intrinsic_where, WithContextOpcode)                                                   \
    X(COMPLEX, intrinsic_complex, Standard)                                                        \
    X(ROTATER, intrinsic_rotater, Standard)                                                        \
    X(SHIFTER, intrinsic_shiftr, Standard)                                                         \
    X(REVRS, intrinsic_rev, Standard)                                                              \
    X(PUTVALS, intrinsic_putvals, Standard)                                                        \
    X(INDEXCAT, intrinsic_indexcat, Standard)                                                      \
    X(DIAGR, intrinsic_diagrv, Standard)                                                           \
    X(SUBMAT, intrinsic_submat, BoundsWords)                                                       \
    X(SUBVEC, intrinsic_subvec, Standard)                                                          \
    X(ISMEMBER, intrinsic_ismember, WithContextOpcode)                                             \
    X(ROWCONTAINS, intrinsic_ismember, WithContextOpcode)                                          \
    X(BOXCOX, intrinsic_boxcox, WithContext)                                                       \
    X(LAGTRIM, intrinsic_lagtrim, WithContext)                                                     \
    X(SHIFTC, intrinsic_shiftc, WithContextOpcode)                                                 \
    X(MOMENT, intrinsic_moment, WithContext)
