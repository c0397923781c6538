// Page units, mapping, clipping, line types and the temporary storages of the
// old plotting layer's plot side.
#include "hrx_plot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "hrx_3d.h"
#include "hrx_device.h"

// Turns data values, inches and page positions into the whole units that lines are drawn in, and
// decides where the plot sits on the page. Orientation and page scaling in g_hrx come first;
// hrx_layout_plot then sets lengths, origin and plot_box, which the mapping and clip window
// functions read. Lines enter through hrx_line, and the line writer calls back to hrx_clip_segment
// before writing. The current dash pattern and a small stack of saved values also live in g_plot.
HrxPlot g_plot;

namespace {

// The kinds whose ranges come from the six linear scaling values.
bool linear_kind(int kind) {
    return kind == HRX_XY || kind == HRX_BAR || kind == HRX_POLAR || kind == HRX_CONTOUR ||
           kind == HRX_BOX;
}

int round_unit(double v) {
    return hrx_trunc(v + 0.5);
}

bool inside(int x, int y) {
    return x >= g_plot.clip[0] && x <= g_plot.clip[1] && y >= g_plot.clip[2] && y <= g_plot.clip[3];
}

} // namespace

int hrx_inches_to_units(double inches) {
    return hrx_trunc(inches * WQM_UNITS_PER_INCH + 0.5);
}

// This swaps the sides of the logical page; the coordinates themselves are turned later, in
// hrx_write_segment.
void hrx_set_orientation(int portrait) {
    g_hrx.quarter_turn = portrait ? 1 : 0;
    g_hrx.page_x = portrait ? WQM_PAGE_Y : WQM_PAGE_X;
    g_hrx.page_y = portrait ? WQM_PAGE_X : WQM_PAGE_Y;
}

int hrx_page_x(double inches) {
    return hrx_trunc(hrx_inches_to_units(inches) * g_hrx.x_ratio + g_hrx.offset_x);
}

int hrx_page_y(double inches) {
    return hrx_trunc(hrx_inches_to_units(inches) * g_hrx.y_ratio + g_hrx.offset_y);
}

// The six values are minimum, step and maximum for x, then for y. The 0.1 absorbs rounding: 0 to
// 0.3 by 0.1 divides to just under 3 and still gives 3 intervals. A step longer than the range
// gives one interval, not 0. Other kinds keep the ranges already in g_plot.
void hrx_set_axis_ranges(int kind, const double* s) {
    if (!linear_kind(kind)) return;
    g_plot.x_min = s[0];
    g_plot.x_step = s[1];
    g_plot.x_max = s[2];
    g_plot.y_min = s[3];
    g_plot.y_step = s[4];
    g_plot.y_max = s[5];
    g_plot.x_intervals = hrx_trunc((s[2] - s[0]) / s[1] + 0.1);
    g_plot.y_intervals = hrx_trunc((s[5] - s[3]) / s[4] + 0.1);
    if (g_plot.x_intervals == 0) g_plot.x_intervals = 1;
    if (g_plot.y_intervals == 0) g_plot.y_intervals = 1;
}

int hrx_scale_value(int origin, double v, double units_per_data_unit, double minimum) {
    return hrx_trunc((v - minimum) * units_per_data_unit + origin + 0.5);
}

// On a logarithmic axis x_min and x_max must be exponents, as the value is replaced by its log10;
// zero and negative values pass unchanged. With origin 500, length 1000 and a linear range of 0 to
// 10, x 2.5 maps to 750.
int hrx_map_x(double x) {
    const double v = g_plot.x_log && x > 0 ? std::log10(x) : x;
    return hrx_scale_value(g_plot.x_origin, v, g_plot.x_length / (g_plot.x_max - g_plot.x_min),
                           g_plot.x_min);
}

int hrx_map_y(double y) {
    const double v = g_plot.y_log && y > 0 ? std::log10(y) : y;
    return hrx_scale_value(g_plot.y_origin, v, g_plot.y_length / (g_plot.y_max - g_plot.y_min),
                           g_plot.y_min);
}

// The sign is ignored and at least one of the top four fraction bits must be set, so an ordinary
// quiet NaN counts as missing. A NaN with its payload in the low 48 bits alone does not.
bool hrx_is_missing(double v) {
    uint64_t bits;
    memcpy(&bits, &v, 8);
    return std::isnan(v) && ((bits >> 48) & 0x7FFF) > 0x7FF0;
}

HrxPoint hrx_map_point(double x, double y) {
    HrxPoint p{hrx_map_x(x), hrx_map_y(y)};
    if (hrx_is_missing(x))
        p.x = HRX_MISSING_UNIT;
    else if (hrx_is_missing(y))
        p.y = HRX_MISSING_UNIT;
    return p;
}

// clip holds least x, greatest x, least y and greatest y in turned units. On a portrait page a box
// from x 500 to 2500 becomes y 619 to 2619, the ends changing places so that the lesser comes
// first. Call it after the layout has set plot_box.
void hrx_set_clip_window(int on) {
    if (!on) {
        g_plot.clip[0] = 0;
        g_plot.clip[1] = 4095;
        g_plot.clip[2] = 0;
        g_plot.clip[3] = 3119;
        return;
    }
    const int* b = g_plot.plot_box;
    if (g_hrx.quarter_turn) {
        g_plot.clip[0] = b[1];
        g_plot.clip[1] = b[3];
        g_plot.clip[2] = WQM_PAGE_Y - b[2];
        g_plot.clip[3] = WQM_PAGE_Y - b[0];
    } else {
        g_plot.clip[0] = b[0];
        g_plot.clip[1] = b[2];
        g_plot.clip[2] = b[1];
        g_plot.clip[3] = b[3];
    }
}

// Returns 0 when neither end is cut, 1 or 2 when the first or second end is moved, 3 for both and
// 4 when nothing is left. On the full page (-100,0)-(100,200) meets the left edge at t 0.5, so the
// first end becomes (0,100) and the code is 1.
int hrx_clip_segment(int& x1, int& y1, int& x2, int& y2) {
    if (g_plot.drawing_legend) return 0;
    const bool in1 = inside(x1, y1), in2 = inside(x2, y2);
    int code = 0;
    if (!(in1 && in2)) {
        // The crossings of the segment's line with the four edges that lie on
        // the segment and on the window's closed edges.
        std::vector<HrxPoint> crossings;
        const double dx = double(x2) - x1, dy = double(y2) - y1;
        auto add = [&](double t, int x, int y) {
            if (t < 0 || t > 1 || !inside(x, y)) return;
            // A line through a corner meets two edges at one point, which is stored once.
            for (const HrxPoint& c : crossings)
                if (c.x == x && c.y == y) return;
            crossings.push_back({x, y});
        };
        for (int e = 0; e < 2; ++e) {
            const int xe = g_plot.clip[e];
            if (dx != 0) {
                const double t = (xe - x1) / dx;
                add(t, xe, round_unit(y1 + t * dy));
            }
            const int ye = g_plot.clip[2 + e];
            if (dy != 0) {
                const double t = (ye - y1) / dy;
                add(t, round_unit(x1 + t * dx), ye);
            }
        }
        // Order the crossings along the segment from its first end.
        std::sort(crossings.begin(), crossings.end(), [&](const HrxPoint& a, const HrxPoint& b) {
            const double da = std::hypot(a.x - x1, a.y - y1), db = std::hypot(b.x - x1, b.y - y1);
            return da < db;
        });
        if (!in1 && !in2) {
            if (crossings.empty()) return 4;
            x1 = crossings.front().x;
            y1 = crossings.front().y;
            x2 = crossings.back().x;
            y2 = crossings.back().y;
            code = 3;
        } else if (!in1) {
            if (crossings.empty()) return 4;
            x1 = crossings.back().x;
            y1 = crossings.back().y;
            code = 1;
        } else {
            if (crossings.empty()) return 4;
            x2 = crossings.front().x;
            y2 = crossings.front().y;
            code = 2;
        }
    }
    x1 = std::clamp(x1, 0, 4095);
    y1 = std::clamp(y1, 0, 4095);
    x2 = std::clamp(x2, 0, 4095);
    y2 = std::clamp(y2, 0, 4095);
    return code;
}

// Raising the counter makes the writer start with a move and restart the dash cycle. Calling
// hrx_line directly continues the current polyline.
void hrx_new_line(int x1, int y1, int x2, int y2) {
    ++g_hrx.polyline;
    hrx_line(x1, y1, x2, y2);
}

void hrx_line(int x1, int y1, int x2, int y2) {
    // Lines in a plane of the 3-D box are drawn by the 3-D code.
    if (g_plot.text_plane)
        hrx_plane_line(x1, y1, x2, y2);
    else
        hrx_blank_line(x1, y1, x2, y2);
}

// Types are the caller's numbering, and the table gives the internal pattern: type 1 is pattern 2,
// and type 6 is pattern 1, the solid line. hrx_set_dash takes the internal number directly.
void hrx_set_line_type(int type) {
    static const int patterns[7] = {0, 2, 5, 3, 6, 4, 1};
    if (type < 1 || type > 6) hrx_error_exit("Invalid line type.");
    g_plot.dash_pattern = patterns[type];
}

void hrx_set_dash(int pattern) {
    g_plot.dash_pattern = pattern >= 1 && pattern <= 6 ? pattern : 1;
}

// settings holds an on flag, a colour and a line width. The dash pattern is put back afterwards,
// while colour and width stay set.
void hrx_draw_border(const double* settings) {
    if (settings[0] == 0) return;
    hrx_push_temp(uint32_t(g_plot.dash_pattern));
    hrx_set_dash(1);
    wqm_set_colour(int64_t(settings[1]));
    wqm_set_line_width(settings[2]);
    const int x0 = g_hrx.offset_x, y0 = g_hrx.offset_y;
    const int x1 = x0 + g_hrx.plot_width, y1 = y0 + g_hrx.plot_height;
    ++g_hrx.polyline;
    hrx_line(x0, y0, x1, y0);
    hrx_line(x1, y0, x1, y1);
    hrx_line(x1, y1, x0, y1);
    hrx_line(x0, y1, x0, y0);
    uint32_t saved = 1;
    hrx_pop_temp(saved);
    g_plot.dash_pattern = int(saved);
}

// A dot is a pair of equal dash points; with a nonzero line width the second moves one unit right,
// so (300,50) twice ends at (301,50).
void hrx_widen_dots() {
    if (g_hrx.last_width == 0) return;
    auto& p = g_lines.dash_points;
    for (size_t i = 1; i < p.size(); ++i)
        if (p[i].x == p[i - 1].x && p[i].y == p[i - 1].y) p[i].x += 1;
}

// Values come back last in, first out, so a push must be matched by a pop on the same path. Both
// functions count on hrx_error_exit not returning.
void hrx_push_temp(uint32_t value) {
    if (g_plot.temp_count >= HRX_TEMP_MAX) hrx_error_exit("Too many temporary storages.");
    g_plot.temps[g_plot.temp_count++] = value;
}

void hrx_pop_temp(uint32_t& target) {
    if (g_plot.temp_count <= 0) hrx_error_exit("Not enough temporary storages to return.");
    target = g_plot.temps[--g_plot.temp_count];
}

// Adds up the space needed on each side: T left, R right, U above and E below, from margins, gaps,
// ticks, numbers and labels. Lengths that do not fit are shortened, and the origin and label
// positions follow from the same sums. Fonts, scale factors and numbers_shown in g_hrx must be set
// beforehand.
void hrx_layout_plot(const double* scaling, const char* title, const char* x_format,
                     const char* x_label, const char* y_format, const char* y_label,
                     const char* date_text, const double* margins, double x_length_inches,
                     double y_length_inches) {
    HrxPlot& p = g_plot;
    const int kind = g_hrx.plot_kind;
    const int gap = hrx_trunc(60 * g_hrx.scale);
    p.gap = gap;
    p.x_length = hrx_inches_to_units(x_length_inches * g_hrx.x_ratio);
    p.y_length = hrx_inches_to_units(y_length_inches * g_hrx.y_ratio);
    hrx_set_axis_ranges(kind, scaling);
    const bool has_x_label = x_label && *x_label, has_y_label = y_label && *y_label;
    const int label_font = hrx_text_font_of(x_label);
    p.label_band = hrx_trunc((hrx_font_height(label_font) + 4) * g_hrx.label_factor[label_font]);
    p.number_band = hrx_trunc(hrx_font_height(0) * g_hrx.number_factor[0]);
    const int y_mode = g_hrx.numbers_shown[1];
    const bool x_numbers = g_hrx.numbers_shown[0] != 0;
    // In mode 1 the numbers take one text band beside the axis and the last one's width can stick
    // out above it. In mode 2 their width counts beside the axis and half a band above.
    if (y_mode == 1)
        p.y_number_overhang = hrx_y_last_number_width(y_format);
    else if (y_mode == 2)
        p.y_number_overhang = p.number_band / 2;
    const int L = hrx_inches_to_units(margins[0] * g_hrx.x_ratio) + gap;
    int R = hrx_inches_to_units(margins[1] * g_hrx.x_ratio) + gap;
    p.date_position[0] = g_hrx.offset_x + L;
    int S = p.ticks_outside;
    if (has_y_label || p.y_exponent) S += p.label_band + gap + gap / 2;
    if (y_mode == 1)
        S += p.number_band + gap;
    else if (y_mode == 2)
        S += gap + 2 * hrx_y_numbers_width(y_format);
    if (x_numbers) R += hrx_x_last_number_width(x_format) + gap;
    const int T = gap / 2 + S + L;
    const int width = g_hrx.plot_width, height = g_hrx.plot_height;
    if (p.x_length + T + R > width) {
        // A polar plot must stay round, so both lengths shrink together.
        if (kind == HRX_POLAR) {
            p.y_length = std::min(p.y_length,
                                  hrx_trunc(double(p.y_length) * (width - (T + R)) / p.x_length));
            p.x_length = p.y_length;
        } else {
            p.x_length = width - (T + R);
        }
    }
    // Trimming to a multiple of the interval count puts ticks on whole units: 3200 units in 7
    // intervals become 3199, or 457 each. Logarithmic axes are left untrimmed.
    if (kind != HRX_LOGX && kind != HRX_LOGLOG && p.x_intervals > 0)
        p.x_length -= p.x_length % p.x_intervals;
    int U = hrx_inches_to_units(margins[2] * g_hrx.y_ratio) + gap;
    const int B = hrx_inches_to_units(margins[3] * g_hrx.y_ratio) + gap;
    if (date_text && *date_text) U += hrx_inches_to_units(0.2 * g_hrx.y_ratio);
    // Taken before the title's height is added to U, which puts the date above the title.
    p.date_position[1] = g_hrx.offset_y + height - U + hrx_inches_to_units(0.08 * g_hrx.y_ratio);
    if (title && *title) U += hrx_title_height(title);
    int D = p.ticks_outside;
    if (has_x_label || p.x_exponent) D += p.label_band + gap + gap / 2;
    if (x_numbers) D += gap + p.number_band;
    const int E = gap / 2 + D + B;
    if (p.y_length + U + E + p.y_number_overhang > height) {
        const int reduced = height - (U + E + p.y_number_overhang);
        if (kind == HRX_POLAR) {
            const int v = p.y_length ? hrx_trunc(double(p.x_length) * reduced / p.y_length) : 0;
            if (v < p.x_length) p.x_length = p.y_length = v;
        } else {
            p.y_length = reduced;
        }
    }
    if (kind != HRX_LOGY && kind != HRX_LOGLOG && p.y_intervals > 0)
        p.y_length -= p.y_length % p.y_intervals;
    p.x_origin = g_hrx.offset_x + (p.origin_offset_used ? 0 : T);
    p.y_origin = g_hrx.offset_y + (p.origin_offset_used ? 0 : E);
    // Later choices override earlier ones: axes through zero centre the plot across, and a polar
    // plot is centred both ways. An origin offset is then added to whichever origin was chosen.
    if (p.axes_through_zero) p.x_origin = g_hrx.offset_x + (width - p.x_length) / 2;
    if (kind == HRX_POLAR) {
        p.x_origin = g_hrx.offset_x + (width - p.x_length) / 2;
        p.y_origin = g_hrx.offset_y + (height - p.y_length) / 2;
    }
    if (p.origin_offset[0] != 0)
        p.x_origin += hrx_inches_to_units(p.origin_offset[0] * g_hrx.x_ratio);
    if (p.origin_offset[1] != 0)
        p.y_origin += hrx_inches_to_units(p.origin_offset[1] * g_hrx.y_ratio);
    p.y_label_position = p.x_origin - S + p.label_band - p.ticks_outside;
    p.x_label_position = p.y_origin - D - p.ticks_outside;
    // The box is stored last, after the origin and lengths are final, because the clip window is
    // taken from it.
    p.plot_box[0] = p.x_origin;
    p.plot_box[1] = p.y_origin;
    p.plot_box[2] = p.x_origin + p.x_length;
    p.plot_box[3] = p.y_origin + p.y_length;
}

// Replacing g_plot also empties the stack of saved values and clears drawing_legend. The state in
// g_lines is separate and is reset by hrx_reset_line_state.
void hrx_reset_plot_state() {
    g_plot = HrxPlot();
    hrx_reset_arrow_state();
    hrx_reset_legend_state();
}
