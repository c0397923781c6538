// maxc, minc, maxindc and minindc: column extremes skipping missing values
// (complex elements by their unscaled modulus; sparse columns counting their
// stored entries to account for implicit zeros) and the row numbers of the
// extremes, first strictly better element from an infinite bound.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "errors.h"
#include "reductions.h"
#include "sparse_value.h"
#include "sparse_api.h"
#include "sparse_matrix.h"

namespace {

inline bool missing(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return ((b >> 48) & 0x7FFF) > 0x7FF0;
}

inline double modulus(double re, double im) {
    return std::sqrt(re * re + im * im);
}

// Strictly better in the direction: greater for the maxima, smaller for the
// minima. A NaN is never better.
template <bool Max> inline bool better(double a, double b) {
    return Max ? a > b : a < b;
}

template <bool Max> constexpr double worst() {
    return Max ? -HUGE_VAL : HUGE_VAL;
}

// The column rule over a real r x c row-major block into out (c words): the
// first row, then each later row merged in; when the first row holds a
// missing element the columns are flagged until their first usable element.
template <bool Max> int column_extremes_real(const double* x, uint64_t r, uint64_t c, double* out) {
    bool any_missing = false;
    for (uint64_t j = 0; j < c; ++j) {
        out[j] = x[j];
        any_missing |= missing(x[j]);
    }
    if (!any_missing) {
        for (uint64_t i = 1; i < r; ++i) {
            const double* row = x + i * c;
            for (uint64_t j = 0; j < c; ++j)
                if (better<Max>(row[j], out[j])) out[j] = row[j];
        }
        return 0;
    }
    auto* started = static_cast<unsigned char*>(std::calloc(c ? c : 1, 1));
    if (!started) return ERR_NO_MEMORY;
    for (uint64_t i = 0; i < r; ++i) {
        const double* row = x + i * c;
        for (uint64_t j = 0; j < c; ++j) {
            if (!started[j]) {
                if (!missing(row[j])) {
                    out[j] = row[j];
                    started[j] = 1;
                }
            } else if (better<Max>(row[j], out[j])) {
                out[j] = row[j];
            }
        }
    }
    std::free(started);
    return 0;
}

// The complex column rule: the first element whose real part is usable
// starts the column; a later usable element replaces it when its modulus is
// strictly better. A column with none keeps its first-row element.
template <bool Max>
void column_extremes_complex(const double* re, const double* im, uint64_t r, uint64_t c,
                             double* out_re, double* out_im) {
    for (uint64_t j = 0; j < c; ++j) {
        out_re[j] = re[j];
        out_im[j] = im[j];
        bool started = false;
        double best = 0.0;
        for (uint64_t i = 0; i < r; ++i) {
            const double a = re[i * c + j], b = im[i * c + j];
            if (missing(a)) continue;
            const double m = modulus(a, b);
            if (!started || better<Max>(m, best)) {
                started = true;
                best = m;
                out_re[j] = a;
                out_im[j] = b;
            }
        }
    }
}

double* new_words(uint64_t n) {
    return static_cast<double*>(std::malloc((n ? n : 1) * sizeof(double)));
}

void install(WorkspaceInfo* ws, ValueDescriptor* v, double* data, uint64_t count) {
    value_release(ws, v);
    v->type &= ~(tw::NOT_OWNED | tw::DATAFRAME);
    v->inl = ValueInline{};
    v->data = data;
    v->count = count;
}

// S slices of r x c (real block, then imaginary block when im) into out:
// S * c real results, then S * c imaginary ones.
template <bool Max>
int slice_extremes(const double* re, const double* im, uint64_t slices, uint64_t r, uint64_t c,
                   double* out) {
    for (uint64_t s = 0; s < slices; ++s) {
        const double* x = re + s * r * c;
        if (im) {
            column_extremes_complex<Max>(x, im + s * r * c, r, c, out + s * c,
                                         out + slices * c + s * c);
        } else if (int e = column_extremes_real<Max>(x, r, c, out + s * c)) {
            return e;
        }
    }
    return 0;
}

template <bool Max>
int extremes_matrix(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    ValueDescriptor* v = &stack[top];
    const uint64_t r = uint64_t(v->rows), c = uint64_t(v->cols);
    const bool complex = value_is_complex(v);
    double* out = new_words(c * (complex ? 2 : 1));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const auto* x = static_cast<const double*>(v->data);
    if (int e = slice_extremes<Max>(x, complex ? x + r * c : nullptr, 1, r, c, out)) {
        std::free(out);
        return raise_error(ws, stack, holder, top, e);
    }
    install(ws, v, out, c * (complex ? 2 : 1));
    v->rows = int64_t(c);
    v->cols = 1;
    return top;
}

template <bool Max>
int extremes_array(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    ValueDescriptor* v = &stack[top];
    const uint64_t d = uint64_t(v->rows);
    const auto* old = static_cast<const double*>(v->data);
    const uint64_t m = value_is_complex(v) ? 2 : 1;
    if (d == 1) {
        if (old[0] == 1.0) return top;
        // One row: its column extremes are its elements, in an n x 1 array.
        const uint64_t n = uint64_t(old[0]);
        double* out = new_words(v->count + 1);
        if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        out[0] = double(n);
        out[1] = 1.0;
        std::memcpy(out + 2, old + 1, n * m * sizeof(double));
        install(ws, v, out, v->count + 1);
        v->rows = 2;
        return top;
    }
    uint64_t slices = 1;
    for (uint64_t i = 0; i + 2 < d; ++i) slices *= uint64_t(old[i]);
    const uint64_t r = uint64_t(old[d - 2]), c = uint64_t(old[d - 1]);
    const uint64_t words = d + slices * c * m;
    double* out = new_words(words);
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    for (uint64_t i = 0; i + 2 < d; ++i) out[i] = old[i];
    out[d - 2] = double(c);
    out[d - 1] = 1.0;
    const double* re = old + d;
    if (int e = slice_extremes<Max>(re, m == 2 ? re + slices * r * c : nullptr, slices, r, c,
                                    out + d)) {
        std::free(out);
        return raise_error(ws, stack, holder, top, e);
    }
    install(ws, v, out, words);
    return top;
}

// The stored entries of a sparse matrix: values (real parts, then imaginary
// parts when complex), one-based rows and columns.
struct Entries {
    std::vector<double> values, rows, cols;
};

int fetch_entries(sparseMatrix* h, bool complex, Entries* e) {
    const uint64_t n = sparse_get_property(h, SPARSE_PROP_NONZEROS);
    try {
        e->values.resize(n * (complex ? 2 : 1));
        e->rows.resize(n);
        e->cols.resize(n);
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
    const int st = sparse_entries(h, complex, SPARSE_ONE_BASED, n, e->values.data(),
                                  e->rows.data(), e->cols.data());
    return st ? sparse_status_to_error(st) : 0;
}

// Column extremes of the stored entries; a column with fewer entries than
// rows holds an implicit zero, which counts when it is better.
template <bool Max>
void sparse_column_extremes(const Entries& e, bool complex, uint64_t r, uint64_t c, double* out) {
    const uint64_t n = e.rows.size();
    std::vector<uint64_t> stored(c, 0);
    double* out_im = out + c;
    // The complex maxima start from 0 + 0i, which no modulus is below; the
    // other starts are the infinite bound.
    const double start = complex && Max ? 0.0 : worst<Max>();
    std::vector<double> best(c, start);
    for (uint64_t j = 0; j < c; ++j) {
        out[j] = start;
        if (complex) out_im[j] = start;
    }
    for (uint64_t k = 0; k < n; ++k) {
        const uint64_t j = uint64_t(e.cols[k]) - 1;
        if (j >= c) continue;
        ++stored[j];
        const double a = e.values[k];
        if (missing(a)) continue;
        if (complex) {
            const double b = e.values[n + k];
            const double m = modulus(a, b);
            if (better<Max>(m, best[j])) {
                best[j] = m;
                out[j] = a;
                out_im[j] = b;
            }
        } else if (better<Max>(a, out[j])) {
            out[j] = a;
        }
    }
    for (uint64_t j = 0; j < c; ++j) {
        if (complex) {
            if (Max) continue;
            if (stored[j] == 0 || (stored[j] < r && best[j] > 0.0)) out[j] = out_im[j] = 0.0;
            continue;
        }
        if (stored[j] == 0 || (better<Max>(0.0, out[j]) && stored[j] < r)) out[j] = 0.0;
    }
}

template <bool Max>
int extremes_sparse(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    ValueDescriptor* v = &stack[top];
    if (v->type & tw::EMPTY) return raise_error(ws, stack, holder, top, ERR_NOT_INITIALIZED);
    auto* h = static_cast<sparseMatrix*>(v->data);
    const bool complex = value_is_complex(v);
    const uint64_t r = h->rows, c = h->cols, m = complex ? 2 : 1;
    double* out = new_words(c * m);
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (r == 1) {
        // One row: each column's one element is its extreme.
        const int st =
            complex ? sp_dense_submat_complex(h, SPARSE_ONE_BASED, nullptr, 0, nullptr, 0, out)
                    : sp_dense_submat_real(h, SPARSE_ONE_BASED, nullptr, 0, nullptr, 0, out);
        if (st) {
            std::free(out);
            return raise_error(ws, stack, holder, top, sparse_status_to_error(st));
        }
    } else {
        Entries e;
        if (int err = fetch_entries(h, complex, &e)) {
            std::free(out);
            return raise_error(ws, stack, holder, top, err);
        }
        try {
            sparse_column_extremes<Max>(e, complex, r, c, out);
        } catch (const std::bad_alloc&) {
            std::free(out);
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        }
    }
    if (value_owns_data(v)) sparse_value_free(v);
    v->type = MAT | (complex ? tw::COMPLEX : 0) | (v->type & tw::KEEP_BIT7);
    v->inl = ValueInline{};
    v->data = out;
    v->count = c * m;
    v->rows = int64_t(c);
    v->cols = 1;
    return top;
}

template <bool Max>
int extremes_handler(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                     const uint32_t* frame_base, int top) {
    if (int err = matrix_frame_check(stack, frame_base, top, 1))
        return raise_error(ws, stack, holder, top, err);
    switch (type_code(&stack[top])) {
    case SCALAR:
        return top;
    case MAT:
        return extremes_matrix<Max>(ws, stack, holder, top);
    case ARRAY:
        return extremes_array<Max>(ws, stack, holder, top);
    case SPARSEMAT:
        return extremes_sparse<Max>(ws, stack, holder, top);
    default:
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
}

// The row numbers (from 1) of each column's extreme: the first element
// strictly better than the bound so far, which starts infinite; NaNs and
// missing values never are.
template <bool Max>
int extreme_indices(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const uint32_t* frame_base, int top) {
    if (int err = matrix_frame_check(stack, frame_base, top, 1))
        return raise_error(ws, stack, holder, top, err);
    ValueDescriptor* v = &stack[top];
    const uint32_t code = type_code(v);
    if (code != SCALAR && code != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (code == SCALAR) {
        // One element: its row is 1.
        auto* one = new_words(1);
        if (!one) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        one[0] = 1.0;
        value_set_matrix(v, one, 1, 1);
        return top;
    }
    const uint64_t r = uint64_t(v->rows), c = uint64_t(v->cols);
    double* out = new_words(c);
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const auto* x = static_cast<const double*>(v->data);
    if (!value_is_complex(v)) {
        std::vector<double> bound;
        try {
            bound.assign(c, worst<Max>());
        } catch (const std::bad_alloc&) {
            std::free(out);
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        }
        for (uint64_t j = 0; j < c; ++j) out[j] = 1.0;
        for (uint64_t i = 0; i < r; ++i) {
            const double* row = x + i * c;
            for (uint64_t j = 0; j < c; ++j)
                if (better<Max>(row[j], bound[j])) {
                    bound[j] = row[j];
                    out[j] = double(i + 1);
                }
        }
    } else {
        const double* im = x + r * c;
        for (uint64_t j = 0; j < c; ++j) {
            double bound = worst<Max>();
            out[j] = 1.0;
            for (uint64_t i = 0; i < r; ++i) {
                const double a = x[i * c + j];
                const double m = modulus(a, im[i * c + j]);
                if (better<Max>(m, bound) && !missing(a)) {
                    bound = m;
                    out[j] = double(i + 1);
                }
            }
        }
    }
    install(ws, v, out, c);
    v->type &= ~tw::COMPLEX;
    v->rows = int64_t(c);
    v->cols = 1;
    return top;
}

} // namespace

int intrinsic_maxc(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top) {
    return extremes_handler<true>(ws, stack, holder, frame_base, top);
}

int intrinsic_minc(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top) {
    return extremes_handler<false>(ws, stack, holder, frame_base, top);
}

int intrinsic_maxindc(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top) {
    return extreme_indices<true>(ws, stack, holder, frame_base, top);
}

int intrinsic_minindc(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top) {
    return extreme_indices<false>(ws, stack, holder, frame_base, top);
}
