// The loop table of a call depth is made once and reused by every
// invocation at that depth; finishing the run frees it.
#include "executer_fixture.h"

namespace {

using LoopTable = ExecuterTest;

TEST_F(LoopTable, CallsAtOneDepthReuseOneTable) {
    // for (1, 3, 1); endfor; then the value 7 is returned.
    Code body;
    body.integer(1).integer(3).integer(1).u32(ITERINIT).u32(1).u64(24);
    body.u32(ITERATE).u64(uint64_t(int64_t(-16))).integer(7);
    const uint64_t f = procedure("f", 0, 1, 0, body);
    ForLoopEntry* first = nullptr;
    for (int call = 0; call < 3; ++call) {
        Code c;
        c.operand(PROC, f).u32(CALLPROC).u32(AUTOSTOP);
        ASSERT_EQ(run(c), EXLOOP_FINISHED) << call;
        ASSERT_EQ(top_, 1);
        EXPECT_EQ(stack_[1].inl.d, 7.0);
        top_ = 0;
        ForLoopEntry* kept = ctx_->levels[1].depth_table;
        ASSERT_NE(kept, nullptr);
        if (call == 0) first = kept;
        EXPECT_EQ(kept, first) << call;
        EXPECT_EQ(ctx_->for_table, nullptr);
    }
    release_loop_tables(ctx_.get());
    EXPECT_EQ(ctx_->levels[1].depth_table, nullptr);
}

} // namespace
