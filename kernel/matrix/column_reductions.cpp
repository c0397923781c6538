// sumc, sumr, meanc, prodc and prodr: one pass over every matrix slice, each
// column (row) folded one element at a time in storage order, from +0.0 for
// the sums and from 1.0 (1 + 0i) for the products. The order of operations is
// part of the result: no pairwise or compensated sums and, since this file is
// built with -ffp-contract=off, no fused multiply-add.
#include <cstdlib>
#include <cstring>

#include "errors.h"
#include "reductions.h"

namespace {

enum class Op { Sum, Mean, Prod };

struct Reduction {
    Op op;
    bool columns; // fold down the columns (a result per column), else along the rows
};

// The c column sums of an r x c row-major block; whole rows are added into the
// accumulators, which keeps each column's chain in row order.
void column_sums(const double* x, uint64_t r, uint64_t c, double* out) {
    for (uint64_t j = 0; j < c; ++j) out[j] = 0.0;
    for (uint64_t i = 0; i < r; ++i) {
        const double* row = x + i * c;
        for (uint64_t j = 0; j < c; ++j) out[j] += row[j];
    }
}

void row_sums(const double* x, uint64_t r, uint64_t c, double* out) {
    for (uint64_t i = 0; i < r; ++i) {
        const double* row = x + i * c;
        double s = 0.0;
        for (uint64_t j = 0; j < c; ++j) s += row[j];
        out[i] = s;
    }
}

void column_products(const double* x, uint64_t r, uint64_t c, double* out) {
    for (uint64_t j = 0; j < c; ++j) out[j] = 1.0;
    for (uint64_t i = 0; i < r; ++i) {
        const double* row = x + i * c;
        for (uint64_t j = 0; j < c; ++j) out[j] *= row[j];
    }
}

void row_products(const double* x, uint64_t r, uint64_t c, double* out) {
    for (uint64_t i = 0; i < r; ++i) {
        const double* row = x + i * c;
        double p = 1.0;
        for (uint64_t j = 0; j < c; ++j) p *= row[j];
        out[i] = p;
    }
}

// P times x by the full formula, both parts from the old P: an infinite
// imaginary part meets the initial 0.0 and gives a NaN, as the formula says.
inline void complex_step(double& pr, double& pi, double xr, double xi) {
    const double nr = (xr * pr) - (xi * pi);
    const double ni = (pi * xr) + (xi * pr);
    pr = nr;
    pi = ni;
}

void complex_column_products(const double* re, const double* im, uint64_t r, uint64_t c,
                             double* out_re, double* out_im) {
    for (uint64_t j = 0; j < c; ++j) {
        out_re[j] = 1.0;
        out_im[j] = 0.0;
    }
    for (uint64_t i = 0; i < r; ++i)
        for (uint64_t j = 0; j < c; ++j)
            complex_step(out_re[j], out_im[j], re[i * c + j], im[i * c + j]);
}

void complex_row_products(const double* re, const double* im, uint64_t r, uint64_t c,
                          double* out_re, double* out_im) {
    for (uint64_t i = 0; i < r; ++i) {
        double pr = 1.0, pi = 0.0;
        for (uint64_t j = 0; j < c; ++j) complex_step(pr, pi, re[i * c + j], im[i * c + j]);
        out_re[i] = pr;
        out_im[i] = pi;
    }
}

// Reduces S consecutive r x c slices of x (imaginary block at im, or null)
// into out: the S * k real results in slice order, then the S * k imaginary
// ones, k being c for a column reduction and r for a row reduction.
void reduce_slices(Reduction red, const double* re, const double* im, uint64_t slices, uint64_t r,
                   uint64_t c, double* out) {
    const uint64_t k = red.columns ? c : r;
    const uint64_t step = r * c;
    double* out_im = out + slices * k;
    for (uint64_t s = 0; s < slices; ++s) {
        const double* x = re + s * step;
        double* o = out + s * k;
        if (red.op == Op::Prod && im) {
            if (red.columns)
                complex_column_products(x, im + s * step, r, c, o, out_im + s * k);
            else
                complex_row_products(x, im + s * step, r, c, o, out_im + s * k);
            continue;
        }
        for (int part = 0; part < (im ? 2 : 1); ++part) {
            const double* src = part ? im + s * step : x;
            double* dst = part ? out_im + s * k : o;
            if (red.op == Op::Prod)
                red.columns ? column_products(src, r, c, dst) : row_products(src, r, c, dst);
            else
                red.columns ? column_sums(src, r, c, dst) : row_sums(src, r, c, dst);
            // A true division by the row count, no multiplication by its reciprocal.
            if (red.op == Op::Mean)
                for (uint64_t j = 0; j < k; ++j) dst[j] = dst[j] / double(r);
        }
    }
}

// malloc of whole words; a zero-word result still gets a buffer of its own.
double* new_words(uint64_t n) {
    return static_cast<double*>(malloc((n ? n : 1) * sizeof(double)));
}

// The slot drops what it held (and its dataframe metadata) and takes data.
void install(WorkspaceInfo* ws, ValueDescriptor* v, double* data, uint64_t count) {
    value_release(ws, v);
    v->type &= ~tw::NOT_OWNED;
    v->data = data;
    v->count = count;
}

int reduce_matrix(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top,
                  Reduction red) {
    ValueDescriptor* v = &stack[top];
    const uint64_t r = static_cast<uint64_t>(v->rows), c = static_cast<uint64_t>(v->cols);
    const bool complex = (v->type & tw::COMPLEX) != 0;
    const auto* x = static_cast<const double*>(v->data);
    if (red.op == Op::Sum) {
        if (r == 1 && c == 1) return top;
        // A real vector along the reduction sums to one inline scalar.
        if (!complex && (red.columns ? c : r) == 1) {
            double s;
            red.columns ? column_sums(x, r, 1, &s) : row_sums(x, 1, c, &s);
            value_release(ws, v);
            v->type = (v->type & ~tw::TYPE_MASK) | SCALAR | tw::NOT_OWNED;
            v->data = nullptr;
            v->inl.d = s;
            return top;
        }
    }
    const uint64_t k = red.columns ? c : r;
    const uint64_t m = complex ? 2 : 1;
    double* out = new_words(k * m);
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    reduce_slices(red, x, complex ? x + r * c : nullptr, 1, r, c, out);
    install(ws, v, out, k * m);
    v->rows = static_cast<int64_t>(k);
    v->cols = 1;
    return top;
}

int reduce_array(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top,
                 Reduction red) {
    ValueDescriptor* v = &stack[top];
    const uint64_t d = static_cast<uint64_t>(v->rows);
    const auto* old = static_cast<const double*>(v->data);
    const uint64_t m = (v->type & tw::COMPLEX) ? 2 : 1;
    if (d == 1) {
        const uint64_t n = static_cast<uint64_t>(old[0]);
        if (n == 1) return top;
        if (red.columns) {
            // One row: its column results are its elements, in an n x 1 array.
            double* out = new_words(v->count + 1);
            if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
            out[0] = double(n);
            out[1] = 1.0;
            memcpy(out + 2, old + 1, n * m * sizeof(double));
            install(ws, v, out, v->count + 1);
            v->rows = 2;
            return top;
        }
        double* out = new_words(1 + m);
        if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        out[0] = 1.0;
        reduce_slices(red, old + 1, m == 2 ? old + 1 + n : nullptr, 1, 1, n, out + 1);
        install(ws, v, out, 1 + m);
        return top;
    }
    uint64_t slices = 1;
    for (uint64_t i = 0; i + 2 < d; ++i) slices *= static_cast<uint64_t>(old[i]);
    const uint64_t r = static_cast<uint64_t>(old[d - 2]), c = static_cast<uint64_t>(old[d - 1]);
    const uint64_t k = red.columns ? c : r;
    const uint64_t words = d + slices * k * m;
    double* out = new_words(words);
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    for (uint64_t i = 0; i + 2 < d; ++i) out[i] = old[i];
    out[d - 2] = double(k);
    out[d - 1] = 1.0;
    const double* re = old + d;
    reduce_slices(red, re, m == 2 ? re + slices * r * c : nullptr, slices, r, c, out + d);
    install(ws, v, out, words);
    return top;
}

int reduction_handler(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top, Reduction red) {
    if (int err = matrix_frame_check(stack, frame_base, top, 1))
        return raise_error(ws, stack, holder, top, err);
    switch (type_code(&stack[top])) {
    case SCALAR:
        return top;
    case MAT:
        return reduce_matrix(ws, stack, holder, top, red);
    case ARRAY:
        return reduce_array(ws, stack, holder, top, red);
    default:
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
}

} // namespace

int intrinsic_sumc(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top) {
    return reduction_handler(ws, stack, holder, frame_base, top, {Op::Sum, true});
}

int intrinsic_sumr(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top) {
    return reduction_handler(ws, stack, holder, frame_base, top, {Op::Sum, false});
}

int intrinsic_meanc(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top) {
    return reduction_handler(ws, stack, holder, frame_base, top, {Op::Mean, true});
}

int intrinsic_prodc(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top) {
    return reduction_handler(ws, stack, holder, frame_base, top, {Op::Prod, true});
}

int intrinsic_prodr(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top) {
    return reduction_handler(ws, stack, holder, frame_base, top, {Op::Prod, false});
}
