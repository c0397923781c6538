// The sparse intrinsics of the language: creation from triplets, packed
// lists, dense data and identities, conversion back to dense matrices and
// submatrices, the nonzero queries, and the transformations spTrTDense,
// spTScalar and spDiagRvMat.
//
// Handlers take (workspace, operand stack, the run's freed-address table
// holder, frame base, top index); the arguments are the top slots, the first
// lowest. The result replaces the first argument's slot, whose index is
// returned (spGetNZE: the index of its third result), or the negative result
// of raise_error.
#pragma once

#include <cstdint>

#include "conc.h"
#include "value.h"
#include "workspace.h"

#define ORVIK_SPARSE_HANDLER(name)                                                                 \
    int name(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,                    \
             const uint32_t* frame_base, int top)

ORVIK_SPARSE_HANDLER(intrinsic_spcreate);
ORVIK_SPARSE_HANDLER(intrinsic_packedtosp);
ORVIK_SPARSE_HANDLER(intrinsic_spones);
ORVIK_SPARSE_HANDLER(intrinsic_densetosp);
ORVIK_SPARSE_HANDLER(intrinsic_densetospre);
ORVIK_SPARSE_HANDLER(intrinsic_spdensesubmat);
ORVIK_SPARSE_HANDLER(intrinsic_sptodense);
ORVIK_SPARSE_HANDLER(intrinsic_spsubmat);
ORVIK_SPARSE_HANDLER(intrinsic_speye);
ORVIK_SPARSE_HANDLER(intrinsic_spzeros);
ORVIK_SPARSE_HANDLER(intrinsic_spnumnze);
ORVIK_SPARSE_HANDLER(intrinsic_spgetnze);
ORVIK_SPARSE_HANDLER(intrinsic_sptrtdense);
ORVIK_SPARSE_HANDLER(intrinsic_sptscalar);
ORVIK_SPARSE_HANDLER(intrinsic_spdiagrvmat);

#undef ORVIK_SPARSE_HANDLER

// The ascending comparator of doubles for the standard sort: 1 when *a > *b,
// -1 when *b > *a, else 0 (a NaN compares equal to everything).
int sp_compare_doubles(const void* a, const void* b);
