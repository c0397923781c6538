// amult(a, b): arrays multiplied slice by slice. Arrays of three or more
// dimensions whose leading orders agree multiply their trailing matrix
// slices pairwise, each slice by the kernel its shape calls for; one- and
// two-dimensional arrays multiply as a row and as matrices, plain matrices
// as matrices, and a single element on either side gives the element-wise
// product. Every sum runs from 0.0 in index order, so equal inputs give
// equal bits.
#include <cmath>
#include <cstring>
#include <vector>

#include "arrays/array_common.h"
#include "arrays/array_ops.h"
#include "df_metadata.h"
#include "elementwise.h"
#include "errors.h"
#include "linalg.h"
#include "mkl_blas.h"

using namespace ndarray_detail;

namespace {

// Inner lengths up to this are summed by the own loop, longer ones by ddot.
constexpr int64_t OWN_DOT_LENGTH = 50;
// Left slices up to this many elements use the gathering kernel, larger ones
// dgemm.
constexpr int64_t GATHER_LEFT_ELEMENTS = 100;

void post(ExecContext* ctx, int number) {
    post_runtime_error(ctx, nullptr, number, nullptr, ctx->file_id, ctx->line, ctx->src_file,
                       ctx->src_line, &ctx->error_counter);
}

int64_t whole(double order) {
    return static_cast<int64_t>(std::trunc(order));
}

double own_dot(const double* a, const double* b, int64_t k) {
    double s = 0.0;
    for (int64_t j = 0; j < k; ++j) s += a[j] * b[j];
    return s;
}

// A product's operand parts: real elements and imaginary elements (null for
// a real operand until a zero block stands in for them).
struct Parts {
    const double* re;
    const double* im;
};

// The element-wise product of the two operands (a's slot receives it).
int elementwise(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top,
                bool arrays) {
    ValueDescriptor* a = &stack[top - 1];
    ValueDescriptor* b = &stack[top];
    const int e = arrays ? dotmult_array(ws, a, b) : op_dotmult(ws, a, b);
    if (e) return raise_error(ws, stack, holder, top, e);
    return top - 1;
}

// Moves the work slot's result into a: a's and b's owned data go, a keeps
// its type code and takes the work slot's data, count, rows and columns
// and its complex and empty flags.
void install(ValueDescriptor* a, ValueDescriptor* b, const ValueDescriptor* work) {
    if (value_owns_data(a)) free(a->data);
    if (value_owns_data(b)) free(b->data);
    b->type |= tw::NOT_OWNED;
    b->data = nullptr;
    a->type = (a->type &
               ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK | tw::COMPLEX | tw::EMPTY | tw::DATAFRAME)) |
              (work->type & (tw::COMPLEX | tw::EMPTY));
    a->data = work->data;
    a->count = work->count;
    a->rows = work->rows;
    a->cols = work->cols;
}

// The four real products of a complex product over one slice (re and im of
// the result, t a temporary of m x n): Re = Ar Br - Ai Bi, Im = Ar Bi + Ai Br.
template <class Kernel>
void complex_products(Kernel&& kernel, const Parts& a, const Parts& b, double* re, double* im,
                      double* t, uint64_t mn) {
    kernel(a.re, b.re, re);
    kernel(a.im, b.im, t);
    for (uint64_t i = 0; i < mn; ++i) re[i] = re[i] - t[i];
    kernel(a.re, b.im, im);
    kernel(a.im, b.re, t);
    for (uint64_t i = 0; i < mn; ++i) im[i] = im[i] + t[i];
}

// Zero blocks standing in for the imaginary parts of real operands, and the
// temporary of one result slice; all freed together.
struct ComplexScratch {
    std::vector<double> t, zero_a, zero_b;
};

// Fills the imaginary parts of real operands with zero blocks of n elements.
void imaginary_or_zeros(Parts* p, uint64_t n, std::vector<double>* zeros) {
    if (p->im) return;
    zeros->assign(std::max<uint64_t>(n, 1), 0.0);
    p->im = zeros->data();
}

// Matrix times matrix: m x k times k x n, neither 1 x 1.
int matrix_product(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    ValueDescriptor* a = &stack[top - 1];
    ValueDescriptor* b = &stack[top];
    if (b->rows != a->cols) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
    // The product keeps no column metadata of either operand.
    value_drop_metadata(ws, a);
    value_drop_metadata(ws, b);
    const uint64_t m = static_cast<uint64_t>(a->rows), k = static_cast<uint64_t>(a->cols),
                   n = static_cast<uint64_t>(b->cols);
    const bool complex = value_is_complex(a) || value_is_complex(b);
    if (!complex && m == 1 && n == 1) {
        const double s = own_dot(static_cast<const double*>(a->data),
                                 static_cast<const double*>(b->data), int64_t(k));
        if (value_owns_data(b)) free(b->data);
        b->type |= tw::NOT_OWNED;
        b->data = nullptr;
        value_release(ws, a);
        set_scalar(a, s, a->type & tw::KEEP_BIT7);
        return top - 1;
    }
    ValueDescriptor work{};
    if (alloc_product_result(ctx, a, b, &work)) return raise_error(ws, stack, holder, top, 0);
    if (!complex) {
        matmul_naive_values(ws, a, b, &work);
        install(a, b, &work);
        return top - 1;
    }
    try {
        ComplexScratch s;
        s.t.assign(std::max<uint64_t>(m * n, 1), 0.0);
        const double* ad = static_cast<const double*>(a->data);
        const double* bd = static_cast<const double*>(b->data);
        Parts pa{ad, value_is_complex(a) ? ad + m * k : nullptr};
        Parts pb{bd, value_is_complex(b) ? bd + k * n : nullptr};
        imaginary_or_zeros(&pa, m * k, &s.zero_a);
        imaginary_or_zeros(&pb, k * n, &s.zero_b);
        double* re = static_cast<double*>(work.data);
        // matmul_naive_values reads the data of the slots: point them at the
        // parts in turn.
        ValueDescriptor va = *a, vb = *b, vr = work;
        auto kernel = [&](const double* x, const double* y, double* z) {
            va.data = const_cast<double*>(x);
            vb.data = const_cast<double*>(y);
            vr.data = z;
            matmul_naive_values(ws, &va, &vb, &vr);
        };
        complex_products(kernel, pa, pb, re, re + m * n, s.t.data(), m * n);
    } catch (const std::bad_alloc&) {
        free(work.data);
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    install(a, b, &work);
    return top - 1;
}

// The slice kernels of arrays of three or more dimensions, by slice shape.
void slice_product(const double* a, const double* b, double* z, int64_t r, int64_t k, int64_t c) {
    if (r == 0 || k == 0 || c == 0) return; // the zero-filled result is the product
    if (c == 1 && r == 1) {
        if (k <= OWN_DOT_LENGTH) {
            z[0] = own_dot(a, b, k);
            return;
        }
        const mkl::MKL_INT n = k, one = 1;
        if (mkl::ddot(&n, a, &one, b, &one, z) != mkl::BLAS_OK) z[0] = own_dot(a, b, k);
        return;
    }
    if (c == 1) {
        dgemv_small(a, r, k, b, z);
        return;
    }
    if (r * k <= GATHER_LEFT_ELEMENTS) {
        matmul_kernel_gather(a, b, z, uint64_t(r), uint64_t(k), uint64_t(c));
        return;
    }
    dgemm_row_major(a, b, c, r, k, z);
}

// The product of two arrays: S slices of r x k times k x c into the work
// slot (zero-filled, orders written), each slice through `kernel` (real) or
// four gathering products (complex).
int slice_products(const ValueDescriptor* a, const ValueDescriptor* b, ValueDescriptor* work,
                   int64_t S, int64_t r, int64_t k, int64_t c, bool own_kernels) {
    const uint64_t ra = uint64_t(r * k), rb = uint64_t(k * c), rz = uint64_t(r * c);
    const uint64_t na = uint64_t(S) * ra, nb = uint64_t(S) * rb, nz = uint64_t(S) * rz;
    // A complex operand's imaginary parts follow its whole real block.
    const double* ea = array_elements(a);
    const double* eb = array_elements(b);
    Parts pa{ea, value_is_complex(a) ? ea + array_element_count(a) : nullptr};
    Parts pb{eb, value_is_complex(b) ? eb + array_element_count(b) : nullptr};
    double* z = array_elements(work);
    if (!value_is_complex(work)) {
        for (int64_t s = 0; s < S; ++s) {
            const double* x = pa.re + s * ra;
            const double* y = pb.re + s * rb;
            double* out = z + s * rz;
            if (own_kernels) {
                if (r == 1 && c == 1)
                    out[0] = own_dot(x, y, k);
                else if (rz)
                    matmul_kernel_gather(x, y, out, uint64_t(r), uint64_t(k), uint64_t(c));
            } else {
                slice_product(x, y, out, r, k, c);
            }
        }
        return 0;
    }
    try {
        ComplexScratch scratch;
        scratch.t.assign(std::max<uint64_t>(rz, 1), 0.0);
        imaginary_or_zeros(&pa, na, &scratch.zero_a);
        imaginary_or_zeros(&pb, nb, &scratch.zero_b);
        auto kernel = [&](const double* x, const double* y, double* out) {
            if (rz) matmul_kernel_gather(x, y, out, uint64_t(r), uint64_t(k), uint64_t(c));
        };
        for (int64_t s = 0; s < S; ++s) {
            Parts xa{pa.re + s * ra, pa.im + s * ra};
            Parts xb{pb.re + s * rb, pb.im + s * rb};
            complex_products(kernel, xa, xb, z + s * rz, z + nz + s * rz, scratch.t.data(), rz);
        }
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
    return 0;
}

// Arrays of at most two dimensions: n is a's only order (1-D) or p x q.
int small_array_product(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top) {
    ValueDescriptor* a = &stack[top - 1];
    ValueDescriptor* b = &stack[top];
    const double* oa = static_cast<const double*>(a->data);
    const double* ob = static_cast<const double*>(b->data);
    int64_t m, k, n, dims;
    if (a->rows == 1) {
        if (oa[0] == 1.0) return elementwise(ws, stack, holder, top, true);
        if (b->rows == 1) {
            if (ob[0] == 1.0) return elementwise(ws, stack, holder, top, true);
            return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
        }
        const int64_t p = whole(ob[0]), q = whole(ob[1]);
        if (p != whole(oa[0])) {
            if (p * q == 1) return elementwise(ws, stack, holder, top, false);
            return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
        }
        m = 1, k = p, n = q, dims = 1;
    } else if (b->rows == 1) {
        if (ob[0] == 1.0) return elementwise(ws, stack, holder, top, true);
        if (oa[1] != 1.0) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
        m = whole(oa[0]), k = 1, n = whole(ob[0]), dims = 2;
    } else {
        const int64_t p = whole(oa[0]), q = whole(oa[1]), r = whole(ob[0]), s = whole(ob[1]);
        if (r != q) {
            if (p * q == 1 || r * s == 1) return elementwise(ws, stack, holder, top, false);
            return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
        }
        m = p, k = q, n = s, dims = 2;
    }
    const bool complex = value_is_complex(a) || value_is_complex(b);
    if (!complex && m == 1 && n == 1) {
        const double s = own_dot(array_elements(a), array_elements(b), k);
        double* buf = alloc_words(2);
        if (!buf) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        buf[0] = 1.0;
        buf[1] = s;
        ValueDescriptor work{};
        work.type = ARRAY;
        work.rows = 1;
        work.count = 2;
        work.data = buf;
        install(a, b, &work);
        return top - 1;
    }
    ValueDescriptor work{};
    if (alloc_array_product_result(ctx, a->type, b, &work, m, n, dims, 1))
        return raise_error(ws, stack, holder, top, 0);
    double* orders = static_cast<double*>(work.data);
    if (dims == 1) {
        orders[0] = static_cast<double>(n);
    } else {
        orders[0] = static_cast<double>(m);
        orders[1] = static_cast<double>(n);
    }
    if (int e = slice_products(a, b, &work, 1, m, k, n, true)) {
        free(work.data);
        return raise_error(ws, stack, holder, top, e);
    }
    install(a, b, &work);
    return top - 1;
}

// Arrays of the same number N >= 3 of dimensions.
int array_product(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top) {
    ValueDescriptor* a = &stack[top - 1];
    ValueDescriptor* b = &stack[top];
    const int64_t N = a->rows;
    const double* oa = static_cast<const double*>(a->data);
    const double* ob = static_cast<const double*>(b->data);
    const int64_t r = whole(oa[N - 2]), ka = whole(oa[N - 1]);
    const int64_t k = whole(ob[N - 2]), c = whole(ob[N - 1]);
    if (ka != k) {
        if (r * ka == 1 || k * c == 1) return elementwise(ws, stack, holder, top, true);
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    }
    int64_t S = 1;
    for (int64_t j = 0; j < N - 2; ++j) {
        if (!(oa[j] == ob[j]))
            return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
        S *= whole(oa[j]);
    }
    // Every real slice kernel writes each element of its slice once the inner
    // order is at least 1, so only an empty inner order (whose product is
    // zeros) and the complex products, left as they were, need the zero fill.
    const bool zero_fill = value_is_complex(a) || value_is_complex(b) || k == 0;
    ValueDescriptor work{};
    if (alloc_array_product_result(ctx, a->type, b, &work, r, c, N, S, zero_fill))
        return raise_error(ws, stack, holder, top, 0);
    double* orders = static_cast<double*>(work.data);
    memcpy(orders, oa, static_cast<size_t>(N - 2) * sizeof(double));
    orders[N - 2] = static_cast<double>(r);
    orders[N - 1] = static_cast<double>(c);
    if (int e = slice_products(a, b, &work, S, r, k, c, false)) {
        free(work.data);
        return raise_error(ws, stack, holder, top, e);
    }
    install(a, b, &work);
    return top - 1;
}

bool one_by_one(const ValueDescriptor* v) {
    return type_code(v) == MAT && v->rows == 1 && v->cols == 1;
}

// A matrix operand whose data holds its elements.
bool sound_matrix(const ValueDescriptor* v) {
    const uint64_t n = static_cast<uint64_t>(v->rows * v->cols);
    return v->rows >= 0 && v->cols >= 0 && v->data && v->count >= (value_is_complex(v) ? 2 : 1) * n;
}

} // namespace

void dgemm_row_major(const double* x, const double* y, int64_t columns, int64_t rows, int64_t inner,
                     double* z) {
    // Row-major operands read column-major are their transposes: Y'X' there
    // is (XY)', which read row by row is XY.
    const mkl::MKL_INT m = columns, n = rows, k = inner;
    const double one = 1.0, zero = 0.0;
    if (mkl::dgemm("n", "n", &m, &n, &k, &one, y, &m, x, &k, &zero, z, &m) != mkl::BLAS_OK)
        matmul_naive(x, y, z, uint64_t(rows), uint64_t(inner), uint64_t(columns));
}

int alloc_array_product_result(ExecContext* ctx, uint32_t a_type, const ValueDescriptor* b,
                               ValueDescriptor* work, int64_t rows, int64_t cols, int64_t dims,
                               int64_t slices, bool zero_fill) {
    const bool complex = (a_type & tw::COMPLEX) || value_is_complex(b);
    const double words =
        static_cast<double>(dims) + static_cast<double>(slices) * static_cast<double>(rows) *
                                        static_cast<double>(cols) * (complex ? 2.0 : 1.0);
    if (words > ARRAY_WORD_LIMIT) {
        post(ctx, ERR_TOO_LARGE);
        return ERR_TOO_LARGE;
    }
    const uint64_t n = static_cast<uint64_t>(words);
    double* data = zero_fill ? alloc_zero_words(n) : alloc_words(n);
    if (!data) {
        post(ctx, ERR_NO_MEMORY);
        return ERR_NO_MEMORY;
    }
    work->type = ARRAY | (complex ? tw::COMPLEX : 0);
    work->rows = dims;
    work->cols = 0;
    work->count = n;
    work->data = data;
    return 0;
}

int intrinsic_amult(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    ValueDescriptor* a = &stack[top - 1];
    ValueDescriptor* b = &stack[top];
    const uint32_t ac = type_code(a), bc = type_code(b);
    if (ac == SCALAR) {
        if (bc == SCALAR) {
            a->inl.d = a->inl.d * b->inl.d;
            return top - 1;
        }
        return elementwise(ws, stack, holder, top, false);
    }
    if (a->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (ac == STRING) {
        if (int e = value_string_to_char_matrix(a)) return raise_error(ws, stack, holder, top, e);
        return elementwise(ws, stack, holder, top, false);
    }
    if (ac == MAT) {
        if (!sound_matrix(a)) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
        if (one_by_one(a)) return elementwise(ws, stack, holder, top, false);
        if (bc == STRING) {
            if (int e = value_string_to_char_matrix(b))
                return raise_error(ws, stack, holder, top, e);
            return elementwise(ws, stack, holder, top, false);
        }
        if (bc == SCALAR || one_by_one(b)) return elementwise(ws, stack, holder, top, false);
        if (bc == MAT) {
            if (!sound_matrix(b)) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
            return matrix_product(ws, ctx, stack, holder, top);
        }
        if (bc == ARRAY) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    if (ac != ARRAY) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (!array_is_sound(a, 0.0)) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (bc == SCALAR || one_by_one(b)) return elementwise(ws, stack, holder, top, true);
    if (bc == MAT || bc == STRING)
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    if (bc != ARRAY) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (!array_is_sound(b, 0.0)) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    if (a->rows <= 2 && b->rows <= 2) return small_array_product(ws, ctx, stack, holder, top);
    if (a->rows != b->rows) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    return array_product(ws, ctx, stack, holder, top);
}
