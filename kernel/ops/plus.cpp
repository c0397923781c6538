// Addition "+": the element rule and the driver.
#include "ops/ew_kernels.h"
#include "ops/ops_common.h"

namespace {

// IEEE sums with no test of any value: a missing value passes with its code.
// A real operand leaves the complex one's imaginary part as it is, so a -0
// imaginary part stays -0.
struct PlusRule {
    static double rr(double a, double b) { return a + b; }
    static void cr(double a, double ai, double b, double& re, double& im) {
        re = a + b;
        im = ai;
    }
    static void rc(double a, double b, double bi, double& re, double& im) {
        re = a + b;
        im = bi;
    }
    static void cc(double a, double ai, double b, double bi, double& re, double& im) {
        re = a + b;
        im = ai + bi;
    }
};

} // namespace

ORVIK_DEFINE_ELEMENTWISE_KERNELS(plus, PlusRule)

namespace {

const ops::ElementwiseFamily plus_family = {
    PlusRule::rr,
    plus_kernel_scalar_matrix,
    plus_kernel_matrix_scalar,
    plus_kernel_matrix_vector,
    plus_kernel_vector_matrix,
    plus_kernel_same_shape,
    plus_kernel_column_row,
    plus_kernel_row_column,
    plus_array,
    plus_sparse,
    /*strings_as_numbers=*/true,
    /*reuse_operand_blocks=*/false,
    /*drop_right_metadata_first=*/false,
};

} // namespace

int plus_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return ops::array_elementwise(plus_family, ws, left, right);
}

int op_plus(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return ops::elementwise_driver(plus_family, ws, left, right);
}
