// The N-dimensional forms of the element-wise and whole-matrix operators:
// how an operand is seen as a list of orders over an element block, how two
// such lists conform, and the plan that pairs their matrix slices with the
// 2-D shape kernels. There is no broadcasting over the leading orders; every
// mismatch is ERR_INCOMPATIBLE_DIMENSIONS.
#pragma once

#include <cstdint>
#include <vector>

#include "broadcast.h"
#include "value.h"

namespace ops {

// One operand of an N-dimensional form. A SCALAR or a one-element MAT is one
// element; any other MAT is the 1-D array (cols) when it has one row, else
// the 2-D array (rows, cols); an ARRAY has its own orders.
struct NdOperand {
    bool one = false; // a single element, no orders
    bool complex = false;
    const double* data = nullptr; // the (real) elements
    int64_t n = 0;                // element count
    int64_t imag = 0;             // distance of the imaginary parts, 0 when real
    int64_t d = 0;
    const double* orders = nullptr;
    double own_orders[2] = {0.0, 0.0}; // a MAT's orders
};

// Fills o from v: 0, or ERR_TYPE_MISMATCH for a type with no orders.
int nd_operand(const ValueDescriptor* v, NdOperand* o);

// A real 1-D array of the one order 1.0: with a real single element it
// collapses the result to an inline SCALAR.
bool nd_single_order(const NdOperand& a);

// How a form walks its operands: `slices` calls of the shape kernel, the
// k-th on the elements k * step further on in each block.
struct NdPlan {
    ElementwiseShape shape = SHAPE_SAME_SHAPE;
    int row_flag = 0;
    int64_t slices = 1;
    int64_t left_step = 0, right_step = 0, out_step = 0;
    // The kernel's sizes: n of the one-many kernels; the matrix side's rows
    // and columns of the matrix-vector kernels; the left and right lengths of
    // the outer kernels.
    int64_t a = 0, b = 0;
    std::vector<double> orders; // the result's
    int64_t n = 0;              // result elements
};

// Plans the pair: 0, or ERR_INCOMPATIBLE_DIMENSIONS. At most one operand is
// a single element.
int nd_plan(const NdOperand& l, const NdOperand& r, NdPlan* p);

} // namespace ops
