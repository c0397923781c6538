// The indexing area's handler list: X(opcode, handler, argument class) for
// the index operators, the inline constants and the assignments. The
// executer's dispatch is generated from it (argument classes:
// executer/dispatch.h); a new word of this area adds its row here.
#pragma once

#include "indexing.h"

#define ORVIK_INDEXING_HANDLERS(X)                                                                 \
    /* Assignments poll for interrupts after they run. */                                          \
    X(ASSIGN, op_assign, Polled<StatementBounds>)                                                  \
    X(MASSIGN, op_massign, Polled<StatementBoundsWords>)                                           \
    X(POP, op_pop, StatementBounds)                                                                \
    X(LET, op_let, CodeWords)                                                                      \
    X(MATRIXLET, op_let, CodeWords)                                                                \
    X(STRINGLET, op_let, CodeWords)                                                                \
    X(SPARSEMATLET, op_sparsematlet, CodeWords)                                                    \
    X(COLONOP, op_colonop, BoundsWords)                                                            \
    X(COLONSTEPOP, op_colonstepop, BoundsWords)                                                    \
    X(COMMAOP, op_commaop, BoundsWords)                                                            \
    X(SICOMMAOP, op_sicommaop, BoundsWords)                                                        \
    X(SIRBRK, op_sirbrk, Bounds)                                                                   \
    X(RBRK, op_rbrk, Bounds)                                                                       \
    X(SPACE, op_space, Bounds)                                                                     \
    X(COLONVEC, op_colonvec, Bounds)                                                               \
    X(COLONSTEPVEC, op_colonstepvec, Bounds)                                                       \
    X(DOT, op_dot, Short)
