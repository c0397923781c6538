// Data and annotation steps of the old plotting layer as the file shows them:
// curves with gaps and symbols, bars, boxes, error bars, arcs, lines in
// inches, arrows, the polar grid and legends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "hrx_picture.h"

namespace {

double missing() {
    double m;
    const uint64_t bits = 0x7FFFFFFF00000000ULL;
    memcpy(&m, &bits, 8);
    return m;
}

struct Line {
    int x1, y1, x2, y2;
    bool operator==(const Line&) const = default;
};

std::vector<Line> lines_of(const Events& events, int* moves = nullptr) {
    std::vector<Line> out;
    int x = 0, y = 0, m = 0;
    for (const std::string& e : events) {
        int a, b;
        if (sscanf(e.c_str(), "move %d %d", &a, &b) == 2) {
            x = a, y = b, ++m;
        } else if (sscanf(e.c_str(), "draw %d %d", &a, &b) == 2) {
            out.push_back({x, y, a, b});
            x = a, y = b;
        }
    }
    if (moves) *moves = m;
    return out;
}

// Centre marks of symbols: the one-unit lines (x, y)-(x + 1, y).
std::vector<std::pair<int, int>> symbol_centres(const std::vector<Line>& lines) {
    std::vector<std::pair<int, int>> c;
    for (const Line& l : lines)
        if (l.y1 == l.y2 && l.x2 == l.x1 + 1) c.push_back({l.x1, l.y1});
    return c;
}

class Data : public HrxPicture {
  protected:
    void SetUp() override {
        ASSERT_EQ(start(HRX_FONT_DIR, 1), 0);
        // x and y from 0 to 10 over 1000 units from (100, 100).
        g_plot.x_origin = g_plot.y_origin = 100;
        g_plot.x_length = g_plot.y_length = 1000;
        g_plot.x_min = g_plot.y_min = 0;
        g_plot.x_max = g_plot.y_max = 10;
        g_plot.x_step = g_plot.y_step = 1;
        g_plot.plot_box[0] = g_plot.plot_box[1] = 100;
        g_plot.plot_box[2] = g_plot.plot_box[3] = 1100;
    }
};

TEST_F(Data, CurvesWithGapsAndSymbols) {
    const double x[4] = {0, 1, 2, 3}, y[4] = {0, 1, missing(), 3};
    hrx_draw_curve(x, y, 4, 0);
    EXPECT_EQ(lines_of(events()), (std::vector<Line>{{100, 100, 100, 100}, {100, 100, 200, 200}}));

    ASSERT_EQ(start(HRX_FONT_DIR, 1), 0);
    SetUp();
    const double xs[7] = {0, 1, 2, 3, 4, 5, 6}, ys[7] = {0, 0, 0, 0, 0, 0, 0};
    hrx_set_symbol(1);
    hrx_draw_curve(xs, ys, 7, -3);
    const auto centres = symbol_centres(lines_of(events()));
    EXPECT_EQ(centres, (std::vector<std::pair<int, int>>{{100, 100}, {400, 100}, {700, 100}}));
    EXPECT_EQ(hrx_run_picture([&] { hrx_draw_curve(xs, ys, 1, 0); }), 1);
}

TEST_F(Data, BarsAndTheirWidths) {
    const double x[5] = {0, 2, 4, 6, 8}, h[5] = {9, 5, 6, 7, 9};
    const double colour[1] = {1}, pattern[1] = {0};
    hrx_draw_bars(x, h, 5, 1, colour, pattern, 0.5);
    int moves = 0;
    auto bars = lines_of(events(), &moves);
    EXPECT_EQ(moves, 3); // values 1 .. 3 of 5
    // Slot 1000 / 4 = 250 units, half of it wide: 62 on each side; y = 0 is
    // the bottom of the plot area, so the bars rise from 4 units above it.
    EXPECT_EQ(bars[0], (Line{300 - 62, 104, 300 - 62, 600}));

    ASSERT_EQ(start(HRX_FONT_DIR, 1), 0);
    SetUp();
    const double two[10] = {0, 5, 6, 7, 0, 0, 1, 2, 3, 0};
    const double colours[2] = {1, 2}, patterns[2] = {0, 0};
    hrx_draw_bars(x, two, 5, 2, colours, patterns, -0.5);
    bars = lines_of(events(), &moves);
    EXPECT_EQ(moves, 6);
    // Side by side: each series half as wide, the second shifted by its width.
    EXPECT_EQ(bars[0].x1, 300 - 62);
    EXPECT_EQ(bars[12].x1, 300 - 62 + 62);
    ASSERT_EQ(start(HRX_FONT_DIR, 1), 0);
    SetUp();
    hrx_draw_bars(x, h, 2, 1, colour, pattern, 0.5);
    EXPECT_TRUE(lines_of(events()).empty());
}

TEST_F(Data, BoxesOutliersAndErrorBars) {
    const double positions[3] = {0, 5, 0};
    const double samples[4] = {1, 2, 8, 9};
    const double stats[5] = {2, 3, 5, 7, 8};
    const double settings[2] = {0.5, 0};
    double style[6] = {1, 5, 1, 1, -1, 0};
    hrx_draw_boxes(positions, 1, samples, 4, stats, settings, style);
    const auto centres = symbol_centres(lines_of(events()));
    EXPECT_EQ(centres.size(), 4u); // every sample, and no box

    ASSERT_EQ(start(HRX_FONT_DIR, 1), 0);
    SetUp();
    style[4] = 1;
    hrx_draw_boxes(positions, 1, samples, 4, stats, settings, style);
    EXPECT_EQ(symbol_centres(lines_of(events())).size(), 2u); // 1 and 9 lie outside 2 .. 8

    ASSERT_EQ(start(HRX_FONT_DIR, 1), 0);
    SetUp();
    const double error_row[9] = {5, 4, 6, 5, 5, 5, 6, 1, 0}; // line type 6: solid
    hrx_draw_error_bars(1, error_row);
    EXPECT_EQ(
        lines_of(events()),
        (std::vector<Line>{{500, 600, 700, 600}, {500, 588, 500, 612}, {700, 588, 700, 612}}));
}

TEST_F(Data, ArcsLinesInInchesAndArrows) {
    const double rows[3][9] = {
        {4, 6, 5, 5, 1, 1.0, 1.05, 1, 0},            // one chord
        {2, 6, 1, 1, 2, 1, 1, 1, 0},                 // a solid line at 1 inch
        {4, 6, 5, 5, 1, 0, 6.283185307179586, 1, 0}, // a solid circle of radius 1 at (5, 5)
    };
    hrx_draw_shapes(3, &rows[0][0]);
    const auto l = lines_of(events());
    EXPECT_EQ(l[1], (Line{455, 455, 910, 455}));
    // Exactly 100 chords of 1/100 turn, the last one ending on the start
    // point (no sliver chord of no length before it).
    ASSERT_EQ(l.size(), 2u + 100);
    for (size_t i = 2; i < l.size(); ++i)
        EXPECT_FALSE(l[i].x1 == l[i].x2 && l[i].y1 == l[i].y2) << "chord " << i << " has no length";
    EXPECT_EQ(l[2].x1, 700);
    EXPECT_EQ(l[2].y1, 600);
    EXPECT_EQ(l.back().x2, 700);
    EXPECT_EQ(l.back().y2, 600);

    ASSERT_EQ(start(HRX_FONT_DIR, 1), 0);
    SetUp();
    g_hrx.scale = 1;
    hrx_draw_arrow("12", 3, 1000, 1000, 2000, 1000, 2, 0.1);
    // Head length 46 units (0.1 inch); the shaft stops at both bases.
    const auto a = lines_of(events());
    ASSERT_EQ(a.size(), 1u + 3 + 3);
    EXPECT_EQ(a[0], (Line{1046, 1000, 1954, 1000}));
    ASSERT_EQ(start(HRX_FONT_DIR, 1), 0);
    SetUp();
    hrx_draw_arrow("01", 3, 1000, 1000, 2000, 1000, 2, 0.1);
    EXPECT_EQ(lines_of(events()).size(), 1u + 3 + 3 * 2);
    ASSERT_EQ(start(HRX_FONT_DIR, 1), 0);
    SetUp();
    hrx_draw_arrow("21", 3, 500, 500, 500, 500, 2, 0.1); // length 0: no failure
    EXPECT_EQ(lines_of(events()).size(), 1u + 2);
}

TEST_F(Data, PolarGrid) {
    g_plot.x_min = g_plot.y_min = -10;
    hrx_draw_polar_grid(3);
    const auto l = lines_of(events());
    // Ten circles of exactly 100 chords about the data origin, 36 radial
    // lines.
    EXPECT_EQ(l.size(), 10u * 100 + 36);
    EXPECT_EQ(l[0].x1, 600 + 50);
    EXPECT_EQ(l.back(), (Line{int(600 + 100 * std::cos(35 * 0.17453292519943306) + 0.5),
                              int(600 + 100 * std::sin(35 * 0.17453292519943306) + 0.5),
                              int(600 + 500 * std::cos(35 * 0.17453292519943306) + 0.5),
                              int(600 + 500 * std::sin(35 * 0.17453292519943306) + 0.5)}));
}

TEST_F(Data, Legends) {
    const double styles[18] = {1, 5, 1, 1, -1, 0, 2, 5, 1, 2, -2, 0, 3, 5, 1, 3, -1, 0};
    double control[4] = {0.7, 0, 0, 0};
    const char texts[] = "first\0\0third";
    hrx_legend_layout(control, texts, 3, styles);
    ASSERT_EQ(g_lines.blankouts.size(), 1u);
    const HrxRect box = g_lines.blankouts[0];
    // Symbols only: keys of 60 units; the box in the lower right of the plot.
    const int widest = 2 * hrx_text_half_width("first", g_hrx.number_factor[0]);
    EXPECT_EQ(box.width, 3 * 60 + 60 + widest);
    EXPECT_EQ(box.x, 100 + 1000 - 60 - widest - 3 * 60 - 100);
    EXPECT_EQ(box.y, 200);
    // A curve through the box is cut where it enters and leaves it.
    ++g_hrx.polyline;
    hrx_line(100, box.y + 10, 1100, box.y + 10);
    const auto cut = lines_of(events());
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].x2, box.x);
    EXPECT_EQ(cut[1].x1, box.x + box.width);

    ASSERT_EQ(start(HRX_FONT_DIR, 1), 0);
    SetUp();
    const double with_line[12] = {1, 5, 1, 1, 0, 0, 2, 5, 1, 2, -2, 0};
    double mode5[4] = {5, 0, 1, 1};
    hrx_legend_layout(mode5, texts, 2, with_line);
    EXPECT_EQ(mode5[0], 1);
    EXPECT_EQ(g_lines.blankouts[0].width, 3 * 60 + 250 + widest);
    EXPECT_EQ(g_lines.blankouts[0].x, 200); // the data point (1, 1)
}

} // namespace
