// The 3-D side of the old plotting layer: the box, the viewpoint and the
// perspective projection, the fitting of the projected picture into the plot
// area, the 3-D layout, the box and the three axes drawn in the box's planes,
// the 3-D symbol, line and arrow tables, the surface mesh with its hidden
// lines and height colours, and the 3-D curves. All of it is process-wide
// state of the one picture that runs at a time.
#pragma once

#include <cstdint>
#include <string>

constexpr int HRX_HORIZON_COLUMNS = 5120;

// One base-plane axis as the axes are drawn: A is the first, B the second.
struct Hrx3dSide {
    double minimum = 0, maximum = 0, step = 0;
    double length = 0; // box units
    std::string label;
    int64_t colour = 0;
    std::string format;
    int direction = 1;
    int axis = 0; // 0 x, 1 y
};

struct HrxView {
    double scaling[13] = {};
    double unit = 0;
    double bx = 0, by = 0, bz = 0;
    double sx = 0, sy = 0, sz = 0;
    int system = 1;
    double viewpoint[3] = {};
    double ex = 0, ey = 0, ez = 0;
    double tx = 0, ty = 0, tz = 0;
    double f1 = 0, f2 = 0, f3 = 0;
    double zoom = 1.0, zoom_step = 0.2;
    int direction = -1;
    int cx = 0, cy = 0;
    int extent[4] = {5000, -5000, 5000, -5000}; // x min, x max, y min, y max
    std::string labels[3];
    int64_t label_colours[3] = {};
    std::string formats[3];
    Hrx3dSide a, b;
    int second_side = 0;
    double far_corner[3] = {};
    int tick_direction = 1;
    double plane_offset = 0;
    // Where the first base axis put its first and last numbers, so that the
    // second keeps clear of those corners.
    double corner_numbers[2][2] = {};
    // The projection of a 3-D segment's first point, kept while the next
    // segment starts there.
    double cached[3] = {-1e100, -1e100, -1e100};
    int cached_uv[2] = {};
};

extern HrxView g_view;

struct HrxUv {
    int u, v;
};

// Set-up and projection.
void hrx_set_3d_scaling(const double* scaling, double x_length, double y_length);
void hrx_layout_3d(const double* scaling, const char* title, const char* date_text,
                   const double* margins, const char* x_format, const char* y_format,
                   const char* z_format, double x_length, double y_length);
void hrx_set_box_proportions(double px, double py, double pz);
void hrx_set_viewpoint(int system, double a, double b, double c);
void hrx_setup_view();
void hrx_projection_constants();
HrxUv hrx_project_point(double x, double y, double z);
HrxUv hrx_project_scaled(double x, double y, double z);
// false, with nothing projected, when a coordinate is missing.
bool hrx_project_data_point(double x, double y, double z, HrxUv& out);
void hrx_fit_view();
int hrx_fit_step();

// Projected extents.
void hrx_extent_reset();
void hrx_extent_add(int x, int y);
void hrx_extent_add_box_point(double x, double y, double z);
void hrx_extent_add_plane_segment(double a1, double b1, double z1, double a2, double b2, double z2);
void hrx_extent_add_axes();

// Axes and the box.
void hrx_choose_axis_sides();
void hrx_set_x_axis_label_3d(const char* text, int64_t colour);
void hrx_set_y_axis_label_3d(const char* text, int64_t colour);
void hrx_set_z_axis_label_3d(const char* text, int64_t colour);
void hrx_set_3d_tick_direction(double flag);
void hrx_draw_box_edge(double x1, double y1, double z1, double x2, double y2, double z2);
void hrx_draw_3d_box(int flag);
void hrx_draw_3d_axes();
void hrx_draw_3d_axis_lines();
void hrx_draw_3d_axis_set();
void hrx_draw_3d_axis(int direction, const std::string& label, const std::string& format, int side,
                      int64_t colour, int numbers_shown, int axis_shown, double length,
                      double maximum, double minimum, double step);
void hrx_draw_3d_symbols(int count, const double* table);
void hrx_draw_3d_lines(int count, const double* table);
void hrx_draw_3d_arrows(int count, const double* table);
void hrx_reset_3d_state();

// Planes of the box.
void hrx_plane_to_box(double a, double b, double& x, double& y);
void hrx_draw_3d_segment(double a1, double b1, double z1, double a2, double b2, double z2);
// hrx_line's form while a text plane is chosen.
void hrx_plane_line(int x1, int y1, int x2, int y2);

// The surface mesh and the 3-D curves.
void hrx_init_horizons();
void hrx_set_height_colours(const double* table, int count);
void hrx_set_surface_options(const double* options);
void hrx_alloc_surface_vectors(int nx, int ny);
void hrx_free_surface_vectors();
void hrx_height_colour(int u, int v, double z);
void hrx_surface_from_grid(const double* heights, int nx, int ny, int box_flag);
void hrx_draw_surface(const double* heights, int nx, int intervals_x, int intervals_y,
                      double x_step, double y_step, int box_flag);
void hrx_draw_3d_curves(int count, int points, const double* x, const double* y, const double* z,
                        int fx, int fy, int fz, const double* styles, int box_flag);
void hrx_draw_3d_curve(const double* x, const double* y, const double* z, int points, int interval);
void hrx_reset_surface_state();
