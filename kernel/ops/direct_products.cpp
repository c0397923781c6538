// The Kronecker product ".*." and the horizontal direct product "*~" of two
// dense matrices. Scalars and strings take part as 1 x 1 matrices; real
// pairs go to the small kernels, complex pairs are formed here with a real
// operand's imaginary parts read as a constant 0.
#include <cstdlib>

#include "errors.h"
#include "ops/ops_common.h"
#include "small_kernels.h"

namespace {

// A matrix's data with its imaginary parts, a real one having a zero
// imaginary part at every index (step 0).
struct ComplexView {
    const double* re;
    const double* im;
    int64_t step;
};

const double zero_part = 0.0;

ComplexView complex_view(const ValueDescriptor* v) {
    const auto* re = static_cast<const double*>(v->data);
    if (!value_is_complex(v)) return {re, &zero_part, 0};
    return {re, re + v->rows * v->cols, 1};
}

// Brings one operand to a MAT: a SCALAR or a STRING becomes its 1 x 1
// matrix; anything else that is not a MAT is refused with 165.
int matrix_operand(ValueDescriptor* v, bool check_target) {
    if (type_code(v) == SCALAR) {
        if (value_scalar_to_matrix(v)) return ERR_NO_MEMORY;
        return 0;
    }
    if (check_target && (v->type & tw::TARGET)) return ERR_BAD_EXPRESSION;
    if (type_code(v) == STRING) {
        if (int rc = value_string_to_char_matrix(v)) return rc;
    }
    return type_code(v) == MAT ? 0 : ERR_TYPE_OR_ARGS;
}

// Releases both operands (their owned blocks and dataframe metadata) and
// installs the result block in the left slot.
void install(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right, double* out,
             uint64_t words, int64_t rows, int64_t cols, bool complex) {
    value_release(ws, right);
    value_release(ws, left);
    left->type = (left->type & ~(tw::NOT_OWNED | tw::COMPLEX)) | (complex ? tw::COMPLEX : 0);
    left->data = out;
    left->count = words;
    left->rows = rows;
    left->cols = cols;
    value_drop_empty_past_one(left);
}

double* result_block(uint64_t words) {
    return static_cast<double*>(malloc((words ? words : 1) * sizeof(double)));
}

} // namespace

int op_kp(WorkspaceInfo* ws, ExecContext*, ValueDescriptor* stack, tbbAddressHash* holder,
          int top) {
    ValueDescriptor* left = &stack[top - 1];
    ValueDescriptor* right = &stack[top];
    int rc = matrix_operand(left, true);
    if (!rc) rc = matrix_operand(right, false);
    if (rc) return raise_error(ws, stack, holder, top, rc);

    const int64_t m1 = left->rows, n1 = left->cols, m2 = right->rows, n2 = right->cols;
    const int64_t rows = m1 * m2, cols = n1 * n2;
    const uint64_t n = static_cast<uint64_t>(rows * cols);
    const bool complex = value_is_complex(left) || value_is_complex(right);
    double* out = result_block(complex ? 2 * n : n);
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (!complex) {
        kronecker_real(left, right, out);
    } else {
        const ComplexView a = complex_view(left), b = complex_view(right);
        double* re = out;
        double* im = out + n;
        for (int64_t i1 = 0; i1 < m1; ++i1)
            for (int64_t i2 = 0; i2 < m2; ++i2)
                for (int64_t j1 = 0; j1 < n1; ++j1) {
                    const int64_t p = i1 * n1 + j1;
                    const double ar = a.re[p], ai = a.im[p * a.step];
                    for (int64_t j2 = 0; j2 < n2; ++j2) {
                        const int64_t q = i2 * n2 + j2;
                        const double br = b.re[q], bi = b.im[q * b.step];
                        *re++ = ar * br - ai * bi;
                        *im++ = ar * bi + ai * br;
                    }
                }
    }
    install(ws, left, right, out, complex ? 2 * n : n, rows, cols, complex);
    return top - 1;
}

int op_hdp(WorkspaceInfo* ws, ExecContext*, ValueDescriptor* stack, tbbAddressHash* holder,
           int top) {
    ValueDescriptor* left = &stack[top - 1];
    ValueDescriptor* right = &stack[top];
    int rc = matrix_operand(left, true);
    if (!rc) rc = matrix_operand(right, false);
    if (!rc && left->rows != right->rows) rc = ERR_INCOMPATIBLE;
    if (rc) return raise_error(ws, stack, holder, top, rc);

    const int64_t r = left->rows, a = left->cols, b = right->cols;
    const uint64_t n = static_cast<uint64_t>(r * a * b);
    const bool complex = value_is_complex(left) || value_is_complex(right);
    double* out = result_block(complex ? 2 * n : n);
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (!complex) {
        hdp_real_kernel(static_cast<const double*>(left->data), r, a,
                        static_cast<const double*>(right->data), b, out);
    } else {
        const ComplexView x = complex_view(left), y = complex_view(right);
        uint64_t p = 0;
        for (int64_t i = 0; i < r; ++i)
            for (int64_t j = 0; j < a; ++j) {
                const int64_t s = i * a + j;
                const double lre = x.re[s], lim = x.im[s * x.step];
                for (int64_t k = 0; k < b; ++k, ++p) {
                    const int64_t t = i * b + k;
                    const double rre = y.re[t], rim = y.im[t * y.step];
                    out[p] = lre * rre - lim * rim;
                    out[n + p] = lre * rim + lim * rre;
                }
            }
    }
    install(ws, left, right, out, complex ? 2 * n : n, r, a * b, complex);
    return top - 1;
}
