// A workspace of its own for each library test: a scratch folder with source,
// temporary and library directories, a configuration that points there, and
// the engine's output, error and message hooks captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "enorvik.h"
#include "errors.h"
#include "hooks.h"
#include "workspace.h"
#include "../scratch.h"

namespace library_test {

namespace fs = std::filesystem;

// One string for the whole program, however many test files include this header. The hook lambdas
// in SetUp capture nothing, so they reach the text through this function.
inline std::string& output() {
    static std::string text;
    return text;
}
inline std::string& errors() {
    static std::string text;
    return text;
}

class LibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder takes the name of the running suite, for example "MakeList" for that class.
        dir_ = test_scratch::fresh_dir(
            ::testing::UnitTest::GetInstance()->current_test_suite()->name());
        fs::create_directories(dir_ / "src");
        fs::create_directories(dir_ / "tmp");
        // Libraries are looked up in dir_ itself and sources in dir_/src, so a test that writes
        // "big.lco" into dir_ can say "library big;".
        test_scratch::write_config(dir_, "src_path = " + (dir_ / "src").string() +
                                             "\ntmp_path = " + (dir_ / "tmp").string() +
                                             "\nerr_path = " + (dir_ / "tmp").string() +
                                             "/\nlib_path = " + dir_.string() +
                                             "\nautoload = on\nautodelete = on\n");
        // The strings are static and outlive each test, so text left by the test before must go
        // first.
        output().clear();
        errors().clear();
        set_output_hook([](const char* t) { output() += t; });
        set_error_hook([](const char* t) { errors() += t; });
        // Formatted errors join the plain ones in a single string, each as a line of number, text
        // and name.
        set_fmt_error_hook([](const formatted_error* r) {
            errors() += std::to_string(r->number) + " " + r->text + " " + r->name + "\n";
        });
        // The hooks are already in place here, so anything reported while the workspace is made is
        // captured too.
        wh_ = ORVIK_NewWorkspace("librarytest");
        ASSERT_NE(wh_, nullptr);
    }
    void TearDown() override {
        // wh_ is null when SetUp failed, since TearDown still runs then, or when a test freed the
        // workspace itself and cleared the pointer.
        if (wh_) ORVIK_FreeWorkspace(wh_);
        set_output_hook(nullptr);
        set_error_hook(nullptr);
        set_fmt_error_hook(nullptr);
        unsetenv("ORVIK26_CFG");
    }
    WorkspaceInfo_struct* ws() const { return wh_->info; }
    void write(const fs::path& path, const std::string& text) const {
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the engine opens it.
        std::ofstream(path) << text;
    }
    void source(const std::string& name, const std::string& text) const {
        write(dir_ / "src" / name, text);
    }
    std::string src(const std::string& name) const { return (dir_ / "src" / name).string(); }
    static std::string read(const fs::path& path) {
        // A file that can't be opened reads as an empty string, not as a failure.
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Compiles and runs text in the workspace: the output it printed.
    std::string run(const std::string& text) {
        // Both strings start empty, so after the call errors() tells of this run alone; copy
        // earlier text before calling again.
        output().clear();
        errors().clear();
        ProgramHandle_struct* ph = ORVIK_CompileString(wh_, text.c_str(), 0, 0);
        // The prefix makes a comparison with the expected output fail and show why the text didn't
        // compile.
        if (!ph) return "NOT COMPILED " + errors();
        ORVIK_Execute(ph);
        ORVIK_FreeProgram(ph);
        return output();
    }

    fs::path dir_;
    WorkspaceHandle_struct* wh_ = nullptr;
};

} // namespace library_test
