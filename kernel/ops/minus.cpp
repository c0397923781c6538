// Subtraction "-": the element rule and the driver.
#include "ops/ew_kernels.h"
#include "ops/ops_common.h"

namespace {

// The left is the minuend; when both elements are NaNs the left one's
// payload comes through. A real minuend negates the subtrahend's imaginary
// part (a sign flip, so +0 becomes -0).
struct MinusRule {
    static double rr(double a, double b) { return a - b; }
    static void cr(double a, double ai, double b, double& re, double& im) {
        re = a - b;
        im = ai;
    }
    static void rc(double a, double b, double bi, double& re, double& im) {
        re = a - b;
        im = -bi;
    }
    static void cc(double a, double ai, double b, double bi, double& re, double& im) {
        re = a - b;
        im = ai - bi;
    }
};

} // namespace

ORVIK_DEFINE_ELEMENTWISE_KERNELS(minus, MinusRule)

namespace {

const ops::ElementwiseFamily minus_family = {
    MinusRule::rr,
    minus_kernel_scalar_matrix,
    minus_kernel_matrix_scalar,
    minus_kernel_matrix_vector,
    minus_kernel_vector_matrix,
    minus_kernel_same_shape,
    minus_kernel_column_row,
    minus_kernel_row_column,
    minus_array,
    minus_sparse,
    /*strings_as_numbers=*/false,
    /*reuse_operand_blocks=*/false,
    /*drop_right_metadata_first=*/false,
};

} // namespace

int minus_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return ops::array_elementwise(minus_family, ws, left, right);
}

int op_minus(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return ops::elementwise_driver(minus_family, ws, left, right);
}
