// Matrix-vector products of the "*" operator and the column dot products of
// `dot`: own loops with a fixed order of additions for small operands, the
// BLAS beyond.

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "errors.h"
#include "linalg.h"
#include "mkl_blas.h"
#include "name_tables.h"
#include "opcodes.h"

namespace {
// Both limits are exclusive. A 12 x 12 matrix (144 elements) stays in the own loops and 13 x 12
// (156) goes to the BLAS. The column limit counts only in matrix_vector_product: there 200 x 20
// keeps the own loop, while 7 x 21 (147 elements) leaves it.
constexpr int64_t OWN_LOOP_ELEMENTS = 144;
constexpr int64_t OWN_LOOP_COLUMNS = 20;
} // namespace

// y = A x for a row-major m x n A: x holds n doubles, y holds m. Both paths overwrite y, the BLAS
// through a zero beta and the loop by assignment, so y may come in uninitialised.
void dgemv_small(const double* a, int64_t m, int64_t n, const double* x, double* y) {
    if (m > 0 && n > 0 && m * n > OWN_LOOP_ELEMENTS) {
        // Row-major A is the column-major n x m A'; y = (A')' x.
        const mkl::MKL_INT rows = n, cols = m, lda = n, inc = 1;
        const double one = 1.0, zero = 0.0;
        if (mkl::dgemv("T", &rows, &cols, &one, a, &lda, x, &inc, &zero, y, &inc) == mkl::BLAS_OK)
            return;
        // Counts beyond the BLAS: the own loop gives the same product.
    }
    for (int64_t i = 0; i < m; ++i) {
        const double* ai = a + i * n;
        double s = 0.0;
        for (int64_t j = 0; j < n; ++j) s = s + ai[j] * x[j];
        y[i] = s;
    }
}

// y = A' x: x has one element per row of A, y one per column. y must arrive zeroed, because the
// own loop adds into it. For A = [1 2; 3 4] and x = [10, 100], y grows from [10, 20] to [310,
// 420].
void matrix_vector_product(const ValueDescriptor* a_slot, const ValueDescriptor* x_slot,
                           double* y) {
    const double* a = static_cast<const double*>(a_slot->data);
    const double* x = static_cast<const double*>(x_slot->data);
    const int64_t m = a_slot->rows, n = a_slot->cols;
    if (a_slot->count > static_cast<uint64_t>(OWN_LOOP_ELEMENTS) && n > OWN_LOOP_COLUMNS) {
        const mkl::MKL_INT rows = n, cols = m, lda = n, inc = 1;
        const double one = 1.0, zero = 0.0;
        if (mkl::dgemv("N", &rows, &cols, &one, a, &lda, x, &inc, &zero, y, &inc) == mkl::BLAS_OK)
            return;
    }
    if (m < 1 || n < 1) return;
    // Adding whole scaled rows walks the row-major A in storage order; a loop per column would
    // stride n doubles at each step.
    for (int64_t i = 0; i < m; ++i) {
        const double* ai = a + i * n;
        const double xi = x[i];
        for (int64_t j = 0; j < n; ++j) y[j] = y[j] + xi * ai[j];
    }
}

namespace {

// A scalar operand becomes a 1 x 1 matrix; 0 or 30.
int as_matrix(ValueDescriptor* v) {
    return type_code(v) == SCALAR ? value_scalar_to_matrix(v) : 0;
}

// y[j] = sum over rows i of A(i, j) * B(i, j), rows in order from +0.
void column_dots(const double* a, const double* b, int64_t r, int64_t c, double* y) {
    // Like the row loop of matrix_vector_product, this accumulates, so y has to hold zeros on
    // entry.
    for (int64_t i = 0; i < r; ++i) {
        const double* ai = a + i * c;
        const double* bi = b + i * c;
        for (int64_t j = 0; j < c; ++j) y[j] = y[j] + bi[j] * ai[j];
    }
}

} // namespace

int intrinsic_dot(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top) {
    ValueDescriptor* a = &stack[top - 1];
    ValueDescriptor* b = &stack[top];
    if (ctx->frame->top + 1 >= top || (a->type & tw::TARGET) || (b->type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    // Scalars are converted first, so the checks below see only descriptors with rows and columns;
    // a scalar then passes as a 1 x 1 matrix.
    if (as_matrix(a) || as_matrix(b)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if ((a->type & tw::EMPTY) || (b->type & tw::EMPTY))
        return raise_error(ws, stack, holder, top, ERR_EMPTY_MATRIX);
    for (ValueDescriptor* v : {a, b})
        if (type_code(v) != MAT)
            return report_arg_error(ctx, COLUMN_DOT, v, 2, 0, stack, holder, top,
                                    ERR_TYPE_MISMATCH);
    if (value_is_complex(a) || value_is_complex(b))
        return raise_error(ws, stack, holder, top, ERR_COMPLEX);
    if (a->rows != b->rows) return raise_error(ws, stack, holder, top, ERR_ROWS_MISMATCH);
    const int64_t r = a->rows, ca = a->cols, cb = b->cols;
    // 3 x 4 with 3 x 1 pairs the single column with all four; 3 x 4 with 3 x 2 is refused.
    if (ca != 1 && cb != 1 && ca != cb) {
        char name[64];
        intrinsic_errorf(ws,
                         "'%s' columns of input matrices must match or one of them must equal 1. "
                         "Dimensions of incoming matrices were: %dx%d and %dx%d\n",
                         intrinsic_name_copy(COLUMN_DOT, name), int32_t(r), int32_t(ca), int32_t(r),
                         int32_t(cb));
        return raise_error(ws, stack, holder, top, ERR_COLUMNS_NOT_COMPATIBLE);
    }
    const auto* x = static_cast<const double*>(a->data);
    const auto* y = static_cast<const double*>(b->data);
    // Two single columns give a scalar, held inline in a's slot. The sum is finished before the
    // releases, since x and y point into the operands' data.
    if (ca == 1 && cb == 1) {
        const mkl::MKL_INT n = r, inc = 1;
        double s = 0.0;
        mkl::ddot(&n, x, &inc, y, &inc, &s);
        value_release(ws, a);
        value_release(ws, b);
        a->type = tw::SCALAR_WORD;
        a->inl.d = s;
        return top - 1;
    }
    const int64_t k = ca > cb ? ca : cb;
    // Zero-filled because column_dots and the loop of matrix_vector_product add into it.
    auto* out = static_cast<double*>(std::calloc(size_t(k), sizeof(double)));
    if (!out)
        return report_arg_error(ctx, COLUMN_DOT, nullptr, 2, 0, stack, holder, top, ERR_NO_MEMORY);
    // The single column always goes in as the vector, whichever operand it was; swapping them
    // leaves the products unchanged.
    if (ca == 1)
        matrix_vector_product(b, a, out);
    else if (cb == 1)
        matrix_vector_product(a, b, out);
    else
        column_dots(x, y, r, ca, out);
    value_release(ws, a);
    value_release(ws, b);
    // The new block belongs to this slot, so a borrowed mark left from the old operand must not
    // survive. The result is a k x 1 column, not a row.
    a->type &= ~tw::NOT_OWNED;
    a->inl = ValueInline{};
    a->data = out;
    a->count = uint64_t(k);
    a->rows = k;
    a->cols = 1;
    return top - 1;
}

// R = A B by row updates: row i of R gathers A(i, p) times row p of B. With the A row [2 3] and B
// rows [1 0] and [4 5], it goes from [2 0] to [14 15]. R must not overlap A or B, as it is cleared
// before they are read.
void matmul_row_updates(const double* A, const double* B, double* R, int64_t m, int64_t k,
                        int64_t n) {
    if (m > 0 && n > 0) std::memset(R, 0, size_t(m * n) * sizeof(double));
    // Tested after the clearing, so an inner dimension of 0 leaves an all-zero product.
    if (m <= 0 || k <= 0) return;
    for (int64_t i = 0; i < m; ++i)
        for (int64_t p = 0; p < k; ++p) {
            const double a = A[i * k + p];
            const double* bp = B + p * n;
            double* ri = R + i * n;
            for (int64_t j = 0; j < n; ++j) ri[j] = ri[j] + bp[j] * a;
        }
}

int matvec_rowmajor(const double* A, int64_t m, int64_t n, const double* x, double* y) {
    // The BLAS requires a leading dimension of at least 1, even for a matrix without columns.
    const mkl::MKL_INT rows = n, cols = m, lda = n > 0 ? n : 1, inc = 1;
    const double one = 1.0, zero = 0.0;
    mkl::dgemv("T", &rows, &cols, &one, A, &lda, x, &inc, &zero, y, &inc);
    return 0;
}
