// A procedure whose compiled block declares structure returns gives the
// targets of an assignment that structure type.
#include <cstdlib>

#include "compiler_fixture.h"
#include "executer.h"

namespace {

// Builds a compiled procedure block by hand, attaches it to the global p, and checks how
// assignments from p(1) compile. Each test calls returns() first, since the compiler finds the
// typed returns through p's record. The fixture owns the block, and the record only borrows its
// pointer.
class TypedReturnsTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        define_global("p", PROC);
        define_global("q", MAT);
    }
    void TearDown() override {
        std::free(block_);
        CompilerTest::TearDown();
    }
    // Gives p a compiled block with these typed returns.
    void returns(std::initializer_list<std::pair<uint32_t, int32_t>> entries, uint32_t count) {
        // The return table starts at byte 64 and takes 8 bytes per entry, so one entry gives 72
        // bytes. The header must fit in those first 64 bytes, or the entries would overwrite its
        // end.
        size_t size = 64 + 8 * entries.size();
        std::free(block_);
        block_ = static_cast<char*>(std::calloc(1, size));
        CompiledProcedure head{};
        head.magic = COMPILED_PROCEDURE_MAGIC;
        // The declared count is passed separately from the entries, so a test can claim more
        // returns than the block holds.
        head.typed_returns = count;
        head.typed_return_offset = 64;
        std::memcpy(block_, &head, sizeof(head));
        size_t i = 0;
        for (auto [type, def] : entries) {
            std::memcpy(block_ + 64 + 8 * i, &type, 4);
            std::memcpy(block_ + 64 + 8 * i + 4, &def, 4);
            ++i;
        }
        GlobalSymbolRecord* rec = record("p");
        // The previous block was freed above, so the record must be pointed at the new one before
        // anything is compiled.
        rec->value.data = block_;
        rec->value.rows = int64_t(size);
    }
    GlobalSymbolRecord* record(const char* name) {
        char buffer[33] = {};
        std::snprintf(buffer, sizeof(buffer), "%s", name);
        return global_symbol_record(&ws_, global_symbol_lookup(&ws_, buffer, 0));
    }
    char* block_ = nullptr;
};

TEST_F(TypedReturnsTest, ASingleTargetBecomesTheStructure) {
    returns({{GSTRUCT, 2}}, 1);
    EXPECT_EQ(listing_of("s = p(1)"), "GSTRUCT+OP_TARGET s 0; PROC p; INTSCAL 1; CALLPROC; ASSIGN");
    EXPECT_EQ(record("s")->kind, GSTRUCT);
    EXPECT_EQ(record("s")->value.inl.st.def_id, 2u);
}

TEST_F(TypedReturnsTest, MultipleTargetsTakeTheirOwnReturns) {
    returns({{GSTRUCT, 4}, {MAT, -1}}, 2);
    EXPECT_EQ(listing_of("{u, v} = p(1)"),
              "GSTRUCT+OP_TARGET u 0; MAT+OP_TARGET v; PROC p; INTSCAL 1; CALLPROC; MASSIGN 2");
    EXPECT_EQ(record("u")->kind, GSTRUCT);
    EXPECT_EQ(record("v")->kind, MAT);
}

TEST_F(TypedReturnsTest, ImplausibleTablesAreIgnored) {
    // The block holds one entry in 72 bytes, while a count of 9 would need 64 + 72 = 136. In each
    // case q keeps its plain matrix target.
    for (uint32_t count : {0u, 65u, 9u}) {
        returns({{GSTRUCT, 2}}, count);
        EXPECT_EQ(listing_of("q = p(1)"), "MAT+OP_TARGET q; PROC p; INTSCAL 1; CALLPROC; ASSIGN")
            << count;
    }
}

} // namespace
