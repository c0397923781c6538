// The drawers other than the xy family: histograms, time series, areas and
// bands, error bars, polar curves, surfaces and contours; expected values
// worked out by hand from the binning, date and geometry rules.
#include "graph_capture.h"
#include "graphics/plot_ts.h"

namespace {

using namespace capture;

// Adds nothing to GraphTest; the name only groups the tests. DateSequence below does without the
// fixture, since it calls date_sequence directly and needs no workspace.
class Drawers : public GraphTest {};

// The data 1, 2, 3, 4 in three bins gives limits 1, 2, 3, 4. A value on an inner limit belongs to
// the bin below it, and the smallest value is kept in the first bin, so 1 and 2 share bin one and
// the counts are 2, 1, 1. With explicit limits from 0 to 4 in two bins, 2 again falls low and the
// counts are 2, 2.
TEST_F(Drawers, HistogramsBinCountsAndCentres) {
    const struct {
        const char* program;
        // centres has one entry more than counts: the centre of a further bin past the last limit.
        // One bin over 1 to 4 is 3 wide, so its centre is 2.5 and the extra entry is 5.5.
        D centres, counts;
    } cases[] = {
        {"plothist(seqa(1,1,4), 3);", {1.5, 2.5, 3.5, 4.5}, {2, 1, 1}},
        {"plothist(seqa(1,1,4), 1);", {2.5, 5.5}, {4}},
        {"plothist(seqa(1,1,4), 0|2|4);", {1, 3, 5}, {2, 2}},
        // Only the first and last limit are read.
        {"plothist(seqa(1,1,4), 0|100|4);", {1, 3, 5}, {2, 2}},
        // Missing values fall into no bin and do not start the range.
        {"plothist(miss(0,0)|1|2|3|4, 3);", {1.5, 2.5, 3.5, 4.5}, {2, 1, 1}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.program);
        ASSERT_EQ(run(k.program), 0) << errors();
        // c refers into the captured state, which the next run() clears, so it must not be used
        // after the loop moves on.
        const Curve& c = only_graph().curves[0];
        EXPECT_EQ(c.c.graphType, 11);
        EXPECT_EQ(c.x, k.centres);
        EXPECT_EQ(c.y, k.counts);
    }
    // The p form is told from plothist by its graph type alone here; its heights are not compared.
    ASSERT_EQ(run("plothistp(seqa(1,1,4), 3);"), 0);
    EXPECT_EQ(only_graph().curves[0].c.graphType, 10);
    // The add form has to reach the host through add_curves instead of show_graph, which the
    // capture records as "add".
    ASSERT_EQ(run("plotaddhist(seqa(1,1,4), 3);"), 0);
    EXPECT_EQ(only_graph().op, "add");
}

TEST_F(Drawers, HistogramsRefuseBadBinsAndData) {
    // A bin count of zero, a negative one and a missing one share error 659. Data with no value
    // left gives 674, whether the bins come as a count or as limits.
    const struct {
        const char* program;
        int error;
    } cases[] = {
        {"plothist(ones(4,2), 3);", 167},
        {"plothist(seqa(1,1,4), ones(2,2));", 643},
        {"plothist(seqa(1,1,4), 0);", 659},
        {"plothist(seqa(1,1,4), -2);", 659},
        {"plothist(seqa(1,1,4), miss(0,0));", 659},
        {"plothist(miss(0,0), 3);", 674},
        {"plothist(miss(0,0)|miss(0,0), 0|1);", 674},
        {"plothist(\"a\", 3);", 644},
        {"plothist(1, 2, 3);", 644},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.program);
        EXPECT_EQ(run(k.program), k.error) << errors();
        // A refusal must come before the host is called. run() empties the captures first, so a
        // graph found here would belong to this very program.
        EXPECT_TRUE(graphs().empty());
    }
}

// Dates are decimal numbers of fourteen digits: year, month, day, hour, minute, second. The first
// date keeps what the start gave and is filled with zeros, but a bare year gets month 01. Later
// dates carry year and month only: 20010131 stepped by one month is followed by 20010200000000.
// Months carry into the year: 200111 plus 3 is month 14, hence 20020200000000.
TEST(DateSequence, StepsByMonths) {
    const struct {
        double start;
        uint64_t n;
        int32_t step;
        // Zero means success. The start 100 gives 1, a count of zero gives 2 and a step of zero
        // gives 3.
        int result;
        D dates;
    } cases[] = {
        {20010131, 3, 1, 0, {20010131000000, 20010200000000, 20010300000000}},
        {200111, 3, 3, 0, {20011100000000, 20020200000000, 20020500000000}},
        {2001, 2, 1, 0, {20010100000000, 20010200000000}},
        {20011231235959, 2, 12, 0, {20011231235959, 20021200000000}},
        {200105, 1, 1, 0, {20010500000000}},
        {100, 2, 1, 1, {-1, -1}},
        {200105, 0, 1, 2, {}},
        {200105, 2, 0, 3, {-1, -1}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.start);
        // The -1 filling shows whether a refused call wrote anything: the rows with results 1 and
        // 3 expect it back untouched.
        D out(k.n, -1);
        // The call has to come before the comparison of out, which it fills through the raw
        // pointer; out must hold at least n elements.
        EXPECT_EQ(date_sequence(out.data(), k.n, k.step, k.start), k.result);
        EXPECT_EQ(out, k.dates);
    }
}

TEST_F(Drawers, TimeSeriesFromAStartDate) {
    // The second argument is the number of observations a year, so 4 means a step of 12 / 4 = 3
    // months: January, April, July, October, then January of the next year.
    ASSERT_EQ(run("plotts(200101, 4, seqa(1,1,8));"), 0) << errors();
    const Graph& g = only_graph();
    const Curve& c = g.curves[0];
    EXPECT_EQ(c.c.graphType, 20);
    // The unit number follows the frequency: quarterly data expects 3 here, yearly data expects 1
    // further down, and milliseconds expect 9 in the next test.
    EXPECT_EQ(c.c.tsTimeUnit, 3);
    EXPECT_EQ(c.x, (D{20010100000000, 20010400000000, 20010700000000, 20011000000000,
                      20020100000000, 20020400000000, 20020700000000, 20021000000000}));
    EXPECT_EQ(c.y, (D{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_STREQ(g.g.xAxis[0].ticLabelFormat, "YYYY-QQ");
    // No curve uses the second x axis, so it gets no default format.
    EXPECT_STREQ(g.g.xAxis[1].ticLabelFormat, "");
    // A format of the plotControl's own is kept.
    ASSERT_EQ(run("struct plotControl p; p.xAxis.labelFormat = \"YYYY\"; plotts(p, 2001, 1, 1|2);"),
              0)
        << errors();
    EXPECT_STREQ(only_graph().g.xAxis[0].ticLabelFormat, "YYYY");
    EXPECT_EQ(only_graph().curves[0].c.tsTimeUnit, 1);
    // One observation a year steps by twelve months, and the bare year 2001 starts in January.
    EXPECT_EQ(only_graph().curves[0].x, (D{20010100000000, 20020100000000}));
}

TEST_F(Drawers, TimeSeriesFromADateColumn) {
    // The unit name is matched without regard to case. Milliseconds are accepted by plottshf;
    // plotts refuses them in TimeSeriesRefusals.
    ASSERT_EQ(run("plottshf(20200101120000|20200101120001, \"Milliseconds\", 1|2);"), 0)
        << errors();
    const Graph& g = only_graph();
    EXPECT_EQ(g.curves[0].c.graphType, 24);
    EXPECT_EQ(g.curves[0].c.tsTimeUnit, 9);
    EXPECT_STREQ(g.g.xAxis[0].ticLabelFormat, "HH:MI:SS.zzz");
    // The date 3 occurs twice and is accepted: the order check turns away a falling date such as
    // 1|3|2, not an equal one.
    ASSERT_EQ(run("plotts(1|3|3|5, \"days\", ones(4,2));"), 0) << errors();
    EXPECT_EQ(only_graph().curves.size(), 2u);
    // groupId counts the y columns from 0, so the second of the two columns has 1.
    EXPECT_EQ(only_graph().curves[1].c.groupId, 1);
    EXPECT_STREQ(only_graph().g.xAxis[0].ticLabelFormat, "MO-DD");
    // Curves on both x axes: each axis gets the default once.
    ASSERT_EQ(run("struct plotControl p; p.whichXAxis = 0|0|1; plotts(p, 2001, 12, ones(3,3));"), 0)
        << errors();
    // whichXAxis 0|0|1 puts the first two columns on the first axis and the third on the second,
    // so both axes are in use and both need the monthly format.
    EXPECT_STREQ(only_graph().g.xAxis[0].ticLabelFormat, "YYYY-MO");
    EXPECT_STREQ(only_graph().g.xAxis[1].ticLabelFormat, "YYYY-MO");
}

TEST_F(Drawers, TimeSeriesFirstLabelledDateInFullForm) {
    // A first label of another digit count than the dates is made a full
    // date number; one of the same count is kept.
    ASSERT_EQ(run("struct plotControl p; p.xAxis.firstLabeled = 2001;"
                  " plotts(p, 20010101000000|20010201000000, \"days\", 1|2);"),
              0)
        << errors();
    // 2001 has four digits against the fourteen of the dates, so it is widened to January 2001 in
    // the same form. Without that the label would lie far below the range of the axis.
    EXPECT_EQ(only_graph().g.xAxis[0].firstLabeled, 20010100000000);
    ASSERT_EQ(run("struct plotControl p; p.xAxis.firstLabeled = 20010115000000;"
                  " plotts(p, 20010101000000|20010201000000, \"days\", 1|2);"),
              0)
        << errors();
    // Both have fourteen digits, so the value stays although it equals neither of the two dates.
    EXPECT_EQ(only_graph().g.xAxis[0].firstLabeled, 20010115000000);
    // High-frequency series keep it as it is.
    ASSERT_EQ(run("struct plotControl p; p.xAxis.firstLabeled = 2001;"
                  " plottshf(p, 20010101000000|20010201000000, \"days\", 1|2);"),
              0)
        << errors();
    EXPECT_EQ(only_graph().g.xAxis[0].firstLabeled, 2001);
}

TEST_F(Drawers, TimeSeriesRefusals) {
    // A leading plotControl shifts the arguments and with them the error numbers: the bad start
    // date 50 gives 644 without one and 643 with one, the string y gives 642 and 658. The last row
    // expects success: three months from December 9999 run past that year without an error.
    const struct {
        const char* program;
        int error;
        // A null message means that only the number is compared.
        const char* message;
    } cases[] = {
        {"plotts(20200101|20200102, \"milliseconds\", 1|2);", 117, nullptr},
        {"plotts(1|3|2, \"days\", ones(3,1));", 117,
         "plotTS : date vector must be sorted and increasing"},
        {"plotts(50, 12, ones(3,1));", 644, nullptr},
        {"struct plotControl p; plotts(p, 50, 12, ones(3,1));", 643, nullptr},
        {"plotts(2001, 6, ones(3,1));", 117,
         "plotTS : Invalid frequency: 6. Valid options are monthly [12], quarterly [4], or yearly "
         "[1]"},
        {"plotts(2001, 1|4, ones(3,1));", 41, nullptr},
        {"plotts(2001, \"weeks\", ones(3,1));", 117, nullptr},
        {"plotts(ones(3,2), \"days\", ones(3,1));", 520,
         "plotTS : x must only have 1 column, has 2"},
        {"plotts(seqa(1,1,4), \"days\", ones(3,1));", 520, "plotTS : x must have same rows as y"},
        {"plotts(2001, 12, \"y\");", 642, nullptr},
        {"struct plotControl p; plotts(p, 2001, 12, \"y\");", 658, nullptr},
        {"plotts(2001, ones(3,1));", 105, nullptr},
        {"plotts(99991201, 12, ones(3,1));", 0, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.program);
        EXPECT_EQ(run(k.program), k.error) << errors();
        if (k.message) {
            // at(0) throws when no error text was captured, which gtest reports as a failed test;
            // indexing with [0] would be undefined there.
            EXPECT_EQ(texts(ERROR_KIND_ERROR).at(0), k.message);
        }
    }
}

TEST_F(Drawers, AreasStackAboveTheBase) {
    const struct {
        const char* program;
        // The lower boundary of an area travels in the curve's y and the upper one in its z. With
        // base 10 and columns of 1 and 2 the first area runs from 10 to 11 and the second from 11
        // to 13: each starts where the one before it ends.
        D low0, high0, low1, high1;
    } cases[] = {
        {"plotarea(seqa(1,1,3), ones(3,1) ~ 2*ones(3,1), 10);",
         {10, 10, 10},
         {11, 11, 11},
         {11, 11, 11},
         {13, 13, 13}},
        {"plotarea(seqa(1,1,3), ones(3,1) ~ 2*ones(3,1));",
         {0, 0, 0},
         {1, 1, 1},
         {1, 1, 1},
         {3, 3, 3}},
        // With a plotControl, two data arguments read no base.
        {"struct plotControl p; plotarea(p, seqa(1,1,3), ones(3,1) ~ 2*ones(3,1));",
         {0, 0, 0},
         {1, 1, 1},
         {1, 1, 1},
         {3, 3, 3}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.program);
        ASSERT_EQ(run(k.program), 0) << errors();
        const Graph& g = only_graph();
        // This has to be an ASSERT, because the checks below index curves[1].
        ASSERT_EQ(g.curves.size(), 2u);
        EXPECT_EQ(g.curves[0].c.graphType, 21);
        EXPECT_EQ(g.curves[0].x, (D{1, 2, 3}));
        EXPECT_EQ(g.curves[0].y, k.low0);
        EXPECT_EQ(g.curves[0].z, k.high0);
        EXPECT_EQ(g.curves[1].y, k.low1);
        EXPECT_EQ(g.curves[1].z, k.high1);
    }
}

TEST_F(Drawers, BandsTakeBothBoundaries) {
    // Column i of the lower matrix is paired with column i of the upper one and nothing is
    // stacked: the second band starts again at 0 although the first lies between 1 and 2.
    ASSERT_EQ(run("plotxyfill(seqa(1,1,3), ones(3,1) ~ zeros(3,1), 2*ones(3,1) ~ seqa(1,1,3));"), 0)
        << errors();
    const Graph& g = only_graph();
    ASSERT_EQ(g.curves.size(), 2u);
    EXPECT_EQ(g.curves[1].x, (D{1, 2, 3}));
    EXPECT_EQ(g.curves[0].y, (D{1, 1, 1}));
    EXPECT_EQ(g.curves[0].z, (D{2, 2, 2}));
    EXPECT_EQ(g.curves[1].y, (D{0, 0, 0}));
    EXPECT_EQ(g.curves[1].z, (D{1, 2, 3}));
    EXPECT_EQ(g.curves[1].c.groupId, 1);
}

TEST_F(Drawers, AreaAndBandRefusals) {
    // Both commands report under the name plotArea. Some of the texts end in a newline and some do
    // not, and the comparison is exact, so the endings are part of what is tested.
    const struct {
        const char* program;
        int error;
        const char* message;
    } cases[] = {
        {"plotxyfill(ones(4,1), ones(4,2), ones(4,3));", 36,
         "Error in 'plotArea': 3 columns in 'y_top', but 2 columns in 'y_bottom'"},
        {"plotxyfill(ones(4,2), ones(4,2), ones(4,2));", 709,
         "Error in 'plotArea': 'x' values must be Nx1 column vector\n"},
        {"plotxyfill(ones(3,1), ones(4,2), ones(4,2));", 36,
         "Error in 'plotArea': 3 rows in 'x', but 4 rows in 'y_top' and 4 rows in 'y_bottom'"},
        {"plotxyfill(1, 2, 3, 4);", 644, nullptr},
        {"struct plotAnnotation a; plotxyfill(a, 2, 3, 4);", 508, nullptr},
        {"plotxyfill(1, \"b\", 3);", 643,
         "Error in 'plotArea': 'y_bottom' must be Nx1 column vector\n"},
        {"plotarea(ones(3,2), ones(3,2));", 709,
         "Error in 'plotArea': 'x' values must be Nx1 column vector\n"},
        {"plotarea(ones(2,1), ones(3,2));", 36,
         "Error in 'plotArea': 'x' input as 2 rows and 'y' has 3 rows"},
        {"plotarea(ones(3,1), ones(3,2), \"a\");", 642, nullptr},
        {"struct plotControl p; plotarea(p, ones(3,1), ones(3,2), \"a\");", 658, nullptr},
        {"plotarea(1, 2, 3, 4);", 644, nullptr},
        {"plotarea(ones(3,1), \"y\");", 643, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.program);
        EXPECT_EQ(run(k.program), k.error) << errors();
        if (k.message) {
            EXPECT_EQ(texts(ERROR_KIND_ERROR).at(0), k.message);
        }
        // Shapes and types have to be checked before a record is shown; nothing may reach the host
        // for a refused call.
        EXPECT_TRUE(graphs().empty());
    }
}

TEST_F(Drawers, ErrorBarsSymmetricAndTwoSided) {
    ASSERT_EQ(run("x = seqa(1,1,5); plotErrorBar(x, x ~ 2*x, 0.1*ones(5,1) ~ 0.2*ones(5,1));"), 0)
        << errors();
    const Graph& g = only_graph();
    ASSERT_EQ(g.curves.size(), 2u);
    EXPECT_EQ(g.curves[0].c.graphType, 22);
    EXPECT_EQ(g.curves[1].x, (D{1, 2, 3, 4, 5}));
    EXPECT_EQ(g.curves[1].y, (D{2, 4, 6, 8, 10}));
    // The third argument is carried in z, one error column for each y column, so the second curve
    // gets 0.2 throughout.
    EXPECT_EQ(g.curves[1].z, D(5, 0.2));
    EXPECT_EQ(g.curves[1].c.groupId, 1);
    // An empty v marks symmetric bars; it is filled when a fourth argument gives the other side.
    EXPECT_TRUE(g.curves[0].v.empty());
    ASSERT_EQ(run("x = seqa(1,1,5); ploterrorbar(x, x, zeros(5,1), ones(5,1));"), 0) << errors();
    // Zero is a valid error length, while the negative -0.5 below is refused with 104.
    EXPECT_EQ(only_graph().curves[0].z, D(5, 0));
    EXPECT_EQ(only_graph().curves[0].v, D(5, 1));
    // The plotControl does not count as data: the three arguments after it make symmetric bars, so
    // v must stay empty.
    ASSERT_EQ(run("struct plotControl p; plotadderrorbar(p, 1|2, 3|4, 0|1);"), 0) << errors();
    EXPECT_EQ(only_graph().op, "add");
    EXPECT_TRUE(only_graph().curves[0].v.empty());
    // Nothing is expanded to fit: a scalar fourth argument beside columns of two rows is refused,
    // as are two error columns for one y column. Both give the size error 520.
    const struct {
        const char* program;
        int error;
    } cases[] = {
        {"ploterrorbar(1|2, 3|4, 0|-0.5);", 104}, {"ploterrorbar(1|2, 3|4, ones(2,2));", 520},
        {"ploterrorbar(1|2, 3|4, 1|1, 1);", 520}, {"ploterrorbar(1|2|3, 3|4, 1|1);", 520},
        {"ploterrorbar(1, 2, 3, 4, 5);", 644},    {"ploterrorbar(1, \"y\", 3);", 643},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.program);
        EXPECT_EQ(run(k.program), k.error) << errors();
    }
}

TEST_F(Drawers, PolarAnglesInDegreesAndRadiiPositive) {
    // The radius comes first and the angle, in radians, second. The curve holds them the other way
    // round, angle in x and radius in y. A radius of -1 at angle 0 is the same point as radius 1
    // at 180 degrees.
    ASSERT_EQ(run("plotpolar(1|-1, 0|0);"), 0) << errors();
    const Curve& c = only_graph().curves[0];
    EXPECT_EQ(c.c.graphType, 6);
    EXPECT_EQ(c.x, (D{0, 180}));
    EXPECT_EQ(c.y, (D{1, 1}));
    ASSERT_EQ(run("plotpolar(1|1, pi/2|7);"), 0) << errors();
    // The conversion multiplies by a rounded constant, so the result is compared with a tolerance.
    EXPECT_NEAR(only_graph().curves[0].x[0], 90, 1e-12);
    // No reduction modulo 360.
    EXPECT_NEAR(only_graph().curves[0].x[1], 401.0704565915762, 1e-9);
    ASSERT_EQ(run("plotaddpolar(ones(10,3), seqa(0,0.1,10));"), 0) << errors();
    ASSERT_EQ(only_graph().curves.size(), 3u);
    // A single angle column serves all three radius columns. Two radius columns against three
    // angle columns, just below, match neither way and are refused.
    EXPECT_EQ(only_graph().curves[2].x, only_graph().curves[0].x);
    EXPECT_EQ(only_graph().curves[2].c.groupId, 2);
    EXPECT_EQ(run("plotpolar(ones(10,2), ones(10,3));"), 520);
    // Every radius row needs its angle.
    EXPECT_EQ(run("plotpolar(ones(10,1), ones(9,1));"), 520);
    EXPECT_EQ(run("plotpolar(\"r\", 1);"), 644);
    EXPECT_EQ(run("plotpolar(1, \"t\");"), 643);
}

TEST_F(Drawers, SurfacesCarryTheGridAndItsRanges) {
    // x must be a row vector and y a column, so that z has a row for each y and a column for each
    // x: 3 by 4 here. The first two refusals below turn x or y the wrong way.
    ASSERT_EQ(run("z = reshape(seqa(1,1,12), 3, 4); plotSurface(seqa(1,1,4)', seqa(1,1,3), z);"), 0)
        << errors();
    const Graph& g = only_graph();
    const Curve& c = g.curves[0];
    EXPECT_EQ(c.c.graphType, 7);
    EXPECT_EQ(c.c.xLength, 4u);
    EXPECT_EQ(c.c.yLength, 3u);
    EXPECT_EQ(c.c.zLength, 12u);
    EXPECT_EQ(c.x, (D{1, 4}));
    EXPECT_EQ(c.y, (D{1, 3}));
    // Tells the storage order. z goes row by row, so element 4 is the first of the second row, 5;
    // stored by columns it would be 6.
    EXPECT_EQ(c.z[4], 5);
    EXPECT_EQ(g.g.xAxis[0].rangeMin, 1);
    EXPECT_EQ(g.g.xAxis[0].rangeMax, 4);
    EXPECT_EQ(g.g.yAxis[0].rangeMin, 1);
    EXPECT_EQ(g.g.yAxis[0].rangeMax, 3);
    EXPECT_EQ(g.g.zAxis.rangeMin, 1);
    EXPECT_EQ(g.g.zAxis.rangeMax, 12);
    // The repeated 2 in x is accepted, so neighbouring coordinates may be equal; only a step down,
    // as in 1~3~2~4 below, is refused.
    ASSERT_EQ(run("plotContour(1~2~2~3, 1|2, ones(2,4));"), 0) << errors();
    EXPECT_EQ(only_graph().curves[0].c.graphType, 3);
    ASSERT_EQ(run("plotSurface(1~2, 1|2, miss(zeros(2,2),0));"), 0) << errors();
    // All values of z are missing, so none narrows the range and it keeps the inverted limits of
    // an empty search. A host has to expect a minimum above the maximum here.
    EXPECT_EQ(only_graph().g.zAxis.rangeMin, INFINITY);
    EXPECT_EQ(only_graph().g.zAxis.rangeMax, -INFINITY);
    const struct {
        const char* program;
        int error;
        const char* message;
    } cases[] = {
        {"plotSurface(seqa(1,1,4), seqa(1,1,3), ones(3,4));", 36, nullptr},
        {"plotSurface(seqa(1,1,4)', seqa(1,1,3)', ones(3,4));", 36, nullptr},
        {"plotSurface(1~3~2~4, seqa(1,1,3), ones(3,4));", 709,
         "Error in input, 'x', values must be in increasing order\n"},
        {"plotSurface(1~2~3~4, 3|2|1, ones(3,4));", 709,
         "Error in input, 'y', values must be in increasing order\n"},
        {"plotSurface(1, 1, \"z\");", 642, nullptr},
        {"plotSurface(1, \"y\", 1);", 643, nullptr},
        {"plotSurface(\"x\", 1, 1);", 644, nullptr},
        {"plotSurface(1, 1, 1, 1);", 644, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.program);
        EXPECT_EQ(run(k.program), k.error) << errors();
        if (k.message) {
            EXPECT_EQ(texts(ERROR_KIND_ERROR).at(0), k.message);
        }
    }
}

TEST_F(Drawers, ContourLevelsAndSettingsFromThePlotControl) {
    const struct {
        // A piece of program text that is put between the declaration of p and the other settings.
        const char* levels;
        // A scalar is a number of levels and leaves the explicit list empty, with 0 raised to 1. A
        // vector is the levels themselves: 0|5|10 gives a count of 3 and those three values.
        int count;
        D explicit_levels;
    } cases[] = {
        // The workspace keeps p from one program to the next: the empty
        // member comes first.
        {"", 0, {}},
        {"p.contour.levels = 10;", 10, {}},
        {"p.contour.levels = 0;", 1, {}},
        {"p.contour.levels = 0|5|10;", 3, {0, 5, 10}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.levels);
        const std::string program = std::string("struct plotControl p; ") + k.levels +
                                    " p.lineColors = \"red\" $| \"blue\"; p.contour.labelsShow = 2;"
                                    " p.contour.labelsFormat = 102; p.surface.camera = 3.7;"
                                    " plotContour(p, 1~2, 1|2, ones(2,2));";
        ASSERT_EQ(run(program), 0) << errors();
        const Graph& g = only_graph();
        EXPECT_EQ(g.g.zLevelCount, k.count);
        EXPECT_EQ(g.z_levels, k.explicit_levels);
        EXPECT_EQ(g.z_colors, (S{"red", "blue"}));
        // The 2 assigned to labelsShow arrives as 1, since the record holds a flag.
        EXPECT_EQ(g.g.contourLabelsShow, 1);
        // The format is given as a character code; 102 is the letter f in ASCII.
        EXPECT_EQ(g.g.contourLabelsFormat, 'f');
        // The record holds a whole angle, so 3.7 loses its fraction.
        EXPECT_EQ(g.g.surfaceCameraAngle, 3);
        EXPECT_EQ(g.g.usePreferences, 0);
    }
    // An explicit range in the plotControl's axis wins over the data's.
    ASSERT_EQ(
        run("struct plotControl p; p.xAxis.range = 0|10; plotSurface(p, 1~2, 1|2, ones(2,2));"), 0)
        << errors();
    EXPECT_EQ(only_graph().g.xAxis[0].rangeMax, 10);
    // The y axis has no range of its own in p, so it still takes the data's, 1 to 2; the override
    // works axis by axis.
    EXPECT_EQ(only_graph().g.yAxis[0].rangeMax, 2);
}

} // namespace
