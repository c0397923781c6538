// diag: the main diagonal, element (i, i) for i below min(rows, cols), of a
// matrix or of each matrix slice of an N-dimensional array, copied bit for
// bit into a new column (real parts, then imaginary parts).
#include <cstdlib>

#include "errors.h"
#include "reductions.h"

namespace {

// The diagonals of S consecutive r x c slices: S * k real words, then (when
// im is given) the S * k imaginary ones.
void slice_diagonals(const double* re, const double* im, uint64_t slices, uint64_t r, uint64_t c,
                     double* out) {
    const uint64_t k = r < c ? r : c;
    for (int part = 0; part < (im ? 2 : 1); ++part) {
        const double* src = part ? im : re;
        double* dst = out + part * slices * k;
        for (uint64_t s = 0; s < slices; ++s)
            for (uint64_t i = 0; i < k; ++i) dst[s * k + i] = src[s * r * c + i * (c + 1)];
    }
}

void install(WorkspaceInfo* ws, ValueDescriptor* v, double* data, uint64_t count) {
    value_release(ws, v);
    v->type &= ~(tw::NOT_OWNED | tw::DATAFRAME);
    v->inl = ValueInline{};
    v->data = data;
    v->count = count;
}

double* new_words(uint64_t n) {
    return static_cast<double*>(std::malloc((n ? n : 1) * sizeof(double)));
}

int diag_matrix(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    ValueDescriptor* v = &stack[top];
    const uint64_t r = uint64_t(v->rows), c = uint64_t(v->cols);
    const uint64_t k = r < c ? r : c;
    const bool complex = value_is_complex(v);
    const uint64_t words = k * (complex ? 2 : 1);
    double* out = new_words(words);
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const auto* x = static_cast<const double*>(v->data);
    slice_diagonals(x, complex ? x + v->count / 2 : nullptr, 1, r, c, out);
    install(ws, v, out, words);
    v->rows = int64_t(k);
    v->cols = 1;
    return top;
}

int diag_array(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    ValueDescriptor* v = &stack[top];
    const uint64_t d = uint64_t(v->rows);
    const auto* old = static_cast<const double*>(v->data);
    const uint64_t m = value_is_complex(v) ? 2 : 1;
    if (d == 1) {
        const uint64_t n = uint64_t(old[0]);
        if (n == 1) return top;
        // One row: its diagonal is its first element.
        double* out = new_words(1 + m);
        if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        out[0] = 1.0;
        out[1] = old[1];
        if (m == 2) out[2] = old[1 + n];
        install(ws, v, out, 1 + m);
        return top;
    }
    uint64_t slices = 1;
    for (uint64_t i = 0; i + 2 < d; ++i) slices *= uint64_t(old[i]);
    const uint64_t r = uint64_t(old[d - 2]), c = uint64_t(old[d - 1]);
    const uint64_t k = r < c ? r : c;
    const uint64_t words = d + slices * k * m;
    double* out = new_words(words);
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    for (uint64_t i = 0; i + 2 < d; ++i) out[i] = old[i];
    out[d - 2] = double(k);
    out[d - 1] = 1.0;
    const double* re = old + d;
    slice_diagonals(re, m == 2 ? re + slices * r * c : nullptr, slices, r, c, out + d);
    install(ws, v, out, words);
    return top;
}

} // namespace

int intrinsic_diag(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top) {
    if (int err = matrix_frame_check(stack, frame_base, top, 1))
        return raise_error(ws, stack, holder, top, err);
    switch (type_code(&stack[top])) {
    case SCALAR:
        return top;
    case MAT:
        return diag_matrix(ws, stack, holder, top);
    case ARRAY:
        return diag_array(ws, stack, holder, top);
    default:
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
}
