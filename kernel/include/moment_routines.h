// The routines of the moment matrix that other areas call too: owned copies
// with missing elements set to zero, listwise deletion of rows holding a
// missing element, and the completion of a square matrix from one triangle.
// "Missing" is a double whose upper 16 bits, sign cleared, exceed 0x7FF0; a
// complex element is missing when either part is.
#pragma once

#include <cstdint>

#include "conc.h"
#include "value.h"
#include "workspace.h"

// make_owned_copy without raising: 0, or 30 with the slot unchanged.
int owned_copy_missing_zero(ValueDescriptor* slot);
// The MAT in slot gets data of its own with every missing element 0 (both
// parts of a complex element): a copy when it borrows its data, in place
// when it owns them. 1, or the negative result of raise_error(index + 1, 30)
// with the slot unchanged.
int make_owned_copy(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    ValueDescriptor* slot, int index);
// The same for data behind a header of slot->rows words (an array's
// orders): the header is kept, the next rows * cols real elements treated.
int make_owned_copy_with_header(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                                ValueDescriptor* slot, int64_t rows, int64_t cols, int index);
// Copies the rows of the r x c data that hold no missing element into out,
// in order, and returns their number k (complex: the kept real parts as a
// k x c block, then their imaginary parts at out + k * c). out is not
// written when k is 0. -1 when the complex form's work memory is missing.
int64_t moment_missing_rows(const double* data, int64_t r, int64_t c, int complex_flag,
                            double* out);
// The row-major n x n a: the lower triangle becomes the mirror of the upper
// one (from_upper), or the upper of the lower (from_lower).
void symmetrize_from_upper(double* a, int64_t n);
void symmetrize_from_lower(double* a, int64_t n);
