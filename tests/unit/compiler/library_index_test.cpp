// Reading library index files into the index: symbol lines, comments, file
// lines, structure definitions, syntax errors, and loading the active list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler_fixture.h"
#include "library.h"

namespace fs = std::filesystem;

namespace {

// Writes small library files into a folder of the test's own, reads them into the index that
// belongs to the workspace, and checks the symbols, files and structure definitions found there.
// read() takes one file straight to the reader, while the loading tests first put paths on the
// active list with AddLibToList and then call library_index_load. Text the reader prints goes
// through the output hook into printed(), and numbered errors go to captured_messages(). The index
// keeps its entries between reads, so a test that reads several texts clears it in between.
class LibraryIndexTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        // The lambda captures nothing, so the text is gathered in the static string behind
        // printed(), which outlives a single test and is therefore cleared here.
        set_output_hook([](const char* text) { printed() += text; });
        printed().clear();
        // ctest runs the tests of a suite side by side: each has its own folder.
        dir_ = fs::path(ORVIK_TEST_BINARY_DIR) / "library_index" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Files left by an earlier run would otherwise still be found, for instance by the test
        // that expects a library to be missing.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        d_ = workspace_libraries(&ws_);
        ASSERT_NE(d_, nullptr);
    }
    // The libraries hang on ws_, so they are released before the base class takes the workspace
    // down.
    void TearDown() override {
        workspace_libraries_free(&ws_);
        CompilerTest::TearDown();
    }
    static std::string& printed() {
        static std::string text;
        return text;
    }
    std::string write(const std::string& name, const std::string& text) {
        fs::path p = dir_ / name;
        std::ofstream(p) << text;
        return p.string();
    }
    // Reads text as one library: the reader's result.
    int read(const std::string& text, int record_times = 0) {
        std::string path = write("one.lco", text);
        FILE* f = std::fopen(path.c_str(), "r");
        return library_index_read_file(f, record_times, nullptr, "", 0, d_, path.c_str(), 0);
    }
    // Looks a name up through a key entry in which only the name is filled; the result is null
    // when the index has no such symbol. Names over 32 characters do not arrive here whole if the
    // key's name field is shorter than the text.
    const LibraryIndexEntry* symbol(const char* name) {
        LibraryIndexEntry key{};
        std::snprintf(key.name, sizeof key.name, "%s", name);
        return library_index_symbol(0, d_, &key, 0);
    }
    // Returns the names in the order the index stores them, so comparisons with this list also
    // check the sorting.
    std::vector<std::string> symbol_names() const {
        std::vector<std::string> out;
        for (int i = 0; i < d_->symbol_count; ++i) out.push_back(d_->symbols[i].name);
        return out;
    }

    fs::path dir_;
    pLibd* d_ = nullptr;
};

TEST_F(LibraryIndexTest, SymbolEntries) {
    struct Case {
        const char* line;
        const char* name;
        int kind;
        int line_number;
        int typed_returns;
        int keywords;
        const char* type_name;
    };
    const Case cases[] = {
        {"    foo", "foo", 1, 1, 0, 0, ""},
        {"    foo : proc", "foo", 8, 1, 0, 0, ""},
        {"    foo : PROC : 7 : KEYWORDS", "foo", 8, 7, 0, 1, ""},
        {"    foo:proc:12:typed_returns:keywords", "foo", 8, 12, 1, 1, ""},
        {"    foo : fn : 2", "foo", 9, 2, 0, 0, ""},
        {"    foo : matrix : 3", "foo", 6, 3, 0, 0, ""},
        {"    foo : string : 4", "foo", 13, 4, 0, 0, ""},
        {"    foo : keyword : 5", "foo", 5, 5, 0, 0, ""},
        {"    foo : array : 6", "foo", 17, 6, 0, 0, ""},
        {"    foo : sparse matrix : 8", "foo", 38, 8, 0, 0, ""},
        {"    foo : struct point : 9", "foo", 19, 9, 0, 0, "point"},
        {"    foo : struct point * : 9", "foo", 23, 9, 0, 0, "point"},
        {"    foo : struct point*", "foo", 23, 1, 0, 0, "point"},
        {"\tfoo", "foo", 1, 1, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // Without this the entries of earlier cases would remain, and the symbol count of 1 below
        // would fail.
        library_index_clear(d_);
        ASSERT_EQ(read(std::string("src.g\n") + c.line + "\n"), 0) << c.line;
        const LibraryIndexEntry* e = symbol(c.name);
        ASSERT_NE(e, nullptr) << c.line;
        EXPECT_EQ(e->kind, c.kind) << c.line;
        EXPECT_EQ(e->line, c.line_number) << c.line;
        EXPECT_EQ(e->typed_returns, c.typed_returns) << c.line;
        EXPECT_EQ(e->keywords, c.keywords) << c.line;
        EXPECT_STREQ(e->type_name, c.type_name) << c.line;
        EXPECT_EQ(d_->symbol_count, 1) << c.line;
    }
}

TEST_F(LibraryIndexTest, SeveralEntriesOnOneLine) {
    // A word that follows a finished entry without a colon starts the next one: after "x : matrix
    // : 3" the "y" is a new name, and so is the "q" after "typed_returns".
    ASSERT_EQ(read("src.g\n    c a b\n    x : matrix : 3 y : string : 4\n"
                   "    p : proc : 2 : typed_returns q\n"),
              0);
    // The names come out in alphabetical order although the file lists c first.
    EXPECT_EQ(symbol_names(), (std::vector<std::string>{"a", "b", "c", "p", "q", "x", "y"}));
    EXPECT_EQ(symbol("x")->line, 3);
    EXPECT_EQ(symbol("y")->kind, 13);
    EXPECT_EQ(symbol("p")->typed_returns, 1);
    EXPECT_EQ(symbol("q")->kind, 1);
    // Lookups ignore case.
    EXPECT_NE(symbol("X"), nullptr);
}

TEST_F(LibraryIndexTest, NamesUpTo32Characters) {
    std::string n32(32, 'n'), n33(33, 'n');
    ASSERT_EQ(read("src.g\n    " + n32 + " : proc : 1\n"), 0);
    EXPECT_NE(symbol(n32.c_str()), nullptr);
    library_index_clear(d_);
    // One character over the limit is a syntax error; the name is not shortened to fit.
    EXPECT_EQ(read("src.g\n    " + n33 + " : proc : 1\n"), -1);
    EXPECT_NE(printed().find("Syntax error in library"), std::string::npos);
}

TEST_F(LibraryIndexTest, SyntaxErrorsStopTheRead) {
    const char* bad[] = {
        "    1abc",            // a name starts with a letter or '_'
        "    foo : bogus : 1", // unknown kind
        "    foo : proc : x",  // the line field is a number
        "    foo : proc : 3x", // and nothing sticks to it
        "    foo- : proc",     // a name ends at white space or ':'
        "    struct 9lives",   // a definition names a structure
        "    struct p : def",  // and says "definition" after its ':'
    };
    for (const char* line : bad) {
        library_index_clear(d_);
        printed().clear();
        int r = read(std::string("src.g\n    before\n") + line + "\n    after\n");
        EXPECT_EQ(r, -1) << line;
        // The read stops at the error: what came before stays.
        EXPECT_NE(symbol("before"), nullptr) << line;
        EXPECT_EQ(symbol("after"), nullptr) << line;
        EXPECT_NE(printed().find(", line 3:\n"), std::string::npos) << printed();
        EXPECT_NE(printed().find("   line is <"), std::string::npos) << printed();
    }
}

TEST_F(LibraryIndexTest, CommentsAndEmptyLines) {
    ASSERT_EQ(read("/* a comment\n   hiding    this\n */\n"
                   "src.g\n"
                   "\n"
                   "    one\n"
                   "@ at comment @\n"
                   "@ an at comment\n    hidden_at\n  over lines @\n"
                   "*/ a closing line alone\n"
                   "    two\n"
                   "** a comment that is never closed\n"
                   "    hidden\n"),
              0);
    EXPECT_EQ(symbol_names(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(LibraryIndexTest, FileLinesAndStructureDefinitions) {
    ASSERT_EQ(read("first.g\n    a : proc : 1\n"
                   "dir/second.src\n    b : proc : 2\n    struct point : definition : 7\n"
                   "    struct line\n    structure_name\n"),
              0);
    ASSERT_EQ(d_->file_count, 2);
    EXPECT_STREQ(d_->files[0].path, "first.g");
    EXPECT_STREQ(d_->files[1].path, "dir/second.src");
    // A symbol stores its file as an index into d_->files, so "a" belongs to first.g and "b" to
    // dir/second.src.
    EXPECT_EQ(symbol("a")->file, 0);
    EXPECT_EQ(symbol("b")->file, 1);
    // "struct" glued to a name is an ordinary entry.
    ASSERT_NE(symbol("structure_name"), nullptr);
    EXPECT_EQ(symbol("structure_name")->kind, 1);
    ASSERT_EQ(d_->def_count, 2);
    // Definitions are kept apart from symbols and sorted by name: "line" comes before "point"
    // though it was read later, and its line defaults to 1.
    EXPECT_STREQ(d_->defs[0].name, "line");
    EXPECT_EQ(d_->defs[0].line, 1);
    EXPECT_STREQ(d_->defs[1].name, "point");
    EXPECT_EQ(d_->defs[1].kind, 40);
    EXPECT_EQ(d_->defs[1].line, 7);
    EXPECT_EQ(d_->defs[1].file, 1);
}

TEST_F(LibraryIndexTest, LoadingTheActiveList) {
    std::string a = write("a.lco", "shared.g\n    x : proc : 1\n    dup : proc : 1\n");
    std::string b = write("b.lco", "shared.g\n    y : proc : 2\nother.g\n    dup : proc : 9\n");
    ASSERT_EQ(AddLibToList(d_, a.c_str()), 0);
    // A path that cannot be found is refused and not added, so the list holds two libraries after
    // three calls.
    EXPECT_EQ(AddLibToList(d_, (dir_ / "none.lco").c_str()), LIBRARY_NOT_FOUND);
    ASSERT_EQ(AddLibToList(d_, b.c_str()), 0);
    ASSERT_EQ(d_->active_count, 2);
    ASSERT_EQ(library_index_load(nullptr, 0, nullptr, 0, d_, 0, 0), 0);
    // A file line in two libraries is one file entry; the first definition of
    // a name in list order is kept.
    EXPECT_EQ(d_->file_count, 2);
    EXPECT_EQ(symbol("x")->file, symbol("y")->file);
    EXPECT_EQ(symbol("dup")->line, 1);

    // A library that disappeared is dropped from the list with error 290.
    fs::remove(a);
    cp_.ws = &ws_;
    // The load still succeeds with one library gone. The index is rebuilt from what remains, so
    // "x", which only a.lco defined, disappears while "y" stays.
    ASSERT_EQ(library_index_load(&cp_, 0, nullptr, 0, d_, 0, 0), 0);
    EXPECT_EQ(d_->active_count, 1);
    EXPECT_EQ(symbol("x"), nullptr);
    EXPECT_NE(symbol("y"), nullptr);
    ASSERT_EQ(captured_messages().size(), 1u);
    EXPECT_EQ(captured_messages()[0].number, 290);
    captured_messages().clear();
    // The missing library has already left the list, so a second load has nothing to report.
    ASSERT_EQ(library_index_load(&cp_, 0, nullptr, 0, d_, 0, 0), 0);
    EXPECT_TRUE(captured_messages().empty());
}

TEST_F(LibraryIndexTest, DuplicatesWarnOnlyWhenAsked) {
    std::string text = "f.g\n    dup\n    dup : proc : 3\n";
    std::string path = write("dups.lco", text);
    FILE* f = std::fopen(path.c_str(), "r");
    // The 1 after the empty string turns the duplicate warning on; read() passes 0 there.
    ASSERT_EQ(library_index_read_file(f, 0, nullptr, "", 1, d_, path.c_str(), 0), 0);
    EXPECT_NE(printed().find("\ndup:  Symbol defined in more than one active library.\n"),
              std::string::npos);
    // The warning changes nothing in the index: the first entry, without a kind, wins over the
    // later proc.
    EXPECT_EQ(symbol("dup")->kind, 1);
    library_index_clear(d_);
    printed().clear();
    ASSERT_EQ(read(text), 0);
    EXPECT_EQ(printed(), "");
}

TEST_F(LibraryIndexTest, RecordedTimesFindFilesAlongTheSourcePath) {
    fs::create_directories(dir_ / "src");
    std::ofstream(dir_ / "src" / "lib_found.g") << "x = 1;\n";
    // The search path separates folders with semicolons, and its first folder does not exist, so
    // the file has to be found in the second.
    std::string source_path = (dir_ / "nowhere").string() + ";" + (dir_ / "src").string();
    std::string path = write("times.lco", "lib_found.g\n    a\nlib_missing.g\n    b\n");
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_EQ(library_index_read_file(f, 1, source_path.c_str(), "", 0, d_, path.c_str(), 0), 0);
    ASSERT_EQ(d_->file_count, 2);
    // With times recorded, a file that is found is stored under its full path with its
    // modification time; one that is not keeps the name from the library and a time of 0.
    EXPECT_EQ(std::string(d_->files[0].path), (dir_ / "src" / "lib_found.g").string());
    EXPECT_GT(d_->files[0].mtime, 0);
    EXPECT_STREQ(d_->files[1].path, "lib_missing.g");
    EXPECT_EQ(d_->files[1].mtime, 0);
}

} // namespace

namespace {

TEST_F(LibraryIndexTest, OverlongLibraryPathsAreNotFound) {
    std::string dir = (dir_ / std::string(200, 'd')).string();
    fs::create_directories(dir);
    std::string path = dir;
    // A real file whose path is longer than a list entry.
    while (path.size() < 1100) {
        // The length is built from folders of 200 characters because common file systems limit a
        // single name to 255. Each round adds 201 characters until the path reaches 1100.
        path += "/" + std::string(200, 'e');
        fs::create_directories(path);
    }
    std::ofstream(path + "/x.lco") << "f.g\n    x\n";
    // The file must really exist, or the refusal below would only show that it is missing and say
    // nothing about its length.
    ASSERT_TRUE(fs::exists(path + "/x.lco"));
    EXPECT_EQ(AddLibToList(d_, (path + "/x.lco").c_str()), LIBRARY_NOT_FOUND);
    EXPECT_EQ(d_->active_count, 0);
    // A library statement naming it reports it and compiles nothing wrong.
    EXPECT_NE(compile_text("library \"" + path + "/x\";"), 0);
    // The statement reports the same number as a listed library that has disappeared.
    EXPECT_EQ(captured_messages()[0].number, 290);
}

} // namespace
