// The dot comparisons ".==", ".<", ".<=", ".>" and ".>=": a real 0/1 result
// of the broadcast shape through the common element-wise driver.

#include "df_convert.h"
#include "ops/compare_rules.h"
#include "ops/ops_common.h"

namespace {

// The kernels in the common relational form, over one rule.
template <class Rule>
void rel_scalar_matrix(const WorkspaceInfo* ws, double* out, const double* one, const double* many,
                       int64_t n, int64_t oi, int64_t mi) {
    // The rule's context is built once per kernel call and not per element. An imaginary distance
    // of 0 marks a real operand.
    cmp::DotWalk<Rule>::scalar_matrix(Rule::ctx(ws, false), out, one, many, n, oi, mi);
}
// The imaginary distances follow the order of the operands, here the many before the one. Both are
// int64_t, so the compiler would not notice a swap.
template <class Rule>
void rel_matrix_scalar(const WorkspaceInfo* ws, double* out, const double* many, const double* one,
                       int64_t n, int64_t mi, int64_t oi) {
    cmp::DotWalk<Rule>::matrix_scalar(Rule::ctx(ws, false), out, many, one, n, mi, oi);
}
// rows and cols are those of the matrix, and a nonzero row says that v is a row. A row of 4
// against a 3 x 4 matrix comes in as rows 3, cols 4, row 1.
template <class Rule>
void rel_matrix_vector(const WorkspaceInfo* ws, double* out, const double* m, const double* v,
                       int64_t rows, int64_t cols, int row, int64_t mi, int64_t vi) {
    cmp::DotWalk<Rule>::matrix_vector(Rule::ctx(ws, false), out, m, v, rows, cols, row, mi, vi);
}
// The vector-first case needs its own kernel because the orderings are not symmetric: 1 .< 2 holds
// and 2 .< 1 does not.
template <class Rule>
void rel_vector_matrix(const WorkspaceInfo* ws, double* out, const double* v, const double* m,
                       int64_t rows, int64_t cols, int row, int64_t vi, int64_t mi) {
    cmp::DotWalk<Rule>::vector_matrix(Rule::ctx(ws, false), out, v, m, rows, cols, row, vi, mi);
}
// n may span more than one matrix. For arrays with equal trailing slices the plan makes a single
// call over the whole block, for example n = 24 for three slices of 2 x 4.
template <class Rule>
void rel_same_shape(const WorkspaceInfo* ws, double* out, const double* l, const double* r,
                    int64_t n, int64_t li, int64_t ri) {
    cmp::DotWalk<Rule>::same_shape(Rule::ctx(ws, false), out, l, r, n, li, ri);
}
// Each column element meets each row element, so out needs column_len * row_len doubles.
template <class Rule>
void rel_column_row(const WorkspaceInfo* ws, double* out, const double* column, const double* row,
                    int64_t column_len, int64_t row_len, int64_t li, int64_t ri) {
    cmp::DotWalk<Rule>::column_row(Rule::ctx(ws, false), out, column, row, column_len, row_len, li,
                                   ri);
}
// The lengths come in operand order, the row's first, while the result has column_len rows. A row
// of 4 and a column of 3 arrive as (4, 3) and fill a 3 x 4 result.
template <class Rule>
void rel_row_column(const WorkspaceInfo* ws, double* out, const double* row, const double* column,
                    int64_t row_len, int64_t column_len, int64_t li, int64_t ri) {
    cmp::DotWalk<Rule>::row_column(Rule::ctx(ws, false), out, row, column, row_len, column_len, li,
                                   ri);
}
// For two real elements, with zeros in the places of the imaginary parts. The array driver calls
// it when a real single element meets a real array of the one order 1, and stores the value inline
// in the left slot.
template <class Rule> double rel_scalar(const WorkspaceInfo* ws, double a, double b) {
    return Rule::template test<false, false>(Rule::ctx(ws, false), a, 0.0, b, 0.0);
}

// Only strings of at most 8 characters (9 bytes with the NUL) are compared,
// as their 8-byte patterns.
constexpr int64_t SHORT_STRING_COLS = 9;

// The braces fill the table by position. Several kernels share one signature, such as
// scalar_matrix, matrix_scalar and same_shape, so a wrong order here would compile and compare the
// wrong way round.
template <class Rule> constexpr ops::RelationalKernels kernels_of(int64_t max_string_cols) {
    return {rel_scalar<Rule>,        rel_scalar_matrix<Rule>, rel_matrix_scalar<Rule>,
            rel_matrix_vector<Rule>, rel_vector_matrix<Rule>, rel_same_shape<Rule>,
            rel_column_row<Rule>,    rel_row_column<Rule>,    max_string_cols};
}

// The kernel tables must stay above the families, because family_of reads max_string_cols while a
// family is being initialised.
const ops::RelationalKernels doteq_kernels = kernels_of<cmp::EqRule>(SHORT_STRING_COLS);
// The orderings carry 0 as their string limit, so family_of passes false as the last argument of
// relational_family; for equality the limit of 9 makes it true.
const ops::RelationalKernels dotlt_kernels = kernels_of<cmp::LtRule>(0);
const ops::RelationalKernels dotlte_kernels = kernels_of<cmp::LteRule>(0);
const ops::RelationalKernels dotgt_kernels = kernels_of<cmp::GtRule>(0);
const ops::RelationalKernels dotgte_kernels = kernels_of<cmp::GteRule>(0);

// The sparse hand-off, once the driver has refused empty sparse operands and
// the types no sparse form takes. The ordered comparisons give a SCALAR
// facing a sparse operand its 1 x 1 matrix first.
template <int (*SD)(ValueDescriptor*, ValueDescriptor*),
          int (*DS)(ValueDescriptor*, ValueDescriptor*),
          int (*SS)(ValueDescriptor*, ValueDescriptor*), bool ScalarToMatrix>
int sparse_route(WorkspaceInfo*, ValueDescriptor* left, ValueDescriptor* right) {
    // At least one operand must be sparse. Two dense operands would end up in DS, since the last
    // line looks at the left type only.
    const bool ls = type_code(left) == SPARSEMAT, rs = type_code(right) == SPARSEMAT;
    if (ScalarToMatrix) {
        // With two sparse operands this picks the right one, which is why the next condition
        // excludes that case before it looks at the type.
        ValueDescriptor* dense = ls ? right : left;
        // The conversion changes the operand in place. If it fails, its code is returned and no
        // sparse form is called.
        if (!(ls && rs) && type_code(dense) == SCALAR)
            if (int rc = value_scalar_to_matrix(dense)) return rc;
    }
    // The pair of sparse operands has to be tested first, because the line below would send it to
    // SD.
    if (ls && rs) return SS(left, right);
    return ls ? SD(left, right) : DS(left, right);
}

// Fits dotlt_array, which takes no workspace, to the BinaryForm signature that the family stores.
// The family refers to this route and dotlt_array refers to the family; that works because the
// family is read only when a call is made.
int dotlt_array_route(WorkspaceInfo*, ValueDescriptor* l, ValueDescriptor* r) {
    return dotlt_array(l, r);
}
// The same adapter for the strict greater-than form.
int dotgt_array_route(WorkspaceInfo*, ValueDescriptor* l, ValueDescriptor* r) {
    return dotgt_array(l, r);
}

// The ordered comparisons refuse a right that no sparse form takes beside a
// sparse left as a type mismatch, also when the sparse variable holds no
// matrix yet, as their sparse-result forms do.
constexpr ops::ElementwiseFamily family_of(const ops::RelationalKernels* k,
                                           ops::BinaryForm array_form, ops::BinaryForm sparse_form,
                                           bool ordered) {
    // Strings are switched on by the kernel table itself: a limit above 0 gives true, so the limit
    // and the switch cannot disagree.
    ops::ElementwiseFamily f =
        ops::relational_family(k, array_form, sparse_form, k->max_string_cols > 0);
    // Set after construction because relational_family is given no argument for it.
    f.sparse_types_before_empty = ordered;
    return f;
}

// Equality passes false for ScalarToMatrix, so a SCALAR reaches the sparse forms as it is.
const ops::ElementwiseFamily doteq_family = family_of(
    &doteq_kernels, doteq_array,
    sparse_route<doteq_sparse_dense, doteq_dense_sparse, doteq_sparse_sparse, false>, false);
// The array form is the adapter, since dotlt_array lacks the workspace parameter. The two true
// values turn on the 1 x 1 conversion and the type check ahead of the empty check.
const ops::ElementwiseFamily dotlt_family = family_of(
    &dotlt_kernels, dotlt_array_route,
    sparse_route<dotlt_sparse_dense, dotlt_dense_sparse, dotlt_sparse_sparse, true>, true);
// dotlte_array already takes a workspace, so it is stored without an adapter.
const ops::ElementwiseFamily dotlte_family = family_of(
    &dotlte_kernels, dotlte_array,
    sparse_route<dotlte_sparse_dense, dotlte_dense_sparse, dotlte_sparse_sparse, true>, true);
const ops::ElementwiseFamily dotgt_family = family_of(
    &dotgt_kernels, dotgt_array_route,
    sparse_route<dotgt_sparse_dense, dotgt_dense_sparse, dotgt_sparse_sparse, true>, true);
const ops::ElementwiseFamily dotgte_family = family_of(
    &dotgte_kernels, dotgte_array,
    sparse_route<dotgte_sparse_dense, dotgte_dense_sparse, dotgte_sparse_sparse, true>, true);

} // namespace

// The N-dimensional forms. The strict orderings read no setting, so they
// take no workspace.
int doteq_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    // On success left holds the result, and the owned blocks of both operands have been freed or
    // reused. On an error both operands are as before, because the conformity checks and the
    // allocation come ahead of the first write. The dataframe text conversion of op_doteq does not
    // happen on this path.
    return ops::array_elementwise(doteq_family, ws, left, right);
}
int dotlte_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return ops::array_elementwise(dotlte_family, ws, left, right);
}
int dotgte_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return ops::array_elementwise(dotgte_family, ws, left, right);
}
// The null workspace travels through the driver to Rule::ctx in each kernel, so LtRule must not
// come to depend on a workspace setting while this form passes none.
int dotlt_array(ValueDescriptor* left, ValueDescriptor* right) {
    return ops::array_elementwise(dotlt_family, nullptr, left, right);
}
// GtRule receives a null workspace in the same way.
int dotgt_array(ValueDescriptor* left, ValueDescriptor* right) {
    return ops::array_elementwise(dotgt_family, nullptr, left, right);
}

// In each relation a string facing a dataframe becomes the keys (or dates) of
// the dataframe's first column, so that category cells compare with texts; a
// text that is no label becomes a key that no cell holds. Where that does not
// apply the operands compare as they are.
int op_doteq(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    // Has to run before the driver: the conversion needs the dataframe's metadata, and the
    // comparison drivers drop it.
    check_dataframe_string_operands(ws, left, right);
    return ops::relational_driver(doteq_family, ws, left, right);
}
// Both operands may be rewritten here, so the driver must be given the same descriptors
// afterwards.
int op_dotlt(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    check_dataframe_string_operands(ws, left, right);
    return ops::relational_driver(dotlt_family, ws, left, right);
}
int op_dotlte(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    check_dataframe_string_operands(ws, left, right);
    return ops::relational_driver(dotlte_family, ws, left, right);
}
// Greater-than has its own family and is not less-than with the operands exchanged, so left stays
// the slot that receives the result.
int op_dotgt(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    check_dataframe_string_operands(ws, left, right);
    return ops::relational_driver(dotgt_family, ws, left, right);
}
int op_dotgte(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    check_dataframe_string_operands(ws, left, right);
    return ops::relational_driver(dotgte_family, ws, left, right);
}

// ---- Named kernels ----

void doteq_kernel_scalar_matrix(const WorkspaceInfo* ws, double* out, const double* one,
                                const double* many, int64_t n, int64_t oi, int64_t mi) {
    // The named kernels give other source files access to the templates above, which have internal
    // linkage. They run the same code as the family's table and check neither sizes nor types; out
    // must have room for n doubles.
    rel_scalar_matrix<cmp::EqRule>(ws, out, one, many, n, oi, mi);
}
void doteq_kernel_matrix_scalar(const WorkspaceInfo* ws, double* out, const double* many,
                                const double* one, int64_t n, int64_t mi, int64_t oi) {
    rel_matrix_scalar<cmp::EqRule>(ws, out, many, one, n, mi, oi);
}
void doteq_kernel_matrix_vector(const WorkspaceInfo* ws, double* out, const double* m,
                                const double* v, int64_t rows, int64_t cols, int row, int64_t mi,
                                int64_t vi) {
    // out receives rows * cols values whichever way the vector lies. A column v must hold rows
    // elements, a row v must hold cols.
    rel_matrix_vector<cmp::EqRule>(ws, out, m, v, rows, cols, row, mi, vi);
}
void doteq_kernel_vector_matrix(const WorkspaceInfo* ws, double* out, const double* v,
                                const double* m, int64_t rows, int64_t cols, int row, int64_t vi,
                                int64_t mi) {
    rel_vector_matrix<cmp::EqRule>(ws, out, v, m, rows, cols, row, vi, mi);
}
void doteq_kernel_same_shape(const WorkspaceInfo* ws, double* out, const double* l, const double* r,
                             int64_t n, int64_t li, int64_t ri) {
    // l and r are paired by position alone, so the caller must already have established that their
    // shapes agree.
    rel_same_shape<cmp::EqRule>(ws, out, l, r, n, li, ri);
}
void doteq_kernel_column_row(const WorkspaceInfo* ws, double* out, const double* column,
                             const double* row, int64_t column_len, int64_t row_len, int64_t li,
                             int64_t ri) {
    rel_column_row<cmp::EqRule>(ws, out, column, row, column_len, row_len, li, ri);
}
void doteq_kernel_row_column(const WorkspaceInfo* ws, double* out, const double* row,
                             const double* column, int64_t row_len, int64_t column_len, int64_t li,
                             int64_t ri) {
    // row_len stands before column_len here, the reverse of the column-first kernel.
    rel_row_column<cmp::EqRule>(ws, out, row, column, row_len, column_len, li, ri);
}

// The named ordering kernels take no imaginary distances. The two zeros passed on declare both
// operands real, so complex input would be compared by its real parts only.
void dotlte_kernel_scalar_matrix(const WorkspaceInfo* ws, double* out, const double* one,
                                 const double* many, int64_t n) {
    rel_scalar_matrix<cmp::LteRule>(ws, out, one, many, n, 0, 0);
}
void dotlte_kernel_matrix_scalar(const WorkspaceInfo* ws, double* out, const double* many,
                                 const double* one, int64_t n) {
    rel_matrix_scalar<cmp::LteRule>(ws, out, many, one, n, 0, 0);
}
void dotlte_kernel_matrix_vector(const WorkspaceInfo* ws, double* out, const double* m,
                                 const double* v, int64_t rows, int64_t cols, int row) {
    // row keeps its meaning from the equality kernel: nonzero for a row vector, 0 for a column.
    rel_matrix_vector<cmp::LteRule>(ws, out, m, v, rows, cols, row, 0, 0);
}
void dotlte_kernel_vector_matrix(const WorkspaceInfo* ws, double* out, const double* v,
                                 const double* m, int64_t rows, int64_t cols, int row) {
    rel_vector_matrix<cmp::LteRule>(ws, out, v, m, rows, cols, row, 0, 0);
}
void dotlte_kernel_same_shape(const WorkspaceInfo* ws, double* out, const double* l,
                              const double* r, int64_t n) {
    rel_same_shape<cmp::LteRule>(ws, out, l, r, n, 0, 0);
}
void dotlte_kernel_column_row(const WorkspaceInfo* ws, double* out, const double* column,
                              const double* row, int64_t column_len, int64_t row_len) {
    // The result has column_len rows of row_len values, each the test of a column element on the
    // left against a row element on the right.
    rel_column_row<cmp::LteRule>(ws, out, column, row, column_len, row_len, 0, 0);
}
void dotlte_kernel_row_column(const WorkspaceInfo* ws, double* out, const double* row,
                              const double* column, int64_t row_len, int64_t column_len) {
    rel_row_column<cmp::LteRule>(ws, out, row, column, row_len, column_len, 0, 0);
}
void dotlt_kernel_matrix_vector(double* out, const double* m, const double* v, int64_t rows,
                                int64_t cols, int row) {
    // Calls the walk directly with an empty context in place of Rule::ctx, as there is no
    // workspace to build one from.
    cmp::DotWalk<cmp::LtRule>::matrix_vector({}, out, m, v, rows, cols, row, 0, 0);
}
void dotlt_kernel_vector_matrix(double* out, const double* v, const double* m, int64_t rows,
                                int64_t cols, int row) {
    // The vector is the left operand, so each result tests v .< m and not m .< v.
    cmp::DotWalk<cmp::LtRule>::vector_matrix({}, out, v, m, rows, cols, row, 0, 0);
}
void dotgte_kernel_matrix_vector(const WorkspaceInfo* ws, double* out, const double* m,
                                 const double* v, int64_t rows, int64_t cols, int row) {
    // Unlike the strict kernels above, this one takes the workspace, from which GteRule's context
    // is made.
    rel_matrix_vector<cmp::GteRule>(ws, out, m, v, rows, cols, row, 0, 0);
}
void dotgte_kernel_vector_matrix(const WorkspaceInfo* ws, double* out, const double* v,
                                 const double* m, int64_t rows, int64_t cols, int row) {
    rel_vector_matrix<cmp::GteRule>(ws, out, v, m, rows, cols, row, 0, 0);
}
