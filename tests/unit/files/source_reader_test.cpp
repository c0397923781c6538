// Cutting source text into statements, command-file lines, wildcard patterns
// (checked against Python's fnmatch on random cases) and directory scans.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/source_reader.h"

namespace {

// A stream over text (a temporary file, so that it can be set back).
FILE* stream_of(const std::string& text) {
    FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    return f;
}

// What one call of the reader gives back: its return value, the buffer's text and the line on
// which the statement began.
struct Read {
    int result;
    std::string text;
    uint32_t first_line;
};

// Calls the reader until it reports the end of the file or a negative code. The entry is stored
// before that test, so the last call is in the result too and the vector is never empty. The line
// counter is carried from call to call; the guard ends the loop after 20 calls if no end is
// reported.
std::vector<Read> read_all(const std::string& source, size_t size = 1024) {
    FILE* f = stream_of(source);
    std::vector<Read> out;
    std::vector<char> buf(size);
    uint32_t line = 1, first = 0;
    for (int guard = 0; guard < 20; ++guard) {
        int eof = 0;
        const int r = read_source_statement(buf.data(), f, &first, &line, &eof, size);
        out.push_back({r, buf.data(), first});
        if (eof || r < 0) break;
    }
    std::fclose(f);
    return out;
}

TEST(SourceReader, StatementsCommentsAndLines) {
    auto r = read_all("x = 1 ; // note\ny = 2;");
    ASSERT_EQ(r.size(), 3u);
    // The blank before the semicolon counts, the semicolon does not: "x = 1 " is 6 characters.
    EXPECT_EQ(r[0].result, 6);
    EXPECT_EQ(r[0].text, "x = 1 ");
    EXPECT_EQ(r[0].first_line, 1u);
    EXPECT_EQ(r[1].text, "y = 2");
    EXPECT_EQ(r[1].first_line, 2u);
    // The semicolon after "y = 2" ends the second call before the end of the file is seen, so a
    // third call finds nothing and gives 0.
    EXPECT_EQ(r[2].result, 0);

    // Only the first statement of each source is compared. A semicolon inside braces, a string or
    // @ text does not end it, and an escaped quote does not close a string. A # line ends at its
    // newline instead, and a last statement needs no semicolon.
    struct Case {
        const char *source, *text;
    } cases[] = {
        {"a = { 1, 2; 3, 4 };", "a = { 1, 2; 3, 4 }"},
        {"s = \"a;b\";", "s = \"a;b\""},
        {"s = \"a\\\"b;\";", "s = \"a\\\"b;\""},
        {"x = 1;;", "x = 1;"},
        {"x\r\n= 1;", "x = 1"},
        {"x  =\t\t1;", "x = 1"},
        {"x = 1 /* a */ + 2;", "x = 1 + 2"},
        {"x = 4 / 2;", "x = 4 / 2"},
        {"x = @ skipped; @ 1;", "x = 1"},
        {"#include lib.src // note\nx = 1;", "#include lib.src"},
        {"#define a 1 @ at text @", "#define a 1"},
        {"last = 1", "last = 1"},
        {"s = \"one \"\\\n\"two\";", "s = \"one two\""},
    };
    for (const Case& c : cases) {
        auto got = read_all(c.source);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0].text, c.text) << c.source;
        EXPECT_EQ(got[0].result, int(std::string(c.text).size())) << c.source;
    }
}

TEST(SourceReader, OpenTextsGiveTheirCodes) {
    struct Case {
        const char* source;
        int code;
    } cases[] = {
        {"s = \"open", SOURCE_OPEN_STRING},
        {"/* open", SOURCE_OPEN_COMMENT},
        {"@ open", SOURCE_OPEN_AT_TEXT},
        {"x = @ open", SOURCE_OPEN_AT_IN_STATEMENT},
        {"\x1a", SOURCE_CTRL_Z},
        {"/* \x1a */", SOURCE_OPEN_COMMENT},
    };
    for (const Case& c : cases) {
        auto got = read_all(c.source);
        // The failing call is the last entry, since a negative code stops read_all.
        EXPECT_EQ(got.back().result, c.code) << c.source;
    }
    std::string with_nul = "x = 1;";
    // The zero byte is added as a character because a literal converted to a string would stop at
    // it.
    with_nul += '\0';
    EXPECT_EQ(read_all(with_nul).back().result, SOURCE_OPEN_AT_TEXT);
    // Only blanks and comments: 0 with the end of the file.
    auto blank = read_all("  // c\n /* d */ \n");
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_EQ(blank[0].result, 0);
}

TEST(SourceReader, TheBufferHoldsSizeMinusOneCharacters) {
    // The size includes the terminating zero: 81870 characters and the zero fill 81871 bytes, and
    // one more character is refused.
    const std::string fits(81870, 'a');
    auto r = read_all(fits + ";", 81871);
    EXPECT_EQ(r[0].result, 81870);
    r = read_all(fits + "a;", 81871);
    EXPECT_EQ(r[0].result, SOURCE_TOO_LONG);
}

TEST(SourceReader, TrimAndCommandLines) {
    char text[] = "x = 1 ;  \t";
    // The semicolon and what follows it go; the blank before it stays.
    trim_statement_end(text);
    EXPECT_STREQ(text, "x = 1 ");
    FILE* f = stream_of("outvar a @ comment @ b\tc\nlast");
    char buf[513] = {};
    uint32_t lines = 0;
    // The result is 1 while another line follows and 0 for the last one. Removing the comment
    // leaves the blanks on both its sides, hence two between A and B; the tab becomes one blank.
    EXPECT_EQ(read_command_file_line(&lines, f, buf), 1);
    EXPECT_STREQ(buf, "OUTVAR A  B C");
    EXPECT_EQ(lines, 1u);
    // Cleared so that nothing of the longer first line can stand behind LAST.
    std::fill(std::begin(buf), std::end(buf), 0);
    EXPECT_EQ(read_command_file_line(&lines, f, buf), 0);
    EXPECT_STREQ(buf, "LAST");
    std::fclose(f);
}

TEST(Wildcards, TheCasesOfThePatternRules) {
    struct Case {
        const char *pattern, *name;
        int match;
    } cases[] = {
        {"*.dat", "a.dat", 1}, {"?.dat", "ab.dat", 0},  {"*", ".", 1},  {"*", "..", 1},
        {"A*", "a1", 0},       {"a*b*c", "aXbYbZc", 1}, {"", "", 1},    {"", "a", 0},
        {"*", "", 1},          {"a?c", "abc", 1},       {"a*", "a", 1}, {"*a", "ba", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(Wildcards, AgreeWithTheReferenceOnRandomCases) {
    std::ifstream in(std::string(ORVIK_TEST_SOURCE_DIR) + "/wildcard_cases.txt");
    int expected, n = 0;
    std::string pattern, name;
    while (in >> expected >> pattern >> name) {
        // Extraction with >> cannot read an empty field, so the file writes "-" for an empty
        // pattern or name.
        if (pattern == "-") pattern.clear();
        if (name == "-") name.clear();
        EXPECT_EQ(wildcard_match(pattern.c_str(), name.c_str()), expected)
            << "'" << pattern << "' '" << name << "'";
        ++n;
    }
    // A missing file or a malformed line would end the loop quietly; the count shows that every
    // case ran.
    EXPECT_EQ(n, 3000);
}

TEST(DirectoryScan, NamesByPatternAndType) {
    const std::string dir =
        std::string(ORVIK_TEST_BINARY_DIR) + "/scan_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    // A directory whose name fits the pattern, so that only the flags can tell it from the file.
    mkdir((dir + "/x.csv").c_str(), 0700);
    std::ofstream(dir + "/long_name.csv") << "1";
    std::ofstream(dir + "/b.txt") << "1";
    auto names = [&](int flags) {
        DirectoryScan scan{};
        std::vector<std::string> out;
        // Mode -1 opens the scan, 0 fetches the next name and -2 closes it. Opening gives 13, the
        // length of "long_name.csv", even for flags 0x20, which then list only "x.csv".
        EXPECT_EQ(scan_directory(&scan, (dir + "/*.csv").c_str(), flags, nullptr, -1), 13);
        char name[256];
        while (scan_directory(&scan, nullptr, flags, name, 0)) out.push_back(name);
        EXPECT_EQ(scan_directory(&scan, nullptr, flags, nullptr, -2), 0);
        // The system gives directory entries in no fixed order.
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names(0), std::vector<std::string>{"long_name.csv"});
    EXPECT_EQ(names(0x10), (std::vector<std::string>{"long_name.csv", "x.csv"}));
    EXPECT_EQ(names(0x20), std::vector<std::string>{"x.csv"});
    EXPECT_EQ(names(0x30), (std::vector<std::string>{"long_name.csv", "x.csv"}));
    DirectoryScan missing{};
    EXPECT_EQ(scan_directory(&missing, "/nonexistent-orvik-dir/*", 0, nullptr, -1), 0);
    EXPECT_EQ(scan_directory(&missing, nullptr, 0, nullptr, -2), 0);
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

} // namespace
