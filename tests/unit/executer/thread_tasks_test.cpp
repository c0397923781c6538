// Thread tasks: the private copies a task runs on, the split of a threadfor
// loop into chunks, and the join, which brings back only what a task changed
// and fails after collecting every task when one of them failed.
#include <atomic>
#include <mutex>

#include "executer/thread_ops.h"
#include "executer_fixture.h"

namespace {

// Tasks post their messages from the pool's threads.
std::mutex g_messages_mutex;
// Error numbers in order of arrival. Workers append under the mutex; tests that read without it do
// so after the join or loop has returned.
std::vector<int> g_numbers;

void collect_numbers(const formatted_error* r) {
    std::lock_guard<std::mutex> lock(g_messages_mutex);
    if (r->kind == ERROR_KIND_ERROR) g_numbers.push_back(r->number);
}

// The handlers are called directly, without the executer's run loop, so SetUp puts the context
// into the state of a run in progress: first frame current, empty stack, depth 1.
class ThreadTasks : public ExecuterTest {
  protected:
    void SetUp() override {
        ExecuterTest::SetUp();
        set_fmt_error_hook(collect_numbers);
        set_error_hook([](const char*) {});
        g_numbers.clear();
        ExecContext* c = ctx_.get();
        c->ws = &ws_;
        // The flag points at the context's own word, which is the one the loop tests clear after a
        // failing loop.
        c->interrupt_flag = &c->own_interrupt;
        c->frame = &c->frames[0];
        c->frames[0].base = 0;
        c->frames[0].top = 0;
        c->bounds = &c->frame_bounds;
        c->run_depth = 1;
    }
    void TearDown() override {
        // Finishing the run uses the context, so it comes before the base teardown.
        thread_run_finish(ctx_.get(), &run_);
        ExecuterTest::TearDown();
    }
    // The frame holds n scalar slots 1 ... n with the values 1 ... n.
    void frame_of_scalars(int n) {
        for (int i = 1; i <= n; ++i) {
            stack_[i].type = tw::SCALAR_WORD;
            stack_[i].inl.d = i;
        }
        // With the frame's top equal to the stack's top, no value of an unfinished statement is
        // left over, which starting and joining tasks both require.
        ctx_->frames[0].top = n;
        top_ = n;
    }
    // Returns the stack top on success, so 2 after frame_of_scalars(2), and -1 on failure.
    int begin(const Code& code) {
        return op_threadbegin(&handle_, nullptr, ctx_.get(), code.data(), uint32_t(code.size()),
                              code.data(), stack_.data(), hash_, top_, &run_);
    }
    int join(int* status) {
        return op_threadjoin(0, status, &ws_, ctx_.get(), stack_.data(), hash_, top_, &run_);
    }
    // Shared by begin and join: each begin adds a task to it, and a join empties it, also when it
    // fails.
    ThreadRun run_{};
};

// For 10 over 4 the quotient is 2 with remainder 2, so the first two tasks get 3 iterations and
// the others 2. Tasks are numbered from 1.
TEST(ThreadforChunks, EachTaskGetsAContiguousShareWithTheRemainderFirst) {
    const struct {
        int64_t n, t;
        std::vector<int64_t> chunks;
    } cases[] = {
        {10, 4, {3, 3, 2, 2}}, {3, 3, {1, 1, 1}}, {7, 1, {7}}, {8, 4, {2, 2, 2, 2}}, {5, 2, {3, 2}},
    };
    for (const auto& c : cases) {
        int64_t total = 0;
        for (int64_t i = 1; i <= c.t; ++i) {
            EXPECT_EQ(threadfor_chunk(c.n, c.t, i), c.chunks[size_t(i - 1)])
                << c.n << " over " << c.t << ", task " << i;
            total += threadfor_chunk(c.n, c.t, i);
        }
        EXPECT_EQ(total, c.n);
    }
    // Zero threads must give an empty share and not a division by zero.
    EXPECT_EQ(threadfor_chunk(5, 0, 1), 0);
}

TEST_F(ThreadTasks, TheStackCopySharesTheDataBlocksAndStopsUnwindingAtItsTop) {
    frame_of_scalars(2);
    double data[4] = {1, 2, 3, 4};
    stack_[3].type = MAT | tw::BORROWED;
    stack_[3].data = data;
    stack_[3].rows = 2;
    stack_[3].cols = 2;
    ValueDescriptor* copy = task_stack_copy(&ws_, stack_.data(), 3);
    ASSERT_NE(copy, nullptr);
    // Only the descriptors are copied; the matrix data stays the parent's, so the block has to
    // outlive the copy.
    EXPECT_EQ(copy[3].data, data);
    EXPECT_EQ(std::memcmp(&copy[1], &stack_[1], 3 * sizeof(ValueDescriptor)), 0);
    // Slot 0 is no value: in the copy it holds the index of the last copied slot, 3 here.
    EXPECT_EQ(int64_t(copy[0].count), 3);
    task_stack_release(copy);
    // The descriptor points into a local array, so it is cleared before that array goes away.
    stack_[3] = ValueDescriptor{};
    EXPECT_EQ(task_stack_copy(&ws_, stack_.data(), CAPACITY + 12), nullptr);
}

TEST_F(ThreadTasks, ATaskRunsOnItsOwnFramesAndLoopTable) {
    frame_of_scalars(1);
    ctx_->for_table =
        static_cast<ForLoopEntry*>(std::calloc(FOR_LOOP_TABLE_ENTRIES, sizeof(ForLoopEntry)));
    ctx_->for_table[0] = {2, 9, 1};
    ctx_->for_level = 0;
    Code code;
    code.u32(THREADEND);
    ThreadTask* task =
        thread_task_create(&handle_, nullptr, ctx_.get(), code.data(), uint32_t(code.size()),
                           code.data(), stack_.data(), hash_, top_);
    ASSERT_NE(task, nullptr);
    ExecContext* c = task->context;
    EXPECT_EQ(c->frame, &c->frames[0]);
    // The task gets a table of its own, filled with the parent's entries, so its loops can advance
    // their counters without moving the parent's.
    EXPECT_NE(c->for_table, ctx_->for_table);
    EXPECT_EQ(c->for_table[0].counter, 2);
    EXPECT_EQ(c->for_table[0].stop, 9);
    EXPECT_NE(task->stack, stack_.data());
    EXPECT_EQ(task->program_record, nullptr);
    EXPECT_EQ(task->start_count, 1);
    thread_task_free(task);
    thread_task_free(nullptr);
}

TEST_F(ThreadTasks, TheJoinKeepsWhatTheParentChangedWhileTheTaskRan) {
    frame_of_scalars(2);
    Code code;
    code.u32(THREADEND);
    ASSERT_EQ(begin(code), 2);
    // The task never touches slot 1: its copy is stale once the parent
    // changes the slot, and must not come back.
    stack_[1].inl.d = 10;
    // Starts at -1 so that the 0 checked below must have been written by the join.
    int status = -1;
    EXPECT_EQ(join(&status), 2);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(stack_[1].inl.d, 10);
    EXPECT_EQ(stack_[2].inl.d, 2);
    EXPECT_EQ(run_.count, 0);
    EXPECT_TRUE(g_numbers.empty());
}

TEST_F(ThreadTasks, AFailingTaskFailsTheJoinAfterEveryTaskIsCollected) {
    frame_of_scalars(1);
    Code good;
    good.u32(THREADEND);
    // A body that leaves a value on the stack fails at its THREADEND.
    Code bad;
    bad.integer(1).u32(THREADEND);
    ASSERT_EQ(begin(good), 1);
    // Starting the failing body still succeeds; its error shows only at the join.
    ASSERT_EQ(begin(bad), 1);
    ASSERT_EQ(begin(good), 1);
    EXPECT_EQ(run_.count, 3);
    int status = 0;
    EXPECT_EQ(join(&status), -1);
    // The join returns -1 while the status carries the failed task's own result. The two good
    // tasks post nothing, so exactly one message arrives.
    EXPECT_EQ(status, EXLOOP_FAILED);
    EXPECT_EQ(run_.count, 0);
    EXPECT_EQ(g_numbers, std::vector<int>{ERR_BAD_EXPRESSION});
}

TEST_F(ThreadTasks, AJoinWithValuesLeftOnTheStackFailsButCollectsItsTasks) {
    frame_of_scalars(1);
    Code code;
    code.u32(THREADEND);
    ASSERT_EQ(begin(code), 1);
    stack_[2].type = tw::SCALAR_WORD;
    // Slot 2 lies above the frame's top of 1, and the call below passes 2 as the stack top. That
    // alone makes the join fail.
    stack_[2].inl.d = 5;
    int status = 0;
    EXPECT_EQ(op_threadjoin(0, &status, &ws_, ctx_.get(), stack_.data(), hash_, 2, &run_), -1);
    // No task failed, so the status stays 0 although the join itself returns -1.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(run_.count, 0);
    EXPECT_EQ(g_numbers, std::vector<int>{ERR_BAD_EXPRESSION});
    top_ = 0;
}

TEST_F(ThreadTasks, ABlockWithValuesLeftOnTheStackStartsNoTask) {
    frame_of_scalars(1);
    Code code;
    code.u32(THREADEND);
    // Passing top_ + 1 claims a value above the frame's top; the block is refused before any task
    // joins the run.
    EXPECT_EQ(op_threadbegin(&handle_, nullptr, ctx_.get(), code.data(), uint32_t(code.size()),
                             code.data(), stack_.data(), hash_, top_ + 1, &run_),
              -1);
    EXPECT_EQ(run_.count, 0);
}

// A threadfor loop over start, stop, step whose body pushes a value and so
// fails in each task at its THREADEND: one message per task started.
TEST_F(ThreadTasks, AThreadforLoopStartsOneTaskPerThreadAtMostOnePerIteration) {
    // The expected count is the smaller of threads and iterations: 1 to 3 on 8 threads starts 3
    // tasks, and 5, 3, 1 on 2 threads starts 2.
    const struct {
        double start, stop, step;
        int threads;
        size_t tasks;
    } cases[] = {
        {1, 10, 1, 4, 4}, {1, 3, 1, 8, 3}, {1, 3, 1, 0, 0}, {5, 1, -2, 2, 2}, {1, 1, 1, 4, 1},
    };
    for (const auto& c : cases) {
        g_numbers.clear();
        stack_[1] = {};
        stack_[1].type = tw::SCALAR_WORD;
        stack_[1].inl.d = c.start;
        stack_[2] = stack_[1];
        stack_[2].inl.d = c.stop;
        stack_[3] = stack_[1];
        stack_[3].inl.d = c.step;
        ctx_->frames[0].top = 0;
        // level; the slot to THREADJOIN; the body; ITERATE back to the
        // slot; THREADEND; no private variables; THREADJOIN.
        Code code;
        // Offsets count from the slot that holds them. The slot at byte 4 plus 40 reaches
        // THREADJOIN at byte 44, and ITERATE's slot at byte 28 minus 24 leads back to byte 4.
        code.u32(0).u64(40).integer(1).u32(ITERATE).u64(uint64_t(int64_t(8 - 32)));
        code.u32(THREADEND).u32(0).u32(THREADJOIN);
        const char* pc = code.data();
        const int r =
            op_threadfor(&handle_, nullptr, ctx_.get(), code.data(), uint32_t(code.size()), &pc,
                         stack_.data(), hash_, 3, &run_, c.threads);
        EXPECT_EQ(g_numbers.size(), c.tasks) << c.start << ", " << c.stop << ", " << c.threads;
        if (c.tasks == 0) {
            EXPECT_EQ(r, 0);
            // With no task started there is nothing to join, so the code pointer moves past
            // THREADJOIN, which ends at byte 48.
            EXPECT_EQ(pc, code.data() + 48);
        } else {
            EXPECT_EQ(r, -1);
        }
        EXPECT_EQ(ctx_->frames[0].top, 0);
        // The loop's level is closed again whether it failed or started nothing.
        EXPECT_EQ(ctx_->for_level, -1);
        // A failure may leave the interrupt word set, and it must not reach the next loop.
        ctx_->own_interrupt = 0;
    }
    top_ = 0;
}

// Failing loops one after another: each join waits for all of its tasks
// (every message is in when it returns), and the pool and its workers stay
// usable after a failure.
TEST_F(ThreadTasks, FailingThreadforLoopsInARowEachCollectEveryTask) {
    Code code;
    code.u32(0).u64(40).integer(1).u32(ITERATE).u64(uint64_t(int64_t(8 - 32)));
    code.u32(THREADEND).u32(0).u32(THREADJOIN);
    for (int round = 0; round < 500; ++round) {
        g_numbers.clear();
        for (int i = 1; i <= 3; ++i) {
            stack_[i] = {};
            stack_[i].type = tw::SCALAR_WORD;
            // Start 1, stop 8 and step 1 give eight iterations, enough for all four threads to get
            // a task, so four messages are due each round.
            stack_[i].inl.d = i == 2 ? 8 : 1;
        }
        ctx_->frames[0].top = 0;
        const char* pc = code.data();
        ASSERT_EQ(op_threadfor(&handle_, nullptr, ctx_.get(), code.data(), uint32_t(code.size()),
                               &pc, stack_.data(), hash_, 3, &run_, 4),
                  -1);
        // Workers append under this mutex, so the comparison reads the list under it too.
        std::lock_guard<std::mutex> lock(g_messages_mutex);
        ASSERT_EQ(g_numbers, std::vector<int>(4, ERR_BAD_EXPRESSION)) << "round " << round;
        ctx_->own_interrupt = 0;
    }
    top_ = 0;
}

TEST_F(ThreadTasks, AThreadforLoopRefusesAZeroStepAndMissingControlValues) {
    // NaN compares unequal to zero, so a plain test for zero would let it through; both steps must
    // give the same error.
    for (double step : {0.0, std::nan("")}) {
        g_numbers.clear();
        for (int i = 1; i <= 3; ++i) {
            stack_[i] = {};
            stack_[i].type = tw::SCALAR_WORD;
            stack_[i].inl.d = i == 3 ? step : i;
        }
        Code code;
        code.u32(0).u64(16).u32(ITERATE).u64(uint64_t(int64_t(-8)));
        const char* pc = code.data();
        EXPECT_LT(op_threadfor(&handle_, nullptr, ctx_.get(), code.data(), uint32_t(code.size()),
                               &pc, stack_.data(), hash_, 3, &run_, 4),
                  0);
        EXPECT_EQ(g_numbers, std::vector<int>{ERR_ZERO_STEP});
    }
    Code code;
    code.u32(0).u64(16);
    const char* pc = code.data();
    // A top of 2 leaves only start and stop on the stack. This error and the one for loop level
    // 100 are returned as negated numbers.
    EXPECT_EQ(op_threadfor(&handle_, nullptr, ctx_.get(), code.data(), uint32_t(code.size()), &pc,
                           stack_.data(), hash_, 2, &run_, 4),
              -ERR_BAD_EXPRESSION);
    Code deep;
    deep.u32(100).u64(16);
    // The code pointer still points into the previous program and has to be moved to the new one.
    pc = deep.data();
    EXPECT_EQ(op_threadfor(&handle_, nullptr, ctx_.get(), deep.data(), uint32_t(deep.size()), &pc,
                           stack_.data(), hash_, 3, &run_, 4),
              -ERR_FOR_TOO_DEEP);
    // Each refusal comes before any task is started.
    EXPECT_EQ(run_.count, 0);
    top_ = 0;
}

} // namespace
