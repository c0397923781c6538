// The surface mesh and the 3-D curves of the old plotting layer, and lines
// drawn in the planes of the 3-D box. The mesh is walked by diagonals from
// the corner nearest the eye, so that the hidden-line walk of the line
// writer sees nearer edges before farther ones.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "hrx_3d.h"
#include "hrx_device.h"
#include "hrx_plot.h"

namespace {

// Draws a height grid as a projected mesh and point lists as 3-D curves, both as page-unit lines.
// hrx_draw_surface works on the shared g_surface: it orients the mesh towards the eye, fits the
// view, walks the mesh by diagonals, then adds base frame, axes and legend. Height colours and
// surface options are stored there by their setters and so have to be given before the surface is
// drawn. Curves take a path of their own through hrx_draw_3d_curves. Lines lying in a plane of the
// box go through hrx_plane_line, which projects them and passes them to the line writer.
struct Surface {
    const double* heights = nullptr;
    int nx = 0;
    int n = 0, m = 0; // intervals along the plane's a and b
    // Step per interval along a and b, in the units of the axis each one runs along.
    double da = 0, db = 0;
    // Which corner of the grid is (0, 0), as view_quadrant derives it from the eye.
    bool p = false, q = false;
    int* previous_u = nullptr; // the previous diagonal's projections, by i
    int* previous_v = nullptr;
    size_t vector_size = 0;
    std::vector<double> colours; // pairs of height and colour
    // The colour the pen was last given by height, or -1 when there is no colour table.
    int64_t last_colour = -1;
    int hidden_flag = 0;
    // Colour of the base frame; 0 asks for none.
    double base_frame = 0;
};

Surface g_surface;

// The pair selects the corner nearest the eye. An eye beyond the target in x but below it in y
// sets both flags, and mesh_point then starts at the x maximum and y minimum; with neither flag
// set it starts at both minima.
void view_quadrant() {
    const HrxView& v = g_view;
    g_surface.p = v.ex > v.tx;
    g_surface.q = g_surface.p ? v.ty > v.ey : v.ey > v.ty;
}

// The data coordinates and the height of mesh point (i, j).
void mesh_point(int i, int j, double& x, double& y, double& h) {
    const Surface& s = g_surface;
    const double* sc = g_view.scaling;
    const double a = j * s.da, b = i * s.db;
    int col, row;
    // Turns view-based indices into grid indices: j runs along a and i along b, while row counts y
    // and col counts x. With both flags set, nx = 5 and m = 4, point (1, 2) has col 3 and row 2
    // and so reads heights[13].
    if (s.p && s.q) {
        x = sc[1] - b, y = sc[5] + a;
        col = s.m - i, row = j;
    } else if (s.p) {
        x = sc[1] - a, y = sc[6] - b;
        col = s.n - j, row = s.m - i;
    } else if (s.q) {
        x = sc[0] + b, y = sc[6] - a;
        col = i, row = s.n - j;
    } else {
        x = sc[0] + a, y = sc[5] + b;
        col = j, row = i;
    }
    x += sc[3] - sc[0];
    y += sc[8] - sc[5];
    // Heights are stored row by row with nx values each; without a grid the mesh is flat at 0.
    h = s.heights ? s.heights[size_t(row) * size_t(s.nx) + size_t(col)] : 0;
}

HrxUv project_mesh(int i, int j) {
    double x, y, h;
    mesh_point(i, j, x, y, h);
    const double* sc = g_view.scaling;
    return hrx_project_scaled(x - sc[0], y - sc[5], h - sc[10]);
}

// The foot of the mesh point on the box floor: same x and y, with the height replaced by 0.
HrxUv project_base(int i, int j) {
    double x, y, h;
    mesh_point(i, j, x, y, h);
    const double* sc = g_view.scaling;
    return hrx_project_scaled(x - sc[0], y - sc[5], 0);
}

// Visits the mesh points by diagonals from (0, 0).
template <typename F> void walk_diagonals(F&& visit) {
    // Visits each point once, with i falling along a diagonal, an order draw_mesh relies on. For m
    // = n = 2 it goes (0,0); (1,0), (0,1); (2,0), (1,1), (0,2); (2,1), (1,2); (2,2).
    const Surface& s = g_surface;
    visit(0, 0);
    for (int d = 1; d <= s.m; ++d)
        for (int i = d, j = 0; i >= 0 && j <= s.n; --i, ++j) visit(i, j);
    for (int d = 1; d <= s.n; ++d)
        for (int i = s.m, j = d; i >= 0 && j <= s.n; --i, ++j) visit(i, j);
}

void fit_by_mesh() {
    HrxView& v = g_view;
    const Surface& s = g_surface;
    hrx_extent_reset();
    int extreme[4][2] = {};
    // The whole mesh is projected just once, to find which point sets each of the four page
    // extents. The passes below project only those points again.
    walk_diagonals([&](int i, int j) {
        const HrxUv p = project_mesh(i, j);
        const int before[4] = {v.extent[0], v.extent[1], v.extent[2], v.extent[3]};
        hrx_extent_add(p.u, p.v);
        for (int k = 0; k < 4; ++k)
            if (v.extent[k] != before[k]) extreme[k][0] = i, extreme[k][1] = j;
    });
    const bool axes = g_hrx.axes_shown[0] || g_hrx.axes_shown[1] || g_hrx.axes_shown[2];
    for (int pass = 0; pass < 50; ++pass) {
        hrx_extent_reset();
        for (const auto& e : extreme) {
            const HrxUv p = project_mesh(e[0], e[1]);
            hrx_extent_add(p.u, p.v);
        }
        if (axes) hrx_extent_add_axes();
        // The frame reaches down to the floor, so its corners must fit on the page too. This needs
        // base_frame still set, which draw_base_frame clears later.
        if (s.base_frame != 0) {
            hrx_extent_add_box_point(0, 0, 0);
            hrx_extent_add_box_point(v.bx, 0, 0);
            hrx_extent_add_box_point(0, v.by, 0);
            hrx_extent_add_box_point(v.bx, v.by, 0);
        }
        if (hrx_fit_step()) return;
    }
}

void edge(const HrxUv& from, const HrxUv& to) {
    hrx_line(from.u, from.v, to.u, to.v);
}

void draw_mesh() {
    Surface& s = g_surface;
    // The temporary vectors hold the previous diagonal's projections by row
    // index i. The diagonal is walked with i falling, and each point is put
    // in place one step late, once the next point has read the neighbour it
    // replaces.
    int* const u = s.previous_u;
    int* const v = s.previous_v;
    int diagonal = 0, pending = -1;
    HrxUv held{};
    const auto settle = [&] {
        // Pending is -1 while no point is held, so calling this twice in a row does no harm.
        if (pending >= 0) u[pending] = held.u, v[pending] = held.v;
        pending = -1;
    };
    ++g_hrx.polyline;
    walk_diagonals([&](int i, int j) {
        if (i + j != diagonal) {
            settle();
            diagonal = i + j;
            ++g_hrx.polyline;
        }
        double x, y, h;
        mesh_point(i, j, x, y, h);
        const HrxUv p = project_mesh(i, j);
        // Comes before the edges, so both edges drawn at this point take the colour of its height.
        hrx_height_colour(p.u, p.v, h);
        // (i, j - 1) and (i - 1, j) lie on the previous diagonal: the point
        // is joined to both, as one zigzag of the diagonal's polyline.
        if (j > 0) edge({u[i], v[i]}, p);
        if (i > 0) edge(p, {u[i - 1], v[i - 1]});
        settle();
        pending = i;
        held = p;
    });
    settle();
}

void draw_base_frame() {
    Surface& s = g_surface;
    const double colour = s.base_frame;
    if (colour == 0) return;
    wqm_set_colour(int64_t(colour));
    const int n = s.n, m = s.m;
    const auto vertical = [&](int i, int j) {
        ++g_hrx.polyline;
        edge(project_mesh(i, j), project_base(i, j));
    };
    const auto base = [&](int i1, int j1, int i2, int j2) {
        ++g_hrx.polyline;
        edge(project_base(i1, j1), project_base(i2, j2));
    };
    const int mode = g_lines.hidden_mode;
    g_lines.hidden_mode = 0;
    // The nearest corner has nothing in front of it, so its vertical is drawn without the
    // hidden-line walk.
    vertical(0, 0);
    // The mesh has already been traced by now, so with hidden lines on, the solid frame lines are
    // checked against it.
    g_lines.hidden_mode = mode ? 1 : 0;
    vertical(0, n);
    vertical(m, 0);
    base(0, 0, 0, n);
    base(0, 0, m, 0);
    base(0, n, m, n);
    base(m, 0, m, n);
    const bool small = g_hrx.plot_width < 2048 && g_hrx.plot_height < 2048;
    hrx_set_dash(small ? 6 : 5);
    // The vertical at the far corner and the two base edges meeting there are drawn dashed in
    // full, with no hidden-line test, so they can be followed behind the surface.
    g_lines.hidden_mode = 0;
    vertical(m, n);
    base(0, n, m, n);
    base(m, 0, m, n);
    hrx_set_dash(1);
    // A frame is asked for one surface at a time; the next needs hrx_set_surface_options again.
    s.base_frame = 0;
}

// Stores the corner opposite the eye in box units, at the top of the box when the eye is below the
// floor and on the floor otherwise. mesh_point needs the quadrant and interval counts set first.
void far_corner() {
    Surface& s = g_surface;
    HrxView& v = g_view;
    double x, y, h;
    mesh_point(s.m, s.n, x, y, h);
    const double* sc = v.scaling;
    v.far_corner[0] = (x - sc[0]) * v.sx;
    v.far_corner[1] = (y - sc[5]) * v.sy;
    v.far_corner[2] = v.ez < 0 ? (sc[12] - sc[10]) * v.sz : 0;
}

} // namespace

void hrx_plane_to_box(double a, double b, double& x, double& y) {
    // Worked out from the view again, not taken from g_surface, so it also holds when no surface
    // has been drawn. Here a runs along the mesh's i direction and b along j. With bx = 10, by = 8
    // and the eye beyond the target in both x and y, (1, 2) becomes x = 8, y = 7.
    const HrxView& v = g_view;
    const bool p = v.ex > v.tx;
    const bool q = p ? v.ty > v.ey : v.ey > v.ty;
    if (p && q)
        x = v.bx - a, y = b;
    else if (p)
        x = v.bx - b, y = v.by - a;
    else if (q)
        x = a, y = v.by - b;
    else
        x = b, y = a;
}

void hrx_draw_3d_segment(double a1, double b1, double z1, double a2, double b2, double z2) {
    HrxView& v = g_view;
    HrxUv first;
    // A segment starting where the last one ended reuses that projection. Only the plane
    // coordinates are compared, so a cached point is valid only while the view stays unchanged.
    if (v.cached[0] == a1 && v.cached[1] == b1 && v.cached[2] == z1) {
        first = {v.cached_uv[0], v.cached_uv[1]};
    } else {
        double x, y;
        hrx_plane_to_box(a1, b1, x, y);
        first = hrx_project_point(x, y, z1);
    }
    double x, y;
    hrx_plane_to_box(a2, b2, x, y);
    const HrxUv second = hrx_project_point(x, y, z2);
    v.cached[0] = a2, v.cached[1] = b2, v.cached[2] = z2;
    v.cached_uv[0] = second.u, v.cached_uv[1] = second.v;
    hrx_blank_line(first.u, first.v, second.u, second.v);
}

void hrx_plane_line(int x1, int y1, int x2, int y2) {
    const HrxView& v = g_view;
    const double c = v.plane_offset;
    if (g_plot.text_plane == 1) {
        // Plane 1 lies level at height c, and the arguments swap because the line's x runs along b
        // and its y along a. In plane 2 the line's y becomes the height.
        hrx_draw_3d_segment(y1, x1, c, y2, x2, c);
    } else if (g_plot.text_plane == 2) {
        if (v.second_side)
            hrx_draw_3d_segment(c, x1, y1, c, x2, y2);
        else
            hrx_draw_3d_segment(x1 + c, 0, y1, x2 + c, 0, y2);
    } else {
        hrx_blank_line(x1, y1, x2, y2);
    }
}

void hrx_init_horizons() {
    // Nothing is hidden at first: every column's upper horizon lies at the
    // page's foot and its lower one at the page's top.
    g_lines.upper.assign(HRX_HORIZON_COLUMNS, 0);
    g_lines.lower.assign(HRX_HORIZON_COLUMNS, g_hrx.quarter_turn ? 4095 : 3119);
}

void hrx_set_height_colours(const double* table, int count) {
    // A count of zero or less empties the table, which turns colouring by height off.
    g_surface.colours.assign(table, table + 2 * std::max(count, 0));
}

void hrx_set_surface_options(const double* options) {
    g_surface.hidden_flag = options[0] != 0;
    g_surface.base_frame = options[1];
    hrx_set_hidden_mode(hrx_trunc(options[0]));
}

void hrx_alloc_surface_vectors(int nx, int ny) {
    Surface& s = g_surface;
    hrx_free_surface_vectors();
    // The vectors are indexed by i from 0 to the interval count, so they need one more element
    // than there are intervals.
    const size_t n = size_t(std::max(std::max(nx, ny), 0)) + 1;
    s.previous_u = static_cast<int*>(hrx_calloc(n, sizeof(int)));
    if (!s.previous_u) hrx_error_exit("Out of memory for temporary X vector.");
    s.previous_v = static_cast<int*>(hrx_calloc(n, sizeof(int)));
    if (!s.previous_v) hrx_error_exit("Out of memory for temporary Y vector.");
    s.vector_size = n;
}

void hrx_free_surface_vectors() {
    Surface& s = g_surface;
    free(s.previous_u);
    free(s.previous_v);
    s.previous_u = s.previous_v = nullptr;
    s.vector_size = 0;
}

void hrx_height_colour(int u, int v, double z) {
    Surface& s = g_surface;
    const size_t pairs = s.colours.size() / 2;
    // A single pair needs no choice per point: hrx_draw_surface has already set its colour.
    if (pairs == 1 || pairs == 0) return;
    int64_t colour = int64_t(s.colours[1]);
    for (size_t k = 0; k < pairs; ++k) {
        // The heights must be in rising order, as the search stops at the first one above z. With
        // heights 0, 10 and 20, z = 15 takes the second colour, z = 10 also the second, and z = -5
        // the first.
        if (s.colours[2 * k] > z) break;
        colour = int64_t(s.colours[2 * k + 1]);
    }
    if (colour == s.last_colour) return;
    wqm_set_colour(colour);
    s.last_colour = colour;
    // The polyline starts again at the point in its new colour.
    ++g_hrx.polyline;
    wqm_move_to(u, v, 1);
}

void hrx_surface_from_grid(const double* heights, int nx, int ny, int box_flag) {
    // A mesh needs one interval each way.
    if (nx < 2 || ny < 2) hrx_error_exit("Surface grid needs at least 2 values along each axis.");
    const double* sc = g_view.scaling;
    const double da = (sc[1] - sc[0]) / (nx - 1), db = (sc[6] - sc[5]) / (ny - 1);
    hrx_draw_surface(heights, nx, nx - 1, ny - 1, da, db, box_flag);
}

void hrx_draw_surface(const double* heights, int nx, int intervals_x, int intervals_y,
                      double x_step, double y_step, int box_flag) {
    Surface& s = g_surface;
    HrxView& v = g_view;
    const double* sc = v.scaling;
    view_quadrant();
    s.heights = heights;
    s.nx = nx;
    const double px = (sc[4] - sc[3]) / (sc[1] - sc[0]);
    const double py = (sc[9] - sc[8]) / (sc[6] - sc[5]);
    // Keeps n and da on the axis that j runs along: x without q, y with it. mesh_point depends on
    // this pairing.
    if (!s.q) {
        s.n = intervals_x, s.m = intervals_y;
        s.da = px * x_step, s.db = py * y_step;
    } else {
        s.n = intervals_y, s.m = intervals_x;
        s.da = py * y_step, s.db = px * x_step;
    }
    if (s.vector_size < size_t(std::max(s.m, s.n)) + 1) hrx_alloc_surface_vectors(s.m + 1, s.n + 1);
    // Fits either the box or, more tightly, the mesh itself. It has to come before drawing, since
    // every projection depends on the fitted view.
    if (box_flag || g_plot.origin_offset_used)
        hrx_fit_view();
    else
        fit_by_mesh();
    if (!s.colours.empty()) wqm_set_colour(int64_t(s.colours[1]));
    // Matches the colour just set, so the first mesh point changes the pen only if its height
    // calls for another.
    s.last_colour = s.colours.empty() ? -1 : int64_t(s.colours[1]);
    draw_mesh();
    far_corner();
    draw_base_frame();
    // Axes and legend are not part of the surface and must not be hidden by it.
    g_lines.hidden_mode = 0;
    hrx_draw_3d_axes();
    const size_t pairs = s.colours.size() / 2;
    hrx_surface_legend(int(pairs), s.colours.data());
    g_lines.hidden_mode = 0;
}

void hrx_draw_3d_curves(int count, int points, const double* x, const double* y, const double* z,
                        int fx, int fy, int fz, const double* styles, int box_flag) {
    const bool axes = g_hrx.axes_shown[0] || g_hrx.axes_shown[1] || g_hrx.axes_shown[2];
    if (box_flag || g_plot.origin_offset_used) {
        hrx_fit_view();
    } else {
        for (int pass = 0; pass < 50; ++pass) {
            hrx_extent_reset();
            for (int c = 0; c < count; ++c) {
                // The factors fx, fy and fz choose between own and shared coordinates. With 50
                // points, curve 2 starts at x[100] when fx is 1, but at x[0], like the others,
                // when fx is 0.
                const size_t o = size_t(c) * size_t(points);
                for (int k = 0; k < points; ++k) {
                    HrxUv p;
                    if (hrx_project_data_point(x[o * fx + k], y[o * fy + k], z[o * fz + k], p))
                        hrx_extent_add(p.u, p.v);
                }
            }
            if (axes) hrx_extent_add_axes();
            if (hrx_fit_step()) break;
        }
    }
    hrx_set_clip_window(0);
    if (count >= 1) {
        const double size = g_hrx.symbol_size;
        for (int c = 0; c < count; ++c) {
            // Six values per curve: symbol, symbol size (0 keeps the current one), line type,
            // colour, symbol interval and line width.
            const double* r = styles + 6 * c;
            hrx_set_symbol(hrx_trunc(r[0]));
            if (r[1] != 0) hrx_set_symbol_size(r[1]);
            hrx_set_line_type(hrx_trunc(r[2]));
            wqm_set_colour(int64_t(r[3]));
            wqm_set_line_width(r[5]);
            const size_t o = size_t(c) * size_t(points);
            hrx_draw_3d_curve(x + o * fx, y + o * fy, z + o * fz, points, hrx_trunc(r[4]));
            hrx_legend_entry(c, hrx_trunc(r[4]));
            // Restored only after the legend entry, so the entry is made with the curve's own
            // symbol size.
            g_hrx.symbol_size = size;
        }
    }
    g_lines.hidden_mode = 0;
    hrx_draw_3d_axes();
}

void hrx_draw_3d_curve(const double* x, const double* y, const double* z, int points,
                       int interval) {
    // The sign and size of interval choose the look: 0 draws only the line, 3 the line with
    // symbols at points 0, 3, 6, and -3 the same symbols without a line.
    const int every = std::abs(interval);
    int next_symbol = 0;
    bool have = false;
    HrxUv last{};
    for (int k = 0; k < points; ++k) {
        HrxUv p;
        if (!hrx_project_data_point(x[k], y[k], z[k], p)) {
            // A gap: the next usable point starts a new line, and a symbol
            // due here passes on.
            have = false;
            // With interval 3 and point 3 missing, the next symbol falls on point 6; without this
            // step, next_symbol would stay at 3 and no more symbols would appear.
            if (every && k == next_symbol) next_symbol += every;
            continue;
        }
        if (have && interval >= 0)
            hrx_line(last.u, last.v, p.u, p.v);
        else
            ++g_hrx.polyline;
        if (every && k == next_symbol) {
            hrx_draw_symbol(p.u, p.v);
            next_symbol += every;
            // Separates the symbol's strokes from the line that goes on after it.
            ++g_hrx.polyline;
        }
        have = true;
        last = p;
    }
}

void hrx_reset_surface_state() {
    // Must come first: the assignment below overwrites the pointers, and the vectors could then no
    // longer be freed.
    hrx_free_surface_vectors();
    g_surface = Surface();
}
