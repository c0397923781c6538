// The argument checks that the bivariate and trivariate normal intrinsics
// share: real column vectors whose lengths agree with one another or are 1.
#pragma once

#include <cstdint>

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// Checks the n arguments args[0 .. n-1] of cdfbvn2e and lncdfbvn2, from the
// last to the first: scalars become 1 x 1 matrices; each other argument must
// be a real (or negligibly complex) column that is no assignment target and
// not empty; the lengths other than 1 must agree. 0 and the common length
// (1 when every argument has one row), or the error number.
int check_broadcast_columns(ExecContext* ctx, ValueDescriptor* args, int n, int64_t* length);

// Checks the six arguments of cdftvn and _interim_cdftvn_v806 in order: the
// limits must have the first one's length, the correlations that length or
// one row. 0 and the length, or the error number.
int check_trivariate_columns(ExecContext* ctx, ValueDescriptor* args, int64_t* length);

// Element i of a column of length 1 or more (a single row serves every i).
inline double column_at(const ValueDescriptor* v, int64_t i) {
    return static_cast<const double*>(v->data)[v->rows == 1 ? 0 : i];
}

// The frame of cdftvn and _interim_cdftvn_v806: checks the six arguments
// (top - 5 .. top), applies kernel element by element and leaves the column
// (a scalar for one row) in x1's slot. Returns top - 5 or raise_error's
// value.
int trivariate_frame(double (*kernel)(double, double, double, double, double, double),
                     WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
