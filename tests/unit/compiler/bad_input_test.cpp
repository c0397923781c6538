// Malformed text of every kind fails with compile errors: never a crash, a
// hang or a success.
#include "compiler_fixture.h"

namespace {

class BadInputTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        define_global("f", PROC);
        define_global("a", MAT);
    }
    void expect_failure(const std::string& text, const char* first_error = nullptr) {
        EXPECT_NE(compile_text(text), 0) << text.substr(0, 60);
        EXPECT_EQ(cp_.program_size, 0u) << text.substr(0, 60);
        if (first_error) {
            ASSERT_FALSE(errors().empty()) << text.substr(0, 60);
            EXPECT_EQ(errors()[0], first_error) << text.substr(0, 60);
        }
    }
};

TEST_F(BadInputTest, NestingLimits) {
    // Open brackets wait on the operator stack too, so its 199 entries are
    // the limit that nested brackets meet first.
    EXPECT_EQ(compile_text("x = " + std::string(190, '(') + "1" + std::string(190, ')')), 0);
    expect_failure("x = " + std::string(201, '(') + "1" + std::string(201, ')'),
                   "4 Compiler stack overflow - too complex");
    // Every "-" waits on the operator stack until the operand arrives.
    std::string deep = "x = ";
    for (int i = 0; i < 250; ++i) deep += "- ";
    expect_failure(deep + "1", "4 Compiler stack overflow - too complex");
    expect_failure("x = f(" + std::string(300, '[') + "1", nullptr);
}

TEST_F(BadInputTest, OverlongTextsAreBounded) {
    expect_failure("x = " + std::string(90000, '1'), "8 Syntax error");
    expect_failure("x = \"" + std::string(100, 'a'), "97 String not closed");
    expect_failure(std::string(40, 'n') + " = 1", "91 Symbol too long");
    std::string many_defines;
    for (int i = 0; i < 310; ++i) many_defines += "#define D" + std::to_string(i) + " 1;";
    expect_failure(many_defines, "560 Too many #DEFINE's");
}

TEST_F(BadInputTest, StrayCharactersAndFragments) {
    const char* cases[] = {
        "x = ?",
        "x = 1 2",
        "x = ,",
        "x = )(",
        "x = [",
        "x = ]",
        "x = {",
        "x = }",
        "x = {1 2",
        "x = \"",
        "x = 1:",
        "x = :1",
        "x = ..",
        "x = '",
        "x = !",
        "x = a''b[",
        "{",
        "{a,",
        "{a, b} =",
        "= 1",
        "x ==",
        "x = f(",
        "x = f(1,",
        "x = a[1,,2]",
        "x = @",
        "x = \\",
        "x = 0x",
        "x = 0b2",
        "x = 1e+",
        "let",
        "let x[",
        "let x[2,",
        "let x = {1,",
        "string s = {\"a\" \"b",
        "#ifdef",
        "#if",
        "#define",
        "x = a\x01",
        "x = `",
        "x = ~",
        "x = a[.",
        "x = a[:",
        "x = a[1:2:3:4]",
        "x = &",
        "x = &f(",
        "x = * ",
    };
    for (const char* c : cases) expect_failure(c);
}

TEST_F(BadInputTest, SelfGrowingDefinesStopAtTheLengthLimitQuickly) {
    // Found by the fuzzer: a value holding its own name behind a quoted text
    // made every growth step rescan the whole statement.
    expect_failure("#define PI 1\"a\"PI;  define PI 1\"a\"\xff\xff\xad\xff\xff"
                   "B\xff 2};");
    expect_failure("#define X (X+1); y = X");
}

TEST_F(BadInputTest, ARedefinedProcedureWithManyReturnsFreesItsOldBody) {
    // Found by the fuzzer: a return count of 64 or more sets the type-word
    // bits that mark a data value borrowed, and the old body was kept.
    compile_text("proc 80=shout;endp;proc shout;endp");
    compile_text("proc (70) = g(x); retp(x); endp; proc g(x); endp;");
    workspace_new(&ws_);
}

TEST_F(BadInputTest, EmbeddedZeroEndsTheText) {
    std::string text("x = 1;", 6);
    text += '\0';
    text += "y = (";
    EXPECT_EQ(compile_text(text.c_str()), 0);
}

} // namespace
