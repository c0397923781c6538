// conj, real and imag take complex values apart; abs gives the modulus of
// complex elements and the absolute value of real ones, and is the one member
// of the family that takes sparse matrices.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "errors.h"
#include "linalg.h"
#include "mathfns/mathfns.h"
#include "mathfns/unary_frame.h"
#include "sparse_value.h"

namespace {

using mathfns::Elements;

// Works on the bit pattern, so -0.0 becomes +0.0, -inf becomes +inf and a NaN keeps its payload.
// The memcpy pairs move the bits without breaking the aliasing rules. It writes in place, so
// callers must pass memory they are allowed to change.
void clear_sign(double* x, uint64_t n) {
    for (uint64_t k = 0; k < n; ++k) {
        uint64_t bits;
        memcpy(&bits, &x[k], sizeof bits);
        bits &= 0x7FFFFFFFFFFFFFFFull;
        memcpy(&x[k], &bits, sizeof bits);
    }
}

// Keeps one block of a complex dense value (the real one at offset 0, the
// imaginary one at offset n) after its dimension words: a borrowed value is
// copied, an owned one moved and shrunk. 0 or ERR_NO_MEMORY.
int keep_block(ValueDescriptor* v, const Elements& e, uint64_t offset) {
    // The size of the real result, half of the element words plus the dimension words: with 3
    // dimension words and 6 elements the complex block has 15 words and the kept one 9.
    const uint64_t words = e.dims + e.n;
    double* data = static_cast<double*>(v->data);
    if (!value_owns_data(v)) {
        double* out = mathfns::new_block(words);
        if (!out) return ERR_NO_MEMORY;
        if (e.dims) copy_doubles(out, data, e.dims);
        if (e.n) copy_doubles(out + e.dims, data + e.dims + offset, e.n);
        v->data = out;
        v->type &= ~tw::NOT_OWNED;
    } else {
        // The imaginary part slides down over the real one. Source and target are adjacent runs of
        // n words, so they do not overlap; for the real part (offset 0) the data is already in
        // place.
        if (offset && e.n) copy_doubles(data + e.dims, data + e.dims + offset, e.n);
        // At least one word is requested, since realloc to zero bytes may free the block and
        // return null, which would read as a failure here.
        void* shrunk = realloc(data, (words ? words : 1) * sizeof(double));
        if (!shrunk) return ERR_NO_MEMORY;
        v->data = shrunk;
    }
    // Reached only once the new block is in place, so after ERR_NO_MEMORY the value still has its
    // complex flag and its old count.
    v->type &= ~tw::COMPLEX;
    v->count = words;
    return 0;
}

// abs of a sparse matrix: a real matrix of the same shape and pattern.
int sparse_abs(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top,
               ValueDescriptor* v) {
    // An empty-flagged sparse value holds a plain block, not a matrix.
    if ((v->type & tw::EMPTY) || !v->data) return top;
    auto* A = static_cast<sparseMatrix*>(v->data);
    const uint64_t nnz = sp_get_property(A, SPARSE_PROP_NONZEROS);
    const bool complex = value_is_complex(v);
    // One allocation serves all the lists: values (real parts, then imaginary parts if complex),
    // row indices, column indices. With 5 nonzeros a complex matrix takes 20 words, with rows at
    // 10 and cols at 15; a real one takes 15, with rows at 5 and cols at 10.
    double* work = mathfns::new_block((complex ? 4 : 3) * nnz);
    if (!work) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    double* values = work;
    double* rows = work + (complex ? 2 : 1) * nnz;
    double* cols = rows + nnz;
    int st = complex ? sp_get_nonzeros_complex(A, SPARSE_ONE_BASED, nnz, values, rows, cols)
                     : sp_get_nonzeros_real(A, SPARSE_ONE_BASED, values, rows, cols);
    if (st) {
        free(work);
        return raise_error(ws, stack, holder, top, sparse_status_to_error(st));
    }
    if (complex) {
        // The moduli overwrite the real parts; the imaginary parts, from nnz on, are only read, so
        // the loop can run in place.
        for (uint64_t k = 0; k < nnz; ++k) values[k] = mathfns::modulus(values[k], values[nnz + k]);
    } else {
        clear_sign(values, nnz);
    }
    sparseMatrix* B = sp_begin_real(static_cast<uint64_t>(v->rows), static_cast<uint64_t>(v->cols));
    if (!B) {
        free(work);
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    // The index base must match the one the entries were fetched with, or the whole pattern would
    // shift by a row and a column.
    st = sp_insert_entries_real(B, nnz, values, rows, cols, SPARSE_ONE_BASED);
    free(work);
    // Runs only after a successful insertion; a failure of either step ends in the same
    // sp_destroy.
    if (!st) st = sparse_end_result(B);
    if (st) {
        sp_destroy(B);
        return raise_error(ws, stack, holder, top, sparse_status_to_error(st));
    }
    // The operand's matrix is given up only now that B is finished, so every error return above
    // leaves the slot as it was. A borrowed matrix is left to its owner.
    if (value_owns_data(v)) sparse_value_free(v);
    v->data = B;
    // B belongs to this slot even when the operand was borrowed, and its values are real.
    v->type &= ~(tw::NOT_OWNED | tw::COMPLEX);
    return top;
}

} // namespace

// Changes the matrix in place by negating its imaginary half. A scalar is its own conjugate, and a
// real matrix comes back with only its metadata dropped. Arrays are refused, unlike in real, imag
// and abs.
int intrinsic_conj(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* stack_floor, int top) {
    if (int rc = mathfns::operand_above_floor(stack_floor, top))
        return raise_error(ws, stack, holder, top, rc);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == SCALAR) return top;
    if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (type_code(v) != MAT || !v->data)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    value_drop_metadata(ws, v);
    if (!value_is_complex(v)) return top;
    // The negation below writes into the block, so a borrowed one must become the slot's own
    // first.
    if (int rc = mathfns::own_data(v)) return raise_error(ws, stack, holder, top, rc);
    const Elements e = mathfns::elements_of(v);
    // The imaginary parts follow the n real ones: 1+3i, 2+4i is stored as 1, 2, 3, 4 and becomes
    // 1, 2, -3, -4.
    negate_nonzero(static_cast<double*>(v->data) + e.n, e.n);
    return top;
}

int intrinsic_real(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* stack_floor, int top) {
    if (int rc = mathfns::operand_above_floor(stack_floor, top))
        return raise_error(ws, stack, holder, top, rc);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == SCALAR) return top;
    if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    // Whatever is not complex passes through, of any type.
    if (!value_is_complex(v)) return top;
    if ((type_code(v) != MAT && type_code(v) != ARRAY) || !v->data)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    const Elements e = mathfns::elements_of(v);
    if (type_code(v) == MAT && e.n == 1) {
        // Read before the release below, which may take the block away. A 1 x 1 complex matrix
        // thus comes back as a scalar, while a one-element array stays an array.
        const double x = *static_cast<const double*>(v->data);
        if (value_owns_data(v)) value_drop_metadata(ws, v);
        value_release(ws, v);
        value_set_scalar(v, x);
        return top;
    }
    if (int rc = keep_block(v, e, 0)) return raise_error(ws, stack, holder, top, rc);
    return top;
}

// The type check comes before the complex test, so a value that is neither scalar, matrix nor
// array is an error here, where real lets it through. A 1 x 1 complex matrix stays a matrix.
int intrinsic_imag(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* stack_floor, int top) {
    if (int rc = mathfns::operand_above_floor(stack_floor, top))
        return raise_error(ws, stack, holder, top, rc);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == SCALAR) {
        v->inl.d = 0.0;
        return top;
    }
    if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if ((type_code(v) != MAT && type_code(v) != ARRAY) || !v->data)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (type_code(v) == MAT) value_drop_metadata(ws, v);
    const Elements e = mathfns::elements_of(v);
    if (value_is_complex(v)) {
        // The offset e.n selects the second half of the elements, the imaginary parts.
        if (int rc = keep_block(v, e, e.n)) return raise_error(ws, stack, holder, top, rc);
        return top;
    }
    // A real value's imaginary parts: zeros of its shape.
    double* out = mathfns::new_block(v->count);
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (e.dims) copy_doubles(out, v->data, e.dims);
    // Starts after the dimension words, which were just copied and must survive.
    for (uint64_t k = e.dims; k < v->count; ++k) out[k] = 0.0;
    mathfns::replace_block(v, out);
    return top;
}

int intrinsic_abs(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                  const uint32_t* stack_floor, int top) {
    if (int rc = mathfns::operand_above_floor(stack_floor, top))
        return raise_error(ws, stack, holder, top, rc);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == SCALAR) {
        v->inl.u &= 0x7FFFFFFFFFFFFFFFull;
        return top;
    }
    if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (type_code(v) == SPARSEMAT) return sparse_abs(ws, stack, holder, top, v);
    if ((type_code(v) != MAT && type_code(v) != ARRAY) || !v->data)
        return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    const Elements e = mathfns::elements_of(v);
    if (value_is_complex(v)) {
        // Sized for one word per element instead of two. The input is only read, so borrowed and
        // owned operands take the same path.
        double* out = mathfns::new_block(e.dims + e.n);
        if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        const double* in = static_cast<const double*>(v->data);
        if (e.dims) copy_doubles(out, in, e.dims);
        in += e.dims;
        for (uint64_t k = 0; k < e.n; ++k) out[e.dims + k] = mathfns::modulus(in[k], in[e.n + k]);
        // Must follow the loop, because in still points into the old block until then.
        mathfns::replace_block(v, out);
        v->type &= ~tw::COMPLEX;
        v->count = e.dims + e.n;
        return top;
    }
    // Real elements are changed where they lie, so the slot needs its own block before clear_sign
    // runs.
    if (int rc = mathfns::own_data(v)) return raise_error(ws, stack, holder, top, rc);
    clear_sign(mathfns::element_data(v, e), e.n);
    return top;
}
