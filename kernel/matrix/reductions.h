// The column and row reductions sumc, sumr, meanc, prodc and prodr. Each
// takes one operand (standard handler shape, see matrix_intrinsics.h): a
// scalar, a matrix (dataframes included) or an N-dimensional array, whose
// matrix slices are reduced one after another. The result replaces the
// operand in its slot; the handler returns the top index unchanged.
#pragma once

#include "matrix_intrinsics.h"

int intrinsic_sumc(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top);
int intrinsic_sumr(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top);
int intrinsic_meanc(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top);
int intrinsic_prodc(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top);
int intrinsic_prodr(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top);
