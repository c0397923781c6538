// The element-wise logical operators ".and", ".or", ".xor" and ".eqv": each
// element is judged true or false, the pairs meet under the broadcasting of
// the dense element-wise families, and the result is a real 1.0/0.0 block
// of the broadcast shape (two SCALARs give a SCALAR).
//
// An element is false only when it is +0.0 or -0.0; infinities, every NaN
// and every missing value are true. Of a complex operand only the real
// parts are read, and the result is always real. Strings and sparse
// matrices have no logical meaning here and are refused with 71.

#include "ops/compare_rules.h"
#include "df_metadata.h"
#include "ops/ops_common.h"

namespace {

// One rule per operator, in the form the comparison walks take. The
// comparison with zero is unordered, so a NaN counts as true.
template <bool (*Table)(bool, bool)> struct TruthRule {
    static constexpr bool uses_imag = false;
    struct Ctx {};
    static Ctx ctx(const WorkspaceInfo*, bool) { return {}; }
    template <bool, bool> static double test(const Ctx&, double a, double, double b, double) {
        return Table(a != 0.0, b != 0.0) ? 1.0 : 0.0;
    }
};

inline bool and_table(bool a, bool b) {
    return a & b;
}
inline bool or_table(bool a, bool b) {
    return a | b;
}
inline bool xor_table(bool a, bool b) {
    return a != b;
}
inline bool eqv_table(bool a, bool b) {
    return a == b;
}

using AndRule = TruthRule<and_table>;
using OrRule = TruthRule<or_table>;
using XorRule = TruthRule<xor_table>;
using EqvRule = TruthRule<eqv_table>;

template <class Rule> double k_scalar(const WorkspaceInfo*, double a, double b) {
    return Rule::template test<false, false>({}, a, 0.0, b, 0.0);
}
template <class Rule>
void k_scalar_matrix(const WorkspaceInfo*, double* out, const double* one, const double* many,
                     int64_t n, int64_t, int64_t) {
    cmp::DotWalk<Rule>::scalar_matrix({}, out, one, many, n, 0, 0);
}
template <class Rule>
void k_matrix_scalar(const WorkspaceInfo*, double* out, const double* many, const double* one,
                     int64_t n, int64_t, int64_t) {
    cmp::DotWalk<Rule>::matrix_scalar({}, out, many, one, n, 0, 0);
}
template <class Rule>
void k_matrix_vector(const WorkspaceInfo*, double* out, const double* m, const double* v,
                     int64_t rows, int64_t cols, int row, int64_t, int64_t) {
    cmp::DotWalk<Rule>::matrix_vector({}, out, m, v, rows, cols, row, 0, 0);
}
template <class Rule>
void k_vector_matrix(const WorkspaceInfo*, double* out, const double* v, const double* m,
                     int64_t rows, int64_t cols, int row, int64_t, int64_t) {
    cmp::DotWalk<Rule>::vector_matrix({}, out, v, m, rows, cols, row, 0, 0);
}
template <class Rule>
void k_same_shape(const WorkspaceInfo*, double* out, const double* l, const double* r, int64_t n,
                  int64_t, int64_t) {
    cmp::DotWalk<Rule>::same_shape({}, out, l, r, n, 0, 0);
}
template <class Rule>
void k_column_row(const WorkspaceInfo*, double* out, const double* column, const double* row,
                  int64_t column_len, int64_t row_len, int64_t, int64_t) {
    cmp::DotWalk<Rule>::column_row({}, out, column, row, column_len, row_len, 0, 0);
}
template <class Rule>
void k_row_column(const WorkspaceInfo*, double* out, const double* row, const double* column,
                  int64_t row_len, int64_t column_len, int64_t, int64_t) {
    cmp::DotWalk<Rule>::row_column({}, out, row, column, row_len, column_len, 0, 0);
}

template <class Rule> constexpr ops::RelationalKernels kernels_of() {
    // No string takes part: the longest accepted is none.
    return {k_scalar<Rule>,        k_scalar_matrix<Rule>, k_matrix_scalar<Rule>,
            k_matrix_vector<Rule>, k_vector_matrix<Rule>, k_same_shape<Rule>,
            k_column_row<Rule>,    k_row_column<Rule>,    0};
}

const ops::RelationalKernels dotand_kernels = kernels_of<AndRule>();
const ops::RelationalKernels dotor_kernels = kernels_of<OrRule>();
const ops::RelationalKernels dotxor_kernels = kernels_of<XorRule>();
const ops::RelationalKernels doteqv_kernels = kernels_of<EqvRule>();

template <int (*Array)(ValueDescriptor*, ValueDescriptor*)>
int array_route(WorkspaceInfo*, ValueDescriptor* l, ValueDescriptor* r) {
    return Array(l, r);
}

// Never reached: sparse operands are refused before the common driver runs.
int no_sparse_form(WorkspaceInfo*, ValueDescriptor*, ValueDescriptor*) {
    return ERR_TYPE_MISMATCH;
}

constexpr ops::ElementwiseFamily family_of(const ops::RelationalKernels* k,
                                           ops::BinaryForm array_form) {
    return ops::relational_family(k, array_form, no_sparse_form, /*strings_as_numbers=*/false);
}

const ops::ElementwiseFamily dotand_family = family_of(&dotand_kernels, array_route<dotand_array>);
const ops::ElementwiseFamily dotor_family = family_of(&dotor_kernels, array_route<dotor_array>);
const ops::ElementwiseFamily dotxor_family = family_of(&dotxor_kernels, array_route<dotxor_array>);
const ops::ElementwiseFamily doteqv_family = family_of(&doteqv_kernels, array_route<doteqv_array>);

// Both operands lose their dataframe metadata first, so that no logical
// result is a dataframe. A sparse operand is refused here, after the
// assignment-target test of the left that the common driver makes first,
// and unless a left ARRAY hands the pair to the N-dimensional form.
int run(const ops::ElementwiseFamily& f, WorkspaceInfo* ws, ValueDescriptor* left,
        ValueDescriptor* right) {
    const uint32_t lt = type_code(left);
    const bool left_target = lt != SCALAR && (left->type & tw::TARGET);
    if (!left_target && lt != ARRAY && (lt == SPARSEMAT || type_code(right) == SPARSEMAT)) {
        value_drop_metadata(ws, left);
        value_drop_metadata(ws, right);
        return ERR_TYPE_MISMATCH;
    }
    return ops::relational_driver(f, ws, left, right);
}

} // namespace

// The N-dimensional forms; the truth tables read no setting.
int dotand_array(ValueDescriptor* left, ValueDescriptor* right) {
    return ops::array_elementwise(dotand_family, nullptr, left, right);
}
int dotor_array(ValueDescriptor* left, ValueDescriptor* right) {
    return ops::array_elementwise(dotor_family, nullptr, left, right);
}
int dotxor_array(ValueDescriptor* left, ValueDescriptor* right) {
    return ops::array_elementwise(dotxor_family, nullptr, left, right);
}
int doteqv_array(ValueDescriptor* left, ValueDescriptor* right) {
    return ops::array_elementwise(doteqv_family, nullptr, left, right);
}

int op_dotand(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return run(dotand_family, ws, left, right);
}
int op_dotor(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return run(dotor_family, ws, left, right);
}
int op_dotxor(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return run(dotxor_family, ws, left, right);
}
int op_doteqv(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return run(doteqv_family, ws, left, right);
}
