// Graph record copies and vector pictures under the address and leak
// checkers (the sanitizer builds run these; the widget tests run in the
// plain build only): every array kind is copied from storage of exactly its
// length and released once, and pictures cut anywhere are read within
// their bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "canvas/cwqmmeta.h"
#include "canvasbase/graphicsutil.h"

namespace {

char* text(const std::string& s) {
    char* t = new char[s.size() + 1];
    memcpy(t, s.c_str(), s.size() + 1);
    return t;
}

// A record of every array kind, allocated as the copies are.
qwtGraph* everyKind() {
    auto* g = new qwtGraph();
    g->curveCount = 4;
    g->curves = new qwtCurve[4]();
    qwtCurve& labels = g->curves[0];
    labels.graphType = GRAPH_BAR;
    labels.useStringLabelsX = labels.useStringLabelsY = 1;
    labels.xLength = labels.yLength = 2;
    labels.xData = new char* [2] { text(std::string(100, 'a')), nullptr };
    labels.yData = new char* [2] { text("y0"), text(std::string(70, 'b')) };
    qwtCurve& grid = g->curves[1];
    grid.graphType = GRAPH_SURFACE;
    grid.xLength = 40; // grid columns: the data holds the two ends only
    grid.yLength = 30;
    grid.xData = new double[2]{0, 1};
    grid.yData = new double[2]{0, 1};
    grid.zLength = 1200;
    grid.zData = new double[1200]();
    qwtCurve& picture = g->curves[2];
    picture.graphType = GRAPH_SURFACE_2D;
    picture.xLength = 5;
    picture.xData = new uint64_t[5]();
    qwtCurve& errors = g->curves[3];
    errors.graphType = GRAPH_ERROR_BAR;
    errors.xLength = errors.yLength = errors.zLength = errors.vLength = 3;
    errors.xData = new double[3]();
    errors.yData = new double[3]();
    errors.zData = new double[3]();
    errors.vData = new double[3]();
    g->zColorCount = 2;
    g->zColors = new char* [2] { text(std::string(50, 'c')), text("red") };
    g->zLevelCount = 3;
    g->zLevels = new double[3]{1, 2, 3};
    return g;
}

} // namespace

TEST(GraphRecords, CopiesOfEveryArrayKindAreReleasedOnce) {
    qwtGraph* source = everyKind();
    qwtGraph* copy = nullptr;
    GraphicsUtil::copyGraph(copy, source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(strlen(static_cast<char**>(copy->curves[0].xData)[0]), 63u);
    EXPECT_EQ(static_cast<char**>(copy->curves[0].xData)[1], nullptr);
    EXPECT_EQ(strlen(static_cast<char**>(copy->curves[0].yData)[1]), 63u);
    EXPECT_EQ(strlen(copy->zColors[0]), 31u);
    EXPECT_EQ(copy->zLevels[2], 3.0);
    // A second copy into the same pointer releases the first.
    GraphicsUtil::copyGraph(copy, source);
    GraphicsUtil::clearGraph(source);
    // The copy stands alone.
    EXPECT_EQ(static_cast<double*>(copy->curves[1].yData)[1], 1.0);
    GraphicsUtil::clearGraph(copy);
}

TEST(GraphRecords, AddedCurvesLandAfterTheExistingOnes) {
    qwtGraph* source = everyKind();
    auto* dest = new qwtGraph();
    dest->curveCount = 6;
    dest->curves = new qwtCurve[6]();
    GraphicsUtil::copyCurves(dest, source, 2);
    EXPECT_EQ(dest->curves[5].vLength, 3u);
    EXPECT_EQ(dest->curves[0].xData, nullptr);
    GraphicsUtil::clearGraph(source);
    GraphicsUtil::clearGraph(dest);
}

// A profile's z settings given to a record that holds levels and colours of
// its own: those are freed (the leak checker sees any that is not), and
// where the profile has a level count but no levels, the record keeps no
// array shorter than its new count.
TEST(GraphRecords, ZInfoReplacesTheRecordsOwnArrays) {
    qwtGraph* record = everyKind();
    auto* profile = new qwtGraph();
    profile->zLevelCount = 2;
    profile->zLevels = new double[2]{5, 6};
    profile->zColorCount = 1;
    profile->zColors = new char* [1] { text("blue") };
    GraphicsUtil::copyZInfo(record, profile);
    ASSERT_NE(record->zLevels, nullptr);
    EXPECT_NE(record->zLevels, profile->zLevels);
    EXPECT_EQ(record->zLevelCount, 2);
    EXPECT_EQ(record->zLevels[1], 6.0);
    ASSERT_NE(record->zColors, nullptr);
    EXPECT_EQ(record->zColorCount, 1);
    EXPECT_STREQ(record->zColors[0], "blue");

    auto* counted = new qwtGraph();
    counted->zLevelCount = 7;
    GraphicsUtil::copyZInfo(record, counted);
    EXPECT_EQ(record->zLevelCount, 7);
    EXPECT_EQ(record->zLevels, nullptr);
    EXPECT_EQ(record->zColorCount, 0);
    EXPECT_EQ(record->zColors, nullptr);

    // A record given its own settings keeps them.
    GraphicsUtil::copyZInfo(profile, profile);
    ASSERT_NE(profile->zLevels, nullptr);
    EXPECT_EQ(profile->zLevels[0], 5.0);
    EXPECT_STREQ(profile->zColors[0], "blue");

    GraphicsUtil::clearGraph(counted);
    GraphicsUtil::clearGraph(profile);
    GraphicsUtil::clearGraph(record);
}

TEST(VectorPictures, PicturesCutAnywhereAreReadWithinTheirBytes) {
    std::string s = "\x1bTG140000\x1bTG1410F40";
    s += "\x1bZF" + std::string(3000, 'F') + "\x1bZP" + std::string(300, '9') + "\x1bZD" +
         std::string(4000, 'x') + "\x1bZL\x43\x7f\x40\x40\x30\x1bGT\x34\x1d";
    for (int k = 0; k < 50; ++k) s += "\x30\x61\x60\x20\x40\x31\x62\x61\x21\x41";
    s += "\x1bTG14\x1b";
    Rect full, zoom;
    SetRect(&full, 0, 0, 4096, 3120);
    SetRect(&zoom, 0, 0, 0, 0);
    for (size_t cut = 0; cut <= s.size(); cut += 97) {
        char* bytes = static_cast<char*>(malloc(cut ? cut : 1));
        memcpy(bytes, s.data(), cut);
        CWqmMeta meta(bytes, cut, nullptr, nullptr, 1.0, 0);
        EXPECT_EQ(meta.DrawWqm(&zoom, &full), 1);
        EXPECT_EQ(GetWqmBackGroundColor(bytes, cut), 0xFFFFFF);
        free(bytes);
    }
}
