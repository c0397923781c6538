// PostScript and EPS pages of vector graphics files: the header, prolog and
// trailer, paths with their line breaks, colours by the colour map, widths,
// the black-and-white form, refusals, and a page rendered by ghostscript.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "hrx/hrx_device.h"
#include "../scratch.h"

namespace {

// Seventeen rows of red, green and blue that convert() hands to the converter. The table lives at
// file level, so a test that changes it leaves it changed until SetUp fills it again before the
// next test.
double colours[17][3];

// Binary mode keeps line ends as written, which the byte comparisons need. A file that cannot be
// opened reads as an empty string.
std::string read(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// picture() draws through the writer into p.wqm, convert() turns that file into p.ps or p.eps and
// returns the text, and row() gives the colour line expected in it. The names are fixed, so a
// later call in the same test works on the same files.
class PostScript : public ::testing::Test {
  protected:
    std::string dir = test_scratch::fresh_dir("hrx_ps").string();
    // A tenth of a point per unit: 1000 units come out at 100 points. PROLOG spells out these
    // values and the translation, so they change together.
    double scale[2] = {0.1, 0.1};
    double translate[2] = {0, 0};

    void SetUp() override {
        // Red rises while green falls, so the rows still differ when printed with two decimals,
        // and a wrong index shows in the output text.
        for (int c = 0; c < 17; ++c) {
            colours[c][0] = c / 16.0;
            colours[c][1] = (16 - c) / 16.0;
            colours[c][2] = 0.5;
        }
    }

    void line(std::initializer_list<std::pair<int, int>> points) {
        // A new polyline number makes the writer treat the next move as the start of a line.
        ++g_hrx.polyline;
        bool first = true;
        for (auto [x, y] : points) {
            if (first)
                wqm_move_to(x, y, 1);
            else
                wqm_draw_to(x, y);
            first = false;
        }
    }

    // Three lines: green, light grey at width 3, white; then width 0.
    std::string picture(int kind = 0) {
        const std::string name = dir + "/p.wqm";
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method
        // returns the file name.
        EXPECT_EQ(hrx_run_picture([&] {
                      // The plot kind has to be set after this reset, which would otherwise wipe
                      // it out.
                      g_hrx = HrxState();
                      hrx_reset_modules();
                      g_hrx.plot_kind = kind;
                      hrx_init_output(0, nullptr, name.c_str());
                      wqm_begin(name.c_str(), 0, "");
                      // A surface picture takes a colour as 0xRRGGBB, the other kind used here as
                      // a number from 0 to 15.
                      wqm_set_colour(kind == HRX_KIND_SURFACE_PICTURE ? 0x00FF00 : 2);
                      line({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
                      wqm_set_line_width(3);
                      wqm_set_colour(kind == HRX_KIND_SURFACE_PICTURE ? 0x808080 : 7);
                      line({{10, 10}, {20, 20}});
                      wqm_set_colour(kind == HRX_KIND_SURFACE_PICTURE ? 0xFFFFFF : 15);
                      line({{30, 30}, {40, 40}, {50, 50}});
                      // A width below 1 selects the default width, which the converter prints as
                      // 1.0000000000000000.
                      wqm_set_line_width(0.5);
                      wqm_close();
                  }),
                  0);
        return name;
    }

    // The colour change as the converter writes it, with the stroke that ends the path before it.
    // Row 7 holds 7/16 and 9/16, so its line reads "stroke 0.44 0.56 0.50 setcolor".
    std::string row(int c) {
        char text[64];
        snprintf(text, sizeof text, "\nstroke %3.2f %3.2f %3.2f setcolor\n", colours[c][0],
                 colours[c][1], colours[c][2]);
        return text;
    }

    // Returns the text of the output file even when the conversion reports a failure; the status
    // is handed over only if the caller passes a pointer for it.
    std::string convert(const std::string& in, bool eps, double bw = 0, double width = 1,
                        const double* bbox = nullptr, int* result = nullptr) {
        const std::string out = dir + (eps ? "/p.eps" : "/p.ps");
        int r = wqm_to_postscript(in.c_str(), out.c_str(), scale, translate, 0, bw, width, 16,
                                  colours, bbox, eps);
        if (result) *result = r;
        return read(out);
    }
};

const char* const PROLOG =
    "/DeviceRGB setcolorspace 0 setlinecap 0.0 0.0 0.0 setcolor 0 setlinejoin 30 setmiterlimit\n"
    "1.0000000000000000 setlinewidth\n"
    "0.1000000000000000 0.1000000000000000 scale\n"
    "0.0000000000000000 0.0000000000000000 translate\n"
    "0.0000000000000000 rotate\n";

TEST_F(PostScript, PathsColoursAndWidths) {
    int result = 1;
    const std::string ps = convert(picture(), false, 0, 1, nullptr, &result);
    EXPECT_EQ(result, 0);
    // Row 0 stands before the first colour of the picture. Numbers 2 and 7 take the rows of the
    // same index, but number 15 takes row 16. The first line break falls after the eighth point,
    // counted across the three paths: 4 + 2 + 2.
    const std::string expected =
        std::string("%!PS\n%%Creator: Tavmor Systems, Inc.\n%%Title:   PostScript\n") + PROLOG +
        row(0) + row(2) + "100 100 moveto 200 100 lineto 200 200 lineto 100 200 lineto " +
        " stroke 3.0000000000000000 setlinewidth " + row(7) + "10 10 moveto 20 20 lineto " +
        row(16) + "30 30 moveto 40 40 lineto \n50 50 lineto \n" +
        " stroke 1.0000000000000000 setlinewidth " + "\nstroke\n\nshowpage\n%%Trailer\n%%EOF\n";
    EXPECT_EQ(ps, expected);
    // The same input converts to the same output again: the item counters
    // start afresh with each conversion.
    EXPECT_EQ(convert(picture(), false), expected);
}

TEST_F(PostScript, EpsBlackAndWhiteAndWidths) {
    // The order is left, bottom, top, right: 30 is the top and 40 the right edge, so the comment
    // line in the output reads 10 20 40 30.
    const double bbox[4] = {10, 20, 30, 40};
    const std::string eps = convert(picture(), true, 1, 1, bbox);
    const std::string head = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Tavmor Systems, Inc.\n"
                             "%%Title:   Encapsulated PostScript\n%%BoundingBox: 10 20 40 30\n";
    EXPECT_EQ(eps.substr(0, head.size()), head);
    // In black and white the colour of row 0 is the last one set; the search starts just behind
    // it.
    EXPECT_EQ(eps.find("setcolor\n", eps.find(row(0)) + row(0).size()), std::string::npos);
    // An EPS page ends with its last stroke, without the showpage and trailer of the plain form.
    EXPECT_EQ(eps.substr(eps.size() - 8), "\nstroke\n");
    // A width below the default is the default: nothing changes at width 3.
    const std::string wide = convert(picture(), false, 0, 4);
    // The prolog sets a width of its own before "rotate", so the search begins there.
    EXPECT_EQ(wide.find("setlinewidth ", wide.find("rotate")), std::string::npos);
}

TEST_F(PostScript, RgbPicturesKeepTheFirstColour) {
    const std::string ps = convert(picture(HRX_KIND_SURFACE_PICTURE), false);
    // The colours are still in the picture file, but the page stays at row 0 while the paths are
    // drawn as usual.
    EXPECT_EQ(ps.find("setcolor", ps.find(row(0)) + row(0).size()), std::string::npos);
    EXPECT_NE(ps.find("100 100 moveto 200 100 lineto"), std::string::npos);
}

TEST_F(PostScript, Refusals) {
    int result = 0;
    const std::string ps = convert(dir + "/missing.wqm", false, 0, 1, nullptr, &result);
    EXPECT_EQ(result, -1);
    // Even without input the output is a complete, empty page. Row 0 is absent too.
    EXPECT_EQ(ps, std::string("%!PS\n%%Creator: Tavmor Systems, Inc.\n%%Title:   PostScript\n") +
                      PROLOG + "\nstroke\n\nshowpage\n%%Trailer\n%%EOF\n");
    EXPECT_EQ(wqm_to_postscript(picture().c_str(), (dir + "/no/such/dir.ps").c_str(), scale,
                                translate, 0, 0, 1, 16, colours, nullptr, false),
              -1);
    // Colour-map entries for indices outside the map are ignored.
    const std::string odd = dir + "/odd.wqm";
    // A16 in the integer form is "A0" (1 * 16 + 0), one past the last index 15; the values 0, 50
    // and 100 follow. The address bytes then draw from (100, 200) to (104, 200). The temporary
    // stream closes at the end of the statement, so the file is complete before it is converted.
    std::ofstream(odd) << "\x1bTG14A00C2F4\x1bML4\x1d\x21\x60\x72\x20\x59\x5a\x07";
    EXPECT_NE(convert(odd, false).find("moveto"), std::string::npos);
    // A width of 13 groups (more than 64 bits) is held at the int range.
    const std::string wide = dir + "/wide.wqm";
    // Thirteen groups of 6 bits and a last one of 4 make 82 bits.
    std::ofstream(wide) << "\x1bGT" << std::string(13, '\x7f')
                        << "?\x1d\x21\x60\x72\x20\x59\x5a\x07";
    EXPECT_NE(convert(wide, false).find(" stroke 2147483647.0000000000000000 setlinewidth "),
              std::string::npos);
}

TEST_F(PostScript, GhostscriptDrawsTheLines) {
    const std::string name = dir + "/r.wqm";
    ASSERT_EQ(hrx_run_picture([&] {
                  g_hrx = HrxState();
                  hrx_reset_modules();
                  hrx_init_output(0, nullptr, name.c_str());
                  wqm_begin(name.c_str(), 0, "");
                  wqm_set_colour(4); // red
                  wqm_set_line_width(40);
                  line({{100, 1000}, {3000, 1000}});
                  wqm_close();
              }),
              0);
    // With the other rows white, only a line drawn with row 4 can show on the page.
    for (int c = 0; c < 17; ++c) colours[c][0] = colours[c][1] = colours[c][2] = 1;
    colours[4][0] = 1, colours[4][1] = 0, colours[4][2] = 0;
    // Top 312 and right 410: at 72 dots per inch a point is a pixel, so the image is 410 wide and
    // 312 high.
    const double bbox[4] = {0, 0, 312, 410};
    convert(name, true, 0, 1, bbox);
    const std::string ppm = dir + "/r.ppm";
    const std::string command =
        "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=ppmraw -r72 -sOutputFile=" + ppm + " " +
        dir + "/p.eps >/dev/null 2>&1";
    if (system("command -v gs >/dev/null 2>&1") != 0) GTEST_SKIP() << "ghostscript not installed";
    ASSERT_EQ(system(command.c_str()), 0);
    const std::string image = read(ppm);
    // The PPM header: "P6", width, height, maximum, each after blanks or
    // comment lines; one blank byte before the pixels.
    size_t p = 0;
    // Moves the shared position p and leaves it on the blank behind the token, which is why the
    // pixels start at p + 1 after the fourth call.
    auto token = [&]() {
        for (;;) {
            while (p < image.size() && isspace((unsigned char)image[p])) ++p;
            if (p < image.size() && image[p] == '#') {
                while (p < image.size() && image[p] != '\n') ++p;
                continue;
            }
            break;
        }
        size_t start = p;
        while (p < image.size() && !isspace((unsigned char)image[p])) ++p;
        return image.substr(start, p - start);
    };
    ASSERT_EQ(token(), "P6");
    const int width = std::stoi(token());
    const int height = std::stoi(token());
    ASSERT_EQ(token(), "255");
    ASSERT_EQ(width, 410);
    ASSERT_EQ(height, 312);
    // Three bytes a pixel, 383760 in all. This must hold before at() reads through the raw
    // pointer.
    ASSERT_EQ(image.size(), p + 1 + size_t(3 * width * height));
    const unsigned char* pixels = reinterpret_cast<const unsigned char*>(image.data()) + p + 1;
    // PPM rows run from the top down while PostScript counts y upwards: y = 100 is row 312 - 1 -
    // 100 = 211.
    auto at = [&](int x, int y_up) {
        const unsigned char* p = pixels + 3 * ((height - 1 - y_up) * width + x);
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The line at y = 1000 units (100 points), from x = 10 to 300 points, 4 points wide.
    EXPECT_EQ(at(150, 100), (std::array<int, 3>{255, 0, 0}));
    // Ten points above the line, well outside its 4 points of width; the next check lies beyond
    // its right end at 300.
    EXPECT_EQ(at(150, 110), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(at(350, 100), (std::array<int, 3>{255, 255, 255}));
}

} // namespace
