// The token classifier: definitions, locals and their procedure contexts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scan.h"
#include "scan_test_util.h"

namespace {

ScanResult* scan(const char* text) {
    return scan_text(nullptr, "<buffer>", text, strlen(text));
}

// The n-th token (from 0) with this text.
const TokenEntry* nth(const ScanResult* r, const char* text, int n = 0) {
    for (int i = 0; i < r->token_count; i++)
        if (!strcmp(r->tokens[i].text, text) && n-- == 0) return &r->tokens[i];
    return nullptr;
}

TEST(Classifier, LocalsBelongToTheirProcedure) {
    ScanResult* r = scan("proc f(a); local b; fn g(c) = a + c; d = c; endp;\nproc h; x = a; endp;");
    ASSERT_NE(r, nullptr);
    const struct {
        const char* text;
        int n;
        uint32_t scope;
        const char* context;
    } cases[] = {
        {"a", 0, 2, "f"}, // parameter of f
        {"b", 0, 2, "f"}, // local of f
        {"c", 0, 2, "g"}, // parameter of the fn, declared in its context
        {"a", 1, 2, "f"}, // a inside the fn resolves to f's parameter
        {"c", 2, 1, "f"}, // after the fn's ";" c is no longer visible
        {"a", 2, 1, "h"}, // in the next procedure a is a new reference
    };
    for (const auto& c : cases) {
        const TokenEntry* t = nth(r, c.text, c.n);
        ASSERT_NE(t, nullptr) << c.text << c.n;
        ASSERT_NE(t->name_record, nullptr) << c.text << c.n;
        EXPECT_EQ(t->name_record->scope, c.scope) << c.text << c.n;
        EXPECT_STREQ(t->name_record->context, c.context) << c.text << c.n;
    }
    EXPECT_EQ(nth(r, "a", 1)->name_record, nth(r, "a", 0)->name_record);
    free_parse_result(r);
}

TEST(Classifier, DefinitionsAndKeywordCalls) {
    ScanResult* r = scan("proc f; endp; proc f; endp;\nkeyword k(s); endp;\nk some text @c@ more;");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(nth(r, "f", 0)->name_record, nth(r, "f", 1)->name_record);
    EXPECT_EQ(nth(r, "f", 1)->name_record->line, 1u);
    EXPECT_EQ(nth(r, "f", 1)->name_record->column, 20u);
    const TokenEntry* call = nth(r, "k", 1);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->kind, TK_USER_KEYWORD);
    EXPECT_STREQ((call + 1)->text, "some text  more");
    EXPECT_EQ((call + 1)->kind, TK_STRING_LITERAL);
    free_parse_result(r);
}

TEST(Classifier, ReservedNames) {
    ScanResult* r = scan("proc (1) = zeros(a); endp;\nx = if;");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(nth(r, "zeros")->kind, TK_FUNCTION);
    EXPECT_EQ(nth(r, "if")->kind, TK_KEYWORD);
    free_parse_result(r);
}

TEST(Classifier, ThreadforVariable) {
    ScanResult* r = scan("threadfor i(1,2,1); x[i] = i; threadendfor; y = i;");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(nth(r, "i", 1)->kind, TK_THREADFOR_VAR);
    EXPECT_EQ(nth(r, "i", 2)->name_record, nth(r, "i", 0)->name_record);
    EXPECT_EQ(nth(r, "i", 3)->kind, TK_NAME); // outside the block i is a plain name
    ASSERT_EQ(r->threadfor_var_count, 1);
    free_parse_result(r);
}

} // namespace
