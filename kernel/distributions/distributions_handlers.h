// The distributions' handler list: X(opcode, handler, argument class) for
// the distribution functions, their inverses and densities, the gamma
// family and the error functions. The executer's dispatch is generated from
// it (argument classes: executer/dispatch.h); a new intrinsic of this area
// adds its row.
#pragma once

#include "distributions/distributions.h"
#include "distributions/mvn_intrinsics.h"

// Expands a macro X, supplied by the including code, once per opcode, so that one table can
// produce a switch, declarations or any other per-opcode text. The rows have no separators, so X
// must bring its own semicolon or comma. Opcodes are unique here, but handlers are not:
// intrinsic_erf fills four rows and tells them apart by the opcode it is passed. The third column
// must match the handler's parameters: Standard handlers such as intrinsic_lngamma take a stack
// floor, WithContext ones such as intrinsic_gamma an ExecContext, and WithContextOpcode adds the
// opcode last. Notes between rows must be block comments, because a line comment would swallow the
// spliced rows after it.
#define ORVIK_DISTRIBUTIONS_HANDLERS(X)                                                            \
    X(CDFN, intrinsic_cdfn, WithContext)                                                           \
    X(CDFNC, intrinsic_cdfnc, WithContext)                                                         \
    X(CDFNI, intrinsic_cdfni, WithContext)                                                         \
    X(PDFN, intrinsic_pdfn, WithContext)                                                           \
    X(PDFLOGNORM, intrinsic_pdflognorm, WithContext)                                               \
    X(GAMMA, intrinsic_gamma, WithContext)                                                         \
    X(CDFCHIC, intrinsic_cdfchic, WithContext)                                                     \
    X(PDFPOISSON, intrinsic_pdfpoisson, WithContext)                                               \
    X(CDFTC, intrinsic_cdftc, WithContext)                                                         \
    X(CDFTCI, intrinsic_cdftci, WithContext)                                                       \
    X(CDFBVN, intrinsic_cdfbvn, WithContext)                                                       \
    X(CDFCHINC, intrinsic_cdfchinc, WithContext)                                                   \
    X(CDFLAPLACE, intrinsic_cdflaplace, WithContext)                                               \
    X(CDFLAPLACEINV, intrinsic_cdflaplaceinv, WithContext)                                         \
    X(PDFBINOMIAL, intrinsic_pdfbinomial, WithContext)                                             \
    X(CDFGENPARETO, intrinsic_cdfgenpareto, WithContext)                                           \
    X(PDFHYPERGEO, intrinsic_pdfhypergeo, WithContext)                                             \
    X(CDFHYPERGEO, intrinsic_cdfhypergeo, WithContext)                                             \
    X(CDFGAM, intrinsic_cdfgam, WithContext)                                                       \
    X(CDFPOISSON, intrinsic_cdfpoisson, WithContext)                                               \
    X(CDFPOISSONINV, intrinsic_cdfpoissoninv, WithContext)                                         \
    X(CDFBETA, intrinsic_cdfbeta, WithContext)                                                     \
    X(CDFBETAINV, intrinsic_cdfbetainv, WithContext)                                               \
    X(CDFBINOMIAL, intrinsic_cdfbinomial, WithContext)                                             \
    X(CDFBINOMIALINV, intrinsic_cdfbinomialinv, WithContext)                                       \
    X(CDFNEGBINOMIAL, intrinsic_cdfnegbinomial, WithContext)                                       \
    X(CDFNEGBINOMIALINV, intrinsic_cdfnegbinomialinv, WithContext)                                 \
    X(CDFCHINCINV, intrinsic_cdfchincinv, WithContext)                                             \
    X(CDFTNC, intrinsic_cdftnc, WithContext)                                                       \
    X(CDFFC, intrinsic_cdffc, WithContext)                                                         \
    X(CDFFNC, intrinsic_cdffnc, WithContext)                                                       \
    X(CDFFNCINV, intrinsic_cdffncinv, WithContext)                                                 \
    X(LNGAMMA, intrinsic_lngamma, Standard)                                                        \
    X(DIGAMMA, intrinsic_digamma, Standard)                                                        \
    X(TRIGAMMA, intrinsic_trigamma, Standard)                                                      \
    /* One handler for the four error functions. */                                                \
    X(CDFERF, intrinsic_erf, WithContextOpcode)                                                    \
    X(CDFERFC, intrinsic_erf, WithContextOpcode)                                                   \
    X(ERFINV_ORVIK, intrinsic_erf, WithContextOpcode)                                              \
    X(ERFCINV, intrinsic_erf, WithContextOpcode)                                                   \
    X(CDFME001, intrinsic_internal_cdfme001, Standard)                                             \
    X(CDFTVN, intrinsic_cdftvn, WithContext)                                                       \
    X(_INTERIM_CDFTVN_V806, intrinsic_internal_interim_cdftvn_v806, WithContext)                   \
    X(CDFBVN2E, intrinsic_cdfbvn2e, WithContext)                                                   \
    X(LNCDFBVN2, intrinsic_lncdfbvn2, WithContext)
