// The plotControl conversion as the drawers apply it: colours with their
// fallback, the style cycle, the box rule, truncations, axes, texts and
// legend numbers; and structures of another shape, which must convert
// without reading past a member.
#include "graph_capture.h"

namespace {

using namespace capture;

// Sets members of a plotControl in a short program, draws with it and compares the graph that the
// capturing host received. In a captured graph, g holds the settings of the whole graph, curves
// has one entry per drawn curve, and attributes is the style cycle. Style lists reach both curves
// and attributes, but by different rules, so several tests check the two side by side. Each run
// has to succeed before its graph is read, hence the ASSERT around run(). The last fixture swaps
// in a different plotControl definition and draws through the same conversion.
class Conversion : public GraphTest {};

TEST_F(Conversion, LineAndFillColoursFallBackOnEachOther) {
    const struct {
        const char* line;
        const char* fill;
        const char* want_line;
        const char* want_fill;
    } cases[] = {
        {"\"red\"", "\"\"", "red", "red"},
        {"\"\"", "\"blue\"", "blue", "blue"},
        {"\"red\"", "\"green\"", "red", "green"},
        {"\"\"", "\"\"", "", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.line) + " " + k.fill);
        // The two columns of ones(2,2) make two curves, so a single colour has to serve both of
        // them.
        const std::string program = std::string("struct plotControl p; p.lineColors = ") + k.line +
                                    "; p.fillColors = " + k.fill + "; plotXY(p, 1|2, ones(2,2));";
        ASSERT_EQ(run(program), 0) << errors();
        const Graph& g = only_graph();
        ASSERT_EQ(g.curves.size(), 2u);
        for (const Curve& c : g.curves) {
            EXPECT_STREQ(c.c.lineColor, k.want_line);
            EXPECT_STREQ(c.c.fillColor, k.want_fill);
        }
        // The style cycle takes the colours as they stand.
        ASSERT_EQ(g.attributes.size(), 1u);
        // k.fill is program text with its quotes, so a quote at index 1 means an empty string. For
        // "red" with an empty fill, the curve is filled red while the cycle entry stays empty.
        EXPECT_STREQ(g.attributes[0].fillColor, k.fill[1] == '"' ? "" : k.want_fill);
    }
}

TEST_F(Conversion, TheStyleCycleSpansTheLongestList) {
    ASSERT_EQ(run("struct plotControl p; p.lineWidths = 1|2;"
                  " p.lineColors = \"a\" $| \"b\" $| \"c\" $| \"d\" $| \"e\";"
                  " p.legendTexts = \"one\" $| \"two\"; plotXY(p, 1|2, ones(2,3));"),
              0)
        << errors();
    const Graph& g = only_graph();
    // The five colours set the length, not the three curves or the shorter width and legend lists.
    EXPECT_EQ(g.g.curveAttributeCount, 5);
    ASSERT_EQ(g.attributes.size(), 5u);
    // Widths repeat when they run out: entry 3 takes 3 mod 2 = 1, which is width 2, and entry 4
    // goes back to width 1.
    EXPECT_EQ(g.attributes[3].lineThick, 2);
    EXPECT_EQ(g.attributes[4].lineThick, 1);
    EXPECT_STREQ(g.attributes[3].lineColor, "d");
    // Legend texts do not repeat, since a reused text would label two curves alike; entries past
    // the second are empty.
    EXPECT_STREQ(g.attributes[3].legText, "");
    EXPECT_STREQ(g.curves[2].c.lineColor, "c");
    EXPECT_EQ(g.curves[2].c.lineThick, 1);
    EXPECT_STREQ(g.curves[1].c.legText, "two");
    EXPECT_STREQ(g.curves[2].c.legText, "");
}

TEST_F(Conversion, BoxPlotsTakeTheFirstStyleForEveryBox) {
    ASSERT_EQ(
        run("struct plotControl p; p.lineColors = \"a\" $| \"b\" $| \"c\"; p.lineWidths = 4|5|6;"
            " plotBox(p, 1|2|3, ones(4,3));"),
        0)
        << errors();
    for (const Curve& c : only_graph().curves) {
        EXPECT_STREQ(c.c.lineColor, "a");
        EXPECT_EQ(c.c.lineThick, 4);
    }
    // The cycle still carries all three entries, even though the boxes use only the first.
    EXPECT_EQ(only_graph().attributes.size(), 3u);
}

TEST_F(Conversion, FractionsAreTruncatedPercentages) {
    ASSERT_EQ(run("struct plotControl p; p.fillOpacities = 0.5|0.999; p.legendOpacity = 0.999;"
                  " p.symbols = 2.9|-1.5; plotXY(p, 1|2, ones(2,2));"),
              0)
        << errors();
    const Graph& g = only_graph();
    EXPECT_EQ(g.curves[0].c.fillOpacity, 50);
    // Truncation keeps 0.999 at 99, where rounding would give 100.
    EXPECT_EQ(g.curves[1].c.fillOpacity, 99);
    EXPECT_EQ(g.g.legendOpacity, 99);
    EXPECT_EQ(g.curves[0].c.lineSymbol, 2);
    // Truncation goes toward zero: -1.5 becomes -1, where rounding down would give -2.
    EXPECT_EQ(g.curves[1].c.lineSymbol, -1);
}

TEST_F(Conversion, AxisMembersCountOnlyInTheirShape) {
    ASSERT_EQ(
        run("struct plotControl p; p.xAxis.ticks = 5|2|0.5; p.xAxis.range = 0|10;"
            " p.yAxis.ticks = 5|2; p.yAxis.range = 1|2|3; p.xAxis.title.text = \"X\";"
            " p.xAxis.titleText = \"ignored\"; p.xAxis.labelFormat = \"%.2f\";"
            " p.zAxis.show = 2; p.yRightAxis.grid.color = \"gray\"; p.yRightAxis.grid.width = 1.5;"
            " plotXY(p, 1|2, 3|4);"),
        0)
        << errors();
    const qwtGraph& g = only_graph().g;
    // Three tick numbers are read as major count, minor count and interval, in that order.
    EXPECT_EQ(g.xAxis[0].ticMajor, 5);
    EXPECT_EQ(g.xAxis[0].ticMinor, 2);
    EXPECT_EQ(g.xAxis[0].ticInterval, 0.5);
    EXPECT_EQ(g.xAxis[0].rangeMin, 0);
    EXPECT_EQ(g.xAxis[0].rangeMax, 10);
    // With both members set, title.text is the one used and titleText has no effect.
    EXPECT_STREQ(g.xAxis[0].label.text, "X");
    EXPECT_STREQ(g.xAxis[0].ticLabelFormat, "%.2f");
    // Ticks need three numbers and a range needs two. The y axis was given two and three, so both
    // members are dropped whole instead of being read in part, and the fields stay 0.
    EXPECT_EQ(g.yAxis[0].ticMajor, 0);
    EXPECT_EQ(g.yAxis[0].ticInterval, 0);
    EXPECT_EQ(g.yAxis[0].rangeMax, 0);
    EXPECT_EQ(g.zAxis.showAxis, 2);
    // The right-hand y axis is the second entry of yAxis; the left one is entry 0.
    EXPECT_STREQ(g.yAxis[1].gridLine.color, "gray");
    EXPECT_EQ(g.yAxis[1].gridLine.width, 1.5);
}

TEST_F(Conversion, TextsLegendAndGraphSettings) {
    const std::string long_text(600, 'x');
    ASSERT_EQ(run("struct plotControl p; p.title.text = \"" + long_text +
                  "\"; p.title.size = 14; p.title.face = \"Serif\"; p.title.interpreter = 2;"
                  " p.legend = 1|2|0|1|-1; p.background = \"white\"; p.newWindow = 1;"
                  " p.legendBorder.style = 3; p.applyOnAdd = 1; p.barWidth = 0.25;"
                  " plotXY(p, 1|2, 3|4);"),
              0)
        << errors();
    const qwtGraph& g = only_graph().g;
    // The 600-character title is cut to 511 characters and is still terminated, as it is read here
    // as a C string.
    EXPECT_EQ(std::string(g.title.text), std::string(511, 'x'));
    EXPECT_EQ(g.title.font.size, 14);
    EXPECT_STREQ(g.title.font.face, "Serif");
    EXPECT_EQ(g.title.interpreter, 2);
    // The five legend numbers are taken by position: 1 enables it, 2 is the vertical position, the
    // fourth is the inside flag and the fifth, -1, the orientation.
    EXPECT_EQ(g.legendEnabled, 1);
    EXPECT_EQ(g.legendPositionVertical, 2);
    EXPECT_EQ(g.legendPositionInside, 1);
    EXPECT_EQ(g.legendPositionOrientation, -1);
    EXPECT_STREQ(g.bkgColor, "white");
    EXPECT_EQ(g.newGraphTab, 1);
    EXPECT_EQ(g.legendBorder.style, 3);
    EXPECT_EQ(g.applySettingsOnAdd, 1);
    EXPECT_EQ(only_graph().curves[0].c.barWidth, 0.25);
    // A legend member of fewer than five numbers is not given.
    ASSERT_EQ(run("struct plotControl p; p.legend = 1|2; plotXY(p, 1|2, 3|4);"), 0) << errors();
    // Not even the leading 1 and 2 are taken from the short list.
    EXPECT_EQ(only_graph().g.legendEnabled, 0);
    EXPECT_EQ(only_graph().g.legendPositionVertical, 0);
}

// An empty list has no entry to repeat, so the cycling must not try to pick one; the fields keep
// 0.
TEST_F(Conversion, EmptiedCycledMembersAreNotGiven) {
    ASSERT_EQ(run("struct plotControl p; p.lineWidths = {}; p.symbolSizes = {}; p.legend = {};"
                  " plotXY(p, 1|2, ones(2,2));"),
              0)
        << errors();
    EXPECT_EQ(only_graph().curves[1].c.lineThick, 0);
    EXPECT_EQ(only_graph().curves[1].c.symbolSize, 0);
}

// A plotControl of the user's own making, with members of other types
// and fewer of them than the engine reads.
class UserShapedControl : public GraphTest {
    // Supplies the structure definitions for this fixture's programs, so that plotControl means
    // the one built here.
    std::string definitions() const override {
        std::string members;
        // Types rotate by index: m0 is a string, m1 a scalar, m2 a matrix, m3 a string again, up
        // to m19. A structure and a string array follow as members 20 and 21.
        for (int i = 0; i < 20; ++i)
            members += (i % 3 == 0   ? "string m"
                        : i % 3 == 1 ? "scalar m"
                                     : "matrix m") +
                       std::to_string(i) + "; ";
        return "struct inner { scalar a; }; struct plotControl { " + members +
               "struct inner n20; string array n21; };";
    }
};

TEST_F(UserShapedControl, ConvertsWithoutReadingPastAMember) {
    // Four different drawers convert the same odd structure, with one matrix member emptied as
    // well.
    ASSERT_EQ(run("struct plotControl p; p.m1 = 7; p.m2 = {}; p.m0 = \"red\";"
                  " __plotxy(p, 1|2, ones(2,3)); plotsurface(p, 1~2, 1|2, ones(2,2));"
                  " ploterrorbar(p, 1|2, 3|4, 0|0); plotts(p, 2001, 1, 1|2);"),
              0)
        << errors();
    ASSERT_EQ(graphs().size(), 4u);
    const Graph& g = graphs()[0];
    // Member 0 is a string here, which counts as a list of one colour.
    EXPECT_STREQ(g.curves[2].c.lineColor, "red");
    // Members are found by position, not by name: the scalar m1 stands second, where the line
    // widths are read, and counts as a list of one.
    EXPECT_EQ(g.curves[0].c.lineThick, 7);
    EXPECT_EQ(g.g.legendEnabled, 0);
    EXPECT_STREQ(g.g.title.text, "");
}

} // namespace
