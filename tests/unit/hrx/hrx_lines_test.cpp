// The plot side's lines as a reader of the file sees them (decoded by
// wqm_decode.py, written from the stream's reading rules): solid and dashed
// polylines, blank-out areas, clipping, portrait pages, the hidden-line walk;
// and the mapping, line types and temporary storages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "hrx_picture.h"

namespace {

class Lines : public HrxPicture {
  protected:
    void SetUp() override { ASSERT_EQ(start(), 0); }

    void polyline(std::initializer_list<HrxPoint> points) {
        ++g_hrx.polyline;
        const HrxPoint* prev = nullptr;
        for (const HrxPoint& p : points) {
            if (prev) hrx_line(prev->x, prev->y, p.x, p.y);
            prev = &p;
        }
    }
};

TEST_F(Lines, SolidPolylineIsOneMoveAndItsDraws) {
    polyline({{100, 100}, {200, 150}, {300, 100}});
    EXPECT_EQ(events(), (Events{"move 100 100", "draw 200 150", "draw 300 100"}));
}

TEST_F(Lines, DottedPatternPutsDotsEveryFortyUnits) {
    hrx_set_dash(5);
    polyline({{100, 100}, {300, 100}});
    Events expected = {"move 100 100", "draw 101 100"};
    for (int at : {141, 181, 221, 261}) {
        const std::string p = std::to_string(at) + " 100";
        expected.insert(expected.end(), {"move " + p, "draw " + p, "draw " + p});
    }
    EXPECT_EQ(events(), expected);
}

TEST_F(Lines, LongDashesRunOnAcrossTheSegmentsOfAPolyline) {
    hrx_set_dash(2);
    polyline({{0, 100}, {100, 100}, {400, 100}});
    // Dash from 0 to 81, gap to 161, dash to 241, gap to 321, dash from 321.
    EXPECT_EQ(events(), (Events{"move 0 100", "draw 81 100", "move 161 100", "draw 161 100",
                                "draw 241 100", "move 321 100", "draw 321 100", "draw 400 100"}));
}

TEST_F(Lines, BlankOutAreasCutLines) {
    hrx_add_blankout_area(400, 400, 200, 200);
    polyline({{100, 500}, {900, 500}}); // through the area
    polyline({{450, 450}, {550, 550}}); // inside it
    polyline({{100, 400}, {400, 400}}); // along its bottom edge, outside
    polyline({{500, 300}, {500, 700}}); // vertical, through bottom and top
    EXPECT_EQ(events(), (Events{"move 100 500", "draw 400 500", "move 600 500", "draw 900 500",
                                "move 100 400", "draw 400 400", "move 500 300", "draw 500 400",
                                "move 500 600", "draw 500 700"}));
}

// Lines that start on an edge of the area and cross it: the crossing at
// their own end cuts nothing off, and the cut used to come round again for
// ever. Each is cut once; what is drawn lies outside the area.
TEST_F(Lines, LinesFromAnAreaEdgeAreCutOnce) {
    hrx_add_blankout_area(19, 10, 9, 9);
    polyline({{25, 10}, {19, 26}}); // from the bottom edge out through the top
    EXPECT_EQ(events(), (Events{"move 22 19", "draw 19 26"}));

    struct Case {
        int x, y, w, h, x1, y1, x2, y2;
    };
    for (const Case& c : {Case{6, 0, 14, 12, 10, 0, 0, 29}, Case{0, 17, 5, 8, 0, 17, 18, 20},
                          Case{18, 3, 12, 14, 20, 3, 2, 17}, Case{5, 6, 13, 1, 15, 6, 19, 18}}) {
        ASSERT_EQ(start(), 0);
        hrx_add_blankout_area(c.x, c.y, c.w, c.h);
        polyline({{c.x1, c.y1}, {c.x2, c.y2}});
        for (const std::string& e : events()) {
            int x = 0, y = 0;
            ASSERT_EQ(sscanf(e.c_str(), "%*s %d %d", &x, &y), 2) << e;
            EXPECT_FALSE(x > c.x && x < c.x + c.w && y > c.y && y < c.y + c.h)
                << e << " inside the area at " << c.x << " " << c.y;
        }
    }
}

TEST_F(Lines, ClipWindowAndPortraitPages) {
    g_plot.plot_box[0] = 100, g_plot.plot_box[1] = 100, g_plot.plot_box[2] = 1000,
    g_plot.plot_box[3] = 1000;
    hrx_set_clip_window(1);
    polyline({{500, 50}, {500, 500}});  // cut at the bottom edge
    polyline({{2000, 50}, {3000, 60}}); // outside: nothing
    polyline({{50, 50}, {1050, 1050}}); // through two corners
    hrx_set_clip_window(0);
    g_hrx.quarter_turn = 1;
    polyline({{0, 0}, {100, 0}});
    EXPECT_EQ(events(), (Events{"move 500 100", "draw 500 500", "move 100 100", "draw 1000 1000",
                                "move 0 3119", "draw 0 3019"}));
}

TEST_F(Lines, HiddenLineWalk) {
    g_lines.upper.assign(4096, 1000);
    g_lines.lower.assign(4096, 0);
    hrx_set_hidden_mode(0);
    polyline({{100, 500}, {200, 500}});   // between the horizons: hidden
    polyline({{100, 500}, {2100, 1500}}); // rises above the upper horizon
    Events rising = events();
    ASSERT_EQ(rising.size(), 2u);
    int x = 0, y = 0;
    ASSERT_EQ(sscanf(rising.front().c_str(), "move %d %d", &x, &y), 2);
    EXPECT_EQ(y, 1000);
    EXPECT_NEAR(x, 1100, 2);
    EXPECT_EQ(rising.back(), "draw 2100 1500");
}

TEST_F(Lines, HiddenLinesDrawnWhole) {
    hrx_set_hidden_mode(1);
    hrx_set_dash(5);
    polyline({{100, 500}, {200, 500}});
    EXPECT_EQ(events(), (Events{"move 100 500", "draw 200 500"}));
}

TEST_F(Lines, TooManyDashPointsEndThePicture) {
    g_hrx.mean_scale = 0.1;
    hrx_set_dash(5);
    EXPECT_EQ(hrx_run_picture([&] { polyline({{0, 100}, {4000, 100}}); }), 1);
    EXPECT_EQ(g_hrx.buffer, nullptr);
    EXPECT_EQ(g_hrx.file, nullptr);
}

TEST(PlotSide, RangesMappingLineTypesAndStorages) {
    g_hrx = HrxState();
    hrx_reset_modules();
    const double scaling[6] = {0, 3, 10, 0, 20, 10};
    hrx_set_axis_ranges(HRX_XY, scaling);
    EXPECT_EQ(g_plot.x_intervals, 3);
    EXPECT_EQ(g_plot.y_intervals, 1);
    g_plot.x_origin = 100;
    g_plot.x_length = 1000;
    g_plot.y_origin = 200;
    g_plot.y_length = 500;
    EXPECT_EQ(hrx_map_x(5), 600);
    EXPECT_EQ(hrx_map_y(10), 700);
    g_plot.x_log = 1;
    g_plot.x_min = 0;
    g_plot.x_max = 2;
    EXPECT_EQ(hrx_map_x(100), 1100);
    EXPECT_EQ(hrx_map_x(0), 100);   // not a log: the value itself
    EXPECT_EQ(hrx_map_x(-1), -399); // -399.5 truncated
    double missing;
    const uint64_t bits = 0x7FFFFFFF00000000ULL;
    memcpy(&missing, &bits, 8);
    EXPECT_EQ(hrx_map_point(missing, missing).x, HRX_MISSING_UNIT);
    EXPECT_NE(hrx_map_point(missing, missing).y, HRX_MISSING_UNIT);
    EXPECT_EQ(hrx_map_point(1, missing).y, HRX_MISSING_UNIT);
    // A NaN counts as missing when its high 16 bits, sign ignored, pass 0x7FF0.
    EXPECT_TRUE(hrx_is_missing(std::numeric_limits<double>::quiet_NaN()));
    const uint64_t low_nan = 0xFFF0000000000001ULL;
    double small;
    memcpy(&small, &low_nan, 8);
    EXPECT_FALSE(hrx_is_missing(small));

    const int patterns[7] = {0, 2, 5, 3, 6, 4, 1};
    for (int t = 1; t <= 6; ++t) {
        hrx_set_line_type(t);
        EXPECT_EQ(g_plot.dash_pattern, patterns[t]);
    }
    EXPECT_EQ(hrx_run_picture([] { hrx_set_line_type(7); }), 1);
    hrx_set_dash(9);
    EXPECT_EQ(g_plot.dash_pattern, 1);

    EXPECT_EQ(hrx_run_picture([] {
                  for (int i = 0; i < 10; ++i) hrx_push_temp(uint32_t(i));
                  uint32_t v = 0;
                  hrx_pop_temp(v);
                  EXPECT_EQ(v, 9u);
                  hrx_push_temp(42);
              }),
              0);
    EXPECT_EQ(hrx_run_picture([] { hrx_push_temp(1); }), 1);
    g_plot.temp_count = 0;
    EXPECT_EQ(hrx_run_picture([] {
                  uint32_t v;
                  hrx_pop_temp(v);
              }),
              1);
    EXPECT_EQ(hrx_inches_to_units(1.0), 455);
    hrx_set_orientation(1);
    EXPECT_EQ(g_hrx.page_x, 3119);
    EXPECT_EQ(g_hrx.page_y, 4095);
}

} // namespace
