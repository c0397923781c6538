// The frame that every variate intrinsic follows: rows and cols, the
// member's parameters, an optional state (a seed or a state vector), the
// draw from the global stream or from a temporary stream, and the numbers
// with, when a state was given, the advanced state.
#pragma once

#include "errors.h"
#include "exec_context.h"
#include "mkl_vsl.h"
#include "value.h"

// Draws n numbers into out from stream; a stream status.
using VariateDraw = int (*)(mkl::VslStream* stream, int n, double* out, const void* params);

struct VariateCall {
    int marker;     // the marker's slot
    int fixed;      // k: rows, cols and the member's parameters
    bool has_state; // a state argument above the fixed ones
};

// The marker k or k + 1 slots below the top, found by turning the slot into
// a plain scalar (the first way): false when neither is the opcode's marker.
bool find_variate_marker(ExecContext* ctx, ValueDescriptor* stack, int top, int k, uint32_t opcode,
                         VariateCall* call);
// The second way: the argument count; on failure the count message is posted.
bool count_variate_args(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top, int k,
                        uint32_t opcode, VariateCall* call);

// Steps 2 to 7 of the frame: checks rows and cols, draws and stores the
// results; returns the new top or the raised error.
int run_variate_frame(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash, int top,
                      const VariateCall& call, VariateDraw draw, const void* params);
// Steps 5 to 7 for a result of the given shape, for the members whose
// shape is not their first two arguments.
int run_variate_shape(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash, int top,
                      const VariateCall& call, uint64_t rows, uint64_t cols, VariateDraw draw,
                      const void* params);
