// Element-wise division "./": the element rule and the driver.
#include "ops/ew_kernels.h"
#include "ops/ops_common.h"

namespace {

// The quotient forms, each product, sum and quotient rounded on its own, with
// no scaling and no test of any value: zero divisors, infinities and missing
// values follow IEEE arithmetic (a complex divisor whose parts square to
// infinity gives zeros or NaNs, as the forms make it). The denominator is
// loop-invariant for a one-element divisor and is then formed once per call.
struct DotdivRule {
    static double rr(double a, double c) { return a / c; }
    static void cr(double a, double b, double c, double& re, double& im) {
        const double den = c * c;
        re = (a * c) / den;
        im = (b * c) / den;
    }
    static void rc(double a, double c, double d, double& re, double& im) {
        const double den = c * c + d * d;
        re = (a * c) / den;
        im = -(a * d) / den;
    }
    static void cc(double a, double b, double c, double d, double& re, double& im) {
        const double den = c * c + d * d;
        re = (a * c + b * d) / den;
        im = (b * c - a * d) / den;
    }
};

} // namespace

ORVIK_DEFINE_ELEMENTWISE_KERNELS(dotdiv, DotdivRule)

namespace {

const ops::ElementwiseFamily dotdiv_family = {
    DotdivRule::rr,
    dotdiv_kernel_scalar_matrix,
    dotdiv_kernel_matrix_scalar,
    dotdiv_kernel_matrix_vector,
    dotdiv_kernel_vector_matrix,
    dotdiv_kernel_same_shape,
    dotdiv_kernel_column_row,
    dotdiv_kernel_row_column,
    dotdiv_array,
    ops::sparse_product_route<dotdiv_sparse_sparse, dotdiv_sparse_scalar, dotdiv_scalar_sparse,
                              dotdiv_sparse_dense, dotdiv_dense_sparse>,
    /*strings_as_numbers=*/false,
    /*reuse_operand_blocks=*/true,
    /*drop_right_metadata_first=*/true,
};

} // namespace

int dotdiv_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return ops::array_elementwise(dotdiv_family, ws, left, right);
}

int op_dotdiv(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return ops::elementwise_driver(dotdiv_family, ws, left, right);
}
