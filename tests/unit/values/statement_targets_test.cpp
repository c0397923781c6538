// Structure operands pushed by statement handlers: a structure reference or
// target carries its member path after the root operand, so the compact
// push hands it to the structure handler, which reads the whole group and
// leaves the code position behind it.
#include "../executer/executer_fixture.h"

namespace {

using StatementTargets = ExecuterTest;

TEST_F(StatementTargets, StructureTargetsReadTheirPathWords) {
    CallFrame frame{};
    frame.base = 5;
    ctx_->frame = &frame;
    struct Case {
        const char* what;
        uint32_t word;
        bool drix;
        uint32_t q;                 // index operands of a path with index steps
        std::vector<uint32_t> path; // member numbers and index steps
        uint32_t type;
        int64_t rows;
    } cases[] = {
        {"global structure member path", GSTRUCT + OP_TARGET, false, 0, {1, 0}, 0x19013, 128},
        {"local structure, empty path", LGSTRUCT + OP_TARGET, false, 0, {}, 0x19014, 2},
        {"element through a local pointer", LPRGSTRUCTELEM + OP_TARGET, false, 0, {2}, 0x1901A, 3},
        {"indexed path", DRIXGSTRUCTELEM + OP_TARGET, true, 1, {0x8000, 1}, 0x1901E, 128},
        {"indexed target of a member array",
         GSTRUCT + OP_INDEXED + OP_TARGET,
         false,
         0,
         {1},
         0x19813,
         128},
        {"indexed local path, indexed",
         LDRIXGSTRUCT + OP_INDEXED + OP_TARGET,
         true,
         2,
         {0x8000, 0, 0x8000, 1},
         0x1981D,
         4},
    };
    for (const Case& k : cases) {
        Code c;
        c.u32(k.word).u64(uint64_t(k.rows));
        if (k.drix) c.u32(k.q);
        c.u32(uint32_t(k.path.size()));
        for (uint32_t w : k.path) c.u32(w);
        const size_t path_at = c.size() - 4 * k.path.size();
        c.u32(AUTOSTOP);
        const char* pos = c.data() + 4;
        ASSERT_EQ(push_statement_operand(&ws_, ctx_.get(), stack_.data(), hash_, &pos, 0, k.word),
                  1)
            << k.what;
        EXPECT_EQ(stack_[1].type, k.type) << k.what;
        EXPECT_EQ(stack_[1].rows, k.rows) << k.what;
        EXPECT_EQ(stack_[1].count, k.path.size()) << k.what;
        EXPECT_EQ(stack_[1].pad_, k.q) << k.what;
        EXPECT_EQ(stack_[1].data, c.data() + path_at) << k.what;
        // The next word read is the one after the path.
        EXPECT_EQ(pos, c.data() + c.size() - 4) << k.what;
        stack_[1] = ValueDescriptor{};
    }
    // Pointer variables: the global's record offset, a local's absolute slot.
    Code p;
    p.u32(PGSTRUCT + OP_TARGET).u64(192).u32(0).u32(LPGSTRUCT + OP_TARGET).u64(2).u32(9);
    const char* pos = p.data() + 4;
    ASSERT_EQ(push_statement_operand(&ws_, ctx_.get(), stack_.data(), hash_, &pos, 0,
                                     PGSTRUCT + OP_TARGET),
              1);
    EXPECT_EQ(stack_[1].type, 0x19017u);
    EXPECT_EQ(stack_[1].rows, 192);
    pos += 4;
    ASSERT_EQ(push_statement_operand(&ws_, ctx_.get(), stack_.data(), hash_, &pos, 1,
                                     LPGSTRUCT + OP_TARGET),
              2);
    EXPECT_EQ(stack_[2].type, 0x19018u);
    EXPECT_EQ(stack_[2].rows, 7);
    EXPECT_EQ(stack_[2].count, 9u);
    EXPECT_EQ(pos, p.data() + p.size());
    stack_[1] = stack_[2] = ValueDescriptor{};
    ctx_->frame = nullptr;
}

} // namespace
