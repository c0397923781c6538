// Operand views and slice plans of the N-dimensional operator forms.
#include "ops/array_plan.h"

#include <cmath>

#include "error_numbers.h"
#include "ndarray.h"

namespace ops {
namespace {

// Orders are stored as doubles. Truncation drops any fraction, so 3.9 counts as 3.
int64_t count_of(double order) {
    return static_cast<int64_t>(std::trunc(order));
}

enum SliceClass { ONE, VECTOR, FULL };

// The product is tested first, so a 1 x 1 slice is ONE and not VECTOR. An empty 0 x 1 slice is
// still VECTOR, and 0 x 5 is FULL.
SliceClass slice_class(int64_t rows, int64_t cols) {
    if (rows * cols == 1) return ONE;
    if (rows == 1 || cols == 1) return VECTOR;
    return FULL;
}

// Two slices of d >= 2 orders: the kernel and the result slice, one pass
// over the whole block when the slices agree.
int plan_slices(int64_t slices, int64_t r1, int64_t c1, int64_t r2, int64_t c2, NdPlan* p) {
    // The result slice starts as the left's shape. Only the branches in which the right operand
    // supplies rows or columns change it.
    int64_t rr = r1, rc = c1;
    p->slices = slices;
    p->left_step = r1 * c1;
    p->right_step = r2 * c2;
    const SliceClass lk = slice_class(r1, c1), rk = slice_class(r2, c2);
    // Equality is tested before the classes, so two 1 x 1 slices or two equal rows end here too.
    // Three slices of 2 x 4 become one call over a = 24 elements, and with slices reset to 1 the
    // steps are never multiplied by more than 0.
    if (r1 == r2 && c1 == c2) {
        p->shape = SHAPE_SAME_SHAPE;
        p->a = slices * r1 * c1;
        p->slices = 1;
    } else if (lk == ONE) {
        p->shape = SHAPE_SCALAR_MATRIX;
        p->a = r2 * c2;
        rr = r2;
        rc = c2;
    } else if (rk == ONE) {
        p->shape = SHAPE_MATRIX_SCALAR;
        p->a = r1 * c1;
    } else if (lk == VECTOR && rk == VECTOR) {
        // A 1 x 4 row against a 3 x 1 column gives a = 4, b = 3 and a 3 x 4 result, whose column
        // count is already in rc.
        if (r1 == 1 && c2 == 1) {
            p->shape = SHAPE_ROW_COLUMN;
            p->a = c1;
            p->b = r2;
            rr = r2;
        } else if (c1 == 1 && r2 == 1) {
            p->shape = SHAPE_COLUMN_ROW;
            p->a = r1;
            p->b = c2;
            rc = c2;
        } else {
            // What remains is two rows or two columns of unequal length.
            return ERR_INCOMPATIBLE_DIMENSIONS;
        }
    } else if (lk == VECTOR) { // right full
        // A FULL slice never has an order of 1, so one of the two inequalities holds for certain
        // and the other decides. 1 x 4 against 3 x 4 passes on its columns; 1 x 3 against 3 x 4
        // fails.
        if (r1 != r2 && c1 != c2) return ERR_INCOMPATIBLE_DIMENSIONS;
        p->shape = SHAPE_VECTOR_MATRIX;
        p->row_flag = r1 == 1;
        p->a = r2;
        p->b = c2;
        rr = r2;
        rc = c2;
    } else if (rk == VECTOR) { // left full
        if (r1 != r2 && c1 != c2) return ERR_INCOMPATIBLE_DIMENSIONS;
        p->shape = SHAPE_MATRIX_VECTOR;
        p->row_flag = r2 == 1;
        p->a = r1;
        p->b = c1;
    } else {
        return ERR_INCOMPATIBLE_DIMENSIONS;
    }
    // The total uses the parameter slices, because p->slices may have been reset to 1 above.
    p->out_step = rr * rc;
    p->n = slices * rr * rc;
    p->orders.push_back(static_cast<double>(rr));
    p->orders.push_back(static_cast<double>(rc));
    return 0;
}

// A two-dimensional operand beside a one-dimensional one, which counts as a
// row; matrix_left says on which side of the operator the matrix stands.
int plan_matrix_and_row(const NdOperand& m, const NdOperand& row, bool matrix_left, NdPlan* p) {
    const int64_t rows = count_of(m.orders[0]), cols = count_of(m.orders[1]);
    const int64_t n = count_of(row.orders[0]);
    int64_t rc = cols;
    // Tested before cols == 1, so a 3 x 1 matrix beside a single element takes the one-many kernel
    // and keeps the orders (3, 1).
    if (n == 1) {
        p->shape = matrix_left ? SHAPE_MATRIX_SCALAR : SHAPE_SCALAR_MATRIX;
        p->a = rows * cols;
    } else if (cols == 1) {
        // A column against the row: the table of every pair.
        p->shape = matrix_left ? SHAPE_COLUMN_ROW : SHAPE_ROW_COLUMN;
        // The outer kernels take the left length first. A column of 3 and a row of 4 give (3, 4)
        // with the column on the left and (4, 3) with it on the right; the result is 3 x 4 both
        // ways.
        p->a = matrix_left ? rows : n;
        p->b = matrix_left ? n : rows;
        rc = n;
    } else if (cols == n) {
        p->shape = matrix_left ? SHAPE_MATRIX_VECTOR : SHAPE_VECTOR_MATRIX;
        p->row_flag = 1;
        p->a = rows;
        p->b = cols;
    } else {
        return ERR_INCOMPATIBLE_DIMENSIONS;
    }
    p->n = rows * rc;
    p->orders = {static_cast<double>(rows), static_cast<double>(rc)};
    return 0;
}

} // namespace

// Only the fields that differ from NdOperand's defaults are written, so o must be freshly
// constructed.
int nd_operand(const ValueDescriptor* v, NdOperand* o) {
    switch (type_code(v)) {
    case SCALAR:
        o->one = true;
        // The view points into the descriptor itself, so the inline value must not be overwritten
        // while o is in use.
        o->data = &v->inl.d;
        o->n = 1;
        return 0;
    case MAT:
        o->complex = value_is_complex(v);
        o->data = static_cast<const double*>(v->data);
        o->n = v->rows * v->cols;
        o->imag = o->complex ? o->n : 0;
        if (o->n == 1) {
            o->one = true;
            return 0;
        }
        if (v->rows == 1) {
            o->d = 1;
            o->own_orders[0] = static_cast<double>(v->cols);
        } else {
            o->d = 2;
            o->own_orders[0] = static_cast<double>(v->rows);
            o->own_orders[1] = static_cast<double>(v->cols);
        }
        // This pointer leads into the same struct. A copied NdOperand would still refer to the
        // orders of its source.
        o->orders = o->own_orders;
        return 0;
    case ARRAY:
        // An ARRAY never sets one, even with a single element, because its orders take part in the
        // planning. The descriptor's rows field holds the number of dimensions.
        o->complex = value_is_complex(v);
        o->d = v->rows;
        o->orders = static_cast<const double*>(v->data);
        o->data = array_elements(v);
        o->n = static_cast<int64_t>(array_element_count(v));
        o->imag = o->complex ? o->n : 0;
        return 0;
    default:
        return ERR_TYPE_MISMATCH;
    }
}

bool nd_single_order(const NdOperand& a) {
    // The test of one comes first because such a view has no orders to read.
    return !a.one && !a.complex && a.d == 1 && a.orders[0] == 1.0;
}

int nd_plan(const NdOperand& l, const NdOperand& r, NdPlan* p) {
    *p = NdPlan{};
    if (l.one || r.one) {
        const NdOperand& many = l.one ? r : l;
        p->shape = l.one ? SHAPE_SCALAR_MATRIX : SHAPE_MATRIX_SCALAR;
        p->a = p->n = many.n;
        p->orders.assign(many.orders, many.orders + many.d);
        return 0;
    }
    if (l.d == 1 && r.d == 1) {
        const int64_t u = count_of(l.orders[0]), v = count_of(r.orders[0]);
        if (u == v)
            p->shape = SHAPE_SAME_SHAPE;
        else if (v == 1)
            p->shape = SHAPE_MATRIX_SCALAR;
        else if (u == 1)
            p->shape = SHAPE_SCALAR_MATRIX;
        else
            return ERR_INCOMPATIBLE_DIMENSIONS;
        // Lengths 5 and 1 give 5, and 0 and 1 give 0: a single element stretches to an empty
        // partner as well.
        p->a = p->n = u == 1 ? v : u;
        p->orders.push_back(static_cast<double>(p->n));
        return 0;
    }
    if (l.d == r.d) {
        const int64_t d = l.d;
        int64_t slices = 1;
        // With two dimensions the loop is empty and one slice remains. Orders (5, 3, 4) and (5, 1,
        // 4) give 5 slices, steps 12 and 4, and 60 result elements.
        for (int64_t k = 0; k < d - 2; ++k) {
            if (!(l.orders[k] == r.orders[k])) return ERR_INCOMPATIBLE_DIMENSIONS;
            slices *= count_of(l.orders[k]);
        }
        // Must come before plan_slices, which appends the last two orders to this list.
        p->orders.assign(l.orders, l.orders + (d - 2));
        return plan_slices(slices, count_of(l.orders[d - 2]), count_of(l.orders[d - 1]),
                           count_of(r.orders[d - 2]), count_of(r.orders[d - 1]), p);
    }
    // The matrix is passed first in both calls; the flag restores its side, which matters for
    // operators that do not commute.
    if (l.d == 2 && r.d == 1) return plan_matrix_and_row(l, r, true, p);
    if (l.d == 1 && r.d == 2) return plan_matrix_and_row(r, l, false, p);
    return ERR_INCOMPATIBLE_DIMENSIONS;
}

} // namespace ops
