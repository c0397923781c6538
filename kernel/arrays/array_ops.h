// The array operations beyond creation and reads: subarray writes, index
// arithmetic, reshape, transposition, concatenation, reductions along a
// dimension and slice products. The eval_ functions follow the convention of
// ndarray.h (args[0] is the first argument and receives the result; 0 or
// the engine error number); the handlers are the executer's entries.
#pragma once

#include <cstdint>

#include "conc.h"
#include "exec_context.h"
#include "ndarray.h"
#include "value.h"
#include "workspace.h"

// ---- Subarray writes (putarray, setarray) ----

// Writes src into the block of the ARRAY target that loc names; the target
// owns its data and is complex when its complex flag is set (the source's
// imaginary parts, or zeros, go to the imaginary block). statement: the
// setarray rules (a short location with a scalar source when the free
// orders are all 1; no leading unit orders dropped). On success src and a
// matrix loc are released. 0, or 58, 165, 167, 520, 30.
int array_subarray_write(WorkspaceInfo* ws, ValueDescriptor* target, ValueDescriptor* loc,
                         ValueDescriptor* src, bool statement);
// The complex write: sets the target's complex flag, writes, and returns
// result, or raise_error of the error number with the stack at top.
int array_put_complex(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      ValueDescriptor* target, ValueDescriptor* loc, ValueDescriptor* src,
                      int result, int top);
// Removes the leading orders of the ARRAY src down to n dimensions, each of
// them exactly 1: 0, 520 (fewer dimensions, or an order other than 1), 30.
int array_drop_leading_units(int64_t n, ValueDescriptor* src);
// A new buffer of the prefix words, the data words and zeros after them;
// null when out of memory.
double* assemble_words(const double* prefix, uint64_t prefix_words, const double* data,
                       uint64_t data_words, uint64_t zeros);

int intrinsic_putarray(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                       const CallFrame* frame, int top);
// The target operand, loc and src above the frame's top; returns the
// frame's top (every operand consumed).
int op_setarray(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
                int top);

// ---- Index arithmetic and index walking ----

// singleindex(i, o), arrayindex(s, orders), nextindex(i, o),
// previousindex(i, o), walkindex(idx, orders, dim).
int eval_singleindex(WorkspaceInfo* ws, ValueDescriptor* args);
int eval_arrayindex(WorkspaceInfo* ws, ValueDescriptor* args);
int eval_nextindex(WorkspaceInfo* ws, ValueDescriptor* args);
int eval_previousindex(WorkspaceInfo* ws, ValueDescriptor* args);
int eval_walkindex(WorkspaceInfo* ws, ValueDescriptor* args);

int intrinsic_singleindex(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                          const CallFrame* frame, int top);
int intrinsic_arrayindex(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                         const CallFrame* frame, int top);
int intrinsic_nextindex(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                        const CallFrame* frame, int top);
int intrinsic_previousindex(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                            const CallFrame* frame, int top);
int intrinsic_walkindex(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                        const CallFrame* frame, int top);

// ---- Reshape, transposition and concatenation ----

// areshape(x, orders), atranspose(x, nd), aconcat(a, b, dim).
int eval_areshape(WorkspaceInfo* ws, ValueDescriptor* args);
int eval_atranspose(WorkspaceInfo* ws, ValueDescriptor* args);
int eval_aconcat(WorkspaceInfo* ws, ValueDescriptor* args);
// -1, 1 or 0 (NaN equals everything).
int compare_doubles_ascending(double a, double b);
// New storage of `words` words for the array data x (d orders, then the
// elements) with its dimensions permuted by nd (d doubles, a permutation of
// 1 .. d): 0 and *out, 58 (nd no permutation), 30. x is not changed.
int array_permute(const double* x, const double* nd, double** out, uint64_t words, int64_t d,
                  int complex);

int intrinsic_areshape(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                       const CallFrame* frame, int top);
int intrinsic_atranspose(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                         const CallFrame* frame, int top);
int intrinsic_aconcat(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const CallFrame* frame, int top);
// "||" over the two operands at top - 1 (left) and top; returns top - 1.
int op_scalvcat(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
                int top);

// ---- Reductions along a dimension ----

// The three kernels over args (x, dim): array_reduce_sum mode 1 sum, 2 mean;
// array_reduce_std mode c of the divisor n - c; array_reduce_extreme mode 1
// smallest, 2 largest. A SCALAR x is returned unchanged.
int array_reduce_sum(WorkspaceInfo* ws, ValueDescriptor* args, int mode);
int array_reduce_std(WorkspaceInfo* ws, ValueDescriptor* args, int mode);
int array_reduce_extreme(WorkspaceInfo* ws, ValueDescriptor* args, int mode);
int eval_asum(WorkspaceInfo* ws, ValueDescriptor* args);
int eval_amean(WorkspaceInfo* ws, ValueDescriptor* args);
int eval_astd(WorkspaceInfo* ws, ValueDescriptor* args);
int eval_astds(WorkspaceInfo* ws, ValueDescriptor* args);
int eval_amin(WorkspaceInfo* ws, ValueDescriptor* args);
int eval_amax(WorkspaceInfo* ws, ValueDescriptor* args);

int intrinsic_asum(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const CallFrame* frame, int top);
int intrinsic_amean(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const CallFrame* frame, int top);
int intrinsic_astd(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const CallFrame* frame, int top);
int intrinsic_astds(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const CallFrame* frame, int top);
int intrinsic_amin(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const CallFrame* frame, int top);
int intrinsic_amax(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const CallFrame* frame, int top);

// ---- Products of matrix slices ----

// Z (rows x columns) = X (rows x inner) Y (inner x columns), all row-major
// and contiguous, through dgemm without copies.
void dgemm_row_major(const double* x, const double* y, int64_t columns, int64_t rows, int64_t inner,
                     double* z);
// The ARRAY work slot of dims dimensions holding slices x rows x cols
// elements, complex when a's type word or b is, zero-filled when zero_fill
// is set (its elements are left to the caller otherwise): 0, or the number of
// the error it has posted (37 above 2^53 words, 30). The orders are left to
// the caller.
int alloc_array_product_result(ExecContext* ctx, uint32_t a_type, const ValueDescriptor* b,
                               ValueDescriptor* work, int64_t rows, int64_t cols, int64_t dims,
                               int64_t slices, bool zero_fill = true);
// amult(a, b) over the operands at top - 1 and top; returns top - 1.
int intrinsic_amult(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top);
