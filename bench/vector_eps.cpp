// The old plotting layer's side of bench/vector_eps: 100 dashed curves of
// 10^4 points each, a symbol on every 100th point and a legend, drawn into a
// vector graphics file and converted to EPS, REPEAT times. Prints
// "vector_eps SECONDS".
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "hrx/hrx_device.h"
#include "hrx/hrx_plot.h"

// Prepares the curve data and a style table once, then times REPEAT rounds that each draw the
// whole picture into the WQM file and convert that file to EPS. Both files are named by the
// arguments and reused by each round. The printed time is the total of all rounds, not the mean,
// and a failing step returns 1 without printing it.
int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: vector_eps FONT_DIR WQM EPS REPEAT\n");
        return 2;
    }
    const int repeat = std::max(1, atoi(argv[4]));
    const std::string fonts = argv[1], wqm = argv[2], eps = argv[3];
    constexpr int curves = 100, points = 10000;
    // All curves share the x values, and y holds them one after another: curve c starts at c *
    // points, so curve 2 starts at element 20000.
    std::vector<double> x(points), y(size_t(curves) * points);
    for (int i = 0; i < points; ++i) x[size_t(i)] = i;
    for (int c = 0; c < curves; ++c)
        for (int i = 0; i < points; ++i)
            y[size_t(c) * points + size_t(i)] = c + std::sin(i * 0.01 + c);
    std::string texts;
    std::vector<double> styles;
    for (int c = 0; c < curves; ++c) {
        // The terminator is added as a char, so it stays in the string and the names lie back to
        // back, each ended by a NUL. A string literal "\0" would add nothing.
        texts += "curve " + std::to_string(c) + '\0';
        // Six numbers per curve; the drawing loop reads 0 as symbol, 2 as line type, 3 as colour
        // and 4 as symbol interval. Curve 8 gets 1, 5, 4, 9, 100, 0.
        styles.insert(styles.end(),
                      {double(c % 7), 5, double(c % 5 + 1), double(c % 15 + 1), 100, 0});
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < repeat; ++r) {
        const int rc = hrx_run_picture([&] {
            hrx_reset_modules();
            g_hrx.plot_kind = HRX_XY;
            const double sizes[1] = {8000};
            hrx_init_output(1, sizes, wqm.c_str());
            wqm_begin(wqm.c_str(), 0, fonts.c_str());
            hrx_load_fonts(1, "simplex");
            hrx_set_page(9.0, 6.855, 0, 0);
            // These ranges hold all the data: x runs from 0 to 9999, and y, being c plus a sine
            // with c up to 99, stays within -1 and 100.
            const double scaling[6] = {0, 1000, 10000, -2, 10, 102};
            const double margins[4] = {0.5, 0.5, 0.5, 0.5};
            double control[4] = {0.7, 0, 0, 0};
            hrx_layout_plot(scaling, "100 curves", "%.0f", "x", "%.0f", "y", "", margins, 8, 5.5);
            hrx_legend_layout(control, texts.c_str(), curves, styles.data());
            hrx_draw_linear_axes("%.0f", "%.0f");
            hrx_set_clip_window(1);
            for (int c = 0; c < curves; ++c) {
                // The same row of styles went to the legend layout, so a curve and its legend
                // entry agree.
                const double* s = &styles[size_t(c) * 6];
                hrx_set_symbol(int(s[0]));
                hrx_set_line_type(int(s[2]));
                wqm_set_colour(int64_t(s[3]));
                hrx_draw_curve(x.data(), &y[size_t(c) * points], points, int(s[4]));
                hrx_legend_entry(c, int(s[4]));
            }
            hrx_legend_frame();
            // The file is closed within the picture, before the conversion below opens it by name.
            wqm_close();
        });
        if (rc != 0) return 1;
        static double colours[17][3];
        // An even grey ramp from 0 to 1 with equal components: entry 8 is 0.5 three times.
        for (int c = 0; c < 17; ++c) colours[c][0] = colours[c][1] = colours[c][2] = c / 16.0;
        const double scale[2] = {0.1, 0.1}, translate[2] = {0, 0}, bbox[4] = {0, 0, 312, 410};
        if (wqm_to_postscript(wqm.c_str(), eps.c_str(), scale, translate, 0, 0, 1, 15, colours,
                              bbox, true) != 0)
            return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("vector_eps %.4f\n", seconds);
    return 0;
}
