// Constant declarations and their inline constant blocks.
#include "compiler_fixture.h"

namespace {

class DeclarationTest : public CompilerTest {};

TEST_F(DeclarationTest, BlocksOfEachKind) {
    struct Case {
        const char* statement;
        const char* code;
    } cases[] = {
        {"let x = {1 2, 3 4}", "MAT+OP_TARGET x; LET MAT 2x2 1 2 3 4; ASSIGN"},
        {"let x[2,3]", "MAT+OP_TARGET x; LET MAT 2x3 0 0 0 0 0 0; ASSIGN"},
        {"let x[2,3] = 5", "MAT+OP_TARGET x; LET MAT 2x3 5 5 5 5 5 5; ASSIGN"},
        {"let x = 1 2 3", "MAT+OP_TARGET x; LET MAT 3x1 1 2 3; ASSIGN"},
        {"let x = 1 2i", "MAT+OP_TARGET x; LET MAT 2x1 complex 1 0 0 2; ASSIGN"},
        {"matrix m = {1 2}", "MAT+OP_TARGET m; MATRIXLET MAT 1x2 1 2; ASSIGN"},
        {"let array a[2,3] = 1 2 3 4 5 6",
         "ARRAY+OP_TARGET a; LET ARRAY 2x1 2 3 1 2 3 4 5 6; ASSIGN"},
        {"string s", "STRARRAY+OP_TARGET s; STRINGLET STRING 1x1 \"\"; ASSIGN"},
        {"string t = \"Hi\"", "STRARRAY+OP_TARGET t; STRINGLET STRING 1x3 \"Hi\"; ASSIGN"},
        {"string u = {\"a\" b}", "STRARRAY+OP_TARGET u; STRINGLET STRARRAY 1x2 [5 words]; ASSIGN"},
        {"string v[2,2]", "STRARRAY+OP_TARGET v; STRINGLET STRARRAY 2x2 [9 words]; ASSIGN"},
        {"sparse matrix sm", "SPARSEMAT+OP_TARGET sm; SPARSEMATLET SPARSEMAT 1x1; ASSIGN"},
        {"q = {1, 2}", "MAT+OP_TARGET q; LET MAT 2x1 1 2; ASSIGN"},
    };
    for (const auto& c : cases) EXPECT_EQ(listing_of(c.statement), c.code) << c.statement;
}

TEST_F(DeclarationTest, StringItemsKeepOrUpcaseTheirLetters) {
    ASSERT_EQ(compile_text("string w = {\"ab\" cd}"), 0);
    std::string full = list_program(&cp_, cp_.base, cp_.base + cp_.program_size);
    // The block holds the texts behind the element table.
    const char* at = static_cast<const char*>(memmem(cp_.base, cp_.program_size, "ab", 3));
    ASSERT_NE(at, nullptr);
    EXPECT_STREQ(at + 3, "CD");
}

TEST_F(DeclarationTest, RedeclarationRules) {
    ASSERT_EQ(compile_text("let x = 1"), 0);
    // x now holds a matrix type; a string declaration of an empty matrix is
    // accepted, of a non-empty one it is not.
    GlobalSymbolRecord* rec = global_symbol_record(&ws_, global_symbol_lookup(&ws_, "x", 0));
    rec->value.rows = rec->value.cols = 1;
    EXPECT_NE(compile_text("string x = \"a\""), 0);
    EXPECT_EQ(errors().at(0), "73 redefinition of matrix 'x' being declared as string");
    rec->value.rows = rec->value.cols = 0;
    EXPECT_EQ(compile_text("string x = \"a\""), 0);
}

} // namespace
