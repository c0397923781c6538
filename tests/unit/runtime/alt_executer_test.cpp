// Programs run by the alternate executer through the embedding interface:
// at the outermost level the matrix operators and comparisons act element
// by element, inside procedures they keep their meaning, and the fused x'y
// ends the run without a message.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "enorvik.h"
#include "errors.h"
#include "runtime_env.h"

namespace {

thread_local std::string t_out;
thread_local std::string t_err;

class AltExecuter : public ::testing::Test {
  protected:
    void SetUp() override {
        rt::quiet_process();
        rt::use_config("");
        wh_ = ORVIK_NewWorkspace("alt");
        ASSERT_NE(wh_, nullptr);
        set_output_hook([](const char* t) { t_out += t; });
        set_error_hook([](const char* t) { t_err += t; });
        t_out.clear();
        t_err.clear();
    }
    void TearDown() override {
        ORVIK_FreeWorkspace(wh_);
        set_output_hook(nullptr);
        set_error_hook(nullptr);
    }
    // Compiles text and runs it with or without the alternate flag.
    int run(const char* text, bool alt) {
        ProgramHandle_struct* ph = ORVIK_CompileString(wh_, text, 0, 0);
        if (!ph) return -1;
        if (alt) set_program_alt_executer(ph);
        t_out.clear();
        t_err.clear();
        const int r = ORVIK_Execute(ph);
        ORVIK_FreeProgram(ph);
        return r;
    }
    WorkspaceHandle_struct* wh_ = nullptr;
};

TEST_F(AltExecuter, OperatorsActElementwiseOnlyAtTheOutermostLevel) {
    const std::string proc = "proc (1) = prod(a, b); retp(a * b); endp;\n";
    const std::string matrix = proc +
                               "print {1 2} * {3 4}; print prod({1 2}, {3, 4});\n"
                               "print {1 2} == {1 3}; print {1 2} < {2 2}; print {1 2} / {2 4};";
    const std::string elementwise = proc + "print {1 2} .* {3 4}; print prod({1 2}, {3, 4});\n"
                                           "print {1 2} .== {1 3}; print {1 2} .< {2 2}; "
                                           "print {1 2} ./ {2 4};";
    ASSERT_EQ(run(elementwise.c_str(), false), 0) << t_err;
    const std::string expected = t_out;
    ASSERT_EQ(run(matrix.c_str(), true), 0) << t_err;
    EXPECT_EQ(t_out, expected);
    EXPECT_NE(t_out.find("11"), std::string::npos); // the product inside prod
    // The main executer refuses the same outermost product.
    EXPECT_NE(run(matrix.c_str(), false), 0);
}

TEST_F(AltExecuter, TransposedProductEndsTheRunWithoutAMessage) {
    const char* program = "x = {1, 2}; print \"before\"; y = x'x; print \"after\";";
    EXPECT_EQ(run(program, false), 0) << t_err;
    EXPECT_NE(t_out.find("after"), std::string::npos);
    EXPECT_EQ(run(program, true), ERR_EXECUTE_FAILED);
    EXPECT_EQ(t_out, "before\n");
    EXPECT_EQ(t_err, "");
}

TEST_F(AltExecuter, ProfiledRunsRecordCallsButNoLines) {
    // The loop's body runs through the scalar words' runner.
    const char* program = "proc (1) = f(a); retp(a + 1); endp;\nx = f(1);\ny = f(x);\n"
                          "for i (1, 3, 1);\n    z = f(i);\nendfor;\n";
    // From a file, whose code carries line markers.
    const std::string file = rt::own("alt_profile.ov");
    rt::write_file(file, program);
    for (bool alt : {false, true}) {
        ProgramHandle_struct* ph = ORVIK_CompileFile(wh_, file.c_str(), 0, 0);
        ASSERT_NE(ph, nullptr);
        if (alt) set_program_alt_executer(ph);
        char* text = nullptr;
        size_t size = 0;
        FILE* stream = open_memstream(&text, &size);
        EXPECT_EQ(ORVIK_ExecuteProfiled(ph, stream, 1), 0) << t_err;
        fclose(stream);
        ORVIK_FreeProgram(ph);
        const std::string records(text, size);
        free(text);
        EXPECT_EQ(records.rfind("+ (main)  ", 0), 0u) << records;
        size_t calls = 0, returns = 0, lines = 0;
        for (size_t at = 0; at < records.size(); at = records.find('\n', at) + 1) {
            calls += records.compare(at, 4, "+ f ") == 0;
            returns += records.compare(at, 4, "- f ") == 0;
            lines += records.compare(at, 2, ". ") == 0;
        }
        EXPECT_EQ(calls, 5u) << records;
        EXPECT_EQ(returns, 5u) << records;
        if (alt)
            EXPECT_EQ(lines, 0u) << records;
        else
            EXPECT_GT(lines, 0u) << records;
        EXPECT_NE(records.find("- (main)  "), std::string::npos);
    }
    unlink(file.c_str());
}

} // namespace
