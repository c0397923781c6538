// Element-wise inequality "./=" (also ".ne" and ".!="): 1.0 where two
// elements differ, 0.0 where they are equal, and the workspace setting
// missing_unequal_value where both are missing. The result is real whatever
// the operands; strings of up to 8 characters take part as their 8-byte
// patterns.

#include "df_convert.h"
#include "ops/compare_rules.h"
#include "ops/ops_common.h"

namespace {

// Elements are compared by their bit patterns: a pair of missing real parts
// gives the setting itself, identical patterns and +0/-0 are equal, and
// equal real parts need equal imaginary parts (a real operand's being zero;
// two missing imaginary parts count as equal).
struct DotNeRule {
    static constexpr bool uses_imag = true;
    struct Ctx {
        double both_missing;
    };
    static Ctx ctx(const WorkspaceInfo* ws, bool) { return {ws->missing_unequal_value}; }
    template <bool LC, bool RC>
    static double test(const Ctx& c, double a, double ai, double b, double bi) {
        if (cmp::nan_class(cmp::bits(a)) && cmp::nan_class(cmp::bits(b))) return c.both_missing;
        return 1.0 - cmp::EqRule::test<LC, RC>({1.0}, a, ai, b, bi);
    }
};

using Walk = cmp::DotWalk<DotNeRule>;

double dotne_scalar(const WorkspaceInfo* ws, double a, double b) {
    return DotNeRule::test<false, false>(DotNeRule::ctx(ws, false), a, 0.0, b, 0.0);
}

// Only strings of at most 8 characters (9 bytes with the NUL) are compared.
constexpr int64_t SHORT_STRING_COLS = 9;

const ops::RelationalKernels dotne_kernels = {
    dotne_scalar,
    dotne_kernel_scalar_matrix,
    dotne_kernel_matrix_scalar,
    dotne_kernel_matrix_vector,
    dotne_kernel_vector_matrix,
    dotne_kernel_same_shape,
    dotne_kernel_column_row,
    dotne_kernel_row_column,
    SHORT_STRING_COLS,
};

// The sparse hand-off, once the common driver has refused empty sparse
// operands and the types no sparse form takes: a SCALAR facing a sparse
// operand becomes its 1 x 1 matrix first.
int sparse_route(WorkspaceInfo*, ValueDescriptor* left, ValueDescriptor* right) {
    const bool ls = type_code(left) == SPARSEMAT, rs = type_code(right) == SPARSEMAT;
    if (ls && rs) return dotne_sparse_sparse(left, right);
    ValueDescriptor* dense = ls ? right : left;
    if (type_code(dense) == SCALAR)
        if (int rc = value_scalar_to_matrix(dense)) return rc;
    return ls ? dotne_sparse_dense(left, right) : dotne_dense_sparse(left, right);
}

const ops::ElementwiseFamily dotne_family =
    ops::relational_family(&dotne_kernels, dotne_array, sparse_route, /*strings_as_numbers=*/true);

} // namespace

int dotne_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return ops::array_elementwise(dotne_family, ws, left, right);
}

int op_dotne(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    // A string facing a dataframe is compared as the keys of its first column.
    check_dataframe_string_operands(ws, left, right);
    return ops::relational_driver(dotne_family, ws, left, right);
}

// ---- Shape kernels ----

void dotne_kernel_scalar_matrix(const WorkspaceInfo* ws, double* out, const double* one,
                                const double* many, int64_t n, int64_t oi, int64_t mi) {
    Walk::scalar_matrix(DotNeRule::ctx(ws, false), out, one, many, n, oi, mi);
}
void dotne_kernel_matrix_scalar(const WorkspaceInfo* ws, double* out, const double* many,
                                const double* one, int64_t n, int64_t mi, int64_t oi) {
    Walk::matrix_scalar(DotNeRule::ctx(ws, false), out, many, one, n, mi, oi);
}
void dotne_kernel_matrix_vector(const WorkspaceInfo* ws, double* out, const double* m,
                                const double* v, int64_t rows, int64_t cols, int row, int64_t mi,
                                int64_t vi) {
    Walk::matrix_vector(DotNeRule::ctx(ws, false), out, m, v, rows, cols, row, mi, vi);
}
void dotne_kernel_vector_matrix(const WorkspaceInfo* ws, double* out, const double* v,
                                const double* m, int64_t rows, int64_t cols, int row, int64_t vi,
                                int64_t mi) {
    Walk::vector_matrix(DotNeRule::ctx(ws, false), out, v, m, rows, cols, row, vi, mi);
}
void dotne_kernel_same_shape(const WorkspaceInfo* ws, double* out, const double* l, const double* r,
                             int64_t n, int64_t li, int64_t ri) {
    Walk::same_shape(DotNeRule::ctx(ws, false), out, l, r, n, li, ri);
}
void dotne_kernel_column_row(const WorkspaceInfo* ws, double* out, const double* column,
                             const double* row, int64_t column_len, int64_t row_len, int64_t li,
                             int64_t ri) {
    Walk::column_row(DotNeRule::ctx(ws, false), out, column, row, column_len, row_len, li, ri);
}
void dotne_kernel_row_column(const WorkspaceInfo* ws, double* out, const double* row,
                             const double* column, int64_t row_len, int64_t column_len, int64_t li,
                             int64_t ri) {
    Walk::row_column(DotNeRule::ctx(ws, false), out, row, column, row_len, column_len, li, ri);
}
