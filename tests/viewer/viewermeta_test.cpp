// The viewer's drawing rules: the background escape, the 16-colour palette
// with white lines kept visible, the colour table of TG and ML, the segment
// count, and the EPS text line for line. Pictures are written here byte by
// byte from the format's integer and address encodings.
#include "epswriter.h"
#include "viewermeta.h"
#include "viewerstate.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {
const std::string HEADER("\x1bTG140000\x1bTG1410", 16);

// A signed integer parameter: 6-bit high groups, then the low byte (0x30
// plus the low four bits, 0x20 plus them for a negative number).
std::string integer(long v) {
    const long m = v < 0 ? -v : v;
    std::string groups;
    for (long rest = m >> 4; rest; rest >>= 6)
        groups.insert(groups.begin(), char(0x40 + (rest & 63)));
    return groups + char((v < 0 ? 0x20 : 0x30) + (m & 15));
}
std::string address(int x, int y) {
    return {char(0x20 + (y >> 7)), char(0x60 + 4 * (y & 3) + (x & 3)), char(0x60 + ((y >> 2) & 31)),
            char(0x20 + (x >> 7)), char(0x40 + ((x >> 2) & 31))};
}
std::string command(const char* letters, const std::string& params = "") {
    return "\x1b" + std::string(letters) + params;
}
// Colour-table entry n in hue, lightness, saturation.
std::string entry(int n, int h, int l, int s) {
    return command("TG",
                   integer(1) + integer(4) + integer(n) + integer(h) + integer(l) + integer(s));
}
std::string polyline(std::initializer_list<std::pair<int, int>> points) {
    std::string out = "\x1d";
    for (auto [x, y] : points) out += address(x, y);
    return out;
}
// The background escape: RA, 1, the escape character, 1.
std::string escape(char c) {
    return command("RA", integer(1) + c + integer(1));
}
// Commands without effect that move what follows past byte 100.
std::string padding() {
    std::string out;
    while (out.size() < 100) out += command("GT", integer(0));
    return out;
}
const char END = '\x07';

// The bytes as the loaded picture, in a file the loader reads.
struct Loaded {
    std::string path = "/tmp/viewer_meta_" + std::to_string(getpid()) + ".wqm";
    explicit Loaded(const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
        char message[64];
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

std::string eps(const std::string& picture, const Rect& zoom = {}, double scale = 1.0) {
    Loaded file(picture);
    const std::string out = file.path + ".eps";
    Rect full;
    SetRect(&full, 0, 0, 4096, 3120);
    EXPECT_TRUE(WriteEps(out.c_str(), scale, zoom, full));
    const std::string text = readFile(out);
    remove(out.c_str());
    return text;
}

// The colour of a one-pixel line across the image at picture height y,
// seen at column x: the one row near y that is not the background's, which
// must be the only such row and of one colour.
QColor lineAt(const QImage& image, int x, int y, QColor background) {
    const int row = int((3120 - y) * image.height() / 3120.0);
    QColor seen = background;
    int rows = 0;
    for (int r = row - 2; r <= row + 2; ++r)
        if (image.pixelColor(x, r) != background) {
            seen = image.pixelColor(x, r);
            ++rows;
        }
    EXPECT_LE(rows, 1) << "line at " << y << " is " << rows << " rows wide";
    return seen;
}

// The picture painted into a 640 x 487 image, as the view draws it.
QImage paint(const std::string& picture, Rect zoom = {}) {
    Loaded file(picture);
    QImage image(640, 487, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    Rect full;
    SetRect(&full, 0, 0, 4096, 3120);
    ViewerWqmMeta meta(gpWqmmembuf, gdwFilesize, &painter, nullptr, 1.0, 0);
    meta.DrawWqm(&zoom, &full);
    return image;
}

const char* const EPS_HEADER =
    "%!PS-Adobe-3.0 EPSF-3.0\n"
    "%%Creator: WQM Viewer (wqmview)\n"
    "%%Title:   ORVIK-generated file\n"
    "%%BoundingBox: 0 0 1024 780\n"
    "/DeviceRGB setcolorspace 0 setlinecap 0 setlinejoin 30 setmiterlimit\n"
    "5 setlinewidth\n"
    "0.25 0.25 scale\n"
    "0.00 0.00 0.00 setcolor\n";
// The forced first width and colour.
const char* const FIRST_PEN = " stroke 5 setlinewidth \nstroke 0.00 0.00 0.00 setcolor\n";
// The white-background setting (on by default) off for one test, so that
// the picture's escape counts.
struct EscapeBackground {
    EscapeBackground() { gbBkClrWhite = 0; }
    ~EscapeBackground() { gbBkClrWhite = 1; }
};
} // namespace

TEST(ViewerBackground, EscapeCharactersAndMissingEscapes) {
    const std::pair<char, int> table[] = {{' ', 0},  {'4', 1},  {'3', 2},  {'5', 3},  {'2', 4},
                                          {'6', 5},  {'8', 6},  {'?', 7},  {'>', 8},  {';', 9},
                                          {'9', 10}, {':', 11}, {'=', 12}, {'<', 13}, {'7', 14},
                                          {'1', 15}, {'A', 15}, {'0', 15}};
    for (auto [c, index] : table) {
        const std::string picture = HEADER + padding() + escape('4') + escape(c) + END;
        EXPECT_EQ(ViewerFindBackground(picture.data(), picture.size()), index) << c;
    }
    const struct {
        const char* what;
        std::string picture;
    } missing[] = {
        {"one escape", HEADER + padding() + escape('4') + END},
        {"the first before byte 100", HEADER + escape('4') + padding() + escape('2') + END},
        {"none", HEADER + padding() + END},
        {"nothing after the second", HEADER + padding() + escape('4') + "\x1bRA1"},
    };
    for (const auto& m : missing)
        EXPECT_EQ(ViewerFindBackground(m.picture.data(), m.picture.size()), 15) << m.what;
    EXPECT_EQ(ViewerFindBackground(nullptr, 0), 15);
}

// A dark red background from the escape; a white line stays white on it,
// and is drawn black once the white-background setting is on.
TEST(ViewerPalette, BackgroundAndWhiteLines) {
    EscapeBackground escapes;
    const std::string whiteLine = entry(3, 0, 90, 0) + command("ML", integer(3));
    const std::string line = polyline({{0, 1560}, {4095, 1560}});
    const std::string onRed =
        HEADER + padding() + escape('4') + escape('2') + whiteLine + line + END;
    const QColor red(127, 0, 0), white(255, 255, 255), black(0, 0, 0);
    QImage image = paint(onRed);
    EXPECT_EQ(image.pixelColor(100, 50), red);
    EXPECT_EQ(lineAt(image, 320, 1560, red), white);
    gbBkClrWhite = 1;
    image = paint(onRed);
    gbBkClrWhite = 0;
    EXPECT_EQ(image.pixelColor(100, 50), white);
    EXPECT_EQ(lineAt(image, 320, 1560, white), black);
    // Without an escape the page is white too.
    image = paint(HEADER + whiteLine + line + END);
    EXPECT_EQ(image.pixelColor(100, 50), white);
    EXPECT_EQ(lineAt(image, 320, 1560, white), black);
}

// TG fills entries 0 to 31 by the hue when saturated, else the lightness;
// ML picks an entry; entries outside the table change nothing.
TEST(ViewerPalette, ColourTableOfThirtyTwoEntries) {
    const std::string table = entry(2, 120, 50, 100) + entry(31, 330, 50, 100) +
                              entry(40, 210, 50, 100) + entry(5, 0, 50, 5);
    const std::string picture = HEADER + table + command("ML", integer(2)) +
                                polyline({{0, 2600}, {4095, 2600}}) + command("ML", integer(40)) +
                                polyline({{0, 2000}, {4095, 2000}}) + command("ML", integer(31)) +
                                polyline({{0, 1560}, {4095, 1560}}) + command("ML", integer(5)) +
                                polyline({{0, 500}, {4095, 500}}) + END;
    const QImage image = paint(picture);
    const QColor white(255, 255, 255);
    EXPECT_EQ(lineAt(image, 300, 2600, white), QColor(127, 0, 0));    // hue 105-134: index 4
    EXPECT_EQ(lineAt(image, 300, 2000, white), QColor(127, 0, 0));    // ML 40 is ignored
    EXPECT_EQ(lineAt(image, 300, 1560, white), QColor(0, 0, 255));    // hue 315-344: index 9
    EXPECT_EQ(lineAt(image, 300, 500, white), QColor(127, 127, 127)); // lightness 35-79: 7
}

// The whole EPS text of a picture with two colours and a width: the forced
// first pen, a colour line whenever the index changes, a width line at
// least 5, a move after each change, a line break after every fourth segment.
TEST(ViewerEps, TextLineForLine) {
    initGraphics();
    const std::string picture =
        HEADER + entry(2, 120, 50, 100) + entry(20, 330, 50, 100) + command("ML", integer(2)) +
        command("GT", integer(40)) +
        polyline({{100, 100}, {200, 100}, {300, 100}, {400, 100}, {500, 100}, {600, 100}}) +
        command("ML", integer(20)) + polyline({{10, 20}, {30, 40}}) + command("GT", integer(3)) +
        polyline({{30, 40}, {50, 60}}) + command("ML", integer(99)) + END;
    const std::string expected =
        std::string(EPS_HEADER) + FIRST_PEN + "\nstroke 0.50 0.00 0.00 setcolor\n" +
        " stroke 40 setlinewidth " +
        "100 100 moveto 200 100 lineto 300 100 lineto 400 100 lineto 500 100 lineto \n" +
        "600 100 lineto \nstroke 0.00 0.00 1.00 setcolor\n10 20 moveto 30 40 lineto " +
        " stroke 5 setlinewidth 30 40 moveto 50 60 lineto \nstroke\n";
    EXPECT_EQ(eps(picture), expected);
    EXPECT_EQ(gdwVectorCnt, 7);

    // Lines to black, and the background filled through the picture's corners.
    gfEpsCvt2Blk = 1;
    gfEpsUseBkClr = 1;
    const std::string black = eps(HEADER + entry(2, 120, 50, 100) + command("ML", integer(2)) +
                                  polyline({{100, 100}, {200, 100}}) + END);
    gfEpsCvt2Blk = 0;
    gfEpsUseBkClr = 0;
    EXPECT_EQ(black,
              std::string(EPS_HEADER) +
                  "0 3120 moveto 4096 3120 lineto 4096 0 lineto 0 0 lineto 0 3120 lineto fill\n" +
                  FIRST_PEN + "\nstroke 0.00 0.00 0.00 setcolor\n" +
                  "100 100 moveto 200 100 lineto \nstroke\n");
}

// White lines on the white page are black in the EPS text too; on a
// coloured page they stay white.
TEST(ViewerEps, WhiteLines) {
    initGraphics();
    EscapeBackground escapes;
    const std::string white =
        entry(3, 0, 90, 0) + command("ML", integer(3)) + polyline({{0, 0}, {8, 8}}) + END;
    EXPECT_EQ(eps(HEADER + white),
              std::string(EPS_HEADER) + FIRST_PEN +
                  "\nstroke 0.00 0.00 0.00 setcolor\n0 0 moveto 8 8 lineto \nstroke\n");
    const std::string onBlue = eps(HEADER + padding() + escape('4') + escape(';') + white);
    EXPECT_NE(onBlue.find("\nstroke 1.00 1.00 1.00 setcolor\n0 0 moveto 8 8 lineto \nstroke\n"),
              std::string::npos)
        << onBlue;
}

// A zoom into the upper left quarter: the bounding box of the zoom window,
// every segment counted, also those outside it; the painter's window shows
// the quarter over the whole image.
TEST(ViewerZoom, BoundingBoxAndSegmentCount) {
    initGraphics();
    const std::string picture =
        HEADER + polyline({{100, 3000}, {1900, 3000}}) + polyline({{3000, 100}, {4000, 100}}) + END;
    Rect zoom;
    SetRect(&zoom, 0, 0, 2048, 1560);
    const std::string text = eps(picture, zoom, 2.0);
    EXPECT_NE(text.find("%%BoundingBox: 0 390 512 780\n"), std::string::npos) << text;
    EXPECT_EQ(gdwVectorCnt, 2);
    const QImage image = paint(picture, zoom);
    EXPECT_EQ(gdwVectorCnt, 2);
    // y 3000 is 120 units below the top of the window: 120 / 1560 of the
    // rows, that is the row of y 3120 - 120 * 2 on the whole page.
    const QColor white(255, 255, 255);
    EXPECT_EQ(lineAt(image, 300, 3120 - 240, white), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(300, 200), white);
}

// The newer format's direct colours (ZL: one colour, ZR: an index and a
// colour) have no place among the viewer's 16 colours: their numbers are
// read and passed over, not drawn as stray lines.
TEST(ViewerPalette, DirectColoursAreReadAndPassedOver) {
    initGraphics();
    const std::string picture =
        HEADER + polyline({{100, 3000}, {1900, 3000}}) + command("ZL", integer(0xFF0000)) +
        command("ZR", integer(5) + integer(0x00FF00)) + polyline({{100, 200}, {1900, 200}}) +
        command("ZL", integer(0x1234AB)) + END;
    Rect whole;
    SetRect(&whole, 0, 0, 4096, 3120);
    paint(picture, whole);
    EXPECT_EQ(gdwVectorCnt, 2);
}

// Damaged pictures: bytes of a picture with every kind of command changed
// at random (a fixed seed) and cut short are drawn on an image and as EPS
// text from a buffer of exactly their size, which the memory checkers
// watch; nothing is read past it and every drawing ends.
TEST(ViewerDamage, MutatedPicturesDrawWithinTheirBytes) {
    initGraphics();
    const std::string base =
        HEADER + padding() + escape('4') + escape('2') + entry(7, 120, 50, 100) +
        command("ML", integer(7)) + command("GT", integer(40)) + polyline({{0, 0}, {4095, 3119}}) +
        command("ZF", "Sans") + command("ZS", integer(12)) + command("ZA", integer(3)) +
        command("ZP", "100,200;") + command("ZD", "text\n") + command("ZL", integer(5)) + END;
    uint32_t state = 12345;
    auto next = [&] { return state = state * 1103515245u + 12345u; };
    for (int round = 0; round < 300; ++round) {
        std::string bytes = base;
        for (int k = 0; k < 4; ++k) bytes[next() % bytes.size()] = char(next() >> 8);
        bytes.resize(16 + next() % (bytes.size() - 16));
        char* exact = static_cast<char*>(malloc(bytes.size()));
        memcpy(exact, bytes.data(), bytes.size());
        QImage image(64, 48, QImage::Format_RGB32);
        QPainter painter(&image);
        Rect full, zoom{};
        SetRect(&full, 0, 0, 4096, 3120);
        ViewerWqmMeta(exact, bytes.size(), &painter, nullptr, 0.1, 0).DrawWqm(&zoom, &full);
        painter.end();
        FILE* sink = fopen("/dev/null", "w");
        ASSERT_TRUE(sink);
        ViewerWqmMeta eps(exact, bytes.size(), nullptr, nullptr, 1.0, 3);
        eps.setEpsOutput(sink);
        eps.DrawWqm(&zoom, &full);
        EXPECT_GE(ViewerFindBackground(exact, bytes.size()), 0);
        free(exact);
    }
}
