// The viewer's EPS writer over a picture of known segments, and the
// properties dialog's texts.
#include "epswriter.h"
#include "fileprop.h"
#include "viewerstate.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {
// The 16-byte header the loader wants, a polyline (200, 200) -> (1800, 200)
// -> (1800, 1400) in the format's 5-byte addresses, and the end byte.
std::string address(int x, int y) {
    // The y bytes come first: its high five bits, then a byte shared by the low two bits of both
    // numbers, then its middle five bits; the high and middle bits of x follow. (1800, 200) gives
    // 21 60 72 2e 42 hex. Coordinates must stay within 0 to 4095, or the high part outgrows its
    // five bits.
    return {char(0x20 + (y >> 7)), char(0x60 + 4 * (y & 3) + (x & 3)), char(0x60 + ((y >> 2) & 31)),
            char(0x20 + (x >> 7)), char(0x40 + ((x >> 2) & 31))};
}
std::string picture() {
    // The length 16 is given for the header alone; the whole picture is 16 + 1 + 3 * 5 + 1 = 33
    // bytes, the size the properties test expects.
    return std::string("\x1bTG140000\x1bTG1410", 16) + "\x1d" + address(200, 200) +
           address(1800, 200) + address(1800, 1400) + "\x07";
}

struct Loaded {
    std::string path = "/tmp/viewer_parts_" + std::to_string(getpid()) + ".wqm";
    Loaded() {
        // The unnamed stream is closed at the end of this statement, so the file is complete on
        // disk before the loader opens it.
        std::ofstream(path, std::ios::binary) << picture();
        char message[64];
        // A constructor cannot use the ASSERT macros, so a failed load is recorded and the test
        // body still runs.
        EXPECT_EQ(LoadWqmFile(path.c_str(), message), 0) << message;
    }
    ~Loaded() { remove(path.c_str()); }
};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(ViewerEps, ZoomedBoundingBoxBackgroundAndSegments) {
    Loaded file;
    const std::string out = file.path + ".eps";
    Rect full, zoom;
    SetRect(&full, 0, 0, 4096, 3120);
    SetRect(&zoom, 1024, 780, 3072, 2340);
    gfEpsUseBkClr = 1;
    gdEpsCvtScale = 0.5;
    ASSERT_TRUE(WriteEps(out.c_str(), 2.0, zoom, full));
    // These are globals that outlive the test, so they are put back before the text is checked.
    gfEpsUseBkClr = 0;
    gdEpsCvtScale = 0.25;
    const std::string text = readFile(out);
    remove(out.c_str());
    // Bounding box: left 1024 * 0.5, (3120 - 2340) * 0.5, 3072 * 0.5,
    // (3120 - 780) * 0.5; the background through the zoom rectangle's
    // corners with y turned upwards.
    EXPECT_NE(text.find("%%BoundingBox: 512 390 1536 1170\n"), std::string::npos) << text;
    EXPECT_NE(text.find("0.50 0.50 scale\n"), std::string::npos);
    EXPECT_NE(text.find("1024 2340 moveto 3072 2340 lineto 3072 780 lineto 1024 780 lineto "
                        "1024 2340 lineto fill\n"),
              std::string::npos);
    // The first segment runs along y = 200, outside the zoom rectangle, and is still expected:
    // segments are written in full picture coordinates and not cut to the zoom.
    EXPECT_NE(text.find("200 200 moveto 1800 200 lineto 1800 1400 lineto \nstroke\n"),
              std::string::npos);
    EXPECT_EQ(gdwVectorCnt, 2);
    EXPECT_FALSE(WriteEps("/nonexistent-folder/x.eps", 1.0, zoom, full));
}

TEST(ViewerProperties, TextsWithDigitGroups) {
    Loaded file;
    CopyText(gszWqmfileOrig, sizeof gszWqmfileOrig, file.path.c_str());
    CopyText(gszWqmfileName, sizeof gszWqmfileName, "name.wqm");
    // Replaces the picture's own count of two, so that the text needs two group separators.
    gdwVectorCnt = 1234567;
    FileProp dialog(nullptr, "testdlg", true);
    // Before Init() the label still holds its placeholder; the real texts appear only after that
    // call.
    EXPECT_EQ(dialog.textFilesize->text(), "filesize");
    dialog.Init();
    EXPECT_EQ(dialog.windowTitle(), "File Properties");
    EXPECT_EQ(dialog.textFilenameOrig->text().toStdString(), file.path);
    EXPECT_EQ(dialog.textFilename->text(), "name.wqm");
    EXPECT_EQ(dialog.textFilesize->text(), "33 bytes");
    EXPECT_EQ(dialog.textVectorcnt->text(), "1,234,567 line segments");
    EXPECT_GE(dialog.minimumWidth(), 452);
    EXPECT_GE(dialog.minimumHeight(), 158);
}

int main(int argc, char** argv) {
    // Qt needs the application object before the first widget is made, so it is created ahead of
    // the tests.
    QApplication app(argc, argv);
    initGraphics();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
