// The executer loop: end codes, undefined words, markers and jumps, the
// failure path with its unwinding, interrupts and the words that end a run.
#include <cstdlib>

#include "executer_fixture.h"
#include "interrupt.h"
#include "mkl.h"
#include "mkl_blas.h"

namespace {

using Loop = ExecuterTest;

TEST_F(Loop, AutostopAloneFinishesWithTheTopUnchanged) {
    Code c;
    c.u32(AUTOSTOP);
    top_ = 0;
    EXPECT_EQ(run(c), EXLOOP_FINISHED);
    EXPECT_EQ(top_, 0);
    EXPECT_EQ(ctx_->run_status, 1);
    EXPECT_TRUE(messages().empty());
}

TEST_F(Loop, UndefinedWordsAreLoggedAndFailTheRun) {
    for (uint32_t word :
         {0u, 1u, 5u, 11u, 16u, 18u, 27u, 40u, 257u, 279u, 552u, 769u, 791u, 808u, 1127u, 2102u}) {
        Code c;
        c.integer(3).u32(word).u32(AUTOSTOP);
        EXPECT_EQ(run(c), EXLOOP_FAILED) << word;
        EXPECT_EQ(top_, -1) << word;
        EXPECT_NE(error_text().find("[ " + std::to_string(word) + " ] Opcode Not Defined!\n"),
                  std::string::npos)
            << word << ": " << error_text();
        top_ = 0;
        reset();
    }
}

TEST_F(Loop, HandlerEndingTheRunWithoutStatusFailsQuietly) {
    // A compact push of an unknown operand would be -1; a RUN inside a
    // worker is the loop's own -1 path with its error posted.
    Code c;
    c.u32(RUN).u32(AUTOSTOP);
    EXPECT_EQ(run(c), EXLOOP_FAILED);
    EXPECT_EQ(top_, -1);
    EXPECT_EQ(message_numbers(), std::vector<int>{579});
}

TEST_F(Loop, LineAndFileMarkersPlaceTheReportedError) {
    int id = source_file_id(ws_.source_files, "prog.ov");
    Code c;
    c.u32(T_FILE).u32(uint32_t(id)).u32(7).line(8).line(9);
    c.string("left").u32(PLUS).u32(AUTOSTOP);
    EXPECT_EQ(run(c), EXLOOP_FAILED);
    EXPECT_EQ(top_, -1);
    ASSERT_EQ(message_numbers(), std::vector<int>{105});
    EXPECT_EQ(messages()[0].line, 9u);
    EXPECT_EQ(messages()[0].text, "Bad expression or missing arguments");
    EXPECT_EQ(ctx_->file_id, uint32_t(id));
}

TEST_F(Loop, SourceMarkersAreCopiedIntoTheContext) {
    const char name[12] = "gen/src.ov";
    Code c;
    c.u32(T_SRCLINE).u32(41).u32(T_SRCFILE).u32(12).raw(name, 12).u32(12).u32(T_SRCFILE);
    c.u32(AUTOSTOP);
    EXPECT_EQ(run(c), EXLOOP_FINISHED);
    EXPECT_EQ(ctx_->src_line, 41u);
    EXPECT_STREQ(ctx_->src_file, "gen/src.ov");
}

TEST_F(Loop, GotoReadsItsOffsetAtTheNextBoundary) {
    // One GOTO ends on a boundary, one 4 bytes past one; both skip a word
    // that would fail the run.
    for (int pad : {0, 1}) {
        Code c;
        if (pad) c.u32(MASKON);
        c.u32(GOTO);
        c.align();
        const size_t at = c.size();
        const size_t target = at + 8 + 4; // past the offset and one bad word
        c.u64(uint64_t(target - at)).u32(5).integer(1).u32(AUTOSTOP);
        EXPECT_EQ(run(c), EXLOOP_FINISHED) << pad;
        EXPECT_EQ(top_, 1) << pad;
        top_ = 0;
        reset();
    }
}

TEST_F(Loop, FailingOperatorReleasesItsOperandsAndEveryTemporaryBelow) {
    // Owned strings below and above the statement base: all are freed once
    // (the sanitizer build checks no leak and no double free).
    Code c;
    c.string("below").string("operand").u32(PLUS).u32(AUTOSTOP);
    ctx_->frame = &ctx_->frames[0];
    ctx_->frames[0].top = 1; // the statement's operands begin above slot 1
    EXPECT_EQ(run(c), EXLOOP_FAILED);
    EXPECT_EQ(top_, -1);
    EXPECT_EQ(message_numbers(), std::vector<int>{105});
    EXPECT_EQ(stack_[1].data, nullptr);
    EXPECT_EQ(stack_[2].data, nullptr);
}

// Words of the vocabulary without a handler (graphics words not built yet,
// and the compile-time words do and endp): error 20 with the name.
TEST_F(Loop, WordsWhoseHandlersAreMissingFailWithTheWordNamed) {
    const std::pair<uint32_t, const char*> cases[] = {{PLOTSETTITLE, "__plotsettitle"},
                                                      {PLOTSETGRID, "__plotsetgrid"},
                                                      {DO, "do"},
                                                      {ENDPROC, "endp"}};
    for (const auto& [word, name] : cases) {
        Code c;
        c.integer(2).integer(3).u32(word).u32(AUTOSTOP);
        EXPECT_EQ(run(c), EXLOOP_FAILED) << name;
        EXPECT_EQ(top_, -1) << name;
        EXPECT_EQ(message_numbers(), std::vector<int>{20}) << name;
        ASSERT_FALSE(messages().empty()) << name;
        EXPECT_EQ(messages()[0].text, "Not implemented yet") << name;
        EXPECT_EQ(messages()[0].name, name);
        EXPECT_EQ(error_text().find("Opcode Not Defined"), std::string::npos) << name;
        top_ = 0;
        reset();
    }
}

TEST_F(Loop, ThreadEndNeedsABalancedStack) {
    Code ok;
    ok.u32(THREADEND);
    EXPECT_EQ(run(ok), EXLOOP_FINISHED);
    Code left;
    left.integer(1).u32(THREADEND);
    top_ = 0;
    ctx_->run_status = 0;
    EXPECT_EQ(run(left), EXLOOP_FAILED);
    EXPECT_EQ(message_numbers(), std::vector<int>{105});
}

TEST_F(Loop, NewEndsTheRunWithAnEmptyStackAndTheStatusAsItWas) {
    global("gone");
    Code c;
    c.string("temporary").u32(NEW).u32(AUTOSTOP);
    EXPECT_EQ(run(c), EXLOOP_FAILED);
    EXPECT_EQ(top_, 0);
    EXPECT_EQ(stack_[1].data, nullptr);
    EXPECT_EQ(global_symbol_lookup(&ws_, "gone", 0), -1);
}

TEST_F(Loop, CheckInterruptEndsTheRunAsInterruptedWithTheBreakMessage) {
    Code c;
    c.integer(1).u32(CHKINTR).u32(AUTOSTOP);
    raise_global_interrupt();
    const int result = run(c);
    clear_interrupt_flags();
    EXPECT_EQ(result, EXLOOP_INTERRUPTED);
    EXPECT_EQ(top_, -1);
    // The break line goes to the program output.
    EXPECT_NE(output_text().find("<Break"), std::string::npos) << output_text();
    top_ = 0;
    // Without an interrupt the word does nothing.
    EXPECT_EQ(run(c), EXLOOP_FINISHED);
    EXPECT_EQ(top_, 1);
}

TEST_F(Loop, TerminationIsLoggedWhenExitlogIsOn) {
    process_settings().exitlog = 1;
    Code c;
    c.line(12).u32(1165);
    run(c);
    process_settings().exitlog = 0;
    // The statement word has the description of its keyword.
    EXPECT_NE(
        error_text().find("Executer terminated from 'do' with s = -1, r = 1, c = 1165, line = 12"),
        std::string::npos)
        << error_text();
    top_ = 0;
    error_text().clear();
    // A word without a description is logged without it.
    Code unknown;
    unknown.line(13).u32(3000);
    process_settings().exitlog = 1;
    run(unknown);
    process_settings().exitlog = 0;
    EXPECT_NE(error_text().find("Executer terminated with s = -1, r = 1, c = 3000, line = 13"),
              std::string::npos)
        << error_text();
    top_ = 0;
    error_text().clear();
    Code fine;
    fine.u32(AUTOSTOP);
    process_settings().exitlog = 1;
    run(fine);
    process_settings().exitlog = 0;
    EXPECT_EQ(error_text(), "");
}

} // namespace

extern "C" int openblas_thread_timeout(void);

namespace {

// The BLAS's idle threads keep the library's own timeout (or the one the
// environment gives): a short one made them sleep between the small parallel
// calls of a factorization and woke them through a futex for every call. Its
// threads, ended at start-up, come back for a parallel product with the
// count they had.
TEST(BlasThreads, IdleTimeoutIsTheLibrarysAndThreadsComeBackForParallelWork) {
    const char* timeout = std::getenv("OPENBLAS_THREAD_TIMEOUT");
    EXPECT_EQ(openblas_thread_timeout(), timeout ? std::atoi(timeout) : 0);
    const int before = mkl::mkl_get_max_threads();
    mkl::mkl_set_num_threads(4);
    const mkl::MKL_INT n = 400;
    std::vector<double> a(size_t(n * n)), c(size_t(n * n), 0.0);
    for (size_t k = 0; k < a.size(); ++k) a[k] = double(k % 7) - 3.0;
    const double one = 1.0, zero = 0.0;
    ASSERT_EQ(
        mkl::dgemm("n", "n", &n, &n, &n, &one, a.data(), &n, a.data(), &n, &zero, c.data(), &n),
        mkl::BLAS_OK);
    // Small integers: every sum is exact, whatever the threads' split.
    for (mkl::MKL_INT i = 0; i < n; i += 37)
        for (mkl::MKL_INT j = 0; j < n; j += 41) {
            double want = 0.0;
            for (mkl::MKL_INT l = 0; l < n; ++l)
                want += a[size_t(l * n + i)] * a[size_t(j * n + l)];
            EXPECT_EQ(c[size_t(j * n + i)], want) << i << ", " << j;
        }
    EXPECT_EQ(mkl::mkl_get_max_threads(), 4);
    mkl::mkl_set_num_threads(before);
    EXPECT_EQ(mkl::mkl_get_max_threads(), before);
}

} // namespace
