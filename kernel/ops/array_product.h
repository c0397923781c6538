// The matrix product "*" with N-dimensional operands: the trailing two
// orders of each operand are its matrix slices, the leading orders must
// agree, and each pair of slices is multiplied as matrices. A MAT operand
// stands for every slice of the array on the other side.
#pragma once

#include <cstdint>

#include "value.h"

// The plan of an array-times-array product: m x k slices times k x n slices,
// s of them, the slice strides of both operands and of the result, and the
// first element of each operand. Two-dimensional cases have s = 1 and
// strides 0.
struct MultArrayPlan {
    int64_t m, k, n;
    int64_t d; // dimension count of the result
    int64_t s;
    int64_t left_stride, right_stride, result_stride;
    const double* left;
    const double* right;
};

// The shape of an array's trailing slice: (1, order) for one dimension,
// else the last two orders, truncated toward zero.
void array_last_two_dims(const ValueDescriptor* a, int64_t* rows, int64_t* cols);

// 0 (planned), 1 (two one-dimensional arrays of one element each),
// ERR_INCOMPATIBLE_DIMENSIONS, or ERR_INTERNAL_SUPPORT for dimension counts that no
// rule takes.
int mult_array_plan(const ValueDescriptor* left, const ValueDescriptor* right, MultArrayPlan* p);

// The products proper. Each replaces the left slot by the result (an ARRAY,
// complex when either operand is) and frees both operands' owned blocks:
// 0, or ERR_NO_MEMORY with both slots unchanged.
int mult_array_array(ValueDescriptor* left, ValueDescriptor* right, const MultArrayPlan& p);
// Every r x c slice of the array times the c x n matrix.
int mult_array_matrix(ValueDescriptor* array, ValueDescriptor* matrix, int64_t r, int64_t c,
                      int64_t n);
// The m x k matrix times every k x c slice of the array.
int mult_matrix_array(ValueDescriptor* matrix, ValueDescriptor* array, int64_t m, int64_t k,
                      int64_t c);
// Two one-dimensional arrays of one element: the left keeps its shape and
// holds the product of the two (real) elements.
int one_element_array_product(ValueDescriptor* left, ValueDescriptor* right);
