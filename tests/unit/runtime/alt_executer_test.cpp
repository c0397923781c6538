// Programs run by the alternate executer through the embedding interface:
// at the outermost level the matrix operators and comparisons act element
// by element, inside procedures they keep their meaning, and the fused x'y
// ends the run without a message.
#include <gtest/gtest.h>

#include <string>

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

} // namespace
