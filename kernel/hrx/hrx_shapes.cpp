// Lines, arcs, circles, radial lines and arrows of the old plotting layer's
// annotation tables, and the grid of polar pictures.
#include <cmath>
#include <cstring>

#include "hrx_device.h"
#include "hrx_plot.h"

namespace {

// Turns rows of annotation tables into calls of hrx_line: segments, arcs and rays through
// hrx_draw_shapes, arrows through hrx_draw_arrows, and the circles and rays of the polar grid.
// Positions given as data values or inches are converted to page units first; arcs are then cut
// into chords. Strokes are kept apart by raising g_hrx.polyline, which the arc and ray routines
// leave to their callers. An arrow hands its ends and head vectors to the head drawing through
// g_arrow, so hrx_draw_arrow has to fill it before hrx_draw_arrowhead is called.
constexpr double ARC_STEP = 0.0628318530717959; // 1/100 of a turn

struct ArrowState {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double hx = 0, hy = 0; // head vector
    double bx = 0, by = 0; // barb vector
};
// Outlives a single arrow: hrx_draw_arrow called with a mode other than 1, 2 or 3 reuses the ends
// left here.
ArrowState g_arrow;

bool three_d() {
    const int k = g_hrx.plot_kind;
    return k == HRX_XYZ || k == HRX_SURFACE || k == HRX_SURFACE_PICTURE;
}

// The result keeps its fraction, so a centre is rounded only once, when the points of the arc or
// ray are formed.
double data_x(double x) {
    return (x - g_plot.x_min) * (g_plot.x_length / (g_plot.x_max - g_plot.x_min)) + g_plot.x_origin;
}
double data_y(double y) {
    return (y - g_plot.y_min) * (g_plot.y_length / (g_plot.y_max - g_plot.y_min)) + g_plot.y_origin;
}
// Radii are scaled by the x axis alone, so a circle stays round on the page when the axes differ
// in scale. With 1000 units for an x range of 10, a radius of 2 becomes 200 units both ways.
double data_sx() {
    return g_plot.x_length / (g_plot.x_max - g_plot.x_min);
}
double inch_ratio() {
    return double(g_hrx.plot_width) / g_hrx.page_x;
}

void arrow_line(double x1, double y1, double x2, double y2) {
    ++g_hrx.polyline;
    hrx_line(hrx_trunc(x1), hrx_trunc(y1), hrx_trunc(x2), hrx_trunc(y2));
}

// One head at the tip with the head vector (hx, hy) and barb vector (bx, by).
void head(double tx, double ty, double hx, double hy, double bx, double by, char shape) {
    // The head vector runs from the base to the tip. With the tip at (100, 0), head vector (20, 0)
    // and barb vector (0, 5), the sides end at (80, 5) and (80, -5); shape '2' leaves the base
    // between them open.
    const double base_x = tx - hx, base_y = ty - hy;
    arrow_line(tx, ty, base_x + bx, base_y + by);
    arrow_line(tx, ty, base_x - bx, base_y - by);
    if (shape != '2') arrow_line(base_x + bx, base_y + by, base_x - bx, base_y - by);
}

} // namespace

void hrx_line_new_stroke(int x1, int y1, int x2, int y2, int flag) {
    // A zero flag keeps the current polyline number, so the segment counts as part of the stroke
    // before it.
    if (flag) ++g_hrx.polyline;
    hrx_line(x1, y1, x2, y2);
}

void hrx_line_data(int flag, double x1, double y1, double x2, double y2) {
    const HrxPoint a = hrx_map_point(x1, y1), b = hrx_map_point(x2, y2);
    hrx_line_new_stroke(a.x, a.y, b.x, b.y, flag);
}

// Angles are in radians. An end at or below start skips the loop and gives one straight chord
// between the two points.
void hrx_arc_units(double cx, double cy, double r, double start, double end) {
    auto p = [&](double a) {
        return HrxPoint{hrx_trunc(cx + r * std::cos(a) + 0.5),
                        hrx_trunc(cy + r * std::sin(a) + 0.5)};
    };
    HrxPoint last = p(start);
    // The k-th angle is start + k steps, not a running sum: a sum drifts, and
    // a full circle then ended in a sliver chord of no length on the start.
    // At most a few turns of chords; a runaway angle range draws no more.
    for (int k = 1; k <= 100000 && start + k * ARC_STEP < end; ++k) {
        const HrxPoint q = p(start + k * ARC_STEP);
        hrx_line(last.x, last.y, q.x, q.y);
        last = q;
    }
    // The last chord runs to the end angle itself, whatever part of a step is left. For a full
    // circle from 0 to 2 pi the loop draws 99 chords and this one closes it.
    const HrxPoint q = p(end);
    hrx_line(last.x, last.y, q.x, q.y);
    if (g_plot.dash_pattern != 1) wqm_put_byte(WQM_GS);
}

void hrx_arc_data(double cx, double cy, double r, double start, double end) {
    hrx_arc_units(data_x(cx), data_y(cy), r * data_sx(), start, end);
}

void hrx_arc_inches(double cx, double cy, double r, double start, double end) {
    const double q = inch_ratio();
    hrx_arc_units(g_hrx.offset_x + hrx_inches_to_units(cx) * q,
                  g_hrx.offset_y + hrx_inches_to_units(cy) * q, hrx_inches_to_units(r) * q, start,
                  end);
}

// With centre (1000, 1000), radii 100 and 300 and angle 0, the line goes from (1100, 1000) to
// (1300, 1000).
void hrx_ray_units(double cx, double cy, double r1, double r2, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    hrx_line(hrx_trunc(cx + r1 * c + 0.5), hrx_trunc(cy + r1 * s + 0.5),
             hrx_trunc(cx + r2 * c + 0.5), hrx_trunc(cy + r2 * s + 0.5));
}

void hrx_ray_data(double cx, double cy, double r1, double r2, double angle) {
    hrx_ray_units(data_x(cx), data_y(cy), r1 * data_sx(), r2 * data_sx(), angle);
}

void hrx_ray_inches(double cx, double cy, double r1, double r2, double angle) {
    const double q = inch_ratio();
    hrx_ray_units(g_hrx.offset_x + hrx_inches_to_units(cx) * q,
                  g_hrx.offset_y + hrx_inches_to_units(cy) * q, hrx_inches_to_units(r1) * q,
                  hrx_inches_to_units(r2) * q, angle);
}

// Each row holds nine values: type, line type, five geometry values, colour and line width. Types
// 1 to 3 are lines in data values, inches and page units, 4 and 5 are arcs and 6 and 7 rays, each
// in data values and then inches.
void hrx_draw_shapes(int count, const double* table) {
    for (int i = 0; i < count; ++i) {
        const double* r = table + 9 * i;
        const int type = hrx_trunc(r[0]);
        const double* g = r + 2;
        if (hrx_is_missing(g[0]) || hrx_is_missing(g[1]) || hrx_is_missing(g[2]) ||
            hrx_is_missing(g[3]))
            continue;
        if (type < 1 || type > 7) continue;
        // The types placed by data values use the 2-D axis mapping, so they are left out of 3-D
        // pictures; the inch and page-unit types still appear.
        if ((type == 1 || type == 4 || type == 6) && three_d()) continue;
        hrx_set_line_type(hrx_trunc(r[1]));
        wqm_set_colour(int64_t(r[7]));
        wqm_set_line_width(r[8]);
        hrx_set_clip_window(g_hrx.clip_switches[type <= 3 ? 1 : 3]);
        switch (type) {
        case 1:
            hrx_line_data(hrx_trunc(g[4]), g[0], g[1], g[2], g[3]);
            break;
        case 2:
            hrx_line_new_stroke(hrx_inches_to_units(g[0]), hrx_inches_to_units(g[1]),
                                hrx_inches_to_units(g[2]), hrx_inches_to_units(g[3]),
                                hrx_trunc(g[4]));
            break;
        case 3:
            hrx_line_new_stroke(hrx_trunc(g[0]), hrx_trunc(g[1]), hrx_trunc(g[2]), hrx_trunc(g[3]),
                                hrx_trunc(g[4]));
            break;
        case 4:
            hrx_arc_data(g[0], g[1], g[2], g[3], g[4]);
            // The chords of an arc share one number; raising it afterwards keeps the next stroke
            // apart from the arc.
            ++g_hrx.polyline;
            break;
        case 5:
            hrx_arc_inches(g[0], g[1], g[2], g[3], g[4]);
            ++g_hrx.polyline;
            break;
        case 6:
            hrx_ray_data(g[0], g[1], g[2], g[3], g[4]);
            break;
        default:
            hrx_ray_inches(g[0], g[1], g[2], g[3], g[4]);
            break;
        }
    }
    wqm_set_line_width(0);
}

void hrx_draw_arrowhead(int end, char shape) {
    const ArrowState& a = g_arrow;
    // The first end gets the negated head vector so that its head points the other way. The barb
    // vector stays as it is, because head() uses it with both signs.
    if (end == 1)
        head(a.x2, a.y2, a.hx, a.hy, a.bx, a.by, shape);
    else
        head(a.x1, a.y1, -a.hx, -a.hy, a.bx, a.by, shape);
}

void hrx_draw_arrow(const char* code, int mode, double x1, double y1, double x2, double y2,
                    double ratio, double size) {
    ArrowState& a = g_arrow;
    if (mode == 1) {
        const HrxPoint p = hrx_map_point(x1, y1), q = hrx_map_point(x2, y2);
        a.x1 = p.x, a.y1 = p.y, a.x2 = q.x, a.y2 = q.y;
    } else if (mode == 2) {
        a.x1 = hrx_page_x(x1), a.y1 = hrx_page_y(y1), a.x2 = hrx_page_x(x2), a.y2 = hrx_page_y(y2);
    } else if (mode == 3) {
        a.x1 = x1, a.y1 = y1, a.x2 = x2, a.y2 = y2;
    }
    double length = std::hypot(a.x2 - a.x1, a.y2 - a.y1);
    // Keeps the divisions below defined. Both differences are zero here, so the direction becomes
    // (0, 0) and the heads shrink to a point.
    if (length == 0) length = 1e-7;
    const double ux = (a.x2 - a.x1) / length, uy = (a.y2 - a.y1) / length;
    const double h = hrx_inches_to_units(size) * g_hrx.scale;
    // Half the width of the head's base: a head 40 units long with ratio 4 gives 10, so the base
    // is 20 wide. Ratio 0 flattens the head to a line.
    const double b = ratio != 0 ? h / ratio : 0;
    a.hx = ux * h, a.hy = uy * h;
    a.bx = -uy * b, a.by = ux * b;
    // The first character is the head's shape, the second its ends: '0' for none, '2' for both,
    // anything else for the second point only. A missing character counts as '0'.
    const char shape = code && code[0] ? code[0] : '0';
    const char heads = code && code[0] && code[1] ? code[1] : '0';
    double sx1 = a.x1, sy1 = a.y1, sx2 = a.x2, sy2 = a.y2;
    // The shaft of this outlined head stops at the base, as it would otherwise show inside the
    // triangle.
    if (shape == '1' && heads != '0') {
        sx2 -= a.hx, sy2 -= a.hy;
        if (heads == '2') sx1 += a.hx, sy1 += a.hy;
    }
    arrow_line(sx1, sy1, sx2, sy2);
    if (g_plot.dash_pattern != 1) ++g_hrx.polyline;
    const int saved = g_plot.dash_pattern;
    // Heads are solid even on a dashed shaft; the pattern is put back at the end for the next
    // caller.
    hrx_set_dash(1);
    if (heads != '0') {
        const int ends = heads == '2' ? 2 : 1;
        for (int e = 0; e < ends; ++e) {
            const int end = e == 0 ? 1 : 0;
            hrx_draw_arrowhead(end, shape == '0' ? '1' : shape);
            if (shape == '0') {
                // A filled head: three smaller open heads inside, each with
                // the tip a quarter of the head further back.
                const double tx = end == 1 ? a.x2 : a.x1, ty = end == 1 ? a.y2 : a.y1;
                const double dir = end == 1 ? 1 : -1;
                for (int q = 1; q <= 3; ++q) {
                    // All the inner heads end on the same base line. For a head of length 40 the
                    // tips lie 10, 20 and 30 units back and the lengths are 30, 20 and 10.
                    const double f = 1 - q / 4.0;
                    head(tx - dir * a.hx * q / 4.0, ty - dir * a.hy * q / 4.0, dir * a.hx * f,
                         dir * a.hy * f, a.bx * f, a.by * f, '2');
                }
            }
        }
    }
    g_plot.dash_pattern = saved;
}

// Each row holds eleven values: two end points, the ratio and size of the head, the code, colour,
// coordinate mode, line type and line width.
void hrx_draw_arrows(int count, const double* table) {
    hrx_set_dash(1);
    hrx_set_clip_window(g_hrx.clip_switches[2]);
    for (int i = 0; i < count; ++i) {
        const double* r = table + 11 * i;
        wqm_set_colour(int64_t(r[7]));
        wqm_set_line_width(r[10]);
        hrx_set_line_type(hrx_trunc(r[9]));
        // The arrow code is a character value: its first two bytes.
        char code[9] = {};
        // The double's bytes are copied as text, not converted as a number; the ninth byte of the
        // array stays zero and ends the string.
        memcpy(code, &r[6], 8);
        hrx_draw_arrow(code, hrx_trunc(r[8]), r[0], r[1], r[2], r[3], r[4], r[5]);
    }
    hrx_set_clip_window(0);
    wqm_set_line_width(0);
}

void hrx_draw_polar_grid(int style) {
    if (style == 0) return;
    // The pole lies at data (0, 0) and the outer radius is half the x range, so a range of -10 to
    // 10 gives circles at 1 to 9 and the rim at 10.
    const double R = (g_plot.x_max - g_plot.x_min) / 2;
    if (style == 1)
        hrx_set_dash(g_plot.x_length < 1024 ? 6 : 5);
    else if (style == 2)
        hrx_set_dash(6);
    else if (style == 3)
        hrx_set_dash(1);
    // Taken after the style has chosen its pattern, so the rays match the inner circles while the
    // rim between them is drawn solid.
    const int saved = g_plot.dash_pattern;
    for (int i = 1; i <= 9; ++i) {
        ++g_hrx.polyline;
        hrx_arc_data(0, 0, R * i / 10, 0, 2 * M_PI);
    }
    hrx_set_dash(1);
    ++g_hrx.polyline;
    hrx_arc_data(0, 0, R, 0, 2 * M_PI);
    g_plot.dash_pattern = saved;
    for (int k = 0; k < 36; ++k) {
        ++g_hrx.polyline;
        // Rays stand 10 degrees apart and start at a fifth of the radius, which keeps them from
        // crowding together at the pole.
        hrx_ray_data(0, 0, R / 5, R, k * 0.17453292519943306);
    }
}

void hrx_reset_arrow_state() {
    g_arrow = ArrowState();
}
