// plot_draw_area and plot_draw_xyfill: filled regions between a lower and
// an upper boundary over one x column (type 21). The area drawer stacks
// the columns of y above a base line; the band drawer takes both
// boundaries.
#include <new>

#include "error_numbers.h"
#include "errors.h"
#include "graphics/graphics_intrinsics.h"
#include "graphics/plot_common.h"
#include "linalg.h"
#include "opcodes.h"

using namespace plot;

// Draws filled regions by giving the host one curve per column, with the lower boundary in yData
// and the upper in zData over a shared x. The area drawer derives its boundaries by running sums,
// so each column's top is the next one's bottom; the band drawer copies both from its arguments.
// Both check the arguments, set up a record, apply the control structure, fill a local block and
// hand the record off. The curves point into that block, so it must outlive the hand-off.
void plot_stack_rows(double* m, int64_t rows, int64_t cols) {
    // Sums along each row, starting at the second column: a row 1, 2, 3 becomes 1, 3, 6.
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t c = 1; c < cols; ++c) m[r * cols + c] += m[r * cols + c - 1];
    // The transpose writes its result into m, so it has to read from a copy. Afterwards each
    // column lies contiguous, as the curves need it.
    std::vector<double> copy(m, m + rows * cols);
    transpose_real(copy.data(), rows, cols, m);
}

// Arguments are an optional control structure, x, y and an optional base. Three arguments are read
// as control, x, y when the first is a structure, and as x, y, base otherwise; four require the
// structure.
int plot_draw_area(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    const bool add = opcode == PLOTADDAREA;
    try {
        if (int e = c.count(2, 4)) return c.fail(e);
        const bool first_struct = type_code(c.arg(0)) == GSTRUCT;
        const ValueDescriptor* control = nullptr;
        if (first_struct && c.nargs >= 3) {
            control = c.arg(0);
            if (int e = check_plotcontrol(ws, control)) return c.fail(e);
        } else if (c.nargs == 4) {
            return c.fail(ERR_INPUT1_WRONG_TYPE);
        }
        const int at = control ? 1 : 0;
        if (int e = c.refuse_empty(at)) return e;
        ValueDescriptor* xv = c.arg(at);
        ValueDescriptor* yv = c.arg(at + 1);
        const bool has_base = c.nargs - at == 3;
        double base = 0;
        // A base that is no number is an input of the wrong type, the
        // number of its position among the data arguments.
        if (has_base && value_get_double(c.arg(at + 2), &base) != 0)
            return c.fail(control ? ERR_INPUT4_TYPE : ERR_INPUT3_TYPE);
        // A positive result is an engine error and is raised unchanged; a negative one becomes the
        // wrong-type error for that input.
        if (int e = as_matrix(yv)) return c.fail(e > 0 ? e : ERR_INPUT2_TYPE);
        if (int e = as_matrix(xv)) return c.fail(e > 0 ? e : ERR_INPUT1_WRONG_TYPE);
        if (xv->cols != 1)
            return c.failf(ERR_INCORRECT_INPUT,
                           "Error in 'plotArea': 'x' values must be Nx1 column vector\n");
        if (xv->rows != yv->rows)
            return c.failf(ERR_INCOMPATIBLE,
                           "Error in 'plotArea': 'x' input as %d rows and 'y' has %d rows",
                           int(xv->rows), int(yv->rows));
        const int64_t n = yv->rows, k = yv->cols;
        auto rec = std::make_unique<GraphRecord>();
        graph_record_init(&rec->g, ws);
        rec->set_curves(size_t(k));
        if (int e = apply_control(c, *rec, control, GRAPH_AREA, add)) return c.fail(e);
        const int64_t S = k * n;
        // One allocation holds x, the base line and the stacked tops, in that order. With n = 3
        // and k = 2, S is 6 and the block 15 long: x starts at 0, the base line at 6 and the tops
        // at 9. The base line must sit directly before the tops, because the first curve's lower
        // boundary is found by stepping back n from them.
        std::vector<double> block(size_t(n + 2 * S));
        double* xs = block.data();
        double* base_line = xs + S;
        double* upper = base_line + n;
        // The vector starts out zeroed, so a base of 0 needs no filling.
        if (base != 0)
            for (int64_t i = 0; i < n; ++i) base_line[i] = base;
        const double* y = mat_data(yv);
        std::copy(y, y + S, upper);
        // The base goes into the first column alone, since the running sum carries it into the
        // others: base 10 with a row 1, 2 gives 11, 2 and then 11, 13. Adding it to every column
        // would count it repeatedly.
        for (int64_t r = 0; r < n; ++r) upper[r * k] += base;
        plot_stack_rows(upper, n, k);
        transpose_real(mat_data(xv), n, 1, xs);
        for (int64_t j = 0; j < k; ++j) {
            qwtCurve& cu = rec->curves[size_t(j)];
            cu.groupId = int16_t(j);
            cu.xData = xs;
            cu.xLength = uint64_t(n);
            // For j = 0 this is upper - n, the base line; for j = 1 it is upper itself, the top of
            // column 0. Neighbouring areas therefore meet without a gap.
            cu.yData = upper + (j - 1) * n;
            cu.yLength = uint64_t(n);
            cu.zData = upper + j * n;
            cu.zLength = uint64_t(n);
        }
        if (int e = hand_off(c, *rec, GRAPH_AREA, add)) return c.fail(e);
        return c.done();
    } catch (const std::bad_alloc&) {
        return c.fail(ERR_NO_MEMORY);
    }
}

// The last three arguments are x, the lower and the upper boundary, so indexing from the end works
// with or without a leading control structure. Column j of one boundary pairs with column j of the
// other.
int plot_draw_xyfill(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    const bool add = opcode == PLOTADDXYFILL;
    try {
        if (int e = c.count(3, 4)) return c.fail(e);
        if (int e = c.refuse_empty(c.nargs - 3)) return e;
        ValueDescriptor* xv = c.arg(c.nargs - 3);
        ValueDescriptor* bottom = c.arg(c.nargs - 2);
        ValueDescriptor* upper = c.arg(c.nargs - 1);
        if (as_matrix(bottom) != 0)
            return c.failf(ERR_INPUT2_TYPE,
                           "Error in 'plotArea': 'y_bottom' must be Nx1 column vector\n");
        if (as_matrix(upper) != 0)
            return c.failf(ERR_INPUT2_TYPE,
                           "Error in 'plotArea': 'y_top' must be Nx1 column vector\n");
        if (as_matrix(xv) != 0)
            return c.failf(ERR_INPUT1_WRONG_TYPE,
                           "Error in 'plotArea': 'x' must be Nx1 column vector\n");
        if (xv->cols != 1)
            return c.failf(ERR_INCORRECT_INPUT,
                           "Error in 'plotArea': 'x' values must be Nx1 column vector\n");
        if (upper->cols != bottom->cols)
            return c.failf(
                ERR_INCOMPATIBLE,
                "Error in 'plotArea': %d columns in 'y_top', but %d columns in 'y_bottom'",
                int(upper->cols), int(bottom->cols));
        // The copy loop below reads n rows from both boundaries using x's row count, so all three
        // must agree.
        if (xv->rows != bottom->rows || xv->rows != upper->rows)
            return c.failf(ERR_INCOMPATIBLE,
                           "Error in 'plotArea': %d rows in 'x', but %d rows in 'y_top' and %d "
                           "rows in 'y_bottom'",
                           int(xv->rows), int(upper->rows), int(bottom->rows));
        const ValueDescriptor* control = nullptr;
        // A fourth argument can be nothing but the control structure. It is checked after the
        // data, so a data error is reported first.
        if (c.nargs == 4) {
            control = c.arg(0);
            if (int e = check_plotcontrol(ws, control)) return c.fail(e);
        }
        const int64_t n = xv->rows, k = upper->cols;
        auto rec = std::make_unique<GraphRecord>();
        graph_record_init(&rec->g, ws);
        rec->set_curves(size_t(k));
        if (int e = apply_control(c, *rec, control, GRAPH_AREA, add)) return c.fail(e);
        // Sized in full before pointers are taken, so the block does not move. Column j's lower
        // boundary starts at 2 * j * n and its upper at (2 * j + 1) * n: with n = 3 and k = 2 the
        // starts are 0 and 3, then 6 and 9.
        std::vector<double> block(size_t(2 * k * n));
        for (int64_t j = 0; j < k; ++j) {
            for (int64_t r = 0; r < n; ++r) {
                // The arguments are stored row by row, while a curve reads n consecutive values,
                // so each column is gathered with a stride of k.
                block[size_t(2 * j * n + r)] = mat_data(bottom)[r * k + j];
                block[size_t((2 * j + 1) * n + r)] = mat_data(upper)[r * k + j];
            }
            qwtCurve& cu = rec->curves[size_t(j)];
            cu.groupId = int16_t(j);
            // The curves share the argument's own x data, with no copy, so xv has to stay
            // unchanged until the hand-off is over.
            cu.xData = xv->data;
            cu.xLength = uint64_t(n);
            cu.yData = block.data() + 2 * j * n;
            cu.yLength = uint64_t(n);
            cu.zData = block.data() + (2 * j + 1) * n;
            cu.zLength = uint64_t(n);
        }
        if (int e = hand_off(c, *rec, GRAPH_AREA, add)) return c.fail(e);
        return c.done();
    } catch (const std::bad_alloc&) {
        return c.fail(ERR_NO_MEMORY);
    }
}
