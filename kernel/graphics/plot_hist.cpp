// plot_draw_hist: histograms that the engine bins itself (plothist,
// plothistp and their add forms). One curve of bin centres (one more centre
// than bins, one width beyond the last) and counts.
#include <cmath>
#include <new>
#include <stdexcept>

#include "error_numbers.h"
#include "errors.h"
#include "graphics/graphics_intrinsics.h"
#include "graphics/plot_common.h"
#include "numeric/bins.h"
#include "opcodes.h"

using namespace plot;

// Finds the range of the data, counts the values into bins of equal width and gives the engine one
// curve of centres and counts. The last argument is either a number of bins or a column of limits,
// and each form has its own layout of the two arrays. The curve points into local vectors, so the
// hand-over has to happen before they go out of scope.
int plot_draw_hist(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    const int type =
        opcode == PLOTHISTP || opcode == PLOTADDHISTP ? GRAPH_HIST_PERCENT : GRAPH_HIST;
    const bool add = opcode == PLOTADDHIST || opcode == PLOTADDHISTP;
    try {
        if (int e = c.count(2, 3)) return c.fail(e);
        const ValueDescriptor* control = c.nargs == 3 ? c.arg(0) : nullptr;
        if (control)
            if (int e = check_plotcontrol(ws, control)) return c.fail(e);
        // The data and the bins are the last two arguments, so their positions are counted from
        // the end and an optional control shifts nothing.
        if (int e = c.refuse_empty(c.nargs - 2)) return e;
        ValueDescriptor* bins = c.arg(c.nargs - 1);
        ValueDescriptor* xv = c.arg(c.nargs - 2);
        const uint32_t bt = type_code(bins);
        bool limits = false;
        double count_value = 0;
        if (bt == SCALAR || (bt == MAT && elements(bins) == 1)) {
            count_value = bt == SCALAR ? bins->inl.d : mat_data(bins)[0];
        } else if (bt == MAT && bins->cols == 1 && bins->rows > 1) {
            limits = true;
        } else {
            return c.fail(ERR_INPUT2_TYPE);
        }
        // A count below one would give no bins (a division by zero) and a
        // negative one an impossible allocation.
        if (!limits && !(count_value >= 1)) return c.fail(ERR_POSITIVE_INTEGER_VALUE);
        if (int e = as_matrix(xv)) return c.fail(e > 0 ? e : ERR_INPUT1_WRONG_TYPE);
        if (xv->cols != 1) return c.fail(ERR_NOT_COLUMN);
        const double* x = mat_data(xv);
        const int64_t nx = xv->rows;
        // The range has to start from a real number: with NaN in lo and hi every later comparison
        // would be false. NaN values further on are skipped by the same comparisons. Data of
        // nothing but NaN is an error.
        int64_t i0 = 0;
        while (i0 < nx && std::isnan(x[i0])) ++i0;
        if (i0 == nx) return c.fail(ERR_NAN_INF_MISSING);
        double lo = x[i0], hi = x[i0];
        for (int64_t i = i0 + 1; i < nx; ++i) {
            if (x[i] > hi)
                hi = x[i];
            else if (x[i] < lo)
                lo = x[i];
        }
        auto rec = std::make_unique<GraphRecord>();
        graph_record_init(&rec->g, ws);
        rec->set_curves(1);
        // Declared outside both branches because the curve keeps pointers into them until hand_off
        // has run.
        std::vector<double> edges, counts;
        qwtCurve& cu = rec->curves[0];
        if (!limits) {
            // Refused before the conversion to an integer and the allocation; this also stops an
            // infinite count.
            if (count_value > 1e12) return c.fail(ERR_NO_MEMORY);
            // A fraction is cut off, so 5.9 gives 5 bins.
            const int64_t nb = int64_t(count_value);
            const double width = (hi - lo) / double(nb);
            edges.resize(size_t(nb + 1));
            counts.assign(size_t(nb + 1), 0.0);
            edges[0] = lo;
            for (int64_t k = 1; k < nb; ++k) edges[size_t(k)] = edges[size_t(k - 1)] + width;
            // Set directly, because the repeated addition can end slightly below hi and the
            // largest value would then lie above the last limit.
            edges[size_t(nb)] = hi;
            // The upper limits alone are passed, so counts[0] belongs to the first bin.
            count_into_bins(ws, x, nx, edges.data() + 1, nb, counts.data(), 0);
            // Turns limits into centres. Data from 0 to 10 in 5 bins has limits 0, 2, 4, 6, 8, 10,
            // which become 1, 3, 5, 7, 9 and the extra 11.
            for (double& e : edges) e += width / 2;
            cu.xData = edges.data();
            cu.xLength = uint64_t(nb + 1);
            cu.yData = counts.data();
            cu.yLength = uint64_t(nb);
        } else {
            const double* b = mat_data(bins);
            const int64_t r = bins->rows;
            // The limits are taken as evenly spaced: just the first and the last enter the width.
            const double width = (b[r - 1] - b[0]) / double(r - 1);
            edges.resize(size_t(r + 1));
            counts.assign(size_t(r), 0.0);
            edges[0] = b[0];
            for (int64_t k = 1; k <= r; ++k) edges[size_t(k)] = edges[size_t(k - 1)] + width;
            // Here the first limit is passed as well, so counts[0] belongs to b[0], which has no
            // bin on its left. The curve therefore starts at counts + 1.
            count_into_bins(ws, x, nx, edges.data(), r, counts.data(), 0);
            // Limits 0, 2, 4 were extended to 0, 2, 4, 6; moving all but the first back by half a
            // width gives centres 1, 3, 5 for the two bins.
            for (int64_t k = 1; k <= r; ++k) edges[size_t(k)] -= width / 2;
            cu.xData = edges.data() + 1;
            cu.xLength = uint64_t(r);
            cu.yData = counts.data() + 1;
            cu.yLength = uint64_t(r - 1);
        }
        if (int e = apply_control(c, *rec, control, type, add)) return c.fail(e);
        // Set after apply_control, so 0 stands whatever that call left there.
        cu.groupId = 0;
        if (int e = hand_off(c, *rec, type, add)) return c.fail(e);
        return c.done();
    } catch (const std::bad_alloc&) {
        return c.fail(ERR_NO_MEMORY);
    } catch (const std::length_error&) {
        // A vector asked for more than its maximum size throws this instead of bad_alloc; both are
        // reported as lack of memory.
        return c.fail(ERR_NO_MEMORY);
    }
}
