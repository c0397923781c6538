// Complex values whose imaginary parts are negligible: the routines that turn
// them into real values before a routine that needs real data works on them,
// the run's tolerance that decides what is negligible, and the process-wide
// tolerance by which eigenvalues are selected when a Schur form is ordered.
#pragma once

#include "exec_context.h"
#include "value.h"

// The tolerance of a new workspace (the decimal 2.23e-16, not the machine
// epsilon), which every run's context starts from.
constexpr double IMAG_TOLERANCE_DEFAULT = 2.23e-16;

// Stores tolerance in the context and returns the value it replaced, so that
// a caller that wants only exact zeros dropped can set 0.0 and restore.
double set_imag_tolerance(ExecContext* ctx, double tolerance);

// A complex MAT whose every imaginary part is at most the context's tolerance
// in absolute value (a NaN or missing part counts as negligible) loses its
// imaginary block: 1 when the value is real afterwards, 0 when it stays
// complex (unchanged, also when memory runs out). Borrowed data is copied,
// never written; owned data is shrunk in place. A null context reads the
// default tolerance.
int drop_negligible_imag(ExecContext* ctx, ValueDescriptor* v);
// The same for an ARRAY, whose dimension sizes stay in front of its elements.
int drop_negligible_imag_array(ExecContext* ctx, ValueDescriptor* v);

// The one of the two above that fits v's type (ARRAY or MAT).
inline int drop_negligible_imag_of(ExecContext* ctx, ValueDescriptor* v) {
    return type_code(v) == ARRAY ? drop_negligible_imag_array(ctx, v)
                                 : drop_negligible_imag(ctx, v);
}

// The tolerance by which eigenvalues are selected when a Schur form is
// ordered, one for the process (workspace creation and sysstate set it).
double eigen_select_tolerance();
void set_eigen_select_tolerance(double tolerance);
