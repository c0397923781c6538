// What the decomposition handlers share: their call record, the report of a
// kernel failure (a missing value under trapping, else the posted error),
// the failure marker, the non-finite screen, and the installation of result
// buffers in operand slots.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "errors.h"
#include "exec_context.h"
#include "linalg/la_frame.h"
#include "value.h"
#include "workspace.h"

namespace eigen {

// The address that the messages about internal LAPACK failures name.
constexpr const char* SUPPORT_ADDRESS = "support@orvik.org";

// The marker code of non-finite input and of a NaN met while balancing.
constexpr uint32_t CODE_NONFINITE = 0xFFFFFFFFu;

struct Call : la::Frame {
    ValueDescriptor* above(int k = 1) const { return &stack[top + k]; }
    // True when k more slots above the operand fit the operand stack.
    bool room(int k) const { return top + k < int(ws->local_slot_limit); }
    // The end of a handler whose error was posted already.
    int posted() const {
        raise_error(ws, stack, holder, top, 0);
        return ERROR_ALREADY_POSTED;
    }
};

} // namespace eigen

// With trapping on, dest becomes the missing value carrying code and the
// result is 1; otherwise number is posted with the current position and the
// result is 0 (the caller frees its buffers and ends with Call::posted).
int trap_or_post_error(WorkspaceInfo* ws, ExecContext* ctx, int number, uint32_t code,
                       double* dest);
// The slot becomes an inline SCALAR holding the missing value with code;
// nothing is freed.
void store_missing_result(ValueDescriptor* slot, uint32_t code);

namespace eigen {

// True when any of the n doubles has an exponent of all ones.
bool any_nonfinite(const double* x, uint64_t n);

// A LAPACK work array of the size its workspace query gave, or of fallback
// elements when that much cannot be had; *lwork takes the size allocated.
template <class T> T* query_work(double query, int64_t fallback, int64_t* lwork) {
    *lwork = int64_t(query);
    auto* w = static_cast<T*>(std::malloc(size_t(*lwork > 0 ? *lwork : 1) * sizeof(T)));
    if (w) return w;
    *lwork = fallback;
    return static_cast<T*>(std::malloc(size_t(fallback > 0 ? fallback : 1) * sizeof(T)));
}

// The slot's own data is freed (borrowed data left alone), then the slot
// becomes an owned MAT of rows x cols holding data; complex doubles the
// count.
void install_matrix(WorkspaceInfo* ws, ValueDescriptor* slot, double* data, int64_t rows,
                    int64_t cols, bool complex);
// As install_matrix for a slot whose words are garbage (a slot above the
// operand): nothing is freed.
void place_matrix(ValueDescriptor* slot, double* data, int64_t rows, int64_t cols, bool complex);
// The slot's own data is freed, then the slot takes the array built in
// result (an owned ARRAY from array_value_alloc).
void install_array(WorkspaceInfo* ws, ValueDescriptor* slot, const ValueDescriptor& result);

} // namespace eigen

namespace eigen {

// The operand steps of eig, eigv, eigh and eighv: the operand count, scalar
// promotion, assignment targets, the type, the square shape and the
// non-finite screen (under trapping the results become missing values with
// code -1). SQUARE_MATRIX and ARRAY go on with x as it is; DONE returns *ret.
enum class Operand { SQUARE_MATRIX, ARRAY, DONE };
Operand square_operand(const Call& c, bool want_vectors, int* ret);

// The square slices of the ARRAY operand of eig, eigv, eigh and eighv: d
// orders, slices of n x n (nn) elements each, total elements a part, the
// real part at e and an imaginary one total further when complex.
struct ArraySlices {
    int64_t d;
    int64_t n;
    uint64_t nn;
    uint64_t slices;
    uint64_t total;
    bool complex;
    double* e;
};
// The layout checked (each slice at least 1 x 1), a slot above the operand
// for the vectors when they are wanted, and the operand's elements made its
// own: 0, or the number of the step that failed.
int array_slices(const Call& c, bool want_vectors, ArraySlices* out);
// The end of an ARRAY handler: the operand slot takes the values and, when
// they are wanted, the slot above it the vectors (the operand's descriptor
// with the vectors' data, count and type); returns the new top.
int deliver_arrays(const Call& c, const ValueDescriptor& values, const ValueDescriptor& vectors,
                   bool want_vectors);

} // namespace eigen
