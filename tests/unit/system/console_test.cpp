// The console intrinsics through a test host's hooks: the cursor hook absent
// and present, typed lines and matrices, the screen functions, and the
// intrinsics that answer without the machine.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "../compiler/flow_fixture.h"
#include "hooks.h"
#include "system_services.h"

namespace {

std::deque<std::string>& typed() {
    static std::deque<std::string> lines;
    return lines;
}

// As the terminal's hook: a typed line with its line end and its length,
// -1 (no more input) once the lines run out.
int typed_line(char* buffer, int size) {
    if (typed().empty()) return -1;
    const int n = std::snprintf(buffer, size_t(size), "%s\n", typed().front().c_str());
    typed().pop_front();
    return n < size ? n : size - 1;
}

int clears = 0;
int last_mode = -1;

class Console : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        typed().clear();
        set_line_input_hook(typed_line);
        set_cursor_hook(nullptr);
    }
    void TearDown() override {
        set_line_input_hook(nullptr);
        set_cursor_hook(nullptr);
        set_console_screen_functions(nullptr, nullptr);
        FlowTest::TearDown();
    }
};

TEST_F(Console, CursorWithAndWithoutHook) {
    EXPECT_EQ(run_text("format /rd 6,0;\nprint csrcol() csrlin();\n"), "     1      0 \n");
    set_cursor_hook([] { return (12 << 16) | 34; });
    EXPECT_EQ(run_text("format /rd 6,0;\nprint csrcol() csrlin();\n"), "    34     12 \n");
}

TEST_F(Console, TypedLineLosesItsLineEnd) {
    typed().push_back("abc\r\n");
    EXPECT_EQ(run_text("format /rd 4,0;\ns = cons();\nprint strlen(s);\nprint s;\n"),
              "   3 \nabc\n");
    EXPECT_EQ(run_text("format /rd 4,0;\nprint strlen(cons());\n"), "   0 \n");
}

TEST_F(Console, TypedMatrices) {
    for (const char* l : {"1", "2", "", "4.5", "x"}) typed().push_back(l);
    EXPECT_EQ(run_text("format /rd 6,1;\nx = con(2, 2);\nprint x;\nprint type(x) iscplx(x);\n"),
              // The prompts stay on the line that the host echoes the input to;
              // a matrix stays on its last element until "x".
              "- (1,1) - (1,2) - (2,1) - (2,2) - (2,2) [ 4.500000000000000e+00 ] \n"
              "   1.0    2.0 \n   0.0    4.5 \n   6.0    0.0 \n");
    typed().push_back("1+2i");
    EXPECT_EQ(run_text("format /rd 6,1;\nx = con(1, 1);\nprint real(x) imag(x) iscplx(x);\n"),
              "?    1.0    2.0    1.0 \n");
    // A missing count is refused before anything is allocated.
    run_text("x = con(miss(0, 0), 3);");
    EXPECT_EQ(error_numbers(), std::vector<int>{104});
    captured_messages().clear();
    run_text("x = con(0, 3);");
    EXPECT_EQ(error_numbers(), std::vector<int>{104});
    captured_messages().clear();
    run_text("x = con(ones(2, 1), 3);");
    EXPECT_EQ(error_numbers(), std::vector<int>{41});
}

// The editor's walk on a 2 x 3 matrix: moving commands, positions out of
// range, the last row, complex and real entries, characters, missing values,
// the display modes and diagonal walking.
TEST_F(Console, EditorCommandsOnAMatrix) {
    for (const char* l :
         {"b",           "t", "g 2,4", "g 3,1", "g 3",   "D", "d",  "1-2i", "t", "1 + 2i", "1e-5",
          "'abcdefghij", ".", "c",     "g 1,3", "g 2,1", "s", "\\", "n",    "4", "x"})
        typed().push_back(l);
    EXPECT_EQ(run_text("format /rd 6,1;\nx = con(2, 3);\n"
                       "print real(x[1,1]) imag(x[1,1]) (real(x[1,2]) == 1e-5) imag(x[1,2]) "
                       "real(x[2,3]) imag(x[2,3]) real(x[2,1]) iscplx(x);\n"),
              "- (1,1) - (2,3) - (1,1) Column out of range\n"
              "- (1,1) Row out of range\n"
              "- (1,1) Indexing matrix as vector\n"
              "- (1,3) - (2,3) - (2,3) "
              "- (2,3) [ 1.000000000000000e+00 - 2.000000000000000e+00i ] "
              "- (1,1) - (1,2) - (1,3) - (2,1) - (2,2) Display element as character\n"
              "- (2,2) - (1,3) [ 'abcdefgh' ] - (2,1) [ . ] 2 rows, 3 columns\n"
              "- (2,1) [ . ] \\ (2,1) [ . ] Display element as numeric\n"
              "\\ (2,1) [ . ] \\ (2,1) [ 4.000000000000000e+00 ] "
              "   1.0    2.0    1.0    0.0    1.0   -2.0    4.0    1.0 \n");
}

// A vector is finished after its last element; "?" prints the key summary
// and does not advance.
TEST_F(Console, EditorEndsAVectorAndShowsHelp) {
    for (const char* l : {"?", "1", "2", "3"}) typed().push_back(l);
    const std::string help = "\n"
                             "   u   up one row               U   first row\n"
                             "   d   down one row             D   last row\n"
                             "   l   left one column          L   first column\n"
                             "   r   right one column         R   last column\n"
                             "\n"
                             "   t   first element\n"
                             "   b   last element\n"
                             "\n"
                             "   g #, #   goto element\n"
                             "   g #      goto element of vector\n"
                             "\n"
                             "   h   move horizontally, default\n"
                             "   v   move vertically\n"
                             "   \\   move diagonally\n"
                             "\n"
                             "   s   show size of matrix\n"
                             "   n   display element as numeric, default\n"
                             "   c   display element as character\n"
                             "\n"
                             "   e   exp(1)\n"
                             "   p   pi\n"
                             "   .   missing value\n"
                             "\n"
                             "   ?   help\n"
                             "   x   exit\n"
                             "\n"
                             "\n   Use a leading single quote for character input.\n\n";
    EXPECT_EQ(run_text("format /rd 6,1;\nx = con(1, 3);\nprint x;\n"),
              "- (1,1) " + help + "- (1,1) - (1,2) - (1,3)    1.0    2.0    3.0 \n");
    // Vertical walking down a column vector; e and p.
    for (const char* l : {"v", "e", "p"}) typed().push_back(l);
    EXPECT_EQ(run_text("format /rd 8,5;\nx = con(2, 1);\nprint x';\n"),
              "- (1,1) | (1,1) | (2,1)  2.71828  3.14159 \n");
}

TEST_F(Console, ScreenFunctionsAndFixedAnswers) {
    EXPECT_EQ(run_text("format /rd 4,0;\ncls;\nprint csrtype(2);\n"), "   0 \n");
    set_console_screen_functions([] { ++clears; },
                                 [](int mode) {
                                     last_mode = mode;
                                     return 1;
                                 });
    EXPECT_EQ(run_text("format /rd 4,0;\ncls;\nprint csrtype(2.7);\n"), "   1 \n");
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(last_mode, 2);
    ws_.coreleft_bytes = 2 * 1048576;
    EXPECT_EQ(run_text("format /rd 10,0;\nprint coreleft() ndpcntrl(5, \"x\") ndpchk(7);\n"),
              "   2097152          0          0 \n");
    EXPECT_EQ(run_text("format /rd 4,0;\ntab(5);\nprint 1;\n"), "   1 \n");
    run_text("tab(1 ~ 2);");
    EXPECT_EQ(error_numbers(), std::vector<int>{41});
}

} // namespace
