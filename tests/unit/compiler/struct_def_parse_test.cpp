// struct_def_parse: a definition text on its own, added to a definition table
// or found equal to the entry there, with its errors posted only when asked
// and counted either way.
#include <string>

#include "compiler_fixture.h"
#include "library.h"
#include "strucsup.h"

namespace {

class StructDefParseTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        ASSERT_EQ(struct_defs_create(&ws_), 0);
        cp_.ws = &ws_;
        table_ = struct_defs_working(&ws_);
    }
    void TearDown() override {
        // A nested type looked up in the libraries makes the workspace's list.
        workspace_libraries_free(&ws_);
        struct_defs_destroy(&ws_);
        CompilerTest::TearDown();
    }
    // Each text is a statement of its own: its messages are not cut by
    // those of the texts before it.
    int parse(const std::string& text, int report) {
        captured_messages().clear();
        cp_.stmt_errors = 0;
        return struct_def_parse(&cp_, table_, text.c_str(), 0, 1, &errors_, report);
    }
    StructDefList* table_ = nullptr;
    int errors_ = 0;
};

TEST_F(StructDefParseTest, DefinesAndMatches) {
    ASSERT_EQ(parse("A { matrix x; string s }", 1), 1);
    ASSERT_EQ(table_->count, 1);
    EXPECT_EQ(table_->defs[0].count, 2u);
    EXPECT_EQ(table_->defs[0].members[1].type, uint32_t(STRING));
    ASSERT_EQ(parse("B { struct A inner; sparse matrix m; }", 1), 1);
    EXPECT_EQ(table_->defs[1].members[0].nested, 0);
    EXPECT_EQ(table_->defs[1].members[1].type, uint32_t(SPARSEMAT));
    // The same definition again is accepted; the table is unchanged.
    EXPECT_EQ(parse("A { matrix x; string s; }", 1), 1);
    EXPECT_EQ(table_->count, 2);
    EXPECT_EQ(errors_, 0);
}

TEST_F(StructDefParseTest, ErrorsArePostedOnlyWhenReported) {
    ASSERT_EQ(parse("A { matrix x; }", 1), 1);
    const std::string too_long = "C { matrix " + std::string(33, 'n') + "; }";
    const struct {
        std::string text;
        int number;
    } cases[] = {
        {"A { matrix x; scalar y; }", 465},
        {"C { matrix x; matrix X; }", 510},
        {"C { matrix x; struct nosuch y; }", 507},
        {"C { real x; }", 8},
        {"C { matrix x scalar y; }", 8},
        {"A *p", 505},
        {"C *p", 507},
        {too_long, 91},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        errors_ = 0;
        EXPECT_EQ(parse(c.text, 0), 0);
        EXPECT_TRUE(captured_messages().empty());
        EXPECT_EQ(errors_, 1);
        errors_ = 0;
        EXPECT_EQ(parse(c.text, 1), 0);
        ASSERT_FALSE(captured_messages().empty());
        EXPECT_EQ(captured_messages()[0].number, c.number);
        EXPECT_EQ(errors_, 1);
        // A failed definition leaves the table as it was.
        EXPECT_EQ(table_->count, 1);
    }
}

TEST_F(StructDefParseTest, NoLibraryDefinesNothing) {
    EXPECT_EQ(struct_def_load_from_library(&cp_, nullptr, table_, "A", 0, 1, &errors_, 1), -1);
    EXPECT_EQ(table_->count, 0);
}

} // namespace
