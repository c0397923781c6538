// The plot side of the old plotting layer: page units and orientation, the
// mapping of data values to page units, the clip window, line types, the
// temporary storages, and the line writer below the one line call (blank-out
// areas, dashes and the hidden-line walk of surfaces).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Plot kinds, set once by each entry point; layout and axes branch on them.
enum HrxPlotKind {
    HRX_XY = 1,
    HRX_LOGX = 2,
    HRX_LOGY = 3,
    HRX_LOGLOG = 4,
    HRX_BAR = 5,
    HRX_POLAR = 6,
    HRX_XYZ = 7,
    HRX_SURFACE = 8,
    HRX_CONTOUR = 9,
    HRX_BOX = 10,
    HRX_SURFACE_PICTURE = 11,
};

constexpr int HRX_TEMP_MAX = 10;
constexpr int HRX_BLANKOUT_MAX = 225;
constexpr int HRX_PIECE_MAX = 226;
constexpr int HRX_DASH_POINT_MAX = 1000;
constexpr int HRX_MISSING_UNIT = -32768;

struct HrxPlot {
    double x_min = 0, x_step = 0, x_max = 0;
    double y_min = 0, y_step = 0, y_max = 0;
    int x_intervals = 0, y_intervals = 0;
    int x_log = 0, y_log = 0;
    int x_origin = 0, y_origin = 0;
    int x_length = 0, y_length = 0;
    int plot_box[4] = {};
    int clip[4] = {0, 4095, 0, 3119}; // x min, x max, y min, y max
    int dash_pattern = 1;
    int temp_count = 0;
    uint32_t temps[HRX_TEMP_MAX] = {};
    bool drawing_legend = false;
    int text_plane = 0; // 0: lines go to the 2-D line writer
    // Layout results the text and axis steps place their texts by.
    int gap = 0;
    int label_band = 0;
    int number_band = 0;
    int y_number_overhang = 0;
    int x_label_position = 0;
    int y_label_position = 0;
    int x_axis_position = 0;
    int y_axis_position = 0;
    int axes_through_zero = 0;
    int date_position[2] = {};
    int64_t tick_number_colour = 0;
    int64_t axes_colour = 0;
    int symbol_number = 0;
    // Axis settings of the entry points.
    int box = 0;
    int box_ticks = 0;
    int ticks_outside = 0; // 0, or 32 when ticks point outwards
    int grid_style = 0;
    int minor_style = 0;
    int x_minor_divisions = 0;
    int y_minor_divisions = 0;
    int x_exponent = 0;
    int y_exponent = 0;
    // Log axes: the step index of each axis's lower end and whether the
    // scaling gave it the other way round.
    int x_log_step = 0, y_log_step = 0;
    int x_reversed = 0, y_reversed = 0;
    // The origin offset setting in inches, and whether it is used.
    double origin_offset[2] = {};
    int origin_offset_used = 0;
    // Box plots: the current box's x, its outlier mode and width.
    int box_x = 0;
    int outlier_mode = 0;
    int box_width = 0;
};

struct HrxRect {
    int x, y, width, height;
};

struct HrxPoint {
    int x, y;
};

struct HrxLines {
    std::vector<HrxRect> blankouts;
    bool blanked = false;
    int hidden_mode = 0;
    std::vector<int> upper, lower; // horizons per page x
    bool no_horizon_update = false;
    bool has_last_traced = false;
    HrxPoint last_traced = {};
    int32_t traced_polyline = -1;
    bool pen_up = true;
    bool has_last_end = false;
    HrxPoint last_end = {};
    int32_t start_polyline = -1;
    bool solid_last = false;
    int dash_state = 0;
    int dash_count = 0;
    int thresholds[4] = {81, 161, 241, 321};
    int32_t cycle_polyline = -1;
    std::vector<HrxPoint> dash_points;
};

extern HrxPlot g_plot;
extern HrxLines g_lines;

// The 2-D layout of the plot area on the page window. margins: left, right,
// top and bottom, inches.
void hrx_layout_plot(const double* scaling, const char* title, const char* x_format,
                     const char* x_label, const char* y_format, const char* y_label,
                     const char* date_text, const double* margins, double x_length_inches,
                     double y_length_inches);

// Page units and mapping.
int hrx_inches_to_units(double inches);
void hrx_set_orientation(int portrait);
int hrx_page_x(double inches);
int hrx_page_y(double inches);
void hrx_set_axis_ranges(int kind, const double* scaling);
int hrx_scale_value(int origin, double v, double units_per_data_unit, double minimum);
int hrx_map_x(double x);
int hrx_map_y(double y);
HrxPoint hrx_map_point(double x, double y);
bool hrx_is_missing(double v);

// Clipping and lines.
void hrx_set_clip_window(int on);
// The visible part of a segment in the clip window; returns 4 when nothing
// of it is visible.
int hrx_clip_segment(int& x1, int& y1, int& x2, int& y2);
void hrx_line(int x1, int y1, int x2, int y2);
void hrx_set_line_type(int type);
void hrx_set_dash(int pattern);
void hrx_draw_border(const double* settings);
void hrx_widen_dots();

// Temporary storages.
void hrx_push_temp(uint32_t value);
void hrx_pop_temp(uint32_t& target);

// The line writer.
void hrx_blank_line(int x1, int y1, int x2, int y2);
int hrx_write_segment(int x1, int y1, int x2, int y2);
int hrx_trace_segment(int x1, int y1, int x2, int y2);
void hrx_dash_step(int x, int y, int& count);
void hrx_set_hidden_mode(int flag);
void hrx_reset_pieces();
void hrx_add_blankout_area(int x, int y, int width, int height);

// Stroke fonts and text.
constexpr int HRX_FONT_CODE_FIRST = 201;
void hrx_load_fonts(int count, const char* names); // names: cells of 8 bytes
void hrx_read_font_files(int count, const std::string* names, const int* codes);
void hrx_select_font(int code);
int hrx_text_font_of(const char* text);
void hrx_set_text_angle(double degrees);
int hrx_take_width_prefix(const char*& text);
int hrx_split_lines(const char* text, std::vector<const char*>& starts);
void hrx_stroke_text(double x, double y, const char* text, double angle, char mode, double size,
                     int* width_out);
void hrx_draw_text(double x, double y, const char* text, double angle, double size);
int hrx_text_half_width(const char* text, double size);
int hrx_title_height(const char* text);
void hrx_draw_title(const char* text, int64_t colour);
void hrx_draw_x_label(const char* text, int64_t colour);
void hrx_draw_y_label(const char* text, int64_t colour);
void hrx_draw_number_text(double x, double y, const char* text, double angle);
void hrx_draw_date_text(const char* text);
void hrx_draw_messages(const char* texts, int count, const double* table);
void hrx_draw_message_inches(const char* text, double angle, double x, double y, double height);
void hrx_draw_message_data(const char* text, double angle, double x, double y, double height);
void hrx_reset_text_state();
// The font's height in font units (15 before it is loaded).
double hrx_font_height(int font);
int hrx_loaded_fonts();

// Symbols.
int hrx_load_symbol_file();
void hrx_set_symbol(int number);
void hrx_set_symbol_size(double size);
void hrx_draw_symbol(int x, int y);
void hrx_plot_symbol_at(int number, double x, double y);
void hrx_draw_symbol_annotations(int count, const double* table);

// Axes.
struct HrxDigits {
    int significant, integer, decimals;
};
HrxDigits hrx_number_digits(double step);
// The text of a tick number in a caller's format (one floating conversion;
// any other format shows the number as "%g" does).
std::string hrx_format_number(const char* format, double value);
void hrx_draw_linear_axes(const char* x_format, const char* y_format);
void hrx_draw_x_axis(int intervals, int spacing, const char* format);
void hrx_draw_y_axis(int intervals, int spacing, const char* format);
int hrx_y_numbers_width(const char* format);
int hrx_x_last_number_width(const char* format);
int hrx_y_last_number_width(const char* format);
void hrx_set_log_scaling(int kind, const double* scaling);
double hrx_round_toward(int mode, double v);
int hrx_snap_to_decade_step(int mode, double& v);
std::string hrx_format_decade(double v);
void hrx_draw_logx_axes(const char* y_format);
void hrx_draw_logy_axes(const char* x_format);
void hrx_draw_loglog_axes();
void hrx_draw_log_x_axis();
void hrx_draw_log_y_axis();
void hrx_grid_line(int index, int x1, int y1, int x2, int y2);

// Data steps: curves, bars, boxes, error bars.
void hrx_draw_curve(const double* x, const double* y, int points, int interval);
void hrx_draw_polyline(const double* x, const double* y, int points);
void hrx_draw_curve_symbols(const double* x, const double* y, int points, int interval);
void hrx_draw_bars(const double* x, const double* heights, int n, int k, const double* colours,
                   const double* patterns, double width);
void hrx_fill_pattern(int x0, int y0, int x1, int y1, int pattern);
void hrx_draw_boxes(const double* positions, int count, const double* samples, int per_box,
                    const double* statistics, const double* box_settings, const double* styles);
void hrx_draw_box(double low, double q1, double median, double q3, double high);
void hrx_draw_outliers(const double* samples, int count, int symbol, double low, double high);
void hrx_draw_error_bars(int count, const double* table);
void hrx_draw_error_bar(double x, double x_low, double x_high, double y, double y_low,
                        double y_high);

// Lines, arcs, arrows and the polar grid.
void hrx_draw_shapes(int count, const double* table);
void hrx_draw_arrows(int count, const double* table);
void hrx_draw_arrow(const char* code, int mode, double x1, double y1, double x2, double y2,
                    double ratio, double size);
void hrx_draw_arrowhead(int end, char shape);
void hrx_arc_units(double cx, double cy, double r, double start, double end);
void hrx_arc_data(double cx, double cy, double r, double start, double end);
void hrx_arc_inches(double cx, double cy, double r, double start, double end);
void hrx_ray_units(double cx, double cy, double r1, double r2, double angle);
void hrx_ray_data(double cx, double cy, double r1, double r2, double angle);
void hrx_ray_inches(double cx, double cy, double r1, double r2, double angle);
void hrx_line_data(int flag, double x1, double y1, double x2, double y2);
void hrx_line_new_stroke(int x1, int y1, int x2, int y2, int flag);
void hrx_draw_polar_grid(int style);

// Legends and blank-out areas.
constexpr int HRX_LEGEND_MAX = 50;
void hrx_legend_layout(double* control, const char* texts, int count, const double* styles);
void hrx_legend_entry(int i, int interval);
void hrx_legend_bar_entry(int i, int pattern);
void hrx_surface_legend(int count, const double* colours);
void hrx_legend_frame();
void hrx_add_blankout(int x, int y, int width, int height);
void hrx_add_blankouts(const double* table, int count);
void hrx_fill_rect_vertical(int x0, int y0, int x1, int y1, int64_t colour);
int hrx_legend_key_width(const double* styles, int count);
int hrx_legend_split_texts(const char* texts, int count);

// Start-of-picture resets of the plot side.
void hrx_reset_arrow_state();
void hrx_reset_legend_state();
void hrx_reset_plot_state();
void hrx_reset_line_state();
