// Shapes, arrows and text boxes: the records handed to the host, their
// style from a plotAnnotation, and the commands' refusals.
#include "graph_capture.h"

namespace {

using namespace capture;

// Runs short programs that add shapes, arrows and text boxes, then checks the records that reach
// the capturing host. run() returns the program's error number, with 0 for success, and
// state().annotations holds what the host was given. The tests make several runs in a row and
// still expect one record or none, so they depend on each run starting with empty lists. Inside a
// record, the member a is the plain structure for the host, while starts, ends and texts hold one
// entry per item.
class Annotations : public GraphTest {};

TEST_F(Annotations, ShapeCodesByTextPrefixOrNumber) {
    // A name may run on past the known word, so "rectangles" is accepted, but "rect" is too short
    // and "Ellipse" fails on its capital. Numbers from -1 to 3 reach the host unchanged, and 4
    // gives a different error from a bad name.
    const struct {
        const char* shape;
        int error;
        int kind;
    } cases[] = {
        {"\"rectangles\"", 0, 0},
        {"\"ellipse\"", 0, 1},
        {"\"lines\"", 0, 2},
        {"\"arrow\"", 0, 2},
        {"2", 0, 2},
        {"-1", 0, -1},
        {"3", 0, 3},
        {"4", 176, 0},
        {"\"rect\"", 644, 0},
        {"\"Ellipse\"", 644, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.shape);
        // The four vectors are start x, start y, end x and end y, one row per shape. The second
        // shape therefore starts at (2, 4) and the first one ends at (5, 7).
        EXPECT_EQ(run(std::string("plotAddShape(") + k.shape + ", 1|2, 3|4, 5|6, 7|8);"), k.error)
            << errors();
        // A refused call must leave no record behind, so there is nothing further to compare for
        // that row.
        if (k.error) {
            EXPECT_TRUE(state().annotations.empty());
            continue;
        }
        ASSERT_EQ(state().annotations.size(), 1u);
        const Annotation& a = state().annotations[0];
        EXPECT_EQ(a.a.kind, k.kind);
        EXPECT_EQ(a.a.count, 2);
        ASSERT_EQ(a.starts.size(), 2u);
        EXPECT_EQ(a.starts[1].x, 2);
        EXPECT_EQ(a.starts[1].y, 4);
        EXPECT_EQ(a.ends[0].x, 5);
        EXPECT_EQ(a.ends[0].y, 7);
        // No style given: the receiver's defaults.
        EXPECT_EQ(a.a.lineStyle, -1);
        EXPECT_EQ(a.a.lineWidth, -1.0);
        EXPECT_EQ(a.a.sceneCoordinates, 0);
    }
    // This reads the message of the last run in the loop, so the final row of the table has to
    // stay a refused shape name.
    EXPECT_EQ(texts(ERROR_KIND_ERROR).at(0), "Error: specified shape type invalid\n");
    // With a style structure the invalid code is input 2.
    EXPECT_EQ(run("struct plotAnnotation s; plotAddShape(s, \"rect\", 1, 2, 3, 4);"), 643);
}

TEST_F(Annotations, StyleFromAPlotAnnotation) {
    ASSERT_EQ(run("struct plotAnnotation s; s.opacity = 0.25; s.lineWidth = 1.5; s.lineStyle = 2;"
                  " s.lineColor = \"red\"; s.fillColor = \"#00ff00\"; s.arrowSizes = 3|4;"
                  " s.axes = 1|0; s.alignment = 4; s.text.size = 12; s.text.color = \"blue\";"
                  " plotAddShape(s, \"ellipse\", 1, 2, 3, 4);"),
              0)
        << errors();
    const plotAnnotation& a = state().annotations.at(0).a;
    // The opacity fraction is handed over as a percentage: 0.25 becomes 25.
    EXPECT_EQ(a.opacity, 25);
    // The width loses its fraction although the field is compared as a floating-point number: 1.5
    // arrives as 1.0, where rounding would give 2.
    EXPECT_EQ(a.lineWidth, 1.0);
    EXPECT_EQ(a.lineStyle, 2);
    EXPECT_STREQ(a.lineColor, "red");
    EXPECT_STREQ(a.fillColor, "#00ff00");
    // Two-row members split by position: arrowSizes 3|4 gives start 3 and end 4, and axes 1|0
    // gives x index 1 and y index 0.
    EXPECT_EQ(a.arrowStartSize, 3);
    EXPECT_EQ(a.arrowEndSize, 4);
    EXPECT_EQ(a.xAxisIndex, 1);
    EXPECT_EQ(a.yAxisIndex, 0);
    EXPECT_EQ(a.alignmentKey, 4);
    EXPECT_EQ(a.textStyle.font.size, 12);
    EXPECT_STREQ(a.textStyle.color, "blue");
}

TEST_F(Annotations, ArrowHeads) {
    ASSERT_EQ(run("plotAddArrow(1, 2, 3, 4, 10);"), 0) << errors();
    // A single size sets only the head at the start and leaves the end at 0; two rows, as in 10|12
    // below, set both.
    EXPECT_EQ(state().annotations.at(0).a.arrowStartSize, 10);
    EXPECT_EQ(state().annotations.at(0).a.arrowEndSize, 0);
    EXPECT_EQ(state().annotations.at(0).a.kind, 2);
    ASSERT_EQ(run("plotAddArrow(1, 2, 3, 4, 10|12);"), 0) << errors();
    EXPECT_EQ(state().annotations.at(0).a.arrowStartSize, 10);
    EXPECT_EQ(state().annotations.at(0).a.arrowEndSize, 12);
}

TEST_F(Annotations, TextBoxAnchors) {
    // Vertical runs 0 top, 1 centre, 2 bottom, and horizontal 0 left, 1 centre, 2 right; letter
    // case does not matter. No anchor gives 2 and 2. "top center" also keeps horizontal 2, so
    // "center" beside "top" does not centre the box sideways.
    const struct {
        const char* anchor;
        int vertical, horizontal;
    } cases[] = {
        {", \"Top Left\"", 0, 0},        {", \"CENTER\"", 1, 1},     {", \"bottom right\"", 2, 2},
        {", \"vcenter hcenter\"", 1, 1}, {", \"top center\"", 0, 2}, {"", 2, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.anchor);
        ASSERT_EQ(run(std::string("plotAddTextbox(\"note\", 1, 2") + k.anchor + ");"), 0)
            << errors();
        const Annotation& a = state().annotations.at(0);
        EXPECT_EQ(a.a.kind, 3);
        EXPECT_EQ(a.a.originVerticalPosition, k.vertical);
        EXPECT_EQ(a.a.originHorizontalPosition, k.horizontal);
        EXPECT_EQ(a.texts, (S{"note"}));
        EXPECT_EQ(a.a.xType, 1);
        // A text box is placed by one point, so only starts is filled.
        EXPECT_TRUE(a.ends.empty());
    }
    // A text argument of two columns gives one text per row, its first column.
    ASSERT_EQ(run("t = (\"a\" $~ \"b\") $| (\"c\" $~ \"d\"); plotAddTextbox(t, 1|2, 3|4);"), 0)
        << errors();
    EXPECT_EQ(state().annotations.at(0).texts, (S{"a", "c"}));
    EXPECT_EQ(state().annotations.at(0).starts[1].y, 4);
    ASSERT_EQ(
        run("struct plotAnnotation s; s.text.face = \"Mono\"; plotAddTextbox(s, \"x\", 1, 2);"), 0)
        << errors();
    EXPECT_STREQ(state().annotations.at(0).a.textStyle.font.face, "Mono");
}

TEST_F(Annotations, Refusals) {
    // A null message means that only the error number is checked. Lengths must agree exactly: a
    // single number is not stretched to match a two-row vector, and three texts do not fit two
    // points. When the input count implies a leading style structure, another type there gives
    // 644, even if it is a different structure such as plotControl.
    const struct {
        const char* program;
        int error;
        const char* message;
    } cases[] = {
        {"plotAddShape(0, 1, \"y\", 3, 4);", 709, "in 'plotAddShape': argument 3 of wrong type"},
        {"plotAddShape(0, 1|2, 3, 4, 5);", 36,
         "plotAddShape : all coordinate vectors must have the same number of rows\n"},
        {"plotAddShape(1, 0, 1, 2, 3, 4);", 644,
         "Error: With 6 input parameters, expected first input to be of type 'struct "
         "plotAnnotation'\n"},
        {"plotAddArrow(1|2, 3, 4|5, 6|7, 1);", 36,
         "in 'plotAddArrow': arg 1 is 2x1, arg 2 is 1x1, arg 3 is 2x1"},
        {"plotAddArrow(1, 2, 3, 4, \"h\");", 709, "in 'plotAddArrow': argument 5 of wrong type"},
        {"plotAddTextbox(\"a\" $| \"b\" $| \"c\", 1|2, 3|4);", 36, nullptr},
        {"plotAddTextbox(5, 1, 2);", 71, nullptr},
        {"plotAddTextbox(\"a\", \"x\", 2);", 71, nullptr},
        {"plotAddTextbox(\"a\", 1, 2, 5);", 71, nullptr},
        {"struct plotControl p; plotAddTextbox(p, \"a\", 1, 2);", 644,
         "Error: With 4 input parameters, expected first input to be of type 'struct "
         "plotAnnotation'\n"},
        {"plotAddTextbox(\"a\", 1);", 105, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.program);
        EXPECT_EQ(run(k.program), k.error) << errors();
        if (k.message) {
            EXPECT_EQ(texts(ERROR_KIND_ERROR).at(0), k.message);
        }
        EXPECT_TRUE(state().annotations.empty());
    }
    // A host that made no item is a graph failure, not error 1.
    state().status = 1;
    // The anchor test accepts a call of this same form, so the 463 comes from the host status
    // alone.
    EXPECT_EQ(run("plotAddTextbox(\"a\", 1, 2);"), 463);
}

} // namespace
