// The division b / A with N-dimensional operands: one square system per
// matrix slice, every slice of b a column of n elements and the matching
// slice of A an n x n matrix; a matrix operand stands for every slice. The
// solutions are written into b's own block, which stays the result.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "df_metadata.h"
#include "linalg.h"
#include "ndarray.h"
#include "ops/ops_common.h"

namespace {

// Block width of the own LU kernel for the real embedding of complex slices.
constexpr int64_t LU_BLOCK = 16;
// The missing value that marks a singular slice when errors are trapped.
constexpr uint32_t MISSING_SINGULAR = 41;

int64_t count_of(double order) {
    return static_cast<int64_t>(order);
}

// The element count of an operand (real parts only).
int64_t elements_of(const ValueDescriptor* v) {
    return type_code(v) == ARRAY ? static_cast<int64_t>(array_element_count(v)) : v->rows * v->cols;
}
double* elements(ValueDescriptor* v) {
    return type_code(v) == ARRAY ? array_elements(v) : static_cast<double*>(v->data);
}

// Gives v a block of its own (a copy when it borrows one); with `complex` a
// real v gets a zero imaginary block after its elements.
int own_block(ValueDescriptor* v, bool complex) {
    const bool was_complex = value_is_complex(v);
    const uint64_t head = type_code(v) == ARRAY ? uint64_t(v->rows) : 0;
    const uint64_t n = uint64_t(elements_of(v));
    if (value_owns_data(v) && (was_complex || !complex)) return 0;
    const uint64_t words = head + (complex || was_complex ? 2 * n : n);
    auto* block = static_cast<double*>(calloc(words > 0 ? words : 1, sizeof(double)));
    if (!block) return ERR_NO_MEMORY;
    memcpy(block, v->data, (head + (was_complex ? 2 * n : n)) * sizeof(double));
    if (value_owns_data(v)) free(v->data);
    v->data = block;
    v->count = words;
    v->type &= ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK);
    if (complex) v->type |= tw::COMPLEX;
    return 0;
}

// A matrix b taken as the array of A's leading orders over copies of b.
int matrix_to_array(WorkspaceInfo* ws, ValueDescriptor* b, const ValueDescriptor* A) {
    const int64_t d = A->rows;
    const auto* orders = static_cast<const double*>(A->data);
    int64_t slices = 1;
    for (int64_t k = 0; k < d - 2; ++k) slices *= count_of(orders[k]);
    const int64_t n = b->rows * b->cols;
    const bool complex = value_is_complex(b);
    const uint64_t words = uint64_t(d + slices * n * (complex ? 2 : 1));
    auto* block = static_cast<double*>(malloc((words > 0 ? words : 1) * sizeof(double)));
    if (!block) return ERR_NO_MEMORY;
    memcpy(block, orders, size_t(d - 2) * sizeof(double));
    block[d - 2] = double(b->rows);
    block[d - 1] = double(b->cols);
    const auto* src = static_cast<const double*>(b->data);
    for (int64_t s = 0; s < slices; ++s) {
        memcpy(block + d + s * n, src, size_t(n) * sizeof(double));
        if (complex) memcpy(block + d + (slices + s) * n, src + n, size_t(n) * sizeof(double));
    }
    if (ws) value_drop_metadata(ws, b);
    if (value_owns_data(b)) free(b->data);
    b->type = ARRAY | (complex ? tw::COMPLEX : 0);
    b->data = block;
    b->count = words;
    b->rows = d;
    b->cols = 0;
    return 0;
}

// The slice shape of an operand: a matrix's own, an array's last two orders.
void slice_shape(const ValueDescriptor* v, int64_t* rows, int64_t* cols) {
    if (type_code(v) != ARRAY) {
        *rows = v->rows;
        *cols = v->cols;
        return;
    }
    const auto* o = static_cast<const double*>(v->data);
    *rows = count_of(o[v->rows - 2]);
    *cols = count_of(o[v->rows - 1]);
}

int solve_slices(ExecContext* ctx, ValueDescriptor* b, ValueDescriptor* A) {
    int64_t n, na, nb, cb;
    slice_shape(A, &n, &na);
    slice_shape(b, &nb, &cb);
    if (n != na || n != nb) return ERR_INCOMPATIBLE;
    if (cb != 1) return ERR_LAST_ORDER_NOT_ONE;
    const bool complex = value_is_complex(b) || value_is_complex(A);
    if (int rc = own_block(b, complex)) return rc;
    const int64_t slices = n > 0 ? elements_of(b) / n : 0;
    const int64_t a_step = type_code(A) == ARRAY ? n * n : 0;
    const int64_t a_total = elements_of(A);
    const int64_t b_total = elements_of(b);
    const double* ar = elements(A);
    const double* ai = value_is_complex(A) ? ar + a_total : nullptr;
    double* br = elements(b);
    double* bi = complex ? br + b_total : nullptr;
    const double missing = [] {
        const uint64_t bits = missing_with_code(MISSING_SINGULAR);
        double x;
        memcpy(&x, &bits, sizeof x);
        return x;
    }();
    try {
        if (!complex) {
            std::vector<double> work(size_t(n * n));
            std::vector<int64_t> pivots(size_t(n > 0 ? n : 1));
            for (int64_t s = 0; s < slices; ++s) {
                // Column order for LAPACK, on a copy that the next slice does
                // not see.
                const double* a = ar + s * a_step;
                for (int64_t i = 0; i < n; ++i)
                    for (int64_t j = 0; j < n; ++j) work[size_t(j * n + i)] = a[i * n + j];
                if (dgesv_one_rhs(work.data(), br + s * n, n, pivots.data()) != 0) {
                    if (!trap_enabled(ctx)) return ERR_SINGULAR;
                    br[s * n] = missing;
                }
            }
        } else {
            // A = Ar + i Ai as the real system [Ar -Ai; Ai Ar] of order 2n.
            const int64_t m = 2 * n;
            std::vector<double> M(size_t(m * m)), rhs(size_t(m > 0 ? m : 1));
            std::vector<int64_t> pivots(size_t(m > 0 ? m : 1));
            for (int64_t s = 0; s < slices; ++s) {
                const double* xr = ar + s * a_step;
                const double* xi = ai ? ai + s * a_step : nullptr;
                for (int64_t i = 0; i < n; ++i)
                    for (int64_t j = 0; j < n; ++j) {
                        const double re = xr[i * n + j], im = xi ? xi[i * n + j] : 0.0;
                        M[size_t(i * m + j)] = re;
                        M[size_t(i * m + n + j)] = im;
                        M[size_t((n + i) * m + j)] = im;
                        M[size_t((n + i) * m + n + j)] = re;
                    }
                for (int64_t i = 0; i < n; ++i) negate_nonzero(&M[size_t(i * m + n)], uint64_t(n));
                memcpy(rhs.data(), br + s * n, size_t(n) * sizeof(double));
                memcpy(rhs.data() + n, bi + s * n, size_t(n) * sizeof(double));
                if (lu_solve_blocked(M.data(), rhs.data(), m, pivots.data(), LU_BLOCK) != 0) {
                    if (!trap_enabled(ctx)) return ERR_SINGULAR;
                    rhs[0] = missing;
                }
                memcpy(br + s * n, rhs.data(), size_t(n) * sizeof(double));
                memcpy(bi + s * n, rhs.data() + n, size_t(n) * sizeof(double));
            }
        }
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
    return 0;
}

} // namespace

int arraydivide(ExecContext* ctx, ValueDescriptor* b, ValueDescriptor* A) {
    WorkspaceInfo* ws = ctx ? ctx->ws : nullptr;
    const uint32_t tb = type_code(b), ta = type_code(A);
    // Every array operand needs a slice of two orders; a one-dimensional one
    // has none.
    if ((tb == ARRAY && b->rows < 2) || (ta == ARRAY && A->rows < 2)) return ERR_ARRAY_TOO_FEW_DIMS;
    if (tb == MAT && ta == ARRAY) {
        if (A->rows < 3) return ERR_ARRAY_TOO_FEW_DIMS;
        int64_t n, na;
        slice_shape(A, &n, &na);
        if (n != na || b->rows != n) return ERR_INCOMPATIBLE;
        if (b->cols != 1) return ERR_LAST_ORDER_NOT_ONE;
        if (int rc = matrix_to_array(ws, b, A)) return rc;
    } else if (tb == ARRAY && ta == ARRAY) {
        if (b->rows != A->rows) return ERR_ARRAY_ORDERS_MISMATCH;
        const auto* ob = static_cast<const double*>(b->data);
        const auto* oa = static_cast<const double*>(A->data);
        for (int64_t k = 0; k < b->rows - 2; ++k)
            if (!(ob[k] == oa[k])) return ERR_ARRAY_ORDERS_MISMATCH;
    }
    if (int rc = solve_slices(ctx, b, A)) return rc;
    if (ws) value_drop_metadata(ws, A);
    if (value_owns_data(A)) free(A->data);
    A->type |= tw::NOT_OWNED;
    return 0;
}
