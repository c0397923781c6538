// The output-file and printer line writers and the spool command.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "print_fixture.h"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class OutputRoadTest : public PrintTest {
  protected:
    void open_output(const char* name, int width) {
        path_ = std::string(ORVIK_TEST_BINARY_DIR) + "/" + name;
        const int h = file_handle_create(ws_, ctx_, path_.c_str());
        ASSERT_GE(h, 4);
        ctx_->output_handle = uint32_t(h);
        ctx_->output_width = width;
    }
    // Closes the output file and returns its text.
    std::string finish_output() {
        output_file_close(ws_, ctx_);
        return read_file(path_);
    }
    std::string path_;
};

TEST_F(OutputRoadTest, LinesBreakAtTheWidth) {
    static const std::string long_line(300, 'x');
    const struct {
        int width;
        std::vector<std::pair<const char*, bool>> writes; // text, wrap check
        const char* file;
    } cases[] = {
        // 70 pending and 10 more reach width 80: a new line first.
        {80,
         {{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", true},
          {"bbbbbbbbbb", true}},
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\nbbbbbbbbbb"},
        // Without the wrap check only a full line breaks.
        {5, {{"abcdefgh", false}}, "abcde\nfgh"},
        // An element as long as the width starts after an empty line.
        {4, {{"abcd", true}}, "\nabcd"},
        // Newlines, form feeds and Ctrl-Z end lines.
        {80, {{"a\n\n\nb", true}}, "a\n\n\nb"},
        {80,
         {{"a\fb\x1a"
           "c",
           true}},
         "a\fb\x1a"
         "c"},
        // Width 256 never breaks a line.
        {256, {{long_line.c_str(), true}}, long_line.c_str()},
    };
    int n = 0;
    for (const auto& c : cases) {
        open_output(("lines" + std::to_string(n++) + ".out").c_str(), c.width);
        for (const auto& [text, wrap] : c.writes)
            ASSERT_EQ(
                output_file_write(ws_, ctx_, ctx_->output_handle, text, wrap, int(strlen(text))),
                1);
        EXPECT_EQ(finish_output(), c.file) << c.width;
    }
}

TEST_F(OutputRoadTest, PendingTextWaitsForTheLineEnd) {
    open_output("pending.out", 80);
    output_file_write(ws_, ctx_, ctx_->output_handle, "a\n\n\nb", 1, 5);
    EXPECT_EQ(read_file(path_), "a\n\n\n");
    EXPECT_EQ(ctx_->output_pending, 1);
    EXPECT_EQ(finish_output(), "a\n\n\nb");
    EXPECT_EQ(ctx_->output_handle, 0u);
}

TEST_F(OutputRoadTest, PrintGoesToScreenAndFile) {
    open_output("print.out", 256);
    ws_->matrix_format = pf_make(4, 1, 1, 4, 1, pf::ON);
    EXPECT_EQ(print({matrix(2, 1, {1, 2})}), "\n 1.0 \n 2.0 ");
    EXPECT_EQ(finish_output(), "\n 1.0 \n 2.0 ");

    open_output("screen_off.out", 256);
    ws_->screen_on = 0;
    EXPECT_EQ(print({scalar(3)}), "");
    EXPECT_EQ(finish_output(), " 3.0 ");
}

TEST_F(OutputRoadTest, FailedWriteClosesTheFileAndFails) {
    // A handle whose descriptor is gone: every write is short.
    open_output("broken.out", 256);
    const int h = int(ctx_->output_handle);
    ASSERT_EQ(file_handle_close(ws_, ctx_, h), 0);
    int result = 0;
    print({scalar(1), scalar(2)}, 0, 0, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ctx_->output_handle, 0u);
    // 153 for the close of the broken handle, then 132 for the write.
    EXPECT_EQ(ctx_->error_counter, 2u);
}

// The printer, with a spool command that copies the page next to the tests.
class PrinterTest : public PrintTest {
  protected:
    void SetUp() override {
        PrintTest::SetUp();
        dir_ = std::string(ORVIK_TEST_BINARY_DIR) + "/spool dir; $(x)";
        mkdir(dir_.c_str(), 0700);
        // Tests may run side by side: each has its own files.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::string spool = dir_ + "/it's a page " + test;
        snprintf(ws_->spool_file_name, sizeof ws_->spool_file_name, "%s", spool.c_str());
        ws_->spool_file = fopen(spool.c_str(), "w");
        ASSERT_NE(ws_->spool_file, nullptr);
        pages_ = std::string(ORVIK_TEST_BINARY_DIR) + "/pages " + test + ".txt";
        unlink(pages_.c_str());
        snprintf(ws_->spool_command, sizeof ws_->spool_command, "cat $file >> '%s'",
                 pages_.c_str());
    }
    void TearDown() override {
        if (ws_->spool_file) fclose(ws_->spool_file);
        ws_->spool_file = nullptr;
        unlink(ws_->spool_file_name);
        PrintTest::TearDown();
    }
    std::string dir_, pages_;
};

TEST_F(PrinterTest, FormFeedSpoolsThePage) {
    lprint_write(ws_, ctx_, "first line\nsecond", 1, 17);
    EXPECT_EQ(read_file(pages_), "");
    lprint_write(ws_, ctx_, "\f", 0, 1);
    EXPECT_EQ(read_file(pages_), "first line\nsecond\f");
    // The spool file starts the next page empty.
    lprint_write(ws_, ctx_, "next\f", 0, 5);
    EXPECT_EQ(read_file(pages_), "first line\nsecond\fnext\f");
}

TEST_F(PrinterTest, PrinterBreaksLinesAtItsWidth) {
    // An element that would reach the width starts a new line.
    ws_->printer_width = 11;
    ws_->matrix_format = pf_make(4, 1, 0, 4, 1, pf::ON | pf::FLUSH);
    const uint32_t words[2] = {0, 0};
    const char* cursor = reinterpret_cast<const char*>(words);
    stack_.assign(1, ValueDescriptor{});
    stack_.push_back(matrix(1, 3, {1, 2, 3}));
    EXPECT_EQ(print_value(ws_, ctx_, stack_.data(), 1, &cursor, PRINT_TO_PRINTER), 0);
    EXPECT_EQ(captured_output(), ""); // nothing on the screen
    // The flush bit spooled the page with its pending line.
    EXPECT_EQ(read_file(pages_), " 1.0  2.0 \n 3.0 ");
}

TEST_F(PrinterTest, FinishSpoolsTheLastPage) {
    lprint_write(ws_, ctx_, "tail", 1, 4);
    printer_finish(ws_);
    EXPECT_EQ(read_file(pages_), "tail\n\f");
    EXPECT_EQ(ws_->printer_pending, 0);
}

TEST(SpoolCommand, FileNameIsQuotedForTheShell) {
    char out[512];
    const struct {
        const char* command;
        const char* name;
        const char* result;
    } cases[] = {
        {"/bin/lp -c $file", "/tmp/lprinttmp.1.2", "/bin/lp -c '/tmp/lprinttmp.1.2'"},
        {"lpr", "/tmp/a b", "lpr '/tmp/a b'"},
        {"lp $file; echo $file", "/tmp/x", "lp '/tmp/x'; echo $file"},
        {"lp $file", "/tmp/$(rm -rf ~);'`", "lp '/tmp/$(rm -rf ~);'\\''`'"},
    };
    for (const auto& c : cases) {
        build_spool_command(c.command, c.name, out, sizeof out);
        EXPECT_STREQ(out, c.result) << c.command;
    }
    build_spool_command(std::string(600, 'x').c_str(), "/tmp/a", out, sizeof out);
    EXPECT_STREQ(out, ""); // a command that does not fit runs nothing
}

} // namespace
