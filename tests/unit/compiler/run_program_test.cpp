// Compiled programs run on the executer through run_program.
#include "compiler_fixture.h"
#include "enorvik.h"
#include "executer.h"

namespace {

class RunProgramTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        wh_.info = &ws_;
        info_.cpd = reinterpret_cast<CompiledProgram*>(&cp_);
        info_.workspace = &wh_;
        ph_.info = &info_;
        ws_.local_slot_limit = 2000;
        stack_.assign(size_t(ws_.local_slot_limit) + 12, ValueDescriptor{});
        ASSERT_EQ(create_address_hash(&hash_), 0);
    }
    void TearDown() override {
        if (top_ > 0) StackWhack(&ws_, stack_.data(), hash_, int(top_));
        free_address_hash(&hash_);
        CompilerTest::TearDown();
    }
    WorkspaceHandle_struct wh_{};
    ProgramInfo_struct info_{};
    ProgramHandle_struct ph_{};
    std::vector<ValueDescriptor> stack_;
    tbbAddressHash* hash_ = nullptr;
    uint32_t top_ = 0;
};

TEST_F(RunProgramTest, PushedValuesComeBackThroughTheStackTop) {
    ASSERT_EQ(compile_text("push 7; push 2.5"), 0);
    EXPECT_EQ(run_program(&ph_, stack_.data(), hash_, &top_), EXLOOP_FINISHED);
    ASSERT_EQ(top_, 2u);
    EXPECT_EQ(stack_[1].inl.d, 7);
    EXPECT_EQ(stack_[2].inl.d, 2.5);
}

TEST_F(RunProgramTest, AProgramWithoutCodeFails) {
    EXPECT_NE(compile_text("push (7"), 0);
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
    EXPECT_EQ(record->ws, &ws_);
    EXPECT_EQ(run_program(&ph_, stack_.data(), hash_, &top_), EXLOOP_FINISHED);
    EXPECT_EQ(top_, 2u);
    info_.cpd = nullptr;
    EXPECT_EQ(compile_program(&ph_, 1, "push 1", nullptr, 0, 0, &interrupted), 1);
    cpd_free(record);
}

} // namespace
