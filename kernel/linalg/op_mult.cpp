// The "*" operator: products of numbers, the element-wise product when one
// side is a single element, and the dense matrix product (own loops for
// vectors and small operands, the BLAS for the rest).

#include <cstdlib>
#include <cstring>

#include "errors.h"
#include "linalg.h"
#include "mkl_blas.h"
#include "elementwise.h"
#include "df_metadata.h"
#include "huge_pages.h"
#include "ops/array_product.h"
#include "ops/sparse_product.h"
#include "ops/ops_common.h"

namespace {

// Left operands of at most this many elements are multiplied by the own loop.
constexpr uint64_t OWN_LOOP_LEFT_ELEMENTS = 144;
// A dense result may hold at most 2^53 words.
constexpr uint64_t MAX_RESULT_WORDS = uint64_t{1} << 53;

void post(ExecContext* ctx, int number) {
    if (ctx)
        post_runtime_error(ctx, nullptr, number, nullptr, ctx->file_id, ctx->line, ctx->src_file,
                           ctx->src_line, &ctx->error_counter);
    else
        post_runtime_error(nullptr, nullptr, number, nullptr, 0, 0, nullptr, 0, nullptr);
}

bool is_single_element_matrix(const ValueDescriptor* v) {
    return type_code(v) == MAT && v->rows == 1 && v->cols == 1;
}

// The element-wise product into the left slot; the right slot is then spent.
int elementwise(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    int st = op_dotmult(ws, &stack[top - 1], &stack[top]);
    if (st) return raise_error(ws, stack, holder, top, st);
    return top - 1;
}

// The left slot takes the real result built in scratch; both operands go.
int install_real(WorkspaceInfo* ws, ValueDescriptor* stack, int top, ValueDescriptor* scratch) {
    ValueDescriptor* a = &stack[top - 1];
    value_release(ws, a);
    a->count = scratch->count;
    a->data = scratch->data;
    a->rows = scratch->rows;
    a->cols = scratch->cols;
    a->type = (a->type & ~(tw::COMPLEX | tw::EMPTY | tw::NOT_OWNED | tw::TYPE_MASK)) | MAT |
              (scratch->type & (tw::COMPLEX | tw::EMPTY));
    value_release(ws, &stack[top]);
    return top - 1;
}

// P (column-major m x n pairs) = A (row-major m x k pairs) B (row-major k x n
// pairs), for counts the BLAS cannot take.
void complex_product_own(const double* a, const double* b, double* p, uint64_t m, uint64_t k,
                         uint64_t n) {
    for (uint64_t i = 0; i < m; ++i)
        for (uint64_t j = 0; j < n; ++j) {
            double re = 0.0, im = 0.0;
            for (uint64_t q = 0; q < k; ++q) {
                const double* x = a + 2 * (i * k + q);
                const double* y = b + 2 * (q * n + j);
                re = re + (x[0] * y[0] - x[1] * y[1]);
                im = im + (x[0] * y[1] + x[1] * y[0]);
            }
            p[2 * (i + j * m)] = re;
            p[2 * (i + j * m) + 1] = im;
        }
}

int complex_product(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    ValueDescriptor* a = &stack[top - 1];
    ValueDescriptor* b = &stack[top];
    const uint64_t m = a->rows, k = a->cols, n = b->cols;
    uint64_t mn;
    if (__builtin_mul_overflow(m, n, &mn) || mn > MAX_RESULT_WORDS / 2)
        return raise_error(ws, stack, holder, top, ERR_TOO_LARGE);
    auto* ai = static_cast<double*>(malloc(m * k * 16));
    auto* bi = static_cast<double*>(malloc(k * n * 16));
    auto* pi = static_cast<double*>(malloc(mn * 16));
    if (!ai || !bi || !pi) {
        free(ai);
        free(bi);
        free(pi);
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    const double* ar = static_cast<const double*>(a->data);
    const double* br = static_cast<const double*>(b->data);
    complex_split_to_interleaved('N', ar, value_is_complex(a) ? ar + m * k : nullptr, ai, m, k);
    complex_split_to_interleaved('N', br, value_is_complex(b) ? br + k * n : nullptr, bi, k, n);
    // The operands are no longer needed: only the copies and the product are
    // held while the product runs.
    value_release(ws, a);
    value_release(ws, b);

    // Row-major storage read column-major is the transpose, so op = 'T' on
    // both gives A B column by column.
    const mkl::MKL_Complex16 one{1.0, 0.0}, zero{0.0, 0.0};
    const mkl::MKL_INT mm = m, nn = n, kk = k;
    if (mkl::zgemm("T", "T", &mm, &nn, &kk, &one, reinterpret_cast<mkl::MKL_Complex16*>(ai), &kk,
                   reinterpret_cast<mkl::MKL_Complex16*>(bi), &nn, &zero,
                   reinterpret_cast<mkl::MKL_Complex16*>(pi), &mm) != mkl::BLAS_OK)
        complex_product_own(ai, bi, pi, m, k, n);
    free(ai);
    free(bi);
    auto* out = static_cast<double*>(malloc(mn * 16));
    if (!out) {
        free(pi);
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    complex_interleaved_to_split('T', out, pi, n, m);
    free(pi);
    a->type = (a->type & ~(tw::EMPTY | tw::NOT_OWNED | tw::TYPE_MASK)) | MAT | tw::COMPLEX;
    a->rows = m;
    a->cols = n;
    a->count = 2 * mn;
    a->data = out;
    return top - 1;
}

int dense_product(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top) {
    ValueDescriptor* a = &stack[top - 1];
    ValueDescriptor* b = &stack[top];
    if (a->cols != b->rows) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
    if (value_is_complex(a) || value_is_complex(b)) return complex_product(ws, stack, holder, top);

    const uint64_t m = a->rows, k = a->cols, n = b->cols;
    const double* ad = static_cast<const double*>(a->data);
    const double* bd = static_cast<const double*>(b->data);
    ValueDescriptor r{};
    if (m == 1 && n == 1) {
        double s = 0.0;
        for (uint64_t p = 0; p < k; ++p) s = s + ad[p] * bd[p];
        value_release(ws, a);
        value_release(ws, b);
        a->inl.d = s;
        a->type = tw::SCALAR_WORD;
        return top - 1;
    }
    if (m == 1) {
        if (alloc_zero_product_result(a, b, &r))
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        matrix_vector_product(b, a, static_cast<double*>(r.data));
        return install_real(ws, stack, top, &r);
    }
    if (k == 1) {
        if (alloc_product_result(ctx, a, b, &r)) return raise_error(ws, stack, holder, top, 0);
        auto* rd = static_cast<double*>(r.data);
        for (uint64_t i = 0; i < m; ++i)
            for (uint64_t j = 0; j < n; ++j) rd[i * n + j] = ad[i] * bd[j];
        return install_real(ws, stack, top, &r);
    }
    if (n == 1) {
        if (alloc_zero_product_result(a, b, &r))
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        dgemv_small(ad, static_cast<int64_t>(m), static_cast<int64_t>(k), bd,
                    static_cast<double*>(r.data));
        return install_real(ws, stack, top, &r);
    }
    if (alloc_product_result(ctx, a, b, &r)) return raise_error(ws, stack, holder, top, 0);
    auto* rd = static_cast<double*>(r.data);
    if (m * k <= OWN_LOOP_LEFT_ELEMENTS) {
        matmul_naive(ad, bd, rd, m, k, n);
    } else {
        // The BLAS threads clear and then write the whole result, and on 2 MiB
        // pages their stores miss the address translations less often; malloc
        // hands the same block back to the next product of a loop, so the
        // pages that the first product takes serve the rest.
        advise_huge_pages_for_reuse(rd, m * n * sizeof(double));
        // Column-major, the row-major operands are B' and A', and B' A' = (A B)'
        // is A B row by row: no copy, no transposition.
        const mkl::MKL_INT mm = m, nn = n, kk = k;
        const double one = 1.0, zero = 0.0;
        if (mkl::dgemm("N", "N", &nn, &mm, &kk, &one, bd, &nn, ad, &kk, &zero, rd, &nn) !=
            mkl::BLAS_OK)
            matmul_auto(ws, ad, bd, rd, m, k, n); // counts beyond the BLAS: the same product
    }
    return install_real(ws, stack, top, &r);
}

// A product with a sparse operand.
int sparse_product(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    if (int st = sparse_matrix_product(ws, &stack[top - 1], &stack[top]))
        return raise_error(ws, stack, holder, top, st);
    return top - 1;
}

// A product with an N-dimensional operand, slice by slice.
int array_product(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    ValueDescriptor* a = &stack[top - 1];
    ValueDescriptor* b = &stack[top];
    int64_t r, c;
    int st;
    if (type_code(a) == MAT) {
        array_last_two_dims(b, &r, &c);
        if (a->cols != r) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
        value_drop_metadata(ws, a);
        st = mult_matrix_array(a, b, a->rows, a->cols, c);
    } else if (type_code(b) == MAT) {
        array_last_two_dims(a, &r, &c);
        if (b->rows != c) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
        value_drop_metadata(ws, b);
        st = mult_array_matrix(a, b, r, c, b->cols);
    } else {
        MultArrayPlan plan;
        st = mult_array_plan(a, b, &plan);
        if (st == 1)
            st = one_element_array_product(a, b);
        else if (st == 0)
            st = mult_array_array(a, b, plan);
    }
    if (st) return raise_error(ws, stack, holder, top, st);
    return top - 1;
}

} // namespace

int alloc_product_result(ExecContext* ctx, const ValueDescriptor* a, const ValueDescriptor* b,
                         ValueDescriptor* result) {
    result->type = 0;
    const bool complex = value_is_complex(a) || value_is_complex(b);
    uint64_t words;
    if (__builtin_mul_overflow(static_cast<uint64_t>(a->rows), static_cast<uint64_t>(b->cols),
                               &words) ||
        (complex && __builtin_mul_overflow(words, uint64_t{2}, &words)) ||
        words > MAX_RESULT_WORDS) {
        post(ctx, ERR_TOO_LARGE);
        return ERR_TOO_LARGE;
    }
    void* data = malloc(words ? words * 8 : 8);
    if (!data) {
        post(ctx, ERR_NO_MEMORY);
        return ERR_NO_MEMORY;
    }
    result->type = MAT | (complex ? tw::COMPLEX : 0);
    result->rows = a->rows;
    result->cols = b->cols;
    result->count = words;
    result->data = data;
    return 0;
}

int alloc_zero_product_result(const ValueDescriptor* a, const ValueDescriptor* b,
                              ValueDescriptor* result) {
    uint64_t words;
    if (__builtin_mul_overflow(static_cast<uint64_t>(a->rows), static_cast<uint64_t>(b->cols),
                               &words))
        return ERR_NO_MEMORY;
    void* data = calloc(words ? words : 1, 8);
    if (!data) return ERR_NO_MEMORY;
    result->type = MAT;
    result->rows = a->rows;
    result->cols = b->cols;
    result->count = words;
    result->data = data;
    return 0;
}

int op_mult(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
            int top) {
    if (top - 1 <= ops::stack_floor(stack))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* a = &stack[top - 1];
    ValueDescriptor* b = &stack[top];
    const uint32_t ta = type_code(a), tb = type_code(b);

    if (ta == SCALAR) {
        if (tb == SCALAR) {
            a->inl.d = a->inl.d * b->inl.d;
            return top - 1;
        }
        return elementwise(ws, stack, holder, top);
    }
    if (a->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);

    switch (ta) {
    case MAT:
        if (is_single_element_matrix(a) || tb == SCALAR || is_single_element_matrix(b))
            return elementwise(ws, stack, holder, top);
        if (tb == MAT) return dense_product(ws, ctx, stack, holder, top);
        if (tb == ARRAY) return array_product(ws, stack, holder, top);
        if (tb == SPARSEMAT) return sparse_product(ws, stack, holder, top);
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    case ARRAY:
        if (tb == SCALAR || (tb == MAT && b->rows * b->cols == 1)) {
            int st = dotmult_array(ws, a, b);
            if (st) return raise_error(ws, stack, holder, top, st);
            return top - 1;
        }
        if (tb == MAT || tb == ARRAY) return array_product(ws, stack, holder, top);
        if (tb == STRING) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    case SPARSEMAT:
        return sparse_product(ws, stack, holder, top);
    default:
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
}
