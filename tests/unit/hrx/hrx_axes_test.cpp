// Linear and logarithmic axes as the file shows them: axis positions through
// zero, tick positions, bar charts without end ticks, the decades of a log
// axis, number digits and the number formats.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "hrx_picture.h"

namespace {

struct Segment {
    int x1, y1, x2, y2;
};

// The segments of a picture: each move followed by its draws.
std::vector<Segment> segments(const Events& events) {
    std::vector<Segment> out;
    int x = 0, y = 0;
    for (const std::string& e : events) {
        int a, b;
        if (sscanf(e.c_str(), "move %d %d", &a, &b) == 2) {
            x = a, y = b;
        } else if (sscanf(e.c_str(), "draw %d %d", &a, &b) == 2) {
            out.push_back({x, y, a, b});
            x = a, y = b;
        }
    }
    return out;
}

class Axes : public HrxPicture {
  protected:
    void SetUp() override {
        ASSERT_EQ(start(HRX_FONT_DIR, 1), 0);
        g_plot.x_origin = 500;
        g_plot.y_origin = 400;
        g_plot.x_length = 2000;
        g_plot.y_length = 1500;
        g_plot.gap = 60;
        g_plot.number_band = 60;
    }
    void scale(int kind, std::initializer_list<double> values) {
        g_hrx.plot_kind = kind;
        std::vector<double> v(values);
        hrx_set_axis_ranges(kind, v.data());
    }
    // x of the vertical ticks that start on the line y = at.
    std::set<int> ticks_on(const std::vector<Segment>& s, int at) {
        std::set<int> xs;
        for (const Segment& g : s)
            if (g.x1 == g.x2 && g.y1 == at && g.y2 == at + g_hrx.tick_length) xs.insert(g.x1);
        return xs;
    }
};

TEST_F(Axes, LinearTicksAndAxesThroughZero) {
    scale(HRX_XY, {-2, 1, 2, 0, 5, 10});
    g_plot.axes_through_zero = 1;
    hrx_draw_linear_axes("%.0f", "%.0f");
    // The y axis at x = 0, the middle of the plot area; the x axis at y = 0,
    // the bottom.
    EXPECT_EQ(g_plot.y_axis_position, 1500);
    EXPECT_EQ(g_plot.x_axis_position, 400);
    const auto s = segments(events());
    EXPECT_EQ(ticks_on(s, 400), (std::set<int>{500, 1000, 1500, 2000, 2500}));
    bool y_axis = false;
    for (const Segment& g : s)
        y_axis = y_axis || (g.x1 == 1500 && g.y1 == 400 && g.x2 == 1500 && g.y2 == 1900);
    EXPECT_TRUE(y_axis);
}

TEST_F(Axes, ZeroOutsideBothRangesSwitchesAxesThroughZeroOff) {
    scale(HRX_XY, {1, 1, 5, 1, 1, 3});
    g_plot.axes_through_zero = 1;
    hrx_draw_linear_axes("%.0f", "%.0f");
    EXPECT_EQ(g_plot.axes_through_zero, 0);
    EXPECT_EQ(g_plot.x_axis_position, 400);
    EXPECT_EQ(g_plot.y_axis_position, 500);
}

TEST_F(Axes, BarChartsHaveNoXTicks) {
    scale(HRX_BAR, {0, 1, 4, 0, 1, 4});
    hrx_draw_linear_axes("%.0f", "%.0f");
    EXPECT_TRUE(ticks_on(segments(events()), 400).empty());
}

TEST_F(Axes, LogAxisSnapsToDecadeStepsAndTicksEveryStep) {
    const double s[5] = {std::log10(250), std::log10(9500), 0, 1, 1};
    g_hrx.plot_kind = HRX_LOGX;
    hrx_set_log_scaling(HRX_LOGX, s);
    EXPECT_DOUBLE_EQ(std::pow(10, g_plot.x_min), 200);
    EXPECT_DOUBLE_EQ(g_plot.x_max, 4);
    EXPECT_EQ(g_plot.x_log_step, 1);
    hrx_draw_logx_axes("%.0f");
    EXPECT_EQ(g_plot.x_log, 1);
    std::set<int> expected;
    g_plot.x_log = 0;
    for (double v : {200., 300., 400., 500., 600., 700., 800., 900., 1000., 2000., 3000., 4000.,
                     5000., 6000., 7000., 8000., 9000., 10000.})
        expected.insert(hrx_map_x(std::log10(v)));
    const auto segs = segments(events());
    std::set<int> got;
    for (const Segment& g : segs)
        if (g.x1 == g.x2 && g.y1 == 400 && g.y2 > 400 && g.y2 <= 400 + 32) got.insert(g.x1);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(hrx_format_decade(3), "10[3]");
    EXPECT_EQ(hrx_format_decade(-2), "10[-2]");
    double v = std::log10(950);
    EXPECT_EQ(hrx_snap_to_decade_step(0, v), 8);
    EXPECT_DOUBLE_EQ(std::pow(10, v), 900);
    v = 2;
    EXPECT_EQ(hrx_snap_to_decade_step(0, v), 0);
    EXPECT_EQ(hrx_round_toward(1, 2.5), 3);
    EXPECT_EQ(hrx_round_toward(0, -2.5), -3);
}

TEST(AxisNumbers, DigitsAndFormats) {
    const struct {
        double step;
        int decimals;
    } cases[] = {{0.25, 2}, {0.05, 2}, {5, 0}, {0.1, 1}, {2.5, 1}, {1000, 0}};
    for (const auto& c : cases) EXPECT_EQ(hrx_number_digits(c.step).decimals, c.decimals) << c.step;
    EXPECT_EQ(hrx_number_digits(250).integer, 3);
    EXPECT_EQ(hrx_format_number("%.2f", 1.5), "1.50");
    EXPECT_EQ(hrx_format_number("a%%b%.1f", 1.5), "a%b1.5");
    // Formats that are not one floating conversion show the number as %g.
    EXPECT_EQ(hrx_format_number("%s", 1.5), "1.5");
    EXPECT_EQ(hrx_format_number("%d %f", 1.5), "1.5");
    EXPECT_EQ(hrx_format_number("%n", 1.5), "1.5");
}

} // namespace
