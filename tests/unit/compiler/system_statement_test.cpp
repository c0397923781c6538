// The system statement and the name services beside it.
#include <cmath>

#include "run_fixture.h"
#include "executer/system_stmt.h"

namespace {

TEST(SystemExitCode, TruncatesTowardZeroAndMapsTheRestToTheSmallestCode) {
    const struct {
        double x;
        int32_t code;
    } cases[] = {
        {0, 0},
        {3, 3},
        {2.9, 2},
        {-2.9, -2},
        {1e10, INT32_MIN},
        {-1e10, INT32_MIN},
        {2147483647.5, 2147483647},
        {2147483648.0, INT32_MIN},
        {-2147483648.0, INT32_MIN},
        {std::nan(""), INT32_MIN},
        {INFINITY, INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(system_exit_code(c.x), c.code) << c.x;
}

class SystemStatementTest : public ProgramRunTest {
  protected:
    int run(const std::string& text) {
        EXPECT_EQ(compile_text(text), 0) << text;
        return run_compiled();
    }
};

TEST_F(SystemStatementTest, EndsTheRunResetsTheWorkspaceAndRequestsTheExit) {
    EXPECT_EQ(run("x = 5; y = ones(3,3); system 3; push 9"), EXLOOP_FINISHED);
    EXPECT_EQ(top_, 0u); // the push after it never ran
    EXPECT_EQ(ws_.exit_requested, 1);
    EXPECT_EQ(ws_.exit_code, 3);
    EXPECT_EQ(ws_.globals->count, 1u); // only the reserved record is left
}

TEST_F(SystemStatementTest, WithoutAnOperandTheCodeIsZero) {
    ws_.exit_code = 77;
    EXPECT_EQ(run("system"), EXLOOP_FINISHED);
    EXPECT_EQ(ws_.exit_requested, 1);
    EXPECT_EQ(ws_.exit_code, 0);
}

TEST_F(SystemStatementTest, AStringOperandIsReleasedWithTheStatement) {
    // The string's first eight bytes are no number in range: the code is the
    // smallest one; the buffer is freed (the sanitizer build checks it).
    EXPECT_EQ(run("system \"abcdefgh\""), EXLOOP_FINISHED);
    EXPECT_EQ(ws_.exit_requested, 1);
    EXPECT_EQ(ws_.exit_code, INT32_MIN);
}

TEST_F(SystemStatementTest, GlobalNameByOffsetFindsTheNameOrLeavesTheBuffer) {
    define_global("alpha_value", MAT);
    char buffer[33];
    std::memset(buffer, 'z', sizeof buffer);
    global_name_by_offset(&ws_, 1234567 * 64, buffer);
    EXPECT_EQ(buffer[0], 'z');
    int64_t off = global_symbol_lookup(&ws_, "alpha_value", 0);
    ASSERT_GE(off, 0);
    global_name_by_offset(&ws_, uint64_t(off), buffer);
    EXPECT_STREQ(buffer, "alpha_value");
    define_global("a2345678901234567890123456789012", MAT); // 32 characters, no NUL
    off = global_symbol_lookup(&ws_, "a2345678901234567890123456789012", 0);
    ASSERT_GE(off, 0);
    global_name_by_offset(&ws_, uint64_t(off), buffer);
    EXPECT_STREQ(buffer, "a2345678901234567890123456789012");
}

TEST(NameComparisons, CaseAndOrder) {
    EXPECT_EQ(names_equal_nocase("Alpha_1", "aLPHA_1"), 1);
    EXPECT_EQ(names_equal_nocase("alpha", "alphab"), 0);
    EXPECT_EQ(names_equal_nocase("", ""), 1);
    // Only A-Z fold: other bytes must match exactly.
    EXPECT_EQ(names_equal_nocase("\xC4", "\xE4"), 0);
    const char entry[] = "beta";
    EXPECT_LT(compare_name_entry("alpha", entry), 0);
    EXPECT_EQ(compare_name_entry("beta", entry), 0);
    EXPECT_GT(compare_name_entry("gamma", entry), 0);
}

} // namespace
