// The classifier consults the workspace's global symbols: a global keyword is
// called as a keyword, and a procedure may not take the name of a global matrix.
#include <gtest/gtest.h>

#include <string>

#include "globals.h"
#include "scan.h"
#include "scan_test_util.h"

namespace {
// Holds a global table with two entries, gmat and gkw. The record kind is overwritten for gkw
// alone, so gmat keeps whatever kind the lookup gave it.
struct Workspace {
    WorkspaceInfo ws{};
    Workspace() {
        ws.maxglobals = 20;
        EXPECT_EQ(global_symbol_table_init(&ws), 0);
        global_symbol_lookup(&ws, "gmat", 1);
        int64_t kw = global_symbol_lookup(&ws, "gkw", 1);
        global_symbol_record(&ws, kw)->kind = KEYWORD;
    }
    ~Workspace() { global_symbol_table_free(&ws); }
};

// The caller owns the result and hands it to free_parse_result. A null ws scans without any global
// table.
ScanResult* scan(WorkspaceInfo* ws, const std::string& text) {
    return scan_and_parse(nullptr, ws, "<buffer>", text.data(), text.size());
}
} // namespace

TEST(ScanWorkspaceNames, GlobalKeywordIsCalledAsKeyword) {
    Workspace w;
    ScanResult* r = scan(&w.ws, "gkw some words;");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->tokens[0].kind, uint64_t(TK_USER_KEYWORD)) << token_stream(r);
    free_parse_result(r);

    // The same text without a workspace is the control: the keyword kind must come from the table
    // entry, not from the spelling.
    r = scan(nullptr, "gkw some words;");
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r->tokens[0].kind, uint64_t(TK_USER_KEYWORD)) << token_stream(r);
    free_parse_result(r);
}

TEST(ScanWorkspaceNames, ProcedureCannotRedefineGlobalMatrix) {
    Workspace w;
    ScanResult* r = scan(&w.ws, "proc gmat(x); retp(x); endp;");
    ASSERT_NE(r, nullptr);
    // In token_stream's form this is the text gmat, kind 30, error 156.
    EXPECT_NE(token_stream(r).find("gmat@30!156"), std::string::npos) << token_stream(r);
    free_parse_result(r);

    // Searching the whole stream shows that no token carries error 156 when the name is not taken.
    r = scan(&w.ws, "proc other(x); retp(x); endp;");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(token_stream(r).find("!156"), std::string::npos) << token_stream(r);
    free_parse_result(r);
}
