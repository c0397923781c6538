// Calls and returns met by the threaded loop of scalar words (entered at a
// jump, as from a loop's head): each must end exactly as the same call does
// through the executer loop's general dispatch, including the calls that the
// threaded loop has to leave to the general path.
#include "executer_fixture.h"

namespace {

using ThreadedCalls = ExecuterTest;

// A jump to the next word: what follows runs in the threaded loop.
Code& enter_threaded(Code& c) {
    return c.u32(GOTO).u64(8);
}

Code threaded(const Code& body) {
    Code c;
    enter_threaded(c);
    c.raw(body.data(), body.size());
    return c;
}

TEST_F(ThreadedCalls, ChecksFailAsInTheGeneralPath) {
    Code one_value;
    one_value.real(1);
    Code two_values;
    two_values.real(1).real(2);
    RefusedCall cases[] = {
        {"too many", 2, 1, 3, one_value, {}, -3, 159, "'p' expected 2 arguments, received 3"},
        {"too few", 1, 1, 0, one_value, {}, -3, 159, "'p' expected 1 argument, received 0"},
        {"typed",
         1,
         1,
         1,
         one_value,
         {MAT},
         -3,
         165,
         "Argument 1, found ??? (16), expected MATRIX   "},
        {"returns", 0, 1, 0, threaded(two_values), {}, -3, 168, ""},
        {"no results expected", 0, 0, 0, threaded(one_value), {}, -3, 168, ""},
        {"old format", 0, 1, 0, one_value, {}, -2, 66, "p"},
    };
    for (bool through_jump : {false, true}) {
        for (RefusedCall& k : cases) {
            Code c;
            if (through_jump) enter_threaded(c);
            c.operand(PROC, procedure_of(k));
            for (int i = 0; i < k.passed; ++i) c.real(i + 1);
            c.u32(CALLPROC).u32(AUTOSTOP);
            const std::string what = std::string(k.what) + (through_jump ? " (threaded)" : "");
            expect_refused(c, k, what);
            EXPECT_EQ(ctx_->bounds, &ctx_->frame_bounds) << what;
            reset();
        }
    }
}

TEST_F(ThreadedCalls, ScalarCallsLeaveEveryLevelAsTheyFoundIt) {
    // 0 + add(k, 10k) for k = 1..3, with a typed parameter and two locals:
    // the frames and levels end where they started.
    Code add;
    add.operand(LMAT, 1).operand(LMAT, 2).u32(PLUS);
    const uint64_t f = procedure("add", 2, 1, 2, threaded(add), {SCALAR, 0});
    Code c;
    enter_threaded(c);
    c.real(0);
    for (int k = 1; k <= 3; ++k) c.operand(PROC, f).real(k).real(10 * k).u32(CALLPROC).u32(PLUS);
    c.u32(AUTOSTOP);
    ASSERT_EQ(run(c), EXLOOP_FINISHED) << error_text();
    ASSERT_EQ(top_, 1);
    EXPECT_EQ(stack_[1].inl.d, 66.0);
    EXPECT_EQ(ctx_->call_depth, 0);
    EXPECT_EQ(ctx_->frame_index, 0);
    EXPECT_EQ(ctx_->frame, &ctx_->frames[0]);
    EXPECT_EQ(ctx_->procedure, nullptr);
    EXPECT_EQ(ctx_->frame_bounds.floor, uint32_t(ctx_->frames[0].top));
}

TEST_F(ThreadedCalls, TracedCallsTakeTheGeneralPath) {
    Code inner;
    inner.real(1);
    const uint64_t g = procedure("g", 0, 1, 0, threaded(inner));
    Code outer;
    outer.operand(PROC, g).u32(CALLPROC);
    const uint64_t f = procedure("f", 0, 1, 0, threaded(outer));
    ctx_->trace_flags = 1 | 0x08;
    Code c;
    enter_threaded(c).operand(PROC, f).u32(CALLPROC).u32(AUTOSTOP);
    ASSERT_EQ(run(c), EXLOOP_FINISHED) << error_text();
    EXPECT_EQ(output_text(), "(+f)\n\t(+g)\n\t(-g)\n(-f)\n");
    EXPECT_EQ(top_, 1);
}

TEST_F(ThreadedCalls, EndlessRecursionStopsAtTheDepthLimit) {
    // r() calls itself before anything else; the run fails with the
    // general path's error and leaves no temporaries behind.
    for (bool through_jump : {false, true}) {
        Code self;
        Code c;
        const uint64_t r = global("r");
        if (through_jump) enter_threaded(self);
        self.operand(PROC, r).u32(CALLPROC);
        procedure("r", 0, 1, 0, self);
        if (through_jump) enter_threaded(c);
        c.operand(PROC, r).u32(CALLPROC).u32(AUTOSTOP);
        EXPECT_EQ(run(c), EXLOOP_FAILED) << through_jump;
        EXPECT_EQ(top_, -1);
        ASSERT_FALSE(message_numbers().empty());
        EXPECT_EQ(message_numbers()[0], 70) << through_jump;
        top_ = 0;
        reset();
    }
}

} // namespace
