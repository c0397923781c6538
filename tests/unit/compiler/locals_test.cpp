// The local symbol table of a procedure body, the `local` statement and the
// local cross-reference file.
#include <fstream>
#include <sstream>

#include "compiler_fixture.h"
#include "compiler/proctab.h"

namespace {

// Compiles procedure bodies, or calls the symbol lookup directly, against a local table whose
// first two slots hold the parameters a and b. The lookup returns positions counted from one, so
// position 1 is table_[0], and listings number locals the same way: @3 is table_[2]. Within a test
// the table keeps its entries from one body() call to the next, so the order of the calls decides
// which slot a new local gets.
class LocalsTest : public ProcedureBodyFixture {
  protected:
    void SetUp() override {
        ProcedureBodyFixture::SetUp();
        define_global("x", MAT);
        // Two parameters, a and b.
        cp_.proc_type_word = 2u << 19;
        // One byte is copied without a terminator, so the name field has to be zero-filled
        // beforehand.
        std::memcpy(table_[0].name, "a", 1);
        std::memcpy(table_[1].name, "b", 1);
        // With b a procedure, b(a) compiles to CALL_LOC 2 in the call test below.
        table_[1].kind = PROC;
    }
};

TEST_F(LocalsTest, LookupFindsCreatesAndCounts) {
    uint32_t kind = 99;
    EXPECT_EQ(local_symbol_lookup(&cp_, cp_.locals, "A", 0, &kind, nullptr, 0, 0), 1u);
    EXPECT_EQ(table_[0].ref_count, 1u);
    EXPECT_EQ(local_symbol_lookup(&cp_, cp_.locals, "a", LOCAL_ASSIGN, &kind, nullptr, 0, 0), 1u);
    EXPECT_EQ(table_[0].set_count, 1u);
    EXPECT_EQ(local_symbol_lookup(&cp_, cp_.locals, "a", LOCAL_NO_COUNT, &kind, nullptr, 0, 0), 1u);
    EXPECT_EQ(table_[0].ref_count, 1u);
    EXPECT_EQ(local_symbol_lookup(&cp_, cp_.locals, "c", 0, &kind, nullptr, 0, 0), LOCAL_NOT_FOUND);
    // Creation does not happen when LOCAL_NO_COUNT is set as well, which is why the next new name
    // still gets position 3.
    EXPECT_EQ(local_symbol_lookup(&cp_, cp_.locals, "c", LOCAL_CREATE | LOCAL_NO_COUNT, &kind,
                                  nullptr, 0, 0),
              LOCAL_NOT_FOUND);
    const char* long_name = "abcdefghijabcdefghijabcdefghijab";
    EXPECT_EQ(local_symbol_lookup(&cp_, cp_.locals, long_name, LOCAL_CREATE, &kind, nullptr, 0, 0),
              3u);
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(local_symbol_lookup(&cp_, cp_.locals, long_name, 0, &kind, nullptr, 0, 0), 3u);
    // Slots 1 to 3 are taken by a, b and the long name, so a limit of 3 makes the next creation
    // fail.
    cp_.max_proc_locals = 3;
    EXPECT_EQ(local_symbol_lookup(&cp_, cp_.locals, "d", LOCAL_CREATE, &kind, nullptr, 0, 0),
              LOCAL_NOT_FOUND);
    EXPECT_EQ(errors().at(0), "84 Too many locals");
}

TEST_F(LocalsTest, LocalStatements) {
    EXPECT_EQ(body("local s:string, m, p:proc"), "");
    EXPECT_EQ(table_[2].kind, uint32_t(STRARRAY));
    EXPECT_EQ(table_[3].kind, uint32_t(MAT));
    EXPECT_EQ(table_[4].kind, uint32_t(PROC));
    // A duplicate is a warning that does not fail the compilation.
    EXPECT_EQ(body("local s:string"), "");
    EXPECT_EQ(captured_messages().at(0).number, 89);
    // The type word is matched by its leading letters: proc is taken and the remaining "edure" is
    // what the error names.
    EXPECT_EQ(body("local q:procedure"), "FAILED 8 Syntax error");
    EXPECT_EQ(captured_messages().at(0).name, "edure");
    EXPECT_EQ(body("local t:struct nosuch"), "FAILED 8 Syntax error");
    EXPECT_EQ(body("local *"), "");
    EXPECT_EQ(cp_.local_star, 1u);
    // A plain local statement clears the flag that "local *" set.
    EXPECT_EQ(body("local y"), "");
    EXPECT_EQ(cp_.local_star, 0u);
}

TEST_F(LocalsTest, LocalsHideGlobalsAndLocalProceduresAreCalled) {
    EXPECT_EQ(body("local x"), "");
    EXPECT_EQ(body("x = a + 1"), "LMAT+OP_TARGET @3; LMAT @1; INTSCAL 1; PLUS; ASSIGN");
    EXPECT_EQ(body("x = b(a)"), "LMAT+OP_TARGET @3; CALL_LOC 2; LMAT @1; CALLPROC; ASSIGN");
    // The failed statement uses up no slot: after "local *" the same name lands at @4, right
    // behind x at @3.
    EXPECT_EQ(body("new_name = 1"), "FAILED 25 Undefined symbol");
    EXPECT_EQ(body("local *"), "");
    EXPECT_EQ(body("new_name = 1"), "LMAT+OP_TARGET @4; INTSCAL 1; ASSIGN");
}

TEST_F(LocalsTest, CrossReferenceFileStaysSortedWithOneLinePerReference) {
    std::string path = std::string(ORVIK_TEST_BINARY_DIR) + "/loc1_xref";
    // Lines from an earlier run would otherwise remain in the file and break the comparison.
    std::remove(path.c_str());
    std::snprintf(cp_.local_xref_path, sizeof(cp_.local_xref_path), "%s", path.c_str());
    ws_.compiler_trace = 3;
    uint32_t kind;
    local_symbol_lookup(&cp_, cp_.locals, "a", 0, &kind, nullptr, 0, 12);
    // Repeating the same name and line adds nothing to the file.
    local_symbol_lookup(&cp_, cp_.locals, "a", 0, &kind, nullptr, 0, 12);
    local_symbol_lookup(&cp_, cp_.locals, "a", 0, &kind, nullptr, 0, 9);
    // B finds parameter b but is written as it was looked up. It sorts after a, where plain byte
    // order would put the capital first.
    local_symbol_lookup(&cp_, cp_.locals, "B", 0, &kind, nullptr, 0, 3);
    ws_.compiler_trace = 0;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    char a9[64], a12[64], b3[64];
    std::snprintf(a9, sizeof(a9), "%-32s %5d %2d\n", "a", 9, 0);
    std::snprintf(a12, sizeof(a12), "%-32s %5d %2d\n", "a", 12, 0);
    std::snprintf(b3, sizeof(b3), "%-32s %5d %2d\n", "B", 3, 8);
    EXPECT_EQ(text.str(), std::string(a9) + a12 + b3);
}

} // namespace
