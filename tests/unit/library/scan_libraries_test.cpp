// The scanner's view of a workspace's libraries: the text starts under a copy
// of the active list (its "library ...;" line), keywords that the active
// libraries list are user keywords, and a library statement in the text
// gives the statements after it a copy of its own libraries.
#include <string>

#include "library.h"
#include "library_fixture.h"
#include "scan.h"

namespace {

using library_test::LibraryTest;

class ScanLibraries : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        source("tools.src", "keyword kw(s);\n    print s;\nendp;\n");
        write(dir_ / "tools.lco", "tools.src\n    kw : keyword : 1\n");
        write(dir_ / "other.lco", "tools.src\n    kx : keyword : 1\n");
    }
    // The kind of the first token whose text is text.
    static uint64_t kind_of(const ScanResult* r, const char* text) {
        for (int32_t i = 0; i < r->token_count; ++i)
            if (std::string(r->tokens[i].text) == text) return r->tokens[i].kind;
        return 0;
    }
};

TEST_F(ScanLibraries, KeywordsOfTheActiveAndTheNamedLibraries) {
    run("library tools; x = 1;");
    const std::string text = "kw hello;\nkx there;\nlibrary other;\nkx again;\n";
    ScanResult* r = scan_text(ws(), "<buffer>", text.data(), int64_t(text.size()));
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->library_line_count, 2);
    EXPECT_EQ(std::string(r->library_lines[0].text),
              "library " + (dir_ / "tools.lco").string() + ";");
    ASSERT_NE(r->library_lines[1].libraries, nullptr);
    ASSERT_EQ(r->library_lines[1].libraries->active_count, 1);
    EXPECT_EQ(std::string(r->library_lines[1].libraries->active[0]), (dir_ / "other.lco").string());
    EXPECT_EQ(kind_of(r, "kw"), uint64_t(TK_USER_KEYWORD));
    // kx is a keyword only once the library statement names its library.
    int32_t first_kx = -1, last_kx = -1;
    for (int32_t i = 0; i < r->token_count; ++i)
        if (std::string(r->tokens[i].text) == "kx") {
            if (first_kx < 0) first_kx = i;
            last_kx = i;
        }
    ASSERT_GE(first_kx, 0);
    ASSERT_NE(first_kx, last_kx);
    EXPECT_NE(r->tokens[first_kx].kind, uint64_t(TK_USER_KEYWORD));
    EXPECT_EQ(r->tokens[last_kx].kind, uint64_t(TK_USER_KEYWORD));
    free_parse_result(r);
    // The workspace's own list is untouched by the scan.
    EXPECT_EQ(ws()->libraries->active_count, 1);
    EXPECT_EQ(std::string(ws()->libraries->active[0]), (dir_ / "tools.lco").string());
}

} // namespace
