// Stroke fonts and text of the old plotting layer: font files, the renderer
// with its font switches, escapes, tabs and scripts, measuring, and the
// standard texts of a plot (title, axis labels, tick numbers, date, messages).
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

#include "hrx_device.h"
#include "hrx_plot.h"

namespace {

constexpr int GLYPHS = 95;
constexpr size_t GLYPH_MAX = 300;
constexpr size_t TITLE_LINES_MAX = 11;
constexpr size_t TITLE_LINE_MAX = 511;
constexpr size_t DATE_TEXT_MAX = 4000;
constexpr double SCRIPT_SIZE = 0.75;
constexpr double SCRIPT_OFFSET = 0.6;

// Metrics of one font, indexed by character code minus 0x20. The strokes themselves lie in
// g_hrx.font_buffer, where glyph g takes the bytes from offsets[g] up to offsets[g + 1]; the extra
// last entry gives the final glyph its end. The default height of 15 is what the first load scales
// from.
struct Font {
    std::string name;
    int code = 0;
    double height = 15;
    uint16_t offsets[GLYPHS + 1] = {};
    int advance[GLYPHS] = {};
    int descender[GLYPHS] = {};
    int ascender[GLYPHS] = {};
};

Font g_fonts[HRX_FONT_MAX];
int g_loaded = 0;
FILE* g_font_file = nullptr;
double g_script_size = 0;
double g_script_offset = 0;
double g_cos = 1, g_sin = 0, g_angle = 0;
int g_title_line = 0, g_title_gap = 0;

// Converting NaN or an out-of-range double to int is undefined in C++, so such values are clamped
// first. NaN fails the range test and then the sign test, and comes out as -2147483647.
int truncate_int(double v) {
    if (!(v > -2147483648.0 && v < 2147483648.0)) return v > 0 ? 2147483647 : -2147483647;
    return int(v);
}

bool read_exact(void* to, size_t n) {
    return fread(to, 1, n, g_font_file) == n;
}

// The renderer's state for one text.
struct Renderer {
    // 'p' draws and moves the pen; 'c' draws nothing and adds up widths in sums. Both modes go
    // through the same parsing, which keeps measured and drawn text in step.
    char mode;
    double size;
    double px, py;
    bool escape = false;
    int level = 0;
    // A run is a group of scripts hanging on one spot of the baseline. It opens at the first
    // raised or lowered level and stays open after the level returns to 0, so that a script on the
    // other side can still be stacked on it.
    bool run = false;
    int run_side = 0;
    bool stacked = false;
    double run_x = 0, run_y = 0;
    double first_end_x = 0, first_end_y = 0;
    double sums[3] = {}; // baseline, superscript, subscript

    double& sum() { return sums[level > 0 ? 1 : level < 0 ? 2 : 0]; }

    void move_perpendicular(double by) {
        px += -g_sin * by;
        py += g_cos * by;
    }

    // Must be called before the pen is shifted off the baseline, because run_x and run_y are the
    // point a second, stacked script starts from.
    void begin_script(int side) {
        if (!run) {
            run = true;
            run_side = side;
            stacked = false;
            run_x = px;
            run_y = py;
        } else if (side != run_side && !stacked) {
            // A script on the other side over the first: back to the start.
            first_end_x = px;
            first_end_y = py;
            px = run_x;
            py = run_y;
            stacked = true;
        }
    }

    // Moves up one level. At size 1 the step from the baseline shrinks the size to 0.75 and lifts
    // the pen by 0.6 * 22 = 13.2, cut to 13. Coming back from a subscript it divides the size
    // again and lifts by 16.5 - 8.8 = 7.7, cut to 7, which is the amount lower() went down.
    void raise() {
        const double h_old = 22 * size;
        ++level;
        if (level == 1) begin_script(1);
        if (level >= 1) {
            size *= SCRIPT_SIZE;
            move_perpendicular(truncate_int(SCRIPT_OFFSET * h_old));
        } else {
            size /= SCRIPT_SIZE;
            const double h_new = 22 * size;
            move_perpendicular(truncate_int(h_old - 0.4 * h_new));
        }
    }

    // The mirror of raise(): a level entered by one and left by the other must give equal shifts,
    // or the text after a script would leave the baseline. The formulas therefore swap the roles
    // of the old and new heights, and must be changed in pairs.
    void lower() {
        const double h_old = 22 * size;
        --level;
        if (level == -1) begin_script(-1);
        if (level <= -1) {
            size *= SCRIPT_SIZE;
            const double h_new = 22 * size;
            move_perpendicular(-truncate_int(h_new - 0.4 * h_old));
        } else {
            size /= SCRIPT_SIZE;
            const double h_new = 22 * size;
            move_perpendicular(-truncate_int(SCRIPT_OFFSET * h_new));
        }
    }

    // Distance from the start of the run, measured along the text direction, so the ends of two
    // scripts can be compared in rotated text too.
    double along(double x, double y) const { return (x - run_x) * g_cos + (y - run_y) * g_sin; }

    // Closes the run so that the following text clears both scripts. With a superscript 30 wide
    // over a subscript 20 wide, drawing pushes the pen on by 10 and measuring adds max(30, 20) =
    // 30 to the baseline sum. A run that was not stacked adds the sums of its sides.
    void end_run() {
        if (!run) return;
        if (mode == 'p') {
            if (stacked) {
                const double first = along(first_end_x, first_end_y), now = along(px, py);
                if (first > now) {
                    px += (first - now) * g_cos;
                    py += (first - now) * g_sin;
                }
            }
        } else {
            sums[0] += stacked ? std::max(sums[1], sums[2]) : sums[1] + sums[2];
            sums[1] = sums[2] = 0;
        }
        run = false;
        stacked = false;
    }

    // Turns a glyph point into a device point. The quarter turns get their own branches so that
    // they use no sine or cosine and keep strokes straight. At angle 0 with x0 = 100, fx = 3 and
    // size 1.5 the result is 100 + int(4.5 + 0.5) = 105.
    void point(int x0, int y0, int fx, int fy, int& x, int& y) const {
        const double s = size;
        if (g_angle == 0) {
            x = x0 + truncate_int(fx * s + 0.5);
            y = y0 + truncate_int(fy * s + 0.5);
        } else if (g_angle == 90) {
            x = truncate_int(x0 - (fy * s + 0.5));
            y = truncate_int(y0 + fx * s + 0.5);
        } else if (g_angle == -90) {
            x = truncate_int(x0 + fy * s + 0.5);
            y = truncate_int(y0 - (fx * s + 0.5));
        } else if (g_angle == 180 || g_angle == -180) {
            x = truncate_int(x0 - (fx * s + 0.5));
            y = truncate_int(y0 - (fy * s + 0.5));
        } else {
            x = truncate_int((g_cos * fx - g_sin * fy) * s + 0.5 + x0);
            y = truncate_int((g_sin * fx + g_cos * fy) * s + 0.5 + y0);
        }
    }

    void glyph(int c) {
        const Font& f = g_fonts[g_hrx.current_font];
        const int g = c - 0x20;
        const unsigned char* data = g_hrx.font_buffer[g_hrx.current_font];
        const size_t from = f.offsets[g], to = f.offsets[g + 1];
        // The glyph must have data and open with '!', the pen-up mark. Measuring makes the same
        // demand, so a font without strokes can't be used for widths alone.
        if (!data || to <= from || data[from] != '!') hrx_error_exit("Non-ASCII character");
        if (mode == 'p') {
            // The glyph's origin is cut to whole units while px and py keep their fractions, so
            // rounding does not add up along a line of text.
            const int x0 = truncate_int(px), y0 = truncate_int(py);
            bool have = false;
            int lx = 0, ly = 0;
            for (size_t i = from; i < to;) {
                if (data[i] == '!') {
                    have = false;
                    ++g_hrx.polyline;
                    ++i;
                    continue;
                }
                if (i + 1 >= to) break;
                int x, y;
                // A point is two bytes counted from 'A' (0x41): the pair "CF" means x = 2, y = 5.
                // A '!' in the place of the first byte lifts the pen instead, and the next point
                // then starts a new stroke.
                point(x0, y0, int(data[i]) - 0x41, int(data[i + 1]) - 0x41, x, y);
                i += 2;
                // Points that fall together after scaling give no line, which spares zero-length
                // strokes in small text.
                if (have && !(x == lx && y == ly)) hrx_line(lx, ly, x, y);
                lx = x;
                ly = y;
                have = true;
            }
        } else {
            sum() += f.advance[g] * size;
        }
        px += f.advance[g] * size * g_cos;
        py += f.advance[g] * size * g_sin;
    }
};

// Also resets the width: text without a prefix gives 0, so the width of an earlier text does not
// carry over.
void set_width_prefix(const char*& text) {
    const int w = hrx_take_width_prefix(text);
    wqm_set_line_width(w);
}

} // namespace

double hrx_font_height(int font) {
    return font >= 0 && font < HRX_FONT_MAX ? g_fonts[font].height : 15;
}

int hrx_loaded_fonts() {
    return g_loaded;
}

void hrx_close_font_file() {
    if (g_font_file) fclose(g_font_file);
    g_font_file = nullptr;
}

// Loads the fonts one after another into the buffers in g_hrx. The code after the checks relies on
// hrx_error_exit not returning. g_loaded goes up after a font is complete, so it counts fonts that
// can be used.
void hrx_read_font_files(int count, const std::string* names, const int* codes) {
    g_loaded = 0;
    count = std::max(0, std::min(count, HRX_FONT_MAX));
    for (int i = 0; i < count; ++i) {
        Font& f = g_fonts[i];
        f.name = names[i];
        f.code = codes[i];
        if (g_hrx.progress_flag) {
            char text[64];
            snprintf(text, sizeof text, "Loading %s font", f.name.c_str());
            hrx_status(text);
        }
        const std::string path = g_hrx.font_dir + f.name;
        hrx_close_font_file();
        g_font_file = fopen(path.c_str(), "rb");
        if (!g_font_file) hrx_error_exit("Error - Can't find font file.");
        // The table holds 96 little-endian 16-bit offsets and one height byte, 193 bytes in all.
        // The height is stored with 0x40 added: a byte of 0x55 means 21.
        unsigned char table[2 * (GLYPHS + 1) + 1];
        if (!read_exact(table, sizeof table)) hrx_error_exit("Can't read font file pointer table");
        for (int k = 0; k <= GLYPHS; ++k)
            f.offsets[k] = uint16_t(table[2 * k] | (table[2 * k + 1] << 8));
        // The offsets must rise, each glyph fit the stroke buffer's rule and
        // all of them the buffer reserved for the font.
        if (f.offsets[0] != 0) hrx_error_exit("Maximum font data length exceeded");
        for (int k = 0; k < GLYPHS; ++k)
            if (f.offsets[k + 1] < f.offsets[k] ||
                size_t(f.offsets[k + 1] - f.offsets[k]) > GLYPH_MAX)
                hrx_error_exit("Maximum font data length exceeded");
        // The last offset is the total stroke length, so this one test covers the reads of all
        // glyphs below.
        if (!g_hrx.font_buffer[i] || f.offsets[GLYPHS] > g_hrx.font_buffer_size[i])
            hrx_error_exit("Maximum font data length exceeded");
        const double height = int(table[2 * (GLYPHS + 1)]) - 0x40;
        unsigned char* strokes = g_hrx.font_buffer[i];
        for (int k = 0; k < GLYPHS; ++k) {
            // Around its strokes a glyph carries a 6-byte head before and four 2-byte fields
            // after. The offsets count stroke bytes alone, so these fields must be read in file
            // order to reach the next glyph. The extenders are read just to get past them.
            unsigned char head[6], pair[2], extenders[4];
            if (!read_exact(head, 6)) hrx_error_exit("Error reading font width");
            f.advance[k] = int(head[4]) - 0x40;
            const size_t n = f.offsets[k + 1] - f.offsets[k];
            if (n && !read_exact(strokes + f.offsets[k], n))
                hrx_error_exit("Error reading stroke table");
            if (!read_exact(pair, 2)) hrx_error_exit("Error reading descender height");
            f.descender[k] = int(pair[1]) - 0x41;
            if (!read_exact(pair, 2)) hrx_error_exit("Error reading ascender height");
            f.ascender[k] = int(pair[1]) - 0x41;
            if (!read_exact(extenders, 2)) hrx_error_exit("Error reading left extender");
            if (!read_exact(extenders + 2, 2)) hrx_error_exit("Error reading right extender");
        }
        hrx_close_font_file();
        if (height > 0) {
            // Keeps the printed size when the font's height differs from the one before: going
            // from 15 to 30 halves the factors. The ratio needs the old height, so f.height is
            // replaced afterwards.
            const double ratio = f.height / height;
            g_hrx.title_factor[i] *= ratio;
            g_hrx.number_factor[i] *= ratio;
            g_hrx.label_factor[i] *= ratio;
            f.height = height;
            g_hrx.font_height[i] = height;
        }
        g_loaded = i + 1;
    }
}

void hrx_load_fonts(int count, const char* names) {
    if (hrx_load_symbol_file() != 0) hrx_error_exit("Error reading symbol definition file.");
    // Four fonts at the most; further names are not loaded.
    count = std::max(0, std::min(count, HRX_FONT_MAX));
    std::string files[HRX_FONT_MAX];
    int codes[HRX_FONT_MAX];
    for (int i = 0; i < count; ++i) {
        // Names come in 8-byte character cells, padded with zeros or blanks.
        std::string name(names + 8 * i, strnlen(names + 8 * i, 8));
        while (!name.empty() && name.back() == ' ') name.pop_back();
        files[i] = name + ".fnt";
        // Codes run on from HRX_FONT_CODE_FIRST in the order of the names, and hrx_select_font
        // looks fonts up by them.
        codes[i] = HRX_FONT_CODE_FIRST + i;
    }
    hrx_read_font_files(count, files, codes);
    g_script_size = SCRIPT_SIZE;
    g_script_offset = SCRIPT_OFFSET;
}

// An unknown code falls back to font 0.
void hrx_select_font(int code) {
    g_hrx.current_font = 0;
    for (int i = 0; i < g_loaded; ++i)
        if (g_fonts[i].code == code) g_hrx.current_font = i;
}

int hrx_text_font_of(const char* text) {
    const int b = text ? (unsigned char)text[0] : 0;
    return b >= 201 && b <= 204 ? b - 201 : 0;
}

// The quarter turns set exact values, since the cosine of a rounded 90 degrees is not quite 0.
// Renderer::point tests g_angle for the same angles, so the two lists must agree.
void hrx_set_text_angle(double degrees) {
    g_angle = degrees;
    if (degrees == 0) {
        g_cos = 1, g_sin = 0;
    } else if (degrees == 90) {
        g_cos = 0, g_sin = 1;
    } else if (degrees == -90) {
        g_cos = 0, g_sin = -1;
    } else if (degrees == 180 || degrees == -180) {
        g_cos = -1, g_sin = 0;
    } else {
        g_cos = std::cos(degrees * 0.01745329252);
        g_sin = std::sin(degrees * 0.01745329252);
    }
}

// A first byte of 210 or more is a line width: 213 gives 3 and moves the pointer past it, and 210
// gives 0 but is still skipped. It has to be taken off before measuring or drawing, because
// hrx_stroke_text ends with an error on such a byte.
int hrx_take_width_prefix(const char*& text) {
    const int b = (unsigned char)text[0];
    if (b < 210) return 0;
    ++text;
    return b - 210;
}

// The pointers lead into the caller's text, which must outlive them, and a line is not terminated
// at its newline. There is at least one entry, and a trailing newline adds an empty last line.
int hrx_split_lines(const char* text, std::vector<const char*>& starts) {
    starts.clear();
    starts.push_back(text);
    for (const char* p = text; *p; ++p)
        if (*p == '\n') starts.push_back(p + 1);
    return int(starts.size());
}

// Walks the text once, treating control bytes before glyphs: 201-204 switch fonts, '@' makes the
// next character literal, '[' and ']' move a level up and down. A font switch stays in
// g_hrx.current_font after the return, so a caller that needs the old font must save it.
void hrx_stroke_text(double x, double y, const char* text, double angle, char mode, double size,
                     int* width_out) {
    hrx_set_text_angle(angle);
    Renderer r{mode, size, x, y};
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const int c = *p;
        if (c >= 201 && c <= 204) {
            const int font = c - 201;
            if (font == 0 || font < g_loaded) {
                const double old_height = g_fonts[g_hrx.current_font].height;
                g_hrx.current_font = font;
                // Keeps the text height across a font switch: size 1 in a font of height 20
                // becomes 0.5 in one of height 40.
                r.size = r.size * old_height / g_fonts[font].height;
            }
            continue;
        }
        if (!r.escape && c == 0x40) {
            r.escape = true;
            continue;
        }
        if (c == '\t') {
            const Font& f = g_fonts[g_hrx.current_font];
            // A tab is a step of five blanks, as advance[0] belongs to the space; it does not line
            // up with columns.
            const double step = 5 * f.advance[0] * r.size;
            if (mode == 'c')
                r.sum() += step;
            else {
                r.px += step * g_cos;
                r.py += step * g_sin;
            }
            continue;
        }
        if (!r.escape && c == '[') {
            r.raise();
            continue;
        }
        if (!r.escape && c == ']') {
            r.lower();
            continue;
        }
        if (c < 0x20 || c > 0x7E) hrx_error_exit("Non-ASCII character");
        // The run ends here, at the next character on the baseline, and not at the closing
        // bracket. In "x[2]]3[" the 3 can therefore still go under the 2.
        if (r.level == 0) r.end_run();
        r.glyph(c);
        r.escape = false;
    }
    r.end_run();
    // Callers get half the width, ready for centring: a sum of 101.6 gives 101, then 50.
    if (width_out) *width_out = truncate_int(r.sums[0]) >> 1;
}

void hrx_draw_text(double x, double y, const char* text, double angle, double size) {
    hrx_stroke_text(x, y, text, angle, 'p', size, nullptr);
}

// Puts the font back after measuring, so that the drawing which follows starts in the same font
// and comes out at the same width.
int hrx_text_half_width(const char* text, double size) {
    const int font = g_hrx.current_font;
    int half = 0;
    hrx_stroke_text(0, 0, text, 0, 'c', size, &half);
    g_hrx.current_font = font;
    return half;
}

// Gives the height a title needs and leaves the line height and gap in g_title_line and
// g_title_gap. With a line of 20 the gap is 12, and two lines need 2 * 20 + 4 * 12 = 88.
int hrx_title_height(const char* text) {
    if (!text || !*text) return 0;
    std::vector<const char*> starts;
    const int n = std::min<int>(hrx_split_lines(text, starts), int(TITLE_LINES_MAX));
    const int f = hrx_text_font_of(text);
    g_title_line = truncate_int((g_fonts[f].height + 4) * g_hrx.title_factor[f] + 0.5);
    g_title_gap = truncate_int(0.6 * g_title_line + 0.5);
    return g_title_line * n + g_title_gap * (n + 2);
}

void hrx_draw_title(const char* text, int64_t colour) {
    if (!text || !*text) return;
    hrx_set_dash(1);
    hrx_set_clip_window(0);
    wqm_set_colour(colour);
    // Called for the line height and gap it stores; the result is not needed here.
    hrx_title_height(text);
    std::vector<const char*> starts;
    hrx_split_lines(text, starts);
    // At most 11 lines of at most 511 bytes each.
    std::vector<std::string> lines;
    for (size_t i = 0; i < starts.size() && i < TITLE_LINES_MAX; ++i) {
        const char* end = strchr(starts[i], '\n');
        size_t n = end ? size_t(end - starts[i]) : strlen(starts[i]);
        lines.emplace_back(starts[i], std::min(n, TITLE_LINE_MAX));
    }
    const int n = int(lines.size());
    const int pitch = g_title_line + g_title_gap;
    // Starts one pitch above the first line, since the loop steps down before it draws. The last
    // line ends two gaps above the plot and the number overhang.
    int y =
        g_plot.y_origin + g_plot.y_length + n * pitch + 2 * g_title_gap + g_plot.y_number_overhang;
    for (const std::string& line : lines) {
        y -= pitch;
        const char* t = line.c_str();
        set_width_prefix(t);
        // Looked up again for each line, because a font switch inside one line stays in force for
        // the next.
        const double size = g_hrx.title_factor[g_hrx.current_font];
        const int half = hrx_text_half_width(t, size);
        ++g_hrx.polyline;
        hrx_draw_text(g_plot.x_origin + g_plot.x_length / 2 - half, y, t, 0,
                      g_hrx.title_factor[g_hrx.current_font]);
    }
    wqm_set_line_width(0);
}

void hrx_draw_x_label(const char* text, int64_t colour) {
    if (!text || !*text) return;
    hrx_set_dash(1);
    wqm_set_colour(colour);
    set_width_prefix(text);
    const double size = g_hrx.label_factor[g_hrx.current_font];
    const int half = hrx_text_half_width(text, size);
    int x, y;
    // With the axes through zero the label ends at the right edge of the plot, below the x axis;
    // otherwise it is centred at the position the layout chose.
    if (g_plot.axes_through_zero && !g_plot.y_log) {
        x = g_plot.x_origin + g_plot.x_length - 2 * half;
        y = g_plot.x_axis_position - g_plot.number_band - g_plot.label_band - 2 * g_plot.gap;
    } else {
        x = g_plot.x_origin + g_plot.x_length / 2 - half;
        y = g_plot.x_label_position;
    }
    ++g_hrx.polyline;
    hrx_draw_text(x, y, text, 0, g_hrx.label_factor[g_hrx.current_font]);
    wqm_set_line_width(0);
}

void hrx_draw_y_label(const char* text, int64_t colour) {
    if (!text || !*text) return;
    const int saved = g_plot.dash_pattern;
    hrx_set_dash(1);
    wqm_set_colour(colour);
    set_width_prefix(text);
    const double size = g_hrx.label_factor[g_hrx.current_font];
    const int half = hrx_text_half_width(text, size);
    int x, y;
    if (g_plot.axes_through_zero && !g_plot.x_log) {
        x = g_plot.y_axis_position + g_plot.number_band + 2 * g_plot.gap;
        y = g_plot.y_origin + g_plot.y_length - 2 * half;
        if (g_plot.x_axis_position < g_plot.y_origin - g_plot.y_length / 2) y = g_plot.y_origin;
    } else {
        x = g_plot.y_label_position;
        // The text runs upwards at 90 degrees, so half its width is taken off y rather than x.
        y = g_plot.y_origin + g_plot.y_length / 2 - half;
    }
    ++g_hrx.polyline;
    hrx_draw_text(x, y, text, 90, g_hrx.label_factor[g_hrx.current_font]);
    wqm_set_line_width(0);
    g_plot.dash_pattern = saved;
}

void hrx_draw_number_text(double x, double y, const char* text, double angle) {
    wqm_set_colour(g_plot.tick_number_colour);
    ++g_hrx.polyline;
    hrx_draw_text(x, y, text, angle, g_hrx.number_factor[g_hrx.current_font]);
}

void hrx_draw_date_text(const char* text) {
    if (!text || !*text) return;
    hrx_set_dash(1);
    ++g_hrx.polyline;
    // A leading font byte is taken here and removed, so the size below is worked out with the
    // height of the chosen font.
    if ((unsigned char)text[0] > 200) {
        hrx_select_font((unsigned char)text[0]);
        ++text;
    }
    std::string shown(text, strnlen(text, DATE_TEXT_MAX));
    const time_t now = time(nullptr);
    struct tm local;
    char stamp[32] = "";
    if (localtime_r(&now, &local) && asctime_r(&local, stamp)) {
        std::string s = stamp;
        // asctime_r ends its text with a newline, which hrx_stroke_text would reject as a
        // non-ASCII character.
        if (!s.empty() && s.back() == '\n') s.pop_back();
        shown += s;
    }
    const double size = 34 * g_hrx.y_ratio / g_fonts[g_hrx.current_font].height;
    hrx_draw_text(g_plot.date_position[0], g_plot.date_position[1], shown.c_str(), 0, size);
}

void hrx_draw_message_inches(const char* text, double angle, double x, double y, double height) {
    const int saved = g_plot.dash_pattern;
    hrx_set_dash(1);
    // Dividing by the font's height makes the text come out at the wanted height in whatever font
    // is current.
    const double size = hrx_inches_to_units(height) / g_fonts[g_hrx.current_font].height;
    ++g_hrx.polyline;
    hrx_draw_text(hrx_page_x(x), hrx_page_y(y), text, angle, size);
    g_plot.dash_pattern = saved;
}

void hrx_draw_message_data(const char* text, double angle, double x, double y, double height) {
    const int saved = g_plot.dash_pattern;
    hrx_set_dash(1);
    const double size = hrx_inches_to_units(height) / g_fonts[g_hrx.current_font].height;
    // On a log axis the limits are logarithms too, so the value must be converted before the
    // mapping. Zero has no logarithm and is passed on as it is.
    if (g_plot.x_log && x != 0) x = std::log10(x);
    if (g_plot.y_log && y != 0) y = std::log10(y);
    // Linear mapping with rounding: for limits 0 to 10, a length of 400 and an origin of 100, the
    // value 2.5 lands on 200.
    const int px =
        truncate_int((x - g_plot.x_min) / (g_plot.x_max - g_plot.x_min) * g_plot.x_length +
                     g_plot.x_origin + 0.5);
    const int py =
        truncate_int((y - g_plot.y_min) / (g_plot.y_max - g_plot.y_min) * g_plot.y_length +
                     g_plot.y_origin + 0.5);
    ++g_hrx.polyline;
    hrx_draw_text(px, py, text, angle, size);
    g_plot.dash_pattern = saved;
}

void hrx_draw_messages(const char* texts, int count, const double* table) {
    hrx_set_clip_window(0);
    hrx_set_dash(1);
    const char* text = texts;
    // The texts lie one behind the other, each with its own zero byte. The step is in the loop
    // header, so a row that draws nothing still moves on to the next text.
    for (int i = 0; i < count; ++i, text += strlen(text) + 1) {
        // Row layout: x, y, height, angle, mode, colour, line width. Height is in inches before
        // scaling.
        const double* m = table + 7 * i;
        wqm_set_colour(int64_t(m[5]));
        wqm_set_line_width(m[6]);
        const double height = m[2] * g_hrx.scale;
        const int mode = truncate_int(m[4]);
        const int kind = g_hrx.plot_kind;
        // The 3-D plot kinds place messages on the page whatever the mode says, as the flat data
        // mapping does not apply to them.
        if (kind == HRX_XYZ || kind == HRX_SURFACE || kind == HRX_SURFACE_PICTURE || mode == 2)
            hrx_draw_message_inches(text, m[3], m[0], m[1], height);
        else if (mode == 1)
            hrx_draw_message_data(text, m[3], m[0], m[1], height);
    }
    wqm_set_line_width(0);
}

// Puts the font heights back to 15, the value the next load scales from. The size factors in g_hrx
// are not touched, so they have to be set back along with this state, or a later load would scale
// them a second time.
void hrx_reset_text_state() {
    for (Font& f : g_fonts) f = Font();
    g_loaded = 0;
    g_script_size = g_script_offset = 0;
    g_cos = 1, g_sin = 0, g_angle = 0;
    g_title_line = g_title_gap = 0;
}
