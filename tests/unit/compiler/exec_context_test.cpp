// The context a run starts with, and the private copies worker threads run on.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "compiler.h"
#include "exec_context.h"
#include "flow.h"

namespace {

// Checks how a run's context is initialised by exec_context_start and duplicated by
// exec_context_copy. The context is held on the heap through ContextBox, and a test starts it
// before setting further fields. The copy tests then fill frames, loop entries or gosub returns in
// the parent, copy it, and change the copy to show that the parent stays as it was. Pointers into
// the context itself must be redirected to the copy, while the interrupt word remains shared. A
// copy is released with exec_context_free.
struct ContextBox {
    std::unique_ptr<ExecContext> ctx{new ExecContext};
};

TEST(ExecContextStart, TolerancesComeFromTheWorkspaceAndTheRunDefaults) {
    auto ws = std::make_unique<WorkspaceInfo>();
    std::memset(ws.get(), 0, sizeof(WorkspaceInfo));
    ws->crout_tol = 1e-9;
    ws->chol_tol = 2e-8;
    ws->imag_tolerance_setting = 2.23e-16;
    ContextBox box;
    // The nonzero fill makes the null and zero checks below meaningful: a field that the start
    // left untouched would still hold 0x5A bytes.
    std::memset(box.ctx.get(), 0x5A, sizeof(ExecContext)); // a reused context is cleared
    int32_t status = 7;
    exec_context_start(box.ctx.get(), nullptr, ws.get(), &status);
    const ExecContext& c = *box.ctx;
    EXPECT_EQ(c.crout_tol, 1e-9);
    EXPECT_EQ(c.chol_tol, 2e-8);
    EXPECT_EQ(c.sparse_solve_tol, 1e-14);
    EXPECT_EQ(c.imag_tolerance, 2.23e-16);
    EXPECT_EQ(c.ws, ws.get());
    // The context keeps the address and not the value 7, so a later change of status is visible
    // through it.
    EXPECT_EQ(c.interrupt_flag, &status);
    EXPECT_EQ(c.frame, nullptr);
    EXPECT_EQ(c.for_table, nullptr);
    EXPECT_EQ(c.error_counter, 0u);
    EXPECT_EQ(c.call_depth, 0);
}

TEST(ExecContextStart, WithoutAWorkspaceTheSettingsAreZero) {
    ContextBox box;
    int32_t status = 0;
    exec_context_start(box.ctx.get(), nullptr, nullptr, &status);
    EXPECT_EQ(box.ctx->crout_tol, 0.0);
    EXPECT_EQ(box.ctx->imag_tolerance, 0.0);
    EXPECT_EQ(box.ctx->sparse_solve_tol, 1e-14);
}

TEST(ExecContextCopy, TheCopyHasItsOwnFramesAndLoopTable) {
    ContextBox box;
    ExecContext& parent = *box.ctx;
    int32_t status = 0;
    exec_context_start(&parent, nullptr, nullptr, &status);
    parent.chol_tol = 3e-7;
    parent.frame_index = 2;
    parent.frames[2].top = 41;
    // This points into the parent's own array. Copied unchanged it would let a worker write to the
    // parent's frames, so the copy must point to its own frames[2].
    parent.frame = &parent.frames[2];
    parent.bounds = &parent.frame_bounds;
    parent.levels[1].caller_frame = &parent.frames[1];
    parent.level_high = 1; // as the call that wrote level 1 leaves it
    parent.for_table =
        static_cast<ForLoopEntry*>(calloc(FOR_LOOP_TABLE_ENTRIES, sizeof(ForLoopEntry)));
    ASSERT_NE(parent.for_table, nullptr);
    parent.for_level = 1;
    parent.for_table[0] = {1, 10, 1};
    // The entry's counter is 5 and its step 0.5, the two members compared after copying.
    parent.for_table[1] = {5, 6, 0.5};

    ExecContext* copy = exec_context_copy(&parent);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->chol_tol, 3e-7);
    EXPECT_EQ(copy->frame, &copy->frames[2]);
    EXPECT_EQ(copy->frame->top, 41);
    EXPECT_EQ(copy->bounds, &copy->frame_bounds);
    EXPECT_EQ(copy->levels[1].caller_frame, &copy->frames[1]);
    EXPECT_EQ(copy->interrupt_flag, &status); // the interrupt word is shared
    ASSERT_NE(copy->for_table, nullptr);
    EXPECT_NE(copy->for_table, parent.for_table);
    EXPECT_EQ(copy->for_table[1].counter, 5);
    EXPECT_EQ(copy->for_table[1].step, 0.5);
    // The worker's loops do not move the parent's.
    copy->for_table[1].counter = 6;
    copy->frame->top = 50;
    EXPECT_EQ(parent.for_table[1].counter, 5);
    EXPECT_EQ(parent.frames[2].top, 41);
    exec_context_free(copy);
    release_loop_tables(&parent);
}

// The copy carries the pending gosub returns (entries 1 ... depth) and what
// lies on either side of the return table, up to a full table.
TEST(ExecContextCopy, ThePendingGosubReturnsComeOver) {
    // Entries are used from 1 upwards, so a full table has a depth one less than its size. Depth 0
    // covers a copy with nothing pending.
    for (const int depth : {0, 3, GOSUB_RETURN_COUNT - 1}) {
        SCOPED_TRACE(depth);
        ContextBox box;
        ExecContext& parent = *box.ctx;
        int32_t status = 0;
        exec_context_start(&parent, nullptr, nullptr, &status);
        parent.frame = &parent.frames[0];
        parent.bounds = &parent.frame_bounds;
        // These nonzero marks, like the bounds set below, reveal a copy that leaves out fields
        // beside the return table.
        parent.trace_flags = 9;
        parent.saved_errno = 28;
        parent.gosub_depth = depth;
        // Each entry gets its own value, 1001, 1002 and 1003 at depth 3, so returns shifted by one
        // place would be noticed.
        for (int k = 1; k <= depth; ++k) parent.gosub_returns[k] = 1000u + uint64_t(k);
        parent.frame_bounds = {3, 4, 5, 0};
        ExecContext* copy = exec_context_copy(&parent);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->gosub_depth, depth);
        EXPECT_EQ(copy->trace_flags, 9u);
        EXPECT_EQ(copy->saved_errno, 28);
        for (int k = 1; k <= depth; ++k) ASSERT_EQ(copy->gosub_returns[k], 1000u + uint64_t(k));
        EXPECT_EQ(copy->frame_bounds.floor, 3u);
        EXPECT_EQ(copy->frame_bounds.local_base, 4u);
        EXPECT_EQ(copy->frame_bounds.arg_base, 5u);
        EXPECT_EQ(copy->bounds, &copy->frame_bounds);
        // A gosub in the worker pushes on its own table.
        copy->gosub_returns[depth > 0 ? depth : 1] = 7;
        // At depth 0 the write above went to entry 1, which the loop never filled in the parent,
        // so there is no value to compare.
        if (depth > 0) {
            EXPECT_EQ(parent.gosub_returns[depth], 1000u + uint64_t(depth));
        }
        exec_context_free(copy);
    }
}

} // namespace
