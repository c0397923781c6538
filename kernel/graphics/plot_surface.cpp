// plot_draw_surface: surfaces and contours over a grid (types 7 and 3).
// One curve carrying the first and last grid coordinate of x and y and the
// whole grid of z row by row; the axis ranges come from the data.
#include <cmath>
#include <limits>
#include <new>

#include "error_numbers.h"
#include "errors.h"
#include "graphics/graphics_intrinsics.h"
#include "graphics/plot_common.h"
#include "graphics/plot_control_members.h"
#include "opcodes.h"

using namespace plot;
using namespace plot::pc;

namespace {

// Draws a grid of z values as a surface or a contour graph. The arguments are checked against the
// shape of z, the range of z is scanned, and a record with a single curve is filled. Settings from
// a plotControl are added by surface_settings and then apply_control, before hand_off passes the
// record on. The curve points at local arrays and at the z argument itself, so these must stay in
// place until hand_off returns.
bool non_decreasing(const double* v, int64_t n) {
    for (int64_t i = 1; i < n; ++i)
        if (v[i] < v[i - 1]) return false;
    return true;
}

// The z colours and the contour and surface settings of a plotControl.
void surface_settings(GraphRecord& r, const Members& m) {
    const int64_t colors = m.texts(LINE_COLORS);
    if (colors > 0) {
        r.z_color_texts.reserve(size_t(colors));
        for (int64_t i = 0; i < colors; ++i) {
            const char* t = m.text(LINE_COLORS, i);
            r.z_color_texts.emplace_back(t ? t : "");
        }
        // Pointers are taken in a second pass, once the strings have reached their final places.
        // Adding to z_color_texts later could move the strings and leave zColors dangling.
        for (std::string& s : r.z_color_texts) r.z_color_list.push_back(s.data());
        r.g.zColors = r.z_color_list.data();
        r.g.zColorCount = int32_t(colors);
    }
    const Members contour = m.nested(CONTOUR);
    double v;
    // A setting is written only if the member yields a value; otherwise the record keeps what it
    // already holds.
    if (contour.first(CONTOUR_LABELS_SHOW, &v)) r.g.contourLabelsShow = v != 0;
    if (contour.first(CONTOUR_LABELS_FORMAT, &v)) r.g.contourLabelsFormat = to_i32(v);
    if (contour.first(CONTOUR_LABELS_PRECISION, &v)) r.g.contourLabelsPrecision = to_i32(v);
    const int64_t levels = contour.numbers(CONTOUR_LEVELS);
    // Two or more numbers are the contour levels themselves, while a single number is how many
    // levels to draw. {0, 5, 10} sets three levels; 20 asks for twenty; 0.5 or NaN gives one.
    if (levels > 1) {
        for (int64_t i = 0; i < levels; ++i)
            r.z_levels.push_back(contour.number(CONTOUR_LEVELS, i));
        // Taken after the loop, since push_back may move the storage.
        r.g.zLevels = r.z_levels.data();
        r.g.zLevelCount = int32_t(levels);
    } else if (levels == 1) {
        const double count = contour.number(CONTOUR_LEVELS, 0);
        r.g.zLevelCount = count > 1 ? to_i32(count) : 1;
    }
    if (const char* face = contour.first_text(CONTOUR_LABELS_FONT))
        put_text(r.g.contourLabelsFont.face, face);
    const Members surface = m.nested(SURFACE);
    if (surface.first(SURFACE_WIREFRAME, &v)) r.g.surfaceWireframeShow = v != 0;
    if (surface.first(SURFACE_LIGHTING, &v)) r.g.surfaceLighting = v;
    if (surface.first(SURFACE_CAMERA, &v)) r.g.surfaceCameraAngle = to_i32(v);
    if (surface.first(SURFACE_ZOOM, &v)) r.g.surfaceZoomLevel = v;
}

} // namespace

int plot_draw_surface(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top, int opcode) {
    Call c{ws, ctx, stack, hash, top, opcode};
    // Contour has its own opcode; any other opcode reaching this function is drawn as a surface.
    const int type = opcode == PLOTCONTOUR ? GRAPH_CONTOUR : GRAPH_SURFACE;
    const bool add = opcode == PLOTADDSURFACE;
    try {
        if (int e = c.count(3, 4)) return c.fail(e);
        const ValueDescriptor* control = c.nargs == 4 ? c.arg(0) : nullptr;
        if (control)
            if (int e = check_plotcontrol(ws, control)) return c.fail(e);
        if (int e = c.refuse_empty(c.nargs - 3)) return e;
        ValueDescriptor* xv = c.arg(c.nargs - 3);
        ValueDescriptor* yv = c.arg(c.nargs - 2);
        ValueDescriptor* zv = c.arg(c.nargs - 1);
        // z is converted first because the shapes of x and y are compared with it. A z of 40 x 60
        // needs y as 40 x 1 and x as 1 x 60.
        if (int e = as_matrix(zv)) return c.fail(e > 0 ? e : ERR_INPUT3_TYPE);
        if (int e = as_matrix(yv)) return c.fail(e > 0 ? e : ERR_INPUT2_TYPE);
        if (yv->cols != 1 || yv->rows != zv->rows) return c.fail(ERR_INCOMPATIBLE);
        if (int e = as_matrix(xv)) return c.fail(e > 0 ? e : ERR_INPUT1_WRONG_TYPE);
        if (xv->rows != 1 || xv->cols != zv->cols) return c.fail(ERR_INCOMPATIBLE);
        const double* x = mat_data(xv);
        const double* y = mat_data(yv);
        const double* z = mat_data(zv);
        // Equal neighbours are accepted; a step downwards is refused, as the grid is described by
        // its two ends.
        if (!non_decreasing(x, xv->cols))
            return c.failf(ERR_INCORRECT_INPUT,
                           "Error in input, 'x', values must be in increasing order\n");
        if (!non_decreasing(y, yv->rows))
            return c.failf(ERR_INCORRECT_INPUT,
                           "Error in input, 'y', values must be in increasing order\n");
        double zmin = std::numeric_limits<double>::infinity(), zmax = -zmin;
        for (int64_t i = 0; i < elements(zv); ++i) {
            // Comparisons with NaN are false, so missing z values do not affect the range.
            if (z[i] < zmin) zmin = z[i];
            if (z[i] > zmax) zmax = z[i];
        }
        // Just the two ends are stored, while xLength and yLength below give the number of grid
        // lines. For 60 columns xData has 2 numbers and xLength is 60.
        double xr[2] = {x[0], x[xv->cols - 1]};
        double yr[2] = {y[0], y[yv->rows - 1]};
        auto rec = std::make_unique<GraphRecord>();
        graph_record_init(&rec->g, ws);
        rec->set_curves(1);
        qwtCurve& cu = rec->curves[0];
        cu.xData = xr;
        cu.xLength = uint64_t(xv->cols);
        cu.yData = yr;
        cu.yLength = uint64_t(yv->rows);
        // The z matrix is lent to the record, not copied; the cast is needed because zData is not
        // a pointer to const.
        cu.zData = const_cast<double*>(z);
        cu.zLength = uint64_t(elements(zv));
        rec->g.xAxis[0].rangeMin = xr[0];
        rec->g.xAxis[0].rangeMax = xr[1];
        rec->g.yAxis[0].rangeMin = yr[0];
        rec->g.yAxis[0].rangeMax = yr[1];
        rec->g.zAxis.rangeMin = zmin;
        rec->g.zAxis.rangeMax = zmax;
        if (control) surface_settings(*rec, Members(control));
        if (int e = apply_control(c, *rec, control, type, add)) return c.fail(e);
        if (int e = hand_off(c, *rec, type, add)) return c.fail(e);
        return c.done();
    } catch (const std::bad_alloc&) {
        return c.fail(ERR_NO_MEMORY);
    }
}
