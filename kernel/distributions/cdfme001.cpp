// _cdfme001: for each row of a pair of limit matrices, the probability that
// a multivariate t (or normal) vector lies in that row's rectangle, its error
// estimate and a status code. Nine operands above the stack floor: degrees
// of freedom, lower limits, upper limits, limit codes, correlations, shifts,
// budget, absolute and relative error goals. The three m x 1 results take
// the slots of the first three operands.
#include <cstdlib>

#include "distributions/mvn_intrinsics.h"
#include "distributions/mvt_rectangle.h"
#include "error_numbers.h"
#include "errors.h"

namespace {

constexpr int OPERANDS = 9;

// A real scalar or matrix operand's elements: 0 and the data and count, or
// the error number.
int real_elements(const ValueDescriptor* v, const double** data, int64_t* count) {
    if (type_code(v) == SCALAR) {
        *data = &v->inl.d;
        *count = 1;
        return 0;
    }
    if (type_code(v) != MAT) return ERR_TYPE_OR_ARGS;
    if (value_is_complex(v)) return ERR_COMPLEX;
    if ((v->type & tw::EMPTY) || !v->data) {
        *data = nullptr;
        *count = 0;
        return 0;
    }
    *data = static_cast<const double*>(v->data);
    *count = v->rows * v->cols;
    return 0;
}

// The value of a parameter operand: a scalar, or a matrix's first element.
int parameter(const ValueDescriptor* v, double* out) {
    if (type_code(v) == MAT && value_is_complex(v)) return ERR_COMPLEX;
    return value_get_double(v, out) == 0 ? 0 : ERR_TYPE_OR_ARGS;
}

} // namespace

int intrinsic_internal_cdfme001(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                                const uint32_t* stack_floor, int top) {
    if (top - (OPERANDS - 1) <= static_cast<int>(*stack_floor))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* ops = &stack[top - (OPERANDS - 1)];

    double nu_d, budget_d, abs_goal, rel_goal;
    int err = parameter(&ops[0], &nu_d);
    if (!err) err = parameter(&ops[6], &budget_d);
    if (!err) err = parameter(&ops[7], &abs_goal);
    if (!err) err = parameter(&ops[8], &rel_goal);
    if (err) return raise_error(ws, stack, holder, top, err);

    // Every operand the rows read is checked before any row runs, so that no
    // row reads past the end of a shorter operand.
    const ValueDescriptor* upper_op = &ops[2];
    const double* data[5];
    int64_t count[5];
    for (int k = 0; k < 5; ++k) {
        err = real_elements(&ops[k + 1], &data[k], &count[k]);
        if (err) return raise_error(ws, stack, holder, top, err);
    }
    int64_t m, n;
    if (type_code(upper_op) == SCALAR) {
        m = n = 1;
    } else {
        if (count[1] == 0) return raise_error(ws, stack, holder, top, ERR_EMPTY_MATRIX);
        m = upper_op->rows;
        n = upper_op->cols;
    }
    const bool lower_scalar = type_code(&ops[1]) == SCALAR;
    const int64_t lower_rows = lower_scalar ? 1 : ops[1].rows;
    const int64_t lower_cols = lower_scalar ? 1 : ops[1].cols;
    if (count[0] == 0) return raise_error(ws, stack, holder, top, ERR_EMPTY_MATRIX);
    if (lower_rows != m || lower_cols != n)
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    // A count outside 1 .. 100 reads nothing: every row gets status 2.
    const bool counted = n >= 1 && n <= MVT_MAX_VARIABLES;
    if (counted) {
        const int64_t pairs = n * (n - 1) / 2;
        if (count[2] != n || count[4] != n || (pairs > 0 && count[3] != pairs))
            return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    }

    const int32_t nu = truncate_to_int32(nu_d);
    const int32_t budget = truncate_to_int32(budget_d);
    const int vars = counted ? static_cast<int>(n) : 0;
    int32_t* codes = static_cast<int32_t*>(malloc(sizeof(int32_t) * (vars > 0 ? vars : 1)));
    double* work =
        static_cast<double*>(malloc(sizeof(double) * static_cast<size_t>(mvt_work_words(vars))));
    const size_t rows = static_cast<size_t>(m > 0 ? m : 1);
    double* prob = static_cast<double*>(malloc(sizeof(double) * rows));
    double* error = static_cast<double*>(malloc(sizeof(double) * rows));
    double* status = static_cast<double*>(malloc(sizeof(double) * rows));
    if (!codes || !work || !prob || !error || !status) {
        free(codes);
        free(work);
        free(prob);
        free(error);
        free(status);
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    for (int i = 0; i < vars; ++i) codes[i] = truncate_to_int32(data[2][i]);

    MvtUniformState uniform;
    mvt_uniform_reset(&uniform);
    for (int64_t i = 0; i < m; ++i) {
        int row_status;
        mvt_rectangle_probability(counted ? vars : MVT_MAX_VARIABLES + 1, nu, data[0] + i * n,
                                  data[1] + i * n, codes, data[3], data[4], budget, abs_goal,
                                  rel_goal, &error[i], &prob[i], &row_status, work, &uniform);
        status[i] = row_status;
    }
    free(codes);
    free(work);

    for (int k = 3; k < OPERANDS; ++k) value_release(ws, &ops[k]);
    // The two limit operands may share one block: it is freed once.
    if (ops[1].data == ops[2].data && type_code(&ops[1]) == MAT) ops[2].type |= tw::NOT_OWNED;
    for (int k = 0; k < 3; ++k) value_release(ws, &ops[k]);
    value_set_matrix(&ops[0], prob, m, 1);
    value_set_matrix(&ops[1], error, m, 1);
    value_set_matrix(&ops[2], status, m, 1);
    return top - (OPERANDS - 1) + 2;
}
