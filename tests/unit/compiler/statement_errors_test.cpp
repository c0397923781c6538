// Faulty statements: each posts its error number and text, the compile fails
// and no program is kept.
#include "compiler_fixture.h"
#include "interrupt.h"

namespace {

// One row of the table: the text is compiled alone and its first message is compared. An empty
// near means that the name in the message is not checked, not that it must be empty.
struct Faulty {
    const char* statement;
    const char* first_error; // "number text" of the first message
    const char* near;        // the name or text the message names
};

// The rows rely on the globals that SetUp defines: f, g and k must be a procedure, a function and
// a keyword for their errors to appear. In the let rows the declared size is checked against the
// data: [2,2] with three columns gives 46, [3,2] with two rows gives 47, and [2,3] with 3 of 6
// items gives 109.
const Faulty kFaulty[] = {
    {"x = a x", "63 Operator expected before", "x"},
    {"x = y[1][2]", "53 Illegal index", "]"},
    {"y [1]", "8 Syntax error", " [1]"},
    {"x = (a", "113 Unclosed (", ""},
    {"x = y[1", "114 Unclosed [", ""},
    {"x = a)", "29 Missing left parenthesis", ""},
    {"x = a]", "108 Missing left bracket [", ""},
    {"x = (a]", "111 Found ] expected )  -", " (a]"},
    {"x = [a)", "64 Operand missing", ""},
    {"x = f(,b)", "64 Operand missing", ""},
    {"x = a +", "64 Operand missing", ""},
    {"x = (a *)", "64 Operand missing", ")"},
    {"x = a[1,]", "64 Operand missing", ",]"},
    {"x = a[,1]", "524 Found comma, expecting index", ""},
    {"x = a[1,,2]", "64 Operand missing", ",2]"},
    {"{a, b}", "8 Syntax error", "{a, b}"},
    {"sqrt = 1", "276 Illegal use of reserved word", "sqrt"},
    {"let sqrt = 1", "276 Illegal use of reserved word", "sqrt"},
    {"let proc p", "8 Syntax error", "proc p"},
    {"x = \"abc", "97 String not closed", ""},
    {"x = a[.a]", "8 Syntax error", ".a]"},
    {"x = 1:2:3:4", "8 Syntax error", ":4"},
    {"x = a . b", "174 '.' and ' ' operators must be inside [] brackets", "."},
    {"x = undefined_name + 1", "25 Undefined symbol", "undefined_name"},
    {"x = k + 1", "22 User keyword cannot be used in expression", "k"},
    {"f = 2", "156 Illegal redefinition of procedure", "f"},
    {"g = 2", "115 Illegal redefinition of function", "g"},
    {"x = *p", "550 Invalid use of *", "p"},
    {"x = a ... b", "715 Attempt to use '...' outside of dynargs proc: ", "..."},
    {"x = 1 if", "8 Syntax error", "if"},
    {"x = a_name_that_is_much_longer_than_32_characters", "91 Symbol too long",
     "a_name_that_is_much_longer_than_32_characters"},
    {"plot x = 1", "136 Too many arguments or misplaced assignment operator", " x = 1"},
    {"vfor = 1", "541 Illegal assignment to FOR loop counter", ""},
    {"callexe x", "438 CALLEXE no longer supported; use DLLCALL instead", ""},
    {"while x", "20 Not implemented yet", " x"},
    {"* x", "8 Syntax error", "* x"},
    {"let x = {1 2, 3}", "8 Syntax error", "{1 2, 3}"},
    {"let x[2,2] = {1 2 3, 4 5 6}", "46 Columns don't match", ""},
    {"let x[3,2] = {1 2, 3 4}", "47 Rows don't match", ""},
    {"let x[2,3] = 1 2 3", "109 Not enough data items", ""},
    {"let x = ?1", "8 Syntax error", "?1"},
    {"sparse matrix s = 1", "20 Not implemented yet", ""},
    {"x = 1 ]", "108 Missing left bracket [", ""},
    {"x = 1 @ note", "92 Open comment", ""},
};

// Defines one global of each kind the faulty statements name. undefined_name must stay out of this
// list, or its row would compile.
class StatementErrorTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        define_global("f", PROC);
        define_global("g", FUN);
        define_global("k", KEYWORD);
        for (const char* n : {"a", "b", "x", "y"}) define_global(n, MAT);
    }
};

TEST_F(StatementErrorTest, FaultyStatementsPostTheirErrors) {
    for (const Faulty& f : kFaulty) {
        EXPECT_NE(compile_text(f.statement), 0) << f.statement;
        // A failed compile must leave an empty program, so that nothing half-built can be run.
        EXPECT_EQ(cp_.program_size, 0u) << f.statement;
        auto errs = errors();
        ASSERT_FALSE(errs.empty()) << f.statement;
        // Later messages of the same statement are ignored, so a row only fixes which error is
        // posted first.
        EXPECT_EQ(errs[0], f.first_error) << f.statement;
        if (f.near[0] && !captured_messages().empty()) {
            EXPECT_EQ(captured_messages()[0].name, f.near) << f.statement;
        }
    }
}

TEST_F(StatementErrorTest, AtMostThreeMessagesPerStatementButEveryErrorCounts) {
    // Four unclosed brackets: four errors, three messages.
    EXPECT_NE(compile_text("x = ((((a"), 0);
    EXPECT_EQ(errors().size(), 3u);
    // The error count goes on past the message limit, so it cannot be replaced by the number of
    // messages. The test asks for at least four, which allows for further errors from the same
    // text.
    EXPECT_GE(cp_.errors, 4u);
}

TEST_F(StatementErrorTest, AnErrorInOneStatementDoesNotStopTheNext) {
    // The semicolon ends the first statement although its parenthesis is still open. The closing
    // one therefore belongs to the second statement and is an error there, instead of completing
    // the pair.
    EXPECT_NE(compile_text("x = (1; y = a )"), 0);
    auto errs = errors();
    ASSERT_EQ(errs.size(), 2u);
    EXPECT_EQ(errs[0], "113 Unclosed (");
    EXPECT_EQ(errs[1], "29 Missing left parenthesis");
}

TEST_F(StatementErrorTest, LocalOutsideAProcedureOnlyWarns) {
    // The message is posted but the compile still returns 0, so callers cannot take a captured
    // message as a sign of failure.
    EXPECT_EQ(compile_text("local x; y = 1"), 0);
    ASSERT_FALSE(captured_messages().empty());
    EXPECT_EQ(captured_messages()[0].number, 17);
}

TEST_F(StatementErrorTest, ForbiddenGlobalAssignmentAndCreation) {
    cpd_release(&cp_);
    cp_.ws = &ws_;
    int interrupted = 0;
    // The last flag before the interrupt pointer forbids assigning to a global; x exists, so this
    // is not a creation. The second call sets the flag before it instead and uses a name that does
    // not exist, which gives 474.
    EXPECT_NE(compile_program(&cp_, 1, "x = 1", nullptr, 0, 1, &interrupted), 0);
    EXPECT_EQ(errors().at(0), "475 Illegal global assignment");
    cpd_release(&cp_);
    cp_.ws = &ws_;
    // These calls bypass compile_text, so the messages are cleared by hand; otherwise the first
    // one would still be the 475 from above.
    captured_messages().clear();
    EXPECT_NE(compile_program(&cp_, 1, "brand_new = 1", nullptr, 1, 0, &interrupted), 0);
    EXPECT_EQ(errors().at(0), "474 Illegal creation of global");
}

} // namespace

namespace {

class CommandTest : public CompilerTest {};

TEST_F(CommandTest, NewClearsTheWorkspaceOnlyAsTheFirstStatement) {
    define_global("old", MAT);
    // As the first statement, new takes effect during compilation: old is gone before anything
    // runs. After another statement it only writes a NEW instruction, so kept is still in the
    // table when the compile returns.
    ASSERT_EQ(compile_text("new; x = 1"), 0);
    EXPECT_EQ(global_symbol_lookup(&ws_, "old", 0), -1);
    EXPECT_NE(listing().find("MAT+OP_TARGET x"), std::string::npos);
    define_global("kept", MAT);
    ASSERT_EQ(compile_text("x = 2; new"), 0);
    EXPECT_GE(global_symbol_lookup(&ws_, "kept", 0), 0);
    EXPECT_EQ(listing(), "MAT+OP_TARGET x; INTSCAL 2; ASSIGN; NEW");
    EXPECT_NE(compile_text("new 2000000"), 0);
    EXPECT_EQ(errors().at(0), "26 Too many symbols");
    ASSERT_EQ(compile_text("new 20"), 0);
    // The table's maximum is one more than the number asked for: new 20 gives 21.
    EXPECT_EQ(ws_.globals->maximum, 21);
}

TEST_F(CommandTest, SetarrayTakesAMatrixOrArrayTarget) {
    define_global("m", MAT);
    define_global("s", STRING);
    // The target is written as ARRAY although m is defined as a matrix. A string target is
    // refused, and unlike a plain assignment, setarray does not create a name that is undefined.
    EXPECT_EQ(listing_of("setarray m, 1, 2"), "ARRAY+OP_TARGET m; INTSCAL 1; INTSCAL 2; SETARRAY");
    EXPECT_NE(compile_text("setarray s, 1"), 0);
    EXPECT_EQ(errors().at(0), "71 Type mismatch");
    EXPECT_NE(compile_text("setarray nothere, 1"), 0);
    EXPECT_EQ(errors().at(0), "25 Undefined symbol");
}

} // namespace

namespace {

TEST_F(CommandTest, AnInterruptStopsTheCompilation) {
    cpd_release(&cp_);
    cp_.ws = &ws_;
    int interrupted = 0;
    // The interrupt is already pending when the compile starts, so the test needs no timing. The
    // flag is global and must be cleared afterwards, or it could stop a later compile too.
    raise_global_interrupt();
    EXPECT_NE(compile_program(&cp_, 1, "x = 1; y = 2", nullptr, 0, 0, &interrupted), 0);
    clear_interrupt_flags();
    // The output flag tells an interrupted compile from one that failed on faulty source; the
    // return value is nonzero in both cases.
    EXPECT_EQ(interrupted, 1);
    EXPECT_EQ(cp_.program_size, 0u);
}

} // namespace
