// The frame of the two-argument element functions (its matrix path) and
// its member "%", the remainder of two operands rounded to integers.
#include <cmath>
#include <cstdlib>

#include "df_metadata.h"
#include "errors.h"
#include "ops/ops_common.h"

namespace {

// A SCALAR becomes its 1 x 1 matrix, a STRING the character element of its
// first 8 bytes; 0 for a MAT then, 30 or 165 otherwise.
int as_matrix(ValueDescriptor* v) {
    switch (type_code(v)) {
    case SCALAR:
        return value_scalar_to_matrix(v);
    case STRING:
        return value_string_to_char_matrix(v);
    case MAT:
        return v->data ? 0 : ERR_TYPE_OR_ARGS;
    default:
        return ERR_TYPE_OR_ARGS;
    }
}

double element_mod(const double* a, const double* b) {
    return mod_rounded(a, b);
}

const TwoArgMember modop_member{element_mod, true, false};

} // namespace

double mod_rounded(const double* a, const double* b) {
    const double r = std::fmod(std::floor(*a + 0.5), std::floor(*b + 0.5));
    return std::floor(r + 0.5);
}

int two_arg_matrix_path(const TwoArgMember& member, WorkspaceInfo* ws, ExecContext* ctx,
                        ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    ValueDescriptor* first = &stack[top - 1];
    ValueDescriptor* second = &stack[top];
    const bool by_parts = member.complex_first_by_parts && value_is_complex(first);

    BroadcastSteps s;
    s.loop_rows = first->rows > second->rows ? first->rows : second->rows;
    s.loop_cols = first->cols > second->cols ? first->cols : second->cols;
    const int64_t rows = s.loop_rows, cols = s.loop_cols;
    if (conform_elementwise(ws, ctx, first->rows, first->cols, second->rows, second->cols,
                            &s.left_row_adjust, &s.left_col_step, &s.right_row_adjust,
                            &s.right_col_step, &s.loop_rows, &s.loop_cols) != 0) {
        raise_error(ws, stack, holder, top, 0);
        return ERROR_ALREADY_POSTED;
    }
    const uint64_t elements = static_cast<uint64_t>(rows * cols);
    const uint64_t n = by_parts ? 2 * elements : elements;

    // An owned operand block of n words has the result's shape, so each of
    // its elements is read before the result of its position replaces it.
    // A complex operand of n words is taken only when its imaginary block
    // is written in step with its real one, as a complex first one is.
    auto reusable = [n](const ValueDescriptor* v, bool parts_written) {
        return value_owns_data(v) && v->count == n && v->data &&
               (!value_is_complex(v) || parts_written);
    };
    double* out;
    if (reusable(first, by_parts))
        out = static_cast<double*>(first->data);
    else if (member.reuse_second_block && reusable(second, false))
        out = static_cast<double*>(second->data);
    else if (!(out = static_cast<double*>(malloc((n ? n : 1) * sizeof(double)))))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);

    const double* p1 = static_cast<const double*>(first->data);
    const double* p2 = static_cast<const double*>(second->data);
    const double* i1 = p1 + first->rows * first->cols;
    double* iout = out + elements;
    int64_t a = 0, b = 0, k = 0;
    for (int64_t i = 0; i < s.loop_rows; ++i) {
        if (by_parts) {
            for (int64_t j = 0; j < s.loop_cols; ++j, ++k) {
                const double re = member.element(&p1[a], &p2[b]);
                iout[k] = member.element(&i1[a], &p2[b]);
                out[k] = re;
                a += s.left_col_step;
                b += s.right_col_step;
            }
        } else {
            for (int64_t j = 0; j < s.loop_cols; ++j, ++k) {
                out[k] = member.element(&p1[a], &p2[b]);
                a += s.left_col_step;
                b += s.right_col_step;
            }
        }
        a += s.left_row_adjust;
        b += s.right_row_adjust;
    }

    // The result is a plain matrix: a dataframe's columns no longer
    // describe it once the shape may have changed.
    value_drop_metadata(ws, first);
    value_drop_metadata(ws, second);
    if (second->data != out) value_release(ws, second);
    if (first->data != out) value_release(ws, first);
    uint32_t kept = first->type & ~(tw::TYPE_MASK | tw::NOT_OWNED | tw::EMPTY | tw::DATAFRAME);
    if (!by_parts) kept &= ~tw::COMPLEX;
    first->type = kept | MAT;
    first->data = out;
    first->count = n;
    first->rows = rows;
    first->cols = cols;
    return top - 1;
}

int op_modop(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
             int top) {
    if (top - 1 <= ops::stack_floor(stack))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* first = &stack[top - 1];
    ValueDescriptor* second = &stack[top];
    if (int rc = as_matrix(first)) return raise_error(ws, stack, holder, top, rc);
    if (int rc = as_matrix(second)) return raise_error(ws, stack, holder, top, rc);
    if (first->type & tw::TARGET)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    return two_arg_matrix_path(modop_member, ws, ctx, stack, holder, top);
}
