// Legends of the old plotting layer's pictures and the blank-out areas that
// keep curves out of them.
#include <cmath>
#include <cstring>
#include <string>

#include "hrx_device.h"
#include "hrx_plot.h"

namespace {

// Lays out a plot's legend, draws its rows and frame, and registers rectangles that lines are kept
// out of. hrx_legend_layout runs first: it fills g_legend from the control values and texts and
// reserves the box, and the row and frame functions return at once while state is 0. They bracket
// their drawing with begin_parts and end_parts, which let the line writer work inside the reserved
// box. Colour, dash pattern and the polyline counter are globals shared with the rest of the
// plotting layer.
struct Legend {
    int state = 0; // 0 none, 1 laid out, 2 drawing its parts
    double scale = 1;
    int count = 0;
    std::vector<std::string> texts;
    int key_width = 0, key_height = 0, text_gap = 0, row_gap = 0;
    int x = 0, y = 0, width = 0, height = 0;
};
Legend g_legend;

// Converting a double beyond int's range is undefined in C++, so such values are pinned to plus or
// minus 2147483647. The negated test also catches NaN, which gives -2147483647.
int trunc_int(double v) {
    if (!(v > -2147483648.0 && v < 2147483648.0)) return v > 0 ? 2147483647 : -2147483647;
    return int(v);
}

void seg(int x1, int y1, int x2, int y2) {
    ++g_hrx.polyline;
    hrx_line(x1, y1, x2, y2);
}

double text_size() {
    return g_hrx.number_factor[g_hrx.current_font] * g_legend.scale;
}

// While drawing_legend is set, hrx_blank_line skips the first blank-out area and hrx_clip_segment
// lets segments through unclipped. Without it the reserved box would blank out the legend itself.
void begin_parts() {
    g_legend.state = 2;
    g_plot.drawing_legend = true;
}
void end_parts() {
    g_legend.state = 1;
    g_plot.drawing_legend = false;
}

const std::string& entry_text(int i) {
    static const std::string empty;
    return i >= 0 && size_t(i) < g_legend.texts.size() ? g_legend.texts[size_t(i)] : empty;
}

void draw_entry_text(int x, int y, int i) {
    const int64_t colour = g_hrx.graphics_colour;
    wqm_set_colour(g_plot.axes_colour);
    const int saved = g_plot.dash_pattern;
    hrx_set_dash(1);
    ++g_hrx.polyline;
    hrx_draw_text(x, y, entry_text(i).c_str(), 0, text_size());
    g_plot.dash_pattern = saved;
    wqm_set_colour(colour);
}

// Rows run down from the top, and the result is the lower edge of the key. With y 100, key_height
// 40, row_gap 20 and two entries the box is 160 high, so row 0 lies at 100 + 160 - 10 - 60 = 190
// and row 1 at 130.
int row_y(int i) {
    const Legend& l = g_legend;
    return l.y + l.height - l.row_gap / 2 - (l.row_gap + l.key_height) * (i + 1);
}

} // namespace

int hrx_legend_key_width(const double* styles, int count) {
    for (int i = 0; i < count; ++i)
        if (styles[6 * i + 4] >= 0) return trunc_int(250 * g_hrx.scale);
    return trunc_int(60 * g_hrx.scale);
}

// The texts lie back to back, each ended by a null character. For a, b and an empty text with
// count 4 the list becomes a, b and two empty strings. The widths depend on g_legend.scale, which
// must be set before the call.
int hrx_legend_split_texts(const char* texts, int count) {
    g_legend.texts.clear();
    int widest = 0;
    bool ended = !texts;
    const char* p = texts;
    for (int i = 0; i < count && i < HRX_LEGEND_MAX; ++i) {
        std::string text = ended ? std::string() : std::string(p);
        if (!ended) {
            if (text.empty())
                ended = true; // an empty text ends the list
            else
                p += text.size() + 1;
        }
        widest = std::max(widest, 2 * hrx_text_half_width(text.c_str(), text_size()));
        g_legend.texts.push_back(text);
    }
    return widest;
}

void hrx_legend_layout(double* control, const char* texts, int count, const double* styles) {
    Legend& l = g_legend;
    l = Legend();
    double mode = control[0];
    if (mode < 0.5) return; // a NaN mode counts as on
    l.state = 1;
    if (mode > 4) {
        mode = 1;
        control[0] = 1;
    }
    const int kind = g_hrx.plot_kind;
    l.key_width = (kind == HRX_BAR || kind == HRX_SURFACE || kind == HRX_CONTOUR ||
                   kind == HRX_BOX || kind == HRX_SURFACE_PICTURE)
                      ? trunc_int(60 * g_hrx.scale)
                      : hrx_legend_key_width(styles, count);
    const double size = control[1];
    // Sizes are relative to 5, so 8 gives 1.6; a size outside 1 to 9, or NaN, gives 1.0.
    l.scale = size >= 1 && size <= 9 ? size / 5 : 1.0;
    l.key_height = trunc_int(hrx_font_height(g_hrx.current_font) *
                             g_hrx.number_factor[g_hrx.current_font] * l.scale);
    const int gap = trunc_int(60 * g_hrx.scale);
    l.text_gap = l.row_gap = trunc_int(gap * l.scale);
    l.count = std::min(count, HRX_LEGEND_MAX);
    const int widest = hrx_legend_split_texts(texts, l.count);
    const int m = std::isnan(mode) ? 0 : trunc_int(mode);
    if (m == 1) {
        const HrxPoint p = hrx_map_point(control[2], control[3]);
        l.x = p.x, l.y = p.y;
    } else if (m == 2) {
        l.x = hrx_page_x(control[2]);
        l.y = hrx_page_y(control[3]);
    } else if (m == 3) {
        l.x = trunc_int(control[2] * g_hrx.x_ratio + g_hrx.offset_x);
        l.y = trunc_int(control[3] * g_hrx.y_ratio + g_hrx.offset_y);
    } else {
        // Reached by mode 4, by a mode from 0.5 up to 1, and by NaN: the box goes to the lower
        // right of the plot, inset by 100 scaled units.
        l.x = g_plot.x_origin + g_plot.x_length - l.key_width - widest - 3 * l.text_gap -
              trunc_int(100 * g_hrx.scale);
        l.y = g_plot.y_origin + trunc_int(100 * g_hrx.scale);
    }
    l.width = 3 * l.text_gap + l.key_width + widest;
    l.height = (l.key_height + l.row_gap) * l.count + 2 * l.row_gap;
    // This must be the first area registered, because hrx_blank_line takes area 0 for the legend's
    // own.
    hrx_add_blankout(l.x, l.y, l.width, l.height);
}

// Interval 0 draws the line alone, a positive one line and symbol, a negative one the symbol
// alone.
void hrx_legend_entry(int i, int interval) {
    Legend& l = g_legend;
    if (l.state == 0 || i >= l.count) return;
    begin_parts();
    ++g_hrx.polyline;
    const int y = row_y(i), x = l.x + l.text_gap;
    if (interval >= 0) {
        seg(x, y + l.key_height / 2, x + l.key_width, y + l.key_height / 2);
    }
    wqm_set_line_width(0);
    if (interval != 0) {
        const double size = g_hrx.symbol_size;
        hrx_set_symbol_size(size * l.scale);
        hrx_draw_symbol(x + l.text_gap / 2, y + l.key_height / 2);
        hrx_set_symbol_size(size);
    }
    draw_entry_text(x + l.key_width + l.text_gap, y, i);
    end_parts();
}

void hrx_legend_bar_entry(int i, int pattern) {
    Legend& l = g_legend;
    if (l.state == 0 || i >= l.count) return;
    begin_parts();
    const int y = row_y(i), x = l.x + l.text_gap, k = l.key_height;
    seg(x, y, x + k, y);
    seg(x + k, y, x + k, y + k);
    seg(x + k, y + k, x, y + k);
    seg(x, y + k, x, y);
    if (g_hrx.plot_kind == HRX_BAR) hrx_fill_pattern(x, y, x + k, y + k, pattern);
    draw_entry_text(x + k + l.text_gap, y, i);
    end_parts();
}

// Unlike row_y, the rows here climb from the bottom, so the first colour is the lowest. colours
// holds pairs, and the second value of a pair is the colour.
void hrx_surface_legend(int count, const double* colours) {
    Legend& l = g_legend;
    if (l.state == 0) return;
    begin_parts();
    hrx_set_dash(1);
    for (int i = 1; i <= count && i <= l.count; ++i) {
        const int y = l.y + (l.key_height + l.row_gap) * i - l.row_gap / 2, x = l.x + l.text_gap;
        hrx_fill_rect_vertical(x, y, x + l.key_height, y + trunc_int(1.2 * l.key_height),
                               int64_t(colours[2 * (i - 1) + 1]));
        draw_entry_text(x + l.key_height + l.text_gap, y, i - 1);
    }
    end_parts();
}

void hrx_legend_frame() {
    Legend& l = g_legend;
    if (l.state == 0) return;
    begin_parts();
    const int saved = g_plot.dash_pattern;
    hrx_set_dash(1);
    wqm_set_colour(g_plot.axes_colour);
    seg(l.x, l.y, l.x + l.width, l.y);
    seg(l.x + l.width, l.y, l.x + l.width, l.y + l.height);
    seg(l.x + l.width, l.y + l.height, l.x, l.y + l.height);
    seg(l.x, l.y + l.height, l.x, l.y);
    g_plot.dash_pattern = saved;
    end_parts();
}

void hrx_add_blankout(int x, int y, int width, int height) {
    hrx_add_blankout_area(x, y, width, height);
}

// A row of the table has five values: width, height, x and y in inches, and a fifth that is not
// read.
void hrx_add_blankouts(const double* table, int count) {
    for (int i = 0; i < count; ++i) {
        const double* r = table + 5 * i;
        hrx_add_blankout(hrx_inches_to_units(r[2]), hrx_inches_to_units(r[3]),
                         hrx_inches_to_units(r[0]), hrx_inches_to_units(r[1]));
    }
}

// The outermost columns are left out: x0 10 and x1 14 fill 11 to 13. The colour stays set
// afterwards.
void hrx_fill_rect_vertical(int x0, int y0, int x1, int y1, int64_t colour) {
    const int saved = g_plot.dash_pattern;
    hrx_set_dash(1);
    wqm_set_colour(colour);
    for (int x = x0 + 1; x <= x1 - 1; ++x) seg(x, y0, x, y1);
    g_plot.dash_pattern = saved;
}

void hrx_reset_legend_state() {
    g_legend = Legend();
}
