// The translation of v = v op t, t the loop variable alone or with a
// constant by an operator, when v is a local (a threadfor task's own
// variables and a procedure's locals are): one read-modify-write entry, as
// for a global; a different local on the right or a global target is not
// taken for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "executer/decoded.h"
#include "executer_fixture.h"

namespace {

// v = v <outer> (i <inner> k) with the step of a loop around it.
struct AccCase {
    uint32_t inner; // 0 for the loop variable alone
    uint32_t outer;
    uint16_t aux; // bit 0 the outer MINUS, bits 1-3 the inner operator
};

Code loop_body(uint32_t target_word, uint64_t target, uint32_t value_word, uint64_t value,
               const AccCase& c, uint32_t level) {
    Code code;
    code.line(3).operand(target_word, target).operand(value_word, value);
    code.u32(ITERVAL).u32(level);
    if (c.inner) code.real(2.5).u32(c.inner);
    code.u32(c.outer).u32(ASSIGN).line(4).u32(ITERATE);
    code.align();
    const size_t slot = code.size();
    code.u64(uint64_t(int64_t(0) - int64_t(slot) - 8)).u32(AUTOSTOP);
    return code;
}

TEST(DecodedLocalAcc, EveryOperatorFormIsOneEntry) {
    const AccCase cases[] = {
        {0, PLUS, 0},      {0, MINUS, 1},      {PLUS, PLUS, 2},
        {MINUS, MINUS, 5}, {DOTMULT, PLUS, 6}, {MULT, MINUS, 9},
    };
    for (const AccCase& c : cases) {
        const Code code = loop_body(LMAT + OP_TARGET, 3, LMAT, 3, c, 1);
        std::unique_ptr<decoded::Block> b(decoded::translate(code.data(), 0, code.size()));
        ASSERT_TRUE(b);
        ASSERT_GE(b->entries.size(), 2u);
        const decoded::Entry& e = b->entries[0];
        EXPECT_EQ(e.op, decoded::E_LOCAL_ACC) << "aux " << c.aux;
        EXPECT_EQ(e.a.u, 3u);
        EXPECT_EQ(e.aux, c.aux);
        EXPECT_EQ(e.target, 1); // the loop variable's level
        EXPECT_EQ(e.b.d, c.inner ? 2.5 : 0.0);
        EXPECT_EQ(e.line, 3u);
        EXPECT_EQ(e.dispatch, decoded::dispatch_of(e));
        EXPECT_EQ(b->entries[1].op, decoded::E_ITERATE);
        EXPECT_EQ(b->entries[1].target, 0);
    }
}

TEST(DecodedLocalAcc, OtherOperandsAreNotAccumulators) {
    const AccCase c{MULT, PLUS, 8};
    struct Mixed {
        uint32_t target_word;
        uint64_t target;
        uint32_t value_word;
        uint64_t value;
    };
    // Another local on the right, a global on the right of a local, a local
    // on the right of a global.
    const Mixed mixed[] = {
        {LMAT + OP_TARGET, 3, LMAT, 4},
        {LMAT + OP_TARGET, 3, MAT, 3},
        {MAT + OP_TARGET, 64, LMAT, 64},
    };
    for (const Mixed& m : mixed) {
        const Code code = loop_body(m.target_word, m.target, m.value_word, m.value, c, 0);
        std::unique_ptr<decoded::Block> b(decoded::translate(code.data(), 0, code.size()));
        ASSERT_TRUE(b);
        for (const decoded::Entry& e : b->entries) {
            EXPECT_NE(e.op, decoded::E_LOCAL_ACC);
            EXPECT_NE(e.op, decoded::E_GLOBAL_ACC);
        }
    }
}

} // namespace
