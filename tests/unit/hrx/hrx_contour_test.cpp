// Contour lines read back by the independent reader: the levels of x^2 + y^2
// lie on their circles, labels follow the label interval and the level's
// format, single levels and odd grids as the layer handles them.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "hrx/hrx_contour.h"
#include "hrx/hrx_entries.h"
#include "hrx_picture.h"

namespace {

// One stroke path in page units. The colour is the whole event text, such as "colour 3", and stays
// empty when no colour event came before the path.
struct Polyline {
    std::string colour;
    std::vector<std::pair<int, int>> points;
};

// Each move opens a new polyline, so the number of polylines shows how often the pen was lifted. A
// polyline keeps the colour in force when it was opened; a later colour event affects only the
// next one.
std::vector<Polyline> polylines(const Events& events) {
    std::vector<Polyline> out;
    std::string colour;
    for (const std::string& e : events) {
        std::istringstream in(e);
        std::string word;
        in >> word;
        if (word == "colour") {
            colour = e;
        } else if (word == "move" || word == "draw") {
            int x, y;
            in >> x >> y;
            // A draw with no move before it still needs a polyline to go into, since back() on an
            // empty vector is undefined.
            if (word == "move" || out.empty()) out.push_back({colour, {}});
            out.back().points.push_back({x, y});
        }
    }
    return out;
}

// A 21 x 21 grid of x^2 + y^2 over -2.5 .. 2.5 on the plot area of an xy
// layout with the same ranges.
class Contours : public HrxPicture {
  protected:
    // The grid serves as both x and y. Heights are stored row by row with x running fastest: node
    // (i, j) is heights[j * 21 + i].
    std::vector<double> grid, heights;
    const int n = 21;
    const double spacing = 0.25;

    void SetUp() override {
        for (int i = 0; i < n; ++i) grid.push_back(-2.5 + spacing * i);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) heights.push_back(grid[i] * grid[i] + grid[j] * grid[j]);
    }

    // Without colours, the single pair {0, 1} is used and the pairs argument is ignored. A test
    // that draws several pictures calls release() between one begin() and the next.
    void begin(const double* colours = nullptr, int pairs = 0) {
        ASSERT_EQ(start(HRX_FONT_DIR, 1), 0);
        g_hrx.plot_kind = HRX_CONTOUR;
        hrx_set_page(9, 6.855, 0, 0);
        const double scaling[6] = {-2.5, 0.5, 2.5, -2.5, 0.5, 2.5};
        const double margins[4] = {0, 0, 0, 0};
        const double axes[3] = {0, 0, 0}, numbers[3] = {0, 0, 0};
        hrx_set_axes_shown(axes, numbers);
        hrx_layout_plot(scaling, "", "", "", "", "", "", margins, 6, 6);
        const double one[2] = {0, 1};
        hrx_set_level_colours(colours ? colours : one, colours ? pairs : 1);
    }

    // A page point back in data units.
    std::pair<double, double> data(std::pair<int, int> p) const {
        // Inverts the linear axis mapping: x_origin gives x_min, and x_origin + x_length gives
        // x_max.
        const HrxPlot& q = g_plot;
        return {q.x_min + (p.first - q.x_origin) * (q.x_max - q.x_min) / q.x_length,
                q.y_min + (p.second - q.y_origin) * (q.y_max - q.y_min) / q.y_length};
    }
};

TEST_F(Contours, LevelsLieOnTheirCircles) {
    begin();
    hrx_contours_by_step(heights.data(), grid.data(), n, grid.data(), n, 0, 1, 1, 5);
    std::map<int, int> near_level;
    int off = 0;
    for (const Polyline& p : polylines(events()))
        for (const auto& point : p.points) {
            const auto [x, y] = data(point);
            const double r = std::hypot(x, y);
            // The nearest circle, when the point lies within a grid spacing of it.
            int best = 0;
            // Starting from the spacing makes it the tolerance, and shrinking it on each match
            // lets the nearest circle win. At r = 1.6, level 2 (1.414) matches first at 0.186,
            // then level 3 (1.732) replaces it at 0.132.
            double closest = spacing;
            for (int level = 1; level <= 5; ++level)
                if (std::fabs(r - std::sqrt(level)) < closest) {
                    closest = std::fabs(r - std::sqrt(level));
                    best = level;
                }
            if (best)
                ++near_level[best];
            else
                ++off;
        }
    EXPECT_EQ(off, 0);
    // A level that was never drawn reads as 0 from the map and fails here, which the check on
    // stray points alone would not notice.
    for (int level = 1; level <= 5; ++level) EXPECT_GT(near_level[level], 8) << level;
}

// With each level in its own colour: an unlabelled level is its contour
// alone, a labelled one is broken by its label's strokes.
TEST_F(Contours, LabelIntervals) {
    // Pairs of level and colour number, giving level k colour k, so that pieces can be counted per
    // level by colour.
    const double colours[] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
    // Interval 0 labels nothing; otherwise the first level and every interval-th one after it are
    // labelled, so 3 picks levels 1 and 4.
    const std::vector<std::pair<int, std::vector<bool>>> cases = {
        {0, {false, false, false, false, false}},
        {1, {true, true, true, true, true}},
        {3, {true, false, false, true, false}},
    };
    for (const auto& [interval, labelled] : cases) {
        begin(colours, 5);
        hrx_contours_by_step(heights.data(), grid.data(), n, grid.data(), n, interval, 1, 1, 5);
        std::map<std::string, int> pieces;
        for (const Polyline& p : polylines(events(true))) ++pieces[p.colour];
        for (int level = 1; level <= 5; ++level) {
            const std::string colour = "colour " + std::to_string(wqm_colour_index(level));
            SCOPED_TRACE(std::to_string(interval) + " level " + std::to_string(level));
            if (labelled[size_t(level - 1)])
                EXPECT_GE(pieces[colour], 3);
            else
                EXPECT_EQ(pieces[colour], 1);
        }
        release();
    }
}

// The label text read back is that of the last level: 0.5 and 1.0 leave "1.0", while 1, 2, 3 leave
// "3".
TEST_F(Contours, GeneratedLabelsTakeTheStepsDecimals) {
    begin();
    hrx_contours_by_step(heights.data(), grid.data(), n, grid.data(), n, 1, 0.5, 0.5, 1.0);
    EXPECT_EQ(hrx_contour_label_text(), "1.0");
    release();
    begin();
    hrx_contours_by_step(heights.data(), grid.data(), n, grid.data(), n, 1, 1, 1, 3);
    EXPECT_EQ(hrx_contour_label_text(), "3");
    release();
    // The third generated level of -1 + k * 0.5 is zero within rounding.
    begin();
    std::vector<double> shifted(heights);
    // Lowering the surface by 2 puts level 0 on the circle of radius sqrt(2), so the zero level
    // really crosses the grid and gets a label.
    for (double& h : shifted) h -= 2;
    hrx_contours_by_step(shifted.data(), grid.data(), n, grid.data(), n, 1, -1, 0.5, 0);
    EXPECT_EQ(hrx_contour_label_text(), "0.0");
    release();
    begin();
    const double levels[] = {1, 2.25};
    hrx_contours_by_list(heights.data(), grid.data(), n, grid.data(), n, levels, 2, 1, "%5.2f");
    EXPECT_EQ(hrx_contour_label_text(), " 2.25");
}

// One level has no range: it is traced all the same, on its circle.
TEST_F(Contours, SingleLevel) {
    begin();
    hrx_contours_by_step(heights.data(), grid.data(), n, grid.data(), n, 0, 2, 1, 2);
    int points = 0, off = 0;
    for (const Polyline& p : polylines(events()))
        for (const auto& point : p.points) {
            const auto [x, y] = data(point);
            ++points;
            if (std::fabs(std::hypot(x, y) - std::sqrt(2.0)) >= spacing) ++off;
        }
    // Without a minimum number of points, an empty picture would pass the check below.
    EXPECT_GT(points, 8);
    EXPECT_EQ(off, 0);
}

// Each pair breaks the rule in its own way: an even x count, a y count that is odd but below 3,
// and an x count that is both even and too small.
TEST_F(Contours, EvenOrSmallGridsEndThePicture) {
    for (const auto& [nx, ny] : std::vector<std::pair<int, int>>{{20, 21}, {21, 1}, {2, 3}}) {
        release();
        // No begin() runs here, so the state is reset by hand for each case.
        g_hrx = HrxState();
        hrx_reset_modules();
        EXPECT_EQ(hrx_run_picture([&] { hrx_alloc_contour_arrays(nx, ny); }), 1);
        std::ifstream log(hrx_log_path());
        const std::string text(std::istreambuf_iterator<char>(log), {});
        EXPECT_NE(text.find("Contour grid needs an odd number of at least 3 values"),
                  std::string::npos);
    }
}

// Round number fail makes the allocation with that zero-based index return null, so the messages
// must stand in the order of the allocations.
TEST_F(Contours, WorkArraysReportTheirFailuresInOrder) {
    const char* messages[] = {
        "Out of memory for temporary X array.",  "Out of memory for temporary Y array.",
        "Out of memory for temporary Xc array.", "Out of memory for temporary Yc array.",
        "Out of memory for Z contour array.",    "Not enough memory for cell matrix."};
    auto* saved = hrx_calloc;
    for (int fail = 0; fail < 6; ++fail) {
        // Static storage lets the lambda below use the counter without capturing it; only a
        // captureless lambda converts to a plain function pointer.
        static int left;
        left = fail;
        hrx_calloc = [](size_t count, size_t size) -> void* {
            // With left = 2 the calls see 2, 1, 0: the third fails, and later ones see negative
            // values and succeed.
            return left-- == 0 ? nullptr : calloc(count, size);
        };
        // The log's length before the run is where the search starts, so a message from an earlier
        // round can't satisfy this one.
        const size_t before = [] {
            std::ifstream log(hrx_log_path());
            return std::string(std::istreambuf_iterator<char>(log), {}).size();
        }();
        EXPECT_EQ(hrx_run_picture([] { hrx_alloc_contour_arrays(5, 5); }), 1);
        hrx_calloc = saved;
        std::ifstream log(hrx_log_path());
        const std::string text(std::istreambuf_iterator<char>(log), {});
        EXPECT_NE(text.find(messages[fail], before), std::string::npos) << messages[fail];
        // Releases what was allocated before the failure, up to five arrays in the last round,
        // before the next round allocates again.
        hrx_free_contour_arrays();
    }
}

} // namespace
