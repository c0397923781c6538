// The checks that close a threadfor block: the body is parsed as one text and
// the parser's broadcast and slice findings are printed.
#include "compiler_fixture.h"

namespace {

// Compiles small threadfor programs and checks two separate channels: text sent to the output
// hook, gathered in one static string, and numbered messages searched by has_error. The hook is a
// lambda without captures, so it reaches the string through this function. The string outlives
// each test, which is why SetUp empties it before installing the hook.
std::string& printed() {
    static std::string text;
    return text;
}

class ThreadForChecksTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        printed().clear();
        set_output_hook([](const char* text) { printed() += text; });
    }
    bool has_error(int number) const {
        for (auto& m : captured_messages())
            if (m.kind == 0 && m.number == number) return true;
        return false;
    }
};

TEST_F(ThreadForChecksTest, SliceFindingsArePrintedOnePerRunAndTheCompileFails) {
    EXPECT_NE(compile_text("x = zeros(4,1);\nthreadfor i(1,4,1);\n  x = i;\n  x[.,i] = 3;\n"
                           "threadendfor;"),
              0);
    // Both the unindexed store to x and the store through x[.,i] are reported, in source order,
    // each on its own line.
    EXPECT_EQ(printed(), "THREADFOR: Slice indexing error: x\n"
                         "THREADFOR: Slice indexing error: x[.,i]\n");
    EXPECT_EQ(cp_.status, 2u);
    EXPECT_EQ(cp_.threadfor_collecting, 0u);
    EXPECT_EQ(cp_.threadfor_count, 0);
}

TEST_F(ThreadForChecksTest, ACleanBodyPrintsNothingAndStopsCollecting) {
    // The return value is not checked here; the test relies on the status and the collecting state
    // below.
    compile_text("x = zeros(4,1);\nthreadfor i(1,4,1);\n  x[i] = i;\nthreadendfor;\ny = 1;");
    EXPECT_EQ(printed(), "");
    EXPECT_NE(cp_.status, 2u);
    EXPECT_EQ(cp_.threadfor_collecting, 0u);
    EXPECT_EQ(cp_.threadfor_body, nullptr);
}

TEST_F(ThreadForChecksTest, ANestedThreadForIsAnErrorAndEndsTheCollection) {
    EXPECT_NE(compile_text("x = zeros(4,1);\nthreadfor i(1,4,1);\n threadfor j(1,2,1);\n"
                           "  x[i] = j;\n threadendfor;\nthreadendfor;"),
              0);
    EXPECT_TRUE(has_error(707));
    // Error 707 arrives as a message, so the hook's text stays empty.
    EXPECT_EQ(printed(), "");
}

} // namespace
