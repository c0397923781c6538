// plotlayout, plotcustomlayout, plotclearlayout and plotcanvassize: the two
// workspace settings that every later graph record copies. Every argument is
// checked before anything is stored, so a failing command changes nothing.
#include <cctype>
#include <climits>
#include <cmath>
#include <string>

#include "error_numbers.h"
#include "errors.h"
#include "graphics/graphics_intrinsics.h"
#include "graphics/plot_common.h"
#include "graphics/plot_settings.h"
#include "opcodes.h"
#include "reset_services.h"

namespace plot {

// Keeps the layout and canvas settings in the workspace behind one mutex, and holds the commands
// that check their arguments and replace a setting as a whole. Each command builds a complete
// setting first and passes it to store_layout or store_canvas, which take the lock; read_settings
// copies both out under the same lock. The mutex is a local static, so it is built on first use,
// and it is not recursive: code that holds it must not call the store, reset or read functions.
std::mutex& settings_lock() {
    static std::mutex m;
    return m;
}

void reset_layout(WorkspaceInfo* ws) {
    // Mode 1 at 0, 0 with width and height 1 is the full area, the same setting that plotlayout
    // stores for cell 1 of a 1 by 1 grid.
    store_layout(ws, PlotLayoutSetting{1, 0.0, 0.0, 1.0, 1.0});
}

void reset_canvas(WorkspaceInfo* ws) {
    // Units 0 is what plotcanvassize stores for 'inherit'; the zeros mean that no size or dpi was
    // given.
    store_canvas(ws, CanvasSizeSetting{0, 0.0, 0.0, 0.0});
}

void store_layout(WorkspaceInfo* ws, const PlotLayoutSetting& s) {
    // The whole structure is assigned under the lock, so a reader cannot see a new width beside an
    // old height.
    std::lock_guard<std::mutex> lock(settings_lock());
    ws->plot_layout = s;
}

void store_canvas(WorkspaceInfo* ws, const CanvasSizeSetting& s) {
    std::lock_guard<std::mutex> lock(settings_lock());
    ws->plot_canvas = s;
}

void read_settings(WorkspaceInfo* ws, PlotLayoutSetting* layout, CanvasSizeSetting* canvas) {
    // Both settings are copied under a single lock, so no store can fall between the two copies.
    std::lock_guard<std::mutex> lock(settings_lock());
    *layout = ws->plot_layout;
    *canvas = ws->plot_canvas;
}

} // namespace plot

using namespace plot;

int intrinsic_plotclearlayout(WorkspaceInfo* ws, int top) {
    reset_layout(ws);
    // The command takes no arguments, so the stack top goes back unchanged.
    return top;
}

void plot_canvas_size_reset(WorkspaceInfo* ws) {
    reset_canvas(ws);
}

// Adapts the command to a longer parameter list; the stack and the hash are not used.
int intrinsic_plotclearlayout_statement(WorkspaceInfo* ws, ValueDescriptor*, tbbAddressHash*,
                                        int top) {
    return intrinsic_plotclearlayout(ws, top);
}

namespace {

// The first element of a scalar or matrix; false for any other value.
bool first_number(const ValueDescriptor* v, double* out) {
    const uint32_t t = type_code(v);
    if (t != SCALAR && t != MAT) return false;
    return value_get_double(v, out) == 0;
}

} // namespace

int intrinsic_plotlayout(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top) {
    // The arguments lie above the frame's top, so the difference is their number. This test comes
    // first because the code below reads three slots down from top.
    if (top - int(ctx->frame->top) < 3 || target_among_arguments(stack, top, 3))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    double rows, cols, cell;
    // The types are checked from the last argument to the first, so with several wrong ones the
    // last is reported.
    if (!first_number(&stack[top], &cell))
        return raise_error(ws, stack, hash, top, ERR_INPUT3_TYPE);
    if (!first_number(&stack[top - 1], &cols))
        return raise_error(ws, stack, hash, top, ERR_INPUT2_NOT_MATRIX);
    if (!first_number(&stack[top - 2], &rows))
        return raise_error(ws, stack, hash, top, ERR_INPUT1_WRONG_TYPE);
    // Fractions are dropped before the range test: 2.9 counts as 2, and 0.5 becomes 0 and is
    // refused.
    rows = std::floor(rows);
    cols = std::floor(cols);
    cell = std::floor(cell);
    // NaN fails these comparisons as well.
    if (!(rows >= 1) || !(cols >= 1) || !(cell >= 1) || !std::isfinite(rows) ||
        !std::isfinite(cols) || !std::isfinite(cell))
        return raise_error(ws, stack, hash, top, ERR_POSITIVE_INTEGER_VALUE);
    PlotLayoutSetting s;
    s.mode = 1;
    s.width = 1.0 / cols;
    s.height = 1.0 / rows;
    // Cells are numbered from 1 along each row. In a grid of 2 rows and 3 columns, cell 5 gives
    // fmod(4, 3) = 1, so x is 1/3, and floor(4 / 3) = 1, so y is 1/2.
    s.x = std::fmod(cell - 1, cols) * s.width;
    s.y = std::floor((cell - 1) / cols) * s.height;
    store_layout(ws, s);
    // The arguments are released on success, after the setting is stored, and the returned top
    // drops by the same three slots.
    for (int i = top - 2; i <= top; ++i) value_release(ws, &stack[i]);
    return top - 3;
}

int intrinsic_plotcustomlayout(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                               tbbAddressHash* hash, int top) {
    if (top - int(ctx->frame->top) < 4 || target_among_arguments(stack, top, 4))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    static const int type_errors[4] = {ERR_INPUT1_WRONG_TYPE, ERR_INPUT2_TYPE, ERR_INPUT3_TYPE,
                                       ERR_INPUT4_TYPE};
    static const char* const messages[4] = {
        "plotCustomLayout: first input, x_start, must be between 0 and 1\n",
        "plotCustomLayout: second input, y_start, must be between 0 and 1\n",
        "plotCustomLayout: third input, graph width, must be between 0 and 1\n",
        "plotCustomLayout: fourth input, graph height, must be between 0 and 1\n"};
    double v[4];
    // From the last argument to the first: their types, then their ranges.
    for (int i = 3; i >= 0; --i)
        if (!first_number(&stack[top - 3 + i], &v[i]))
            return raise_error(ws, stack, hash, top, type_errors[i]);
    for (int i = 3; i >= 0; --i) {
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // as well.
        if (!(v[i] >= 0.0 && v[i] <= 1.0)) {
            // The text names the argument at fault; the error number raised next is the same for
            // all four.
            intrinsic_errorf(ws, "%s", messages[i]);
            return raise_error(ws, stack, hash, top, ERR_NOT_BETWEEN_0_AND_1);
        }
    }
    // The start is given for the lower edge while y is stored from the opposite side, so it is
    // turned over and reduced by the height: y_start 0.1 with height 0.3 is stored as 0.6.
    store_layout(ws, PlotLayoutSetting{2, v[0], 1.0 - v[1] - v[3], v[2], v[3]});
    for (int i = top - 3; i <= top; ++i) value_release(ws, &stack[i]);
    return top - 4;
}

int intrinsic_plotcanvassize(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* hash, int top) {
    Call c{ws, ctx, stack, hash, top, PLOTCANVASSIZE};
    if (int e = c.count(1, 3)) return c.fail(e);
    // Zero stands for "not given". A size or dpi that is given must be above zero, so the two
    // cannot be confused.
    double width = 0, height = 0, dpi = 0;
    if (c.nargs >= 2) {
        ValueDescriptor* size = c.arg(1);
        const uint32_t t = type_code(size);
        // Other types get n = 0, so rows and cols are read for a matrix alone. Both 2x1 and 1x2
        // pass.
        int64_t n = t == SCALAR ? 1 : t == MAT ? size->rows * size->cols : 0;
        if ((t != SCALAR && t != MAT) || n < 1 || n > 2)
            return c.failf(ERR_TYPE_MISMATCH,
                           "'plotCanvasSize' : second input must be scalar or 2x1 vector\n");
        if (t == SCALAR) {
            // A single number means a square canvas, and so does a 1x1 matrix below.
            width = height = size->inl.d;
        } else {
            const double* d = static_cast<const double*>(size->data);
            width = d[0];
            height = n == 2 ? d[1] : d[0];
        }
        // NaN fails these comparisons and infinity fails isfinite. The size is checked even for
        // units that go on to ignore it.
        if (!(width > 0 && std::isfinite(width) && height > 0 && std::isfinite(height)))
            return c.failf(ERR_INVALID_ARGUMENT,
                           "plotCanvasSize: second input, 'size', must be greater than 0\n");
    }
    if (c.nargs == 3) {
        ValueDescriptor* d = c.arg(2);
        int err = 0;
        dpi = value_get_scalar(d, &err);
        if (err || !(dpi > 0 && dpi <= double(INT_MAX)))
            return c.failf(ERR_INVALID_ARGUMENT,
                           "plotCanvasSize: third input, dpi, must be between 1 and %d\n", INT_MAX);
    }
    // The units come last because the warnings and the missing-size error depend on which other
    // arguments were given.
    ValueDescriptor* u = c.arg(0);
    if (type_code(u) != STRING && type_code(u) != STRARRAY) return c.fail(ERR_TYPE_MISMATCH);
    const char* text = value_text_first(ws, u);
    if (!text) return c.fail(ERR_TYPE_MISMATCH);
    if (!*text) return c.fail(ERR_BAD_EXPRESSION);
    // Lower case makes the comparisons below independent of case.
    std::string unit = lower_text(text);
    CanvasSizeSetting s{0, width, height, dpi};
    if (unit == "inherit" || unit == "fill") {
        s.units = unit == "inherit" ? 0 : 1;
        // Any nonzero value here shows that a size or dpi was passed; that earns a warning and the
        // command still succeeds.
        if (width != 0 || height != 0 || dpi != 0)
            c.warn(ERR_INVALID_ARGUMENT,
                   unit == "inherit" ? "Units specified as 'inherit'. Remaining arguments ignored."
                                     : "Units specified as 'fill'. Remaining arguments ignored.");
    } else if (c.nargs == 1) {
        // This test precedes the other unit names, so "px" on its own reports the missing size,
        // and so does an unknown name on its own.
        return c.failf(ERR_BAD_EXPRESSION, "plotCanvasSize: first input, units, is not 'inherit' "
                                           "or 'fill'. 'size' input required\n");
    } else if (unit == "px") {
        s.units = 2;
        if (dpi > 0) c.warn(ERR_INVALID_ARGUMENT, "Units specified as pixels. DPI ignored.");
    } else if (unit == "mm") {
        s.units = 3;
    } else if (unit == "in") {
        s.units = 4;
    } else {
        return c.failf(ERR_INVALID_ARGUMENT,
                       "plotCanvasSize: unit not recognized. valid inputs are [ 'inherit' | "
                       "'fill' | 'px' | 'mm' | 'in' ]\n");
    }
    store_canvas(ws, s);
    return c.done();
}
