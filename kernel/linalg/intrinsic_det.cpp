// det(x): the determinant of a scalar, a square matrix, or every trailing
// square slice of an N-dimensional array. Real determinants come from the
// engine's own LU with the crout_tol pivot test (a smaller pivot makes the
// determinant 0), complex ones from the split LU kernels. Scalars and
// matrices also leave theirs for detl; the array forms do not.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "error_numbers.h"
#include "errors.h"
#include "inverse_kernels.h"
#include "la_frame.h"
#include "linalg_handlers.h"
#include "ndarray.h"
#include "zlu_split.h"

namespace {

using Call = la::Frame;

// The determinant of the real n x n a (overwritten); false when out of memory.
bool det_real_matrix(const ExecContext* ctx, double* a, int64_t n, double* det) {
    auto* piv = static_cast<int64_t*>(std::malloc(size_t(n > 0 ? n : 1) * sizeof(int64_t)));
    if (!piv) return false;
    *det = det_lu_kernel(a, n, piv, ctx->crout_tol);
    std::free(piv);
    return true;
}

// The determinant of the split n x n a (overwritten) into re, im; work holds
// 2 n + 4 doubles and n pivots.
void det_complex(double* a, int64_t n, double* work, double* re, double* im) {
    double* z = work;
    double* det = work + 2 * n;
    auto* piv = reinterpret_cast<int64_t*>(work + 2 * n + 4);
    double rcond = 0.0;
    zgeco_split(a, n, piv, &rcond, z);
    zgedi_split(a, n, piv, det, z, 10);
    det_record_value(det, re, im);
}

double* alloc_complex_work(int64_t n) {
    return static_cast<double*>(std::malloc(size_t(n) * 24 + 32));
}

int det_matrix(const Call& c) {
    ValueDescriptor* x = c.x();
    if (x->rows != x->cols) return c.fail(ERR_SQUARE_FOR_DET);
    value_drop_metadata(c.ws, x);
    if (la::make_operand_owned(x)) return c.fail(ERR_NO_MEMORY);
    const int64_t n = x->rows;
    auto* a = static_cast<double*>(x->data);
    LastDeterminant& last = c.ctx->last_determinant;
    if (!value_is_complex(x) || n == 0) {
        double det = 1.0;
        if (n > 0 && !det_real_matrix(c.ctx, a, n, &det)) return c.fail(ERR_NO_MEMORY);
        last.is_complex = 0;
        last.real = det;
        last.imag = 0.0;
        value_release(c.ws, x);
        value_set_scalar(x, det);
        return c.top;
    }
    double* work = alloc_complex_work(n);
    if (!work) return c.fail(ERR_NO_MEMORY);
    double re = 0.0, im = 0.0;
    det_complex(a, n, work, &re, &im);
    std::free(work);
    last.is_complex = 1;
    last.real = re;
    last.imag = im;
    auto* shrunk = static_cast<double*>(std::realloc(a, 2 * sizeof(double)));
    if (!shrunk) return c.fail(ERR_NO_MEMORY);
    shrunk[0] = re;
    shrunk[1] = im;
    x->data = shrunk;
    x->count = 2;
    x->rows = 1;
    x->cols = 1;
    return c.top;
}

// The slot takes result (owned) with d dimensions and count words.
void install(const Call& c, double* result, int64_t d, uint64_t count) {
    ValueDescriptor* x = c.x();
    value_free_data(c.ws, x, 0);
    x->data = result;
    x->rows = d;
    x->count = count;
    x->type &= ~tw::NOT_OWNED;
}

int det_array(const Call& c) {
    ValueDescriptor* x = c.x();
    const int64_t d = x->rows;
    la::SquareSlices s{};
    const int layout = la::square_slice_layout(x, &s);
    if (layout) return c.fail(layout);
    if (s.n < 1) return c.fail(d >= 3 ? ERR_TRAILING_DIMS_SAME : ERR_BOTH_DIMS_SAME);
    const bool complex = value_is_complex(x);
    const int64_t n = s.n;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    const int64_t lead = d >= 3 ? d - 2 : 1;
    const uint64_t slices = d >= 3 ? uint64_t(s.slices) : 1;
    const uint64_t count = uint64_t(lead) + (complex ? 2 : 1) * slices;
    auto* result = static_cast<double*>(std::malloc(size_t(count) * sizeof(double)));
    if (!result) return c.fail(ERR_NO_MEMORY);
    if (d >= 3)
        std::memcpy(result, x->data, size_t(lead) * sizeof(double));
    else
        result[0] = 1.0;
    double* dets = result + lead;
    const double* e = array_elements(x);
    const uint64_t total = array_element_count(x);
    // One scratch slice (split when complex) and the complex kernels' work.
    auto* scratch =
        static_cast<double*>(std::malloc(size_t(complex ? 2 * nn : nn) * sizeof(double)));
    double* work = complex ? alloc_complex_work(n) : nullptr;
    if (!scratch || (complex && !work)) {
        std::free(scratch);
        std::free(work);
        std::free(result);
        return c.fail(ERR_NO_MEMORY);
    }
    for (uint64_t k = 0; k < slices; ++k) {
        const double* re = e + k * nn;
        std::memcpy(scratch, re, nn * sizeof(double));
        if (!complex) {
            if (!det_real_matrix(c.ctx, scratch, n, &dets[k])) {
                std::free(scratch);
                std::free(result);
                return c.fail(ERR_NO_MEMORY);
            }
            continue;
        }
        std::memcpy(scratch + nn, re + total, nn * sizeof(double));
        det_complex(scratch, n, work, &dets[k], &dets[slices + k]);
    }
    std::free(scratch);
    std::free(work);
    install(c, result, lead, count);
    return c.top;
}

} // namespace

int intrinsic_det(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                  tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 1)) return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* x = c.x();
    if (type_code(x) == SCALAR) {
        ctx->last_determinant.is_complex = 0;
        ctx->last_determinant.real = x->inl.d;
        ctx->last_determinant.imag = 0.0;
        return top;
    }
    if (x->type & tw::TARGET) return c.fail(ERR_BAD_EXPRESSION);
    if (type_code(x) == MAT) return det_matrix(c);
    if (type_code(x) == ARRAY) return det_array(c);
    return c.fail(ERR_TYPE_OR_ARGS);
}
