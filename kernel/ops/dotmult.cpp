// Element-wise product ".*": the element rule and the driver.
#include <cfloat>
#include <cmath>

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
    // Only the complex-by-complex form can overflow on the way: a part that
    // came out infinite or NaN from finite factors (one product overflowed
    // where the difference or sum need not) is formed again from the
    // factors brought near 1 by powers of two (exact) and scaled back; a
    // part that stayed finite keeps its bits, and a true overflow stays
    // infinite.
    static bool cc_plain(double a, double ai, double b, double bi, double& re, double& im) {
        re = a * b - ai * bi;
        im = a * bi + ai * b;
        const bool re_out = !(std::fabs(re) <= DBL_MAX), im_out = !(std::fabs(im) <= DBL_MAX);
        return re_out | im_out;
    }
    static void cc(double a, double ai, double b, double bi, double& re, double& im) {
        if (cc_plain(a, ai, b, bi, re, im)) [[unlikely]]
            rescale_parts(a, ai, b, bi, re, im);
    }
    [[gnu::cold, gnu::noinline]] static void rescale_parts(double a, double ai, double b,
                                                           double bi, double& re, double& im) {
        if (!(std::isfinite(a) && std::isfinite(ai) && std::isfinite(b) && std::isfinite(bi)))
            return;
        const int f = std::ilogb(std::fmax(std::fabs(a), std::fabs(ai)));
        const int g = std::ilogb(std::fmax(std::fabs(b), std::fabs(bi)));
        const double sa = std::scalbn(a, -f), sai = std::scalbn(ai, -f);
        const double sb = std::scalbn(b, -g), sbi = std::scalbn(bi, -g);
        if (!(std::fabs(re) <= DBL_MAX)) re = std::scalbn(sa * sb - sai * sbi, f + g);
        if (!(std::fabs(im) <= DBL_MAX)) im = std::scalbn(sa * sbi + sai * sb, f + g);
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
