// The matrix area's construction, shape and selection intrinsics: identity
// matrices and sequences, reshape, row extraction, and the row selection,
// deletion and membership handlers. Standard handlers take (workspace, operand
// stack, freed-address holder, frame_base, top), those with context
// (workspace, run context, operand stack, holder, top); each leaves its result
// in the lowest operand's slot and returns that slot's index, or the result
// of raise_error.
#pragma once

#include "codeword.h"
#include "exec_context.h"
#include "matrix_intrinsics.h"

// EYE (n): an n x n identity; AEYE (n, or a column of dimension sizes): an
// N-dimensional array of identity slices.
int intrinsic_eye(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                  const uint32_t* frame_base, int top);
int intrinsic_aeye(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top);
// SEQA and SEQM (start, step, n): n x 1, each element the previous one plus
// (times) the step; n = 1 gives the start as a scalar.
int intrinsic_seqa(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top);
int intrinsic_seqm(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top);

// RESHAPE (x, rows [, cols]) and its worker RESHAPE_TO (x, rows, cols).
int intrinsic_reshape(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top);
int intrinsic_reshape_to(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top);
// x given the dimensions r x c (both at least 1), in place; 0, 71 for a type
// that has no reshape, 30 when out of memory.
int reshape_value(WorkspaceInfo* ws, ValueDescriptor* x, int64_t r, int64_t c);

// GETROW and GETTRROW (x, n): row n of x as a row, or as a column.
int intrinsic_getrow(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top, int opcode);

// VEC (x): the columns of x stacked into one column. PACKR (x): the rows of
// x without a missing value. SELIF and DELIF (x, e): the rows whose element
// of the column e is true (false). DELROWS (x, idx): x without the rows
// numbered in idx (negative numbers count from the end). A matrix with no
// row left is the 1 x 1 missing value (delrows: the empty matrix).
int intrinsic_vec(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                  const uint32_t* frame_base, int top);
int intrinsic_packr(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top);
int intrinsic_selif(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top);
int intrinsic_delif(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top);
int intrinsic_delrows(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top);

// WHERE (cond, a, b): a where cond is unequal to 0.0, else b, broadcast.
int intrinsic_where(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top, int opcode);

// COMPLEX (re, im): the complex value with re's and im's real parts.
int intrinsic_complex(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top);

// ROTATER (x, n) and SHIFTER (x, n, f) over rotate_shift_rows (mode 1
// rotates, 0 shifts): each row of x moved by its count of n.
int rotate_shift_rows(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top, int mode);
int intrinsic_rotater(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top);
int intrinsic_shiftr(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                     const uint32_t* frame_base, int top);

// REVRS (x): the rows (a string's bytes) in reverse order. PUTVALS (x, idx,
// v): v's elements written at the 1-based positions listed by idx's rows.
// INDEXCAT (x, v): the positions in the column x of the elements equal to v,
// or in lo < x <= hi for v = (lo, hi); the missing value with code 13 when
// there is none.
int intrinsic_rev(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                  const uint32_t* frame_base, int top);
int intrinsic_putvals(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top);
int intrinsic_indexcat(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                       const uint32_t* frame_base, int top);

// DIAGR (x, v): x with its main diagonal replaced by v (one value, or a row
// or column of min(rows, cols)). SUBMAT (x, r, c): x[r, c] by the rules of
// a two-index subscript (the cursor is that of the comma operator). SUBVEC
// (x, c): for every row i the element in column c[i].
int intrinsic_diagrv(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                     const uint32_t* frame_base, int top);
int intrinsic_submat(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                     const FrameBounds* fb, const CodeWord** pc, int top);
int intrinsic_subvec(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                     const uint32_t* frame_base, int top);

// ISMEMBER and ROWCONTAINS (x, s): 1 for every element (row) of x that holds
// an element of s, else 0; numbers or strings.
int intrinsic_ismember(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top, int opcode);

// BOXCOX (x, lambda): the Box-Cox transform of broadcast element pairs.
int intrinsic_boxcox(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);

// LAGTRIM (x, lags): the lagged columns trimmed to the rows where every lag
// is defined. SHIFTC (x, lags, fill): the lagged columns with x's rows, the
// undefined places filled (one value, or one per result column).
int intrinsic_lagtrim(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top);
int intrinsic_shiftc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top, int opcode);
