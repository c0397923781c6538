// The modes of compile_expression: where each one stops.
#include <sstream>

#include "compiler_fixture.h"

namespace {

// Calls compile_expression directly to check where a mode stops reading. The helper run() resets
// the compiler's state, compiles one text and keeps the unread remainder in rest_ and the listed
// code in code_, which the tests compare. A result of 1 means success and 0 failure. The program
// buffer is set up once for a test, and run() writes from its start again.
class ExpressionModeTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        for (const char* n : {"a", "b"}) define_global(n, MAT);
        cp_.ws = &ws_;
        ASSERT_EQ(program_buffer_init(&cp_), 0);
    }
    // Compiles text in a mode; returns the result, the rest of the text after
    // the cursor, and the code.
    int run(const char* text, int mode) {
        std::snprintf(text_, sizeof(text_), "%s", text);
        char* cur = text_;
        char* start = cp_.base;
        char* pos = start;
        // Errors left from the previous run would make this one fail, however correct its text.
        cp_.stmt_errors = 0;
        cp_.errors = 0;
        cp_.opstack_depth = 0;
        cp_.bracket_depth = 0;
        cp_.expr_nesting = 0;
        cp_.assign_state = 2;
        captured_messages().clear();
        int r = compile_expression(&cp_, &cur, &pos, mode, 0, 0, 0);
        rest_ = cur;
        std::string full = list_program(&cp_, start, pos);
        std::istringstream lines(full);
        code_.clear();
        // The first 8 characters of a listed line are cut off, leaving the instruction alone.
        for (std::string l; std::getline(lines, l);)
            code_ += (code_.empty() ? "" : "; ") + l.substr(8);
        return r;
    }
    char text_[128];
    std::string rest_, code_;
};

TEST_F(ExpressionModeTest, ListItemsEndAtBlanksCommasAndSemicolons) {
    EXPECT_EQ(run("a b", EXPR_LIST_ITEM), 1);
    EXPECT_EQ(rest_, "b");
    EXPECT_EQ(code_, "MAT a");
    // The blank inside the index does not end the item; the one after the bracket does.
    EXPECT_EQ(run("a[1 2] b", EXPR_LIST_ITEM), 1);
    EXPECT_EQ(rest_, "b");
    EXPECT_EQ(run("a, b", EXPR_LIST_ITEM), 1);
    EXPECT_EQ(rest_, ", b");
    EXPECT_EQ(run("(a b)", EXPR_LIST_ITEM), 0); // two operands inside brackets
    EXPECT_EQ(run("a and b c", EXPR_LIST_ITEM), 1);
    EXPECT_EQ(code_, "MAT a; MAT b; AND");
}

TEST_F(ExpressionModeTest, ArgumentListsEndAtTheirClosingBracket) {
    EXPECT_EQ(run("(a, b+1) + 5", EXPR_ARGUMENTS), 1);
    EXPECT_EQ(rest_, " + 5");
    EXPECT_EQ(code_, "MAT a; MAT b; INTSCAL 1; PLUS");
}

TEST_F(ExpressionModeTest, StructureIndexes) {
    EXPECT_EQ(run("[2].x", EXPR_STRUCT_INDEX), 1);
    EXPECT_EQ(rest_, ".x");
    EXPECT_EQ(code_, "INTSCAL 2; SIRBRK");
    EXPECT_EQ(run("[0]", EXPR_STRUCT_INDEX), 0);
    EXPECT_EQ(errors().at(0), "522 Illegal indexing of dereferenced structure");
    EXPECT_EQ(run("[1 2]", EXPR_STRUCT_INDEX), 0);
    EXPECT_EQ(errors().at(0), "522 Illegal indexing of dereferenced structure");
}

TEST_F(ExpressionModeTest, AnEarlierErrorOfTheCompilationFailsLaterExpressions) {
    EXPECT_EQ(run("a +", EXPR_PLAIN), 0);
    char text[] = "a + b";
    char* cur = text;
    char* pos = cp_.base;
    // This call bypasses the reset in run(), so the error from the incomplete sum still counts.
    EXPECT_EQ(compile_expression(&cp_, &cur, &pos, EXPR_PLAIN, 0, 0, 0), 0);
    EXPECT_EQ(run("a + b", EXPR_PLAIN), 1);
}

} // namespace
