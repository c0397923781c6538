// Ownership of structure data through whole programs: member stores, copies,
// structure arrays, pointers and procedure locals must leave every block with
// exactly one owner, so that freeing the workspace frees each block once (the
// sanitizer build reports any leak or double free).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "errors.h"
#include "enorvik.h"

namespace {

thread_local std::string t_out;

class StructOwnership : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string dir =
            std::string(ORVIK_TEST_BINARY_DIR) + "/cfg." + std::to_string(getpid());
        mkdir(dir.c_str(), 0755);
        std::ofstream(dir + "/orvik.cfg") << "";
        setenv("ORVIK26_CFG", dir.c_str(), 1);
        setenv("TMPDIR", ORVIK_TEST_BINARY_DIR, 1);
        set_log_stream(nullptr);
        wh_ = ORVIK_NewWorkspace("structs");
        ASSERT_NE(wh_, nullptr);
        set_output_hook([](const char* t) { t_out += t; });
        set_error_hook([](const char*) {});
        set_fmt_error_hook([](const formatted_error*) {});
        t_out.clear();
    }
    void TearDown() override {
        ORVIK_FreeWorkspace(wh_);
        set_output_hook(nullptr);
        set_error_hook(nullptr);
        set_fmt_error_hook(nullptr);
    }
    // Compiles and runs text: the run's result, or -1 when it did not compile.
    int run(const std::string& text) {
        ProgramHandle_struct* ph = ORVIK_CompileString(wh_, text.c_str(), 0, 0);
        if (!ph) return -1;
        const int r = ORVIK_Execute(ph);
        ORVIK_FreeProgram(ph);
        return r;
    }
    WorkspaceHandle_struct* wh_ = nullptr;
};

const char* const DEFINITIONS = "struct pt { scalar x; matrix m; string s; string array sa; };"
                                "struct pt p, q, c, arr;";

TEST_F(StructOwnership, MemberStoresReplaceAndFreeTheOldValues) {
    ASSERT_EQ(run(DEFINITIONS), 0);
    // Owned temporaries are taken over, borrowed globals copied; every
    // replaced value is freed once.
    ASSERT_EQ(run("five = { 5 }; g = { 1 2 3 }; t = \"abc\";"
                  "p.m = g; p.m = g * 2; p.m = p.m + 1; p.m = 4;"
                  "p.s = t; p.s = \"longer text\"; p.sa = t; p.sa = p.s;"
                  "p.x = 1; p.x = five; g[1] = 100;"
                  "print p.m p.x; print p.s; print g[1];"),
              0);
    EXPECT_EQ(t_out, "       4.0000000        5.0000000 \nlonger text\n       100.00000 \n");
}

TEST_F(StructOwnership, CopiesAndArraysAreIndependentOfTheirSources) {
    ASSERT_EQ(run(DEFINITIONS), 0);
    ASSERT_EQ(run("p.m = { 1 2 }; p.s = \"p\"; q.m = { 3 }; q.s = \"q\";"
                  "c = p; c.m[1] = 10; c.s = \"c\";"
                  "arr = p | q; arr[1].m = 7; arr[2].s = \"changed\";"
                  "c = q; q = arr; arr = c;"
                  "print p.m[1] arr[1].m[1] q[1].m[1];"),
              0);
    EXPECT_EQ(t_out, "       1.0000000        3.0000000        7.0000000 \n");
}

TEST_F(StructOwnership, FailedStoresLeaveTheMemberAndFreeTheSource) {
    ASSERT_EQ(run(DEFINITIONS), 0);
    ASSERT_EQ(run("p.m = { 1 2 }; w = { 1 2 };"), 0);
    // Each failing store has an owned temporary as its source.
    EXPECT_NE(run("p.x = w * 2;"), 0);
    EXPECT_NE(run("p.m = \"text\";"), 0);
    EXPECT_NE(run("p.s = p.m + 1;"), 0);
    t_out.clear();
    ASSERT_EQ(run("print p.m;"), 0);
    EXPECT_EQ(t_out, "       1.0000000        2.0000000 \n");
}

TEST_F(StructOwnership, ProcedureLocalsAndPointersShareNothingTheyDoNotOwn) {
    ASSERT_EQ(run(DEFINITIONS), 0);
    ASSERT_EQ(run("proc (1) = f(n);"
                  "  struct pt s;"
                  "  s.m = { 1 2 3 } ;"
                  "  s.x = n; s.s = \"local\";"
                  "  retp(s.x);"
                  "endp;"
                  "struct pt *pp; pp = &p; nine = { 9 }; pp->m = nine; pp->s = \"through\";"
                  "print f(2)+f(3); print p.m p.s;"),
              0);
    EXPECT_EQ(t_out, "       5.0000000 \n       9.0000000 through\n");
}

} // namespace
