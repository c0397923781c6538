// The whole-matrix comparisons "==", "/=", "<", "<=", ">" and ">=": one
// SCALAR answer, 1.0 when the relation holds for every pair that the shapes
// bring together, found at the first failing pair.
#include <cmath>
#include <cstdlib>
#include <new>

#include "ops/array_plan.h"
#include "ops/compare_rules.h"
#include "df_convert.h"
#include "df_metadata.h"
#include "ops/ops_common.h"

namespace {

template <class Rule>
double all_scalar_matrix(const WorkspaceInfo* ws, const double* one, const double* many, int64_t n,
                         int64_t oi, int64_t mi) {
    return cmp::WholeWalk<Rule>::scalar_matrix(Rule::ctx(ws, true), nullptr, one, many, n, oi, mi);
}
template <class Rule>
double all_matrix_scalar(const WorkspaceInfo* ws, const double* many, const double* one, int64_t n,
                         int64_t mi, int64_t oi) {
    return cmp::WholeWalk<Rule>::matrix_scalar(Rule::ctx(ws, true), nullptr, many, one, n, mi, oi);
}
template <class Rule>
double all_matrix_vector(const WorkspaceInfo* ws, const double* m, const double* v, int64_t rows,
                         int64_t cols, int row, int64_t mi, int64_t vi) {
    return cmp::WholeWalk<Rule>::matrix_vector(Rule::ctx(ws, true), nullptr, m, v, rows, cols, row,
                                               mi, vi);
}
template <class Rule>
double all_vector_matrix(const WorkspaceInfo* ws, const double* v, const double* m, int64_t rows,
                         int64_t cols, int row, int64_t vi, int64_t mi) {
    return cmp::WholeWalk<Rule>::vector_matrix(Rule::ctx(ws, true), nullptr, v, m, rows, cols, row,
                                               vi, mi);
}
template <class Rule>
double all_same_shape(const WorkspaceInfo* ws, const double* l, const double* r, int64_t n,
                      int64_t li, int64_t ri) {
    return cmp::WholeWalk<Rule>::same_shape(Rule::ctx(ws, true), nullptr, l, r, n, li, ri);
}
template <class Rule>
double all_column_row(const WorkspaceInfo* ws, const double* column, const double* row,
                      int64_t column_len, int64_t row_len, int64_t li, int64_t ri) {
    return cmp::WholeWalk<Rule>::column_row(Rule::ctx(ws, true), nullptr, column, row, column_len,
                                            row_len, li, ri);
}
template <class Rule>
double all_row_column(const WorkspaceInfo* ws, const double* row, const double* column,
                      int64_t row_len, int64_t column_len, int64_t li, int64_t ri) {
    return cmp::WholeWalk<Rule>::row_column(Rule::ctx(ws, true), nullptr, row, column, row_len,
                                            column_len, li, ri);
}

// Two inline SCALARs, each relation in its own way with a missing pair.
double eq_scalars(const WorkspaceInfo* ws, double a, double b) {
    const uint64_t ua = cmp::bits(a), ub = cmp::bits(b);
    if (cmp::nan_class(ua) && cmp::nan_class(ub)) return std::trunc(ws->missing_equal_result);
    return cmp::same_number(ua, ub) ? 1.0 : 0.0;
}
double ne_scalars(const WorkspaceInfo* ws, double a, double b) {
    const uint64_t ua = cmp::bits(a), ub = cmp::bits(b);
    if (cmp::nan_class(ua) && cmp::nan_class(ub))
        return static_cast<double>(static_cast<int32_t>(ws->missing_unequal_value));
    return cmp::same_number(ua, ub) ? 0.0 : 1.0;
}
template <class Rule> double ordered_scalars(const WorkspaceInfo* ws, double a, double b) {
    // The setting itself stands for a missing pair, as in the dot forms.
    return Rule::template test<false, false>(Rule::ctx(ws, false), a, 0.0, b, 0.0);
}

struct WholeFamily {
    double (*scalars)(const WorkspaceInfo*, double, double);
    double (*scalar_matrix)(const WorkspaceInfo*, const double*, const double*, int64_t, int64_t,
                            int64_t);
    double (*matrix_scalar)(const WorkspaceInfo*, const double*, const double*, int64_t, int64_t,
                            int64_t);
    double (*matrix_vector)(const WorkspaceInfo*, const double*, const double*, int64_t, int64_t,
                            int, int64_t, int64_t);
    double (*vector_matrix)(const WorkspaceInfo*, const double*, const double*, int64_t, int64_t,
                            int, int64_t, int64_t);
    double (*same_shape)(const WorkspaceInfo*, const double*, const double*, int64_t, int64_t,
                         int64_t);
    double (*column_row)(const WorkspaceInfo*, const double*, const double*, int64_t, int64_t,
                         int64_t, int64_t);
    double (*row_column)(const WorkspaceInfo*, const double*, const double*, int64_t, int64_t,
                         int64_t, int64_t);
    int (*array_form)(WorkspaceInfo*, ValueDescriptor*, ValueDescriptor*);
    int (*sparse_dense)(ValueDescriptor*, ValueDescriptor*);
    int (*dense_sparse)(ValueDescriptor*, ValueDescriptor*);
    int (*sparse_sparse)(ValueDescriptor*, ValueDescriptor*);
    bool short_strings;   // a STRING of at most 8 characters is its one-element matrix
    bool keep_left_flags; // the SCALAR result keeps the left's other type bits
    bool reads_imag;      // imaginary parts take part in the relation
};

template <class Rule>
constexpr WholeFamily family_of(double (*scalars)(const WorkspaceInfo*, double, double),
                                int (*array_form)(WorkspaceInfo*, ValueDescriptor*,
                                                  ValueDescriptor*),
                                int (*sd)(ValueDescriptor*, ValueDescriptor*),
                                int (*ds)(ValueDescriptor*, ValueDescriptor*),
                                int (*ss)(ValueDescriptor*, ValueDescriptor*), bool short_strings,
                                bool keep_left_flags, bool reads_imag) {
    return {scalars,
            all_scalar_matrix<Rule>,
            all_matrix_scalar<Rule>,
            all_matrix_vector<Rule>,
            all_vector_matrix<Rule>,
            all_same_shape<Rule>,
            all_column_row<Rule>,
            all_row_column<Rule>,
            array_form,
            sd,
            ds,
            ss,
            short_strings,
            keep_left_flags,
            reads_imag};
}

// The N-dimensional forms, defined with the drivers below.
int eq_array_route(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r);
int ne_array_route(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r);
int lt_array_route(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r);
int lte_array_route(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r);
int gt_array_route(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r);
int gte_array_route(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r);

const WholeFamily eq_family =
    family_of<cmp::EqRule>(eq_scalars, eq_array_route, eq_sparse_dense, eq_dense_sparse,
                           eq_sparse_sparse, true, false, true);
const WholeFamily ne_family =
    family_of<cmp::NeRule>(ne_scalars, ne_array_route, ne_sparse_dense, ne_dense_sparse,
                           ne_sparse_sparse, true, true, true);
const WholeFamily lt_family =
    family_of<cmp::LtRule>(ordered_scalars<cmp::LtRule>, lt_array_route, lt_sparse_dense,
                           lt_dense_sparse, lt_sparse_sparse, false, true, false);
const WholeFamily lte_family =
    family_of<cmp::LteRule>(ordered_scalars<cmp::LteRule>, lte_array_route, lte_sparse_dense,
                            lte_dense_sparse, lte_sparse_sparse, false, true, false);
const WholeFamily gt_family =
    family_of<cmp::GtRule>(ordered_scalars<cmp::GtRule>, gt_array_route, gt_sparse_dense,
                           gt_dense_sparse, gt_sparse_sparse, false, true, false);
const WholeFamily gte_family =
    family_of<cmp::GteRule>(ordered_scalars<cmp::GteRule>, gte_array_route, gte_sparse_dense,
                            gte_dense_sparse, gte_sparse_sparse, false, true, false);

// A dense operand as the kernels see it; a SCALAR is real over its inline word.
struct Operand {
    const double* data;
    int64_t rows, cols, n, imag;
};

Operand operand_of(const ValueDescriptor* v) {
    if (type_code(v) == SCALAR) return {&v->inl.d, 1, 1, 1, 0};
    const int64_t n = v->rows * v->cols;
    return {static_cast<const double*>(v->data), v->rows, v->cols, n, value_is_complex(v) ? n : 0};
}

int short_string(const WholeFamily& f, ValueDescriptor* v) {
    if (!f.short_strings || v->cols > 9) return ERR_TYPE_MISMATCH;
    return value_string_to_char_matrix(v);
}

// The left takes the answer as an inline SCALAR owning nothing.
void finish_scalar(ValueDescriptor* left, uint32_t type, double answer) {
    left->inl.d = answer;
    left->type = type;
}

int whole_driver(const WholeFamily& f, WorkspaceInfo* ws, ValueDescriptor* left,
                 ValueDescriptor* right) {
    // As in the element-wise comparisons: a string facing a dataframe is
    // compared as the keys of its first column.
    check_dataframe_string_operands(ws, left, right);
    value_drop_metadata(ws, left);
    value_drop_metadata(ws, right);

    const bool left_scalar = type_code(left) == SCALAR;
    if (left_scalar) {
        if (type_code(right) == SCALAR) {
            left->inl.d = f.scalars(ws, left->inl.d, right->inl.d);
            return 0;
        }
    } else {
        if (left->type & tw::TARGET) return ERR_BAD_EXPRESSION;
        switch (type_code(left)) {
        case MAT:
            break;
        case ARRAY:
            return f.array_form(ws, left, right);
        case SPARSEMAT:
            if (left->type & tw::EMPTY) return ERR_NOT_INITIALIZED;
            switch (type_code(right)) {
            case SCALAR:
                if (int rc = value_scalar_to_matrix(right)) return rc;
                return f.sparse_dense(left, right);
            case MAT:
                return f.sparse_dense(left, right);
            case SPARSEMAT:
                if (right->type & tw::EMPTY) return ERR_NOT_INITIALIZED;
                return f.sparse_sparse(left, right);
            default:
                return ERR_TYPE_MISMATCH;
            }
        case STRING:
            if (int rc = short_string(f, left)) return rc;
            break;
        default:
            return ERR_TYPE_MISMATCH;
        }
    }

    switch (type_code(right)) {
    case SCALAR:
    case MAT:
        break;
    case ARRAY:
        return f.array_form(ws, left, right);
    case SPARSEMAT:
        if (right->type & tw::EMPTY) return ERR_NOT_INITIALIZED;
        if (left_scalar)
            if (int rc = value_scalar_to_matrix(left)) return rc;
        return f.dense_sparse(left, right);
    case STRING:
        if (int rc = short_string(f, right)) return rc;
        break;
    default:
        return ERR_TYPE_MISMATCH;
    }

    const Operand l = operand_of(left);
    const Operand r = operand_of(right);
    ElementwiseShape shape;
    int row_flag = 0;
    if (int rc = choose_elementwise_shape(l.rows, l.cols, r.rows, r.cols, &shape, &row_flag))
        return rc;

    double answer = 1.0;
    switch (shape) {
    case SHAPE_SCALAR_MATRIX:
        answer = f.scalar_matrix(ws, l.data, r.data, r.n, l.imag, r.imag);
        break;
    case SHAPE_MATRIX_SCALAR:
        answer = f.matrix_scalar(ws, l.data, r.data, l.n, l.imag, r.imag);
        break;
    case SHAPE_MATRIX_VECTOR:
        answer = f.matrix_vector(ws, l.data, r.data, l.rows, l.cols, row_flag, l.imag, r.imag);
        break;
    case SHAPE_VECTOR_MATRIX:
        answer = f.vector_matrix(ws, l.data, r.data, r.rows, r.cols, row_flag, l.imag, r.imag);
        break;
    case SHAPE_SAME_SHAPE:
        answer = f.same_shape(ws, l.data, r.data, l.n, l.imag, r.imag);
        break;
    case SHAPE_COLUMN_ROW:
        answer = f.column_row(ws, l.data, r.data, l.rows, r.cols, l.imag, r.imag);
        break;
    case SHAPE_ROW_COLUMN:
        answer = f.row_column(ws, l.data, r.data, l.cols, r.rows, l.imag, r.imag);
        break;
    }

    if (!left_scalar && value_owns_data(left)) free(left->data);
    if (type_code(right) != SCALAR && value_owns_data(right)) free(right->data);
    const uint32_t type = f.keep_left_flags
                              ? (left->type & ~(tw::NOT_OWNED | tw::TYPE_MASK)) | tw::SCALAR_WORD
                              : tw::SCALAR_WORD;
    finish_scalar(left, type, answer);
    return 0;
}

// An N-dimensional pair: the orders conform as in the element-wise forms,
// and the slices are judged in storage order until one fails. Nothing is
// allocated; on an error both slots are as they were.
int whole_array(const WholeFamily& f, WorkspaceInfo* ws, ValueDescriptor* left,
                ValueDescriptor* right) {
    ops::NdOperand l, r;
    if (int rc = ops::nd_operand(left, &l)) return rc;
    if (int rc = ops::nd_operand(right, &r)) return rc;

    const bool left_scalar = type_code(left) == SCALAR;
    double answer = 1.0;
    // An inline SCALAR against a 1-D array of the one order 1.0 is a
    // single pair; under "==" and "/=" only when the array is real.
    const auto single = [&f](const ops::NdOperand& a) {
        return !a.one && a.d == 1 && a.orders[0] == 1.0 && (!f.reads_imag || !a.complex);
    };
    if ((left_scalar && single(r)) || (type_code(right) == SCALAR && single(l))) {
        answer = f.scalars(ws, l.data[0], r.data[0]);
    } else {
        ops::NdPlan p;
        if (int rc = ops::nd_plan(l, r, &p)) return rc;
        for (int64_t s = 0; s < p.slices && answer != 0.0; ++s) {
            const double* a = l.data + s * p.left_step;
            const double* b = r.data + s * p.right_step;
            switch (p.shape) {
            case SHAPE_SCALAR_MATRIX:
                answer = f.scalar_matrix(ws, a, b, p.a, l.imag, r.imag);
                break;
            case SHAPE_MATRIX_SCALAR:
                answer = f.matrix_scalar(ws, a, b, p.a, l.imag, r.imag);
                break;
            case SHAPE_MATRIX_VECTOR:
                answer = f.matrix_vector(ws, a, b, p.a, p.b, p.row_flag, l.imag, r.imag);
                break;
            case SHAPE_VECTOR_MATRIX:
                answer = f.vector_matrix(ws, a, b, p.a, p.b, p.row_flag, l.imag, r.imag);
                break;
            case SHAPE_SAME_SHAPE:
                answer = f.same_shape(ws, a, b, p.a, l.imag, r.imag);
                break;
            case SHAPE_COLUMN_ROW:
                answer = f.column_row(ws, a, b, p.a, p.b, l.imag, r.imag);
                break;
            case SHAPE_ROW_COLUMN:
                answer = f.row_column(ws, a, b, p.a, p.b, l.imag, r.imag);
                break;
            }
        }
    }

    if (type_code(right) != SCALAR && value_owns_data(right)) free(right->data);
    if (left_scalar) {
        left->inl.d = answer;
        return 0;
    }
    if (value_owns_data(left)) free(left->data);
    const uint32_t type = f.keep_left_flags
                              ? (left->type & ~(tw::NOT_OWNED | tw::TYPE_MASK)) | tw::SCALAR_WORD
                              : tw::SCALAR_WORD;
    finish_scalar(left, type, answer);
    return 0;
}

int eq_array_route(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return whole_array(eq_family, ws, l, r);
}
int ne_array_route(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return whole_array(ne_family, ws, l, r);
}
int lt_array_route(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return whole_array(lt_family, ws, l, r);
}
int lte_array_route(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return whole_array(lte_family, ws, l, r);
}
int gt_array_route(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return whole_array(gt_family, ws, l, r);
}
int gte_array_route(WorkspaceInfo* ws, ValueDescriptor* l, ValueDescriptor* r) {
    return whole_array(gte_family, ws, l, r);
}

int run(const WholeFamily& f, WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    try {
        return whole_driver(f, ws, left, right);
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

} // namespace

int eq_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return whole_array(eq_family, ws, left, right);
}
int ne_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return whole_array(ne_family, ws, left, right);
}
int lt_array(ValueDescriptor* left, ValueDescriptor* right) {
    return whole_array(lt_family, nullptr, left, right);
}
int lte_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return whole_array(lte_family, ws, left, right);
}
int gt_array(ValueDescriptor* left, ValueDescriptor* right) {
    return whole_array(gt_family, nullptr, left, right);
}
int gte_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return whole_array(gte_family, ws, left, right);
}

int op_eq(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return run(eq_family, ws, left, right);
}
int op_ne(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return run(ne_family, ws, left, right);
}
int op_lt(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return run(lt_family, ws, left, right);
}
int op_lte(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return run(lte_family, ws, left, right);
}
int op_gt(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return run(gt_family, ws, left, right);
}
int op_gte(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return run(gte_family, ws, left, right);
}

// ---- Named kernels ----

#define ORVIK_DEFINE_WHOLE_KERNELS(name, Rule)                                                     \
    double name##_kernel_scalar_matrix(const WorkspaceInfo* ws, const double* one,                 \
                                       const double* many, int64_t n, int64_t oi, int64_t mi) {    \
        return all_scalar_matrix<Rule>(ws, one, many, n, oi, mi);                                  \
    }                                                                                              \
    double name##_kernel_matrix_scalar(const WorkspaceInfo* ws, const double* many,                \
                                       const double* one, int64_t n, int64_t mi, int64_t oi) {     \
        return all_matrix_scalar<Rule>(ws, many, one, n, mi, oi);                                  \
    }                                                                                              \
    double name##_kernel_matrix_vector(const WorkspaceInfo* ws, const double* m, const double* v,  \
                                       int64_t rows, int64_t cols, int row, int64_t mi,            \
                                       int64_t vi) {                                               \
        return all_matrix_vector<Rule>(ws, m, v, rows, cols, row, mi, vi);                         \
    }                                                                                              \
    double name##_kernel_vector_matrix(const WorkspaceInfo* ws, const double* v, const double* m,  \
                                       int64_t rows, int64_t cols, int row, int64_t vi,            \
                                       int64_t mi) {                                               \
        return all_vector_matrix<Rule>(ws, v, m, rows, cols, row, vi, mi);                         \
    }                                                                                              \
    double name##_kernel_same_shape(const WorkspaceInfo* ws, const double* l, const double* r,     \
                                    int64_t n, int64_t li, int64_t ri) {                           \
        return all_same_shape<Rule>(ws, l, r, n, li, ri);                                          \
    }                                                                                              \
    double name##_kernel_column_row(const WorkspaceInfo* ws, const double* column,                 \
                                    const double* row, int64_t column_len, int64_t row_len,        \
                                    int64_t li, int64_t ri) {                                      \
        return all_column_row<Rule>(ws, column, row, column_len, row_len, li, ri);                 \
    }                                                                                              \
    double name##_kernel_row_column(const WorkspaceInfo* ws, const double* row,                    \
                                    const double* column, int64_t row_len, int64_t column_len,     \
                                    int64_t li, int64_t ri) {                                      \
        return all_row_column<Rule>(ws, row, column, row_len, column_len, li, ri);                 \
    }

ORVIK_DEFINE_WHOLE_KERNELS(eq, cmp::EqRule)
ORVIK_DEFINE_WHOLE_KERNELS(ne, cmp::NeRule)

double lte_kernel_same_shape(const WorkspaceInfo* ws, const double* l, const double* r, int64_t n) {
    return all_same_shape<cmp::LteRule>(ws, l, r, n, 0, 0);
}
double lte_kernel_matrix_vector(const WorkspaceInfo* ws, const double* m, const double* v,
                                int64_t rows, int64_t cols, int row) {
    return all_matrix_vector<cmp::LteRule>(ws, m, v, rows, cols, row, 0, 0);
}
double lte_kernel_vector_matrix(const WorkspaceInfo* ws, const double* v, const double* m,
                                int64_t rows, int64_t cols, int row) {
    return all_vector_matrix<cmp::LteRule>(ws, v, m, rows, cols, row, 0, 0);
}
double lte_kernel_column_row(const WorkspaceInfo* ws, const double* column, const double* row,
                             int64_t column_len, int64_t row_len) {
    return all_column_row<cmp::LteRule>(ws, column, row, column_len, row_len, 0, 0);
}
double lte_kernel_row_column(const WorkspaceInfo* ws, const double* row, const double* column,
                             int64_t row_len, int64_t column_len) {
    return all_row_column<cmp::LteRule>(ws, row, column, row_len, column_len, 0, 0);
}
double lt_kernel_matrix_vector(const double* m, const double* v, int64_t rows, int64_t cols,
                               int row) {
    return cmp::WholeWalk<cmp::LtRule>::matrix_vector({}, nullptr, m, v, rows, cols, row, 0, 0);
}
double lt_kernel_vector_matrix(const double* v, const double* m, int64_t rows, int64_t cols,
                               int row) {
    return cmp::WholeWalk<cmp::LtRule>::vector_matrix({}, nullptr, v, m, rows, cols, row, 0, 0);
}
double gte_kernel_matrix_vector(const WorkspaceInfo* ws, const double* m, const double* v,
                                uint64_t rows, uint64_t cols, int row) {
    return all_matrix_vector<cmp::GteRule>(ws, m, v, int64_t(rows), int64_t(cols), row, 0, 0);
}
double gte_kernel_vector_matrix(const WorkspaceInfo* ws, const double* v, const double* m,
                                uint64_t rows, uint64_t cols, int row) {
    return all_vector_matrix<cmp::GteRule>(ws, v, m, int64_t(rows), int64_t(cols), row, 0, 0);
}
