// The scanner and parser accept an operator after a braced matrix literal and
// around the string, modulo and dotted operators.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scan.h"

namespace {

// The syntax-error messages of a scan and parse of text, one per line.
std::string syntax_errors(const char* text) {
    ScanResult* r = scan_and_parse(nullptr, nullptr, "<buffer>", text, std::strlen(text));
    std::string out;
    for (int i = 0; r && i < r->token_count; i++) {
        const TokenEntry& t = r->tokens[i];
        if (t.error != 8) continue;
        out += std::string(t.text ? t.text : "") + ": " + (t.message ? t.message : "") + "\n";
    }
    free_parse_result(r);
    return out;
}

TEST(OperatorParse, OperatorsAfterABracedLiteralAndBetweenOperandsParse) {
    for (const char* text : {
             "x = {1 2 3} * 2;\n",
             "x = {1 2, 3 4}';\n",
             "x = 2 * {1 2 3} * 2;\n",
             "x = {1 2} ~ {3 4} | {5 6 7 8};\n",
             "x = {};\n",
             "x = {1 2}; y = x;\n",
             "print {1 2 3} * 2;\n",
             "print 7 % 3;\n",
             "print \"ab\" $+ \"cd\";\n",
             "x = a ./= 2 .!= b .ne c .and d;\n",
             "let x = 1 2 3;\n",
         }) {
        testing::internal::CaptureStdout();
        std::string errors = syntax_errors(text);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(errors, "") << text;
    }
}

TEST(OperatorParse, TextAfterALiteralIsStillCheckedAsAnExpression) {
    testing::internal::CaptureStdout();
    std::string errors = syntax_errors("x = {1 2} * ;\n");
    testing::internal::GetCapturedStdout();
    EXPECT_NE(errors, "");
}

} // namespace
