// The call listings and the call-stack snapshot: the short and full
// listings of a run three levels deep, the lookup of variables and structure
// members by name in the main frame, and the break line.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "call_stack.h"
#include "enorvik.h"
#include "errors.h"
#include "globals.h"
#include "runtime_env.h"

namespace {

// Two tests run small programs from real files and compare the complete captured text, so file
// names, line numbers and spacing all count. The lookup test first runs a program for the globals
// it leaves behind, then builds an execution context by hand over the same workspace and queries a
// snapshot of it. The break test needs no program and hands such a context straight to the
// printer. Output arrives through a hook that appends to one string per thread, so the test that
// prints twice clears it in between.
thread_local std::string t_out;

class CallStack : public ::testing::Test {
  protected:
    // The configuration has to be in place before the workspace is created, because creation reads
    // it. ASSERT_NE leaves SetUp at once when creation fails, and GoogleTest then skips the test
    // body.
    void SetUp() override {
        rt::quiet_process();
        rt::use_config("");
        wh_ = ORVIK_NewWorkspace("callstack");
        ASSERT_NE(wh_, nullptr);
        set_output_hook([](const char* t) { t_out += t; });
        set_error_hook([](const char*) {});
        t_out.clear();
    }
    void TearDown() override {
        ORVIK_FreeWorkspace(wh_);
        set_output_hook(nullptr);
        set_error_hook(nullptr);
    }
    // Writes the program to a file of this process and runs it from there;
    // the file's name is what the listings show.
    int run_file(const std::string& path, const std::string& text) {
        rt::write_file(path, text);
        ProgramHandle_struct* ph = ORVIK_CompileFile(wh_, path.c_str(), 0, 0);
        // A failed compile gives -1; callers demand 0, so it fails them just as a failed run does.
        if (!ph) return -1;
        const int r = ORVIK_Execute(ph);
        // Freeing the program leaves the workspace's globals alive. The member lookup relies on
        // this when it reads s and ptr after the run.
        ORVIK_FreeProgram(ph);
        return r;
    }
    WorkspaceHandle_struct* wh_ = nullptr;
};

TEST_F(CallStack, ListingsOfARunThreeLevelsDeep) {
    const std::string f = rt::own("listing.ov");
    // The trailing numbers are source lines and the expected text quotes them, so adding or moving
    // a line here shifts the 4, 5, 8 and 12 below. With a second argument of 1 the call prints the
    // short listing, with 0 the full one.
    const std::string program = "proc (0) = leaf(a, s);\n"       // 1
                                "    local k, u;\n"              // 2
                                "    k = 7;\n"                   // 3
                                "    call sysstate(92341, 1);\n" // 4
                                "    call sysstate(92341, 0);\n" // 5
                                "endp;\n"                        // 6
                                "proc (1) = branch(n);\n"        // 7
                                "    leaf(n * 2, \"text\");\n"   // 8
                                "    retp(n);\n"                 // 9
                                "endp;\n"                        // 10
                                "x = 2.5;\n"                     // 11
                                "call branch(3);\n";             // 12
    ASSERT_EQ(run_file(f, program), 0);
    // The innermost frame comes first. It shows the line being run, while an outer frame shows the
    // line of the call it waits in: 5 for leaf, 8 for branch, 12 for main. The argument a is 6
    // because branch received 3 and passed n * 2. Globals come in name order, with the procedures
    // among them.
    const std::string expected =
        "Currently active call: leaf [4] " + f + "\n" + "   leaf called from " + f + ", line 8\n" +
        "   branch called from " + f + ", line 12\n" +
        "\n------------\n Call Stack\n------------\n\n" +
        "003.  (0) = leaf<2>(a = 6.000, s = \"text\") :: " + f + " : 0005\n\n" +
        "         locals <2> k = 7.000, u = <uninit>\n\n" +
        "002.  (1) = branch<1>(n = 3.000) :: " + f + " : 0008\n\n" +
        "001.  (0) = main<0>() :: " + f + " : 0012\n\n" +
        "         globals <3> branch = (proc), leaf = (proc), x = 2.500\n\n" + "===========\n\n";
    EXPECT_EQ(t_out, expected);
}

TEST_F(CallStack, OutsideAProcedureOnlyTheMainFrameIsListed) {
    const std::string f = rt::own("main_only.ov");
    ASSERT_EQ(run_file(f, "s = \"a\";\nd = sysstate(92341, 1);\nd = d + sysstate(92341, 0);\n"
                          "print d;\n"),
              0);
    EXPECT_EQ(t_out, "\n------------\n Call Stack\n------------\n\n"
                     "001.  (0) = main<0>() :: " +
                         f +
                         " : 0003\n\n"
                         "         globals <2> d = 0.000, s = \"a\"\n\n"
                         "===========\n\n"
                         "       0.0000000 \n");
}

TEST_F(CallStack, MainFrameLookupFollowsMemberPaths) {
    const std::string f = rt::own("members.ov");
    // The concatenation makes s a 2 by 2 array with p and q in the first row, r and w in the
    // second. Member a therefore reads 1, 2 and 3, 4, and its value tells which element a lookup
    // reached.
    ASSERT_EQ(run_file(f, "struct inner { scalar b; matrix m; };\n"
                          "struct outer { scalar a; struct inner in; string t; };\n"
                          "struct outer p, q, r, w, s;\n"
                          "struct outer *ptr;\n"
                          "p.a = 1; q.a = 2; r.a = 3; w.a = 4;\n"
                          "q.in.b = 22; q.in.m = { 5 6 };\n"
                          "s = (p ~ q) | (r ~ w);\n"
                          "ptr = &s;\n"),
              0);
    WorkspaceInfo* ws = wh_->info;
    // The zeroed context stands at depth 0, so the snapshot holds just the main frame, where the
    // finished run's globals are looked up.
    ExecContext* ctx = static_cast<ExecContext*>(calloc(1, sizeof(ExecContext)));
    ctx->ws = ws;
    CallStackSnapshot* snap = call_stack_snapshot(ws, ctx, nullptr);
    ASSERT_NE(snap, nullptr);
    ASSERT_EQ(snap->frame_count, 1);
    EXPECT_STREQ(snap->frames[0].name, "main");
    const struct {
        const char* text;
        double value; // NaN: not found
        int scalar;
    } cases[] = {
        {"s[2,1].a", 3, 1},                           // element (1, 0) counted from 0
        {"s[1,2].a", 2, 1},     {"s[2].a", 3, 1},     // a missing column counts as 1
        {"s.a", 1, 1},                                // no index: element 0
        {"s[1,2].in.b", 22, 1},                       // through a structure member
        {"S[1,2].IN.B", 22, 1},                       // names compared ignoring case
        {"ptr[2,2].a", 4, 1},                         // a pointer is followed to its global
        {"s[3,1].a", NAN, 0},                         // outside the shape: not followed
        {"s[1,3].a", NAN, 0},   {"s.nosuch", NAN, 0}, // an unknown member gives the structure
        {"nosuch", NAN, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        // Neither expected answer is -1, so a lookup that leaves the flag unwritten is noticed.
        int scalar = -1;
        ValueDescriptor* v = debug_variable_lookup(snap, 0, k.text, &scalar);
        // NaN never equals itself, so the marker needs isnan. A miss may come back as null or as a
        // structure's descriptor; the flag must be 0 either way.
        if (std::isnan(k.value)) {
            if (v) {
                EXPECT_EQ(type_code(v), GSTRUCT);
            }
            EXPECT_EQ(scalar, 0);
            continue;
        }
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(scalar, k.scalar);
        EXPECT_EQ(v->inl.d, k.value);
    }
    int scalar = 0;
    ValueDescriptor* m = debug_variable_lookup(snap, 0, "s[1,2].in.m", &scalar);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(scalar, 0);
    EXPECT_EQ(type_code(m), MAT);
    EXPECT_EQ(m->cols, 2);
    // A frame index outside the snapshot names nothing.
    EXPECT_EQ(debug_variable_lookup(snap, 1, "s", &scalar), nullptr);
    // With frame_count at 1, index 0 is the sole valid one, and both of its neighbours are tried.
    EXPECT_EQ(debug_variable_lookup(snap, -1, "s", &scalar), nullptr);
    // No procedure runs at depth 0.
    EXPECT_EQ(find_local_by_name(ws, ctx, &ctx->frames[0], "s"), -1);
    EXPECT_EQ(call_stack_snapshot_free(snap), 0);
    free(ctx);
}

TEST_F(CallStack, BreakLineWithAndWithoutAPosition) {
    ExecContext* ctx = static_cast<ExecContext*>(calloc(1, sizeof(ExecContext)));
    ctx->ws = wh_->info;
    const unsigned long tid = static_cast<unsigned long>(pthread_self());
    char want[128];
    // The context's line is still 0 from calloc, which gives the form without a position.
    print_break_message(ctx);
    std::snprintf(want, sizeof want, "\n<Break> tid=[%lu]\n", tid);
    EXPECT_EQ(t_out, want);
    t_out.clear();
    ctx->line = 42;
    ctx->file_id = 0; // no file name
    print_break_message(ctx);
    std::snprintf(want, sizeof want, "\n<Break in line 42>, , tid=[%lu]\n", tid);
    EXPECT_EQ(t_out, want);
    free(ctx);
}

} // namespace
