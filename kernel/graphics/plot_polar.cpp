// plot_draw_polar: curves in polar coordinates (type 6). The host gets
// angles in degrees and non-negative radii: a point (r, t) with r < 0 is
// drawn as (-r, t + 180 degrees).
#include <algorithm>
#include <new>

#include "enorvik_args.h"
#include "error_numbers.h"
#include "errors.h"
#include "graphics/graphics_intrinsics.h"
#include "graphics/plot_common.h"
#include "linalg.h"
#include "opcodes.h"

using namespace plot;

// Turns a radius and an angle matrix into one curve per column and hands the graph record to the
// host. The arguments are checked first, then the record is set up and the control applied, then
// the data are laid out curve by curve in one block. The curves point into that block, so it must
// live until hand_off returns.
int plot_draw_polar(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    const bool add = opcode == PLOTADDPOLAR;
    try {
        if (int e = c.count(2, 3)) return c.fail(e);
        const ValueDescriptor* control = c.nargs == 3 ? c.arg(0) : nullptr;
        if (control)
            if (int e = check_plotcontrol(ws, control)) return c.fail(e);
        if (int e = c.refuse_empty(control ? 1 : 0)) return e;
        ValueDescriptor* rv = c.arg(c.nargs - 2);
        ValueDescriptor* tv = c.arg(c.nargs - 1);
        if (int e = as_matrix(tv)) return c.fail(e > 0 ? e : ERR_INPUT2_TYPE);
        if (int e = as_matrix(rv)) return c.fail(e > 0 ? e : ERR_INPUT1_WRONG_TYPE);
        // A single column on either side is shared by the curves of the other: radii 100 x 3 with
        // angles 100 x 1 give three curves.
        if (rv->cols != tv->cols && rv->cols != 1 && tv->cols != 1)
            return c.fail(ERR_INCOMPATIBLE_DIMENSIONS);
        // Every radius row gets its angle: the row counts must agree.
        if (rv->rows != tv->rows) return c.fail(ERR_INCOMPATIBLE_DIMENSIONS);
        const int64_t curves = std::max(rv->cols, tv->cols);
        const int64_t n = rv->rows;
        auto rec = std::make_unique<GraphRecord>();
        graph_record_init(&rec->g, ws);
        rec->set_curves(size_t(curves));
        if (int e = apply_control(c, *rec, control, GRAPH_POLAR, add)) return c.fail(e);
        // Radii fill the first half and angles the second. For 3 curves of 100 points the angles
        // start at 300.
        std::vector<double> block(size_t(2 * curves * n));
        double* radii = block.data();
        double* angles = radii + curves * n;
        // The matrices are stored by rows, so transposing makes each column contiguous. The factor
        // for the angles is 180 / pi.
        transpose_real(mat_data(rv), n, rv->cols, radii);
        transpose_scaled(mat_data(tv), n, tv->cols, angles, 57.29577951308232);
        if (rv->cols < curves)
            for (int64_t k = 1; k < curves; ++k) std::copy(radii, radii + n, radii + k * n);
        if (tv->cols < curves)
            for (int64_t k = 1; k < curves; ++k) std::copy(angles, angles + n, angles + k * n);
        // This follows the copying above because curves sharing an angle column may differ in the
        // sign of their radii. The point (-2, 30) becomes (2, 210).
        for (int64_t i = 0; i < curves * n; ++i)
            if (radii[i] < 0) {
                angles[i] += 180;
                radii[i] = -radii[i];
            }
        for (int64_t k = 0; k < curves; ++k) {
            qwtCurve& cu = rec->curves[size_t(k)];
            cu.groupId = int16_t(k);
            cu.xData = angles + k * n;
            cu.xLength = uint64_t(n);
            cu.yData = radii + k * n;
            cu.yLength = uint64_t(n);
        }
        if (int e = hand_off(c, *rec, GRAPH_POLAR, add)) return c.fail(e);
        return c.done();
    } catch (const std::bad_alloc&) {
        return c.fail(ERR_NO_MEMORY);
    }
}
