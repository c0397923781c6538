// The code of thread blocks and threadfor loops: THREADBEGIN with its slot
// leading behind the block's THREADEND; a threadfor body closed by THREADEND,
// one entry per localised global, their count and THREADJOIN, to which the
// loop head's slot leads; and the compile errors of misplaced statements.
#include <cstring>

#include "compiler_fixture.h"

namespace {

class ThreadBlocks : public CompilerTest {
  protected:
    // The byte position of the first code word equal to word, or -1.
    int64_t find(uint32_t word) const {
        for (uint32_t at = 0; at + 4 <= cp_.program_size; at += 4)
            if (u32(at) == word) return at;
        return -1;
    }
    uint32_t u32(int64_t at) const {
        uint32_t w;
        std::memcpy(&w, cp_.base + at, 4);
        return w;
    }
    // Where the 8-byte slot after the word at `at` (and `skip` more words)
    // leads.
    int64_t slot_target(int64_t at, int skip = 0) const {
        const int64_t slot = (at + 4 + 4 * skip + 7) / 8 * 8;
        int64_t d;
        std::memcpy(&d, cp_.base + slot, 8);
        return slot + d;
    }
};

TEST_F(ThreadBlocks, AThreadstatBlockLeadsBehindItsThreadend) {
    ASSERT_EQ(compile_text("x = 0; threadstat x = 1; threadjoin;"), 0);
    const int64_t begin = find(THREADBEGIN);
    ASSERT_GE(begin, 0);
    const int64_t behind = slot_target(begin);
    EXPECT_EQ(u32(behind - 4), uint32_t(THREADEND));
    EXPECT_EQ(u32(behind), uint32_t(THREADJOIN));
    EXPECT_EQ(cp_.thread_block_open, 0u);
}

TEST_F(ThreadBlocks, AThreadforBodyEndsWithItsLocalisedGlobals) {
    const struct {
        const char* program;
        std::vector<uint32_t> entries; // three words each
    } cases[] = {
        {"r = zeros(2,1); threadfor i(1,2,1); r[i] = i; threadendfor;", {}},
        {"x = 1; y = 2; s = \"a\"; threadfor i(1,4,1); x = i; y = x * 2; s = \"b\"; "
         "threadendfor;",
         {LMAT, 0, 0xFFFFFFFF, LMAT, 0, 0xFFFFFFFF, LMAT, 0, 0xFFFFFFFF}},
        // An indexed store leaves the global shared.
        {"x = zeros(1,4); threadfor i(1,4,1); x[i] = i; threadendfor;", {}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(compile_text(c.program), 0) << c.program;
        const int64_t head = find(THREADFOR);
        ASSERT_GE(head, 0) << c.program;
        EXPECT_EQ(u32(head + 4), 1u) << c.program; // the loop's level: outermost
        const int64_t join = slot_target(head, 1);
        EXPECT_EQ(u32(join), uint32_t(THREADJOIN)) << c.program;
        const uint32_t k = u32(join - 4);
        ASSERT_EQ(k * 3, c.entries.size()) << c.program;
        for (uint32_t i = 0; i < 3 * k; ++i)
            EXPECT_EQ(u32(join - 4 - 12 * int64_t(k) + 4 * i), c.entries[i]) << c.program << i;
        EXPECT_EQ(u32(join - 8 - 12 * int64_t(k)), uint32_t(THREADEND)) << c.program;
    }
}

// The first assignment and the later references of a localised global
// address its slot; what comes before the loop stays global.
TEST_F(ThreadBlocks, LaterReferencesAddressTheLoopTemporary) {
    const std::string code =
        listing_of("x = 1; y = 2; threadfor i(1,4,1); x = i; y = x * 2; threadendfor;");
    EXPECT_NE(code.find("MAT+OP_TARGET x; INTSCAL 1; ASSIGN; MAT+OP_TARGET y; INTSCAL 2; ASSIGN"),
              std::string::npos)
        << code;
    EXPECT_NE(code.find("LMAT+OP_TARGET @1; ITERVAL 1; ASSIGN; LMAT+OP_TARGET @2; LMAT @1; "
                        "INTSCAL 2; MULT; ASSIGN"),
              std::string::npos)
        << code;
}

TEST_F(ThreadBlocks, MisplacedThreadStatementsAreCompileErrors) {
    const struct {
        const char* program;
        int error;
    } cases[] = {
        {"threadbegin; threadend; x = 1; threadjoin;", 577},
        {"threadbegin; threadend;", 577},
        {"threadbegin x; threadend; threadjoin;", 8},
        {"threadstat;", 8},
        {"threadend;", 1001},
        {"threadstat if 1; endif; threadjoin;", 1001},
    };
    for (const auto& c : cases) {
        EXPECT_NE(compile_text(c.program), 0) << c.program;
        bool found = false;
        for (const auto& m : captured_messages()) found = found || m.number == c.error;
        EXPECT_TRUE(found) << c.program;
    }
}

} // namespace
