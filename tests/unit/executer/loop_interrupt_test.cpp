// Loops without assignments stop on an interrupt: the jumps of loops poll
// the interrupt flag, in the main run and in the tasks of a threadfor loop.
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>
#include <thread>

#include "executer/thread_ops.h"
#include "executer_fixture.h"
#include "globals.h"
#include "interrupt.h"

namespace {

class LoopInterrupt : public ExecuterTest {
  protected:
    void TearDown() override {
        clear_interrupt_flags();
        ExecuterTest::TearDown();
    }
    // Raises the interrupt once the loop has had time to start.
    static std::thread interrupt_soon() {
        return std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            raise_global_interrupt();
        });
    }
    // A global scalar variable of the given name holding 0; its record offset.
    uint64_t zero_scalar_global(const char* name) {
        const uint64_t off = global(name);
        value_of(off).type = tw::SCALAR_WORD;
        value_of(off).inl.d = 0;
        global_symbol_record(&ws_, int64_t(off))->kind = SCALAR;
        return off;
    }
    // Line 1 of a loop that runs until it is stopped, for i (1, 1e15, 1):
    // its ITERINIT, whose exit slot's offset goes to *init_slot; returns
    // where the body starts.
    static size_t endless_loop_head(Code& code, size_t* init_slot) {
        code.line(1).integer(1).real(1e15).integer(1).u32(ITERINIT).u32(0);
        code.align();
        *init_slot = code.size();
        code.u64(0);
        return code.size();
    }
    // Ends the counted loop of code, whose ITERINIT's exit slot stands at
    // init_slot and whose body starts at body: line 4 with the ITERATE and
    // its jump back to the body, then the exit (line 5, AUTOSTOP) written
    // into the exit slot; runs it with the interrupt raised soon after it
    // starts.
    int run_counted_loop_interrupted(Code& code, size_t init_slot, size_t body) {
        code.line(4).u32(ITERATE);
        code.align();
        const size_t back_slot = code.size();
        code.u64(uint64_t(int64_t(body) - int64_t(back_slot) - 8));
        const size_t exit = code.size();
        code.line(5).u32(AUTOSTOP);
        std::vector<char> bytes(code.data(), code.data() + code.size());
        const int64_t to_exit = int64_t(exit) - int64_t(init_slot);
        std::memcpy(bytes.data() + init_slot, &to_exit, 8);
        Code loop;
        loop.raw(bytes.data(), bytes.size());
        std::thread raiser = interrupt_soon();
        const int r = run(loop);
        raiser.join();
        return r;
    }
    // Line 1 of code: x = { 1, 2, 3, 4 } (x a global's record offset).
    static void assign_one_to_four(Code& code, uint64_t x) {
        code.line(1).operand(MAT + OP_TARGET, x);
        code.u32(LET).u64(4).u64(1).u32(0).u32(0).u32(MAT).u32(0).u64(4);
        code.f64(1).f64(2).f64(3).f64(4).u32(ASSIGN);
    }
    // What a loop of matrix statements run by run_counted_loop_interrupted
    // (its result r) leaves: stopped, with per_pass added to global s by each
    // whole pass (the passes its counter counts, or all but the last where
    // the store of that pass saw the flag), and global m still a matrix;
    // then the workspace made new.
    void expect_stopped_after_whole_passes(int r, uint64_t s, double per_pass, uint64_t m) {
        EXPECT_EQ(r, EXLOOP_INTERRUPTED);
        ASSERT_NE(ctx_->for_table, nullptr);
        const double c = ctx_->for_table[0].counter;
        EXPECT_GT(c, 1e3);
        const double sum = value_of(s).inl.d;
        EXPECT_TRUE(sum == per_pass * c || sum == per_pass * (c - 1))
            << sum << " after " << c << " passes";
        EXPECT_EQ(type_code(&value_of(m)), uint32_t(MAT));
        workspace_new(&ws_);
        top_ = 0;
    }
};

TEST_F(LoopInterrupt, AnEndlessDoLoopStops) {
    set_error_hook([](const char*) {});
    // do while 1; endo: the condition, WHILE with its exit slot, the jump
    // back to the condition.
    Code code;
    code.integer(1).u32(WHILE).u64(24).u32(GOTO).u64(uint64_t(int64_t(-32))).u32(AUTOSTOP);
    std::thread raiser = interrupt_soon();
    const int r = run(code);
    raiser.join();
    EXPECT_EQ(r, EXLOOP_INTERRUPTED);
    top_ = 0;
}

// do while k < n; if k % 2 == 0; endif; endo with k and n scalar globals
// that never change: the compares read them in place and branch without a
// poll, and the jump back polls the flag.
TEST_F(LoopInterrupt, AnEndlessLoopOfInPlaceComparesStops) {
    set_error_hook([](const char*) {});
    const uint64_t k = global("k"), n = global("n");
    for (const auto& [off, x] : {std::pair{k, 0.0}, std::pair{n, 1.0}}) {
        value_of(off).type = tw::SCALAR_WORD;
        value_of(off).inl.d = x;
        global_symbol_record(&ws_, int64_t(off))->kind = SCALAR;
    }
    Code code;
    const size_t head = code.size();
    code.line(1).operand(MAT, k).operand(MAT, n).u32(LT).u32(WHILE).u32(GOTO);
    code.align();
    const size_t exit_slot = code.size();
    code.u64(0);
    code.line(2).operand(MAT, k).integer(2).u32(MODOP).integer(0).u32(EQ).u32(IF);
    code.align();
    const size_t if_slot = code.size();
    code.u64(0);
    const size_t endo = code.size();
    code.line(3).u32(GOTO);
    code.align();
    const size_t back_slot = code.size();
    code.u64(uint64_t(int64_t(head) - int64_t(back_slot)));
    const size_t exit = code.size();
    code.u32(AUTOSTOP);
    std::vector<char> bytes(code.data(), code.data() + code.size());
    const int64_t to_exit = int64_t(exit) - int64_t(exit_slot);
    const int64_t to_endo = int64_t(endo) - int64_t(if_slot);
    std::memcpy(bytes.data() + exit_slot, &to_exit, 8);
    std::memcpy(bytes.data() + if_slot, &to_endo, 8);
    Code loop;
    loop.raw(bytes.data(), bytes.size());
    std::thread raiser = interrupt_soon();
    const int r = run(loop);
    raiser.join();
    EXPECT_EQ(r, EXLOOP_INTERRUPTED);
    top_ = 0;
}

// for i (1, 1e15, 1); s = s + i * 0.5; u = u + i; endfor: a body of two
// accumulations that runs with its loop's step stops between two passes,
// with both sums made by the same passes.
TEST_F(LoopInterrupt, ALoopOfTwoAccumulationsStopsBetweenPasses) {
    set_error_hook([](const char*) {});
    const uint64_t s = zero_scalar_global("s"), u = zero_scalar_global("u");
    Code code;
    size_t init_slot = 0;
    const size_t body = endless_loop_head(code, &init_slot);
    code.line(2).operand(MAT + OP_TARGET, s).operand(MAT, s).u32(ITERVAL).u32(0).real(0.5);
    code.u32(MULT).u32(PLUS).u32(ASSIGN);
    code.line(3).operand(MAT + OP_TARGET, u).operand(MAT, u).u32(ITERVAL).u32(0).u32(PLUS);
    code.u32(ASSIGN);
    const int r = run_counted_loop_interrupted(code, init_slot, body);
    EXPECT_EQ(r, EXLOOP_INTERRUPTED);
    const double sum_s = value_of(s).inl.d, sum_u = value_of(u).inl.d;
    EXPECT_GT(sum_u, 1e6);
    EXPECT_EQ(sum_s, sum_u * 0.5);
    top_ = 0;
}

// for i (1, 1e15, 1); s = s + i * 0.5; endfor: a loop whose whole body is
// one accumulation keeps its counter and sum in registers between its flag
// tests; stopped, it leaves both as the passes made them: the sum of
// i * 0.5 over 1 ... c - 1 (exact in doubles at these sizes), c the counter
// of the pass that the flag stopped.
TEST_F(LoopInterrupt, ALoopOfOneAccumulationStopsWithItsCounterAndSum) {
    set_error_hook([](const char*) {});
    const uint64_t s = zero_scalar_global("s");
    Code code;
    size_t init_slot = 0;
    const size_t body = endless_loop_head(code, &init_slot);
    code.line(2).operand(MAT + OP_TARGET, s).operand(MAT, s).u32(ITERVAL).u32(0).real(0.5);
    code.u32(MULT).u32(PLUS).u32(ASSIGN);
    const int r = run_counted_loop_interrupted(code, init_slot, body);
    EXPECT_EQ(r, EXLOOP_INTERRUPTED);
    ASSERT_NE(ctx_->for_table, nullptr);
    const double c = ctx_->for_table[0].counter, sum = value_of(s).inl.d;
    EXPECT_GT(c, 1e4);
    EXPECT_EQ(sum, 0.25 * (c - 1) * c);
    top_ = 0;
}

// x = { 0 0 }; for j (1, 1e15, 1e-9); x[j, j] = j; endfor: an element store
// that runs with its loop's step stops between two passes, long before its
// subscripts reach the second row (which would fail), with the element
// holding the loop value of a pass.
TEST_F(LoopInterrupt, ALoopOfAnElementStoreStopsBetweenPasses) {
    set_error_hook([](const char*) {});
    const uint64_t x = global("x");
    Code code;
    code.line(1).operand(MAT + OP_TARGET, x);
    code.u32(LET).u64(1).u64(2).u32(0).u32(0).u32(MAT).u32(0).u64(2).f64(0).f64(0);
    code.u32(ASSIGN);
    code.line(2).integer(1).real(1e15).real(1e-9).u32(ITERINIT).u32(0);
    code.align();
    const size_t init_slot = code.size();
    code.u64(0);
    const size_t body = code.size();
    code.line(3).operand(MAT + OP_INDEXED + OP_TARGET, x).u32(ITERVAL).u32(0).u32(ITERVAL);
    code.u32(0).u32(COMMAOP).u32(RBRK).u32(ITERVAL).u32(0).u32(ASSIGN);
    const int r = run_counted_loop_interrupted(code, init_slot, body);
    EXPECT_EQ(r, EXLOOP_INTERRUPTED);
    const ValueDescriptor& v = value_of(x);
    ASSERT_EQ(type_code(&v), uint32_t(MAT));
    ASSERT_EQ(v.rows * v.cols, 2);
    const double* d = static_cast<const double*>(v.data);
    EXPECT_GT(d[0], 1.0);
    EXPECT_LT(d[0], 2.0);
    EXPECT_EQ(d[1], 0.0);
    // (The stored matrix goes as a reset drops it.)
    workspace_new(&ws_);
    top_ = 0;
}

TEST_F(LoopInterrupt, AThreadforLoopWhoseTasksLoopForeverStops) {
    set_error_hook([](const char*) {});
    set_fmt_error_hook([](const formatted_error*) {});
    ExecContext* c = ctx_.get();
    c->ws = &ws_;
    c->interrupt_flag = &c->own_interrupt;
    c->frame = &c->frames[0];
    c->bounds = &c->frame_bounds;
    c->run_depth = 1;
    for (int i = 1; i <= 3; ++i) {
        stack_[i].type = tw::SCALAR_WORD;
        stack_[i].inl.d = i == 2 ? 8 : 1;
    }
    // level; the slot to THREADJOIN; a body that jumps to itself; ITERATE;
    // THREADEND; no private variables; THREADJOIN.
    Code code;
    code.u32(0).u64(48).u32(GOTO).u64(uint64_t(int64_t(-8)));
    code.u32(ITERATE).u64(uint64_t(int64_t(-32))).u32(THREADEND).u32(0).u32(THREADJOIN);
    ThreadRun run{};
    const char* pc = code.data();
    std::thread raiser = interrupt_soon();
    const int r = op_threadfor(&handle_, nullptr, c, code.data(), uint32_t(code.size()), &pc,
                               stack_.data(), hash_, 3, &run, 4);
    raiser.join();
    EXPECT_EQ(r, -1);
    EXPECT_EQ(run.count, 0);
    thread_run_finish(c, &run);
    top_ = 0;
}

// x = { 1, 2, 3, 4 }; for i (1, 1e15, 1); s = s + sumc(x[lo:hi]); endfor
// with lo = 2 and hi = 4: the range's colon word takes the bracket after it
// and the run goes on at the sum; the jump back and the store poll the
// flag, and the loop stops with 9 added by each whole pass: the passes that
// its counter counts, or all but the last where the store of that pass saw
// the flag (as the words leave it, ORVIK_DECODED=0 too).
TEST_F(LoopInterrupt, ALoopOfRangeSumsStopsBetweenPasses) {
    set_error_hook([](const char*) {});
    const uint64_t s = zero_scalar_global("s"), x = global("x");
    const uint64_t lo = global("lo"), hi = global("hi");
    for (const auto& [off, v] : {std::pair{lo, 2.0}, std::pair{hi, 4.0}}) {
        value_of(off).type = tw::SCALAR_WORD;
        value_of(off).inl.d = v;
        global_symbol_record(&ws_, int64_t(off))->kind = SCALAR;
    }
    Code code;
    assign_one_to_four(code, x);
    size_t init_slot = 0;
    const size_t body = endless_loop_head(code, &init_slot);
    code.line(2).operand(MAT + OP_TARGET, s).operand(MAT, s).operand(MAT + OP_INDEXED, x);
    code.operand(MAT, lo).operand(MAT, hi).u32(COLONOP).u32(RBRK).u32(SUMC).u32(PLUS);
    code.u32(ASSIGN);
    expect_stopped_after_whole_passes(run_counted_loop_interrupted(code, init_slot, body), s, 9, x);
}

// x = { 1, 2, 3, 4 }; for i (1, 1e15, 1); v = x * 2; s = s + sumc(v);
// endfor: the constant's push with its product meets a matrix, so the
// statement's words run one by one in place and the run goes on with the
// next pass; the loop still stops on the flag, with 20 added by each whole
// pass (all but the last where the store of that pass saw the flag).
TEST_F(LoopInterrupt, ALoopOfAMatrixStatementStopsBetweenPasses) {
    set_error_hook([](const char*) {});
    const uint64_t s = zero_scalar_global("s"), x = global("x"), v = global("v");
    Code code;
    assign_one_to_four(code, x);
    size_t init_slot = 0;
    const size_t body = endless_loop_head(code, &init_slot);
    code.line(2).operand(MAT + OP_TARGET, v).operand(MAT, x).integer(2).u32(MULT).u32(ASSIGN);
    code.line(3).operand(MAT + OP_TARGET, s).operand(MAT, s).operand(MAT, v).u32(SUMC);
    code.u32(PLUS).u32(ASSIGN);
    expect_stopped_after_whole_passes(run_counted_loop_interrupted(code, init_slot, body), s, 20,
                                      v);
}

} // namespace
