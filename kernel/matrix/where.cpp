// where(cond, a, b): element by element a where cond is unequal to 0.0 (NaN
// and missing values included) and b where it is zero, the three operands
// broadcast against one another by single rows and columns.
#include <cstdlib>
#include <initializer_list>

#include "construction.h"
#include "df_metadata.h"
#include "errors.h"

namespace {

// A read-only window on one argument. For a scalar, data points into the stack descriptor itself,
// so a view is valid only until its slot is released or overwritten.
struct Operand {
    const double* data;
    int64_t rows, cols;
    // A one-row (one-column) operand is read at row (column) 0.
    double at(int64_t i, int64_t j) const {
        // With a 1x3 operand, position (2, 1) reads index 0 * 3 + 1 = 1; with a 3x1 operand it
        // reads 2 * 1 + 0 = 2. An operand of the full shape is read row by row.
        return data[(rows > 1 ? i : 0) * cols + (cols > 1 ? j : 0)];
    }
};

Operand view(const ValueDescriptor* v) {
    if (type_code(v) == SCALAR) return {&v->inl.d, 1, 1};
    return {static_cast<const double*>(v->data), v->rows, v->cols};
}

} // namespace

int intrinsic_where(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top, int opcode) {
    // The three arguments occupy top - 2 .. top and must lie wholly above the frame's own top.
    if (top - 2 <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    for (int i = top - 2; i <= top; ++i)
        if (stack[i].type & tw::TARGET)
            return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    // Checked from the last argument to the first, so with several wrong types the last of them is
    // the one reported.
    for (int i = top; i >= top - 2; --i) {
        const uint32_t code = type_code(&stack[i]);
        if (code != SCALAR && code != MAT)
            return report_arg_errorf(ctx, opcode, &stack[i], 3, 0, stack, holder, top,
                                     ERR_TYPE_MISMATCH, "must be a matrix or vector.");
    }
    ValueDescriptor* slots[3] = {&stack[top - 2], &stack[top - 1], &stack[top]};
    const Operand cond = view(slots[0]), a = view(slots[1]), b = view(slots[2]);
    struct Check {
        const Operand *p, *q;
        bool rows;
        const ValueDescriptor* named;
        const char* detail;
    };
    // Each pair of operands is compared by rows and then by columns. The named slot is the earlier
    // operand of the pair, and the detail text completes the message about it.
    const Check checks[] = {
        {&cond, &a, true, slots[0],
         "and second input must have the same number of rows or a single row"},
        {&cond, &a, false, slots[0],
         "and second input must have the same number of columns or a single column"},
        {&cond, &b, true, slots[0],
         "and third input must have the same number of rows or a single row"},
        {&cond, &b, false, slots[0],
         "and third input must have the same number of columns or a single column"},
        {&a, &b, true, slots[1],
         "final two inputs must have the same number of rows or a single row"},
        {&a, &b, false, slots[1],
         "final two inputs must have the same number of columns or a single column"},
    };
    for (const Check& c : checks) {
        const int64_t m = c.rows ? c.p->rows : c.p->cols, n = c.rows ? c.q->rows : c.q->cols;
        // Extents clash only if both exceed 1: 3 against 1 broadcasts, 3 against 4 is an error.
        if (m > 1 && n > 1 && m != n)
            return report_arg_errorf(ctx, opcode, c.named, 3, 0, stack, holder, top,
                                     ERR_MATRIX_INCOMPATIBLE, "%s", c.detail);
    }
    // After the checks, extents above 1 agree, so it does not matter which operand sets them last.
    // A 3x1 cond with a 1x4 a and a scalar b gives 3x4.
    int64_t nr = 1, nc = 1;
    for (const Operand* o : {&cond, &a, &b}) {
        if (o->rows > 1) nr = o->rows;
        if (o->cols > 1) nc = o->cols;
    }
    if (nr * nc == 1) {
        // The result is taken before the slots are released, because the views may point into
        // them.
        const double result = cond.data[0] != 0.0 ? a.data[0] : b.data[0];
        for (ValueDescriptor* s : slots) value_release(ws, s);
        value_set_scalar(slots[0], result);
        return top - 2;
    }
    const uint64_t words = uint64_t(nr * nc);
    double* out = nullptr;
    int reused = -1;
    // An operand's buffer can carry the result only if its slot owns it and it has as many
    // elements. In a 3x4 result a 3x1 operand counts 3, not 12, and is passed over.
    for (int i = 0; i < 3 && !out; ++i)
        if (type_code(slots[i]) == MAT && value_owns_data(slots[i]) && slots[i]->count == words) {
            out = static_cast<double*>(slots[i]->data);
            reused = i;
        }
    if (!out) {
        out = static_cast<double*>(std::malloc(words * sizeof(double)));
        // No slot has been released or altered up to here, so the error path still sees the three
        // arguments intact.
        if (!out)
            return report_arg_error(ctx, opcode, nullptr, 3, 0, stack, holder, top, ERR_NO_MEMORY);
    }
    // A reused buffer has the result's full shape, so position (i, j) is read
    // from it before it is written.
    for (int64_t i = 0; i < nr; ++i)
        for (int64_t j = 0; j < nc; ++j)
            out[i * nc + j] = cond.at(i, j) != 0.0 ? a.at(i, j) : b.at(i, j);
    for (int i = 0; i < 3; ++i) {
        if (i != reused) {
            value_release(ws, slots[i]);
            continue;
        }
        // The buffer now belongs to the result, without the operand's columns.
        value_drop_metadata(ws, slots[i]);
        // The slot gives up its claim on the buffer, which leaves slots[0] as its one owner even
        // when the reused operand was a or b.
        slots[i]->type |= tw::NOT_OWNED;
    }
    value_set_matrix(slots[0], out, nr, nc);
    slots[0]->inl.u = 0;
    return top - 2;
}
