// Workspace settings that change what the compiler writes.
#include <fstream>
#include <sstream>

#include "compiler_fixture.h"

namespace {

class SettingsTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        // The expressions below read these names, and reading an undefined name is a compile
        // error.
        for (const char* n : {"a", "b", "c", "x", "y"}) define_global(n, MAT);
    }
};

TEST_F(SettingsTest, ChainedPlusMinus) {
    ws_.chained_plus_minus = 1;
    // The number after PLUSMINUS_CHAIN counts operands, not operators: a, b and c give 3 with two
    // signs. Parentheses end a chain, so the next case gives two chains of 2, the second taking
    // the first one's result as an operand.
    EXPECT_EQ(listing_of("x = a + b - c"),
              "MAT+OP_TARGET x; MAT a; MAT b; MAT c; PLUSMINUS_CHAIN 3 PLUS MINUS; ASSIGN");
    EXPECT_EQ(listing_of("x = (a - b) + c"),
              "MAT+OP_TARGET x; MAT a; MAT b; PLUSMINUS_CHAIN 2 MINUS; MAT c; PLUSMINUS_CHAIN 2 "
              "PLUS; ASSIGN");
}

TEST_F(SettingsTest, ConstantElementIndex) {
    ws_.atomic_elem_single_numeric_index = 1;
    // The short form needs one literal index in an expression that is read; spaces inside the
    // brackets do not matter. The cases after this one keep the general form: index 0, two
    // indexes, and an element that is assigned to.
    EXPECT_EQ(listing_of("x = y[3] + y[ 12 ]"),
              "MAT+OP_TARGET x; CONSTINDEX MAT y[3]; CONSTINDEX MAT y[12]; PLUS; ASSIGN");
    EXPECT_EQ(listing_of("x = y[0]"), "MAT+OP_TARGET x; MAT+OP_INDEXED y; INTSCAL 0; RBRK; ASSIGN");
    EXPECT_EQ(listing_of("x = y[3,1]"),
              "MAT+OP_TARGET x; MAT+OP_INDEXED y; INTSCAL 3; INTSCAL 1; COMMAOP; RBRK; ASSIGN");
    EXPECT_EQ(listing_of("y[3] = 1"),
              "MAT+OP_INDEXED+OP_TARGET y; INTSCAL 3; RBRK; INTSCAL 1; ASSIGN");
}

TEST_F(SettingsTest, StringLiteralPolicy) {
    // Without the setting the quoted items are character data of a matrix.
    EXPECT_EQ(listing_of("let s = {\"a\" \"b\"}").rfind("MAT+OP_TARGET s; LET MAT 1x2 ", 0), 0u)
        << listing_of("let s = {\"a\" \"b\"}");
    ws_.policy_word = 16;
    EXPECT_EQ(listing_of("let s = {\"a\" \"b\"}"),
              "STRARRAY+OP_TARGET s; LET STRARRAY 1x2 [5 words]; ASSIGN");
}

TEST_F(SettingsTest, MissingTextAndComplexLetter) {
    std::snprintf(ws_.missing_value_text, sizeof(ws_.missing_value_text), "NA");
    std::snprintf(ws_.imaginary_unit, sizeof(ws_.imaginary_unit), "j");
    // The listing gives the three real parts first and then the three imaginary parts. 2j is
    // therefore 0 in the first group and 2 in the second, while the element written N has its
    // marker in the first group and 0 in the second.
    EXPECT_EQ(listing_of("x = {1 N 2j}"),
              "MAT+OP_TARGET x; LET MAT 1x3 complex 1 0v7fffffff00000000 0 0 0 2; ASSIGN");
}

TEST_F(SettingsTest, LineNumbersAndSourcePath) {
    std::string dir = std::string(ORVIK_TEST_BINARY_DIR) + "/srcdir";
    std::string mkdir = "mkdir -p " + dir;
    ASSERT_EQ(std::system(mkdir.c_str()), 0);
    std::ofstream(dir + "/lib_a.ov") << "y = 2;\n";
    std::string main = std::string(ORVIK_TEST_BINARY_DIR) + "/main_sp.ov";
    std::ofstream(main) << "x = 1;\n#include lib_a.ov;\n";
    // The first directory does not exist, so the include is found only if the search goes on to
    // the second entry. The workspace points into this string, which must outlive the compile; the
    // pointer is reset before the string goes away.
    std::string list = "/nonexistent;" + dir;
    ws_.src_path = list.data();
    ws_.line_numbers = 1;
    ASSERT_EQ(compile_file(main), 0) << (errors().empty() ? "" : errors()[0]);
    ws_.src_path = nullptr;
    std::string code = listing();
    // Only the first 9 characters are compared, which leaves out what follows the file number.
    EXPECT_EQ(code.substr(0, 9), "T_FILE 1 ");
    EXPECT_NE(code.find("T_LINE 1; MAT+OP_TARGET x"), std::string::npos);
    EXPECT_NE(code.find("MAT+OP_TARGET y; INTSCAL 2"), std::string::npos);
}

} // namespace

namespace {

TEST_F(SettingsTest, IncludedirAddsADirectoryBesideTheFile) {
    std::string dir = std::string(ORVIK_TEST_BINARY_DIR) + "/incdir";
    std::string mkdir = "mkdir -p " + dir + "/sub";
    ASSERT_EQ(std::system(mkdir.c_str()), 0);
    std::ofstream(dir + "/sub/lib_b.ov") << "y = 3;\n";
    std::string main = dir + "/main_inc.ov";
    std::ofstream(main) << "#includedir sub;\n#include lib_b.ov;\nx = y;\n";
    ASSERT_EQ(compile_file(main), 0) << (errors().empty() ? "" : errors()[0]);
    // The included statement comes out where the include line stood, ahead of x = y. That order
    // matters, since y is not defined until the included file assigns it.
    EXPECT_EQ(listing(), "MAT+OP_TARGET y; INTSCAL 3; ASSIGN; MAT+OP_TARGET x; MAT y; ASSIGN");
    // The effective source path and the list of added directories get it;
    // the configured source path stays as written.
    ASSERT_NE(ws_.src_path_effective, nullptr);
    EXPECT_EQ(std::string(ws_.src_path_effective), dir + "/sub");
    ASSERT_NE(ws_.includedir_paths, nullptr);
    EXPECT_EQ(std::string(ws_.includedir_paths), dir + "/sub");
    EXPECT_EQ(ws_.src_path, nullptr);
    // Both strings are heap blocks that the test releases itself; clearing the pointers keeps the
    // workspace from holding freed memory.
    std::free(ws_.src_path_effective);
    std::free(ws_.includedir_paths);
    ws_.src_path_effective = ws_.includedir_paths = nullptr;
}

} // namespace

namespace {

TEST_F(SettingsTest, StatementsOfATextGoToTheLogFile) {
    std::string log = std::string(ORVIK_TEST_BINARY_DIR) + "/statements.log";
    // Lines left by an earlier run must not be able to reach the exact comparison below.
    std::remove(log.c_str());
    std::snprintf(ws_.log_file, sizeof(ws_.log_file), "%s", log.c_str());
    ASSERT_EQ(compile_text("x = 1;   y = 2"), 0);
    ws_.log_file[0] = 0;
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    // Each statement gets its own line ending in a semicolon: the extra spaces between the two are
    // dropped, and the last one gains the semicolon it lacked.
    EXPECT_EQ(text.str(), "x = 1;\ny = 2;\n");
}

} // namespace
