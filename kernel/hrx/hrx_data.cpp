// The data steps of the old plotting layer's 2-D pictures: curves with gaps
// and symbols, bar charts with fill patterns, box plots with outliers, error
// bars.
#include <cmath>
#include <cstdlib>

#include "hrx_device.h"
#include "hrx_plot.h"

namespace {

// Cuts the fraction off towards zero and clamps what an int cannot hold to plus or minus
// 2147483647, since converting such a double directly is undefined. NaN fails both comparisons and
// comes back as -2147483647.
int trunc_int(double v) {
    if (!(v > -2147483648.0 && v < 2147483648.0)) return v > 0 ? 2147483647 : -2147483647;
    return int(v);
}

void seg(int x1, int y1, int x2, int y2) {
    hrx_line(x1, y1, x2, y2);
}

// The share of the page width that the plot takes. Hatch spacings are multiplied by it so that
// they shrink with the plot: at a ratio of 0.5 a spacing of 24 becomes 12.
double window_ratio() {
    return double(g_hrx.plot_width) / g_hrx.page_x;
}

} // namespace

void hrx_draw_polyline(const double* x, const double* y, int points) {
    if (points < 2) hrx_error_exit("Curve must have at least 2 points");
    ++g_hrx.polyline;
    bool have = false;
    HrxPoint last{};
    for (int i = 0; i < points; ++i) {
        if (hrx_is_missing(x[i]) || hrx_is_missing(y[i])) {
            // Counted only when a stroke was open, so a run of missing points raises the number
            // once.
            if (have) ++g_hrx.polyline; // the gap ends this polyline
            have = false;
            continue;
        }
        const HrxPoint p{hrx_map_x(x[i]), hrx_map_y(y[i])};
        if (i == 0)
            seg(p.x, p.y, p.x, p.y);
        else if (have)
            seg(last.x, last.y, p.x, p.y);
        // After a gap the first valid point only becomes the new start; the line resumes with the
        // point after it.
        last = p;
        have = true;
    }
}

void hrx_draw_curve_symbols(const double* x, const double* y, int points, int interval) {
    if (points < 2) hrx_error_exit("Curve must have at least 2 points");
    ++g_hrx.polyline;
    const int width = g_hrx.last_width;
    wqm_set_line_width(0);
    // Only the size of the interval matters here: 3 and -3 both mark points 0, 3, 6 and so on. The
    // lower bound of 1 keeps the loop moving when the interval is 0.
    const int step = std::max(1, std::abs(interval));
    for (int i = 0; i < points; i += step) {
        if (hrx_is_missing(x[i]) || hrx_is_missing(y[i])) continue;
        hrx_draw_symbol(hrx_map_x(x[i]), hrx_map_y(y[i]));
    }
    wqm_set_line_width(width < 0 ? 0 : width);
}

// The sign of the interval selects the parts: 0 gives the line alone, a positive value symbols and
// line, a negative value symbols alone.
void hrx_draw_curve(const double* x, const double* y, int points, int interval) {
    if (interval != 0) hrx_draw_curve_symbols(x, y, points, interval);
    if (interval >= 0) hrx_draw_polyline(x, y, points);
}

void hrx_fill_pattern(int x0, int y0, int x1, int y1, int pattern) {
    const int saved = g_plot.dash_pattern;
    ++g_hrx.polyline;
    // Bars pass their base and top in either order, so both axes are sorted before hatching.
    const int low = std::min(y0, y1), high = std::max(y0, y1);
    if (x1 < x0) std::swap(x0, x1);
    hrx_set_dash(1);
    const double r = window_ratio();
    if (pattern == 6) {
        for (int x = x0 + 1; x <= x1 - 1; ++x) {
            ++g_hrx.polyline;
            seg(x, low, x, high);
        }
    } else if (pattern == 1) {
        hrx_set_dash(6);
        // Without the minimum of 1, a small window would truncate the spacing to 0 and the loop
        // would never end.
        const int d = std::max(1, trunc_int(24 * r));
        for (int y = low; y < high; y += d) {
            ++g_hrx.polyline;
            seg(x0, y, x1, y);
        }
    } else if (pattern == 2) {
        const int d = std::max(1, trunc_int(7 * r));
        // With d = 7, low = 0 and high = 100 the lines fall at 28, 56 and 84, clear of both edges.
        for (int y = low + 4 * d; y < high - d; y += 4 * d) {
            ++g_hrx.polyline;
            seg(x0, y, x1, y);
        }
    }
    if (pattern == 3 || pattern == 5 || pattern == 4) {
        const int w = x1 - x0;
        const int d = std::max(1, trunc_int(38 * r));
        // The part of the line y = c + s (x - x0) inside the rectangle.
        auto diagonal = [&](int c, int s) {
            double xa = x0, xb = x1;
            auto y_at = [&](double x) { return c + s * (x - x0); };
            // Clip to low..high in y.
            double lo_x = s > 0 ? x0 + (low - c) : x0 + (c - high);
            double hi_x = s > 0 ? x0 + (high - c) : x0 + (c - low);
            xa = std::max(xa, lo_x);
            xb = std::min(xb, hi_x);
            if (xa > xb) return;
            ++g_hrx.polyline;
            seg(trunc_int(xa), trunc_int(y_at(xa)), trunc_int(xb), trunc_int(y_at(xb)));
        };
        // Pattern 3 draws only rising offsets, 4 only falling ones, and 5 both, which gives a
        // cross hatch. The offsets start or end w beyond the rectangle so that its corners are
        // reached too.
        if (pattern != 4)
            for (int c = low - w; c < high; c += d) diagonal(c, 1);
        if (pattern != 3)
            for (int c = low; c < high + w; c += d) diagonal(c, -1);
    }
    g_plot.dash_pattern = saved;
    ++g_hrx.polyline;
}

void hrx_draw_bars(const double* x, const double* heights, int n, int k, const double* colours,
                   const double* patterns, double width) {
    HrxPlot& p = g_plot;
    const int saved = p.dash_pattern;
    hrx_set_dash(1);
    hrx_set_clip_window(g_hrx.clip_switches[0]);
    const int z = hrx_map_y(0);
    const int top = p.y_origin + p.y_length;
    const int base =
        z > p.y_origin && z < top ? z : (z <= p.y_origin ? p.y_origin + 4 : p.y_origin - 4);
    // With x_length = 600, n = 5 and width = 0.8 a bar is 120 wide. A width of -0.8 with k = 3
    // splits this into bars of 40, shifted by 0, 40 and 80.
    const int w = n > 1 ? trunc_int(double(p.x_length) / (n - 1) * std::fabs(width)) : 0;
    const int half = w / 2;
    int full = 2 * half;
    const bool side_by_side = width < 0;
    if (side_by_side && k > 0) full /= k;
    for (int s = 0; s < k; ++s) {
        wqm_set_colour(int64_t(colours[s]));
        const int pattern = trunc_int(patterns[s]);
        hrx_legend_bar_entry(s, pattern);
        const int shift = side_by_side ? s * full : 0;
        // The first and last positions carry no bar, yet each series still occupies n entries in
        // heights.
        for (int j = 1; j <= n - 2; ++j) {
            const double h = heights[size_t(s) * size_t(n) + size_t(j)];
            // A bar without a height or without its own position is left out.
            if (hrx_is_missing(h) || hrx_is_missing(x[j])) continue;
            const int left = hrx_map_x(x[j]) - half + shift, right = left + full;
            const int t = hrx_map_y(h);
            ++g_hrx.polyline;
            seg(left, base, left, t);
            seg(left, t, right, t);
            seg(right, t, right, base);
            seg(right, base, left, base);
            hrx_fill_pattern(left, base, right, t, pattern);
        }
    }
    // Drawn after the bars so that the zero line lies over them.
    if (p.y_min < 0 && 0 < p.y_max) {
        wqm_set_colour(p.axes_colour);
        ++g_hrx.polyline;
        seg(p.x_origin, base, p.x_origin + p.x_length, base);
    }
    p.dash_pattern = saved;
}

// Mode 0 draws no samples, mode 1 only those strictly outside low..high, and other modes every
// sample present. A negative mode also suppresses the box itself in hrx_draw_box.
void hrx_draw_outliers(const double* samples, int count, int symbol, double low, double high) {
    if (g_plot.outlier_mode == 0) return;
    hrx_set_symbol(symbol);
    for (int i = 0; i < count; ++i) {
        const double v = samples[i];
        if (hrx_is_missing(v)) continue;
        if (g_plot.outlier_mode == 1 && v >= low && v <= high) continue;
        hrx_draw_symbol(g_plot.box_x, hrx_map_y(v));
    }
}

void hrx_draw_box(double low, double q1, double median, double q3, double high) {
    if (g_plot.outlier_mode < 0) return;
    const int x = g_plot.box_x, w = g_plot.box_width;
    const int y1 = hrx_map_y(q1), ym = hrx_map_y(median), y3 = hrx_map_y(q3);
    const int yl = hrx_map_y(low), yh = hrx_map_y(high);
    ++g_hrx.polyline;
    if (w != 0) {
        // The right side is derived from the left, so an odd width is kept in full: 61 gives x -
        // 30 to x + 31.
        const int left = x - w / 2, right = left + w, e = w / 6;
        seg(left, y1, right, y1);
        seg(right, y1, right, y3);
        seg(right, y3, left, y3);
        seg(left, y3, left, y1);
        ++g_hrx.polyline;
        seg(left, ym, right, ym);
        ++g_hrx.polyline;
        seg(x, y1, x, yl);
        ++g_hrx.polyline;
        seg(x, y3, x, yh);
        ++g_hrx.polyline;
        seg(x - e, yl, x + e, yl);
        ++g_hrx.polyline;
        seg(x - e, yh, x + e, yh);
    } else {
        // At zero width the box shrinks to its two whiskers and a half-size symbol at the median.
        // The symbol size is put back afterwards, but symbol 7 stays selected.
        seg(x, yl, x, y1);
        ++g_hrx.polyline;
        seg(x, yh, x, y3);
        const double size = g_hrx.symbol_size;
        hrx_set_symbol(7);
        hrx_set_symbol_size(size / 2);
        hrx_draw_symbol(x, ym);
        hrx_set_symbol_size(size);
    }
}

void hrx_draw_boxes(const double* positions, int count, const double* samples, int per_box,
                    const double* statistics, const double* box_settings, const double* styles) {
    HrxPlot& p = g_plot;
    hrx_set_clip_window(g_hrx.clip_switches[0]);
    hrx_set_dash(1);
    p.box_width = count > 0 ? trunc_int((p.x_length / count) * box_settings[0]) : 0;
    const int64_t colour = int64_t(box_settings[1]);
    for (int i = 0; i < count; ++i) {
        const double* style = styles + 6 * i;
        const double* stats = statistics + 5 * i;
        // Positions are read from the second entry on, so the array needs at least count + 1
        // values.
        p.box_x = hrx_map_x(positions[i + 1]);
        hrx_set_symbol(trunc_int(style[0]));
        hrx_set_symbol_size(style[1]);
        wqm_set_colour(int64_t(style[3]));
        p.outlier_mode = trunc_int(style[4]);
        wqm_set_line_width(0);
        hrx_draw_outliers(samples + size_t(i) * size_t(per_box), per_box, trunc_int(style[0]),
                          stats[0], stats[4]);
        wqm_set_line_width(style[5]);
        // A nonzero common colour applies to the box only; the outliers are already drawn in the
        // colour of their own style.
        if (colour != 0) wqm_set_colour(colour);
        hrx_draw_box(stats[0], stats[1], stats[2], stats[3], stats[4]);
        hrx_legend_bar_entry(i, 1);
    }
    wqm_set_line_width(0);
}

void hrx_draw_error_bar(double x, double x_low, double x_high, double y, double y_low,
                        double y_high) {
    // Equal or reversed limits draw nothing in this direction, so a caller can switch off one axis
    // by passing the same value twice.
    if (y_high - y_low > 0) {
        const int X = hrx_map_x(x);
        ++g_hrx.polyline;
        seg(X, hrx_map_y(y_low), X, hrx_map_y(y_high));
        for (double v : {y_low, y_high}) {
            const HrxPoint c = hrx_map_point(x, v);
            ++g_hrx.polyline;
            // The caps reach 12 device units to each side, whatever the data scale.
            seg(c.x - 12, c.y, c.x + 12, c.y);
        }
    }
    if (x_high - x_low > 0) {
        const int Y = hrx_map_y(y);
        ++g_hrx.polyline;
        seg(hrx_map_x(x_low), Y, hrx_map_x(x_high), Y);
        for (double v : {x_low, x_high}) {
            const HrxPoint c = hrx_map_point(v, y);
            ++g_hrx.polyline;
            seg(c.x, c.y - 12, c.x, c.y + 12);
        }
    }
}

void hrx_draw_error_bars(int count, const double* table) {
    hrx_set_dash(1);
    for (int i = 0; i < count; ++i) {
        // Nine values per row: x with its low and high, y with its low and high, then line type,
        // colour and line width.
        const double* r = table + 9 * i;
        hrx_set_line_type(trunc_int(r[6]));
        wqm_set_colour(int64_t(r[7]));
        wqm_set_line_width(r[8]);
        hrx_draw_error_bar(r[0], r[1], r[2], r[3], r[4], r[5]);
    }
    wqm_set_line_width(0);
}
