// plot_draw_errorbar: points with error bars (type 22), symmetric from one
// matrix of amounts or two-sided from amounts below and above.
#include <algorithm>
#include <new>

#include "error_numbers.h"
#include "errors.h"
#include "graphics/graphics_intrinsics.h"
#include "graphics/plot_common.h"
#include "graphics/plot_data.h"
#include "linalg.h"
#include "opcodes.h"

using namespace plot;

// Checks and converts the arguments, lays their transposed data out in one block and points the
// curves of a graph record into it before handing the record over. The checks run before the
// record is built, so a bad argument leaves by c.fail with nothing allocated here. A vector x or y
// is shared by every curve when the other one has several columns. The curves borrow their data
// from a local block, so hand_off has to run before this function returns.
int plot_draw_errorbar(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    const bool add = opcode == PLOTADDERRORBAR;
    try {
        if (int e = c.count(3, 5)) return c.fail(e);
        const bool first_struct = type_code(c.arg(0)) == GSTRUCT;
        const ValueDescriptor* control = nullptr;
        // Four arguments are ambiguous: a structure in front means control, x, y, amounts,
        // anything else means x, y, below, above. With five, the first one goes to
        // check_plotcontrol whatever its type.
        if (c.nargs == 5 || (c.nargs == 4 && first_struct)) {
            control = c.arg(0);
            if (int e = check_plotcontrol(ws, control)) return c.fail(e);
        }
        const int at = control ? 1 : 0;
        // The result is returned as it is, not passed through c.fail like the other checks.
        if (int e = c.refuse_empty(at)) return e;
        const bool two_sided = c.nargs - at == 4;
        ValueDescriptor* xv = c.arg(at);
        ValueDescriptor* yv = c.arg(at + 1);
        ValueDescriptor* ev = c.arg(at + 2);
        ValueDescriptor* uv = two_sided ? c.arg(at + 3) : nullptr;
        // A positive result of as_matrix is an error code to pass on; any other nonzero result
        // means a wrong type, whose error number shifts by one argument when a control comes
        // first.
        if (int e = as_matrix(yv))
            return c.fail(e > 0 ? e : control ? ERR_INPUT3_TYPE : ERR_INPUT2_TYPE);
        if (int e = as_matrix(xv))
            return c.fail(e > 0 ? e : control ? ERR_INPUT2_TYPE : ERR_INPUT1_WRONG_TYPE);
        if (!plot_check_dims(GRAPH_ERROR_BAR, xv->rows, xv->cols, yv->rows, yv->cols, false))
            return c.fail(ERR_INCOMPATIBLE_DIMENSIONS);
        if (int e = as_matrix(ev)) return c.fail(e > 0 ? e : ERR_INCOMPATIBLE_DIMENSIONS);
        // The amounts must have exactly the shape of y, because below they are cut into columns
        // with y's row count.
        if (ev->rows != yv->rows || ev->cols != yv->cols)
            return c.fail(ERR_INCOMPATIBLE_DIMENSIONS);
        if (uv) {
            if (int e = as_matrix(uv)) return c.fail(e > 0 ? e : ERR_INCOMPATIBLE_DIMENSIONS);
            if (uv->rows != ev->rows || uv->cols != ev->cols)
                return c.fail(ERR_INCOMPATIBLE_DIMENSIONS);
        }
        for (const ValueDescriptor* a :
             {static_cast<const ValueDescriptor*>(ev), static_cast<const ValueDescriptor*>(uv)}) {
            if (!a) continue;
            const double* d = mat_data(a);
            // Zero is accepted and gives a bar without length. NaN passes too, since its
            // comparison is false.
            for (int64_t i = 0; i < elements(a); ++i)
                if (d[i] < 0) return c.fail(ERR_NOT_POSITIVE);
        }
        const int64_t curves = std::max(xv->cols, yv->cols);
        const int64_t n = std::max(xv->rows, yv->rows);
        auto rec = std::make_unique<GraphRecord>();
        graph_record_init(&rec->g, ws);
        rec->set_curves(size_t(curves));
        if (int e = apply_control(c, *rec, control, GRAPH_ERROR_BAR, add)) return c.fail(e);
        const int64_t S = curves * n;
        // One block holds x, y, lower and, if given, upper amounts, S numbers apart. With 2 curves
        // of 3 points S is 6 and the block has 18 or 24 numbers. It must not be resized once the
        // curves point into it.
        std::vector<double> block(size_t((two_sided ? 4 : 3) * S));
        double* xp = block.data();
        double* yp = xp + S;
        double* ep = yp + S;
        double* up = two_sided ? ep + S : nullptr;
        // Transposing makes each column contiguous: the rows (1 2), (3 4), (5 6) become 1 3 5 2 4
        // 6, so column k starts at k * rows.
        if (uv) transpose_real(mat_data(uv), uv->rows, uv->cols, up);
        transpose_real(mat_data(ev), ev->rows, ev->cols, ep);
        transpose_real(mat_data(yv), yv->rows, yv->cols, yp);
        transpose_real(mat_data(xv), xv->rows, xv->cols, xp);
        qwtCurve* cv = rec->curves.data();
        // One x column serves all y columns: every curve points at the same x numbers and gets its
        // own group number.
        if (xv->cols == 1 && yv->cols > 1) {
            for (int64_t k = 0; k < curves; ++k) {
                cv[k].xData = xp;
                cv[k].xLength = uint64_t(n);
                cv[k].groupId = int16_t(k);
            }
        } else {
            for (int64_t k = 0; k < xv->cols; ++k) {
                cv[k].xData = xp + k * xv->rows;
                cv[k].xLength = uint64_t(n);
            }
        }
        const bool shared_y = yv->cols == 1 && xv->cols > 1;
        for (int64_t k = 0; k < curves; ++k) {
            // A single y column stays at column 0 for every curve, and so do its amounts, which
            // have the same shape.
            const int64_t col = shared_y ? 0 : k;
            if (!shared_y && k >= yv->cols) break;
            cv[k].yData = yp + col * yv->rows;
            cv[k].yLength = uint64_t(shared_y ? n : yv->rows);
            cv[k].zData = ep + col * yv->rows;
            cv[k].zLength = uint64_t(yv->rows);
            if (up) {
                cv[k].vData = up + col * yv->rows;
                cv[k].vLength = uint64_t(yv->rows);
            }
            if (shared_y) cv[k].groupId = int16_t(k);
        }
        if (int e = hand_off(c, *rec, GRAPH_ERROR_BAR, add)) return c.fail(e);
        return c.done();
    } catch (const std::bad_alloc&) {
        return c.fail(ERR_NO_MEMORY);
    }
}
