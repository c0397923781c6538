// The column and row reductions sumc, sumr, meanc, prodc and prodr. Each
// takes one operand (standard handler shape, see matrix_intrinsics.h): a
// scalar, a matrix (dataframes included) or an N-dimensional array, whose
// matrix slices are reduced one after another. The result replaces the
// operand in its slot; the handler returns the top index unchanged.
#pragma once

#include "exec_context.h"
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

// stdc and stdsc (handlers with context): the sample and population standard
// deviations of every column of a real matrix (or one whose imaginary parts
// are negligible), as a column.
int intrinsic_stdc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top);
int intrinsic_stdsc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);

// diag: the main diagonal of a matrix, and of every matrix slice of an
// N-dimensional array, as a column.
int intrinsic_diag(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top);

// maxc and minc: the largest (smallest) element of every column of a matrix,
// of each matrix slice of an array, or of a sparse matrix, as a column.
int intrinsic_maxc(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top);
int intrinsic_minc(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top);
// maxindc and minindc: the row numbers of those extremes, for matrices.
int intrinsic_maxindc(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top);
int intrinsic_minindc(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top);

// moment (with context): (x, mode) -> X'X with the rows holding missing
// values dropped (mode 1), missing values as zeros (mode 2) or left in.
int intrinsic_moment(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
