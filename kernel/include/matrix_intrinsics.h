// The frame of the matrix intrinsics and the handlers built on it: the
// construction family (ones, zeros, matinit, matalloc) and the N-operand
// concatenations.
//
// Handlers of the standard shape take (workspace, operand stack, the run's
// freed-address table holder, frame_base, top index). frame_base points at
// the index of the current frame's base slot (the first field of the
// executer's frame record); a handler's operands all lie strictly above it.
// A handler of n operands finds them in top - n + 1 (the first) .. top, puts
// its result into the first operand's slot and returns that slot's index, or
// the negative result of raise_error.
#pragma once

#include <cstdint>

#include "conc.h"
#include "value.h"
#include "workspace.h"

struct ExecContext_struct;

// 0 when n operands lie above the frame base and the lowest is no assignment
// target; else 105.
int matrix_frame_check(const ValueDescriptor* stack, const uint32_t* frame_base, int top, int n);

// ROWS, COLS and TYPE of one argument: its row count, column count and the
// language's type number (6 for a scalar, 21 for an N-dimensional array, 17
// for a structure); 0 for an empty value. The scalar answer replaces the
// argument.
int intrinsic_rows(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top);
int intrinsic_cols(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top);
int intrinsic_type(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top);
// The type number `type` would report, read without touching the value.
int value_type_code(const ValueDescriptor* v);

// ONES, ZEROS, MATALLOC (rows, cols) and MATINIT (rows, cols, value).
int intrinsic_ones(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top);
int intrinsic_zeros(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top);
int intrinsic_matalloc(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                       const uint32_t* frame_base, int top);
int intrinsic_matinit(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top);
// Converts the dimension operands in rows_slot and cols_slot and stores an
// r x c matrix filled with value in rows_slot (an inline scalar for 1 x 1);
// returns result_index or the result of raise_error (raised from top).
int fill_matrix_value(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      int rows_slot, int cols_slot, int result_index, double value);

// VCAT_CHAIN (vertical, "|") and HCAT_CHAIN (horizontal, "~") of a folded chain
// of n operands. *cursor points at the code word after the opcode, which
// holds n; it is stepped past that word before anything else, also when the
// handler then fails.
int op_vcat_multi(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                  const uint32_t* frame_base, const uint32_t** cursor, int top);
int op_hcat_multi(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                  const uint32_t* frame_base, const uint32_t** cursor, int top);
// Their forms that the executer runs: a chain of two operands whose result
// the statement's store gives to the left operand's variable may grow that
// variable's block in place (`a = a | x`, ops/grow_in_place.h).
int op_vcat_chain(WorkspaceInfo* ws, ExecContext_struct* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, const uint32_t* frame_base, const uint32_t** cursor,
                  int top);
int op_hcat_chain(WorkspaceInfo* ws, ExecContext_struct* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, const uint32_t* frame_base, const uint32_t** cursor,
                  int top);
// Rows r of the two real MATs side by side into out (R x (left cols + right
// cols) doubles): 1, or 0 without writing when the row counts differ.
int hcat_copy_rows(const ValueDescriptor* left, const ValueDescriptor* right, double* out);
