// The operators' handler list: X(opcode, handler, argument class) for every
// element-wise, comparison, logical, string and concatenation word. The
// executer's dispatch is generated from it (argument classes:
// executer/dispatch.h); a new operator adds its row here.
#pragma once

#include <functional>

#include "ops/operators.h"

#define ORVIK_OPS_HANDLERS(X)                                                                      \
    X(PLUS, op_plus, ElementwiseScalar<std::plus<double>>)                                         \
    X(MINUS, op_minus, ElementwiseScalar<std::minus<double>>)                                      \
    X(DOTMULT, op_dotmult, ElementwiseScalar<std::multiplies<double>>)                             \
    X(DOTDIV, op_dotdiv, Elementwise)                                                              \
    /* The suffixed spellings of a comparison share their base form's driver. */                   \
    X(DOTEQ, op_doteq, Elementwise)                                                                \
    X(DOTEQF, op_doteq, Elementwise)                                                               \
    X(DOTLT, op_dotlt, Elementwise)                                                                \
    X(DOTLTF, op_dotlt, Elementwise)                                                               \
    X(DOTLTE, op_dotlte, Elementwise)                                                              \
    X(DOTLTEF, op_dotlte, Elementwise)                                                             \
    X(DOTGT, op_dotgt, Elementwise)                                                                \
    X(DOTGTF, op_dotgt, Elementwise)                                                               \
    X(DOTGTE, op_dotgte, Elementwise)                                                              \
    X(DOTGTEF, op_dotgte, Elementwise)                                                             \
    X(EQ, op_eq, Elementwise)                                                                      \
    X(EQF, op_eq, Elementwise)                                                                     \
    X(NE, op_ne, Elementwise)                                                                      \
    X(NEF, op_ne, Elementwise)                                                                     \
    X(NEC, op_ne, Elementwise)                                                                     \
    X(LT, op_lt, Elementwise)                                                                      \
    X(LTF, op_lt, Elementwise)                                                                     \
    X(LTE, op_lte, Elementwise)                                                                    \
    X(LTEF, op_lte, Elementwise)                                                                   \
    X(GT, op_gt, Elementwise)                                                                      \
    X(GTF, op_gt, Elementwise)                                                                     \
    X(GTE, op_gte, Elementwise)                                                                    \
    X(GTEF, op_gte, Elementwise)                                                                   \
    X(DOTNE, op_dotne, Elementwise)                                                                \
    X(DOTNEF, op_dotne, Elementwise)                                                               \
    X(DOTNEC, op_dotne, Elementwise)                                                               \
    /* Logical operators: element-wise drivers, scalar stack handlers. */                          \
    X(DOTAND, op_dotand, Elementwise)                                                              \
    X(DOTOR, op_dotor, Elementwise)                                                                \
    X(DOTXOR, op_dotxor, Elementwise)                                                              \
    X(DOTEQV, op_doteqv, Elementwise)                                                              \
    X(AND, op_and, Checked<2>)                                                                     \
    X(OR, op_or, Checked<2>)                                                                       \
    X(XOR, op_xor, Checked<2>)                                                                     \
    X(EQV, op_eqv, Checked<2>)                                                                     \
    X(SPDOTEQF, op_spdoteqf, Elementwise)                                                          \
    X(SPDOTNEF, op_spdotnef, Elementwise)                                                          \
    X(SPDOTLTF, op_spdotltf, Elementwise)                                                          \
    X(SPDOTLTEF, op_spdotltef, Elementwise)                                                        \
    X(SPDOTGTF, op_spdotgtf, Elementwise)                                                          \
    X(SPDOTGTEF, op_spdotgtef, Elementwise)                                                        \
    X(VCAT, op_vcat_store, BeforeStore)                                                            \
    X(HCAT, op_hcat_store, BeforeStore)                                                            \
    /* Unary operators, power and modulo. */                                                       \
    X(NEGATE, op_negate, Checked<1>)                                                               \
    X(FACT, op_fact, Checked<1>)                                                                   \
    X(DOTNOT, op_dotnot, Checked<1>)                                                               \
    X(NOT, op_not, Checked<1>)                                                                     \
    X(DOTPOWER, op_dotpower, Checked<2>)                                                           \
    X(POWER, op_dotpower, Checked<2>)                                                              \
    X(MODOP, op_modop, Checked<2>)                                                                 \
    /* String operators. */                                                                        \
    X(STRADD, op_stradd_store, BeforeStore)                                                        \
    X(STRLT, op_strlt, Checked<2>)                                                                 \
    X(STRGT, op_strgt, Checked<2>)                                                                 \
    X(STRLTE, op_strlte, Checked<2>)                                                               \
    X(STRGTE, op_strgte, Checked<2>)                                                               \
    X(STREQ, op_streq, Checked<2>)                                                                 \
    X(STRNE, op_strne, Checked<2>)                                                                 \
    X(STRNEC, op_strne, Checked<2>)                                                                \
    X(DSTLT, op_dstlt, Checked<2>)                                                                 \
    X(DSTGT, op_dstgt, Checked<2>)                                                                 \
    X(DSTLTE, op_dstlte, Checked<2>)                                                               \
    X(DSTGTE, op_dstgte, Checked<2>)                                                               \
    X(DSTEQ, op_dsteq, Checked<2>)                                                                 \
    X(DSTNE, op_dstne, Checked<2>)                                                                 \
    X(DSTNEC, op_dstne, Checked<2>)                                                                \
    X(VCATSTRARRAY, op_vcatstrarray_store, BeforeStore)                                            \
    X(HCATSTRARRAY, op_hcatstrarray_store, BeforeStore)                                            \
    X(MAXV, intrinsic_maxv, Elementwise)                                                           \
    X(MINV, intrinsic_minv, Elementwise)                                                           \
    X(KP, op_kp, Checked<2>)                                                                       \
    X(HDP, op_hdp, Checked<2>)                                                                     \
    X(PLUSMINUS_CHAIN, op_addsub_chain, StandardWords)                                             \
    X(GDTFASTCAT, intrinsic_gdtfastcat, Standard)                                                  \
    X(MOVE, intrinsic_move, ContextTopCode)
