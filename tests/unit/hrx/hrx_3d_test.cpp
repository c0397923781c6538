// The 3-D side of the old plotting layer: box sides, the perspective against
// hand-worked points, the too-close viewpoint, the zoom fit, the mesh walk
// seen from every quadrant, hidden lines behind a ridge, height colours and
// 3-D curves, read back by the independent reader wqm_decode.py.
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "hrx/hrx_3d.h"
#include "hrx_picture.h"

namespace {

using Point = std::pair<int, int>;
using Segment = std::pair<Point, Point>;

// The segments a reader draws: from each move on, one per draw.
std::vector<Segment> segments(const Events& events) {
    std::vector<Segment> out;
    bool have = false;
    Point at{};
    for (const std::string& e : events) {
        std::istringstream in(e);
        std::string word;
        int x, y;
        in >> word;
        if (word != "move" && word != "draw") continue;
        in >> x >> y;
        if (word == "draw" && have && Point{x, y} != at) out.push_back({at, {x, y}});
        at = {x, y};
        have = true;
    }
    return out;
}

Segment unordered(Point a, Point b) {
    return a < b ? Segment{a, b} : Segment{b, a};
}

// A 2 x 2 inch box scaled 0..1 in x and y and 0..1 in z over a grid that
// covers the whole base, on a full landscape page with the plot area of
// the layout.
class View3d : public HrxPicture {
  protected:
    // x min, max, step, grid first and last x, y likewise, z min, step, max.
    double scaling[13] = {0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1};

    void begin(int kind = HRX_SURFACE, bool fonts = false) {
        ASSERT_EQ(fonts ? start(HRX_FONT_DIR, 1) : start(), 0);
        g_hrx.plot_kind = kind;
        hrx_set_page(9, 6.855, 0, 0);
        const double axes[3] = {0, 0, 0}, numbers[3] = {0, 0, 0};
        hrx_set_axes_shown(axes, numbers);
        const double margins[4] = {0, 0, 0, 0};
        hrx_layout_3d(scaling, "", "", margins, "", "", "", 6, 4);
    }

    void view(int system, double a, double b, double c, double px = 1, double py = 1,
              double pz = 1) {
        hrx_set_box_proportions(px, py, pz);
        hrx_set_viewpoint(system, a, b, c);
        hrx_setup_view();
    }

    // The projection of a data point as the mesh projects it.
    Point data_point(double x, double y, double z) {
        const HrxUv p = hrx_project_scaled(x - scaling[0], y - scaling[5], z - scaling[10]);
        return {p.u, p.v};
    }

    // The edges of an nx x ny grid of heights h (row-major, y rows), projected.
    std::set<Segment> grid_edges(const std::vector<double>& h, int nx, int ny) {
        std::set<Segment> edges;
        const auto node = [&](int i, int j) {
            return data_point(double(i) / (nx - 1), double(j) / (ny - 1), h[size_t(j * nx + i)]);
        };
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                if (i + 1 < nx) edges.insert(unordered(node(i, j), node(i + 1, j)));
                if (j + 1 < ny) edges.insert(unordered(node(i, j), node(i, j + 1)));
            }
        return edges;
    }
};

// The events after the picture's opening commands.
Events drawn_part(Events e) {
    while (!e.empty() && (e.front().rfind("background", 0) == 0 || e.front() == "colour 0" ||
                          e.front().rfind("width", 0) == 0))
        e.erase(e.begin());
    return e;
}

std::string log_text() {
    std::ifstream f(hrx_log_path());
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST_F(View3d, LongestBoxSideIsSixInches) {
    hrx_set_box_proportions(1, 1, 0.5);
    EXPECT_EQ(g_view.bx, 2730);
    EXPECT_EQ(g_view.by, 2730);
    EXPECT_EQ(g_view.bz, 1365);
    // The unit is rounded to whole page units first: 1.5 inches are 683.
    hrx_set_box_proportions(2, 4, 1);
    EXPECT_EQ(g_view.bx, 1366);
    EXPECT_EQ(g_view.by, 2732);
}

// With the eye on the y axis through the target at distance d: a point at
// the target's distance keeps its offset (u right, v up), one at half the
// distance doubles it; the target itself lands on the screen centre.
TEST_F(View3d, PerspectiveByHand) {
    begin();
    view(1, 0.5, -2, 0.5);
    const double t = 1365;
    g_view.cx = g_view.cy = 0;
    const HrxUv centre = hrx_project_point(t, t, t);
    EXPECT_EQ(centre.u, 0);
    EXPECT_EQ(centre.v, 0);
    const HrxUv right = hrx_project_point(t + 100, t, t);
    EXPECT_NEAR(right.u, 100, 1);
    EXPECT_NEAR(right.v, 0, 1);
    const HrxUv up = hrx_project_point(t, t, t + 100);
    EXPECT_NEAR(up.u, 0, 1);
    EXPECT_NEAR(up.v, 100, 1);
    const double d = t + 2 * 2730;
    const HrxUv near = hrx_project_point(t + 100, t - d / 2, t);
    EXPECT_NEAR(near.u, 200, 1);
}

TEST_F(View3d, ViewpointInsideTheBoxBecomesIsometric) {
    begin();
    const size_t before = log_text().size();
    view(3, 0.3, 0.4, 0);
    EXPECT_EQ(g_view.ex, 1000 * g_view.bx);
    EXPECT_EQ(g_view.ey, -1000 * g_view.bx);
    EXPECT_EQ(g_view.ez, 1000 * g_view.bx);
    EXPECT_NE(log_text().find("Viewpoint too close. Changed to isometric", before),
              std::string::npos);
    EXPECT_EQ(hrx_run_picture([&] { hrx_set_viewpoint(4, 1, 1, 1); }), 1);
    EXPECT_NE(log_text().find("Unrecognized 3D coordinate system", before), std::string::npos);
}

// From every side the fitted box meets the acceptance rule and sits inside
// the plot area.
TEST_F(View3d, FitEndsWithinTheAcceptanceRule) {
    const double views[][3] = {{0.7, 1.0, 8},  {2.5, 0.6, 5},  {-2.2, 1.3, 20},
                               {-0.8, 0.3, 3}, {3.1, 1.5, 12}, {1.0, 0.1, 40}};
    for (const auto& v : views) {
        begin();
        view(3, v[0], v[1], v[2], 1, 0.7, 0.4);
        hrx_fit_view();
        hrx_extent_reset();
        for (int c = 0; c < 8; ++c)
            hrx_extent_add_box_point(c & 1 ? g_view.bx : 0, c & 2 ? g_view.by : 0,
                                     c & 4 ? g_view.bz : 0);
        const int* e = g_view.extent;
        const int w = e[1] - e[0], h = e[3] - e[2];
        const int lx = g_plot.x_length, ly = g_plot.y_length;
        SCOPED_TRACE(v[0]);
        EXPECT_GE(lx + 19, w);
        EXPECT_GE(ly + 19, h);
        EXPECT_TRUE(ly - 39 <= h || lx - 39 <= w);
        EXPECT_GE(e[0], g_plot.x_origin - 20);
        EXPECT_LE(e[1], g_plot.x_origin + lx + 20);
        EXPECT_GE(e[2], g_plot.y_origin - 20);
        EXPECT_LE(e[3], g_plot.y_origin + ly + 20);
        release();
    }
}

// The mesh is walked from the corner nearest the eye, whichever it is; with
// hidden lines drawn whole every grid edge appears once and nothing else.
TEST_F(View3d, EveryQuadrantDrawsEachEdgeOnce) {
    const int nx = 4, ny = 3;
    const std::vector<double> h = {0, 0.2, 0.1, 0.4, 0.3, 0.9, 0.5, 0.2, 0.1, 0.6, 0.8, 0.3};
    for (double azimuth : {0.6, 2.2, 3.9, 5.5}) {
        begin();
        view(3, azimuth, 1.0, 6);
        hrx_set_hidden_mode(1); // drawn whole
        hrx_init_horizons();
        hrx_surface_from_grid(h.data(), nx, ny, 0);
        const std::set<Segment> expected = grid_edges(h, nx, ny);
        std::multiset<Segment> drawn;
        for (const Segment& s : segments(events())) drawn.insert(unordered(s.first, s.second));
        SCOPED_TRACE(azimuth);
        EXPECT_EQ(drawn.size(), expected.size());
        EXPECT_EQ(std::set<Segment>(drawn.begin(), drawn.end()), expected);
        release();
    }
}

double distance_to_segment(double px, double py, const Segment& s) {
    const double x1 = s.first.first, y1 = s.first.second;
    const double x2 = s.second.first, y2 = s.second.second;
    const double l2 = (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
    double t = l2 > 0 ? ((px - x1) * (x2 - x1) + (py - y1) * (y2 - y1)) / l2 : 0;
    t = std::fmax(0, std::fmin(1, t));
    return std::hypot(px - (x1 + t * (x2 - x1)), py - (y1 + t * (y2 - y1)));
}

bool covered(double px, double py, const std::vector<Segment>& drawn, double tolerance) {
    for (const Segment& s : drawn)
        if (distance_to_segment(px, py, s) <= tolerance) return true;
    return false;
}

// A high ridge in front of a low back row, seen from low in front: the
// back row's edges lie below the ridge's horizon and are removed, the
// ridge itself is drawn.
TEST_F(View3d, RidgeHidesTheLowRowBehindIt) {
    const int nx = 5, ny = 3;
    std::vector<double> h(size_t(nx * ny));
    for (int i = 0; i < nx; ++i) {
        h[size_t(0 * nx + i)] = 0;
        h[size_t(1 * nx + i)] = 1;
        h[size_t(2 * nx + i)] = 0.2;
    }
    begin();
    view(3, -M_PI / 2 + 0.1, 1.35, 8);
    hrx_set_hidden_mode(0); // removed
    hrx_init_horizons();
    hrx_surface_from_grid(h.data(), nx, ny, 0);
    const auto node = [&](int i, int j) {
        return data_point(double(i) / (nx - 1), double(j) / (ny - 1), h[size_t(j * nx + i)]);
    };
    const std::vector<Segment> drawn = segments(events());
    ASSERT_FALSE(drawn.empty());
    // The horizon the ridge makes: below it nothing of the back row shows.
    for (int i = 0; i + 1 < nx; ++i) {
        const Point a = node(i, 2), b = node(i + 1, 2);
        const Point r1 = node(i, 1), r2 = node(i + 1, 1);
        const double mx = (a.first + b.first) / 2.0, my = (a.second + b.second) / 2.0;
        const double ridge = (r1.second + r2.second) / 2.0;
        ASSERT_LT(my, ridge - 10) << "the back row must lie below the ridge on the page";
        EXPECT_FALSE(covered(mx, my, drawn, 2)) << "back edge " << i;
        EXPECT_TRUE(covered((r1.first + r2.first) / 2.0, ridge, drawn, 2)) << "ridge " << i;
    }
}

TEST_F(View3d, AxesDrawnOnlyWhenShown) {
    begin(HRX_SURFACE, true);
    view(3, 0.6, 1.0, 6);
    hrx_fit_view();
    hrx_draw_3d_axes();
    EXPECT_TRUE(segments(events()).empty());
    release();
    begin(HRX_SURFACE, true);
    view(3, 0.6, 1.0, 6);
    hrx_fit_view();
    const double axes[3] = {1, 1, 1}, numbers[3] = {0, 0, 0};
    hrx_set_axes_shown(axes, numbers);
    hrx_draw_3d_axes();
    // Eleven lines along each base axis, ten up the z axis, and the ticks.
    EXPECT_GE(segments(events()).size(), 32u);
    EXPECT_EQ(g_hrx.axes_shown[0] + g_hrx.axes_shown[1] + g_hrx.axes_shown[2], 0);
}

// The base frame: the near corner's vertical edge solid, the far corner's
// in the broken pattern (dots every 40 units, each a stroke of its own), in
// the frame's colour.
TEST_F(View3d, BaseFrameDashesTheFarCorner) {
    const int nx = 3, ny = 3;
    const std::vector<double> h(size_t(nx * ny), 1.0);
    begin();
    view(3, 0.6, 1.0, 6);
    const double options[2] = {0, 2}; // hidden lines removed, frame in colour 2
    hrx_set_surface_options(options);
    hrx_init_horizons();
    hrx_surface_from_grid(h.data(), nx, ny, 0);
    // The eye is beyond x max and y max: the far corner is (0, 0).
    const Point far_top = data_point(0, 0, 1), far_base = data_point(0, 0, 0);
    const Point near_top = data_point(1, 1, 1), near_base = data_point(1, 1, 0);
    const Events all = events(true);
    const std::string frame = "colour " + std::to_string(wqm_colour_index(2));
    size_t at = 0;
    while (at < all.size() && all[at] != frame) ++at;
    ASSERT_LT(at, all.size()) << "the frame's colour is set";
    const std::vector<Segment> drawn = segments(Events(all.begin() + long(at), all.end()));
    const auto on = [](const Segment& s, Point a, Point b) {
        const Segment line{a, b};
        return distance_to_segment(s.first.first, s.first.second, line) <= 2 &&
               distance_to_segment(s.second.first, s.second.second, line) <= 2;
    };
    int near_pieces = 0;
    for (const Segment& s : drawn)
        if (on(s, near_top, near_base)) ++near_pieces;
    EXPECT_EQ(near_pieces, 1);
    int far_dots = 0;
    const Segment far{far_top, far_base};
    for (size_t k = at; k < all.size(); ++k) {
        int x, y;
        if (sscanf(all[k].c_str(), "move %d %d", &x, &y) == 2 &&
            distance_to_segment(x, y, far) <= 2)
            ++far_dots;
    }
    const double length =
        std::hypot(far_top.first - far_base.first, far_top.second - far_base.second);
    EXPECT_GE(far_dots, int(length / 40) - 1);
}

TEST_F(View3d, HeightColoursChooseTheLastPairAtOrBelow) {
    begin();
    const double pairs[] = {0, 1, 10, 2};
    hrx_set_height_colours(pairs, 2);
    hrx_height_colour(100, 100, 5);
    hrx_height_colour(200, 200, 10);
    hrx_height_colour(300, 300, 12);
    hrx_height_colour(400, 400, -3);
    const std::string one = "colour " + std::to_string(wqm_colour_index(1));
    const std::string two = "colour " + std::to_string(wqm_colour_index(2));
    EXPECT_EQ(drawn_part(events(true)),
              (Events{one, "move 100 100", two, "move 200 200", one, "move 400 400"}));
    release();
    begin();
    const double single[] = {0, 3};
    hrx_set_height_colours(single, 1);
    hrx_height_colour(100, 100, 50);
    EXPECT_EQ(drawn_part(events(true)), Events{});
}

// A 3-D curve with interval -2 shows symbols at every second point and no
// line; a missing z breaks a drawn curve.
TEST_F(View3d, CurveIntervalsAndGaps) {
    const double x[] = {0, 0.25, 0.5, 0.75, 1}, y[] = {0, 0.5, 1, 0.5, 0};
    const double z[] = {0, 1, 0.5, 1, 0};
    begin(HRX_XYZ, true);
    view(3, 0.6, 1.0, 6);
    hrx_fit_view();
    hrx_set_symbol(1);
    hrx_draw_3d_curve(x, y, z, 5, -2);
    std::vector<Point> points;
    for (int k = 0; k < 5; ++k) points.push_back(data_point(x[k], y[k], z[k]));
    const Events ev = events();
    const std::vector<Segment> drawn = segments(ev);
    ASSERT_FALSE(drawn.empty());
    int near[5] = {};
    for (const Segment& s : drawn)
        for (const Point& end : {s.first, s.second})
            for (int k = 0; k < 5; ++k)
                if (std::hypot(end.first - points[k].first, end.second - points[k].second) < 40)
                    ++near[k];
    EXPECT_GT(near[0], 0);
    EXPECT_GT(near[2], 0);
    EXPECT_GT(near[4], 0);
    EXPECT_EQ(near[1] + near[3], 0);
    release();

    begin(HRX_XYZ);
    view(3, 0.6, 1.0, 6);
    hrx_fit_view();
    const double gap[] = {0, 1, NAN, 1, 0};
    hrx_draw_3d_curve(x, y, gap, 5, 0);
    std::set<Segment> got;
    for (const Segment& s : segments(events())) got.insert(unordered(s.first, s.second));
    const auto p = [&](int k) { return data_point(x[k], y[k], gap[k]); };
    EXPECT_EQ(got, (std::set<Segment>{unordered(p(0), p(1)), unordered(p(3), p(4))}));
}

} // namespace
