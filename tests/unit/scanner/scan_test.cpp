// Token streams of the scanner: kinds, texts, errors and positions.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "scan.h"
#include "scan_test_util.h"

namespace {

struct StreamCase {
    const char* text;
    const char* tokens; // "text@kind" joined by "|", "!n" after a token with error n
};

class TokenStream : public testing::TestWithParam<StreamCase> {};

TEST_P(TokenStream, KindsAndTexts) {
    const StreamCase& c = GetParam();
    ScanResult* r = scan_text(nullptr, "<buffer>", c.text, strlen(c.text));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(token_stream(r), c.tokens) << "text: " << c.text;
    free_parse_result(r);
}

// Print and index separators, implicit prints and the classifier's kinds.
const StreamCase STATEMENTS[] = {
    {"print x;", "print@2| @27|x@5|;@22"},
    {"printx;", "P@26| @27|printx@5|;@22"},
    {"b -c;", "P@26| @27|b@5| @27|-@3|c@5|;@22"},
    {"a = b -c;", "N@28|`@28|a@5|`@28|=@3|b@5|-@3|c@5|;@22"},
    {"print a -b;", "print@2| @27|a@5| @27|-@3|b@5|;@22"},
    {"print a - b;", "print@2| @27|a@5|-@3|b@5|;@22"},
    {"print a +b;", "print@2| @27|a@5|+@3|b@5|;@22"},
    {"? x;", "?@2| @27| @27|x@5|;@22"},
    {"x[1 2];", "P@26| @27|x@5|[@22|@43|1@6|@43|2@6|@43|]@22|;@22"},
    {"x[1 ];", "P@26| @27|x@5|[@22|@43|1@6|@43|]@22|;@22"},
    {"x[.,1];", "P@26| @27|x@5|[@22|@43|.@22|@43|,@22|@43|1@6|@43|]@22|;@22"},
    {"x[i=1];", "P@26| @27|x@5|[@22|@43|i@5|=@3|1@6|@43|]@22|;@22"},
    {"1 = 2;", "P@26| @27|1@6| @27|=@3|2@6|;@22"},
    {"y = zeros(2,2);", "N@28|`@28|y@5|`@28|=@3|zeros@1|(@22|2@6|,@22|2@6|)@22|;@22"},
    {"if a; endif;", "if@2|a@5|;@22|endif@2|;@22"},
    {"lbl: goto lbl;", "lbl@24|:@22|goto@2|lbl@24|;@22"},
    {"a ? c:d;", "P@26| @27|a@5| @27|?@2| @27|c@5|:@3|d@5|;@22"},
    {"s.eq1;", "P@26| @27|s@5|.@22|eq1@40|;@22"},
    {"s->x;", "P@26| @27|s@5|->@22|x@40|;@22"},
    {"a .and b;", "P@26| @27|a@5|.and@3|b@5|;@22"},
    {"a eq b;", "P@26| @27|a@5|eq@3|b@5|;@22"},
    {"x';", "P@26| @27|x@5|'@3|;@22"},
    {"...;", "P@26| @27|...@1|;@22"},
    {"struct point p;", "struct@2|point@39|p@5|;@22"},
    {"callexe;", "callexe@2!438|;@22"},
    {"plot;", "plot@2!710|;@22"},
    // A transpose or a postfix "!" ends an operand, so a blank after it
    // separates print items or index parts; a "!" after an opening bracket
    // or an operator is a prefix and wants its operand.
    {"print x' y;", "print@2| @27|x@5|'@3| @27|y@5|;@22"},
    {"print x! y;", "print@2| @27|x@5|!@3| @27|y@5|;@22"},
    {"print (a)! b;", "print@2| @27|(@22|a@5|)@22|!@3| @27|b@5|;@22"},
    {"print x!! y;", "print@2| @27|x@5|!@3|!@3| @27|y@5|;@22"},
    {"x[y! 1];", "P@26| @27|x@5|[@22|@43|y@5|!@3|@43|1@6|@43|]@22|;@22"},
    {"x[! 1];", "P@26| @27|x@5|[@22|@43|!@3|1@6|@43|]@22|;@22"},
    {"x[2+! 1];", "P@26| @27|x@5|[@22|@43|2@6|+@3|!@3|1@6|@43|]@22|;@22"},
};
INSTANTIATE_TEST_SUITE_P(Statements, TokenStream, testing::ValuesIn(STATEMENTS));

// Comments, strings, numbers and bad characters.
const StreamCase LEXEMES[] = {
    {"/* a /* b */ c */ x", "/**/@25|P@26| @27|x@5"},
    {"/* a", "/**/@25!1"},
    {"*/ x", "*/@25!1|P@26| @27|x@5"},
    {"@ note @x;", "@ note @@25|P@26| @27|x@5|;@22"},
    {"x; // rest\ny;", "P@26| @27|x@5|;@22|//@25|P@26| @27|y@5|;@22"},
    {"/// doc\nx;", "/// doc\n@25|P@26| @27|x@5|;@22"},
    {"\"a\\\"b\";", "P@26| @27|\"a\\\"b\"@7|;@22"},
    {"\"a\"\\\"b\";", "P@26| @27|\"a\"\\@23|\"b\"@7|;@22"},
    {"0x1F 0V7 .5e-3 12. 1.e-3 2.5E+10;",
     "P@26| @27|0x1F@6| @27|0V7@6| @27|.5e-3@6| @27|12.@6| @27|1.e-3@6| @27|2.5E+10@6|;@22"},
    {"0x;", "P@26| @27|0@6|x@5|;@22"},
    {"1e;", "P@26| @27|1@6|e@5|;@22"},
    {"a $+ b .*. c .$>= d;", "P@26| @27|a@5|$+@3|b@5|.*.@3|c@5|.$>=@3|d@5|;@22"},
    {"`;", "`@8!1|;@22"},
    {"\"abc", "\"@8!1|a@8!1|b@8!1|c@8!1"},
    {"``````", "`@8!1|`@8!1|`@8!1|`@8!1|`@8!1"},
};
INSTANTIATE_TEST_SUITE_P(Lexemes, TokenStream, testing::ValuesIn(LEXEMES));

// Command option states.
const StreamCase COMMANDS[] = {
    {"output file = results.txt on;", "output@2|file@14|=@3|results.txt@31|on@14|;@22"},
    {"output on;", "output@2|on@14|;@22"},
    {"output file = ^fname reset;", "output@2|file@14|=@3|^@3|fname@5|reset@14|;@22"},
    {"run -r prog.orv;", "run@2|-r@14|prog.orv@31|;@22"},
    {"create -w32 f = ^name with abcdefghij;",
     "create@2|-w32@14|f@5|=@3|^@3|name@5|with@14|abcdefgh@14|ij@5|;@22"},
    {"lib mylib -addp file1 file2;", "lib@2|mylib@31|-addp@14|file1@31|file2@31|;@22"},
    {"lib mylib -d;", "lib@2|mylib@31|-d@31|;@22"},
    {"stop -c;", "stop@2|-c@14|;@22"},
    {"dos ls -l /* x */ tmp;", "dos@2|ls -l  tmp@14|;@22"},
    {"use \"my file.ocg\";", "use@2|\"my file.ocg\"@7|;@22"},
    {"load x = data/x.csv;", "load@2|x@5|=@3|data/x.csv@31|;@22"},
    {"load x = \"my data.csv\";", "load@2|x@5|=@3|\"my data.csv\"@7|;@22"},
    {"show -m x;", "show@2|-m@14|x@5|;@22"},
    {"delete -f a*, b;", "delete@2|-f@14|a*@14|,@22|b@14|;@22"},
    {"format /rd 8,2;", "format@2|/rd@14|8@6|,@22|2@6|;@22"},
    {"open f = data.txt for read;", "open@2|f@5|=@3|data.txt@31|for@14|read@14|;@22"},
    {"save path = /tmp x, y;", "save@2|path@14|=@3|/tmp@31|x@5|,@22|y@5|;@22"},
    {"proc (1) = f(a); endp;", "proc@2|(@22|1@20|)@22|=@3|f@30|(@22|a@5|)@22|;@22|endp@2|;@22"},
    {"fn g(a) = a+1;", "fn@2|g@32|(@22|a@5|)@22|=@3|a@5|+@3|1@6|;@22"},
    {"keyword k(s); endp;", "keyword@2|k@29|(@22|s@5|)@22|;@22|endp@2|;@22"},
    {"threadfor i(1,2,1);", "threadfor@2|i@41|(@22|1@6|,@22|2@6|,@22|1@6|)@22|;@22"},
    {"sparse matrix s;", "sparse@2|matrix@2|s@5|;@22"},
    {"library a, b;", "library@2|a@31|,@22|b@31|;@22"},
    // A character that ends a word before it starts is scanned as ordinary text.
    {"lib a *;", "lib@2|a@31|*@3|;@22"},
    {"use *x;", "use@2|*@3|x@5|;@22"},
};
INSTANTIATE_TEST_SUITE_P(Commands, TokenStream, testing::ValuesIn(COMMANDS));

// Directives and matrix literals.
const StreamCase DIRECTIVES[] = {
    {"#define N 10", "#define@4|N@9|10@11|EOPP@22"},
    {"#define S a; b;\nx;", "#define@4|S@9|a; b@11|EOPP@22|;@22|P@26| @27|x@5|;@22"},
    {"#ifmac\nx;\n#else\ny;\n#endif\n",
     "#ifmac@4|EOPP@22|#else@4|EOPP@22|P@26| @27|y@5|;@22|#endif@4|EOPP@22"},
    {"#ifunix\nx;\n#else\ny;\n#endif\n",
     "#ifunix@4|EOPP@22|P@26| @27|x@5|;@22|#else@4|EOPP@22|#endif@4|EOPP@22"},
    {"#include \"my file.src\"\n", "#include@4|\"my file.src\"@19|EOPP@22"},
    {"#include a.src // x\n", "#include@4|a.src@19|EOPP@22|//@25"},
    {"#srcline(42)\n", "#srcline@4|(@22|42@20|)@22|EOPP@22"},
    // The name of #srcfile runs to the last ")" of its line; an empty one
    // leaves only the brackets.
    {"#srcfile(a.src)\nx = 1;\n",
     "#srcfile@4|(@22|a.src@19|)@22|EOPP@22|N@28|`@28|x@5|`@28|=@3|1@6|;@22"},
    {"#SRCFILE(x)\n", "#SRCFILE@4|(@22|x@19|)@22|EOPP@22"},
    {"#srcfile()\n", "#srcfile@4|(@22|)@22|EOPP@22"},
    {"#srcfile()", "#srcfile@4|(@22|)@22"},
    {"#srcfile(a(1).src)\n", "#srcfile@4|(@22|a(1).src@19|)@22|EOPP@22"},
    {"#srcfile())\n", "#srcfile@4|(@22|)@19|)@22|EOPP@22"},
    // A comment that no ")" follows ends the argument.
    {"#srcfile(@c@@d@\n", "#srcfile@4|(@22|EOPP@22|@c@@25|@d@@25"},
    {"#srcfile(/* c */ a.src)\n", "#srcfile@4|(@22|/* c */ a.src@19|)@22|EOPP@22"},
    {"#foo\n", "#foo@4!1|EOPP@22"},
    {"#define A\n+1;", "#define@4|A@9|EOPP@22|P@26| @27|+@3|1@6|;@22"},
    {"#define x 1\n#definecs X 2\n",
     "#define@4|x@9|1@11|EOPP@22|#definecs@4|X@10!561|2@11|EOPP@22"},
    {"#undef q\n", "#undef@4|q@17!559|EOPP@22"},
    {"let x = 1 2 3;", "let@2|x@5|=@3|1@6|2@6|3@6|;@22"},
    {"let x[2,2] = 1 2 3 4;", "let@2|x@5|[@22|2@20|,@22|2@20|]@22|=@3|1@6|2@6|3@6|4@6|;@22"},
    {"x = { 1 + 2i, -3, \"ab\" cd };",
     "N@28|`@28|x@5|`@28|=@3|{@22|1 + 2i@6|,@22|-3@6|,@22|\"ab\"@7|cd@14|}@22|;@22"},
    {"x = {1 -2};", "N@28|`@28|x@5|`@28|=@3|{@22|1@6|-2@6|}@22|;@22"},
    {"x = {1 - 2};", "N@28|`@28|x@5|`@28|=@3|{@22|1 - 2@6|}@22|;@22"},
    {"x = {(1, 2)};", "N@28|`@28|x@5|`@28|=@3|{@22|(1, 2)@6|}@22|;@22"},
    {"f({1 2});", "P@26| @27|f@5|(@22|{@22|1@6|2@6|}@22|)@22|;@22"},
    {"declare matrix x = 1;", "declare@2|matrix@2|x@5|=@3|1@6|;@22"},
};
INSTANTIATE_TEST_SUITE_P(Directives, TokenStream, testing::ValuesIn(DIRECTIVES));

TEST(Scanner, NulByteIsABadCharacter) {
    const char text[] = {'x', 0, ';'};
    ScanResult* r = scan_text(nullptr, "<buffer>", text, 3);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(token_stream(r), "P@26| @27|x@5|\\0@8!1|;@22");
    free_parse_result(r);
}

TEST(Scanner, NameLengthLimit) {
    std::string ok(32, 'a'), bad(33, 'b');
    std::string text = ok + "; " + bad + ";";
    ScanResult* r = scan_text(nullptr, "<buffer>", text.data(), text.size());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(token_stream(r), "P@26| @27|" + ok + "@5|;@22|P@26| @27|" + bad + "@5!91|;@22");
    EXPECT_EQ(r->error_count, 1);
    free_parse_result(r);
}

TEST(Scanner, FiveLongNamesEndTheScan) {
    std::string text;
    for (int i = 0; i < 7; i++) text += std::string(40, 'a' + i) + ";";
    ScanResult* r = scan_text(nullptr, "<buffer>", text.data(), text.size());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->error_count, 5);
    EXPECT_EQ(r->tokens[r->token_count - 1].text, std::string(40, 'e'));
    free_parse_result(r);
}

struct Position {
    const char* text;
    int token;
    uint64_t start_line, start_column, end_line, end_column;
};

TEST(Scanner, Positions) {
    const Position cases[] = {
        {"a;\r\nbc;", 4, 2, 1, 2, 1},      // the implicit print of bc sits at its start
        {"a;\r\nbc;", 6, 2, 1, 2, 3},      // CR LF is one line end
        {"a;\rbc;", 6, 1, 4, 1, 6},        // a lone CR is one column
        {"/* 1\n 2 */ x;", 0, 1, 1, 2, 6}, // a block comment over two lines
        {"x; // c\ny;", 4, 1, 4, 1, 8},    // a line comment ends before its line feed
        {"dos  a b;", 1, 1, 4, 1, 9},      // a command tail starts at the blanks after the keyword
    };
    for (const Position& c : cases) {
        ScanResult* r = scan_text(nullptr, "<buffer>", c.text, strlen(c.text));
        ASSERT_NE(r, nullptr);
        ASSERT_LT(c.token, r->token_count) << c.text;
        const TokenEntry& t = r->tokens[c.token];
        EXPECT_EQ(t.start_line, c.start_line) << c.text;
        EXPECT_EQ(t.start_column, c.start_column) << c.text;
        EXPECT_EQ(t.end_line, c.end_line) << c.text;
        EXPECT_EQ(t.end_column, c.end_column) << c.text;
        free_parse_result(r);
    }
}

TEST(Scanner, EmptyTextHasSourceNamesAndOneLibraryLine) {
    ScanResult* r = scan_text(nullptr, "prog.src", "", 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->token_count, 0);
    EXPECT_STREQ(r->source_names[1].name, "SYMBOL_TABLE");
    EXPECT_STREQ(r->source_names[2].name, "prog.src");
    ASSERT_EQ(r->library_line_count, 1);
    EXPECT_STREQ(r->library_lines[0].text, "library;");
    free_parse_result(r);
}

TEST(Scanner, ManyTokensKeepTheirTexts) {
    std::string text;
    for (int i = 0; i < 1500; i++) text += "v" + std::to_string(i) + ";";
    ScanResult* r = scan_text(nullptr, "<buffer>", text.data(), text.size());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->token_count, 1500 * 4);
    for (int i = 0; i < 1500; i++) EXPECT_EQ(r->tokens[4 * i + 2].text, "v" + std::to_string(i));
    free_parse_result(r);
}

TEST(Scanner, DeepBracketsGrowAndUnwind) {
    std::string text = "x = " + std::string(300, '(') + "1" + std::string(301, ')') + ";";
    ScanResult* r = scan_text(nullptr, "<buffer>", text.data(), text.size());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->error_count, 0);
    EXPECT_EQ(r->tokens[r->token_count - 1].text, std::string(";"));
    free_parse_result(r);
}

TEST(Scanner, TheColonsOfAnIndexFitTheTextPool) {
    std::string text = "x[" + std::string(5000, ':') + "];";
    ScanResult* r = scan_text(nullptr, "<buffer>", text.data(), text.size());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->tokens[r->token_count - 1].text, std::string(";"));
    free_parse_result(r);
}

// Command words longer than the work buffer are kept cut, with error 6.
TEST(Scanner, OverlongCommandWordsGetStatementTooLong) {
    std::string word(90000, 'w');
    const std::string texts[] = {"use " + word + ";", "output file = " + word + ";",
                                 "dos " + word + ";", "#define N " + word + "\n"};
    for (const std::string& text : texts) {
        ScanResult* r = scan_text(nullptr, "<buffer>", text.data(), text.size());
        ASSERT_NE(r, nullptr);
        const TokenEntry* longest = nullptr;
        for (int i = 0; i < r->token_count; i++)
            if (!longest || strlen(r->tokens[i].text) > strlen(longest->text))
                longest = &r->tokens[i];
        ASSERT_NE(longest, nullptr);
        EXPECT_EQ(longest->error, 6u) << text.substr(0, 14);
        EXPECT_EQ(strlen(longest->text), 81890u);
        EXPECT_EQ(longest->end_column, 1 + text.find('w') + word.size());
        free_parse_result(r);
    }
}

// The token stream without its comments.
std::string without_comments(const std::string& text) {
    ScanResult* r = scan_text(nullptr, "<buffer>", text.data(), text.size());
    std::string out;
    for (int i = 0; r && i < r->token_count; i++) {
        const TokenEntry& t = r->tokens[i];
        if (t.kind == TK_COMMENT) continue;
        out += t.text;
        out += '@' + std::to_string(t.kind) + '|';
    }
    free_parse_result(r);
    return out;
}

// Runs of comments between statements, of 1 to 5000 comments of each kind,
// leave the kinds of the other tokens as they are without them: the tokens
// after a run still find where their statement starts.
TEST(Scanner, CommentRunsLeaveTheStatementsAsTheyAre) {
    const char* const comments[] = {"// c\n", "/* c */", "@c@", "/// d\n"};
    const char* const programs[][2] = {
        {"x = 1;", "y;"},    {"print a;", "b = c -d;"}, {"f(1);", "proc p(a); endp;"},
        {"if a;", "endif;"}, {"x = {1 2};", "? x;"},
    };
    for (const char* comment : comments)
        for (int n : {1, 2, 50, 5000})
            for (const auto& p : programs) {
                std::string run;
                for (int i = 0; i < n; i++) run += comment;
                const std::string plain = std::string(p[0]) + "\n" + p[1] + "\n";
                const std::string commented = run + p[0] + "\n" + run + p[1] + "\n" + run;
                EXPECT_EQ(without_comments(commented), without_comments(plain))
                    << n << " x " << comment << " in " << p[0] << " " << p[1];
            }
}

// Long runs of comments scan in time that grows with their length: every
// token looks back for where its statement starts and passes over a run of
// comments at once, and a #srcfile argument that no ")" ends looks for its
// name once, not again after each comment (2^17 comment lines, or 40000
// "@" after #srcfile(, took seconds, growing with the square of the run).
TEST(Scanner, LongRunsOfCommentsScanInLinearTime) {
    std::string lines;
    for (int i = 0; i < (1 << 17); i++) lines += "// comment\n";
    const struct {
        std::string text;
        int tokens;
    } cases[] = {
        {lines + "x;", (1 << 17) + 4},
        {"#srcfile(" + std::string(40000, '@') + "\nx;", 3 + 20000 + 4},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        ScanResult* r = scan_text(nullptr, "<buffer>", c.text.data(), c.text.size());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->token_count, c.tokens) << c.text.substr(0, 12);
        free_parse_result(r);
        EXPECT_LT(seconds, 1.5) << c.text.substr(0, 12);
    }
}

} // namespace
