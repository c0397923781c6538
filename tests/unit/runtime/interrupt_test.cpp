// Interrupts: the order in which reasons are checked, the pending flag,
// per-thread records and shutdown.
#include <gtest/gtest.h>

#include <cstdlib>

#include "enorvik.h"
#include "interrupt.h"
#include "runtime_env.h"

namespace {
class Interrupts : public ::testing::Test {
  protected:
    void SetUp() override {
        rt::quiet_process();
        ASSERT_EQ(set_home_dir(rt::make_home().c_str()), 0);
        rt::use_config("");
        ASSERT_EQ(engine_initialize(), 0);
        wh_ = ORVIK_NewWorkspace("intr");
        ASSERT_NE(wh_, nullptr);
        // A program handle as a compile would make it, bound to the workspace.
        ph_ = static_cast<ProgramHandle_struct*>(calloc(1, sizeof(ProgramHandle_struct)));
        pi_ = static_cast<ProgramInfo_struct*>(calloc(1, sizeof(ProgramInfo_struct)));
        rwlock_init(&ph_->lock);
        ph_->magic = PROGRAM_MAGIC;
        ph_->info = pi_;
        pi_->workspace = wh_;
    }
    void TearDown() override {
        ORVIK_FreeProgram(ph_);
        ORVIK_FreeWorkspace(wh_);
        clear_interrupt_flags();
        engine_shutdown();
    }
    WorkspaceHandle_struct* wh_ = nullptr;
    ProgramHandle_struct* ph_ = nullptr;
    ProgramInfo_struct* pi_ = nullptr;
};

TEST_F(Interrupts, CheckOrderOfReasons) {
    const uint64_t me = current_thread_id();
    EXPECT_EQ(check_handle_interrupt(wh_, ph_, me), 0);
    EXPECT_EQ(add_thread_interrupt(me), 0);
    EXPECT_EQ(check_handle_interrupt(wh_, ph_, me), 4);
    raise_program_interrupt(ph_);
    EXPECT_EQ(check_handle_interrupt(wh_, ph_, me), 3);
    raise_workspace_handle_interrupt(wh_);
    EXPECT_EQ(check_interrupt(wh_->info, pi_, nullptr, me), 2);
    raise_global_interrupt();
    EXPECT_EQ(check_handle_interrupt(wh_, ph_, me), 1);

    clear_interrupt_flags();
    EXPECT_EQ(get_stop_flag(), 0);
    EXPECT_EQ(check_handle_interrupt(wh_, ph_, me), 2);
    clear_workspace_handle_interrupt(wh_, 0);
    clear_program_interrupt(ph_, 0);
    EXPECT_EQ(check_handle_interrupt(wh_, ph_, me), 4);
    EXPECT_EQ(remove_thread_interrupt(me), 0);
    EXPECT_EQ(check_handle_interrupt(wh_, ph_, me), 0);
    // A handle whose magic does not match is never read.
    wh_->magic = 0;
    EXPECT_EQ(check_handle_interrupt(wh_, nullptr, me), 0);
    wh_->magic = WORKSPACE_MAGIC;
}

TEST_F(Interrupts, PendingFlagOfHandleInterrupts) {
    EXPECT_EQ(global_interrupt_pending(), 0);
    raise_program_interrupt(ph_);
    EXPECT_EQ(global_interrupt_pending(), 1);
    EXPECT_EQ(interrupt_pending(nullptr), 1);
    clear_program_interrupt(ph_, 0);
    EXPECT_EQ(global_interrupt_pending(), 1);
    EXPECT_EQ(pi_->interrupt, 0);
    raise_workspace_handle_interrupt(wh_);
    clear_workspace_handle_interrupt(wh_, 1);
    EXPECT_EQ(global_interrupt_pending(), 0);
    EXPECT_EQ(wh_->info->handle_interrupt, 0);
}

TEST_F(Interrupts, ThreadRecords) {
    EXPECT_EQ(remove_thread_interrupt(0), 0); // empty list
    EXPECT_EQ(remove_thread_interrupt(77), 0);
    EXPECT_EQ(add_thread_interrupt(11), 0);
    EXPECT_EQ(global_interrupt_pending(), 1);
    int64_t stamp = thread_interrupt_time(11);
    EXPECT_GT(stamp, 0);
    EXPECT_EQ(add_thread_interrupt(11), stamp);
    EXPECT_EQ(thread_interrupt_time(0), 1);
    EXPECT_EQ(add_thread_interrupt(22), 0);
    EXPECT_EQ(add_thread_interrupt(33), 0);
    EXPECT_EQ(thread_interrupt_time(0), 3);
    EXPECT_EQ(remove_thread_interrupt(77), 1); // records, none of that thread

    // Removing from the middle, the head and the end keeps the rest linked.
    EXPECT_EQ(remove_thread_interrupt(22), 0);
    EXPECT_EQ(thread_interrupt_time(22), 0);
    EXPECT_EQ(remove_thread_interrupt(11), 0);
    EXPECT_EQ(global_interrupt_pending(), 1); // one of two removed: still pending
    EXPECT_EQ(thread_interrupt_time(0), 1);
    EXPECT_GT(thread_interrupt_time(33), 0);
    EXPECT_EQ(remove_thread_interrupt(33), 0);
    EXPECT_EQ(global_interrupt_pending(), 0); // the only record went
    EXPECT_EQ(thread_interrupt_time(0), 0);

    EXPECT_EQ(add_thread_interrupt(44), 0);
    EXPECT_EQ(add_thread_interrupt(55), 0);
    EXPECT_EQ(remove_thread_interrupt(0), 0);
    EXPECT_EQ(thread_interrupt_time(0), 0);
    EXPECT_EQ(global_interrupt_pending(), 0);
}

TEST_F(Interrupts, ShutdownClearsRecordsAndRefusesNewOnes) {
    EXPECT_EQ(add_thread_interrupt(5), 0);
    engine_shutdown();
    EXPECT_EQ(thread_interrupt_time(0), 0);
    EXPECT_EQ(add_thread_interrupt(5), -2);
    EXPECT_EQ(thread_interrupt_time(0), 0);
    ASSERT_EQ(engine_initialize(), 0);
}

} // namespace
