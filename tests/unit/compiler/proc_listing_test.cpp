// The procedure listing read from cross-reference files the test writes:
// repeated and wrapped references, labels and their marks, name lists that
// wrap, the sections of locals never used or only set, files that are
// missing, and the reduced «local *» listing with its one-time banner.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "compiler_fixture.h"
#include "compiler/scanproc_listing.h"
#include "executer.h"

namespace {

// Feeds the procedure listing hand-made input and compares the text it prints. A test builds a
// table of locals with entry, may write reference files whose lines global_line and local_line lay
// out in fixed columns, and then calls print, which runs the listing and joins the captured
// messages into one string. section cuts out the part a test is about. The path buffers and the
// banner flag are shared with the listing, which changes them, so a reference file has to be
// written again before another print can read it.
class ProcListingTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        // The listing functions are handed only cp_, so they reach the workspace, with its globals
        // and its temporary directory, through this pointer.
        cp_.ws = &ws_;
    }
    void TearDown() override {
        // Files the listing has already deleted are still in files_; remove then just fails, and
        // its result is ignored.
        for (const std::string& f : files_) std::remove(f.c_str());
        CompilerTest::TearDown();
    }

    static ProcTableEntry entry(const std::string& name, uint32_t set = 1, uint32_t ref = 1,
                                uint32_t kind = 0) {
        ProcTableEntry e{};
        // The entry starts zeroed, so a shorter name ends in zero bytes. A name that fills the
        // field has no terminator, and a longer one is cut.
        std::memcpy(e.name, name.data(), std::min(name.size(), sizeof e.name));
        e.set_count = set;
        e.ref_count = ref;
        e.kind = kind;
        return e;
    }
    // A reference file holding the given lines, its name in path.
    void write_file(const char* tag, const std::vector<std::string>& lines, char* path) {
        // The running test's name keeps the files of different tests apart, and tag separates the
        // global from the local file within one test. path must have room for 1024 bytes, as both
        // path members do.
        std::snprintf(path, 1024, "%s/listing_%s_%s.txt", ORVIK_TEST_BINARY_DIR,
                      ::testing::UnitTest::GetInstance()->current_test_info()->name(), tag);
        FILE* f = std::fopen(path, "w");
        ASSERT_NE(f, nullptr);
        for (const std::string& l : lines) std::fputs(l.c_str(), f);
        std::fclose(f);
        // files_ takes its own copy of the path, because the listing empties the caller's buffer
        // and TearDown still needs the name.
        files_.push_back(path);
    }
    static std::string global_line(const char* name, int line) {
        char b[64];
        std::snprintf(b, sizeof b, "%-*.*s %5d\n", 32, 32, name, line);
        return b;
    }
    static std::string local_line(const char* name, int line, int kind) {
        char b[64];
        // Same layout as a global line, with a two-column kind after the line number; the kind
        // decides the mark printed behind the reference.
        std::snprintf(b, sizeof b, "%-*.*s %5d %2d\n", 32, 32, name, line, kind);
        return b;
    }
    // The listing's text as the messages carry it, one message a line.
    std::string print(std::vector<ProcTableEntry> locals, uint32_t params, bool globals = false,
                      bool star = false) {
        // locals holds the parameters first and the other locals after them. The parameter count
        // goes into the type word from bit 19 up and the rest is passed as a count, so params must
        // not exceed locals.size() or the unsigned subtraction wraps.
        ProcListing p{"work",
                      PROC,
                      0,
                      (params << 19) | (globals ? tw::PROC_HAS_GLOBALS : 0u),
                      locals.data(),
                      uint32_t(locals.size()) - params,
                      star,
                      &banner_,
                      global_path_,
                      local_path_};
        captured_messages().clear();
        proc_listing_print(&cp_, p);
        std::string text;
        for (const CapturedMessage& m : captured_messages()) {
            EXPECT_EQ(m.kind, uint32_t(ERROR_KIND_NOTE));
            text += m.text + "\n";
        }
        return text;
    }
    // The text of one section: from its heading up to the next " - ".
    static std::string section(const std::string& text, const std::string& heading) {
        const size_t at = text.find(heading);
        if (at == std::string::npos) return "(no " + heading + ")";
        // The newline before the next heading is kept in the result. The last section has no
        // following heading and runs to the end of the text, so it also holds the blank line that
        // closes the listing.
        const size_t end = text.find("\n - ", at + heading.size());
        return text.substr(at + heading.size(), end == std::string::npos
                                                    ? std::string::npos
                                                    : end + 1 - at - heading.size());
    }

    char global_path_[1024] = "";
    char local_path_[1024] = "";
    // Lives as long as the test, not one print call, so a second listing in the same test sees
    // that the banner has been shown.
    uint32_t banner_ = 0;
    std::vector<std::string> files_;
};

TEST_F(ProcListingTest, NoParametersAndNoLocals) {
    EXPECT_EQ(print({}, 0), " - Local variables in argument list -\n"
                            "      * none *\n"
                            " - Other local variables -\n"
                            "      * none *\n"
                            " - Global references -\n"
                            "      * none *\n"
                            " - Local references -\n"
                            "      * none *\n"
                            " - Unreferenced local variables -\n"
                            "      * none *\n"
                            " - Locals set but not referenced -\n"
                            "      * none *\n"
                            "\n");
}

TEST_F(ProcListingTest, NameListWrapsAfterColumn39) {
    std::vector<ProcTableEntry> locals;
    // The names run a to z and then a to d again, which shows that equal names in the table are
    // each listed.
    for (int i = 0; i < 30; ++i) locals.push_back(entry(std::string(1, char('a' + i % 26))));
    locals.push_back(entry("helper", 1, 1, PROC));
    locals.push_back(entry("sq", 1, 1, FUN));
    // Of the 32 entries 30 are parameters, which leaves helper and sq as the other locals. Only
    // those two have a kind, and it adds :PROC or :FN to the name.
    const std::string text = print(locals, 30);
    // Twelve one-letter names take the column from 6 to 40.
    EXPECT_EQ(section(text, " - Local variables in argument list -\n"),
              "      a, b, c, d, e, f, g, h, i, j, k, l,\n"
              "      m, n, o, p, q, r, s, t, u, v, w, x,\n"
              "      y, z, a, b, c, d\n");
    EXPECT_EQ(section(text, " - Other local variables -\n"), "      helper:PROC, sq:FN\n");
}

TEST_F(ProcListingTest, GlobalReferencesSkipRepeatsAndWrap) {
    define_global("gm", MAT);
    define_global("gp", PROC);
    define_global("gs", STRING);
    std::vector<std::string> lines = {global_line("gm", 3),
                                      global_line("gm", 7),
                                      global_line("GM", 7),
                                      global_line("gone", 2),
                                      global_line("gp", 1),
                                      global_line("gs", 4),
                                      "short\n"};
    for (int l = 100; l < 120; ++l) lines.push_back(global_line("gs", l));
    write_file("glob", lines, global_path_);
    const std::string text = print({}, 0, true);
    const std::string field = std::string(30, ' '); // after a two-letter name
    // A line that has passed column 68 continues under column 51.
    const std::string wrap = "\n" + std::string(51, ' ');
    // Numbers start at column 51: 6 of indent, 32 of name, 3 blanks and 10 of type. For gs, "4 "
    // and three numbers of four columns reach 67, so 103 still fits and takes the line to 69, past
    // 68. Continuation lines hold five numbers, 51 + 5 * 4 = 71.
    EXPECT_EQ(section(text, " - Global references -"),
              "\n      gm" + field + "   matrix    3 7 " + "\n      gone" + std::string(28, ' ') +
                  "   ???       2 " + "\n      gp" + field + "   proc      1 " + "\n      gs" +
                  field + "   string    4 100 101 102 103 " + wrap + "104 105 106 107 108 " + wrap +
                  "109 110 111 112 113 " + wrap + "114 115 116 117 118 " + wrap + "119 \n");
    // The listing deletes the file and forgets its name.
    EXPECT_EQ(global_path_[0], '\0');
    EXPECT_EQ(std::fopen(files_[0].c_str(), "r"), nullptr);
}

TEST_F(ProcListingTest, GlobalSectionNeedsTheGlobalReferenceBit) {
    write_file("glob", {global_line("gm", 3)}, global_path_);
    // The file does hold a reference, but without the bit in the type word the section says none.
    // The path is cleared all the same.
    EXPECT_EQ(section(print({}, 0, false), " - Global references -"), "\n      * none *\n");
    EXPECT_EQ(global_path_[0], '\0');
}

TEST_F(ProcListingTest, LocalReferencesMarkLabelsAndCalls) {
    write_file("loc",
               {local_line("a", 2, 6), local_line("a", 4, 6), local_line("lab", 5, 1),
                local_line("lab", 9, 2), local_line("p", 6, 8), local_line("stray", 7, 0),
                local_line("x", 3, 9)},
               local_path_);
    // The number after # is the name's index in this table: a is 0, p is 1 and x is 2. stray is
    // not in the table and gets -1, while lab is shown as a label because of its kinds, 1 and 2.
    // Kind 1 adds a star, 8 a p and 9 an f; the other kinds used here add nothing.
    const std::string text = print({entry("a"), entry("p"), entry("x")}, 1);
    const std::string pad = std::string(31, ' ');
    EXPECT_EQ(section(text, " - Local references -"),
              "\n      a" + pad + "   #0        2 4 " + "\n      lab" + std::string(29, ' ') +
                  "   (label)   5* 9 " + "\n      p" + pad + "   #1        6p " + "\n      stray" +
                  std::string(27, ' ') + "   #-1       7 " + "\n      x" + pad +
                  "   #2        3f \n");
    EXPECT_EQ(local_path_[0], '\0');
}

TEST_F(ProcListingTest, MissingAndEmptyFilesListNone) {
    // The global file does not exist and the local one exists but is empty; both must read as no
    // references. The global bit is set below, so the missing file is the reason for the first
    // none.
    std::snprintf(global_path_, sizeof global_path_, "%s/no such listing file",
                  ORVIK_TEST_BINARY_DIR);
    write_file("loc", {}, local_path_);
    const std::string text = print({entry("a")}, 1, true);
    EXPECT_EQ(section(text, " - Global references -"), "\n      * none *\n");
    EXPECT_EQ(section(text, " - Local references -"), "\n      * none *\n");
}

TEST_F(ProcListingTest, LocalsNeverUsedOrOnlySet) {
    // The counts are sets, then references. idle and spare have neither, onlyset has two sets and
    // no reference, and readonly, never set but read, belongs in neither section. spare lies
    // beyond the three parameters, so both parts of the table are covered.
    const std::string text = print({entry("used"), entry("idle", 0, 0), entry("onlyset", 2, 0),
                                    entry("readonly", 0, 3), entry("spare", 0, 0)},
                                   3);
    EXPECT_EQ(section(text, " - Unreferenced local variables -\n"), "      idle\n      spare\n");
    EXPECT_EQ(section(text, " - Locals set but not referenced -\n"), "      onlyset\n\n");
}

TEST_F(ProcListingTest, LocalStarListsOnlyTheNamesAfterTheBannerShownOnce) {
    write_file("loc", {local_line("q", 3, 0)}, local_path_);
    const std::string first = print({entry("a"), entry("q")}, 1, false, true);
    const std::string rule(76, '-');
    EXPECT_EQ(first,
              rule + "\n" +
                  "----- WARNING: Use of LOCAL * not recommended for future compatibility -----\n"
                  "----- This list sent to the file ORVIK.ERR to ease updating program    -----\n" +
                  rule + "\nProcedure: work\nFile:      \n" + rule +
                  "\n - Local variables in argument list -\n      a\n"
                  " - Other local variables -\n      q\n\n");
    // The files go although the reduced listing does not read them.
    EXPECT_EQ(local_path_[0], '\0');
    EXPECT_EQ(banner_, 1u);
    // banner_ is now 1, so this listing starts directly with the rule and the procedure's name.
    const std::string second = print({entry("b")}, 0, false, true);
    EXPECT_EQ(second.find("WARNING"), std::string::npos);
    EXPECT_EQ(second.rfind(rule + "\nProcedure: work\n", 0), 0u);
}

TEST_F(ProcListingTest, HeaderBox) {
    captured_messages().clear();
    // The argument count comes from the type word: 1u << 19 prints as 1. The kind selects the word
    // Keyword in place of Procedure.
    proc_listing_header(&cp_, "kw", KEYWORD, 1u << 19, 0, 12);
    std::string text;
    for (const CapturedMessage& m : captured_messages()) text += m.text + "\n";
    const std::string rule(76, '-');
    EXPECT_EQ(text,
              rule + "\nKeyword:   kw\nArguments: 1\nReturns:   0\nFile:      \nLine:      12\n" +
                  rule + "\n");
}

TEST_F(ProcListingTest, FilesAreCreatedInTheTemporaryDirectory) {
    // The directory needs its trailing slash, as the file names are joined straight onto it.
    std::snprintf(ws_.tmp_path, sizeof ws_.tmp_path, "%s/", ORVIK_TEST_BINARY_DIR);
    proc_listing_create_files(&cp_, global_path_, local_path_);
    const std::string dir = ws_.tmp_path;
    EXPECT_EQ(std::string(global_path_).rfind(dir + "glob1_", 0), 0u) << global_path_;
    EXPECT_EQ(std::string(local_path_).rfind(dir + "loc1_", 0), 0u) << local_path_;
    // These paths were never added to files_, so TearDown does not know them and the test has to
    // drop them itself.
    drop_reference_file(global_path_);
    drop_reference_file(local_path_);
    EXPECT_EQ(global_path_[0], '\0');
}

} // namespace
