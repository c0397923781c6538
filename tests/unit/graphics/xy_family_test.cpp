// The xy family's drawer through a capture host: curves per column, the
// wiring of x and y, positions, labels, spanning types, and its errors.
#include "graph_capture.h"

namespace {

using namespace capture;

// Each test runs a short program through the interpreter and inspects the one graph record the
// host would have been given, or the error the run ended with. Capture starts afresh with each
// run, so results must be read before the next one, while answers set in state() beforehand stay
// in force during it.
class XyFamily : public GraphTest {};

TEST_F(XyFamily, OneXColumnIsSharedByEveryYColumn) {
    ASSERT_EQ(run("x = seqa(1,1,5); y = x ~ 2*x ~ 3*x; plotXY(x, y);"), 0) << errors();
    const Graph& g = only_graph();
    EXPECT_EQ(g.op, "show");
    EXPECT_EQ(g.g.usePreferences, 1);
    // Fatal on purpose: the loop below indexes curves 0 to 2 and would read past the end of a
    // shorter list.
    ASSERT_EQ(g.curves.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(g.curves[k].c.graphType, 8);
        EXPECT_EQ(g.curves[k].c.groupId, k);
        EXPECT_EQ(g.curves[k].x, (D{1, 2, 3, 4, 5}));
        // Column k of y is (k + 1) times x, so k = 2 expects 3, 6, 9, 12, 15. A drawer that handed
        // every curve the first column would pass only at k = 0.
        const double f = k + 1;
        EXPECT_EQ(g.curves[k].y, (D{f, 2 * f, 3 * f, 4 * f, 5 * f}));
    }
}

TEST_F(XyFamily, OneYColumnIsSharedByEveryXColumn) {
    ASSERT_EQ(run("y = seqa(1,1,5); x = y ~ 10*y ~ 100*y; plotScatter(x, y);"), 0) << errors();
    const Graph& g = only_graph();
    ASSERT_EQ(g.curves.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(g.curves[k].c.graphType, 13);
        EXPECT_EQ(g.curves[k].y, (D{1, 2, 3, 4, 5}));
        // Row 1 of y is 2, so the three curves have 20 to the pattern 2, 20, 200 there.
        EXPECT_EQ(g.curves[k].x[1], 2 * std::pow(10.0, k));
        EXPECT_EQ(g.curves[k].c.groupId, k);
    }
}

TEST_F(XyFamily, RefusesIncompatibleDimensionsAndWrongArguments) {
    const struct {
        const char* program;
        // The number run() must return for the program.
        int error;
    } cases[] = {
        {"plotXY(ones(5,2), ones(5,3));", 520},
        {"plotXY(ones(4,1), ones(5,1));", 520},
        {"plotXY(miss(0,0), 1);", 674},
        {"plotXY(1, exp(800));", 674},
        {"struct plotAnnotation a; __plotxy(a, 1, 2);", 508},
        {"__plotxy(1, 1, 2);", 644},
        {"plothistf(\"a\", 1);", 644},
        {"struct plotControl p; plothistf(p, \"a\", 1);", 643},
        {"struct plotControl p; plotXY(p, 1, \"b\");", 643},
        {"plotXY(1);", 105},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.program);
        EXPECT_EQ(run(k.program), k.error) << errors();
        // A refused call must fail before anything reaches the host, not merely report an error
        // afterwards.
        EXPECT_TRUE(graphs().empty());
    }
    // A missing value among several is passed on as it is.
    ASSERT_EQ(run("plotXY(1|2, 3|miss(0,0));"), 0) << errors();
    // NaN compares unequal even to itself, so the element is tested with isnan instead of
    // comparing the whole column.
    EXPECT_TRUE(std::isnan(only_graph().curves[0].y[1]));
}

TEST_F(XyFamily, BarsGetPositionsInTheirPlainFormOnly) {
    // A scalar x of 1 against four rows becomes the positions 1 to 4, the same for both curves.
    ASSERT_EQ(run("plotBar(1, ones(4,2));"), 0) << errors();
    ASSERT_EQ(only_graph().curves.size(), 2u);
    for (const Curve& c : only_graph().curves) EXPECT_EQ(c.x, (D{1, 2, 3, 4}));
    // The add form does no such numbering: the scalar stays in the first row and the remaining
    // rows are zero.
    ASSERT_EQ(run("plotaddbar(1, ones(4,2));"), 0) << errors();
    EXPECT_EQ(only_graph().op, "add");
    for (const Curve& c : only_graph().curves) EXPECT_EQ(c.x, (D{1, 0, 0, 0}));
    // One x column with three y columns is not shared here as it is for plotXY. Only the first
    // curve takes 5 to 8; the other two fall back to row numbers.
    ASSERT_EQ(run("plotBar(seqa(5,1,4), ones(4,3));"), 0) << errors();
    const Graph& g = only_graph();
    EXPECT_EQ(g.curves[0].x, (D{5, 6, 7, 8}));
    EXPECT_EQ(g.curves[1].x, (D{1, 2, 3, 4}));
    EXPECT_EQ(g.curves[2].x, (D{1, 2, 3, 4}));
}

TEST_F(XyFamily, HorizontalBarsSwapTheRoles) {
    // Labels come first in the call but end up on y, and the values given second become x, so the
    // label flag must be set for y alone.
    ASSERT_EQ(run("plotbarh(\"a\" $| \"b\" $| \"c\" $| \"d\", seqa(1,1,4));"), 0) << errors();
    const Curve& c = only_graph().curves[0];
    EXPECT_EQ(c.c.graphType, 26);
    EXPECT_EQ(c.x, (D{1, 2, 3, 4}));
    EXPECT_EQ(c.c.useStringLabelsY, 1);
    EXPECT_EQ(c.c.useStringLabelsX, 0);
    EXPECT_EQ(c.y_labels, (S{"a", "b", "c", "d"}));
}

TEST_F(XyFamily, BoxGroupsGiveOneValuePerCurve) {
    // Three x values match three y columns, one each: curve k gets the single position 7 + k
    // beside its ten observations. All the curves stay in group 0, where plotXY numbers its
    // groups.
    ASSERT_EQ(run("plotBox(7|8|9, ones(10,3));"), 0) << errors();
    const Graph& g = only_graph();
    ASSERT_EQ(g.curves.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(g.curves[k].c.graphType, 2);
        EXPECT_EQ(g.curves[k].c.groupId, 0);
        EXPECT_EQ(g.curves[k].x, (D{7.0 + k}));
        EXPECT_EQ(g.curves[k].y.size(), 10u);
    }
}

TEST_F(XyFamily, FrequencyHistogramNumbersOneElementCategories) {
    // The frequencies land in x and the categories in y. A single 0 for six frequencies stands for
    // no categories, so they are numbered 1 to 6.
    ASSERT_EQ(run("plothistf(seqa(10,10,6), 0);"), 0) << errors();
    const Curve& c = only_graph().curves[0];
    EXPECT_EQ(c.c.graphType, 12);
    EXPECT_EQ(c.x, (D{10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(c.y, (D{1, 2, 3, 4, 5, 6}));
}

TEST_F(XyFamily, SpanningTypesMoveOneArgumentToZ) {
    // The vertical bar keeps its first argument as x and carries the second in z, leaving y with
    // zero length and a null pointer.
    ASSERT_EQ(run("plotAddVBar(1|2, 3|4);"), 0) << errors();
    const Curve& v = only_graph().curves[0];
    EXPECT_EQ(v.c.graphType, 27);
    EXPECT_EQ(v.x, (D{1, 2}));
    EXPECT_EQ(v.z, (D{3, 4}));
    EXPECT_EQ(v.c.yLength, 0u);
    EXPECT_EQ(v.c.yData, nullptr);
    // The horizontal bar mirrors this: the first argument goes to z, the second stays in y, and x
    // is the empty one.
    ASSERT_EQ(run("plotAddHBar(1|2, 3|4);"), 0) << errors();
    const Curve& h = only_graph().curves[0];
    EXPECT_EQ(h.c.graphType, 28);
    EXPECT_EQ(h.z, (D{1, 2}));
    EXPECT_EQ(h.y, (D{3, 4}));
    EXPECT_EQ(h.c.xLength, 0u);
    // Lines follow the same split with scalars: for (5, 6) the vertical line has 6 in z and the
    // horizontal one 5.
    ASSERT_EQ(run("plotAddVLine(5, 6);"), 0) << errors();
    EXPECT_EQ(only_graph().curves[0].c.graphType, 29);
    EXPECT_EQ(only_graph().curves[0].z, (D{6}));
    ASSERT_EQ(run("plotAddHLine(5, 6);"), 0) << errors();
    EXPECT_EQ(only_graph().curves[0].c.graphType, 30);
    EXPECT_EQ(only_graph().curves[0].z, (D{5}));
}

TEST_F(XyFamily, ASingleLabelServesEveryRow) {
    ASSERT_EQ(run("plotBar(\"q\", ones(3,1));"), 0) << errors();
    const Curve& c = only_graph().curves[0];
    EXPECT_EQ(c.c.useStringLabelsX, 1);
    // The length is the row count of y, not the one label supplied, so the label array must hold
    // three entries.
    EXPECT_EQ(c.c.xLength, 3u);
    EXPECT_EQ(c.x_labels, (S{"q", "q", "q"}));
}

TEST_F(XyFamily, StringArrayLabelsOfSeveralColumnsGoColumnByColumn) {
    // The array has rows a, b and c, d. Reading it by rows would give the first curve a, b; going
    // down the column gives a, c.
    ASSERT_EQ(run("s = (\"a\" $~ \"b\") $| (\"c\" $~ \"d\"); plotXY(s, ones(2,2));"), 0)
        << errors();
    const Graph& g = only_graph();
    ASSERT_EQ(g.curves.size(), 2u);
    // x has one column of labels for the curves; its first column goes down.
    EXPECT_EQ(g.curves[0].x_labels, (S{"a", "c"}));
}

TEST_F(XyFamily, AddFormsWithAPlotControlAskForTheSimilarCount) {
    // The host's answer to the similar count query, set before the run that asks for it.
    state().similar = 2;
    ASSERT_EQ(run("struct plotControl p; plotaddxy(p, 1|2, 3|4);"), 0) << errors();
    EXPECT_EQ(state().calls, (S{"similar"}));
    // Passing a plotControl turns preferences off; the plain call in the first test has this flag
    // at 1.
    EXPECT_EQ(only_graph().g.usePreferences, 0);
    // A negative answer ends the run with its positive number, and the graph is never handed over.
    state().similar = -723;
    EXPECT_EQ(run("struct plotControl p; plotaddxy(p, 1|2, 3|4);"), 723);
    EXPECT_TRUE(graphs().empty());
    // Without a plotControl the host is not asked.
    ASSERT_EQ(run("plotaddxy(1|2, 3|4);"), 0);
    EXPECT_TRUE(state().calls.empty());
}

// A graph the host could make nothing of (status 1) is a warning: the
// program goes on.
TEST_F(XyFamily, HostStatusesBecomeWarningsOrErrors) {
    const struct {
        int status;
        int error;
        // How many warnings the run must leave. Statuses -726 and -721 only warn, while -723 and
        // -724 stop the program with 723 and 724.
        int warnings;
    } cases[] = {{0, 0, 0}, {-726, 0, 1}, {-721, 0, 1}, {-723, 723, 0}, {-724, 724, 0}, {1, 0, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.status);
        state().status = k.status;
        EXPECT_EQ(run("plotXY(1|2, 3|4); print \"on\";"), k.error);
        // The print after the plot shows whether execution continued: its text appears after a
        // warning and is absent after an error.
        EXPECT_EQ(t_out, k.error ? "" : "on\n");
        EXPECT_EQ(int(texts(ERROR_KIND_WARNING).size()), k.warnings);
    }
}

TEST_F(XyFamily, WithoutAHostTableEveryOperationAnswersTheStubStatus) {
    // With no table installed, 726 is an error that ends the run, unlike a host status of -726
    // from plotXY, which only warns.
    graph_host_install(nullptr);
    EXPECT_EQ(run("__plotxy(1|2, 3|4);"), 726);
    EXPECT_EQ(run("plotCloseAll();"), 726);
    EXPECT_EQ(run("plotaddtextbox(\"a\", 1, 2);"), 726);
    // Puts the capture table back; the same __plotxy call then succeeds, so the failure came from
    // the absent table and does not linger.
    install();
    EXPECT_EQ(run("__plotxy(1|2, 3|4);"), 0);
}

} // namespace
