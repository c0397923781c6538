// Stroke fonts, text and symbols: the generated font and symbol files, the
// renderer's escapes, tabs, scripts and font switches, measuring, titles,
// width prefixes, damaged files, and the symbol shapes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hrx_picture.h"

namespace {

namespace fs = std::filesystem;

std::string read(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class Text : public HrxPicture {
  protected:
    std::string fonts = std::string(HRX_FONT_DIR);

    int start(const std::string& font_dir, int count = 1, const char* names = "simplex ") {
        return HrxPicture::start(font_dir, count, names);
    }
    // A copy of the installed files in a folder of its own, with one file
    // changed by `edit`.
    std::string damaged(const std::string& name, void (*edit)(std::string&)) {
        const std::string copy = dir + "/fonts/";
        fs::create_directories(copy);
        for (const char* f : {"simplex.fnt", "symbol.opc"})
            fs::copy_file(fonts + f, copy + f, fs::copy_options::overwrite_existing);
        std::string data = read(copy + name);
        edit(data);
        std::ofstream(copy + name, std::ios::binary) << data;
        return copy;
    }
};

TEST_F(Text, GlyphStrokesFromTheHersheyData) {
    ASSERT_EQ(start(fonts), 0);
    // "H" of the Roman simplex glyphs ("G]KFK[ RYFY[ RKPYP": from -11 to 11,
    // stems at -7 and 7 from -12 to the baseline at 9, the bar at -2): stems
    // at 4 and 18 from 21 down to 0, the bar at 11.
    hrx_draw_text(1000, 1000, "H", 0, 1.0);
    EXPECT_EQ(events(), (Events{"move 1004 1021", "draw 1004 1000", "move 1018 1021",
                                "draw 1018 1000", "move 1004 1011", "draw 1018 1011"}));
}

TEST_F(Text, TurnedTextAndScripts) {
    ASSERT_EQ(start(fonts), 0);
    hrx_draw_text(1000, 1000, "H", 90, 1.0);
    Events turned = events();
    ASSERT_EQ(turned.size(), 6u);
    EXPECT_EQ(turned[0], "move 978 1004"); // trunc(x0 - (21 + 0.5)), y0 + 4
    ASSERT_EQ(start(fonts), 0);
    // A superscript "H" at 3/4 size, 0.6 * 22 = 13 units up, after the
    // first "H" (advance 22).
    hrx_draw_text(1000, 1000, "H[H", 0, 1.0);
    Events lifted = events();
    ASSERT_EQ(lifted.size(), 12u);
    EXPECT_EQ(lifted[6], "move 1025 1029"); // 1000 + 22 + trunc(4 * 0.75 + 0.5), 1000 + 13 + 16
}

TEST_F(Text, Measuring) {
    ASSERT_EQ(start(fonts), 0);
    const struct {
        const char* text;
        int half;
    } cases[] = {
        {"HH", 22},      // 2 x 22 / 2
        {"H\tH", 62},    // a tab is five spaces of 16
        {"H[H]", 19},    // 22 + 16.5, truncated and halved
        {"H[H]]H[", 19}, // stacked scripts count once
        {"H@[", 18},     // an escaped "[" is a character of width 14
        {"\xcbH", 11},   // font code 203 with one font loaded: skipped
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(hrx_text_half_width(c.text, 1.0), c.half) << c.text;
    EXPECT_EQ(hrx_run_picture([] { hrx_draw_text(0, 0, "a\nb", 0, 1.0); }), 1);
}

TEST_F(Text, TitlesAndWidthPrefixes) {
    ASSERT_EQ(start(fonts), 0);
    g_hrx.title_factor[0] = 4; // T = trunc(25 * 4 + 0.5) = 100, G = 60
    EXPECT_EQ(hrx_title_height("one\ntwo"), 440);
    EXPECT_EQ(hrx_title_height(""), 0);
    g_plot.x_origin = 500;
    g_plot.x_length = 2000;
    g_plot.x_label_position = 300;
    hrx_draw_x_label("\xd4H", 1);
    Events e = events();
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.front(), "width 2");
    // Centred: x = 500 + 1000 - half width at the label factor.
    int x = 0, y = 0;
    ASSERT_EQ(sscanf(e[1].c_str(), "move %d %d", &x, &y), 2);
    EXPECT_EQ(y, 300 + int(21 * g_hrx.label_factor[0] + 0.5));
}

TEST_F(Text, DamagedFontFilesEndThePicture) {
    const struct {
        void (*edit)(std::string&);
        const char* what;
    } cases[] = {
        {[](std::string& d) { d.resize(100); }, "truncated table"},
        {[](std::string& d) { d.resize(d.size() - 7); }, "truncated glyphs"},
        {[](std::string& d) { d[2] = char(0xFF), d[3] = char(0x7F); }, "decreasing offsets"},
        {[](std::string& d) {
             // Glyph 0 claims 301 stroke bytes; every later offset follows.
             for (int k = 1; k <= 95; ++k) {
                 int v = (unsigned char)d[2 * k] | ((unsigned char)d[2 * k + 1] << 8);
                 v += 301;
                 d[2 * k] = char(v & 0xFF), d[2 * k + 1] = char(v >> 8);
             }
         },
         "301-byte glyph"},
    };
    for (const auto& c : cases) EXPECT_EQ(start(damaged("simplex.fnt", c.edit)), 1) << c.what;
    EXPECT_EQ(start(dir + "/nowhere/"), 1);
    EXPECT_EQ(start(damaged("symbol.opc", [](std::string& d) { d[64] = 21; })), 1);
    EXPECT_EQ(start(damaged("symbol.opc", [](std::string& d) { d.resize(1000); })), 1);
    // The next picture loads normally.
    EXPECT_EQ(start(fonts), 0);
}

TEST_F(Text, Symbols) {
    ASSERT_EQ(start(fonts), 0);
    hrx_set_symbol(1);
    hrx_draw_symbol(1000, 1000);
    const Events one = events();
    ASSERT_EQ(start(fonts), 0);
    hrx_set_symbol(14);
    hrx_draw_symbol(1000, 1000);
    EXPECT_EQ(events(), one);
    EXPECT_EQ(one.size(), 2u * 4 + 2); // four sides and the centre mark
    EXPECT_EQ(one.back(), "draw 1001 1000");
    EXPECT_EQ(hrx_run_picture([] { hrx_plot_symbol_at(14, 0, 0); }), 1);

    // Filled at symbol size 1 (scale 0.2): every second fill segment.
    ASSERT_EQ(start(fonts), 0);
    hrx_set_symbol(8);
    hrx_draw_symbol(1000, 1000);
    const size_t full = events().size();
    ASSERT_EQ(start(fonts), 0);
    hrx_set_symbol(8);
    hrx_set_symbol_size(1.0);
    hrx_draw_symbol(1000, 1000);
    const size_t thin = events().size();
    EXPECT_LT(thin, full);

    // An outline count of 0 still marks the centre.
    ASSERT_EQ(start(damaged("symbol.opc", [](std::string& d) { d[64] = 0; })), 0);
    hrx_set_symbol(0);
    hrx_draw_symbol(500, 500);
    EXPECT_EQ(events(), (Events{"move 500 500", "draw 501 500"}));

    // Rows with a missing x are skipped.
    ASSERT_EQ(start(fonts), 0);
    double missing;
    const uint64_t bits = 0x7FFFFFFF00000000ULL;
    memcpy(&missing, &bits, 8);
    const double rows[14] = {missing, 1, 1, 0, 1, 2, 0, 1.0, 1.0, 1, 0, 1, 2, 0};
    hrx_draw_symbol_annotations(2, rows);
    EXPECT_EQ(events().size(), 2u * 4 + 2);
}

} // namespace
