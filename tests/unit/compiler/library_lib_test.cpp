// The lib command: its options as compiled, and what running it does to a
// library file (create, update in place, delete, path switches, list, build),
// up to a program that then finds its procedures through the library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler_fixture.h"
#include "enorvik.h"
#include "library.h"
#include "../scratch.h"

namespace fs = std::filesystem;

namespace {

// ---- The statement as compiled: the flags word behind LIB.

class LibFlagsTest : public CompilerTest {
  protected:
    // The flags word of a compiled lib statement, or -1 when it failed.
    long flags_of(const std::string& statement) {
        if (compile_text(statement) != 0) return -1;
        const char* p = cp_.base;
        const char* end = cp_.base + cp_.program_size;
        for (; p + 8 <= end; p += 4) {
            uint32_t w;
            std::memcpy(&w, p, 4);
            if (w == LIB) {
                std::memcpy(&w, p + 4, 4);
                return long(w);
            }
        }
        return -2;
    }
};

TEST_F(LibFlagsTest, OptionsSetTheFlagsWord) {
    const struct {
        const char* statement;
        long flags;
    } cases[] = {
        {"lib mylib;", 1},         {"lib mylib src.g;", 1},         {"lib -b mylib;", 5},
        {"lib mylib -b;", 5},      {"lib mylib src.g -b;", 5},      {"lib -de mylib src.g;", 9},
        {"lib -list mylib;", 13},  {"lib -w mylib;", 33},           {"lib -we mylib;", 33},
        {"lib -WEAK mylib;", 33},  {"lib -weak -strong mylib;", 1}, {"lib -n mylib;", 0},
        {"lib -o mylib;", 3},      {"lib -a -disk mylib;", 18},     {"lib -disk -tmp mylib;", 1},
        {"lib \"my lib\" -u;", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(flags_of(c.statement), c.flags) << c.statement;
}

TEST_F(LibFlagsTest, BadOptionsAndArguments) {
    const struct {
        const char* statement;
        const char* message; // the message text, or the number and text of an error
    } cases[] = {
        {"lib -d mylib;", "flag '-d' not unique for command 'LIB'"},
        {"lib -L mylib;", "flag '-L' not unique for command 'LIB'"},
        {"lib - mylib;", "flag '-' not unique for command 'LIB'"},
        {"lib -x mylib;", "flag '-x' not defined for use with command 'LIB'.\n"},
        {"lib -weakx mylib;", "flag '-weakx' not defined for use with command 'LIB'.\n"},
        {"lib;", "8 Syntax error"},
        {"lib a b c;", "8 Syntax error"},
        {"lib \"open;", "97 String not closed"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(compile_text(c.statement), 0) << c.statement;
        ASSERT_FALSE(captured_messages().empty()) << c.statement;
        const CapturedMessage& m = captured_messages()[0];
        std::string got = m.number ? std::to_string(m.number) + " " + m.text : m.text;
        EXPECT_EQ(got, c.message) << c.statement;
    }
}

// ---- Running it.

thread_local std::string t_out;
thread_local std::string t_err;

class LibCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = test_scratch::fresh_dir("library_lib");
        fs::create_directories(dir_ / "src");
        fs::create_directories(dir_ / "tmp");
        test_scratch::write_config(dir_, "src_path = " + (dir_ / "src").string() +
                                             "\ntmp_path = " + (dir_ / "tmp").string() +
                                             "\nerr_path = " + (dir_ / "tmp").string() +
                                             "\nlib_path = " + dir_.string() +
                                             "\nautoload = on\nautodelete = on\n");
        setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
        set_output_hook([](const char* t) { t_out += t; });
        set_error_hook([](const char* t) { t_err += t; });
        set_fmt_error_hook([](const formatted_error* r) {
            t_err += std::to_string(r->number) + " " + r->text + " " + r->name + "\n";
        });
        wh_ = ORVIK_NewWorkspace("libtest");
        ASSERT_NE(wh_, nullptr);
        source("tools.src", "proc (1) = twice(x);\n    retp(2 * x);\nendp;\n\n"
                            "fn sq(x) = x * x;\nlet gscale = 10;\nplain = 1;\n");
        source("other.src", "proc (1) = other(x);\n    retp(x + 1);\nendp;\n");
    }
    void TearDown() override {
        ORVIK_FreeWorkspace(wh_);
        set_output_hook(nullptr);
        set_error_hook(nullptr);
        set_fmt_error_hook(nullptr);
        unsetenv("ORVIK26_CFG");
    }
    void source(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "src" / name) << text;
    }
    std::string src(const char* name) const { return (dir_ / "src" / name).string(); }
    std::string lib_path() const { return (dir_ / "mylib.lco").string(); }
    std::string read(const fs::path& p) const {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The library without the empty lines at its end.
    std::string trimmed() const {
        std::string text = read(lib_path());
        while (text.size() > 1 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n')
            text.pop_back();
        return text;
    }
    void write_library(const std::string& text) { std::ofstream(lib_path()) << text; }
    // Compiles and runs text; the output hook's text.
    std::string run(const std::string& text) {
        t_out.clear();
        t_err.clear();
        ProgramHandle_struct* ph = ORVIK_CompileString(wh_, text.c_str(), 0, 0);
        if (!ph) return "NOT COMPILED " + t_err;
        ORVIK_Execute(ph);
        ORVIK_FreeProgram(ph);
        return t_out;
    }

    fs::path dir_;
    WorkspaceHandle_struct* wh_ = nullptr;
};

// Headers write their lines as the file compiles; data symbols follow.
const char* const TOOLS_SYMBOLS = "    twice                            : proc : 1\n"
                                  "    sq                               : fn : 5\n"
                                  "    gscale                           : matrix : 6\n";

TEST_F(LibCommandTest, AddingToANewLibraryCreatesIt) {
    std::string out = run("lib mylib tools.src;");
    EXPECT_EQ(out, "Updating library:  " + lib_path() +
                       "\nPath switch:  LEAVEPATH - File paths not modified\n"
                       "Type switch:  STRONG - All symbols explicitly typed\n"
                       "Creating library :  " +
                       lib_path() + "\n    Updating symbols from:  " + src("tools.src") + "\n");
    EXPECT_EQ(read(lib_path()), std::string("tools.src\n") + TOOLS_SYMBOLS + "\n");
    // The library now gives the program its procedures.
    EXPECT_EQ(run("library mylib; print twice(4) sq(3);"), "       8.0000000        9.0000000 \n");
}

// Each form of declaration defines its global: declare, let, string and
// matrix alike, each listed with its kind and the line that declares it; a
// plain assignment defines nothing.
TEST_F(LibCommandTest, EveryDeclarationFormIsListed) {
    source("decls.src", "declare matrix dd = 1;\nlet lv = 3;\nstring sb = \"s\";\n"
                        "matrix mm = 1 2;\nplain = 4;\n");
    run("lib mylib decls.src;");
    EXPECT_EQ(read(lib_path()), "decls.src\n"
                                "    dd                               : matrix : 1\n"
                                "    lv                               : matrix : 2\n"
                                "    mm                               : matrix : 4\n"
                                "    sb                               : string : 3\n\n");
}

TEST_F(LibCommandTest, UpdateReplacesAnEntryInPlace) {
    write_library("/* my tools */\nother.src\n    stale_other\n\ntools.src\n    old_symbol\n"
                  "last.g\n    last_one\n");
    const std::string before = read(lib_path());
    run("lib mylib other.src;");
    EXPECT_EQ(read(lib_path()), "/* my tools */\nother.src\n"
                                "    other                            : proc : 1\n"
                                "\ntools.src\n    old_symbol\nlast.g\n    last_one\n");
    EXPECT_EQ(read(lib_path() + ".BAK"), before);
    // A new source file is added at the end; the backup is the library as the
    // first update left it, and it stays so after the replacement.
    const std::string updated = read(lib_path());
    std::string out = run("lib mylib tools.src -weak;");
    EXPECT_EQ(read(lib_path() + ".BAK"), updated);
    EXPECT_NE(out.find("Type switch:  WEAK - symbols not typed\n"), std::string::npos);
    EXPECT_NE(read(lib_path()).find("tools.src\n    twice\n    sq\n    gscale\n"),
              std::string::npos)
        << read(lib_path());
}

TEST_F(LibCommandTest, DeleteRemovesTheEntry) {
    write_library("other.src\n    other\ntools.src\n    twice\n    sq\nlast.g\n    last_one\n");
    std::string out = run("lib -delete mylib tools.src;");
    EXPECT_NE(out.find("Revising library:  " + lib_path()), std::string::npos);
    EXPECT_NE(out.find("    Deleting source file:  tools.src\n"), std::string::npos);
    EXPECT_EQ(read(lib_path()), "other.src\n    other\nlast.g\n    last_one\n");
}

TEST_F(LibCommandTest, PathSwitches) {
    const std::string srcdir = (dir_ / "src").string();
    write_library(srcdir + "/other.src\n    other\nelse/where.g\n    w\n");
    // Without a source file the entries are only rewritten; each run adds an
    // empty line at the end, which readers pass over.
    run("lib -nopath mylib;");
    EXPECT_EQ(trimmed(), "other.src\n    other\nwhere.g\n    w\n");
    // ORVIKPATH finds each file along the source path; one that is not there
    // stays as it was.
    run("lib -orvikpath mylib;");
    EXPECT_EQ(trimmed(), srcdir + "/other.src\n    other\nwhere.g\n    w\n");
    run("lib -leavepath mylib;");
    EXPECT_EQ(trimmed(), srcdir + "/other.src\n    other\nwhere.g\n    w\n");
}

TEST_F(LibCommandTest, SourceWithDirectoryUnderNopath) {
    std::string out = run("lib -n mylib \"" + src("tools.src") + "\";");
    EXPECT_NE(out.find("Warning - NOPATH flag specified - ignoring supplied source file path.\n"),
              std::string::npos);
    EXPECT_EQ(read(lib_path()), std::string("tools.src\n") + TOOLS_SYMBOLS + "\n");
}

TEST_F(LibCommandTest, ListAndBuild) {
    write_library("** nothing but comments */\n@ and this @\n");
    run("lib -list mylib;");
    EXPECT_NE(t_err.find("No files found in library."), std::string::npos) << t_err;
    write_library("@ tools first @\ntools.src\n    stale\n\nother.src\n    stale_too\n");
    std::string out = run("lib -list mylib;");
    EXPECT_EQ(out, "Listing library:  " + lib_path() + "\n    tools.src\n    other.src\n");
    run("lib -build mylib;");
    EXPECT_EQ(read(lib_path()), std::string("@ tools first @\ntools.src\n") + TOOLS_SYMBOLS +
                                    "\nother.src\n"
                                    "    other                            : proc : 1\n\n");
    // Building a library that does not exist enters the file given.
    fs::remove(lib_path());
    run("lib -build mylib other.src;");
    EXPECT_EQ(read(lib_path()), "other.src\n    other                            : proc : 1\n\n");
}

// The lib statements of one run share the private workspace that compiles
// their sources, yet each source compiles as in a workspace of its own: a
// library list or an include directory that one source opens is not there
// for the next (its procedures would be written into the next entry).
TEST_F(LibCommandTest, EachSourceOfARunCompilesAsInAWorkspaceOfItsOwn) {
    fs::create_directories(dir_ / "inc");
    std::ofstream(dir_ / "inc" / "helper.inc") << "proc (1) = helper(x);\n    retp(x);\nendp;\n";
    source("opens.src", "library otherlib;\n#includedir " + (dir_ / "inc").string() +
                            "\nproc (1) = opens(x);\n    retp(other(x));\nendp;\n");
    source("after.src", "#include helper.inc\nproc (1) = after(x);\n    retp(other(x));\nendp;\n");
    run("lib otherlib other.src;");
    // One statement a run: a fresh workspace for each.
    run("lib mylib opens.src;");
    run("lib mylib after.src;");
    const std::string apart = read(lib_path());
    const size_t after = apart.find("after.src\n");
    ASSERT_NE(after, std::string::npos) << apart;
    EXPECT_NE(apart.find("    opens "), std::string::npos) << apart;
    EXPECT_EQ(apart.find("helper", after), std::string::npos) << apart;
    EXPECT_EQ(apart.find("    other ", after), std::string::npos) << apart;
    // Both statements in one run, and a build of the library, write the same.
    fs::remove(lib_path());
    run("lib mylib opens.src; lib mylib after.src;");
    EXPECT_EQ(read(lib_path()), apart);
    run("lib -build mylib;");
    EXPECT_EQ(trimmed(), apart.substr(0, apart.size() - 1)) << read(lib_path());
}

// Within one run each statement still keeps the library as it found it
// under NAME.BAK, and the run leaves no other file beside them (the
// temporary files and the backups that later ones replaced are gone).
TEST_F(LibCommandTest, EveryStatementOfARunKeepsItsBackup) {
    run("lib mylib other.src;");
    const std::string first = read(lib_path());
    run("lib mylib tools.src; lib mylib other.src -weak;");
    const std::string backup = read(lib_path() + ".BAK");
    EXPECT_NE(backup, first);
    EXPECT_NE(backup.find("tools.src\n" + std::string(TOOLS_SYMBOLS)), std::string::npos)
        << backup;
    EXPECT_NE(backup.find("other                            : proc : 1"), std::string::npos)
        << backup;
    EXPECT_NE(read(lib_path()).find("other.src\n    other\n"), std::string::npos)
        << read(lib_path());
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"mylib.lco", "mylib.lco.BAK", "orvik.cfg"}));
}

TEST_F(LibCommandTest, MissingSourceFile) {
    write_library("other.src\n    other\n");
    run("lib mylib nowhere.src;");
    EXPECT_NE(t_err.find("14 File not found"), std::string::npos) << t_err;
    EXPECT_EQ(read(lib_path()), "other.src\n    other\n");
}

} // namespace
