// The missing and special-value tests: ismiss, isinfnanmiss, isden and
// dentozero over every element, and the single-value tests scalmiss,
// scalinfnanmiss and scalerr. Every test reads real parts only; each answers
// in the operand's own slot.
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "errors.h"
#include "matrix_intrinsics.h"
#include "sparse_value.h"
#include "state/state_intrinsics.h"

namespace {

uint64_t bits_of(double x) {
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

// Works on the bits and ignores which code is carried, so a missing value of any code passes.
bool is_missing(double x) {
    return is_nan_coded_bits(bits_of(x));
}
// An exponent field of all ones covers both infinities and every NaN, and so the missing values
// too. The sign is masked out.
bool is_non_finite(double x) {
    return (bits_of(x) & 0x7FF0000000000000ull) == 0x7FF0000000000000ull;
}
// A denormal has a zero exponent field and a nonzero fraction. The second condition keeps +0.0 and
// -0.0 out; the smallest positive double, with bits 1, passes.
bool is_denormal(double x) {
    const uint64_t u = bits_of(x);
    return (u & 0x7FF0000000000000ull) == 0 && (u & 0x000FFFFFFFFFFFFFull) != 0;
}

// The code a missing value carries: its low word as a signed 32-bit number.
double error_code_of(double x) {
    // Returns 0 for an ordinary number, so a missing value whose low word is 0 gives the same
    // answer. A low word of 0xFFFFFFFF reads as -1.
    if (!is_missing(x)) return 0.0;
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(bits_of(x))));
}

// The real elements of a MAT or ARRAY: where they start and how many.
void real_elements(ValueDescriptor* v, double** first, uint64_t* n) {
    auto* data = static_cast<double*>(v->data);
    if (type_code(v) == ARRAY) {
        const uint64_t d = static_cast<uint64_t>(v->rows);
        // An array's data begins with its d orders, which must not be tested as elements. The
        // guard stops the unsigned subtraction from wrapping, and halving leaves out the imaginary
        // block.
        uint64_t e = v->count > d ? v->count - d : 0;
        if (value_is_complex(v)) e /= 2;
        *first = data + d;
        *n = e;
        return;
    }
    // The size comes from the shape and not from count, because count is doubled for a complex
    // matrix.
    const int64_t rc = v->rows * v->cols;
    *first = data;
    *n = rc > 0 ? static_cast<uint64_t>(rc) : 0;
}

// The slot becomes an inline scalar holding x, its data released first.
void answer(WorkspaceInfo* ws, ValueDescriptor* v, double x) {
    // An inline scalar has no data block to release. Since x is passed by value, it stays valid
    // after the data it was computed from is gone.
    if (type_code(v) != SCALAR) value_release(ws, v);
    value_set_scalar(v, x);
}

// Reduces the whole operand to one 1 or 0, stopping at the first element that passes. An empty
// matrix or array answers 0. The test is a template argument, so each intrinsic gets its own loop.
template <bool (*Test)(double)>
int any_element(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                const uint32_t* frame_base, int top) {
    if (top <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    const uint32_t code = type_code(v);
    // Scalars are answered before the TARGET check, so the flag matters only for the other types.
    if (code == SCALAR) {
        v->inl.d = Test(v->inl.d) ? 1.0 : 0.0;
        return top;
    }
    if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (code != MAT && code != ARRAY) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    double* x;
    uint64_t n;
    real_elements(v, &x, &n);
    bool found = false;
    for (uint64_t i = 0; i < n && !found; ++i) found = Test(x[i]);
    answer(ws, v, found ? 1.0 : 0.0);
    return top;
}

// The one element of a 1 x 1 sparse matrix: 0 and *x, or an engine error;
// *single is false for any other shape.
int sparse_single_element(ValueDescriptor* v, bool* single, double* x) {
    auto* A = static_cast<sparseMatrix*>(v->data);
    *single = false;
    // An empty or larger matrix is not an error: it returns 0 with *single false, and the callers
    // then answer 0.
    if ((v->type & tw::EMPTY) || !A || A->rows != 1 || A->cols != 1) return 0;
    // The null index lists with zero counts select all rows and columns, so the one element is
    // written to *x even where it is not stored explicitly. *single turns true only after this
    // succeeds.
    if (int status = sp_dense_submat_real(A, SPARSE_ONE_BASED, nullptr, 0, nullptr, 0, x))
        return sparse_status_to_error(status);
    *single = true;
    return 0;
}

// A sparse operand's answer: its data freed when owned, the slot a scalar
// marked as owning nothing.
void sparse_answer(ValueDescriptor* v, double x) {
    // Borrowed data is left alone, since this slot is not the one to free it.
    if (value_owns_data(v)) sparse_value_free(v);
    v->type = (v->type & ~tw::TYPE_MASK) | SCALAR | tw::NOT_OWNED;
    v->inl.d = x;
}

// The one element of a single-element MAT or ARRAY; false for other shapes.
bool single_element(const ValueDescriptor* v, double* x) {
    const auto* data = static_cast<const double*>(v->data);
    if (type_code(v) == MAT) {
        // Only the shape is checked, so a complex 1 x 1 matrix qualifies as well and gives its
        // real part.
        if (v->rows != 1 || v->cols != 1) return false;
        *x = data[0];
        return true;
    }
    // The element follows the d orders: a real 1 x 1 x 1 array has count 4 and its value at
    // data[3].
    const uint64_t d = static_cast<uint64_t>(v->rows);
    if (v->count != d + 1) return false;
    *x = data[d];
    return true;
}

// scalerr of an ARRAY of several elements: one code per trailing 2-D slice
// for three or more dimensions, else the one-dimensional array of order 1.
int array_error_codes(WorkspaceInfo* ws, ValueDescriptor* v) {
    // A 2 x 3 x 4 array has 2 slices of 12 elements. The codes come from the first element of
    // each, data[3] and data[15], and the result is a one-dimensional array of order 2 with count
    // 3.
    const int64_t d = v->rows;
    const auto* data = static_cast<const double*>(v->data);
    const int64_t out_dims = d >= 3 ? d - 2 : 1;
    uint64_t slices = 1;
    if (d >= 3)
        for (int64_t k = 0; k < d - 2; ++k) slices *= static_cast<uint64_t>(data[k]);
    const uint64_t slice_size =
        d >= 3 ? static_cast<uint64_t>(data[d - 2]) * static_cast<uint64_t>(data[d - 1]) : 0;
    auto* out = static_cast<double*>(malloc((out_dims + slices) * sizeof(double)));
    if (!out) return ERR_NO_MEMORY;
    if (d >= 3) {
        for (int64_t k = 0; k < d - 2; ++k) out[k] = data[k];
        for (uint64_t s = 0; s < slices; ++s)
            out[out_dims + s] = error_code_of(data[d + s * slice_size]);
    } else {
        // With one or two dimensions only the first element is looked at, and the block is two
        // words: the order 1 and its code.
        out[0] = 1.0;
        out[1] = error_code_of(data[d]);
    }
    // The orders and codes are already copied out, so the old data can go. A failed allocation
    // returns earlier and leaves v untouched.
    value_release(ws, v);
    v->type = (v->type & ~(tw::COMPLEX | tw::NOT_OWNED | tw::TYPE_MASK)) | ARRAY;
    v->data = out;
    v->count = static_cast<uint64_t>(out_dims) + slices;
    v->rows = out_dims;
    v->cols = 1;
    return 0;
}

} // namespace

int intrinsic_ismiss(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                     const uint32_t* frame_base, int top) {
    return any_element<is_missing>(ws, stack, holder, frame_base, top);
}

int intrinsic_isinfnanmiss(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                           const uint32_t* frame_base, int top) {
    return any_element<is_non_finite>(ws, stack, holder, frame_base, top);
}

int intrinsic_isden(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top) {
    return any_element<is_denormal>(ws, stack, holder, frame_base, top);
}

int intrinsic_dentozero(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                        const uint32_t* frame_base, int top) {
    if (top <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    const uint32_t code = type_code(v);
    if (code == SCALAR) {
        // Writing zero bits gives +0.0, so a negative denormal loses its sign.
        if (is_denormal(v->inl.d)) v->inl.u = 0;
        return top;
    }
    if ((v->type & tw::TARGET) || (code != MAT && code != ARRAY))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    // The elements are changed in place, so borrowed data is copied first; otherwise the owner's
    // values would change. The copy covers count words, including an array's orders and any
    // imaginary block.
    if (!value_owns_data(v)) {
        double* copy = owned_copy_buffer(v, v->count);
        if (!copy) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        v->data = copy;
        v->type &= ~tw::NOT_OWNED;
    }
    value_drop_metadata(ws, v);
    double* x;
    uint64_t n;
    // The pointer has to be taken after the copy, as v->data may have just been replaced.
    real_elements(v, &x, &n);
    for (uint64_t i = 0; i < n; ++i)
        if (is_denormal(x[i])) x[i] = 0.0;
    return top;
}

// Asks whether the operand is one single missing value. Unlike ismiss it does not scan: a matrix
// of several elements answers 0 even if all of them are missing.
int intrinsic_scalmiss(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    ValueDescriptor* v = &stack[top];
    double x = 0.0;
    switch (type_code(v)) {
    case SCALAR:
        v->inl.d = is_missing(v->inl.d) ? 1.0 : 0.0;
        return top;
    case MAT:
    case ARRAY:
        // The argument is evaluated before answer runs, so the element is read while the data
        // still exists.
        answer(ws, v, single_element(v, &x) && is_missing(x) ? 1.0 : 0.0);
        return top;
    case STRING:
    case STRARRAY:
        answer(ws, v, 0.0);
        return top;
    case SPARSEMAT: {
        bool single;
        if (int err = sparse_single_element(v, &single, &x))
            return raise_error(ws, stack, holder, top, err);
        sparse_answer(v, single && is_missing(x) ? 1.0 : 0.0);
        return top;
    }
    default:
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
}

// Follows scalmiss with the wider non-finite test, but accepts fewer types: string arrays and
// sparse matrices end in the type error.
int intrinsic_scalinfnanmiss(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                             int top) {
    ValueDescriptor* v = &stack[top];
    double x = 0.0;
    switch (type_code(v)) {
    case SCALAR:
        v->inl.d = is_non_finite(v->inl.d) ? 1.0 : 0.0;
        return top;
    case MAT:
    case ARRAY:
        answer(ws, v, single_element(v, &x) && is_non_finite(x) ? 1.0 : 0.0);
        return top;
    case STRING:
        answer(ws, v, 0.0);
        return top;
    default:
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
}

int intrinsic_scalerr(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    ValueDescriptor* v = &stack[top];
    double x = 0.0;
    switch (type_code(v)) {
    case SCALAR:
        v->inl.d = error_code_of(v->inl.d);
        return top;
    case MAT:
        // A matrix of several elements gives 0, whereas an array of several elements goes through
        // array_error_codes and gives an array of codes.
        answer(ws, v, single_element(v, &x) ? error_code_of(x) : 0.0);
        return top;
    case ARRAY:
        if (single_element(v, &x)) {
            answer(ws, v, error_code_of(x));
            return top;
        }
        if (int err = array_error_codes(ws, v)) return raise_error(ws, stack, holder, top, err);
        return top;
    case STRING:
    case STRARRAY:
        answer(ws, v, 0.0);
        return top;
    case SPARSEMAT: {
        bool single;
        if (int err = sparse_single_element(v, &single, &x))
            return raise_error(ws, stack, holder, top, err);
        // x is meaningful only when single is true; an empty or larger sparse matrix answers 0.
        sparse_answer(v, single ? error_code_of(x) : 0.0);
        return top;
    }
    default:
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
}
