// The random-number area's handler list: X(opcode, handler, argument class)
// for the stream states, the global stream, rndseed and the variates. The
// executer's dispatch is generated from it (argument classes:
// executer/dispatch.h); a new intrinsic of this area adds its row.
#pragma once

#include "random/random_intrinsics.h"

#define ORVIK_RANDOM_HANDLERS(X)                                                                   \
    X(RNDCREATESTATE, intrinsic_rndcreatestate, WithContext)                                       \
    X(RNDSTATESKIP, intrinsic_rndstateskip, WithContext)                                           \
    X(RNDSETGLOBALSTATE, intrinsic_rndsetglobalstate, WithContext)                                 \
    X(RNDGETGLOBALSTATE, intrinsic_rndgetglobalstate, WithContext)                                 \
    X(RESEED, op_reseed, WithContext)                                                              \
    X(RNDU, intrinsic_rndu, WithContext)                                                           \
    X(RNDN, intrinsic_rndn, WithContext)                                                           \
    X(RNDBINOMIAL, intrinsic_rndbinomial, WithContext)                                             \
    X(RNDNEGBINOMIAL, intrinsic_rndnegbinomial, WithContext)                                       \
    X(RNDPOISSON, intrinsic_rndpoisson, WithContext)                                               \
    X(RNDGEO, intrinsic_rndgeo, WithContext)                                                       \
    X(RNDBERNOULLI, intrinsic_rndbernoulli, WithContext)                                           \
    X(RNDHYPERGEO, intrinsic_rndhypergeo, WithContext)                                             \
    X(RNDGAMMA, intrinsic_rndgamma, WithContext)                                                   \
    X(RNDEXP, intrinsic_rndexp, WithContext)                                                       \
    X(RNDWEIBULL, intrinsic_rndweibull, WithContext)                                               \
    X(RNDLAPLACE, intrinsic_rndlaplace, WithContext)                                               \
    X(RNDCAUCHY, intrinsic_rndcauchy, WithContext)                                                 \
    X(RNDGUMBEL, intrinsic_rndgumbel, WithContext)                                                 \
    X(RNDCHISQUARE, intrinsic_rndchisquare, WithContext)                                           \
    X(RNDRAYLEIGH, intrinsic_rndrayleigh, WithContext)                                             \
    X(RNDBETA, intrinsic_rndbeta, WithContext)                                                     \
    X(RNDLOGNORM, intrinsic_rndlognorm, WithContext)                                               \
    X(RNDMVN, intrinsic_rndmvn, WithContext)                                                       \
    X(RNDMVT, intrinsic_rndmvt, WithContext)                                                       \
    X(RNDWISHART, intrinsic_rndwishart, WithContext)                                               \
    X(RNDI, intrinsic_rndi, WithContext)                                                           \
    X(SAMPLEDATA, intrinsic_sampledata, WithContext)                                               \
    X(RNDMTU, intrinsic_rndmtu, WithContext)                                                       \
    X(_RNDU, intrinsic_internal_rndu, WithContext)                                                 \
    X(_RNDN, intrinsic_internal_rndn, WithContext)                                                 \
    X(_RNDNG10, intrinsic_internal_rndng10, WithContext)                                           \
    X(RNDUS, intrinsic_rndus, ContextCode)                                                         \
    X(RNDNS, intrinsic_rndns, ContextCode)                                                         \
    X(RNDLCI, intrinsic_rndlci, WithContext)                                                       \
    X(RNDLCU, intrinsic_rndlcu, WithContext)                                                       \
    X(RNDLCN, intrinsic_rndlcn, WithContext)                                                       \
    X(RNDKMI, intrinsic_rndkmi, WithContext)                                                       \
    X(RNDKMU, intrinsic_rndkmu, WithContext)                                                       \
    X(RNDKMN, intrinsic_rndkmn, WithContext)                                                       \
    X(REMULT, op_remult, WithContext)                                                              \
    X(RECON, op_recon, WithContext)
