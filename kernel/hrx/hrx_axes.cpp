// Linear and logarithmic axes of the old plotting layer: axis lines, box,
// major and minor ticks, grid, tick numbers or tick texts, scale exponents.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "hrx_device.h"
#include "hrx_plot.h"

namespace {

// Distance in plot units by which a number at zero is moved along its axis when the axes cross
// inside the plot. Centred on its tick, it would be struck through by the other axis.
constexpr int ZERO_LABEL_OFFSET = 20;
constexpr int Y_NUMBER_GAP = 12;
// Logarithms of 1 to 10, so entry k belongs to the leading digit k + 1: entry 1 is log10(2). Entry
// 9 is already the start of the next decade. hrx_snap_to_decade_step tests sums with these entries
// for equality, so a changed digit here changes which axis ends count as lying on a step.
const double DECADE[10] = {0.0,
                           0.30102999566398120,
                           0.47712125471966244,
                           0.60205999132796240,
                           0.69897000433601886,
                           0.77815125038364363,
                           0.84509804001425681,
                           0.90308998699194354,
                           0.95424250943932487,
                           1.0};

// Cuts toward zero, so -2.7 gives -2, and saturates first because converting a double outside the
// range of int is undefined. The test is written negated so that NaN, which fails both
// comparisons, also takes the early return and gives -2147483647.
int trunc_int(double v) {
    if (!(v > -2147483648.0 && v < 2147483648.0)) return v > 0 ? 2147483647 : -2147483647;
    return int(v);
}

// Moves g_hrx.polyline on before the stroke, so each axis line, tick and grid line counts as a
// polyline of its own.
void seg(int x1, int y1, int x2, int y2) {
    ++g_hrx.polyline;
    hrx_line(x1, y1, x2, y2);
}

// A style other than 1 to 3 leaves the pattern as it was. Callers set pattern 1 again after the
// grid line, because the ticks that follow are drawn in whatever pattern is current.
void grid_pattern(int style) {
    if (style == 1)
        hrx_set_dash(5);
    else if (style == 2)
        hrx_set_dash(6);
    else if (style == 3)
        hrx_set_dash(1);
}

double number_size() {
    return g_hrx.number_factor[g_hrx.current_font];
}

// The tick text of tick i, from the cell at 10 * (i + 1), within the
// caller's texts.
std::string tick_text(const char* texts, size_t bytes, int i) {
    // The first cell is passed over: tick 0 reads bytes 10 to 19. A cell filled to its tenth byte
    // has no terminator, hence strnlen, and the length is also held to what is left of the buffer.
    // Null texts, or a cell past the end, give an empty string.
    const size_t at = size_t(10) * size_t(i + 1);
    if (!texts || at >= bytes) return std::string();
    return std::string(texts + at, strnlen(texts + at, std::min<size_t>(10, bytes - at)));
}

std::string tick_label(bool on, const char* texts, size_t bytes, int i, const char* format,
                       double value) {
    // Polar pictures print the value without its sign. The caller's own tick texts are taken as
    // they stand.
    std::string text =
        on ? tick_text(texts, bytes, i)
           : hrx_format_number(format, g_hrx.plot_kind == HRX_POLAR ? std::fabs(value) : value);
    // A format such as %#.0f writes zero as "0."; the bare point is dropped.
    if (text == "0.") text = "0";
    return text;
}

std::string exponent_text(int n) {
    char text[32];
    snprintf(text, sizeof text, "x 10[%d]", n);
    return text;
}

} // namespace

// Finds how many digits a step needs by scaling it to a whole number of about six digits and
// stripping the trailing zeros. For 0.25, e is 0 and n is 25000; three zeros go, leaving 25, 2
// decimals, 2 significant digits and no integer digit. For 20, n is 200000, decimals falls from 4
// to -1 and is raised to 0. The step must be positive, since its logarithm is taken.
HrxDigits hrx_number_digits(double step) {
    const double l = std::log10(step);
    // The nudge away from zero keeps a power of ten whose logarithm comes out just short of a
    // whole number, such as -2.9999999999999996 for 0.001, from being cut to the wrong exponent.
    const int e = l < 0 ? trunc_int(l - 1e-14) : trunc_int(l + 1e-14);
    HrxDigits d{};
    d.integer = e >= 1 ? e + 1 : (trunc_int(step) >= 1 ? 1 : 0);
    // The factor just above 1 does the same for the product: 24999.999999999996 would otherwise be
    // cut to 24999 and keep all its decimals.
    long long n = (long long)(std::pow(10.0, 5 - e) * step * 1.0000000000001);
    d.decimals = 5 - e;
    while (n != 0 && n % 10 == 0) {
        n /= 10;
        --d.decimals;
    }
    d.significant = n > 0 ? trunc_int(std::log10(double(n)) + 1.0000000000001) : 1;
    if (d.decimals < 0) d.decimals = 0;
    return d;
}

// Falls back to %g for a null format, for none or several conversions, for a non-floating one such
// as %d, and for a format of 256 characters or more. The scan takes flags, digits for width and
// precision, and one l; a * width is not among them, so it ends as non-floating and can't make
// snprintf look for a further argument.
std::string hrx_format_number(const char* format, double value) {
    // Exactly one conversion, and a floating one: a caller's format could
    // otherwise read arguments that are not there.
    int conversions = 0;
    bool floating = false;
    const char* f = format ? format : "";
    for (const char* p = f; *p; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        ++p;
        while (*p && strchr("-+ #0", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        if (*p == 'l') ++p;
        ++conversions;
        // The test of *p comes first because strchr also finds the terminator: a format ending in
        // a lone % would otherwise pass as floating.
        floating = *p && strchr("fFeEgGaA", *p);
        // Stops on the terminator itself; the loop's own ++p would step past the end of the
        // string.
        if (!*p) break;
    }
    char text[512];
    if (conversions == 1 && floating && strlen(f) < 256)
        snprintf(text, sizeof text, f, value);
    else
        snprintf(text, sizeof text, "%g", value);
    return text;
}

// Places the two axes, then lets hrx_draw_x_axis and hrx_draw_y_axis draw them. Both read the
// positions and axes_through_zero from g_plot, so those must be settled before the first call.
void hrx_draw_linear_axes(const char* x_format, const char* y_format) {
    HrxPlot& p = g_plot;
    // A negative length turns the ticks round: they are drawn from the axis to pos + T, so the
    // sign alone decides the side. Number positions that depend on the length use its absolute
    // value.
    if (p.ticks_outside) g_hrx.tick_length = -g_hrx.tick_length;
    p.x_log = p.y_log = 0;
    const int saved = p.dash_pattern;
    hrx_set_dash(1);
    // Whole units per interval, so a length of 1000 in 3 intervals gives 333 and puts the last
    // tick at 999, one unit short of the far end. max keeps a count of 0 from dividing by zero.
    const int x_spacing = p.x_length / std::max(1, p.x_intervals);
    const int y_spacing = p.y_length / std::max(1, p.y_intervals);
    p.x_axis_position = p.y_origin;
    p.y_axis_position = p.x_origin;
    if (p.axes_through_zero) {
        const bool x_has_zero = p.x_min <= 0 && 0 <= p.x_max;
        const bool y_has_zero = p.y_min <= 0 && 0 <= p.y_max;
        if (!x_has_zero && !y_has_zero) {
            // Zero lies in neither range, so there is no crossing to show. The flag is cleared
            // because the axis functions choose their line, tick and number layout by it.
            p.axes_through_zero = 0;
        } else {
            // Zero has to lie strictly inside the range for the axis to move; this also keeps an
            // empty range at 0 from dividing by zero. With x from -2 to 8 over 1000 units, the y
            // axis stands 200 units right of the origin.
            if (p.x_min < 0 && 0 < p.x_max)
                p.y_axis_position =
                    trunc_int(p.x_origin - p.x_min / (p.x_max - p.x_min) * p.x_length);
            if (p.y_min < 0 && 0 < p.y_max)
                p.x_axis_position =
                    trunc_int(p.y_origin - p.y_min / (p.y_max - p.y_min) * p.y_length);
        }
    }
    hrx_draw_x_axis(p.x_intervals, x_spacing, x_format);
    hrx_draw_y_axis(p.y_intervals, y_spacing, y_format);
    p.dash_pattern = saved;
}

// Draws the axis line, then walks the n + 1 ticks from left to right with their grid lines, minor
// ticks and numbers. last_end holds the right end of the last number drawn, and a number that
// would start closer than g to it is left out, so crowded numbers thin themselves instead of
// overlapping.
void hrx_draw_x_axis(int n, int spacing, const char* format) {
    HrxPlot& p = g_plot;
    const int pos = p.x_axis_position, bottom = p.y_origin, top = p.y_origin + p.y_length;
    const int left = p.x_origin, right = p.x_origin + p.x_length;
    const int T = g_hrx.tick_length, t = trunc_int(2.0 * T / 3);
    const bool zero = p.axes_through_zero, shown = g_hrx.axes_shown[0] != 0;
    const bool numbers = g_hrx.numbers_shown[0] != 0;
    wqm_set_colour(p.axes_colour);
    ++g_hrx.polyline;
    // Smallest clear space between two numbers, about nine tenths of the width of a 0, since the
    // measure is half the text's width.
    const int g = trunc_int(1.8 * hrx_text_half_width("0", number_size()));
    if (shown) {
        seg(left, pos, right, pos);
        if (p.box) {
            if (zero) seg(left, bottom, right, bottom);
            seg(left, top, right, top);
        }
        // Thickens the lines by repeating them at offsets of 1 to 4 units. An axis inside the plot
        // grows on both sides; one on the border grows outwards, each copy starting d further left
        // so that it meets the thickened y axis at the corner.
        for (int d = 1; d <= 4; ++d) {
            if (zero) {
                seg(left, pos + d, right, pos + d);
                seg(left, pos - d, right, pos - d);
                if (p.box) seg(left - d, bottom - d, right + d, bottom - d);
            } else {
                seg(left - d, pos - d, right, pos - d);
            }
            if (p.box) seg(left - d, top + d, right, top + d);
        }
    }
    // Value and position both start one interval early, because the loop advances them before they
    // are used.
    double value = p.x_min - p.x_step;
    int x = left - spacing;
    int last_end = 0;
    bool held = false;
    int held_x = 0, held_y = 0, held_end = 0;
    std::string held_text;
    int tick_n_x = left;
    const bool bars = g_hrx.plot_kind == HRX_BAR || g_hrx.plot_kind == HRX_BOX;
    for (int i = 0; i <= n; ++i) {
        wqm_set_colour(p.axes_colour);
        x += spacing;
        tick_n_x = x;
        // Bar and box pictures get numbers but no ticks or grid here, and none at the two ends.
        // The value has to advance before the ends are skipped, or the remaining numbers would be
        // one step behind.
        if (bars) {
            value += p.x_step;
            if (i == 0 || i == n) continue;
        } else {
            if (p.grid_style) {
                grid_pattern(p.grid_style);
                seg(x, bottom, x, top);
                hrx_set_dash(1);
            }
            // Minor ticks subdivide the interval that follows the tick, so the last tick has none.
            // Their spacing is cut to whole units and counted anew from each major tick, which
            // keeps the rounding loss from adding up along the axis.
            if (p.minor_style && p.x_minor_divisions >= 2 && i < n) {
                const int minor = spacing / p.x_minor_divisions;
                for (int j = 1; j < p.x_minor_divisions; ++j) {
                    const int xm = x + j * minor;
                    ++g_hrx.polyline;
                    if (p.minor_style == 1) {
                        hrx_set_dash(5);
                        seg(xm, bottom, xm, top);
                        hrx_set_dash(1);
                    }
                    if (shown) {
                        seg(xm, pos, xm, pos + t);
                        if (zero) {
                            seg(xm, pos, xm, pos - t);
                            if (p.box_ticks) seg(xm, bottom, xm, bottom + t);
                        }
                    }
                    if (p.box_ticks) seg(xm, top, xm, top - t);
                }
            }
            hrx_set_dash(1);
            // With the axis hidden the numbers go too, but the grid lines above have been drawn by
            // then.
            if (!shown) continue;
            seg(x, pos, x, pos + T);
            if (zero) {
                seg(x, pos, x, pos - T);
                if (p.box_ticks) seg(x, bottom, x, bottom + T);
            }
            if (p.box_ticks) seg(x, top, x, top - T);
            value += p.x_step;
        }
        const std::string text = tick_label(g_hrx.tick_labels_x, g_hrx.tick_texts_x,
                                            g_hrx.tick_bytes_x, i, format, value);
        const int w = hrx_text_half_width(text.c_str(), number_size());
        int xl;
        // The sum of many steps seldom lands exactly on 0, so anything within a hundredth of a
        // step counts as zero.
        if (std::fabs(value) <= 0.01 * std::fabs(p.x_step) && zero) {
            xl = x + ZERO_LABEL_OFFSET;
        } else if (g_hrx.quarter_turn || i > 0 || zero) {
            xl = x - w;
        } else {
            // The first number of a landscape picture starts at its tick.
            if (!(x < g + last_end)) {
                // Held back rather than drawn: whether the first number appears depends on the
                // second, which isn't measured yet. held_end is its right end, the start plus
                // twice the half width.
                held = true;
                held_text = text;
                held_x = x;
                held_y = pos - p.gap - p.number_band - p.ticks_outside;
                held_end = x + 2 * w;
            }
            continue;
        }
        if (xl < g + last_end) continue;
        const int y = pos - p.gap - p.number_band - p.ticks_outside;
        if (!g_hrx.quarter_turn && i == 0) {
            held = true;
            held_text = text;
            held_x = xl;
            held_y = y;
            held_end = xl + 2 * w;
            continue;
        }
        // If the two collide, the first number is dropped and the second stays. With held_end at
        // 130 and g at 14, the second must start at 144 or beyond for both to be drawn.
        if (!g_hrx.quarter_turn && i == 1 && held) {
            if (xl >= g + held_end) {
                if (!numbers) {
                    last_end = held_end;
                    held = false;
                    continue;
                }
                hrx_draw_number_text(held_x, held_y, held_text.c_str(), 0);
                last_end = held_end;
            }
            held = false;
        }
        if (numbers) {
            hrx_draw_number_text(xl, y, text.c_str(), 0);
            last_end = xl + 2 * w;
        }
    }
    if (p.x_exponent && numbers) {
        const std::string e = exponent_text(p.x_exponent);
        const int w = hrx_text_half_width(e.c_str(), number_size());
        // Ends at the last tick: the text starts its full width, twice w, to the left of it.
        hrx_draw_number_text(tick_n_x - 2 * w, p.x_label_position, e.c_str(), 0);
    }
}

// The counterpart of hrx_draw_x_axis, working upwards. Mode 1 writes the numbers turned by 90
// degrees, so their width runs along the axis; mode 2 writes them upright, and then the font
// height is what they take up. Any other mode leaves them out. No number is held back here: the
// lower of two crowded numbers wins.
void hrx_draw_y_axis(int n, int spacing, const char* format) {
    HrxPlot& p = g_plot;
    const int pos = p.y_axis_position, bottom = p.y_origin, top = p.y_origin + p.y_length;
    const int left = p.x_origin, right = p.x_origin + p.x_length;
    const int T = g_hrx.tick_length, t = trunc_int(2.0 * T / 3);
    const bool zero = p.axes_through_zero, shown = g_hrx.axes_shown[1] != 0;
    const int mode = g_hrx.numbers_shown[1];
    wqm_set_colour(p.axes_colour);
    const int g = trunc_int(1.8 * hrx_text_half_width("0", number_size()));
    ++g_hrx.polyline;
    if (shown) {
        seg(pos, bottom, pos, top);
        if (p.box) {
            if (zero) seg(left, bottom, left, top);
            seg(right, bottom, right, top);
        }
        for (int d = 1; d <= 4; ++d) {
            if (zero) {
                seg(pos - d, bottom, pos - d, top);
                seg(pos + d, bottom, pos + d, top);
                if (p.box) seg(left - d, bottom - d, left - d, top + d);
            } else {
                seg(pos - d, bottom + d, pos - d, top);
            }
            if (p.box) seg(right + d, bottom - d, right + d, top + d);
        }
    }
    double value = p.y_min - p.y_step;
    int y = bottom - spacing;
    int last_end = 0;
    int tick_n_y = bottom;
    const double base = hrx_font_height(g_hrx.current_font);
    for (int i = 0; i <= n; ++i) {
        wqm_set_colour(p.axes_colour);
        y += spacing;
        tick_n_y = y;
        if (p.grid_style) {
            grid_pattern(p.grid_style);
            seg(left, y, right, y);
            hrx_set_dash(1);
        }
        if (p.minor_style && p.y_minor_divisions >= 2 && i < n) {
            const int minor = spacing / p.y_minor_divisions;
            for (int j = 1; j < p.y_minor_divisions; ++j) {
                const int ym = y + j * minor;
                if (p.minor_style == 1) {
                    hrx_set_dash(5);
                    seg(left, ym, right, ym);
                    hrx_set_dash(1);
                }
                if (shown) {
                    seg(pos, ym, pos + t, ym);
                    if (zero) {
                        seg(pos, ym, pos - t, ym);
                        if (p.box_ticks) seg(left, ym, left + t, ym);
                    }
                    if (p.box_ticks) seg(right, ym, right - t, ym);
                }
            }
        }
        hrx_set_dash(1);
        if (!shown) continue;
        seg(pos, y, pos + T, y);
        if (zero) {
            seg(pos, y, pos - T, y);
            if (p.box_ticks) seg(left, y, left + T, y);
        }
        if (p.box_ticks) seg(right, y, right - T, y);
        value += p.y_step;
        const std::string text = tick_label(g_hrx.tick_labels_y, g_hrx.tick_texts_y,
                                            g_hrx.tick_bytes_y, i, format, value);
        const int w = hrx_text_half_width(text.c_str(), number_size());
        int yl;
        if (std::fabs(value) <= 0.01 * std::fabs(p.y_step) && zero)
            yl = y + ZERO_LABEL_OFFSET;
        else
            yl = mode == 2 ? trunc_int(y - base) : y - w;
        // Tested before the mode 2 shift of the first number, while last_end is taken after it, so
        // the next number is measured against the place where the first really stands.
        if (yl < g + last_end) continue;
        if (mode == 1) {
            hrx_draw_number_text(pos - std::abs(T) - Y_NUMBER_GAP, yl, text.c_str(), 90);
            last_end = yl + 2 * w;
        } else if (mode == 2) {
            if (i == 0 && zero) yl += ZERO_LABEL_OFFSET;
            hrx_draw_number_text(pos - 2 * w - std::abs(T) - Y_NUMBER_GAP - p.ticks_outside, yl,
                                 text.c_str(), 0);
            last_end = trunc_int(yl + base);
        }
    }
    if (p.y_exponent && (mode == 1 || mode == 2)) {
        const std::string e = exponent_text(p.y_exponent);
        const int w = hrx_text_half_width(e.c_str(), number_size());
        hrx_draw_number_text(p.y_label_position, tick_n_y - 2 * w, e.c_str(), 90);
    }
}

namespace {
// Measures with font 0 whatever font is current, then restores it. The result is half the text's
// width, and so are the results of the three functions below that return it.
int first_font_half_width(const std::string& text) {
    const int font = g_hrx.current_font;
    g_hrx.current_font = 0;
    const int w = hrx_text_half_width(text.c_str(), g_hrx.number_factor[0]);
    g_hrx.current_font = font;
    return w;
}
} // namespace

int hrx_y_numbers_width(const char* format) {
    const HrxPlot& p = g_plot;
    if (p.y_log)
        return std::max(first_font_half_width(hrx_format_decade(p.y_min)),
                        first_font_half_width(hrx_format_decade(p.y_max)));
    int widest = 0;
    const double step = std::fabs(p.y_step);
    // Without a usable step the values can't be walked, so the lower limit stands for all of them.
    if (step == 0 || !std::isfinite(step))
        return first_font_half_width(hrx_format_number(format, p.y_min));
    const double lo = std::min(p.y_min, p.y_max), hi = std::max(p.y_min, p.y_max);
    int count = 0;
    // The small allowance keeps the top value when the added steps overshoot it by rounding. The
    // cap ends the walk when the step is tiny beside the range, or too small to change v at all.
    for (double v = lo; v <= hi + step * 1e-9 && count < 10000; v += step, ++count)
        widest = std::max(widest, first_font_half_width(hrx_format_number(format, v)));
    return widest;
}

int hrx_x_last_number_width(const char* format) {
    // The larger limit is the end meant, whichever field holds it; on a reversed axis that is the
    // minimum.
    const double end = std::max(g_plot.x_min, g_plot.x_max);
    return first_font_half_width(g_plot.x_log ? hrx_format_decade(end)
                                              : hrx_format_number(format, end));
}

int hrx_y_last_number_width(const char* format) {
    const double end = std::max(g_plot.y_min, g_plot.y_max);
    return first_font_half_width(g_plot.y_log ? hrx_format_decade(end)
                                              : hrx_format_number(format, end));
}

// --- Logarithmic axes ---------------------------------------------------

double hrx_round_toward(int mode, double v) {
    if (v == std::floor(v)) return v;
    return mode == 0 ? std::floor(v) : std::ceil(v);
}

int hrx_snap_to_decade_step(int mode, double& v) {
    const double f = hrx_round_toward(0, v);
    for (int k = 0; k < 10; ++k)
        if (v == f + DECADE[k]) return k;
    for (int j = 1; j < 10; ++j) {
        if (v < f + DECADE[j]) {
            if (mode == 0) {
                v = f + DECADE[j - 1];
                return j - 1;
            }
            v = f + DECADE[j];
            return j;
        }
    }
    return 0;
}

std::string hrx_format_decade(double v) {
    char text[32];
    // The nudge away from zero lets 2.99999999999 print as 3. A fractional logarithm is cut, so
    // 1.3 prints as 10[1].
    snprintf(text, sizeof text, "10[%d]", v > 0 ? trunc_int(v + 1e-10) : trunc_int(v - 1e-10));
    return text;
}

// The limits of a logarithmic axis arrive as logarithms and take two entries of s; a linear axis
// takes three, in the order minimum, step, maximum. For HRX_LOGX that means x in s[0] and s[1], y
// in s[2] to s[4]. Another kind clears both log flags and changes nothing else.
void hrx_set_log_scaling(int kind, const double* s) {
    HrxPlot& p = g_plot;
    p.x_log = p.y_log = 0;
    auto log_axis = [](double lo, double hi, double& min, double& max, int& step, int& reversed) {
        min = lo;
        max = hi;
        reversed = 0;
        // Both ends are widened outwards to a step. The index kept is that of the lower end, where
        // the ticks start. Limits given in falling order, or equal, set reversed, and max then
        // holds the lower end.
        if (max > min) {
            step = hrx_snap_to_decade_step(0, min);
            hrx_snap_to_decade_step(1, max);
        } else {
            step = hrx_snap_to_decade_step(0, max);
            hrx_snap_to_decade_step(1, min);
            reversed = 1;
        }
    };
    auto linear = [](double lo, double step, double hi, double& min, double& st, double& max,
                     int& n) {
        min = lo;
        st = step;
        max = hi;
        // The added 0.1 makes up for a quotient just below a whole number: 9.9999999 becomes 10
        // intervals, not 9.
        n = trunc_int((hi - lo) / step + 0.1);
        if (n < 1) n = 1;
    };
    if (kind == HRX_LOGX) {
        log_axis(s[0], s[1], p.x_min, p.x_max, p.x_log_step, p.x_reversed);
        p.x_log = 1;
        linear(s[2], s[3], s[4], p.y_min, p.y_step, p.y_max, p.y_intervals);
    } else if (kind == HRX_LOGY) {
        linear(s[0], s[1], s[2], p.x_min, p.x_step, p.x_max, p.x_intervals);
        log_axis(s[3], s[4], p.y_min, p.y_max, p.y_log_step, p.y_reversed);
        p.y_log = 1;
    } else if (kind == HRX_LOGLOG) {
        log_axis(s[0], s[1], p.x_min, p.x_max, p.x_log_step, p.x_reversed);
        log_axis(s[2], s[3], p.y_min, p.y_max, p.y_log_step, p.y_reversed);
        p.x_log = p.y_log = 1;
    }
}

// Index 0 is a decade line in the chosen grid style, a higher index a line within the decade,
// which also needs minor_style. Pattern 1 is put back for the tick that follows.
void hrx_grid_line(int index, int x1, int y1, int x2, int y2) {
    const HrxPlot& p = g_plot;
    if (!p.grid_style) return;
    if (index > 0) {
        if (!p.minor_style) return;
        hrx_set_dash(5);
    } else {
        grid_pattern(p.grid_style);
    }
    seg(x1, y1, x2, y2);
    hrx_set_dash(1);
}

namespace {

void log_axes_start() {
    hrx_set_dash(1);
    if (g_plot.ticks_outside) g_hrx.tick_length = -g_hrx.tick_length;
}

} // namespace

// Draws the axis, then steps through the decades from the lower end. An axis from 2 to 100 starts
// with k0 = 1: it gets ticks at 2 to 9, then a number and a long tick at 10, ticks at 20 to 90,
// and a number and a long tick at 100.
void hrx_draw_log_x_axis() {
    HrxPlot& p = g_plot;
    const int pos = p.x_axis_position, T = g_hrx.tick_length;
    const int right = p.x_origin + p.x_length, top = p.y_origin + p.y_length;
    const bool zero = p.axes_through_zero;
    if (g_hrx.axes_shown[0]) {
        wqm_set_colour(p.axes_colour);
        seg(p.x_origin, pos, right, pos);
        if (p.box) {
            if (zero) seg(p.x_origin, p.y_origin, right, p.y_origin);
            seg(p.x_origin, top, right, top);
        }
        for (int d = 1; d <= 4; ++d) {
            if (zero) {
                seg(p.x_origin, pos - d, right, pos - d);
                seg(p.x_origin, pos + d, right, pos + d);
                if (p.box) seg(p.x_origin - d, p.y_origin - d, right + d, p.y_origin - d);
            } else {
                seg(p.x_origin - d, p.y_origin - d, right, p.y_origin - d);
            }
            if (p.box) seg(p.x_origin - d, top + d, right + d, top + d);
        }
    }
    double lower = p.x_reversed ? p.x_max : p.x_min;
    const double upper = p.x_reversed ? p.x_min : p.x_max;
    double power = std::pow(10.0, hrx_round_toward(0, lower));
    int k0 = p.x_log_step;
    // The values given to hrx_map_x below are logarithms already, so the flag is down while they
    // are placed. It goes up again at the end, and a return added in between would have to do the
    // same.
    p.x_log = 0;
    const int label_y =
        trunc_int(pos - std::abs(T) - 20 - hrx_font_height(g_hrx.current_font) * number_size()) -
        p.ticks_outside;
    auto label = [&](double at) {
        if (!g_hrx.numbers_shown[0]) return;
        const std::string text = hrx_format_decade(at);
        const int w = hrx_text_half_width(text.c_str(), number_size());
        int x = hrx_map_x(at) - w;
        // A number that would start left of the plot is moved just inside its edge.
        if (x < p.x_origin) x = p.x_origin + 4;
        hrx_draw_number_text(x, label_y, text.c_str(), 0);
    };
    if (upper >= lower) {
        if (k0 == 0) label(lower);
        // Ten to a very low exponent underflows to 0 and stays 0 when multiplied, so lower would
        // never pass upper; the cap ends the loop then.
        for (int decades = 0; decades < 400; ++decades) {
            // Stops at the digit 9, because entry 9 of DECADE is the next decade's start and is
            // drawn there with the long tick.
            for (int k = k0; k <= 8; ++k) {
                const double v = lower + DECADE[k] - DECADE[k0];
                if (v > upper) break;
                const int xt = hrx_map_x(v);
                hrx_grid_line(k, xt, p.y_origin, xt, top);
                if (g_hrx.axes_shown[0]) {
                    const int len = k == 0 ? T : trunc_int(2.0 * T / 3);
                    wqm_set_colour(p.axes_colour);
                    seg(xt, pos, xt, pos + len);
                    if (zero) seg(xt, pos, xt, pos - len);
                    if (p.box_ticks) seg(xt, top, xt, top - len);
                }
            }
            power *= 10;
            // Taken from the power rather than by adding 1 to lower, which may have started in
            // mid-decade: after 0.301 the next start has to be 1, not 1.301.
            lower = std::log10(power);
            if (lower > upper) break;
            label(lower);
            k0 = 0;
        }
    }
    p.x_log = 1;
}

// Same walk as hrx_draw_log_x_axis, with y_log lowered while the positions are mapped and raised
// at the end.
void hrx_draw_log_y_axis() {
    HrxPlot& p = g_plot;
    const int pos = p.y_axis_position, T = g_hrx.tick_length;
    const int right = p.x_origin + p.x_length, top = p.y_origin + p.y_length;
    const bool zero = p.axes_through_zero;
    if (g_hrx.axes_shown[1]) {
        wqm_set_colour(p.axes_colour);
        seg(pos, p.y_origin, pos, top);
        if (p.box) {
            if (zero) seg(p.x_origin, p.y_origin, p.x_origin, top);
            seg(right, p.y_origin, right, top);
        }
        for (int d = 1; d <= 4; ++d) {
            if (zero) {
                seg(pos - d, p.y_origin, pos - d, top);
                seg(pos + d, p.y_origin, pos + d, top);
                if (p.box) seg(p.x_origin - d, p.y_origin - d, p.x_origin - d, top + d);
            } else {
                seg(p.x_origin - d, p.y_origin - d, p.x_origin - d, top);
            }
            if (p.box) seg(right + d, p.y_origin - d, right + d, top + d);
        }
    }
    double lower = p.y_reversed ? p.y_max : p.y_min;
    const double upper = p.y_reversed ? p.y_min : p.y_max;
    double power = std::pow(10.0, hrx_round_toward(0, lower));
    int k0 = p.y_log_step;
    p.y_log = 0;
    const int mode = g_hrx.numbers_shown[1];
    const double base = hrx_font_height(g_hrx.current_font);
    auto label = [&](double at) {
        if (mode != 1 && mode != 2) return;
        const std::string text = hrx_format_decade(at);
        const int w = hrx_text_half_width(text.c_str(), number_size());
        const int yt = hrx_map_y(at);
        if (mode == 1) {
            hrx_draw_number_text(pos - std::abs(T) - 12 - p.ticks_outside, yt - w, text.c_str(),
                                 90);
        } else {
            int y = trunc_int(yt - base);
            // An upright number that would reach below the plot is set with its base on the tick
            // instead.
            if (y < p.y_origin) y = yt;
            hrx_draw_number_text(pos - std::abs(T) - 12 - 2 * w - p.ticks_outside, y, text.c_str(),
                                 0);
        }
    };
    if (upper >= lower) {
        if (k0 == 0) label(lower);
        for (int decades = 0; decades < 400; ++decades) {
            for (int k = k0; k <= 9; ++k) {
                const double v = lower + DECADE[k] - DECADE[k0];
                if (v > upper) break;
                const int yt = hrx_map_y(v);
                hrx_grid_line(k, p.x_origin, yt, right, yt);
                if (g_hrx.axes_shown[1]) {
                    const int len = k == 0 ? T : trunc_int(2.0 * T / 3);
                    wqm_set_colour(p.axes_colour);
                    seg(pos, yt, pos + len, yt);
                    if (zero) seg(pos, yt, pos - len, yt);
                    if (p.box_ticks) seg(right, yt, right - len, yt);
                }
            }
            power *= 10;
            lower = std::log10(power);
            if (lower > upper) break;
            label(lower);
            k0 = 0;
        }
    }
    p.y_log = 1;
}

// The linear y axis alone can contain zero, so it decides where the x axis stands. The position
// and the flag are set before hrx_draw_log_x_axis, which reads both. That call leaves x_log at 1,
// so it is lowered for the linear axis and restored afterwards.
void hrx_draw_logx_axes(const char* y_format) {
    HrxPlot& p = g_plot;
    log_axes_start();
    p.y_axis_position = p.x_origin;
    if (p.axes_through_zero && p.y_min <= 0 && 0 <= p.y_max) {
        p.x_axis_position = trunc_int(p.y_origin - p.y_min / (p.y_max - p.y_min) * p.y_length);
    } else {
        p.axes_through_zero = 0;
        p.x_axis_position = p.y_origin;
    }
    hrx_draw_log_x_axis();
    const int x_log = p.x_log;
    p.x_log = 0;
    hrx_draw_y_axis(p.y_intervals, p.y_length / std::max(1, p.y_intervals), y_format);
    p.x_log = x_log;
}

// The linear axis comes first, with y_log down; hrx_draw_log_y_axis then leaves the flag at 1 for
// whatever is plotted next.
void hrx_draw_logy_axes(const char* x_format) {
    HrxPlot& p = g_plot;
    log_axes_start();
    p.x_axis_position = p.y_origin;
    if (p.axes_through_zero && p.x_min <= 0 && 0 <= p.x_max) {
        p.y_axis_position = trunc_int(p.x_origin - p.x_min / (p.x_max - p.x_min) * p.x_length);
    } else {
        p.axes_through_zero = 0;
        p.y_axis_position = p.x_origin;
    }
    p.y_log = 0;
    hrx_draw_x_axis(p.x_intervals, p.x_length / std::max(1, p.x_intervals), x_format);
    hrx_draw_log_y_axis();
}

void hrx_draw_loglog_axes() {
    HrxPlot& p = g_plot;
    log_axes_start();
    p.x_axis_position = p.y_origin;
    p.y_axis_position = p.x_origin;
    // A logarithmic scale has no zero, so the axes stay on the plot's left and lower borders.
    p.axes_through_zero = 0;
    hrx_draw_log_x_axis();
    hrx_draw_log_y_axis();
}
