// Compiled programs run on the executer through run_program.
#include "run_fixture.h"

namespace {

using RunProgramTest = ProgramRunTest;

TEST_F(RunProgramTest, PushedValuesComeBackThroughTheStackTop) {
    ASSERT_EQ(compile_text("push 7; push 2.5"), 0);
    EXPECT_EQ(run_program(&ph_, stack_.data(), hash_, &top_), EXLOOP_FINISHED);
    ASSERT_EQ(top_, 2u);
    // Values start at slot 1, so the stack top is both the number of values pushed and the index
    // of the last one.
    EXPECT_EQ(stack_[1].inl.d, 7);
    EXPECT_EQ(stack_[2].inl.d, 2.5);
}

TEST_F(RunProgramTest, AProgramWithoutCodeFails) {
    EXPECT_NE(compile_text("push (7"), 0);
    // The failed compile left no code to run, and the stack top stays at zero. A missing program
    // record, tried next, gives the same result.
    EXPECT_EQ(run_program(&ph_, stack_.data(), hash_, &top_), EXLOOP_FAILED);
    EXPECT_EQ(top_, 0u);
    info_.cpd = nullptr;
    EXPECT_EQ(run_program(&ph_, stack_.data(), hash_, &top_), EXLOOP_FAILED);
}

} // namespace

namespace {

TEST_F(RunProgramTest, CompileAndRunThroughTheProgramHandle) {
    cpd* record = cpd_create();
    ASSERT_NE(record, nullptr);
    info_.cpd = reinterpret_cast<CompiledProgram*>(record);
    int interrupted = 0;
    ASSERT_EQ(compile_program(&ph_, 1, "push 1; push 2", nullptr, 0, 0, &interrupted), 0);
    // The new record was given no workspace by the test; compiling through the handle fills it in
    // from there.
    EXPECT_EQ(record->ws, &ws_);
    EXPECT_EQ(run_program(&ph_, stack_.data(), hash_, &top_), EXLOOP_FINISHED);
    EXPECT_EQ(top_, 2u);
    // Detaching the record makes the compile return 1. The test still owns the record through its
    // own pointer and must free it, as the fixture does not.
    info_.cpd = nullptr;
    EXPECT_EQ(compile_program(&ph_, 1, "push 1", nullptr, 0, 0, &interrupted), 1);
    cpd_free(record);
}

} // namespace
