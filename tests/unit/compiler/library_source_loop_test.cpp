// The source statement loop beside the libraries: statements of a text go to
// the command log while it is on, and statements after comment lines carry
// their own line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "compiler_fixture.h"

namespace {

class SourceLoopTest : public CompilerTest {
  protected:
    std::string scratch(const char* name) const {
        return std::string(ORVIK_TEST_BINARY_DIR) + "/" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "." + name;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(SourceLoopTest, CommandLogTakesTheStatementsWhileOn) {
    const std::string log = scratch("comlog");
    const std::string plain = scratch("plainlog");
    std::remove(log.c_str());
    std::remove(plain.c_str());
    std::snprintf(ws_.command_log_name, sizeof ws_.command_log_name, "%s", log.c_str());
    std::snprintf(ws_.log_file, sizeof ws_.log_file, "%s", plain.c_str());
    ws_.command_log_on = 1;
    ASSERT_EQ(compile_text("  x = 1; /* note */ y = 2"), 0);
    ws_.command_log_on = 0;
    ASSERT_EQ(compile_text("z = 3;"), 0);
    ws_.log_file[0] = 0;
    // Both logs get the statements, without leading blanks or comments; the
    // command log only while it is on.
    EXPECT_EQ(read(log), "x = 1;\ny = 2;\n");
    EXPECT_EQ(read(plain), "x = 1;\ny = 2;\nz = 3;\n");
}

TEST_F(SourceLoopTest, StatementsAfterCommentsCarryTheirOwnLine) {
    ws_.line_numbers = 1;
    const std::string file = scratch("src.ov");
    std::ofstream(file) << "/* c */\n// one\n// two\nx = 1;\n@ at\ncomment @ /* and\n */ y = 2;\n";
    ASSERT_EQ(compile_file(file), 0);
    const std::string code = listing();
    EXPECT_NE(code.find("T_LINE 4; MAT+OP_TARGET x"), std::string::npos) << code;
    EXPECT_NE(code.find("T_LINE 7; MAT+OP_TARGET y"), std::string::npos) << code;
}

} // namespace
