// Whole pictures in the order of a 2-D plot entry (reset, output, begin,
// fonts, page, layout, axes, labels, data, legend, close) for an xy, a bar, a
// box and a log picture, made into EPS by the layer's converter, rendered by
// ghostscript and probed where the data were drawn.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <string>

#include "hrx_picture.h"

namespace {

// Reads the file in one go; a file that cannot be opened gives an empty string, which render()
// then turns away for want of a "P6" header.
std::string slurp(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A width of 0 means that rendering failed. Pixels are three bytes each, top row first, and
// at_units() checks no bounds, so the tests assert the width before they probe.
struct Image {
    int width = 0, height = 0;
    std::string pixels;
    // The pixel at page units (x, y), y upwards, at 0.1 point per unit.
    std::array<int, 3> at_units(int x, int y) const {
        // At 72 dpi a pixel is one point. In an image 410 high, units (1000, 1000) give column 100
        // and row 410 - 1 - 100 = 309.
        const int px = int(x * 0.1), py = height - 1 - int(y * 0.1);
        // Read as unsigned: with a signed char a full component would come out as -1 and never
        // equal RED.
        const unsigned char* p =
            reinterpret_cast<const unsigned char*>(pixels.data()) + 3 * (py * width + px);
        return {p[0], p[1], p[2]};
    }
};

Image render(const std::string& eps, const std::string& ppm) {
    Image image;
    // Ghostscript's messages are discarded, so a failed run shows up just as an image of width 0.
    const std::string command =
        "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=ppmraw -r72 -sOutputFile=" + ppm + " " +
        eps + " >/dev/null 2>&1";
    if (system(command.c_str()) != 0) return image;
    const std::string data = slurp(ppm);
    size_t p = 0;
    // Skips whitespace and "#" comments, then stops on the whitespace after the token, which the
    // pixel offset below relies on.
    auto token = [&]() {
        for (;;) {
            while (p < data.size() && isspace((unsigned char)data[p])) ++p;
            if (p < data.size() && data[p] == '#') {
                while (p < data.size() && data[p] != '\n') ++p;
                continue;
            }
            break;
        }
        const size_t start = p;
        while (p < data.size() && !isspace((unsigned char)data[p])) ++p;
        return data.substr(start, p - start);
    };
    if (token() != "P6") return image;
    image.width = std::stoi(token());
    image.height = std::stoi(token());
    // The maximum component value, read to move past it.
    token();
    // Exactly one whitespace byte ends the header. Skipping more could swallow pixels whose value
    // happens to be a whitespace code.
    image.pixels = data.substr(p + 1);
    return image;
}

const std::array<int, 3> RED = {255, 0, 0};

class Pictures : public HrxPicture {
  protected:
    // A picture of the kind with its page, layout and axes; the data step is
    // the caller's, the legend frame and close follow.
    template <typename Data> void picture(int kind, const double* scaling, Data data) {
        // A fatal failure here leaves picture() but not the calling test, which goes on to eps().
        ASSERT_EQ(hrx_run_picture([&] {
                      // Overwrites the file and buffer pointers without releasing them. A second
                      // picture in one test would need release() first, as start() does.
                      g_hrx = HrxState();
                      hrx_reset_modules();
                      // Set after the reset, which would otherwise wipe it.
                      g_hrx.plot_kind = kind;
                      const double sizes[1] = {8000};
                      hrx_init_output(1, sizes, file.c_str());
                      wqm_begin(file.c_str(), 0, HRX_FONT_DIR);
                      hrx_load_fonts(1, "simplex");
                      hrx_set_page(9.0, 6.855, 0, 0);
                      if (kind >= HRX_LOGX && kind <= HRX_LOGLOG)
                          hrx_set_log_scaling(kind, scaling);
                      double control[4] = {0.7, 0, 0, 0};
                      const double styles[6] = {0, 5, 6, 4, 0, 0};
                      const double margins[4] = {0.5, 0.5, 0.5, 0.5};
                      hrx_layout_plot(scaling, "A title", "%.0f", "x", "%.0f", "y", "", margins, 8,
                                      5.5);
                      hrx_legend_layout(control, "curve", 1, styles);
                      if (kind == HRX_LOGX)
                          hrx_draw_logx_axes("%.0f");
                      else
                          hrx_draw_linear_axes("%.0f", "%.0f");
                      hrx_draw_title("A title", 0);
                      hrx_draw_x_label("x", 0);
                      hrx_draw_y_label("y", 0);
                      // From here lines are cut to the plot box; the title and labels above are
                      // drawn before that applies.
                      hrx_set_clip_window(1);
                      wqm_set_colour(4); // red
                      wqm_set_line_width(40);
                      hrx_set_line_type(6);
                      data();
                      hrx_legend_entry(0, 0);
                      hrx_legend_frame();
                      wqm_close();
                  }),
                  0);
    }
    // Needs a finished picture(), whose wqm_close() completes the file read here. The scale of 0.1
    // must agree with the factor in at_units().
    Image eps() {
        double colours[17][3] = {};
        colours[4][0] = 1; // class 4 is red; everything else black
        const double scale[2] = {0.1, 0.1}, translate[2] = {0, 0};
        const double bbox[4] = {0, 0, 312, 410};
        const std::string out = dir + "/p.eps";
        EXPECT_EQ(wqm_to_postscript(file.c_str(), out.c_str(), scale, translate, 0, 0, 1, 15,
                                    colours, bbox, true),
                  0);
        return render(out, dir + "/p.ppm");
    }
};

// The curve is y = x, so (2.5, 2.5) lies between two data points and tests the joining line; (2.5,
// 7.5) is well off it.
TEST_F(Pictures, XyCurve) {
    const double scaling[6] = {0, 2, 10, 0, 2, 10};
    const double x[3] = {0, 5, 10}, y[3] = {0, 5, 10};
    picture(HRX_XY, scaling, [&] { hrx_draw_curve(x, y, 3, 0); });
    // The mapping depends on the layout left in g_plot, so it is valid only after picture().
    const int px = hrx_map_x(2.5), py = hrx_map_y(2.5);
    EXPECT_GT(g_plot.x_length, 3000);
    const Image image = eps();
    ASSERT_GT(image.width, 0);
    EXPECT_EQ(image.at_units(px, py), RED);
    EXPECT_NE(image.at_units(px, hrx_map_y(7.5)), RED);
}

// Position 2 has height 4. At y = 5 a bar wrongly given a neighbour's height, 8 or 6, would show
// red.
TEST_F(Pictures, BarsFilledSolid) {
    const double scaling[6] = {0, 1, 4, 0, 2, 10};
    const double x[5] = {0, 1, 2, 3, 4}, h[5] = {0, 8, 4, 6, 0};
    const double colours[1] = {4}, patterns[1] = {6};
    picture(HRX_BAR, scaling, [&] { hrx_draw_bars(x, h, 5, 1, colours, patterns, 0.5); });
    const Image image = eps();
    ASSERT_GT(image.width, 0);
    // Inside the second bar (height 4), and above it.
    EXPECT_EQ(image.at_units(hrx_map_x(2), hrx_map_y(2)), RED);
    EXPECT_NE(image.at_units(hrx_map_x(2), hrx_map_y(5)), RED);
}

// The median is 5 and the box runs from 3 to 7, so y = 4 falls between the lower edge and the
// median line.
TEST_F(Pictures, BoxPlot) {
    const double scaling[6] = {0, 1, 2, 0, 2, 10};
    const double positions[3] = {0, 1, 0}, samples[4] = {2, 3, 7, 8};
    const double stats[5] = {2, 3, 5, 7, 8}, settings[2] = {0.5, 0};
    const double style[6] = {1, 5, 6, 4, 0, 40};
    picture(HRX_BOX, scaling,
            [&] { hrx_draw_boxes(positions, 1, samples, 4, stats, settings, style); });
    const Image image = eps();
    ASSERT_GT(image.width, 0);
    // The median line across the box, and the box's inside left open.
    EXPECT_EQ(image.at_units(hrx_map_x(1), hrx_map_y(5)), RED);
    EXPECT_NE(image.at_units(hrx_map_x(1) + g_plot.box_width / 4, hrx_map_y(4)), RED);
}

// The x limits are passed as logarithms, 2.398 and 3.978, with no step. So x = 1000 maps to (3 -
// 2.398) / 1.580, about 0.38 of the axis length.
TEST_F(Pictures, LogXCurve) {
    const double scaling[5] = {std::log10(250), std::log10(9500), 0, 2, 10};
    const double x[2] = {300, 9000}, y[2] = {5, 5};
    picture(HRX_LOGX, scaling, [&] { hrx_draw_curve(x, y, 2, 0); });
    // Without the log flag hrx_map_x(1000) would land far outside the image, so the test stops
    // before probing.
    ASSERT_EQ(g_plot.x_log, 1);
    const Image image = eps();
    ASSERT_GT(image.width, 0);
    EXPECT_EQ(image.at_units(hrx_map_x(1000), hrx_map_y(5)), RED);
    EXPECT_NE(image.at_units(hrx_map_x(1000), hrx_map_y(8)), RED);
}

} // namespace
