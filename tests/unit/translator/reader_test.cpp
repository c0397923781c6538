// The translator's statement reader, comment stripper, splitter and line
// wrapper on their own.
#include <cstdio>
#include <cstring>
#include <random>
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

// The text of a wrapped line without its continuation breaks (a line end,
// the tabs and the eight blanks of the indent): what the compiler reads.
std::string joined(const std::string& wrapped, int tabs) {
    const std::string cont = "\n" + std::string(size_t(tabs), '\t') + "        ";
    std::string text = wrapped;
    for (size_t at; (at = text.find(cont)) != std::string::npos;) text.erase(at, cont.size());
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

TEST(LineWrapper, APieceCutInsideAnIndexLeavesNothingBehind) {
    // An index holding a parenthesis is cut where the walk back out of it
    // stops, before the parenthesis; the cut piece carries nothing of the
    // rest of the segment.
    const std::vector<std::string> forms = {
        "x = {pad} + m[24 26 8 7, (1):26, 3 4 5 6 7 8 9] + 1;",
        "y = f(g(h[1, (2)], k[(3), 4 (5) 6 7 8 9 10 11]), 6) + {pad};",
        "\t\tz = {pad} * w[(i + 1):(j - 1), 2 3 4 5 6 7 8 9 10 11 12 13 14];",
    };
    for (const std::string& form : forms) {
        for (int k = 1; k < 80; ++k) {
            std::string line = form;
            line.replace(line.find("{pad}"), 5, std::string(size_t(k), 'a'));
            const int tabs = line[0] == '\t' ? 2 : 0;
            const std::string wrapped = wrap(line);
            EXPECT_EQ(joined(wrapped, tabs), line) << wrapped;
        }
    }
}

TEST(LineWrapper, GeneratedLinesJoinBackWhole) {
    // Seeded lines of names, numbers, operators and nested brackets and
    // parentheses (no strings, no " ,"): whatever the wrapper cuts, the
    // pieces read back as the line.
    std::mt19937 rng(178);
    const char* atoms[] = {"a", "bb", "12", "x_1", "+", "-", "*", "==", "~", "|", ",", " ", ":"};
    for (int n = 0; n < 3000; ++n) {
        std::string body;
        std::vector<char> open;
        const int length = 20 + int(rng() % 200);
        while (int(body.size()) < length) {
            const unsigned r = rng() % 10;
            if (r == 0 && open.size() < 6) {
                const char b = rng() % 2 ? '[' : '(';
                body += b == '[' ? "m[" : "(";
                open.push_back(b);
            } else if (r == 1 && !open.empty()) {
                body += open.back() == '[' ? ']' : ')';
                open.pop_back();
            } else {
                const std::string atom = atoms[rng() % (sizeof atoms / sizeof *atoms)];
                if (atom == "," && (body.empty() || body.back() == ' ')) continue;
                body += atom;
            }
        }
        while (!open.empty()) {
            body += open.back() == '[' ? ']' : ')';
            open.pop_back();
        }
        const int tabs = int(rng() % 3);
        const std::string line = std::string(size_t(tabs), '\t') + "y = " + body + ";";
        const std::string wrapped = wrap(line);
        ASSERT_EQ(joined(wrapped, tabs), line) << wrapped;
    }
}

} // namespace
