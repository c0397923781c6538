// The frame of the two-argument element functions (atan2, fmod, the Bessel
// functions, the distributions and "%", built in ops/modop.cpp), the rounded
// remainder they share.
#pragma once

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// The remainder of a and b, each first rounded half up to an integer, with
// the sign of the rounded dividend; NaN when b rounds to 0.
double mod_rounded(const double* a, const double* b);

// The two-argument element functions (atan2, fmod, the Bessel functions,
// "%"): their first operand at top - 1, their second at top. A member names
// its element rule and how it departs from the common frame.
struct TwoArgMember {
    double (*element)(const double* first, const double* second);
    // A complex first operand stays complex: its real and imaginary parts
    // are each taken with the second operand's real part.
    bool complex_first_by_parts;
    // The second operand's block may take the result.
    bool reuse_second_block;
    // An element rule that may refuse a pair, used in place of element when
    // set: 0, or the error number that stops the loop at that pair.
    int (*checked)(double first, double second, double* out) = nullptr;
    // Complex operands are made real first (drop_negligible_imag under the
    // run's tolerance); one that
    // stays complex is refused with 43.
    bool reduce_complex = false;
};

// The matrix path: both operands MAT by now; broadcasts them, applies the
// member's element rule to every pair and leaves the result in the first
// slot. Returns top - 1 or the value of raise_error.
int two_arg_matrix_path(const TwoArgMember& member, WorkspaceInfo* ws, ExecContext* ctx,
                        ValueDescriptor* stack, tbbAddressHash* holder, int top);
// The N-dimensional path: both operands ARRAY by now. The leading dimensions
// (all but the last two) must agree and take one slice each; the last two
// broadcast as in the matrix path. A one-dimensional array of n takes part as
// 1 x n; the result has the second operand's dimension count, or two when one
// operand has two and the other one.
int two_arg_array_path(const TwoArgMember& member, WorkspaceInfo* ws, ExecContext* ctx,
                       ValueDescriptor* stack, tbbAddressHash* holder, int top);
// The whole frame of atan2 and the Bessel functions: two SCALARs in place,
// SCALAR, STRING and MAT operands through the matrix path, ARRAY operands
// (and a SCALAR beside one) through the N-dimensional path; other types 165,
// a STRING or ARRAY first operand beside an unfitting second one 520.
int two_arg_frame_a(const TwoArgMember& member, WorkspaceInfo* ws, ExecContext* ctx,
                    ValueDescriptor* stack, tbbAddressHash* holder, int top);
// The frame of fmod and the distribution functions: two SCALARs in place,
// otherwise SCALAR, STRING and MAT operands through the matrix path (any
// other type 165). target_first: the assignment-target test of the first
// operand comes before its conversion.
int two_arg_frame_b(const TwoArgMember& member, bool target_first, WorkspaceInfo* ws,
                    ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder, int top);

