// if/elseif/else/endif, do while/until, for, break and continue, compiled
// from text and run: each program prints the numbers listed beside it.
#include <algorithm>

#include "flow_fixture.h"

namespace {

using Blocks = FlowTest;

// One program text and the exact output expected from it: the printed numbers joined by single
// blanks, as printed_words returns them.
struct Case {
    const char* program;
    const char* printed;
};

// Takes the fixture by reference so that each test body can pass itself. The checks are EXPECTs
// carrying the program text, so one failing program is named and the rest of the table still runs.
void run_cases(FlowTest& t, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::string out = t.run_text(c.program);
        EXPECT_EQ(printed_words(out), c.printed) << c.program;
    }
}

// The loop over x from 1 to 4 drives one chain through each of its arms in turn: 1, 2 and 3 match
// a test and 4 falls to the else, giving 10 20 30 40. The same kind of chain without an else
// prints nothing for x = 1, so only 2 and 3 appear.
TEST_F(Blocks, IfChainsTakeTheFirstTrueBranch) {
    run_cases(
        *this,
        {
            {"x = 3; if x > 2; print 1; else; print 2; endif;", "1"},
            {"x = 1; if x > 2; print 1; else; print 2; endif;", "2"},
            {"x = 1; if x; print 1; endif; print 9;", "1 9"},
            {"x = 0; if x; print 1; endif; print 9;", "9"},
            {"for x(1, 4, 1); if x == 1; print 10; elseif x == 2; print 20; elseif x == 3; "
             "print 30; else; print 40; endif; endfor;",
             "10 20 30 40"},
            {"for x(1, 3, 1); if x == 2; print 2; elseif x == 3; print 3; endif; endfor;", "2 3"},
            // A missing value is true; a 1x1 matrix is tested by its element.
            {"x = error(0); if x; print 1; else; print 0; endif;", "1"},
            {"let m[1,1] = 0; if m; print 1; else; print 0; endif;", "0"},
            // Nesting.
            {"a = 1; b = 0; if a; if b; print 1; else; print 2; endif; print 3; endif;", "2 3"},
        });
}

// The test comes before the body, and the body counts before it prints. With "do while i < 3" the
// test sees 0, 1 and 2 and lets each pass, the prints show 1, 2 and 3, and the test of 3 ends the
// loop. A loop whose first test already ends it prints nothing but the 9 behind it.
TEST_F(Blocks, DoLoopsTestBeforeEachPass) {
    run_cases(*this,
              {
                  {"i = 0; do while i < 3; i = i + 1; print i; endo;", "1 2 3"},
                  {"i = 0; do until i >= 3; i = i + 1; print i; endo;", "1 2 3"},
                  {"i = 5; do while i < 3; print i; endo; print 9;", "9"},
                  {"i = 0; do until 3; print i; endo; print 9;", "9"},
                  // break leaves the innermost loop; continue goes back to its test.
                  {"i = 0; do while 1; i = i + 1; if i > 3; break; endif; print i; endo; print 9;",
                   "1 2 3 9"},
                  {"i = 0; do while i < 5; i = i + 1; if i == 2; continue; endif; print i; endo;",
                   "1 3 4 5"},
                  {"i = 0; do while i < 2; i = i + 1; j = 0; do until j == 2; j = j + 1; "
                   "print (i*10 + j); endo; endo;",
                   "11 12 21 22"},
              });
}

// The operands are start, stop and step, and the stop value itself is included. The step 0.25 is
// exact in binary, so the sum reaches 1 without rounding and the fifth value is printed. In the
// matrix case m holds 2 and 5, and the loop starts at 2, giving 2 3.
TEST_F(Blocks, ForLoopsCountWithTheirStep) {
    run_cases(
        *this,
        {
            {"for i(1, 3, 1); print i; endfor;", "1 2 3"},
            {"for i(3, 1, 1); print i; endfor; print 9;", "9"},
            {"for i(3, 1, -1); print i; endfor;", "3 2 1"},
            {"for i(0, 1, 0.25); print i; endfor;", "0 0.25 0.5 0.75 1"},
            {"for i(1, 2, 1); for j(1, 2, 1); print (i*10 + j); endfor; endfor;", "11 12 21 22"},
            {"for i(1, 5, 1); if i == 3; break; endif; print i; endfor; print 9;", "1 2 9"},
            {"for i(1, 5, 1); if i == 3; continue; endif; print i; endfor;", "1 2 4 5"},
            // continue on the last pass leaves the loop.
            {"for i(1, 3, 1); if i == 3; continue; endif; print i; endfor; print 9;", "1 2 9"},
            // break in a do loop inside a for loop leaves only the do loop.
            {"for i(1, 2, 1); do while 1; break; endo; print i; endfor;", "1 2"},
            // A counter name is free again after its loop, and an inner loop may
            // break without disturbing the outer counter.
            {"for i(1, 2, 1); for j(1, 3, 1); if j == 2; break; endif; endfor; print i; endfor; "
             "i = 7; print i;",
             "1 2 7"},
            // A matrix operand gives its first element.
            {"let m[2,1] = 2 5; for i(m, 3, 1); print i; endfor;", "2 3"},
        });
}

// These programs fail while they run. A zero step and a missing step give the same number, 538,
// and a condition that is a 2x2 matrix gives 41 in an if and in a do loop alike.
TEST_F(Blocks, LoopRunTimeErrors) {
    const struct {
        const char* program;
        int error;
    } cases[] = {
        {"for i(1, 3, 0); print i; endfor;", 538},
        {"x = error(0); for i(1, 3, x); print i; endfor;", 538},
        {"let m[2,2] = 1 2 3 4; if m; print 1; endif;", 41},
        {"let m[2,2] = 1 2 3 4; do while m; endo;", 41},
        {"s = \"a\"; if s; print 1; endif;", 71},
    };
    for (const auto& c : cases) {
        run_text(c.program);
        EXPECT_EQ(result_, EXLOOP_FAILED) << c.program;
        // The whole list is compared, so a second error posted after the expected one fails the
        // case too.
        EXPECT_EQ(error_numbers(), std::vector<int>{c.error}) << c.program;
    }
}

// The closing word is checked against the innermost open block. In "do while 1; if 1; endo;" the
// if was opened last, so ENDIF is expected although a do loop is open below it. With no block open
// the text says "Expected nothing". The blank at the end of each message is part of the text.
TEST_F(Blocks, UnclosedAndMismatchedBlocksAreCompileErrors) {
    const struct {
        const char* program;
        const char* message;
    } cases[] = {
        {"if 1; print 1;", "found 'End of File' : Expected keyword 'ENDIF' "},
        {"do while 1; if 1; endo;", "found keyword 'ENDO' : Expected keyword 'ENDIF' "},
        {"if 1; endo;", "found keyword 'ENDO' : Expected keyword 'ENDIF' "},
        {"do while 1; endif;", "found keyword 'ENDIF' : Expected keyword 'ENDO' "},
        {"for i(1,2,1); endo;", "found keyword 'ENDO' : Expected keyword 'ENDFOR' "},
        {"endfor;", "found keyword 'ENDFOR' : Expected nothing "},
        {"else;", "found keyword 'ELSE' : Expected nothing "},
    };
    for (const auto& c : cases) {
        EXPECT_NE(compile_text(c.program), 0) << c.program;
        // An ASSERT, because the lines below index the first message; an empty list would be read
        // out of bounds.
        ASSERT_FALSE(captured_messages().empty()) << c.program;
        EXPECT_EQ(captured_messages()[0].text, c.message) << c.program;
        EXPECT_EQ(captured_messages()[0].number, 1001) << c.program;
    }
}

// Only the presence of the expected number is checked, not its position, since a statement may
// post more than one error.
TEST_F(Blocks, StatementErrors) {
    const struct {
        const char* program;
        int error;
    } cases[] = {
        {"break;", 288},
        {"continue;", 289},
        {"if 1; else 3; endif;", 8},
        {"if 1; endif x;", 8},
        {"if 1; elseif; endif;", 460},
        // The name reader posts 91 for the word, then the statement 8.
        {"do forever; endo;", 8},
        {"for i(1,2,1); for i(1,2,1); endfor; endfor;", 736},
        {"for i 1,2,1; endfor;", 8},
        {"for i(1,2,1); break x; endfor;", 8},
    };
    for (const auto& c : cases) {
        EXPECT_NE(compile_text(c.program), 0) << c.program;
        std::vector<std::string> numbers;
        // An entry of errors() is the number, a blank and the text, so cutting "8 Syntax error" at
        // the first blank leaves "8".
        for (const std::string& e : errors()) numbers.push_back(e.substr(0, e.find(' ')));
        EXPECT_NE(std::find(numbers.begin(), numbers.end(), std::to_string(c.error)), numbers.end())
            << c.program;
    }
}

// 299 open blocks still fit and the 300th does not. The second program never closes its blocks, so
// the overflow has to be the first error posted.
TEST_F(Blocks, ThreeHundredNestedBlocksOverflowTheControlStack) {
    std::string ok, over;
    for (int i = 0; i < 299; ++i) ok += "if 1; ";
    for (int i = 0; i < 299; ++i) ok += "endif; ";
    EXPECT_EQ(compile_text(ok), 0);
    for (int i = 0; i < 300; ++i) over += "if 1; ";
    EXPECT_NE(compile_text(over), 0);
    // The blank belongs to the comparison: without it a number such as 41 or 460 would match as
    // well.
    EXPECT_EQ(errors()[0].substr(0, 2), "4 ");
}

TEST_F(Blocks, ForLoopLevelsAndTheirLimit) {
    // The loop table has 100 entries and the outermost loop is level 1: 99
    // nested loops run; the 100th is refused at run time.
    std::string deep, deeper;
    // These loops name no counter, which avoids error 736 for a name already in use by an outer
    // loop. Each runs from 1 to 1, a single pass, so the innermost print runs exactly once at
    // whatever depth.
    for (int i = 0; i < 99; ++i) deep += "for (1, 1, 1); ";
    deep += "print 5; ";
    for (int i = 0; i < 99; ++i) deep += "endfor; ";
    EXPECT_EQ(printed_words(run_text(deep)), "5");
    for (int i = 0; i < 100; ++i) deeper += "for (1, 1, 1); ";
    for (int i = 0; i < 100; ++i) deeper += "endfor; ";
    run_text(deeper);
    EXPECT_EQ(error_numbers(), std::vector<int>{477});
}

} // namespace
