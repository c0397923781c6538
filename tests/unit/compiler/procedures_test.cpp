// Procedures, keywords, single-line functions, keyword arguments, labels,
// goto and gosub, compiled from text and run.
#include <algorithm>

#include "flow_fixture.h"

namespace {

using Procedures = FlowTest;

// Compiles small programs from text, runs them and checks what they print, or which error number
// they raise. Programs that should work go through run_cases or a similar loop and are compared by
// their printed words. Programs that should fail are split by when they fail: compile_text returns
// nonzero and leaves its messages in captured_messages, while a failed run leaves EXLOOP_FAILED in
// result_ and its numbers in error_numbers. Two tests look past the output into the global symbol
// table, at the record and the compiled block of a procedure.
struct Case {
    const char* program;
    const char* printed;
};

// A mismatch is reported with the program's text and the loop goes on, so one run shows every
// failing case.
void run_cases(FlowTest& t, const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(printed_words(t.run_text(c.program)), c.printed) << c.program;
}

// A header without a count, as in proc f(x), returns one value. In the loop case s(3) gives 6 and
// s(4) gives 10, while the caller's own i and t are untouched, so the final print still shows 100.
TEST_F(Procedures, CallsWithLocalsReturnsAndRecursion) {
    run_cases(
        *this,
        {
            {"proc (1) = add(a, b); retp(a + b); endp; print add(2, 3);", "5"},
            {"proc f(x); local y; y = x * 2; retp(y); endp; z = f(4); print z;", "8"},
            {"proc (2) = two(x); retp(x, x + 1); endp; {a, b} = two(5); print a; print b;", "5 6"},
            {"proc (0) = shw(x); print x; endp; call shw(7); shw(8);", "7 8"},
            // Several returns; the first that runs ends the call.
            {"proc (1) = sgn(x); if x < 0; retp(-1); elseif x == 0; retp(0); endif; retp(1); "
             "endp; print sgn(-4); print sgn(0); print sgn(9);",
             "-1 0 1"},
            {"proc (1) = fact(n); if n <= 1; retp(1); endif; retp(n * fact(n - 1)); endp; "
             "print fact(10);",
             "3628800"},
            // Locals and loops of a procedure leave the caller's alone.
            {"proc (1) = s(n); local t; t = 0; for i(1, n, 1); t = t + i; endfor; retp(t); endp; "
             "t = 100; for i(1, 2, 1); print s(i + 2); endfor; print t;",
             "6 10 100"},
            // A procedure may be redefined; calls compiled later use the new body.
            {"proc (1) = g(x); retp(x); endp; proc (1) = g(x); retp(2 * x); endp; print g(4);",
             "8"},
            // Globals are visible inside.
            {"k = 5; proc (1) = h(x); retp(x + k); endp; print h(1);", "6"},
        });
}

TEST_F(Procedures, RecursionDepth) {
    // d calls itself for n from 1000 down to 0, which is 1001 frames at once, and each level but
    // the last adds 1.
    EXPECT_EQ(printed_words(run_text("proc (1) = d(n); if n == 0; retp(0); endif; "
                                     "retp(1 + d(n - 1)); endp; print d(1000);")),
              "1000");
    // Without an end the calls run out of frames and the run fails.
    run_text("proc (1) = inf(n); retp(inf(n + 1)); endp; print inf(0);");
    EXPECT_EQ(result_, EXLOOP_FAILED);
    EXPECT_FALSE(error_numbers().empty());
}

// These programs compile; the counts are checked when the call runs. Error 159 covers too few and
// too many arguments, and 168 a retp whose number of values differs from the header's count, in
// either direction.
TEST_F(Procedures, WrongNumberOfArgumentsOrReturnsFailTheRun) {
    const struct {
        const char* program;
        int error;
    } cases[] = {
        {"proc (1) = f(a, b); retp(a); endp; print f(1);", 159},
        {"proc (1) = f(a); retp(a); endp; print f(1, 2);", 159},
        {"proc (2) = f(a); retp(a); endp; {x, y} = f(1);", 168},
        {"proc (1) = f(a); retp(a, a); endp; x = f(1);", 168},
    };
    for (const auto& c : cases) {
        run_text(c.program);
        EXPECT_EQ(result_, EXLOOP_FAILED) << c.program;
        const auto numbers = error_numbers();
        EXPECT_NE(std::find(numbers.begin(), numbers.end(), c.error), numbers.end()) << c.program;
    }
}

TEST_F(Procedures, HeaderAndEndErrors) {
    // Each program breaks one rule: endp or retp outside a procedure, a procedure inside another,
    // a name already taken by a built-in function, a matrix or a string, a keyword with a return
    // count or other than one plain parameter, defaults mixed with a variable argument list, a
    // missing comma, and a function body that uses an unknown name.
    const struct {
        const char* program;
        int error;
    } cases[] = {
        {"endp;", 158},
        {"retp(1);", 55},
        {"proc f(x); proc g(y); endp; endp;", 155},
        {"proc sin(x); endp;", 276},
        {"x = 1; proc x(a); endp;", 157},
        {"string s = \"a\"; proc s(a); endp;", 154},
        {"keyword (1) = k(s); endp;", 161},
        {"keyword k(a, b); endp;", 138},
        {"keyword k(...); endp;", 138},
        {"proc f(a, b = 1, ...); endp;", 742},
        {"proc f(a b); endp;", 8},
        {"fn k2(x) = y2 + x;", 25},
    };
    for (const auto& c : cases) {
        EXPECT_NE(compile_text(c.program), 0) << c.program;
        std::vector<int> numbers;
        for (const auto& m : captured_messages()) numbers.push_back(m.number);
        // The number may stand anywhere among the messages, since one mistake can bring further
        // errors with it.
        EXPECT_NE(std::find(numbers.begin(), numbers.end(), c.error), numbers.end()) << c.program;
    }
    // An unclosed procedure and an unclosed block inside one.
    EXPECT_NE(compile_text("proc f(x); retp(x);"), 0);
    // The size is asserted first because the next lines index the list. An unclosed procedure must
    // give this one message and no others.
    ASSERT_EQ(captured_messages().size(), 1u);
    EXPECT_EQ(captured_messages()[0].number, 278);
    EXPECT_EQ(captured_messages()[0].name, "f");
    EXPECT_NE(compile_text("proc f(x); if x; retp(x); endp;"), 0);
    ASSERT_FALSE(captured_messages().empty());
    // The first message has to name the missing ENDIF: the open if is found when endp arrives.
    EXPECT_EQ(captured_messages()[0].text, "found End of Procedure : Expected keyword 'ENDIF' ");
    // Required parameters may not follow defaulted ones.
    EXPECT_NE(compile_text("proc f(a = 1, b); endp;"), 0);
    ASSERT_FALSE(captured_messages().empty());
    EXPECT_EQ(captured_messages()[0].text,
              "Required parameters cannot follow keyword parameters with defaults");
    // After a failed compile the workspace compiles and runs normally.
    EXPECT_EQ(printed_words(run_text("print 4;")), "4");
}

TEST_F(Procedures, ProcedureStorage) {
    // Three parameters, two of them with defaults, and three other locals give every count checked
    // below a known value.
    ASSERT_EQ(compile_text("proc (1) = f(a, b = 2, c = 10); local u, v, w; retp(a); endp;"), 0);
    char name[33] = "f";
    const GlobalSymbolRecord* rec = global_symbol_record(&ws_, global_symbol_lookup(&ws_, name, 0));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->kind, PROC);
    // The type word packs two ten-bit counts: the parameters from bit 19 and the returned values
    // from bit 9.
    EXPECT_EQ((rec->value.type >> 19) & 0x3FF, 3u);
    EXPECT_EQ((rec->value.type >> 9) & 0x3FF, 1u);
    const auto* block = static_cast<const CompiledProcedure*>(rec->value.data);
    EXPECT_EQ(block->magic, -3);
    EXPECT_EQ(block->other_locals, 3u);
    // The table has an entry for each parameter and each other local, 3 + 3 = 6.
    EXPECT_EQ(block->table_entries, 6u);
    ASSERT_EQ(block->keyword_defaults, 2u);
    // The default records lie in the same block, at an offset counted from its start. Each takes
    // 296 bytes, with the parameter's name at 0 and the default at 40, so the text for c is at 296
    // + 40 = 336. Defaults are kept as source text, hence the string compare with "10".
    const char* r = reinterpret_cast<const char*>(block) + block->keyword_default_offset;
    EXPECT_STREQ(r, "b");
    EXPECT_STREQ(r + 40, "2");
    EXPECT_STREQ(r + 296, "c");
    EXPECT_STREQ(r + 296 + 40, "10");
}

TEST_F(Procedures, KeywordArguments) {
    // The weights let the result show which value reached which parameter: f(1) is 1 + 2 * 1000 +
    // 100 = 2101, and f(1, maxit = 5, tol = 1) is 1 + 1000 + 5 = 1006 although the names come in
    // reverse order. Names match in either case.
    const char* f = "proc (1) = f(x, tol = 2, maxit = 100); retp(x + tol * 1000 + maxit); endp; ";
    const struct {
        const char* call;
        const char* printed;
    } ok[] = {
        {"f(1)", "2101"},
        {"f(1, 3)", "3101"},
        {"f(1, maxit = 5)", "2006"},
        {"f(1, maxit = 5, tol = 1)", "1006"},
        {"f(1, MAXIT = 7)", "2008"},
        {"f(1, 3, 4)", "3005"},
    };
    for (const auto& c : ok)
        EXPECT_EQ(printed_words(run_text(std::string(f) + "print " + c.call + ";")), c.printed)
            << c.call;
    // In order: a required argument left out, a positional argument after a named one, a name
    // given twice, and two unknown names. maxitt is close enough to maxit to get a suggestion,
    // tolerance is not. The message's name field carries this detail and is empty for 741.
    const struct {
        const char* call;
        int error;
        const char* near;
    } bad[] = {
        {"f(maxit = 5)", 744, "argument 1 has no default value"},
        {"f(1, maxit = 5, 7)", 741, ""},
        {"f(1, maxit = 1, maxit = 2)", 740, "maxit"},
        {"f(1, maxitt = 5)", 739, "maxitt (did you mean maxit?)"},
        {"f(1, tolerance = 5)", 739, "tolerance"},
    };
    for (const auto& c : bad) {
        EXPECT_NE(compile_text(std::string(f) + "print " + c.call + ";"), 0) << c.call;
        ASSERT_FALSE(captured_messages().empty()) << c.call;
        EXPECT_EQ(captured_messages()[0].number, c.error) << c.call;
        EXPECT_EQ(captured_messages()[0].name, c.near) << c.call;
    }
}

TEST_F(Procedures, SingleLineFunctionsAndKeywords) {
    // A single-line function needs no parameter list, can read globals and can replace a procedure
    // of the same name. A keyword receives the rest of its statement as one string, so hello
    // prints three words without quotes.
    run_cases(*this, {
                         {"fn sq(x) = x * x; print sq(3);", "9"},
                         {"fn g(a, b) = b; print g(1, 2);", "2"},
                         {"fn three = 3; print three;", "3"},
                         {"c = 10; fn addc(x) = x + c; print addc(1);", "11"},
                         {"proc (1) = p(x); retp(x); endp; fn p(x) = 2 * x; print p(4);", "8"},
                         {"keyword hello(s); print s; endp; hello world and all;", "world and all"},
                     });
    // Unlike a procedure, a keyword cannot be replaced by a single-line function.
    EXPECT_NE(compile_text("keyword k(s); endp; fn k(x) = x;"), 0);
    EXPECT_EQ(captured_messages()[0].number, 115);
}

TEST_F(Procedures, LabelsGotoAndGosub) {
    // In the first program goto done must jump over the subroutine, or its return would run with
    // no gosub pending. In the last one both the procedure and the main program have a label l1,
    // and skipping x = 0 is what keeps the result at 4.
    run_cases(
        *this,
        {
            {"i = 0; gosub sub; print i; gosub sub; print i; goto done; sub: i = i + 1; return; "
             "done: print 99;",
             "1 2 99"},
            // Backward jumps.
            {"i = 0; top: i = i + 1; if i < 3; goto top; endif; print i;", "3"},
            // Two forward references to one label.
            {"x = 1; if x; goto out; endif; goto out; print 5; out: print 6;", "6"},
            // Labels of a procedure are its own.
            {"proc (1) = p(x); goto l1; x = 0; l1: retp(x); endp; l1: print p(4);", "4"},
        });
    const struct {
        const char* program;
        int error;
    } cases[] = {
        {"a: a: print 1;", 73},
        {"goto nowhere;", 90},
        {"gosub sub1 x;", 8},
    };
    for (const auto& c : cases) {
        EXPECT_NE(compile_text(c.program), 0) << c.program;
        std::vector<int> numbers;
        for (const auto& m : captured_messages()) numbers.push_back(m.number);
        EXPECT_NE(std::find(numbers.begin(), numbers.end(), c.error), numbers.end()) << c.program;
    }
    // A return with no gosub to go back to compiles and fails only when it runs.
    run_text("return;");
    EXPECT_EQ(result_, EXLOOP_FAILED);
    EXPECT_EQ(error_numbers(), std::vector<int>{103});
    // Each gosub jumps to itself before any return, so the pending returns pile up until the run
    // fails.
    run_text("again: gosub again;");
    EXPECT_EQ(result_, EXLOOP_FAILED);
    EXPECT_EQ(error_numbers(), std::vector<int>{102});
}

TEST_F(Procedures, StopEndsTheRun) {
    EXPECT_EQ(printed_words(run_text("print 1; stop; print 2;")), "1");
    // stop has a result of its own, distinct from a failed run.
    EXPECT_EQ(result_, EXLOOP_STOP);
    run_text("stop -x;");
    // The error text starts with its number and a blank, so two characters are enough to tell
    // error 8 from 80.
    EXPECT_EQ(errors()[0].substr(0, 2), "8 ");
}

TEST_F(Procedures, AFailedRedefinitionKeepsTheOldBodysGlobalMark) {
    // The old body stays when the new one does not compile; the purge reads
    // the mark to drop bodies whose global offsets may move.
    ASSERT_EQ(compile_text("x = 1; proc g(); retp(x); endp;"), 0);
    char key[33] = "g";
    const int64_t off = global_symbol_lookup(&ws_, key, 0);
    ASSERT_GE(off, 0);
    GlobalSymbolRecord* rec = global_symbol_record(&ws_, off);
    ASSERT_NE(rec->value.data, nullptr);
    // Reading the global x inside g is what sets the mark.
    EXPECT_NE(rec->value.type & tw::PROC_HAS_GLOBALS, 0u);
    EXPECT_NE(compile_text("proc g(); retp(1 +); endp;"), 0);
    // The record is looked up again after each compile, so the test does not depend on an older
    // pointer staying valid.
    rec = global_symbol_record(&ws_, global_symbol_lookup(&ws_, key, 0));
    EXPECT_NE(rec->value.type & tw::PROC_HAS_GLOBALS, 0u);
    // A new body without global references takes its own mark.
    ASSERT_EQ(compile_text("proc g(); retp(2); endp;"), 0);
    rec = global_symbol_record(&ws_, global_symbol_lookup(&ws_, key, 0));
    EXPECT_EQ(rec->value.type & tw::PROC_HAS_GLOBALS, 0u);
}

} // namespace
