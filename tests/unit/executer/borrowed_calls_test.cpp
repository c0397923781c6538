// Calls that pass a variable holding a matrix, a string or a string array
// are made by the borrowing runner, which counts each call it makes so in
// decoded::borrowed_arguments: also where the call starts its line, so that
// its entry starts at the line's markers and the plain runner leaves it at
// the call's word, past them.
#include <gtest/gtest.h>

#include "../compiler/flow_fixture.h"
#include "executer/decoded_run_helpers.h"

namespace {

// Compiled with line markers, as the terminal compiles.
class BorrowedCalls : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        ws_.line_numbers = 1;
    }
};

TEST_F(BorrowedCalls, ACallThatStartsItsLineIsMadeByTheBorrowingRunner) {
    if (!decoded::enabled()) GTEST_SKIP() << "the decoded form is off";
    const std::string procs = "proc (1) = el(x, i);\n"
                              "    retp(x[i]);\n"
                              "endp;\n"
                              // Not the bare retp(strlen(t)), which the call entry
                              // answers from the variable without borrowing it.
                              "proc (1) = textlen(t);\n"
                              "    retp(strlen(t) + 0);\n"
                              "endp;\n"
                              "proc (1) = local_tests(n);\n"
                              "    local v, s, i;\n"
                              "    v = seqa(2, 2, 5);\n"
                              "    s = 0;\n"
                              "    for i (1, n, 1);\n"
                              "        if el(v, i % 5 + 1) > 6;\n"
                              "            s = s + 1;\n"
                              "        endif;\n"
                              "    endfor;\n"
                              "    retp(s);\n"
                              "endp;\n"
                              "x = seqa(1, 1, 10);\n"
                              "t = \"abcdef\";\n"
                              "s = 0;\n";
    // Each loop makes its call once a pass, 200 passes; what it prints. (The
    // main program's first pass runs on its words: a block runs decoded
    // once it loops or is called.)
    const struct {
        const char* shape;
        const char* loop;
        const char* printed;
    } cases[] = {
        {"an if's test",
         "for i (1, 200, 1);\n"
         "    if el(x, i % 10 + 1) > 7;\n"
         "        s = s + 1;\n"
         "    endif;\n"
         "endfor;\n"
         "print s;\n",
         "       60.000000 \n"},
        {"a do loop's test",
         "k = 0;\n"
         "do while el(x, k % 10 + 1) > 0 and k < 199;\n"
         "    k = k + 1;\n"
         "endo;\n"
         "print k;\n",
         "       199.00000 \n"},
        {"a string argument",
         "for i (1, 200, 1);\n"
         "    if textlen(t) == 6;\n"
         "        s = s + 1;\n"
         "    endif;\n"
         "endfor;\n"
         "print s;\n",
         "       200.00000 \n"},
        {"a procedure's local",
         "print local_tests(200);\n",
         "       80.000000 \n"},
    };
    for (const auto& c : cases) {
        const uint64_t before = decoded::borrowed_arguments.load();
        EXPECT_EQ(run_text(procs + c.loop), c.printed) << c.shape;
        EXPECT_GE(decoded::borrowed_arguments.load() - before, 199u) << c.shape;
        workspace_new(&ws_);
    }
}

} // namespace
