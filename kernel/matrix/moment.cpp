// moment: the cross-product matrix X'X of a data matrix (X^H X or X^T X for
// complex data, each matrix slice of an array), with listwise deletion,
// zeros, or no treatment of missing values; and the routines of
// moment_routines.h.
#include <cstdlib>
#include <cstring>

#include "errors.h"
#include "linalg.h"
#include "mkl_blas.h"
#include "moment_routines.h"
#include "negligible_imag.h"
#include "reductions.h"
#include "small_kernels.h"

namespace {

// Forms cross products of columns in three steps: treat missing values, multiply, and install the
// new block in the operand's slot. intrinsic_moment reads the mode, turns a scalar into a matrix
// and hands over to moment_matrix or, for arrays, moment_array. Row dropping goes through
// moment_missing_rows, zeroing through the owned-copy helpers, which write in place only when the
// slot owns its data. The input has to stay alive until the product is formed, so install comes
// after the last read.
inline bool missing(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    // Infinity has exactly 0x7FF0 here once the sign is masked off, so it counts as data and its
    // row is kept.
    return ((b >> 48) & 0x7FFF) > 0x7FF0;
}

// The largest column count whose c * c stays below 2^53.
constexpr int64_t MOMENT_MAX_COLUMNS = 94906265;

// Any other mode leaves missing values in, and they run into the product.
enum MissingMode : int64_t { LISTWISE = 1, ZEROS = 2 };

double* new_words(uint64_t n) {
    // Asks for at least one word, so that a null result means failure and not an empty request.
    return static_cast<double*>(std::malloc((n ? n : 1) * sizeof(double)));
}

// A read-only r x c matrix view of data.
ValueDescriptor view(const double* data, int64_t r, int64_t c) {
    ValueDescriptor v{};
    // Marked as not owned because the data remain the caller's. The const is cast away to fit the
    // descriptor, so a view may only be handed to code that reads it.
    v.type = MAT | tw::NOT_OWNED;
    v.data = const_cast<double*>(data);
    v.rows = r;
    v.cols = c;
    v.count = uint64_t(r * c);
    return v;
}

// P (c x c, interleaved column-major) = X^T X for interleaved column-major X
// (r x c), without conjugation.
void crossprod_complex_trans(const double* X, int64_t c, int64_t r, double* P) {
    const mkl::MKL_Complex16 one{1.0, 0.0}, zero{0.0, 0.0};
    // BLAS wants leading dimensions of at least 1, even for an empty matrix.
    const mkl::MKL_INT m = c, k = r, ld = r > 0 ? r : 1, ldc = c > 0 ? c : 1;
    const auto* x = reinterpret_cast<const mkl::MKL_Complex16*>(X);
    auto* p = reinterpret_cast<mkl::MKL_Complex16*>(P);
    if (mkl::zgemm("T", "N", &m, &m, &k, &one, x, &ld, x, &ld, &zero, p, &ldc) == mkl::BLAS_OK)
        return;
    // Counts beyond the BLAS: the same product by plain loops.
    for (int64_t i = 0; i < c; ++i)
        for (int64_t j = 0; j < c; ++j) {
            double re = 0.0, im = 0.0;
            for (int64_t t = 0; t < r; ++t) {
                const mkl::MKL_Complex16 a = x[i * r + t], b = x[j * r + t];
                // Plain complex multiplication with no sign change on a's imaginary part: for a =
                // b = 1 + 2i it adds -3 to re and 4 to im, where the conjugated product would add
                // 5 and 0.
                re = re + (a.real * b.real - a.imag * b.imag);
                im = im + (a.real * b.imag + a.imag * b.real);
            }
            p[i + j * c] = {re, im};
        }
}

// X'X of one real slice, completed from its upper triangle.
void slice_moment(const double* x, int64_t r, int64_t c, double* out) {
    const ValueDescriptor v = view(x, r, c);
    // The same view serves as both factors. The lower triangle is not relied on until
    // symmetrize_from_upper has filled it.
    crossprod_real(&v, &v, out);
    symmetrize_from_upper(out, c);
}

// The slot drops what it held and takes data.
void install(WorkspaceInfo* ws, ValueDescriptor* v, double* data, uint64_t count) {
    // The old data go first, so the new block must not be part of them. Rows, columns and the
    // complex flag are left to the caller.
    value_release(ws, v);
    v->type &= ~(tw::NOT_OWNED | tw::DATAFRAME | tw::EMPTY);
    v->inl = ValueInline{};
    v->data = data;
    v->count = count;
}

int moment_matrix(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top, int64_t mode, int64_t complex_mode) {
    ValueDescriptor* x = &stack[top - 1];
    // May turn x into a real matrix, so the complex flag is read after it, not before.
    if (value_is_complex(x) && complex_mode == 0) drop_negligible_imag(ctx, x);
    const bool complex = value_is_complex(x);
    // For complex data 0 selects the conjugated product and 1 the plain transpose. Real data
    // ignore the value.
    if (complex && complex_mode != 0 && complex_mode != 1)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    const int64_t c = x->cols;
    if (c > MOMENT_MAX_COLUMNS) return raise_error(ws, stack, holder, top, ERR_TOO_LARGE);
    int64_t r = x->rows;
    if (mode == LISTWISE) {
        // Sized for the case that no row is dropped; x->count covers both parts of complex data.
        double* kept = new_words(x->count);
        if (!kept) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        const int64_t k =
            moment_missing_rows(static_cast<const double*>(x->data), r, c, complex, kept);
        // Occurs for complex data only, where moment_missing_rows allocates its row flags.
        if (k < 0) {
            std::free(kept);
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        }
        if (k == 0) {
            // Every row dropped: no observations, the scalar 0.
            std::free(kept);
            value_release(ws, x);
            x->type = tw::SCALAR_WORD;
            x->inl.d = 0.0;
            x->data = nullptr;
            return top - 1;
        }
        // The slot now owns the filtered rows, and r must follow k because the imaginary block is
        // found at r * c. Of 5 x 3 data with two incomplete rows, 3 rows stay: 9 words, or 18 if
        // complex.
        install(ws, x, kept, uint64_t(k * c) * (complex ? 2 : 1));
        x->rows = r = k;
        if (complex) x->type |= tw::COMPLEX;
    } else if (mode == ZEROS) {
        // Zeros are written in place if x owns its data, else into a copy, so borrowed data keep
        // their missing values.
        if (int st = make_owned_copy(ws, stack, holder, x, top - 1); st < 0) return st;
    }
    const uint64_t cc = uint64_t(c) * uint64_t(c);
    double* out = new_words(cc * (complex ? 2 : 1));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (!complex) {
        moment_real(x, out);
    } else {
        const auto* re = static_cast<const double*>(x->data);
        double* pairs = new_words(2 * uint64_t(r * c));
        // Asked for only if pairs succeeded, so one null test covers both; freeing a null pairs
        // does nothing.
        double* product = pairs ? new_words(2 * cc) : nullptr;
        if (!product) {
            std::free(pairs);
            std::free(out);
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        }
        // The slot holds rows in two blocks, real then imaginary, while the product routines take
        // column-major pairs. The 'T' makes that change of order, and the call after the product
        // undoes it.
        complex_split_to_interleaved('T', re, re + r * c, pairs, r, c);
        if (complex_mode == 0)
            crossprod_complex_conj(pairs, c, r, pairs, c, product);
        else
            crossprod_complex_trans(pairs, c, r, product);
        std::free(pairs);
        complex_interleaved_to_split('T', out, product, c, c);
        std::free(product);
    }
    // re points into x's old data, so x is replaced only now that the product is complete. The
    // complex flag and the shape are then set for the c x c result.
    install(ws, x, out, cc * (complex ? 2 : 1));
    if (complex) x->type |= tw::COMPLEX;
    x->rows = c;
    x->cols = c;
    return top - 1;
}

int moment_array(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                 tbbAddressHash* holder, int top, int64_t mode) {
    ValueDescriptor* x = &stack[top - 1];
    // Arrays are handled as real only: imaginary parts that are not negligible raise an error.
    if (value_is_complex(x) && !drop_negligible_imag_array(ctx, x))
        return raise_error(ws, stack, holder, top, ERR_COMPLEX);
    // For an array, rows holds the number of orders, and the orders stand as doubles before the
    // elements.
    const int64_t d = x->rows;
    const auto* old = static_cast<const double*>(x->data);
    const int64_t c = int64_t(old[d - 1]);
    if (c > MOMENT_MAX_COLUMNS) return raise_error(ws, stack, holder, top, ERR_TOO_LARGE);
    int64_t slices = 1;
    // Orders 2, 4, 5, 3 mean 8 slices of 5 x 3. A one-dimensional array has no leading orders and
    // is one slice of a single row.
    for (int64_t i = 0; i + 2 < d; ++i) slices *= int64_t(old[i]);
    const int64_t r = d == 1 ? 1 : int64_t(old[d - 2]);
    // Orders of the result: [1] for a one-dimensional array of fewer than two
    // elements, else the leading orders and c x c.
    const int64_t out_d = d == 1 ? (c < 2 ? 1 : 2) : d;
    const uint64_t cc = uint64_t(c) * uint64_t(c);
    // Header and elements share one block: orders 2, 4, 5, 3 give 2, 4, 3, 3, so 4 + 8 * 9 = 76
    // words.
    const uint64_t words = uint64_t(out_d) + uint64_t(slices) * cc;
    if (mode == ZEROS) {
        if (int st = make_owned_copy_with_header(ws, stack, holder, x, r * slices, c, top - 1);
            st < 0)
            return st;
        // The copy may have replaced the block, so the old pointer is read again.
        old = static_cast<const double*>(x->data);
    }
    double* out = new_words(words);
    // One scratch slice is reused for all slices, big enough for a slice that loses no row.
    double* work = mode == LISTWISE && out ? new_words(uint64_t(r * c)) : nullptr;
    if (!out || (mode == LISTWISE && !work)) {
        std::free(out);
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    if (d == 1) {
        out[0] = double(c);
        if (out_d == 2) out[1] = double(c);
    } else {
        for (int64_t i = 0; i + 2 < d; ++i) out[i] = old[i];
        out[d - 2] = double(c);
        out[d - 1] = double(c);
    }
    const double* elements = old + d;
    for (int64_t s = 0; s < slices; ++s) {
        const double* slice = elements + s * r * c;
        double* dst = out + out_d + s * cc;
        if (mode == LISTWISE) {
            // The real path allocates nothing, so k cannot be -1. A slice with no complete row
            // becomes c x c zeros, since its place in the result must be filled; moment_matrix
            // gives a scalar 0 instead.
            const int64_t k = moment_missing_rows(slice, r, c, 0, work);
            if (k == 0)
                std::memset(dst, 0, cc * sizeof(double));
            else
                slice_moment(work, k, c, dst);
        } else {
            slice_moment(slice, r, c, dst);
        }
    }
    std::free(work);
    // elements points into the old block, so the slot is replaced after the last slice.
    install(ws, x, out, words);
    x->type &= ~tw::COMPLEX;
    x->rows = out_d;
    return top - 1;
}

} // namespace

// Returns 0, or ERR_NO_MEMORY with the slot unchanged. n counts the elements of one part; the
// complex flag has the imaginary part treated too.
int owned_copy_missing_zero(ValueDescriptor* slot) {
    const int64_t n = slot->rows * slot->cols;
    const int complex = value_is_complex(slot) ? 1 : 0;
    auto* src = static_cast<double*>(slot->data);
    if (value_owns_data(slot)) {
        zero_missing_values(src, src, n, complex);
        return 0;
    }
    double* copy = new_words(slot->count);
    if (!copy) return ERR_NO_MEMORY;
    zero_missing_values(src, copy, n, complex);
    // The old pointer is dropped without a free because the slot did not own it. Clearing
    // NOT_OWNED makes the slot responsible for the copy.
    slot->data = copy;
    slot->type &= ~tw::NOT_OWNED;
    return 0;
}

int make_owned_copy(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    ValueDescriptor* slot, int index) {
    // The caller passes top - 1 as index, so index + 1 gives the error its top again. Success is 1
    // and callers test for a negative status.
    if (owned_copy_missing_zero(slot))
        return raise_error(ws, stack, holder, index + 1, ERR_NO_MEMORY);
    return 1;
}

int make_owned_copy_with_header(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                                ValueDescriptor* slot, int64_t rows, int64_t cols, int index) {
    // The first h words are the orders. Zeroing starts behind them, in place or in the copy.
    const int64_t h = slot->rows;
    auto* src = static_cast<double*>(slot->data);
    if (value_owns_data(slot)) {
        zero_missing_values(src + h, src + h, rows * cols, 0);
        return 1;
    }
    double* copy = new_words(slot->count);
    if (!copy) return raise_error(ws, stack, holder, index + 1, ERR_NO_MEMORY);
    // Brings the header over; the elements are then written a second time with their missing
    // values zeroed.
    std::memcpy(copy, src, slot->count * sizeof(double));
    zero_missing_values(src + h, copy + h, rows * cols, 0);
    slot->data = copy;
    slot->type &= ~tw::NOT_OWNED;
    return 1;
}

// Packs the complete rows at the front of out and returns their number, or -1 if the row flags
// cannot be allocated.
int64_t moment_missing_rows(const double* data, int64_t r, int64_t c, int complex_flag,
                            double* out) {
    if (!complex_flag) {
        int64_t k = 0;
        for (int64_t i = 0; i < r; ++i) {
            const double* row = data + i * c;
            bool keep = true;
            for (int64_t j = 0; j < c && keep; ++j) keep = !missing(row[j]);
            // k never runs ahead of i, so a row is written at or before the place it was read
            // from, and memmove lets out be data itself on this path.
            if (keep) std::memmove(out + (k++) * c, row, size_t(c) * sizeof(double));
        }
        return k;
    }
    if (r <= 0) return 0;
    auto* keep = static_cast<unsigned char*>(std::malloc(size_t(r)));
    if (!keep) return -1;
    const double* im = data + r * c;
    // Rows are counted before any is copied, because the imaginary block starts at k * c and k is
    // unknown until the last row is tested. A missing value in either part drops the whole row.
    int64_t k = 0;
    for (int64_t i = 0; i < r; ++i) {
        keep[i] = 1;
        for (int64_t j = 0; j < c && keep[i]; ++j)
            keep[i] = !missing(data[i * c + j]) && !missing(im[i * c + j]);
        k += keep[i];
    }
    if (k == r) {
        std::memcpy(out, data, size_t(2 * r * c) * sizeof(double));
    } else if (k > 0) {
        int64_t t = 0;
        for (int64_t i = 0; i < r; ++i) {
            if (!keep[i]) continue;
            std::memcpy(out + t * c, data + i * c, size_t(c) * sizeof(double));
            // With r = 4, c = 2 and k = 3, the last kept row (t = 2) puts its real part at word 4
            // and its imaginary part at 6 + 4 = 10.
            std::memcpy(out + k * c + t * c, im + i * c, size_t(c) * sizeof(double));
            ++t;
        }
    }
    std::free(keep);
    return k;
}

// Upper means j > i in row-major order: for n = 3, a[1] is copied to a[3]. The diagonal is not
// touched.
void symmetrize_from_upper(double* a, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = i + 1; j < n; ++j) a[j * n + i] = a[i * n + j];
}

// The mirror image: the elements below the diagonal are the source, so for n = 3, a[3] is copied
// to a[1].
void symmetrize_from_lower(double* a, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = i + 1; j < n; ++j) a[i * n + j] = a[j * n + i];
}

int intrinsic_moment(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    // The operands at top - 1 and top must both lie above the frame's top.
    if (ctx->frame->top + 1 >= top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 1];
    ValueDescriptor* m = &stack[top];
    int64_t mode = 0, complex_mode = 0;
    // A scalar sets only the missing-value mode. A matrix may add the complex mode as its second
    // element; without one it stays 0, the conjugated product.
    if (type_code(m) == SCALAR) {
        mode = truncate_to_int64(m->inl.d);
    } else if (type_code(m) == MAT && m->data) {
        const auto* d = static_cast<const double*>(m->data);
        mode = truncate_to_int64(d[0]);
        if (m->count >= 2) complex_mode = truncate_to_int64(d[1]);
    } else {
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    if (x->type & tw::TARGET) return raise_error(ws, stack, holder, top - 1, ERR_BAD_EXPRESSION);
    const uint32_t code = type_code(x);
    if (code != SCALAR && code != MAT && code != ARRAY)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    // A scalar becomes a matrix so that moment_matrix has one shape to handle. code keeps the type
    // from before, which still leads to the matrix branch below.
    if (code == SCALAR && value_scalar_to_matrix(x))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    // Both modes have been copied out by now, so m can go; the result takes x's slot at top - 1.
    value_release(ws, m);
    return code == ARRAY ? moment_array(ws, ctx, stack, holder, top, mode)
                         : moment_matrix(ws, ctx, stack, holder, top, mode, complex_mode);
}
