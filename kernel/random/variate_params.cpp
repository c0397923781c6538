// Classification, value tests and the element-wise draw of the variate
// intrinsics' distribution parameters.
#include "random/variate_params.h"

#include "error_numbers.h"

namespace {

// Each test is written so that a failing value makes a comparison true. A NaN compares false
// everywhere and therefore passes all four tests.
bool value_fails(double x, ValueTest test) {
    switch (test) {
    case ValueTest::None:
        return false;
    case ValueTest::Positive:
        return x <= 0;
    case ValueTest::NonNegative:
        return x < 0;
    case ValueTest::Probability:
        return x <= 0 || x >= 1;
    }
    return false;
}

} // namespace

// The forms are tried in order, and a matrix of one word is taken as a scalar before its shape is
// looked at. For a 2 x 3 result, 6 words are full, a 2 x 1 matrix is a column and a 1 x 3 matrix
// is a row; other shapes give the form error.
int read_param(const ValueDescriptor* v, uint64_t rows, uint64_t cols, const ParamRule& rule,
               VariateParam* out) {
    *out = {};
    uint64_t held = 1;
    if (type_code(v) == SCALAR) {
        out->scalar = v->inl.d;
    } else if (type_code(v) != MAT) {
        return rule.type_error;
    } else if (v->count == 1 && v->data) {
        out->scalar = static_cast<const double*>(v->data)[0];
    } else if (rule.full && v->count == rows * cols && (v->data || v->count == 0)) {
        out->form = ParamForm::Full;
        held = v->count;
    } else if (rule.column_row && uint64_t(v->rows) == rows && v->cols == 1 && v->count >= rows) {
        out->form = ParamForm::Column;
        // At most the elements that at() can reach are tested: i / cols stays below rows for any
        // result index.
        held = rows;
    } else if (rule.column_row && uint64_t(v->rows) != rows && v->rows == 1 &&
               uint64_t(v->cols) == cols && v->count >= cols) {
        out->form = ParamForm::Row;
        held = cols;
    } else {
        return rule.form_error;
    }
    if (out->form == ParamForm::Scalar)
        return value_fails(out->scalar, rule.test) ? rule.value_error : 0;
    out->data = static_cast<const double*>(v->data);
    for (uint64_t i = 0; i < held; ++i)
        if (value_fails(out->data[i], rule.test)) return rule.value_error;
    return 0;
}

int read_shape(const ValueDescriptor* stack, const VariateCall& call, uint64_t* rows,
               uint64_t* cols) {
    if (value_get_seed(&stack[call.marker + 1], rows)) return ERR_ROWS_NOT_POSITIVE;
    if (value_get_seed(&stack[call.marker + 2], cols)) return ERR_COLS_NOT_POSITIVE;
    return 0;
}

// next lives in the ParamDraw and is not reset here, so a later call with the same object goes on
// at the following element.
int draw_with_params(mkl::VslStream* stream, int n, double* out, const void* draw) {
    const auto* d = static_cast<const ParamDraw*>(draw);
    double values[3];
    bool all_scalar = true;
    for (int j = 0; j < d->count; ++j) all_scalar &= d->params[j].form == ParamForm::Scalar;
    if (all_scalar) {
        for (int j = 0; j < d->count; ++j) values[j] = d->params[j].scalar;
        return d->one(stream, n, out, values);
    }
    // With cols 3 and next 5, a column parameter supplies data[1] and a row parameter data[2].
    for (int i = 0; i < n; ++i, ++d->next) {
        for (int j = 0; j < d->count; ++j) values[j] = d->params[j].at(d->next, d->cols);
        // A nonzero status ends the draw at once, leaving next on the element that failed.
        if (int st = d->one(stream, 1, out + i, values)) return st;
    }
    return 0;
}
