// The extremes maxv(a, b) and minv(a, b): per broadcast pair the larger (the
// smaller) element, a missing element giving way to the other one and
// complex elements compared by modulus. The dense shapes run the common
// element-wise driver over the rules below; the N-dimensional forms its
// array planner; sparse operands go to the sparse library's extremes.
#include <bit>
#include <cmath>

#include "df_metadata.h"
#include "eigen/svd_support.h"
#include "elementwise.h"
#include "ops/compare_rules.h"
#include "ops/ew_kernels.h"
#include "ops/ops_common.h"

namespace {

// Only the real part decides whether an element is missing: every quiet NaN,
// whatever its sign or payload.
inline bool missing(double x) {
    return cmp::quiet_nan(std::bit_cast<uint64_t>(x));
}

// Ties, NaN moduli and unordered pairs all go to the right element b, so the
// only strict test is whether a beats b. Less is the direction of minv.
template <bool Less> struct ExtremeRule {
    static bool wins(double a, double b) { return Less ? a < b : a > b; }
    static double rr(double a, double b) {
        if (missing(a)) return b;
        if (missing(b)) return a;
        return wins(a, b) ? a : b;
    }
    static void cr(double a, double ai, double b, double& re, double& im) {
        const bool left = !missing(a) && (missing(b) || wins(ew_modulus(a, ai), std::fabs(b)));
        re = left ? a : b;
        im = left ? ai : 0.0;
    }
    static void rc(double a, double b, double bi, double& re, double& im) {
        const bool left = !missing(a) && (missing(b) || wins(std::fabs(a), ew_modulus(b, bi)));
        re = left ? a : b;
        im = left ? 0.0 : bi;
    }
    static void cc(double a, double ai, double b, double bi, double& re, double& im) {
        const bool left = !missing(a) && (missing(b) || wins(ew_modulus(a, ai), ew_modulus(b, bi)));
        re = left ? a : b;
        im = left ? ai : bi;
    }
    static double ew_modulus(double re, double im) { return svd_support::safe_hypot(re, im); }
};

using MaxRule = ExtremeRule<false>;
using MinRule = ExtremeRule<true>;

} // namespace

ORVIK_DEFINE_ELEMENTWISE_KERNELS(maxv, MaxRule)
ORVIK_DEFINE_ELEMENTWISE_KERNELS(minv, MinRule)

int maxv_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);
int minv_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right);

namespace {

// A dense result always lives in a block of its own, and a string is no
// number here.
const ops::ElementwiseFamily maxv_family = {
    MaxRule::rr,
    maxv_kernel_scalar_matrix,
    maxv_kernel_matrix_scalar,
    maxv_kernel_matrix_vector,
    maxv_kernel_vector_matrix,
    maxv_kernel_same_shape,
    maxv_kernel_column_row,
    maxv_kernel_row_column,
    maxv_array,
    maxv_sparse,
    /*strings_as_numbers=*/false,
    /*reuse_operand_blocks=*/false,
    /*drop_right_metadata_first=*/true,
};

const ops::ElementwiseFamily minv_family = {
    MinRule::rr,
    minv_kernel_scalar_matrix,
    minv_kernel_matrix_scalar,
    minv_kernel_matrix_vector,
    minv_kernel_vector_matrix,
    minv_kernel_same_shape,
    minv_kernel_column_row,
    minv_kernel_row_column,
    minv_array,
    minv_sparse,
    /*strings_as_numbers=*/false,
    /*reuse_operand_blocks=*/false,
    /*drop_right_metadata_first=*/true,
};

// Both operands lose their dataframe metadata before any test, so that the
// result is never a dataframe.
int extreme(const ops::ElementwiseFamily& family, WorkspaceInfo* ws, ValueDescriptor* left,
            ValueDescriptor* right) {
    value_drop_metadata(ws, left);
    const bool both_empty = (left->type & tw::EMPTY) && (right->type & tw::EMPTY);
    const int err = ops::elementwise_driver(family, ws, left, right);
    // An empty operand acts as one missing element: the result holds the
    // other operand's values and must not read as the empty matrix.
    if (!err && type_code(left) == MAT && !both_empty) left->type &= ~tw::EMPTY;
    return err;
}

} // namespace

int maxv_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return ops::array_elementwise(maxv_family, ws, left, right);
}

int minv_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return ops::array_elementwise(minv_family, ws, left, right);
}

int intrinsic_maxv(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return extreme(maxv_family, ws, left, right);
}

int intrinsic_minv(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return extreme(minv_family, ws, left, right);
}
