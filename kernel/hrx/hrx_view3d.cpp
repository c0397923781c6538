// The 3-D view of the old plotting layer: box proportions, viewpoint systems,
// the perspective constants, the zoom fit of the projected picture into the
// plot area, the 3-D layout of the page, the box edges, the three axes drawn
// in the box's base and vertical planes, and the 3-D annotation tables.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "hrx_3d.h"
#include "hrx_device.h"
#include "hrx_plot.h"

// The one view all functions here share. Box proportions come first, since the viewpoint is scaled
// by v.unit; hrx_setup_view then needs the scaling and the viewpoint, and hrx_fit_view needs the
// projection it prepares. Drawing reads the result.
HrxView g_view;

namespace {

constexpr int TICK_LENGTH = 40;

double sq(double v) {
    return v * v;
}

// The text of one tick number in the axis's format: an integer conversion
// gets the truncated value.
std::string axis_number(const std::string& format, double v) {
    char text[64];
    if (format.find('d') != std::string::npos)
        snprintf(text, sizeof text, format.c_str(), hrx_trunc(v));
    else
        snprintf(text, sizeof text, format.c_str(), v);
    return text;
}

// The format of an axis: the caller's, or one made from the step.
std::string axis_format(const std::string& given, double step) {
    if (!given.empty()) return given;
    if (step == std::trunc(step)) return "%-d";
    char made[32];
    snprintf(made, sizeof made, "%%-1.%df", hrx_number_digits(step).decimals);
    return made;
}

// A format the layer may hand to snprintf: one conversion of a number, no
// more than 30 characters, no argument-consuming conversions beyond it.
std::string checked_format(const char* format) {
    // An empty result means "no format given", and axis_format then makes one from the step. So a
    // rejected format does not stop the plot.
    if (!format || !*format) return "";
    std::string f(format, strnlen(format, 30));
    int conversions = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') continue;
        if (i + 1 < f.size() && f[i + 1] == '%') {
            ++i;
            continue;
        }
        // Skips flags, width and precision: in "%6.2f" j stops at the 'f'. A '*' is not in the
        // list, so "%*d", which would take a second argument, is refused, as are "%s" and "%n".
        size_t j = i + 1;
        while (j < f.size() && strchr("-+ #0123456789.", f[j])) ++j;
        if (j >= f.size() || !strchr("dieEfFgG", f[j])) return "";
        ++conversions;
        i = j;
    }
    return conversions == 1 ? f : "";
}

void draw_plane_line(double x1, double y1, double x2, double y2) {
    ++g_hrx.polyline;
    hrx_plane_line(hrx_trunc(x1), hrx_trunc(y1), hrx_trunc(x2), hrx_trunc(y2));
}

} // namespace

void hrx_set_3d_scaling(const double* scaling, double x_length, double y_length) {
    g_plot.x_length = hrx_inches_to_units(x_length * g_hrx.x_ratio);
    g_plot.y_length = hrx_inches_to_units(y_length * g_hrx.y_ratio);
    // The layout of the scaling array is uneven: x has minimum, maximum, step at 0, 1, 2 and y at
    // 5, 6, 7, but z has its minimum at 10, its step at 11 and its maximum at 12.
    memcpy(g_view.scaling, scaling, sizeof g_view.scaling);
}

// Builds up the space needed on the four sides (L, R, U, B) and gives the rest to the plot area.
// The order matters, because the date position is taken from L and U while they are still partly
// built. It reads axes_shown, which hrx_draw_3d_axes clears, so the layout has to come before the
// axes.
void hrx_layout_3d(const double* scaling, const char* title, const char* date_text,
                   const double* margins, const char* x_format, const char* y_format,
                   const char* z_format, double x_length, double y_length) {
    HrxPlot& p = g_plot;
    hrx_set_3d_scaling(scaling, x_length, y_length);
    g_view.formats[0] = checked_format(x_format);
    g_view.formats[1] = checked_format(y_format);
    g_view.formats[2] = checked_format(z_format);
    const int gap = hrx_trunc(60 * g_hrx.scale);
    p.gap = gap;
    p.label_band = hrx_trunc((hrx_font_height(0) + 4) * g_hrx.label_factor[0]);
    p.number_band = hrx_trunc(hrx_font_height(0) * g_hrx.number_factor[0]);
    int L = hrx_inches_to_units(margins[0] * g_hrx.x_ratio) + gap;
    // Taken before the z label and numbers widen L, so the date starts at the margin.
    p.date_position[0] = g_hrx.offset_x + L;
    if (g_hrx.axes_shown[2] && !g_view.labels[2].empty()) L += p.label_band + 2 * gap;
    if (g_hrx.numbers_shown[2]) L += p.label_band + gap;
    const int R = hrx_inches_to_units(margins[1] * g_hrx.x_ratio);
    // Shrinks the plot if it does not fit: with a page width of 1000, L = 150, R = 50 and a gap of
    // 10, a length of 900 becomes 790. With a caller's origin the lengths are left alone.
    if (!p.origin_offset_used && p.x_length + L + R + gap > g_hrx.plot_width)
        p.x_length = g_hrx.plot_width - (L + R + gap);
    int U = hrx_inches_to_units(margins[2] * g_hrx.y_ratio) + gap;
    int B = hrx_inches_to_units(margins[3] * g_hrx.y_ratio) + gap;
    if (date_text && *date_text) U += hrx_inches_to_units(0.2 * g_hrx.y_ratio);
    // The title's height is not in U yet, which places the date above the title.
    p.date_position[1] =
        g_hrx.offset_y + g_hrx.plot_height - U + hrx_inches_to_units(0.08 * g_hrx.y_ratio);
    if (title && *title) {
        U += hrx_title_height(title);
        p.y_number_overhang = gap;
    }
    if (g_hrx.numbers_shown[0]) {
        U += gap;
        B += gap;
    }
    if (p.origin_offset_used) {
        p.x_origin = g_hrx.offset_x + hrx_inches_to_units(p.origin_offset[0] * g_hrx.x_ratio);
        p.y_origin = g_hrx.offset_y + hrx_inches_to_units(p.origin_offset[1] * g_hrx.y_ratio);
    } else {
        if (p.y_length + U + B + p.y_number_overhang > g_hrx.plot_height)
            p.y_length = g_hrx.plot_height - (U + B + p.y_number_overhang);
        p.x_origin = g_hrx.offset_x + L;
        p.y_origin = g_hrx.offset_y + B;
    }
    // Flat label positions have no use here; hrx_draw_3d_axis places the labels in the planes of
    // the box.
    p.x_label_position = p.y_label_position = 0;
    p.plot_box[0] = p.x_origin;
    p.plot_box[1] = p.y_origin;
    p.plot_box[2] = p.x_origin + p.x_length;
    p.plot_box[3] = p.y_origin + p.y_length;
}

void hrx_set_box_proportions(double px, double py, double pz) {
    HrxView& v = g_view;
    v.unit = hrx_inches_to_units(6.0 / std::max({px, py, pz}));
    v.bx = px * v.unit;
    v.by = py * v.unit;
    v.bz = pz * v.unit;
    v.zoom = 1.0;
}

// System 1 gives the viewpoint in box proportions, 2 in data units, and 3 as angles in radians
// with a distance: a turns around the z axis and b is measured from it. System 2 is just stored,
// because the data scales are not known before hrx_setup_view.
void hrx_set_viewpoint(int system, double a, double b, double c) {
    HrxView& v = g_view;
    if (system < 1 || system > 3) hrx_error_exit("Unrecognized 3D coordinate system");
    v.system = system;
    v.viewpoint[0] = a, v.viewpoint[1] = b, v.viewpoint[2] = c;
    if (system == 1) {
        v.ex = a * v.unit, v.ey = b * v.unit, v.ez = c * v.unit;
    } else if (system == 3) {
        // Relative to the target; the target is added when the view is set up.
        v.ex = c * v.unit * std::sin(b) * std::cos(a);
        v.ey = c * v.unit * std::sin(b) * std::sin(a);
        v.ez = c * v.unit * std::cos(b);
    }
}

void hrx_setup_view() {
    HrxView& v = g_view;
    const double* s = v.scaling;
    // Box units per data unit: a box side of 3000 over a range of 0 to 50 gives 60. The ranges
    // must not be empty, as they are divisors.
    v.sx = v.bx / (s[1] - s[0]);
    v.sy = v.by / (s[6] - s[5]);
    v.sz = v.bz / (s[12] - s[10]);
    if (v.system == 2) {
        v.ex = v.viewpoint[0] * v.sx;
        v.ey = v.viewpoint[1] * v.sy;
        v.ez = v.viewpoint[2] * v.sz;
    }
    v.tx = v.bx / 2, v.ty = v.by / 2, v.tz = v.bz / 2;
    v.cx = v.cy = 0;
    v.zoom = 1.0;
    v.direction = -1;
    // Can't be done before the target, the centre of the box, is set. It adds to ex, ey and ez in
    // place, so in system 3 hrx_set_viewpoint must run again before the view is set up again.
    if (v.system == 3) v.ex += v.tx, v.ey += v.ty, v.ez += v.tz;
    // Compares the distance to the target with half the box diagonal, squared to save the roots.
    // For a cube of side 10 the right side is 300, so distances up to about 8.66 are refused.
    // Outside that sphere the divisor in hrx_project_point stays positive for points in the box.
    if (4 * (sq(v.ex - v.tx) + sq(v.ey - v.ty) + sq(v.ez - v.tz)) <=
        sq(v.bx) + sq(v.by) + sq(v.bz)) {
        hrx_log_error("Viewpoint too close. Changed to isometric");
        v.ex = 1000 * v.bx, v.ey = -1000 * v.bx, v.ez = 1000 * v.bx;
    }
    hrx_projection_constants();
}

// Must run again after a change of the zoom, the viewpoint or the target, since projection uses
// the stored values. f1 is the distance to the target and f3 the square of its horizontal part; f3
// is a divisor, so the viewpoint may not stand straight above or below the target.
void hrx_projection_constants() {
    HrxView& v = g_view;
    v.f1 = std::sqrt(sq(v.ex - v.tx) + sq(v.ey - v.ty) + sq(v.ez - v.tz));
    v.f3 = sq(v.ex - v.tx) + sq(v.ey - v.ty);
    v.f2 = v.zoom * v.f1 / std::sqrt(v.f3);
}

// Perspective projection along the line from viewpoint to target. The sum under f2 grows with the
// depth of the point, so far points are drawn closer together. For the target itself both
// numerators are zero, and it lands on (cx, cy); that is why hrx_fit_step can move the picture by
// changing cx and cy alone.
HrxUv hrx_project_point(double x, double y, double z) {
    const HrxView& v = g_view;
    const double dx = v.ex - v.tx, dy = v.ey - v.ty, dz = v.ez - v.tz;
    const double q = (v.ey - y) * dy + (v.ex - x) * dx;
    const double s = v.f2 / ((v.ez - z) * dz + q);
    return {hrx_trunc(((v.ex - x) * dy - (v.ey - y) * dx) * v.f1 * s) + v.cx,
            hrx_trunc((q * dz - (v.ez - z) * v.f3) * s) + v.cy};
}

HrxUv hrx_project_scaled(double x, double y, double z) {
    return hrx_project_point(x * g_view.sx, y * g_view.sy, z * g_view.sz);
}

// Takes the axis minimum off first, because the box begins at zero. A NaN coordinate returns false
// and leaves out unset, so callers must test the result before they use the point.
bool hrx_project_data_point(double x, double y, double z, HrxUv& out) {
    if (std::isnan(x) || std::isnan(y) || std::isnan(z)) return false;
    const double* s = g_view.scaling;
    out = hrx_project_scaled(x - s[0], y - s[5], z - s[10]);
    return true;
}

void hrx_extent_reset() {
    // The range starts inverted, so that the first point added replaces both its minimum and its
    // maximum.
    g_view.extent[0] = g_view.extent[2] = 5000;
    g_view.extent[1] = g_view.extent[3] = -5000;
}

void hrx_extent_add(int x, int y) {
    int* e = g_view.extent;
    e[0] = std::min(e[0], x);
    e[1] = std::max(e[1], x);
    e[2] = std::min(e[2], y);
    e[3] = std::max(e[3], y);
}

void hrx_extent_add_box_point(double x, double y, double z) {
    const HrxUv p = hrx_project_point(x, y, z);
    hrx_extent_add(p.u, p.v);
}

void hrx_extent_add_plane_segment(double a1, double b1, double z1, double a2, double b2,
                                  double z2) {
    double x, y;
    hrx_plane_to_box(a1, b1, x, y);
    hrx_extent_add_box_point(x, y, z1);
    hrx_plane_to_box(a2, b2, x, y);
    hrx_extent_add_box_point(x, y, z2);
}

void hrx_extent_add_axes() {
    HrxView& v = g_view;
    // The lengths and second_side used below come from this call, so it must stay first.
    hrx_choose_axis_sides();
    // Plane coordinates: a runs along B, b along A (base plane, mode 1).
    hrx_extent_add_plane_segment(0, 0, 0, v.b.length, 0, 0);
    hrx_extent_add_plane_segment(0, 0, 0, 0, v.a.length, 0);
    // The z axis stands at the far end of b; its foot is at the a = b.length end of the base plane
    // when second_side is set.
    if (v.second_side) hrx_extent_add_plane_segment(v.b.length, 0, 0, v.b.length, 0, v.bz);
}

// Measures the projected box and lets hrx_fit_step correct centre and zoom, for 50 passes at the
// most. If none is accepted, the view keeps the state of the last step.
void hrx_fit_view() {
    const HrxView& v = g_view;
    for (int pass = 0; pass < 50; ++pass) {
        hrx_extent_reset();
        // The bits of c choose the corner: c = 5 has bits 1 and 4 set and gives (bx, 0, bz).
        for (int c = 0; c < 8; ++c)
            hrx_extent_add_box_point(c & 1 ? v.bx : 0, c & 2 ? v.by : 0, c & 4 ? v.bz : 0);
        if (hrx_fit_step()) return;
    }
}

// One step of the fit, working on the extent the caller has just measured. Returns 1 when the size
// is accepted; otherwise it changes the zoom and returns 0, and the extent has to be measured
// again.
int hrx_fit_step() {
    HrxView& v = g_view;
    const int x0 = g_plot.x_origin, y0 = g_plot.y_origin;
    const int lx = g_plot.x_length, ly = g_plot.y_length;
    const int* e = v.extent;
    // The mean of the gaps at both ends centres the picture. For an area from 100 to 500 and an
    // extent from 50 to 250 the gaps are 250 and 50, so it moves by 150 to 200-400. The move does
    // not alter w and h.
    v.cx += ((x0 + lx - e[1]) + (x0 - e[0])) / 2;
    v.cy += ((y0 + ly - e[3]) + (y0 - e[2])) / 2;
    const int w = e[1] - e[0], h = e[3] - e[2];
    // Accepts a picture that is no more than 19 units too large either way and that comes within
    // 39 units of filling at least one way. For a length of 400, widths up to 419 pass.
    if (lx + 19 >= w && ly + 19 >= h && (ly - 39 <= h || lx - 39 <= w)) return 1;
    if (v.direction == -1) {
        // The zoom moves one way until the picture passes the wanted size, then turns round with
        // half the step. The steps shrink at each turn, so the search closes in on the fitting
        // zoom.
        if (w < lx && h < ly) {
            v.zoom_step /= 2;
            v.direction = 1;
            v.zoom += v.zoom_step;
        } else {
            v.zoom -= v.zoom_step;
        }
    } else {
        if (w > lx || h > ly) {
            v.zoom_step /= 2;
            v.direction = -1;
            v.zoom -= v.zoom_step;
        } else {
            v.zoom += v.zoom_step;
        }
    }
    hrx_projection_constants();
    return 0;
}

// Decides which box sides carry the axes, from where the viewpoint stands relative to the centre.
// Side a gets x and side b gets y when the viewpoint is off the centre in the same sense both
// ways; otherwise they swap. Run it before using v.a, v.b or second_side.
void hrx_choose_axis_sides() {
    HrxView& v = g_view;
    const double* s = v.scaling;
    Hrx3dSide x, y;
    x.minimum = s[0], x.maximum = s[1], x.step = s[2], x.length = v.bx;
    x.label = v.labels[0], x.colour = v.label_colours[0], x.format = v.formats[0], x.axis = 0;
    y.minimum = s[5], y.maximum = s[6], y.step = s[7], y.length = v.by;
    y.label = v.labels[1], y.colour = v.label_colours[1], y.format = v.formats[1], y.axis = 1;
    const bool first = (v.ex > v.tx && v.ey > v.ty) || (v.ex <= v.tx && v.ey <= v.ty);
    // Above zero when the viewpoint is farther off in x than in y. With offsets of 2000 and 1000
    // the ratio is 1; x is then side a, and second_side is 0.
    const double ratio = std::fabs((v.ex - v.tx) / (v.ey - v.ty)) - 1;
    if (first) {
        v.a = x, v.b = y;
        v.second_side = ratio > 0 ? 0 : 1;
        // A direction of -1 makes the values run from maximum to minimum along the plane
        // coordinate, which hrx_draw_3d_axis allows for when it places the ticks.
        v.a.direction = v.b.direction = v.ex > v.tx ? -1 : 1;
    } else {
        v.a = y, v.b = x;
        v.second_side = ratio < 0 ? 0 : 1;
        v.a.direction = v.tx > v.ex ? -1 : 1;
        v.b.direction = v.tx > v.ex ? 1 : -1;
    }
}

void hrx_set_x_axis_label_3d(const char* text, int64_t colour) {
    // A null text gives an empty label, which draws nothing; the z label's text also decides
    // whether hrx_layout_3d reserves room for it.
    g_view.labels[0] = text ? std::string(text, strnlen(text, 256)) : "";
    g_view.label_colours[0] = colour;
}

void hrx_set_y_axis_label_3d(const char* text, int64_t colour) {
    g_view.labels[1] = text ? std::string(text, strnlen(text, 256)) : "";
    g_view.label_colours[1] = colour;
}

void hrx_set_z_axis_label_3d(const char* text, int64_t colour) {
    g_view.labels[2] = text ? std::string(text, strnlen(text, 256)) : "";
    g_view.label_colours[2] = colour;
}

void hrx_set_3d_tick_direction(double flag) {
    // The sign is multiplied into the tick length, so a nonzero flag turns the ticks to the other
    // side of the axis.
    g_view.tick_direction = flag == 0 ? 1 : -1;
}

void hrx_draw_box_edge(double x1, double y1, double z1, double x2, double y2, double z2) {
    const HrxView& v = g_view;
    g_lines.hidden_mode = 0;
    const int kind = g_hrx.plot_kind;
    if (kind == HRX_SURFACE || kind == HRX_SURFACE_PICTURE) {
        const auto near_far = [&](double x, double y, double z) {
            return std::fabs(x - v.far_corner[0]) < 0.1 * v.bx &&
                   std::fabs(y - v.far_corner[1]) < 0.1 * v.by &&
                   std::fabs(z - v.far_corner[2]) < 0.1 * v.bz;
        };
        // In the surface kinds an edge that touches the far corner, within a tenth of the box
        // sides, is drawn in hidden mode. The mode stays set after the call, so hrx_draw_3d_box
        // clears it after its last edge.
        if (near_far(x1, y1, z1) || near_far(x2, y2, z2)) g_lines.hidden_mode = 1;
    }
    const HrxUv p = hrx_project_point(x1, y1, z1), q = hrx_project_point(x2, y2, z2);
    ++g_hrx.polyline;
    hrx_line(p.u, p.v, q.u, q.v);
}

void hrx_draw_3d_box(int flag) {
    if (!flag) return;
    const HrxView& v = g_view;
    hrx_set_dash(1);
    g_lines.no_horizon_update = true;
    const double X = v.bx, Y = v.by, Z = v.bz;
    // The loop draws the base and the top, four edges each; the four uprights follow.
    for (double z : {0.0, Z}) {
        hrx_draw_box_edge(0, 0, z, X, 0, z);
        hrx_draw_box_edge(X, 0, z, X, Y, z);
        hrx_draw_box_edge(X, Y, z, 0, Y, z);
        hrx_draw_box_edge(0, Y, z, 0, 0, z);
    }
    hrx_draw_box_edge(0, 0, 0, 0, 0, Z);
    hrx_draw_box_edge(X, 0, 0, X, 0, Z);
    hrx_draw_box_edge(X, Y, 0, X, Y, Z);
    hrx_draw_box_edge(0, Y, 0, 0, Y, Z);
    g_lines.no_horizon_update = false;
    g_lines.hidden_mode = 0;
}

void hrx_draw_3d_axes() {
    if (!g_hrx.axes_shown[0] && !g_hrx.axes_shown[1] && !g_hrx.axes_shown[2]) return;
    wqm_set_line_width(0);
    hrx_choose_axis_sides();
    hrx_draw_3d_axis_lines();
    hrx_draw_3d_axis_set();
    // The flags are cleared once both steps have used them, so a second call draws nothing until
    // they are set again.
    g_hrx.axes_shown[0] = g_hrx.axes_shown[1] = g_hrx.axes_shown[2] = 0;
    g_plot.text_plane = 0;
}

void hrx_draw_3d_axis_lines() {
    HrxView& v = g_view;
    const int saved = g_plot.dash_pattern;
    hrx_set_dash(1);
    wqm_set_colour(g_plot.axes_colour);
    g_plot.text_plane = 1;
    v.plane_offset = 0;
    // The axis is made thick by 11 parallel lines, one unit apart, going outwards from the edge of
    // the base.
    if (g_hrx.axes_shown[v.a.axis])
        for (int k = 0; k <= 10; ++k) draw_plane_line(0, -k, v.a.length, -k);
    if (g_hrx.axes_shown[v.b.axis])
        for (int k = 0; k <= 10; ++k) draw_plane_line(-k, 0, -k, v.b.length);
    if (g_hrx.axes_shown[2]) {
        g_plot.text_plane = 2;
        // Plane 2 is the vertical plane; the offset puts it at the far end of side b, where the z
        // axis stands.
        v.plane_offset = v.b.length;
        const int outward = v.second_side ? -1 : 1;
        for (int k = 0; k <= 9; ++k) draw_plane_line(outward * k, 0, outward * k, v.bz);
    }
    g_plot.text_plane = 0;
    g_plot.dash_pattern = saved;
}

void hrx_draw_3d_axis_set() {
    HrxView& v = g_view;
    hrx_set_dash(1);
    const double* s = v.scaling;
    g_plot.text_plane = 1;
    v.plane_offset = 0;
    // Side a must be drawn before side b: it stores its end numbers in corner_numbers, and side b
    // checks against them.
    hrx_draw_3d_axis(v.a.direction, v.a.label, v.a.format, -1, v.a.colour,
                     g_hrx.numbers_shown[v.a.axis], g_hrx.axes_shown[v.a.axis], v.a.length,
                     v.a.maximum, v.a.minimum, v.a.step);
    hrx_draw_3d_axis(v.b.direction, v.b.label, v.b.format, 1, v.b.colour,
                     g_hrx.numbers_shown[v.b.axis], g_hrx.axes_shown[v.b.axis], v.b.length,
                     v.b.maximum, v.b.minimum, v.b.step);
    g_plot.text_plane = 2;
    v.plane_offset = v.b.length;
    // A direction of 0 counts as ascending. Note the order of the z limits in s: maximum at 12,
    // minimum at 10, step at 11.
    hrx_draw_3d_axis(0, v.labels[2], v.formats[2], 2, v.label_colours[2], g_hrx.numbers_shown[2],
                     g_hrx.axes_shown[2], v.bz, s[12], s[10], s[11]);
    g_plot.text_plane = 0;
}

void hrx_draw_3d_axis(int direction, const std::string& label, const std::string& format, int side,
                      int64_t colour, int numbers_shown, int axis_shown, double length,
                      double maximum, double minimum, double step) {
    HrxView& v = g_view;
    const int font = g_hrx.current_font;
    const double number_size = g_hrx.number_factor[font] * 1.4 / g_hrx.scale;
    const double label_size = g_hrx.label_factor[font] * 1.4 / g_hrx.scale;
    const double height = hrx_font_height(font);
    const std::string fmt = axis_format(format, step);
    // Side 2 lies in the vertical plane; its outward side turns with the
    // plane the z axis stands in.
    const int outward = side == 2 && v.second_side ? -1 : 1;
    const double distance = TICK_LENGTH + height * number_size + 20;
    const double range = maximum - minimum;
    // An empty range or a zero step leaves the axis without ticks, numbers and label, and keeps
    // the division below finite.
    if (range == 0 || step == 0 || !std::isfinite(range / step)) return;
    // Rounds to the nearest count: a range of 11 with step 3 gives 4, and the value 12 is then
    // stopped by the check in the loop. The small tolerance there keeps a last value that is over
    // the maximum through rounding alone.
    const int n = hrx_trunc(range / step + 0.5);
    double(&first_numbers)[2][2] = v.corner_numbers;
    for (int i = 0; i <= n; ++i) {
        const double value = minimum + i * step;
        if ((step > 0 && value > maximum + 1e-9 * std::fabs(step)) ||
            (step < 0 && value < maximum - 1e-9 * std::fabs(step)))
            break;
        // With limits 0 to 10 and a length of 1000, the value 2.5 stands at 250, or at 750 when
        // the direction is -1.
        const double pos = direction == -1 ? (maximum - value) * length / range
                                           : (value - minimum) * length / range;
        if (axis_shown) {
            wqm_set_colour(g_plot.axes_colour);
            const double t = TICK_LENGTH * v.tick_direction;
            if (side == -1)
                draw_plane_line(pos, 0, pos, -t);
            else if (side == 1)
                draw_plane_line(0, pos, -t, pos);
            else
                draw_plane_line(0, pos, outward * t, pos);
        }
        const std::string text = axis_number(fmt, value);
        const int half = hrx_text_half_width(text.c_str(), number_size);
        double x, y, angle;
        if (side == -1) {
            x = pos - half, y = -distance, angle = 0;
            if (i == 0 || i == n) {
                // Keeps where the first and last numbers of side a stand, so that side b can avoid
                // them at the shared corner.
                first_numbers[i == 0 ? 0 : 1][0] = pos;
                first_numbers[i == 0 ? 0 : 1][1] = -distance;
            }
        } else if (side == 1) {
            // At -90 degrees the text runs towards smaller y, so it starts half its width above
            // the tick to be centred on it.
            x = -distance, y = pos + half, angle = -90;
            if (i == 0 || i == n) {
                bool close = false;
                for (const auto& f : first_numbers)
                    if (std::hypot(f[0] - x, f[1] - pos) < 999) close = true;
                // Leaves out an end number that would crowd one of side a; its tick has been drawn
                // already.
                if (close) continue;
            }
        } else {
            // The lowest z number is left out, as it would stand at the foot of the axis among the
            // base numbers.
            if (i == 0) continue;
            x = outward * distance, y = pos - half, angle = 90;
        }
        if (numbers_shown) {
            wqm_set_colour(g_plot.tick_number_colour);
            ++g_hrx.polyline;
            hrx_draw_text(x, y, text.c_str(), angle, number_size);
        }
    }
    if (!label.empty()) {
        const char* text = label.c_str();
        const int prefix = hrx_take_width_prefix(text);
        if (prefix) wqm_set_line_width(prefix);
        const int half = hrx_text_half_width(text, label_size);
        // Labels lie beyond the numbers. With a font height of 20 and both sizes 1, numbers stand
        // at 80 and labels at 160, or 140 on the z axis.
        const double d = side == 2 ? height * number_size + 80 + TICK_LENGTH
                                   : height * (number_size + label_size) + 80 + TICK_LENGTH;
        wqm_set_colour(colour);
        ++g_hrx.polyline;
        if (side == -1)
            hrx_draw_text(length / 2 - half, -d, text, 0, label_size);
        else if (side == 1)
            hrx_draw_text(-d, length / 2 + half, text, -90, label_size);
        else
            hrx_draw_text(outward * d, length / 2 - half, text, 90, label_size);
    }
    // A label may switch fonts, so the font from the start is put back for the next axis.
    g_hrx.current_font = font;
    wqm_set_line_width(0);
}

void hrx_draw_3d_symbols(int count, const double* table) {
    const double size = g_hrx.symbol_size;
    for (int i = 0; i < count; ++i) {
        // Row layout: x, y, z, symbol, size, colour, line width. A row with a NaN coordinate is
        // passed over before its settings take effect, and a zero size keeps the one before.
        const double* r = table + 7 * i;
        HrxUv p;
        if (!hrx_project_data_point(r[0], r[1], r[2], p)) continue;
        hrx_set_symbol(hrx_trunc(r[3]));
        if (r[4] != 0) hrx_set_symbol_size(r[4]);
        wqm_set_colour(int64_t(r[5]));
        wqm_set_line_width(r[6]);
        hrx_draw_symbol(p.u, p.v);
    }
    g_hrx.symbol_size = size;
    hrx_set_clip_window(0);
    wqm_set_line_width(0);
}

void hrx_draw_3d_lines(int count, const double* table) {
    g_lines.no_horizon_update = true;
    for (int i = 0; i < count; ++i) {
        // Row layout: two points of three values, then colour, line type, line width and the
        // hidden flag. Both ends must project, or the line is left out.
        const double* r = table + 10 * i;
        HrxUv p, q;
        if (!hrx_project_data_point(r[0], r[1], r[2], p) ||
            !hrx_project_data_point(r[3], r[4], r[5], q))
            continue;
        g_lines.hidden_mode = r[9] != 0 ? 1 : 0;
        wqm_set_colour(int64_t(r[6]));
        hrx_set_line_type(hrx_trunc(r[7]));
        wqm_set_line_width(r[8]);
        ++g_hrx.polyline;
        hrx_line(p.u, p.v, q.u, q.v);
    }
    hrx_set_clip_window(0);
    wqm_set_line_width(0);
    g_lines.no_horizon_update = false;
    g_lines.hidden_mode = 0;
}

void hrx_draw_3d_arrows(int count, const double* table) {
    g_lines.no_horizon_update = true;
    for (int i = 0; i < count; ++i) {
        const double* r = table + 13 * i;
        HrxUv p, q;
        if (!hrx_project_data_point(r[0], r[1], r[2], p) ||
            !hrx_project_data_point(r[3], r[4], r[5], q))
            continue;
        g_lines.hidden_mode = r[12] != 0 ? 1 : 0;
        wqm_set_colour(int64_t(r[9]));
        hrx_set_line_type(hrx_trunc(r[10]));
        wqm_set_line_width(r[11]);
        // The arrow code is a character value: its first bytes.
        char code[9] = {};
        memcpy(code, &r[8], 8);
        ++g_hrx.polyline;
        // Columns 6 and 7 go to the arrow unchanged; column 8 holds the code, and 9 to 12 are
        // colour, line type, line width and hidden flag.
        hrx_draw_arrow(code, 3, p.u, p.v, q.u, q.v, r[6], r[7]);
    }
    hrx_set_clip_window(0);
    wqm_set_line_width(0);
    g_lines.no_horizon_update = false;
    g_lines.hidden_mode = 0;
}

void hrx_reset_3d_state() {
    // Assigning a new view also clears labels, formats and the stored corner numbers, so nothing
    // of the old plot is left in g_view.
    g_view = HrxView();
}
