// Distribution parameters of the variate intrinsics: the forms in which a
// parameter may vary from element to element of the result (scalar, full,
// column, row), their classification and value tests, and the draw that
// calls the generator once for all elements or once per element.
#pragma once

#include <cstdint>

#include "mkl_vsl.h"
#include "random/variate_frame.h"
#include "value.h"

enum class ParamForm { Scalar, Full, Column, Row };

struct VariateParam {
    ParamForm form = ParamForm::Scalar;
    double scalar = 0.0;
    const double* data = nullptr; // the full, column or row form's elements

    // The value for the result element of storage index i.
    double at(uint64_t i, uint64_t cols) const {
        switch (form) {
        case ParamForm::Scalar:
            return scalar;
        case ParamForm::Full:
            return data[i];
        case ParamForm::Column:
            return data[i / cols];
        case ParamForm::Row:
            return data[i % cols];
        }
        return scalar;
    }
};

// Which forms a parameter accepts, its three errors and its value test.
// Positive fails at or below 0, NonNegative below 0, Probability outside
// (0, 1); a NaN fails none.
enum class ValueTest { None, Positive, NonNegative, Probability };
struct ParamRule {
    bool full, column_row;
    int type_error, form_error, value_error;
    ValueTest test;
};

// Classifies v against a rows x cols result by its count of data words (one
// word: scalar; rows x cols words: full; then, when allowed, a rows x 1
// column or a 1 x cols row) and tests every value the form holds; 0 or the
// rule's error.
int read_param(const ValueDescriptor* v, uint64_t rows, uint64_t cols, const ParamRule& rule,
               VariateParam* out);

// rows and cols as the frame reads them (653, 654), for the members whose
// parameter tests need the shape before the frame runs.
int read_shape(const ValueDescriptor* stack, const VariateCall& call, uint64_t* rows,
               uint64_t* cols);

// A draw of n numbers into out with one value per parameter.
using ParamOne = int (*)(mkl::VslStream* stream, int n, double* out, const double* values);

// The draw handed to the frame: one generator call for all numbers when
// every parameter is a scalar, else one call of one number per element in
// storage order with that element's values.
struct ParamDraw {
    VariateParam params[3];
    int count = 0;
    uint64_t cols = 1;
    ParamOne one = nullptr;
    mutable uint64_t next = 0; // the next element of the element-wise plan
};
int draw_with_params(mkl::VslStream* stream, int n, double* out, const void* draw);

// The 32-bit draws of an integer generator as doubles: fill writes n
// integers into the upper half of out's bytes, which then widen in place in
// ascending order (element i overwrites only draws of index at most i).
template <class Fill> int widen_draws(int n, double* out, Fill fill) {
    int* words = reinterpret_cast<int*>(out) + n;
    if (int st = fill(words)) return st;
    for (int i = 0; i < n; ++i) out[i] = double(words[i]);
    return 0;
}
