// Element-wise product ".*": the element rule and the driver.
#include "ops/ew_kernels.h"
#include "ops/ops_common.h"

namespace {

// One IEEE operation per product, difference and sum (no fused multiply-add:
// the engine is built without FMA code generation). A real factor multiplies
// each part of a complex one separately.
struct DotmultRule {
    static double rr(double a, double b) { return a * b; }
    static void cr(double a, double ai, double b, double& re, double& im) {
        re = a * b;
        im = ai * b;
    }
    static void rc(double a, double b, double bi, double& re, double& im) {
        re = a * b;
        im = a * bi;
    }
    static void cc(double a, double ai, double b, double bi, double& re, double& im) {
        re = a * b - ai * bi;
        im = a * bi + ai * b;
    }
};

} // namespace

ORVIK_DEFINE_ELEMENTWISE_KERNELS(dotmult, DotmultRule)

namespace {

const ops::ElementwiseFamily dotmult_family = {
    DotmultRule::rr,
    dotmult_kernel_scalar_matrix,
    dotmult_kernel_matrix_scalar,
    dotmult_kernel_matrix_vector,
    dotmult_kernel_vector_matrix,
    dotmult_kernel_same_shape,
    dotmult_kernel_column_row,
    dotmult_kernel_row_column,
    dotmult_array,
    ops::sparse_product_route<dotmult_sparse_sparse, dotmult_sparse_scalar, dotmult_scalar_sparse,
                              dotmult_sparse_dense, dotmult_dense_sparse>,
    /*strings_as_numbers=*/false,
    /*reuse_operand_blocks=*/true,
    /*drop_right_metadata_first=*/false,
};

} // namespace

int dotmult_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return ops::array_elementwise(dotmult_family, ws, left, right);
}

int op_dotmult(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return ops::elementwise_driver(dotmult_family, ws, left, right);
}

int op_xprimey_unsupported(ValueDescriptor*) {
    return -1;
}
