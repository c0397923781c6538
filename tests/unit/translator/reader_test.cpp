// The translator's statement reader, comment stripper, splitter and line
// wrapper on their own.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "error_numbers.h"
#include "translate_fixture.h"

namespace {

using namespace dataloop;

// A translator state with its buffers, reading from a memory stream.
struct Reader {
    TranslatorState st;
    FILE* in = nullptr;
    explicit Reader(const std::string& text) {
        translator_init(&st);
        in = tmpfile();
        std::fwrite(text.data(), 1, text.size(), in);
        std::rewind(in);
    }
    ~Reader() {
        std::fclose(in);
        std::free(st.errors);
        translator_free(&st);
    }
    // Every statement up to the end, with its result code.
    std::vector<std::pair<int, std::string>> all() {
        std::vector<std::pair<int, std::string>> out;
        for (int r; (r = read_statement(&st, in, st.statement)) != READ_END;) {
            if (r == READ_COMPLETE) {
                strip_comments(st.statement);
                split_statements(&st);
            }
            out.emplace_back(r, st.statement);
        }
        return out;
    }
};

TEST(StatementReader, CutsAtTheLineFeedAfterTheSemicolon) {
    struct Case {
        const char* text;
        std::vector<std::pair<int, std::string>> statements;
    };
    const Case cases[] = {
        {"x = 1;\n", {{READ_COMPLETE, "x = 1;\n"}}},
        {"x = 1; y = 2;\n", {{READ_COMPLETE, "x = 1;\n"}, {READ_PENDING, "y = 2;\n"}}},
        {"x = f(a,\n b);\n", {{READ_COMPLETE, "x = f(a,\n b);\n"}}},
        {"\nx = 1;\n", {{READ_COMPLETE, "\n"}, {READ_COMPLETE, "x = 1;\n"}}},
        {"x = 1 // note\ny = 2;\n", {{READ_COMPLETE, "x = 1 "}, {READ_COMPLETE, "y = 2;\n"}}},
        {"x = 1;", {{READ_COMPLETE, "x = 1"}}},
        {"if a;\n  b = {1,\n 2};\n",
         {{READ_COMPLETE, "if a;\n"}, {READ_COMPLETE, "  b = {1,\n 2};\n"}}},
        // "//" inside a block comment is comment text, not a line comment.
        {"/* see http://x */\nx = 1;\n", {{READ_COMPLETE, "\n"}, {READ_COMPLETE, "x = 1;\n"}}},
        // A comment mark takes both its characters: "/*/" opens a comment.
        {"/*/ x */\ny = 1;\n", {{READ_COMPLETE, "\n"}, {READ_COMPLETE, "y = 1;\n"}}},
        // A semicolon inside a string does not split the statement.
        {"s = \"a;\nb\";\n", {{READ_COMPLETE, "s = \"a;\nb\";\n"}}},
        {"s = \"a\\\";b\"; t = 1;\n",
         {{READ_COMPLETE, "s = \"a\\\";b\";\n"}, {READ_PENDING, "t = 1;\n"}}},
    };
    for (const Case& c : cases) {
        Reader r(c.text);
        EXPECT_EQ(r.all(), c.statements) << c.text;
        EXPECT_EQ(r.st.error_count, 0) << c.text;
    }
}

TEST(StatementReader, EndOfInputInsideAConstructIsAnError) {
    const std::pair<const char*, uint32_t> cases[] = {
        {"x = 1; /* open", ERR_OPEN_COMMENT},
        {"x = {1, 2", ERR_MISSING_RIGHT_BRACE},
        {"x = f(1, 2", ERR_UNCLOSED_PAREN},
        {"x = \"abc", ERR_STRING_NOT_CLOSED},
    };
    for (const auto& [text, number] : cases) {
        Reader r(text);
        r.st.line = 4;
        r.all();
        ASSERT_EQ(r.st.error_records, 1) << text;
        EXPECT_EQ(r.st.errors[0].number, number) << text;
        EXPECT_EQ(r.st.errors[0].line, 5u) << text;
        EXPECT_EQ(r.st.error_count, 1);
    }
}

TEST(StatementReader, ALongCommentComesInPiecesWithNothingLost) {
    std::string text = "/*" + std::string(size_t(STATEMENT_LIMIT) + 100, 'c') + "*/\nx = 1;\n";
    Reader r(text);
    std::string joined;
    std::vector<int> kinds;
    for (int k; (k = read_statement(&r.st, r.in, r.st.statement)) != READ_END;) {
        kinds.push_back(k);
        joined += r.st.statement;
        reset_comment_flag();
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(kinds, (std::vector<int>{READ_COMMENT, READ_COMPLETE, READ_COMPLETE}));
}

TEST(StatementReader, AnOverlongStatementStopsReading) {
    Reader r("x = " + std::string(size_t(STATEMENT_LIMIT), '1') + ";\n");
    EXPECT_EQ(read_statement(&r.st, r.in, r.st.statement), READ_END);
    EXPECT_EQ(r.st.error_count, 1);
    EXPECT_EQ(r.st.error_records, 0);
}

TEST(CommentStripping, RemovesEveryKindOfComment) {
    const std::pair<const char*, const char*> cases[] = {
        {"a = 1; /* c */ b = 2; // d", "a = 1;  b = 2; "},
        {"a = 1; @ at comment @ b;", "a = 1;  b;"},
        {"s = \"/* kept */\";", "s = \"/* kept */\";"},
        {"a /* one /* two */ still */ b", "a  b"},
        {"a /* see http://x */ b; // d", "a  b; "},
    };
    for (const auto& [in, out] : cases) {
        std::string text = in;
        strip_comments(text.data());
        EXPECT_EQ(std::string(text.c_str()), std::string(out)) << in;
    }
}

// The wrapper's segments of one line.
std::string wrap(std::string line) {
    TranslatorState st;
    translator_init(&st);
    FILE* out = tmpfile();
    write_wrapped_line(&st, out, line.data());
    std::string text(size_t(std::ftell(out)), '\0');
    std::rewind(out);
    const size_t got = std::fread(text.data(), 1, text.size(), out);
    EXPECT_EQ(got, text.size());
    std::fclose(out);
    translator_free(&st);
    return text;
}

TEST(LineWrapper, CutsAfterTheLastBreakCharacter) {
    // 80 characters: cut after the last blank among the first 76.
    const std::string line = "x = " + std::string(60, 'a') + " + " + std::string(12, 'b') + ";";
    ASSERT_EQ(line.size(), 80u);
    EXPECT_EQ(wrap(line),
              "x = " + std::string(60, 'a') + " + \n        " + std::string(12, 'b') + ";\n");
}

TEST(LineWrapper, KeepsEqualSignsIndexesTabsAndStringsTogether) {
    // "==" is never cut between its two characters: when the segment ends
    // on the first '=', the cut falls before it.
    const std::string eq = "if " + std::string(71, 'a') + " ==b;";
    EXPECT_EQ(wrap(eq), "if " + std::string(71, 'a') + " \n        ==b;\n");
    // An index expression that overflows moves whole to the next line.
    const std::string idx =
        "y = " + std::string(40, 'b') + " + x[1,2,3,4,5,6,7,8,9,10,11,12,13,14];";
    EXPECT_EQ(wrap(idx), "y = " + std::string(40, 'b') +
                             " + \n        x[1,2,3,4,5,6,7,8,9,10,11,12,13,14];\n");
    // An index too long for a line of its own is cut after a comma inside
    // it, beside its name: the translation never stalls on it.
    std::string first, rest;
    for (int i = 1; i <= 25; ++i) first += std::to_string(i) + ",";
    for (int i = 26; i <= 41; ++i) rest += std::to_string(i) + (i < 41 ? "," : "");
    EXPECT_EQ(wrap("y = x[" + first + rest + "];"),
              "y = \n        x[" + first + "\n        " + rest + "];\n");
    // Leading tabs repeat on every continuation line.
    const std::string tabbed = "\t\tz = " + std::string(66, 'c') + " + dd;";
    EXPECT_EQ(wrap(tabbed), "\t\tz = " + std::string(66, 'c') + " + \n\t\t        dd;\n");
    // A long string literal is continued as the language continues one:
    // the part that fits, a quote and a backslash, then the rest behind a
    // fresh quote; no character is lost or doubled.
    const std::string str = "s = \"" + std::string(90, 'q') + "\" $+ t;";
    EXPECT_EQ(wrap(str), "s = \"" + std::string(71, 'q') + "\"\\\n        \"" +
                             std::string(19, 'q') + "\" $+ t;\n");
    // An escape stays whole at the cut.
    const std::string esc = "s = \"" + std::string(70, 'e') + "\\123tail\";";
    EXPECT_EQ(wrap(esc), "s = \"" + std::string(70, 'e') + "\\123\"\\\n        \"tail\";\n");
    // An indent that fills a segment on its own still moves the line on.
    const std::string tabs(68, '\t');
    std::string deep_lines = tabs + "x = 1 + \n";
    for (const char* c : {"2", " ", "+", " ", "3", ";"}) deep_lines += tabs + "        " + c + "\n";
    EXPECT_EQ(wrap(tabs + "x = 1 + 2 + 3;"), deep_lines);
    // " ," loses its blank.
    EXPECT_EQ(wrap("f(a , b);"), "f(a, b);\n");
}

} // namespace
