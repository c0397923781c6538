// The plot side of the old plotting layer: page units and orientation, the
// mapping of data values to page units, the clip window, line types, the
// temporary storages, and the line writer below the one line call (blank-out
// areas, dashes and the hidden-line walk of surfaces).
#pragma once

#include <cstdint>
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

// Start-of-picture resets of the plot side.
void hrx_reset_plot_state();
void hrx_reset_line_state();
