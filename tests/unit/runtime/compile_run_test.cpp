// Programs compiled and run through the embedding interface: what a run
// prints through the output hook, the globals it leaves in its workspace, and
// the errors of a failed compile and of a failed run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "errors.h"
#include "enorvik.h"
#include "runtime_env.h"

namespace {

thread_local std::string t_out;
thread_local std::string t_err;
thread_local std::vector<std::pair<int, std::string>> t_messages;

class CompileRun : public ::testing::Test {
  protected:
    void SetUp() override {
        rt::quiet_process();
        rt::use_config("");
        wh_ = ORVIK_NewWorkspace("run");
        ASSERT_NE(wh_, nullptr);
        set_output_hook([](const char* t) { t_out += t; });
        set_error_hook([](const char* t) { t_err += t; });
        set_fmt_error_hook(
            [](const formatted_error* r) { t_messages.emplace_back(r->number, r->text); });
        clear();
    }
    void TearDown() override {
        ORVIK_FreeWorkspace(wh_);
        set_output_hook(nullptr);
        set_error_hook(nullptr);
        set_fmt_error_hook(nullptr);
    }
    static void clear() {
        t_out.clear();
        t_err.clear();
        t_messages.clear();
        set_thread_error(0);
    }
    // Compiles and runs text: the run's result, or -1 when it did not compile.
    int compile_and_run(const char* text) {
        ProgramHandle_struct* ph = ORVIK_CompileString(wh_, text, 0, 0);
        if (!ph) return -1;
        const int r = ORVIK_Execute(ph);
        ORVIK_FreeProgram(ph);
        return r;
    }
    WorkspaceHandle_struct* wh_ = nullptr;
};

TEST_F(CompileRun, ProgramsPrintTheirResults) {
    const struct {
        const char* program;
        const char* output;
    } cases[] = {
        {"x = 1 + 2; print x;", "       3.0000000 \n"},
        {"print (2*3 - 10 ./ 4);", "       3.5000000 \n"},
        {"a = { 1 2 3 }; a[2] = 9; print a; print a[2:3];",
         "       1.0000000        9.0000000        3.0000000 \n"
         "       9.0000000        3.0000000 \n"},
        {"a = { 1 2, 3 4 }; print a*a;",
         "\n       7.0000000        10.000000 \n       15.000000        22.000000 \n"},
        {"a = { 1 2 }; print a'a; print a*a';",
         "\n       1.0000000        2.0000000 \n       2.0000000        4.0000000 \n"
         "       5.0000000 \n"},
        {"x = (1 ~ 2) | (3 ~ 4); print x';",
         "\n       1.0000000        3.0000000 \n       2.0000000        4.0000000 \n"},
        {"a = { 1 2, 3 4 }; b = a .<= 2; print b; print (a == a) (a > 2);",
         "\n       1.0000000        1.0000000 \n       0.0000000        0.0000000 \n"
         "       1.0000000        0.0000000 \n"},
        {"print \"ones\" ones(1, 2);", "ones       1.0000000        1.0000000 \n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.program);
        clear();
        EXPECT_EQ(compile_and_run(k.program), 0) << t_err;
        EXPECT_EQ(t_out, k.output);
        EXPECT_EQ(t_err, "");
        EXPECT_TRUE(t_messages.empty());
    }
}

TEST_F(CompileRun, GlobalsOutliveTheProgramAndAProgramRunsAgain) {
    ASSERT_EQ(compile_and_run("x = 5;"), 0);
    ProgramHandle_struct* ph = ORVIK_CompileString(wh_, "x = x * 2; print x;", 0, 0);
    ASSERT_NE(ph, nullptr) << t_err;
    EXPECT_EQ(ORVIK_Execute(ph), 0);
    EXPECT_EQ(ORVIK_Execute(ph), 0);
    ORVIK_FreeProgram(ph);
    EXPECT_EQ(t_out, "       10.000000 \n       20.000000 \n");
}

TEST_F(CompileRun, ACompileErrorGivesNoProgram) {
    EXPECT_EQ(ORVIK_CompileString(wh_, "print 1; x = 1 +; print x;", 0, 0), nullptr);
    EXPECT_EQ(get_thread_error(), 511);
    EXPECT_EQ(t_messages, (std::vector<std::pair<int, std::string>>{{64, "Operand missing"}}));
    EXPECT_EQ(t_err, "error G0064 : Operand missing\n");
    EXPECT_EQ(t_out, "");
}

TEST_F(CompileRun, ARunTimeErrorEndsTheRunAsFailed) {
    const struct {
        const char* program;
        int number;
        const char* text;
    } cases[] = {
        {"print \"before\"; a = { 1 2, 3 4 }; b = { 1 2 3 }; print a*b; print \"after\";", 36,
         "Matrix dimensions are incompatible"},
        {"print \"before\"; a = { 1 2 3 }; b = { 1 2 }; c = a | b; print \"after\";", 46,
         "Columns don't match"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.program);
        clear();
        EXPECT_EQ(compile_and_run(k.program), 493);
        EXPECT_EQ(get_thread_error(), 493);
        EXPECT_EQ(t_out, "before\n");
        EXPECT_EQ(t_messages, (std::vector<std::pair<int, std::string>>{{k.number, k.text}}));
        EXPECT_EQ(t_err, "error G00" + std::to_string(k.number) + " : " + k.text + "\n");
    }
}

// A text compiled with a source directory takes relative names from it, not
// from the working directory: includes, __FILE_DIR and the base of
// #includedir. Without one the same include is not found.
TEST_F(CompileRun, ATextWithASourceDirectoryResolvesRelativeNamesThere) {
    namespace fs = std::filesystem;
    const fs::path dir = rt::own("srcdir");
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "inc.ov") << "incval = 42;\n";
    std::ofstream(dir / "sub" / "deep.ov") << "deepval = 7;\n";
    ASSERT_NE(fs::current_path(), dir);
    const std::string source = dir.string();

    const struct {
        const char* program;
        std::string output;
    } cases[] = {
        {"#include inc.ov; print incval;", "       42.000000 \n"},
        {"print __FILE_DIR;", source + "/\n"},
        {"#includedir sub; #include deep.ov; print deepval;", "       7.0000000 \n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.program);
        clear();
        ProgramHandle_struct* ph =
            ORVIK_CompileStringWithPath(wh_, k.program, 0, 0, source.c_str());
        ASSERT_NE(ph, nullptr) << t_err;
        EXPECT_EQ(ORVIK_Execute(ph), 0) << t_err;
        ORVIK_FreeProgram(ph);
        EXPECT_EQ(t_out, k.output);
    }

    clear();
    EXPECT_EQ(ORVIK_CompileString(wh_, "#include inc.ov; print incval;", 0, 0), nullptr);
    ASSERT_FALSE(t_messages.empty());
    EXPECT_EQ(t_messages.front().first, ERR_FILE_NOT_FOUND);
    fs::remove_all(dir);
}

// The ends of a run that are not failures still come back as their numbers,
// stored for the thread: END 540, STOP 539.
TEST_F(CompileRun, EndAndStopAreReturnedAndStored) {
    const struct {
        const char* program;
        int result;
    } cases[] = {{"x = 1;", 0}, {"end;", 540}, {"print 1; stop; print 2;", 539}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.program);
        clear();
        EXPECT_EQ(compile_and_run(k.program), k.result);
        EXPECT_EQ(get_thread_error(), k.result);
    }
}

// An expression text of 81,870 characters compiles; one more is error 6.
TEST_F(CompileRun, ExpressionTextsHaveALimit) {
    std::string text = "1" + std::string(81870 - 1, ' ');
    ASSERT_EQ(text.size(), 81870u);
    ProgramHandle_struct* ph = ORVIK_CompileExpression(wh_, text.c_str(), 0, 0);
    EXPECT_NE(ph, nullptr) << t_err;
    ORVIK_FreeProgram(ph);
    clear();
    text += ' ';
    EXPECT_EQ(ORVIK_CompileExpression(wh_, text.c_str(), 0, 0), nullptr);
    EXPECT_EQ(get_thread_error(), 6);
}

// A text compiled through a file gets the semicolon it lacks, and no second
// one; the file is gone afterwards.
TEST_F(CompileRun, TextsCompiledThroughAFileEndTheirStatement) {
    namespace fs = std::filesystem;
    const fs::path dir = rt::own("viafile");
    fs::create_directories(dir);
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    for (const char* text : {"print 5", "print 6;", ""}) {
        SCOPED_TRACE(text);
        clear();
        ProgramHandle_struct* ph = ORVIK_CompileStringViaFile(wh_, text, 0, 0);
        ASSERT_NE(ph, nullptr) << t_err;
        EXPECT_EQ(ORVIK_Execute(ph), 0) << t_err;
        ORVIK_FreeProgram(ph);
        EXPECT_EQ(t_out, *text ? std::string("       ") + text[6] + ".0000000 \n" : "");
    }
    EXPECT_TRUE(fs::is_empty(dir));
    fs::current_path(before);
    fs::remove_all(dir);
}

// The note of a text the scanner refuses is program output: it reaches the
// host's output hook in its place among the lines the run prints, not the
// process's own standard output, which a host without a console never shows.
TEST_F(CompileRun, TheScannersNoteGoesThroughTheOutputHook) {
    const char* program =
        "print \"before\";"
        "{ w, t } = tokenizeinstruction(\"abcdefghijabcdefghijabcdefghijabcdefghij = 1\");"
        "print \"after\";";
    EXPECT_EQ(compile_and_run(program), 0) << t_err;
    EXPECT_EQ(t_out, "before\n\nErrors during SCAN; skipping PARSE\nafter\n");
}

} // namespace
