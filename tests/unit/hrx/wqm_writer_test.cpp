// The vector graphics file writer: the bytes of integers, addresses, colour
// and width commands, the picture's frame, files, appending, memory output,
// the page set-up, the error exit and the error log.
#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "hrx/hrx_device.h"
#include "../scratch.h"

namespace {

std::string encoded(int64_t v) {
    // The longest text compared below has five characters, so the buffer has room to spare.
    char text[16];
    return wqm_encode_int(v, text);
}

// The bytes written since the mark.
std::string bytes_since(size_t mark) {
    // The mark is an offset and not a pointer, because the buffer may move when it grows. It must
    // not exceed the present count, or the unsigned length wraps around.
    return std::string(reinterpret_cast<const char*>(g_hrx.buffer) + mark, g_hrx.count - mark);
}

// Sixteen bytes, the length the tests cut from the start of a picture. The first command sets map
// entry 0 to 0, 0, 0; the second is cut off within entry 1.
const std::string HEADER = "\x1bTG140000\x1bTG1410";

// The writer works on the global g_hrx, which outlives a test. SetUp therefore starts from a fresh
// state, and TearDown releases the buffer, the fonts and the file that a picture left there.
class Writer : public ::testing::Test {
  protected:
    void SetUp() override {
        g_hrx = HrxState();
        hrx_reset_modules();
    }
    void TearDown() override {
        free(g_hrx.buffer);
        g_hrx.buffer = nullptr;
        hrx_free_fonts();
        // fclose must not be given a null pointer, and a picture kept in memory has no file.
        if (g_hrx.file) fclose(g_hrx.file);
        g_hrx.file = nullptr;
    }
    // A picture kept in memory.
    void begin_in_memory(int kind = 0) {
        // The name NoTeK asks for output in memory instead of naming a file. The kind is set
        // before wqm_begin, so that the picture starts with it. A failed ASSERT leaves only this
        // method, not the test that called it.
        ASSERT_EQ(hrx_run_picture([&] {
                      hrx_init_output(0, nullptr, "NoTeK");
                      g_hrx.plot_kind = kind;
                      wqm_begin("", 0, "");
                  }),
                  0);
    }
};

TEST_F(Writer, IntegersInTheCommandForm) {
    // Leading characters are 0x40 plus 6 bits, the last one is 0x30 plus 4 bits, or 0x20 plus 4
    // bits for a negative value. 300 is 18 * 16 + 12, so 0x52 'R' and 0x3C '<'; -5 is 0x25 '%'.
    const struct {
        int64_t value;
        const char* bytes;
    } cases[] = {{0, "0"},    {15, "?"},
                 {120, "G8"}, {1024, "A@0"},
                 {-1, "!"},   {-5, "%"},
                 {100, "F4"}, {0xFF0000, "C\x7f@@0"},
                 {300, "R<"}, {0xFFFFFFF, "\x7f\x7f\x7f\x7f?"}};
    for (const auto& c : cases) {
        EXPECT_EQ(encoded(c.value), c.bytes) << c.value;
        std::string text = c.bytes;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text.c_str());
        // decodeq moves the pointer past what it has read, so the zero found next shows that it
        // used the whole text.
        EXPECT_EQ(decodeq(p), c.value);
        EXPECT_EQ(*p, 0);
    }
    // A damaged file may run more groups together than an int holds (12 and
    // more overflowed 64 bits): the value stops at the int range.
    const struct {
        // The results fit leading groups held at 0x7FFFFFF: times 16 plus 15 that is INT32_MAX,
        // plus 0 it is INT32_MAX - 15. Leading zero groups do not count towards the limit, so the
        // last text still gives 16.
        const char* bytes;
        int64_t value;
    } damaged[] = {{"\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f?", INT32_MAX},
                   {"\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f/", -INT32_MAX},
                   {"AAAAAAAAAAAAAAAAAAAA0", INT32_MAX - 15},
                   {"@@@@@@@@@@@@@@@@@@@@@@@@A0", 16}};
    for (const auto& c : damaged) {
        std::string text = c.bytes;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text.c_str());
        EXPECT_EQ(decodeq(p), c.value) << c.bytes;
        // A value held at the limit must still be read to its end, or the remaining characters
        // would be taken for the next item.
        EXPECT_EQ(*p, 0);
    }
}

TEST_F(Writer, PictureStartsWithTheColourMapAndEndsWithTheTrailer) {
    begin_in_memory();
    std::string start = bytes_since(0);
    EXPECT_EQ(start.substr(0, 16), HEADER);
    // The map's red entry, then background, text and graphics colour 0.
    EXPECT_NE(start.find("\x1bTG142G8C2F4"), std::string::npos);
    // The tail is 7 + 5 + 5 + 4 + 3 = 24 bytes long, and both numbers follow from that. Colour 0
    // is written as a blank here, not as the digit 0.
    EXPECT_EQ(start.substr(start.size() - 24),
              std::string("\x1bRA1 1\x1d\x1bMT \x1d\x1bML \x1d\x1b%!0\x1bGU", 24));
    const size_t mark = g_hrx.count;
    wqm_close();
    // The trailer is 11 bytes long, a number the file tests below rely on.
    EXPECT_EQ(bytes_since(mark), "\x07" + std::string(10, '\x16'));
}

TEST_F(Writer, AddressesLeaveOutWhatTheReaderHolds) {
    begin_in_memory();
    size_t mark = g_hrx.count;
    ++g_hrx.polyline;
    wqm_move_to(100, 200, 1);
    // After \x1d come high-Y, extra, low-Y, high-X and low-X. For y = 200 that is 0x20 + 1, 0x60 +
    // 0 and 0x60 + 18, for x = 100 it is 0x20 + 0 and 0x40 + 25. The extra byte holds the lowest
    // two bits of both coordinates.
    EXPECT_EQ(bytes_since(mark), "\x1d\x21\x60\x72\x20\x59");
    mark = g_hrx.count;
    wqm_draw_to(104, 200); // x moved by 4 in the same column: low-X only
    // 104 / 4 is 26, hence 0x40 + 26.
    EXPECT_EQ(bytes_since(mark), "\x5a");
    mark = g_hrx.count;
    wqm_draw_to(104, 201); // y & 3 changed: extra, low-Y, low-X
    // 201 & 3 is 1, which stands two bits up in the extra byte: 0x60 + 4. Low-Y has not changed
    // but is written after an extra byte all the same.
    EXPECT_EQ(bytes_since(mark), "\x64\x72\x5a");
    mark = g_hrx.count;
    ++g_hrx.polyline; // a new line at the same point: all five bytes
    wqm_move_to(104, 201, 1);
    EXPECT_EQ(bytes_since(mark), "\x1d\x21\x64\x72\x20\x5a");
    mark = g_hrx.count;
    wqm_draw_to(-5, 5000); // clamped to (0, 4095); high-X is unchanged
    // For y = 4095 the bytes are 0x20 + 31, 0x60 + 12 and 0x60 + 31; x = 0 ends them with 0x40.
    EXPECT_EQ(bytes_since(mark), "\x3f\x6c\x7f\x40");
    mark = g_hrx.count;
    wqm_move_to(100, 200, 0); // no move: nothing written
    EXPECT_EQ(bytes_since(mark), "");
}

TEST_F(Writer, QuarterTurnWritesTheTurnedPoint) {
    begin_in_memory();
    g_hrx.quarter_turn = 1;
    ++g_hrx.polyline;
    size_t mark = g_hrx.count;
    wqm_move_to(0, 0, 1); // becomes (0, 3119)
    // The turn has to be off before the comparison point is written, or that point would be turned
    // as well.
    g_hrx.quarter_turn = 0;
    std::string turned = bytes_since(mark);
    mark = g_hrx.count;
    // A new polyline again, so that both moves write full addresses and the bytes can be compared.
    ++g_hrx.polyline;
    wqm_move_to(0, 3119, 1);
    EXPECT_EQ(bytes_since(mark), turned);
}

TEST_F(Writer, ColoursAndWidths) {
    begin_in_memory();
    size_t mark = g_hrx.count;
    wqm_set_colour(2); // colour number 2 is index 3
    wqm_set_colour(2); // unchanged: nothing
    wqm_set_colour(0);
    // Index 0 is written as a blank. The repeated colour 2 leaves no bytes between the two
    // commands.
    EXPECT_EQ(bytes_since(mark), "\x1bML3\x1d\x1bML \x1d");
    mark = g_hrx.count;
    wqm_set_line_width(2);
    wqm_set_line_width(2.7);
    wqm_set_line_width(0.5);
    wqm_set_line_width(0);
    // 2.7 is cut to 2 and so changes nothing; 0.5 and 0 both mean the default width, which is
    // written once.
    EXPECT_EQ(bytes_since(mark), "\x1bGT2\x1bGU");
    mark = g_hrx.count;
    wqm_set_background(15);
    // Colour 15 is index 1, the middle one of the three digits; at the start of a picture colour 0
    // leaves a blank in that place.
    EXPECT_EQ(bytes_since(mark), "\x1bRA111\x1d\x1b\x0c\x1d");
    // Colour numbers end at 15. The error exit makes hrx_run_picture return 1.
    EXPECT_EQ(hrx_run_picture([] { wqm_set_colour(16); }), 1);
}

TEST_F(Writer, ColourModelsOfTheSurfacePictures) {
    begin_in_memory(HRX_KIND_SURFACE_PICTURE);
    size_t mark = g_hrx.count;
    wqm_set_colour(0xFF0000);
    // The whole RGB value goes out as one integer: 0xFF0000 takes the same five characters as in
    // the integer test.
    EXPECT_EQ(bytes_since(mark), "\x1bZLC\x7f@@0");
    // 0x1000000 is one more than the largest colour, 0xFFFFFF.
    EXPECT_EQ(hrx_run_picture([] { wqm_set_colour(0x1000000); }), 1);
    SetUp();
    begin_in_memory(HRX_KIND_SURFACE);
    mark = g_hrx.count;
    wqm_set_colour(1);
    // This kind takes colour numbers again, and its command has no \x1d after it, unlike in
    // ColoursAndWidths.
    EXPECT_EQ(bytes_since(mark), "\x1bML4");
}

TEST_F(Writer, ColourClassesGiveBackTheColourNumbers) {
    // Hue, lightness and saturation by map index, where hue 120 is red. The rows are in index
    // order, not in the order of the colour numbers.
    const int map[16][3] = {{0, 0, 0},      {0, 100, 0},    {120, 50, 100}, {240, 50, 100},
                            {0, 50, 100},   {300, 50, 100}, {60, 50, 100},  {180, 50, 100},
                            {150, 50, 100}, {210, 50, 100}, {270, 50, 100}, {330, 50, 100},
                            {30, 50, 100},  {90, 50, 100},  {0, 33, 0},     {0, 60, 0}};
    // A round trip: the number gives an index, the index a map row, and the row must give the
    // number back. Two numbers sharing an index would fail here.
    for (int number = 0; number < 16; ++number) {
        const int index = wqm_colour_index(number);
        EXPECT_EQ(wqm_colour_class(map[index][0], map[index][1], map[index][2]), number);
    }
    // Greys that are not in the map are split by lightness: up to 80 is light grey, from 81 on
    // white.
    EXPECT_EQ(wqm_colour_class(0, 80, 0), 7);
    EXPECT_EQ(wqm_colour_class(0, 81, 0), 15);
}

class Files : public Writer {
  protected:
    std::string dir = test_scratch::fresh_dir("hrx_files").string();
    std::string read(const std::string& name) {
        std::ifstream f(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // Returns the status instead of checking it, so that a test can also expect the failure value
    // 1.
    int picture(const std::string& name, int append, int points) {
        return hrx_run_picture([&] {
            hrx_reset_modules();
            hrx_init_output(0, nullptr, name.c_str());
            wqm_begin(name.c_str(), append, "");
            ++g_hrx.polyline;
            wqm_move_to(0, 0, 1);
            // The remainders keep x within 0 to 4095 and y within 0 to 3119, so no point is
            // clamped.
            for (int i = 0; i < points; ++i) wqm_draw_to(i % 4096, (i * 7) % 3120);
            wqm_close();
        });
    }
};

TEST_F(Files, WrittenAppendedAndOverwritten) {
    const std::string name = dir + "/a.wqm";
    ASSERT_EQ(picture(name, 0, 10), 0);
    const std::string first = read(name);
    EXPECT_EQ(first.substr(0, 16), HEADER);
    EXPECT_EQ(first.substr(first.size() - 11), "\x07" + std::string(10, '\x16'));
    ASSERT_EQ(picture(name, 1, 20), 0);
    // The last 11 bytes of the first picture are its trailer; up to there the file must stay as it
    // was.
    const std::string both = read(name);
    // The second picture starts where the first one's BEL was.
    EXPECT_EQ(both.substr(0, first.size() - 11), first.substr(0, first.size() - 11));
    EXPECT_EQ(both.substr(first.size() - 11, 16), HEADER);
    // The first BEL found is that of the last trailer, so the old one has been overwritten and not
    // left in the middle of the file.
    EXPECT_EQ(both.find('\x07'), both.size() - 11);
    // A file without BEL is written over from its start.
    const std::string plain = dir + "/plain.wqm";
    std::ofstream(plain) << std::string(5000, 'x');
    ASSERT_EQ(picture(plain, 1, 3), 0);
    EXPECT_EQ(read(plain).substr(0, 16), HEADER);
    // Appending to a file that does not exist creates it.
    ASSERT_EQ(picture(dir + "/new.wqm", 1, 3), 0);
    EXPECT_EQ(read(dir + "/new.wqm").substr(0, 16), HEADER);
    // Appending creates a missing file, but a missing directory ends the picture with an error.
    EXPECT_EQ(picture(dir + "/missing/dir.wqm", 0, 3), 1);
}

TEST_F(Files, BufferIsWrittenInWholeBlocks) {
    const std::string name = dir + "/big.wqm";
    // Enough points for several 16384-byte blocks; the file holds every byte.
    size_t written = 0;
    ASSERT_EQ(hrx_run_picture([&] {
                  hrx_reset_modules();
                  hrx_init_output(0, nullptr, name.c_str());
                  wqm_begin(name.c_str(), 0, "");
                  const size_t header = g_hrx.count;
                  while (g_hrx.count < WQM_WRITE_CHUNK - 11 - 1) wqm_put_byte('a');
                  // 11 bytes of trailer fill the block exactly.
                  written = WQM_WRITE_CHUNK;
                  (void)header;
                  // The loop stops at 16384 - 12 = 16372 bytes, this one makes 16373, and the
                  // trailer brings the count to 16384. A full block with nothing left over is the
                  // case where a byte might be lost or written twice.
                  wqm_put_byte('a');
                  wqm_close();
              }),
              0);
    EXPECT_EQ(read(name).size(), written);
}

TEST_F(Writer, MemoryOutputGrowsAndIsTrimmedToWords) {
    begin_in_memory();
    // More than two blocks of 16384 bytes, so the buffer has to grow while its earlier contents
    // are kept.
    for (int i = 0; i < 40000; ++i) wqm_put_byte('b');
    wqm_close();
    EXPECT_EQ(g_hrx.file, nullptr);
    const size_t count = g_hrx.count;
    hrx_trim_buffer();
    // The size is rounded up to a multiple of 8: 40001 bytes would give 40008.
    EXPECT_EQ(g_hrx.buffer_size, (count + 7) / 8 * 8);
    // The last trailer byte must survive the trimming.
    EXPECT_EQ(g_hrx.buffer[count - 1], 0x16);
}

TEST_F(Writer, PageSetUp) {
    // A page of 9 by 6.855 fills the whole range of addresses, 0 to 4095 by 0 to 3119, at scale 1.
    hrx_set_page(9.0, 6.855, 0.0, 1.0);
    EXPECT_EQ(g_hrx.plot_width, 4095);
    EXPECT_EQ(g_hrx.plot_height, 3119);
    EXPECT_EQ(g_hrx.offset_x, 0);
    EXPECT_EQ(g_hrx.offset_y, 454);
    EXPECT_DOUBLE_EQ(g_hrx.scale, 1.0);
    hrx_set_page(4.5, 6.855, 0.000001, 0);
    // Half of 4095 is 2047.5, rounded up to 2048. The scale is then 2048 / 4095, about 0.5001, and
    // the mean scale lies halfway between that and 1, about 0.7501.
    EXPECT_EQ(g_hrx.plot_width, 2048);
    EXPECT_DOUBLE_EQ(g_hrx.scale, 2048.0 / 4095);
    EXPECT_DOUBLE_EQ(g_hrx.mean_scale, 2048.0 / 4095 + (1 - 2048.0 / 4095) / 2);
    // About 16.004, cut to 16.
    EXPECT_EQ(g_hrx.tick_length, int(2048.0 / 4095 * 32));
    EXPECT_DOUBLE_EQ(g_hrx.number_factor[0], 2048.0 / 4095 * 60 / 15);
    g_hrx.quarter_turn = 1;
    hrx_set_page(9.0, 9.0, 0, 0);
    // With the quarter turn the two limits change places.
    EXPECT_EQ(g_hrx.plot_width, 3119);
    EXPECT_EQ(g_hrx.plot_height, 4095);
}

TEST_F(Writer, FailedAllocationsEndThePicture) {
    auto fail_all = [](size_t, size_t) -> void* { return nullptr; };
    // The module allocates through the pointer hrx_calloc, so a test can put a failing function in
    // its place. The checks that follow are EXPECT and not ASSERT, so the real calloc is put back
    // even when one fails.
    hrx_calloc = fail_all;
    EXPECT_EQ(hrx_run_picture([] { hrx_init_output(0, nullptr, "notek"); }), 1);
    hrx_calloc = calloc;
    // Static, because a lambda that captures something cannot be turned into the plain function
    // pointer needed here.
    static int left;
    left = 2;
    // Two calls succeed and the later ones fail, so the error comes when part of the memory is
    // already held.
    hrx_calloc = [](size_t n, size_t s) -> void* { return left-- > 0 ? calloc(n, s) : nullptr; };
    const double sizes[3] = {100, 100, 100};
    EXPECT_EQ(hrx_run_picture([&] { hrx_init_output(3, sizes, "notek"); }), 1);
    hrx_calloc = calloc;
    // The error exit must clear the buffer and the fonts it had obtained, or TearDown would find
    // stale pointers.
    EXPECT_EQ(g_hrx.buffer, nullptr);
    for (auto* font : g_hrx.font_buffer) EXPECT_EQ(font, nullptr);
    // The next picture draws normally.
    begin_in_memory();
    EXPECT_EQ(bytes_since(0).substr(0, 16), HEADER);
}

// Each test points TMPDIR at a scratch directory, since the log path is built from that variable,
// and gets the old value back afterwards.
class Log : public ::testing::Test {
  protected:
    std::string dir = test_scratch::fresh_dir("hrx_log").string();
    std::string saved;
    void SetUp() override {
        const char* t = getenv("TMPDIR");
        // Copied into a string because setenv may invalidate what getenv returned. An unset and an
        // empty variable are both kept as empty text, and TearDown unsets the variable for both.
        saved = t ? t : "";
        setenv("TMPDIR", dir.c_str(), 1);
        unlink(hrx_log_path().c_str());
    }
    void TearDown() override {
        if (saved.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", saved.c_str(), 1);
    }
    // Opens the file anew, so a second call also sees the lines added since the first.
    std::string contents() {
        std::ifstream f(hrx_log_path());
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

TEST_F(Log, LinesAndTheMessagesLeftOut) {
    EXPECT_EQ(hrx_log_path(), dir + "/grapherr.log." + std::to_string(getpid()));
    hrx_log_error("%s", "Invalid line type.");
    hrx_log_error("------ a rule");
    hrx_log_error("x");
    hrx_log_error("%s", "%s %n not a format");
    const std::string log = contents();
    const auto first = log.find('\n');
    ASSERT_NE(first, std::string::npos);
    const std::string line = log.substr(0, first);
    // "YYYY/MM/DD HH:MM:SS message"
    ASSERT_GE(line.size(), 20u);
    EXPECT_EQ(line[4], '/');
    EXPECT_EQ(line[10], ' ');
    EXPECT_EQ(line[13], ':');
    EXPECT_EQ(line.substr(20), "Invalid line type.");
    // What follows the first line is one time stamp of 20 characters and this message, so the rule
    // of dashes and the single letter were not logged. The percent signs come out unchanged
    // because the text is an argument, not the format.
    EXPECT_EQ(log.substr(first + 1 + 20), "%s %n not a format\n");
    hrx_log_error("%s", std::string(2000, 'm').c_str());
    const std::string longer = contents();
    // The line is cut at 1020 characters including the stamp, which leaves 1000 letters; the
    // asterisks mark the cut.
    EXPECT_NE(longer.find(std::string(1020 - 20, 'm') + "***\n"), std::string::npos);
}

TEST_F(Log, PlantedLinkIsNotFollowed) {
    const std::string target = dir + "/elsewhere";
    std::ofstream(target) << "keep\n";
    // The link stands where the log file would be created, so a logger that followed it would add
    // the message to the target.
    ASSERT_EQ(symlink(target.c_str(), hrx_log_path().c_str()), 0);
    hrx_log_error("%s", "a message");
    std::ifstream f(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "keep\n");
    // Removes the link itself and leaves its target alone.
    unlink(hrx_log_path().c_str());
}

} // namespace
