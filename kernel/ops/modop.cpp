// The frame of the two-argument element functions (its dispatch, scalar,
// matrix and N-dimensional paths) and its member "%", the remainder of two
// operands rounded to integers.
#include <cmath>
#include <cstdlib>

#include "df_metadata.h"
#include "errors.h"
#include "math_kernels.h"
#include "negligible_imag.h"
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
        // A MAT without a data block is refused like a wrong type, so what passes here always has
        // elements to point at.
        return v->data ? 0 : ERR_TYPE_OR_ARGS;
    default:
        return ERR_TYPE_OR_ARGS;
    }
}

// Adapts mod_rounded to the pointer signature that the frame calls through TwoArgMember.
double element_mod(const double* a, const double* b) {
    return mod_rounded(a, b);
}

// The initialisers are positional: two adjacent flags of the same kind would still compile if
// TwoArgMember's fields changed places, so reorder both together.
const TwoArgMember modop_member{element_mod, true, false};

// The member's value of one pair: 0, or the error number of a refused pair.
inline int element_value(const TwoArgMember& member, const double* a, const double* b,
                         double* out) {
    // A member with a checked function is judged by that alone; element is not called then. Either
    // way the operands are read before *out is stored, so out may point at one of them.
    if (member.checked) return member.checked(*a, *b, out);
    *out = member.element(a, b);
    return 0;
}

// Both operands made real for a reducing member: 0 or ERR_COMPLEX.
int reduce_operands(const TwoArgMember& member, ExecContext* ctx, ValueDescriptor* first,
                    ValueDescriptor* second) {
    // A member that does not reduce keeps its complex operands, and the paths below then read the
    // real block, which comes first in the data.
    if (!member.reduce_complex) return 0;
    // The first operand is tried before the second, so when the first is refused the second is
    // still untouched.
    if (!drop_negligible_imag_of(ctx, first) || !drop_negligible_imag_of(ctx, second))
        return ERR_COMPLEX;
    return 0;
}

// One broadcast block: the loop of the matrix path over a slice of each
// operand and of the result. 0, or the error number of the first refused
// pair (the elements before it already stored).
int broadcast_block(const TwoArgMember& member, const BroadcastSteps& s, const double* p1,
                    const double* p2, double* out) {
    // a and b walk the operands by the steps, while k counts straight through the result, which is
    // stored row by row without gaps.
    int64_t a = 0, b = 0, k = 0;
    for (int64_t i = 0; i < s.loop_rows; ++i) {
        for (int64_t j = 0; j < s.loop_cols; ++j, ++k) {
            // A refusal stops the block at once. When out is an operand's own block, that operand
            // is by then partly overwritten.
            if (int rc = element_value(member, &p1[a], &p2[b], &out[k])) return rc;
            a += s.left_col_step;
            b += s.right_col_step;
        }
        // The adjustment moves an operand to its next row or back to its start. With a 2 x 3 left
        // and a 1 x 3 right, a right column step of 1 and a row adjustment of -3 take b through 0,
        // 1, 2 and from 3 back to 0, so the one row serves both result rows.
        a += s.left_row_adjust;
        b += s.right_row_adjust;
    }
    return 0;
}

// The scalar path: the value of the two inline doubles replaces the first.
int scalar_path(const TwoArgMember& member, WorkspaceInfo* ws, ValueDescriptor* stack,
                tbbAddressHash* holder, int top) {
    // The value goes to a local first, so a refused pair leaves the first slot's number unchanged.
    double out;
    if (int rc = element_value(member, &stack[top - 1].inl.d, &stack[top].inl.d, &out))
        return raise_error(ws, stack, holder, top, rc);
    stack[top - 1].inl.d = out;
    return top - 1;
}

// Rows and columns that an array's last two dimensions give (1 x n for a
// one-dimensional one).
void array_shape(const double* dims, int64_t d, int64_t* rows, int64_t* cols) {
    *rows = d >= 2 ? truncate_to_int64(dims[d - 2]) : 1;
    *cols = truncate_to_int64(dims[d - 1]);
}

} // namespace

// The operands rounded half up exactly (round_half_up), so that a whole
// dividend from 2^52 on is taken as it is.
double mod_rounded(const double* a, const double* b) {
    // fmod keeps the dividend's sign: -7 and 3 give -1. Rounding comes before the division, so 5.5
    // and 3 become 6 and 3 and give 0, and a divisor of 0.4 becomes 0, for which fmod yields NaN.
    return round_half_up(std::fmod(round_half_up(*a), round_half_up(*b)));
}

// Both slots must already be matrices; the callers convert scalars and strings first. On success
// the result sits in the first slot, and top - 1 is returned.
int two_arg_matrix_path(const TwoArgMember& member, WorkspaceInfo* ws, ExecContext* ctx,
                        ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    ValueDescriptor* first = &stack[top - 1];
    ValueDescriptor* second = &stack[top];
    if (int rc = reduce_operands(member, ctx, first, second))
        return raise_error(ws, stack, holder, top, rc);
    // Tested after the reduction, because a first operand whose imaginary part was dropped there
    // must be handled as real.
    const bool by_parts = member.complex_first_by_parts && value_is_complex(first);

    BroadcastSteps s;
    s.loop_rows = first->rows > second->rows ? first->rows : second->rows;
    s.loop_cols = first->cols > second->cols ? first->cols : second->cols;
    // The result's shape is saved here because conform_elementwise gets the loop counts by address
    // and may change them; the loops use s, the result uses rows and cols.
    const int64_t rows = s.loop_rows, cols = s.loop_cols;
    if (conform_elementwise(ws, ctx, first->rows, first->cols, second->rows, second->cols,
                            &s.left_row_adjust, &s.left_col_step, &s.right_row_adjust,
                            &s.right_col_step, &s.loop_rows, &s.loop_cols) != 0) {
        // The message has been posted already, so raise_error gets 0 as its number and the fixed
        // code is returned in place of its value.
        raise_error(ws, stack, holder, top, 0);
        return ERROR_ALREADY_POSTED;
    }
    const uint64_t elements = static_cast<uint64_t>(rows * cols);
    // Counted in doubles: a 2 x 3 result has 6 elements, and takes 12 words when real and
    // imaginary parts are both kept.
    const uint64_t n = by_parts ? 2 * elements : elements;

    // An owned operand block of n words has the result's shape, so each of
    // its elements is read before the result of its position replaces it.
    // A complex operand of n words is taken only when its imaginary block
    // is written in step with its real one, as a complex first one is.
    auto reusable = [n](const ValueDescriptor* v, bool parts_written) {
        // The word count alone would not do: a complex 1 x 3 operand has 6 words, as many as a
        // real 2 x 3 result, but its elements do not line up with the result's positions. The
        // complex test rules that out.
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
    if (!by_parts) {
        if (int rc = broadcast_block(member, s, p1, p2, out)) {
            // Only a block allocated here is freed; an operand's block still belongs to its slot.
            if (out != first->data && out != second->data) free(out);
            return raise_error(ws, stack, holder, top, rc);
        }
    } else {
        // The operand's imaginary block starts after its own elements, the result's after the
        // result's. For a 1 x 3 first against a 2 x 3 second these offsets are 3 and 6.
        const double* i1 = p1 + first->rows * first->cols;
        double* iout = out + elements;
        int64_t a = 0, b = 0, k = 0;
        for (int64_t i = 0; i < s.loop_rows; ++i) {
            for (int64_t j = 0; j < s.loop_cols; ++j, ++k) {
                // The second operand's real element is used for both parts, and element is called
                // directly, without checked.
                const double re = member.element(&p1[a], &p2[b]);
                iout[k] = member.element(&i1[a], &p2[b]);
                out[k] = re;
                a += s.left_col_step;
                b += s.right_col_step;
            }
            a += s.left_row_adjust;
            b += s.right_row_adjust;
        }
    }

    // The result is a plain matrix: a dataframe's columns no longer
    // describe it once the shape may have changed.
    value_drop_metadata(ws, first);
    value_drop_metadata(ws, second);
    // The operands are released only now, since the loops read from them. A block that became the
    // result is skipped: it passes to the first slot even when it came from the second.
    if (second->data != out) value_release(ws, second);
    if (first->data != out) value_release(ws, first);
    // Clearing the NOT_OWNED bits makes the slot the owner of the result block, whichever way it
    // was obtained.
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
    // Both operands must lie above the frame's floor: with a floor of 4, a top of 5 is refused and
    // a top of 6 is accepted.
    if (top - 1 <= ops::stack_floor(stack))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* first = &stack[top - 1];
    ValueDescriptor* second = &stack[top];
    // There is no shortcut for two scalars here; they become 1 x 1 matrices as well. The
    // conversions precede the TARGET test, so a wrong type is reported first.
    if (int rc = as_matrix(first)) return raise_error(ws, stack, holder, top, rc);
    if (int rc = as_matrix(second)) return raise_error(ws, stack, holder, top, rc);
    if (first->type & tw::TARGET)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    return two_arg_matrix_path(modop_member, ws, ctx, stack, holder, top);
}

// An array's rows field holds its number of dimensions, and its data starts with that many sizes,
// followed by the elements. The last two dimensions broadcast like a matrix; the ones before them
// select slices.
int two_arg_array_path(const TwoArgMember& member, WorkspaceInfo* ws, ExecContext* ctx,
                       ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    ValueDescriptor* first = &stack[top - 1];
    ValueDescriptor* second = &stack[top];
    if (int rc = reduce_operands(member, ctx, first, second))
        return raise_error(ws, stack, holder, top, rc);
    const int64_t d1 = first->rows, d2 = second->rows;
    if (d1 < 1 || d2 < 1 || !first->data || !second->data)
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    const double* h1 = static_cast<const double*>(first->data);
    const double* h2 = static_cast<const double*>(second->data);

    int64_t d, slices = 1;
    if (d2 <= 2) {
        if (d1 > 2) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
        // With at most two dimensions on each side there is a single slice. Two one-dimensional
        // operands keep a one-dimensional result; any other pairing here gives two dimensions.
        d = d1 == 1 && d2 == 1 ? 1 : 2;
    } else {
        if (d1 != d2) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
        for (int64_t i = 0; i < d2 - 2; ++i) {
            // Leading sizes must be equal, with no broadcasting of a 1. Written as a negated
            // equality, the test refuses a NaN size too.
            if (!(h1[i] == h2[i]))
                return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
            slices *= truncate_to_int64(h1[i]);
        }
        d = d2;
    }
    int64_t r1, c1, r2, c2;
    array_shape(h1, d1, &r1, &c1);
    array_shape(h2, d2, &r2, &c2);
    // The operands' blocks must hold the elements their headers promise.
    const auto holds = [slices](const ValueDescriptor* v, int64_t r, int64_t c) {
        // The sign tests come before the casts to unsigned, and count is compared with rows first
        // so that the subtraction below cannot wrap around.
        return slices >= 0 && r >= 0 && c >= 0 && v->count >= static_cast<uint64_t>(v->rows) &&
               static_cast<uint64_t>(slices * r * c) <= v->count - static_cast<uint64_t>(v->rows);
    };
    if (!holds(first, r1, c1) || !holds(second, r2, c2))
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);

    BroadcastSteps s;
    s.loop_rows = r1 > r2 ? r1 : r2;
    s.loop_cols = c1 > c2 ? c1 : c2;
    const int64_t rows = s.loop_rows, cols = s.loop_cols;
    if (conform_elementwise(ws, ctx, r1, c1, r2, c2, &s.left_row_adjust, &s.left_col_step,
                            &s.right_row_adjust, &s.right_col_step, &s.loop_rows,
                            &s.loop_cols) != 0) {
        raise_error(ws, stack, holder, top, 0);
        return ERROR_ALREADY_POSTED;
    }
    const uint64_t per_slice = static_cast<uint64_t>(rows * cols);
    // Header and elements together: 2 x 3 x 4 x 5 with 2 x 3 x 1 x 5 has 6 slices of 20 elements
    // and 4 sizes, so 124 words.
    const uint64_t n = static_cast<uint64_t>(slices) * per_slice + static_cast<uint64_t>(d);

    // A real operand block of n words has the result's header and shape.
    auto reusable = [n](const ValueDescriptor* v) {
        return value_owns_data(v) && v->count == n && !value_is_complex(v);
    };
    double* out;
    if (reusable(first))
        out = static_cast<double*>(first->data);
    else if (member.reuse_second_block && reusable(second))
        out = static_cast<double*>(second->data);
    else if (!(out = static_cast<double*>(malloc(n * sizeof(double)))))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    // A reused block already has the right header. In a new one the leading sizes are copied and
    // the last two come from the broadcast; a one-dimensional result stores only its column count.
    if (out != first->data && out != second->data) {
        for (int64_t i = 0; i < d - 2; ++i) out[i] = h1[i];
        if (d >= 2) out[d - 2] = static_cast<double>(rows);
        out[d - 1] = static_cast<double>(cols);
    }

    const double* p1 = h1 + d1;
    const double* p2 = h2 + d2;
    for (int64_t slice = 0; slice < slices; ++slice) {
        // Each operand advances by its own slice size, not by the result's: in a 4 x 5 result, an
        // operand with 1 x 5 slices moves 5 elements while the output moves 20.
        if (int rc = broadcast_block(member, s, p1 + slice * r1 * c1, p2 + slice * r2 * c2,
                                     out + d + slice * static_cast<int64_t>(per_slice))) {
            if (out != first->data && out != second->data) free(out);
            return raise_error(ws, stack, holder, top, rc);
        }
    }

    if (second->data != out) value_release(ws, second);
    if (first->data != out) value_release(ws, first);
    first->type = (first->type & ~(tw::TYPE_MASK | tw::NOT_OWNED | tw::COMPLEX)) | ARRAY;
    first->data = out;
    first->count = n;
    // For an array this is the number of dimensions, which readers need to find where the header
    // ends.
    first->rows = d;
    return top - 1;
}

int two_arg_frame_a(const TwoArgMember& member, WorkspaceInfo* ws, ExecContext* ctx,
                    ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    if (top - 1 <= ops::stack_floor(stack))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* first = &stack[top - 1];
    ValueDescriptor* second = &stack[top];
    const uint32_t t1 = type_code(first), t2 = type_code(second);
    // Tested before any conversion, so a TARGET first operand gives this error whatever the second
    // one is. A scalar is exempt.
    if (t1 != SCALAR && (first->type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    bool arrays = false;
    int rc = 0;
    switch (t1) {
    case SCALAR:
        // Two scalars are computed in their slots, without allocating a block.
        if (t2 == SCALAR) return scalar_path(member, ws, stack, holder, top);
        if (t2 == ARRAY) {
            rc = value_scalar_to_array(first);
            arrays = true;
        } else if (t2 == MAT || t2 == STRING) {
            rc = value_scalar_to_matrix(first);
            if (!rc) rc = as_matrix(second);
        } else {
            rc = ERR_TYPE_OR_ARGS;
        }
        break;
    case STRING:
        rc = value_string_to_char_matrix(first);
        // The second operand is looked at only once the first has been converted, so running out
        // of memory on the first is reported ahead of an unsuitable second.
        if (!rc)
            rc = t2 == SCALAR || t2 == STRING || t2 == MAT ? as_matrix(second)
                                                           : ERR_INCOMPATIBLE_DIMENSIONS;
        break;
    case MAT:
        rc = t2 == SCALAR || t2 == STRING || t2 == MAT ? as_matrix(second) : ERR_TYPE_OR_ARGS;
        break;
    case ARRAY:
        // Only a scalar is lifted to an array; a matrix or string facing an array is refused.
        if (t2 == SCALAR)
            rc = value_scalar_to_array(second);
        else if (t2 != ARRAY)
            rc = ERR_INCOMPATIBLE_DIMENSIONS;
        arrays = true;
        break;
    default:
        rc = ERR_TYPE_OR_ARGS;
    }
    // All conversion errors meet here, before arrays is consulted, so neither path sees a
    // half-converted pair.
    if (rc) return raise_error(ws, stack, holder, top, rc);
    return arrays ? two_arg_array_path(member, ws, ctx, stack, holder, top)
                  : two_arg_matrix_path(member, ws, ctx, stack, holder, top);
}

// This form takes no arrays: as_matrix refuses them.
int two_arg_frame_b(const TwoArgMember& member, bool target_first, WorkspaceInfo* ws,
                    ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    if (top - 1 <= ops::stack_floor(stack))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* first = &stack[top - 1];
    ValueDescriptor* second = &stack[top];
    if (type_code(first) == SCALAR && type_code(second) == SCALAR)
        return scalar_path(member, ws, stack, holder, top);
    // target_first decides which error wins when the first operand is both a TARGET and of an
    // unsuitable type: true reports the bad expression, false lets as_matrix report the type. The
    // test after the conversions applies in both cases.
    if (target_first && (first->type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (int rc = as_matrix(first)) return raise_error(ws, stack, holder, top, rc);
    if (int rc = as_matrix(second)) return raise_error(ws, stack, holder, top, rc);
    if (first->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    return two_arg_matrix_path(member, ws, ctx, stack, holder, top);
}
