// A host of the IDE session: it creates the session with its options, steps
// a program under the session's debugger to line and procedure breakpoints,
// steps into, over and out, reads the call stack, the symbol lists and the
// value display while paused, and takes library snapshots while another
// thread compiles.
#include <gtest/gtest.h>

#include <locale.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine_global.h"
#include "enorvik.h"
#include "enorvik_args.h"
#include "error_numbers.h"
#include "globals.h"
#include "interrupt.h"
#include "uidebug/ide_session.h"

namespace {

// A folder of the running test's own: the tests run in parallel, and one
// test's fixture files must not be rewritten while another reads them.
std::string scratch() {
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string dir = std::string(ORVIK_TEST_BINARY_DIR) + "/" +
                            (t ? std::string(t->test_suite_name()) + "." + t->name() : "ide");
    mkdir(dir.c_str(), 0755);
    return dir;
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

std::string text_of(void* item) {
    return static_cast<const char*>(item);
}

// The program every debugger test steps through (line numbers matter).
const char* const PROGRAM = "proc (1) = inner(x);\n"  // 1
                            "    local y;\n"          // 2
                            "    y = x * 2;\n"        // 3
                            "    retp(y + 1);\n"      // 4
                            "endp;\n"                 // 5
                            "proc (1) = outer(a);\n"  // 6
                            "    local b;\n"          // 7
                            "    b = inner(a);\n"     // 8
                            "    retp(b);\n"          // 9
                            "endp;\n"                 // 10
                            "g = 5;\n"                // 11
                            "h = outer(g);\n"         // 12
                            "k = h + 1;\n"            // 13
                            "for i(1, 6, 1);\n"       // 14
                            "    k = k + outer(i);\n" // 15
                            "endfor;\n"               // 16
                            "done = 1;\n";            // 17

class IdeSession : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TMPDIR", scratch().c_str(), 1);
        set_log_stream(nullptr);
        lib_ = scratch() + "/lib";
        mkdir(lib_.c_str(), 0755);
        const std::string cfg = scratch() + "/cfg";
        mkdir(cfg.c_str(), 0755);
        write_file(cfg + "/orvik.cfg", "src_path = " + scratch() + "\nlib_path = " + lib_ +
                                           "\nerr_path = /tmp\ntmp_path = /tmp\n");
        setenv("ORVIK26_CFG", cfg.c_str(), 1);
        // The IDE compiles with line numbers on, so that statements carry their lines.
        options_.line_numbers = 1;
        set_error_hook([](const char* t) { errors() += t; });
        set_output_hook([](const char* t) { output() += t; });
        wh_ = ORVIK_NewWorkspace("one");
        ASSERT_NE(wh_, nullptr);
        errors().clear();
        output().clear();
        s_ = ide_session_create(wh_, &options_, 0);
        ASSERT_NE(s_, nullptr);
    }
    void TearDown() override {
        if (ph_) {
            ide_session_debug_release_stack(s_);
            ide_session_debug_end(s_);
            ORVIK_FreeProgram(ph_);
        }
        ide_session_free(s_);
        ORVIK_FreeWorkspace(wh_);
        set_error_hook(nullptr);
        set_output_hook(nullptr);
    }
    static std::string& errors() {
        static thread_local std::string text;
        return text;
    }
    static std::string& output() {
        static thread_local std::string text;
        return text;
    }
    int run(const char* text) {
        ProgramHandle_struct* ph = ORVIK_CompileString(wh_, text, 0, 0);
        if (!ph) return -1;
        const int r = ORVIK_Execute(ph);
        ORVIK_FreeProgram(ph);
        return r;
    }
    // Compiles the text as a source file and starts a debug run on it.
    int start(const char* name, const char* text) {
        path_ = scratch() + "/" + name;
        write_file(path_, text);
        wh_->info->line_numbers = int32_t(options_.line_numbers);
        ph_ = ORVIK_CompileFile(wh_, path_.c_str(), 0, 0);
        if (!ph_) return -100;
        // The run turns line numbers on for itself and back off at its end.
        wh_->info->line_numbers = 0;
        return ide_session_debug_start(s_, ph_);
    }
    std::string procedure() {
        char name[64];
        EXPECT_EQ(ide_session_current_procedure(s_, name), 0);
        return name;
    }
    double value(const char* name, int32_t* is_local = nullptr, int globals_only = 0) {
        int32_t local = -1, member = -1;
        const ValueDescriptor* v = ide_session_find_value(s_, name, &local, &member, globals_only);
        if (is_local) *is_local = local;
        if (!v) return std::nan("");
        if (type_code(v) != SCALAR && !member && (!v->data || v->rows == 0)) return std::nan("");
        return type_code(v) == SCALAR || member ? v->inl.d : *static_cast<const double*>(v->data);
    }
    // The display lines of a name.
    std::vector<std::string> display(const char* name, uint64_t* rows = nullptr,
                                     uint64_t* cols = nullptr) {
        std::vector<std::vector<char>> buffers(8, std::vector<char>(IDE_DISPLAY_LINE));
        std::vector<char*> lines;
        for (auto& b : buffers) lines.push_back(b.data());
        int32_t count = 0;
        uint64_t r = 0, c = 0;
        EXPECT_EQ(ide_session_value_display(s_, name, 1, lines.data(), &count, &r, &c), 0) << name;
        if (rows) *rows = r;
        if (cols) *cols = c;
        return std::vector<std::string>(lines.begin(), lines.begin() + count);
    }
    IdeEngineOptions options_{};
    WorkspaceHandle_struct* wh_ = nullptr;
    IdeSession_struct* s_ = nullptr;
    ProgramHandle_struct* ph_ = nullptr;
    std::string path_;
    std::string lib_;
};

TEST_F(IdeSession, OptionsGoIntoTheWorkspaceAndComeBack) {
    struct Case {
        uint32_t autoload, autodelete;
        int32_t mode;
        uint32_t back_autoload, back_autodelete;
    };
    const Case cases[] = {{0, 0, 0, 0, 0}, {1, 0, 2, 1, 0}, {0, 1, 1, 1, 1}, {1, 1, 1, 1, 1}};
    for (const Case& c : cases) {
        IdeEngineOptions o{};
        o.autoload = c.autoload;
        o.autodelete = c.autodelete;
        o.compiler_trace = 0x103;
        o.line_numbers = 1;
        o.declare_warn = 1;
        ASSERT_EQ(ide_session_apply_options(s_, &o), 0);
        EXPECT_EQ(wh_->info->autoload, c.mode);
        // The trace level is kept as its low byte: 3 is "symbol".
        EXPECT_EQ(wh_->info->compiler_trace, 3);
        IdeEngineOptions back{};
        back.compiler_trace = 77;
        ASSERT_EQ(ide_session_read_options(s_, &back), 0);
        EXPECT_EQ(back.autoload, c.back_autoload);
        EXPECT_EQ(back.autodelete, c.back_autodelete);
        EXPECT_EQ(back.line_numbers, 1u);
        EXPECT_EQ(back.declare_warn, 1);
        EXPECT_EQ(back.compiler_trace, 77u);
    }
    EXPECT_EQ(ide_session_apply_options(nullptr, &options_), -3);
    EXPECT_EQ(ide_session_apply_options(s_, nullptr), -3);
    EXPECT_EQ(ide_session_read_options(nullptr, &options_), -3);
}

TEST_F(IdeSession, CreationChecksTheWorkspaceUnlessToldNot) {
    IdeSession_struct* skip = ide_session_create(wh_, &options_, 1);
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(skip->library_stamp, 0.0);
    EXPECT_EQ(skip->debugger_active, 0);
    ide_session_free(skip);
    // A freed workspace handle compiles nothing, so the check fails.
    WorkspaceHandle_struct* gone = ORVIK_NewWorkspace("gone");
    ASSERT_NE(gone, nullptr);
    ORVIK_FreeWorkspace(gone);
    EXPECT_EQ(ide_session_create(gone, &options_, 0), nullptr);
}

TEST_F(IdeSession, QuitRequestAndPaths) {
    int32_t status = 42;
    EXPECT_EQ(ide_session_quit_requested(s_, &status), 0);
    EXPECT_EQ(status, 42);
    EXPECT_EQ(ide_session_quit_requested(s_, nullptr), -2);
    EXPECT_EQ(ide_session_quit_requested(nullptr, &status), -3);
    run("system 3;");
    EXPECT_EQ(ide_session_quit_requested(s_, &status), 1);
    EXPECT_EQ(status, 3);

    char buffer[IDE_PATH_SIZE];
    char* extra = strdup("kept");
    ASSERT_EQ(ide_session_get_lib_paths(s_, buffer, &extra), 0);
    EXPECT_NE(std::string(buffer).find("lib"), std::string::npos);
    // No extra library path: the caller's copy stays as it was.
    EXPECT_STREQ(extra, "kept");
    free(extra);
    ASSERT_EQ(ide_session_get_tmp_path(s_, buffer), 0);
    EXPECT_STREQ(buffer, "/tmp/");
    char* src = nullptr;
    ASSERT_EQ(ide_session_get_src_path(s_, &src), 0);
    ASSERT_NE(src, nullptr);
    EXPECT_NE(std::string(src).find(scratch()), std::string::npos);
    // A second call replaces the first copy.
    ASSERT_EQ(ide_session_get_src_path(s_, &src), 0);
    free(src);
    EXPECT_EQ(ide_session_refresh_paths(s_), 0);

    // A bare name found in the second directory of the source path.
    const std::string first = scratch() + "/first", second = scratch() + "/second";
    mkdir(first.c_str(), 0755);
    mkdir(second.c_str(), 0755);
    write_file(second + "/only_here.ov", "x = 1;\n");
    char* old = wh_->info->src_path_effective;
    wh_->info->src_path_effective = strdup((first + ";" + second).c_str());
    char name[IDE_PATH_SIZE] = "only_here.ov";
    EXPECT_GT(ide_session_find_source_file(s_, name), 0);
    EXPECT_EQ(std::string(name), second + "/only_here.ov");
    char by_name[IDE_PATH_SIZE] = "/elsewhere/only_here.ov";
    EXPECT_GT(ide_session_find_source_by_name(s_, by_name), 0);
    EXPECT_EQ(std::string(by_name), second + "/only_here.ov");
    char absent[IDE_PATH_SIZE] = "absent.ov";
    EXPECT_EQ(ide_session_find_source_file(s_, absent), 0);
    free(wh_->info->src_path_effective);
    wh_->info->src_path_effective = old;
    EXPECT_EQ(ide_session_write_banner(nullptr), -3);
}

TEST_F(IdeSession, StepsIntoOverAndOutOfProcedures) {
    ASSERT_EQ(start("steps.ov", PROGRAM), 0) << errors();
    EXPECT_EQ(s_->debugger_active, 1);
    EXPECT_EQ(ide_session_current_line(s_), 11);
    EXPECT_EQ(procedure(), "<mps>");
    char file[IDE_PATH_SIZE];
    ASSERT_EQ(ide_session_current_file(s_, file), 0);
    EXPECT_EQ(std::string(file), path_);
    // A debug run has line numbers on and puts the option back at its end.
    EXPECT_EQ(wh_->info->line_numbers, 1);

    ASSERT_EQ(ide_session_step_into(s_, 1), 0);
    EXPECT_EQ(ide_session_current_line(s_), 12);
    EXPECT_EQ(value("g"), 5);
    // Into outer, then into inner.
    ASSERT_EQ(ide_session_step_into(s_, 1), 0);
    EXPECT_EQ(ide_session_current_line(s_), 8);
    EXPECT_EQ(procedure(), "outer");
    ASSERT_EQ(ide_session_step_into(s_, 1), 0);
    EXPECT_EQ(ide_session_current_line(s_), 3);
    EXPECT_EQ(procedure(), "inner");

    // While paused: the call stack, locals shadowing globals, symbol lists.
    CallStackSnapshot* snap = ide_session_callstack_snapshot(s_);
    ASSERT_NE(snap, nullptr);
    ASSERT_EQ(snap->frame_count, 3);
    EXPECT_STREQ(snap->frames[1].name, "outer");
    EXPECT_STREQ(snap->frames[2].name, "inner");
    EXPECT_EQ(snap->frames[1].line, 8);
    int32_t member = -1;
    const ValueDescriptor* x = ide_session_callstack_lookup(snap, 2, "x", &member);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(member, 0);
    const ValueDescriptor* a = ide_session_callstack_lookup(snap, 1, "a", &member);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ide_session_callstack_lookup(snap, 2, "a", &member), nullptr);
    const ValueDescriptor* g = ide_session_callstack_lookup(snap, 0, "g", &member);
    ASSERT_NE(g, nullptr);
    ide_session_callstack_free(snap);

    int32_t local = -1;
    EXPECT_EQ(value("x", &local), 5);
    EXPECT_EQ(local, 1);
    EXPECT_TRUE(std::isnan(value("a")));
    EXPECT_EQ(value("g", &local, 1), 5);
    EXPECT_EQ(local, 0);
    EXPECT_EQ(display("x")[1], "local matrix");

    // Out of inner: the compiler marks the line of the call again once the
    // call returns, so the run stops in outer before b is assigned.
    ASSERT_EQ(ide_session_step_out(s_), 0);
    EXPECT_EQ(ide_session_current_line(s_), 8);
    EXPECT_EQ(procedure(), "outer");
    EXPECT_TRUE(std::isnan(value("b")));
    ASSERT_EQ(ide_session_step_over(s_, 1), 0);
    EXPECT_EQ(ide_session_current_line(s_), 9);
    EXPECT_EQ(value("b"), 11);
    // Over the return: back in the main program, on the line of the call.
    ASSERT_EQ(ide_session_step_over(s_, 1), 0);
    EXPECT_EQ(ide_session_current_line(s_), 12);
    EXPECT_EQ(procedure(), "<mps>");
    ASSERT_EQ(ide_session_step_over(s_, 1), 0);
    EXPECT_EQ(ide_session_current_line(s_), 13);
    EXPECT_EQ(value("h"), 11);
    ASSERT_EQ(ide_session_step_over(s_, 2), 0);
    EXPECT_EQ(ide_session_current_line(s_), 15);
    // Over a statement with a call: the whole call runs, and the line
    // marked again after it does not count.
    ASSERT_EQ(ide_session_step_over(s_, 1), 0);
    EXPECT_EQ(ide_session_current_line(s_), 16);
    EXPECT_EQ(value("k"), 12 + 3);
    EXPECT_EQ(procedure(), "<mps>");
    // Out of the main program: to the end.
    const int begun = ide_session_lines_executed(s_);
    EXPECT_EQ(ide_session_step_out(s_), -1);
    EXPECT_GT(ide_session_lines_executed(s_), begun);
    ide_session_debug_release_stack(s_);
    ide_session_debug_end(s_);
    EXPECT_EQ(s_->debugger_active, 0);
    EXPECT_EQ(wh_->info->line_numbers, 0);
    // k = 12 + the sum of 2i + 1 for i = 1..6.
    EXPECT_EQ(value("k"), 12 + 42 + 6);
    EXPECT_EQ(value("done"), 1);
}

TEST_F(IdeSession, LineBreakpointsCountTheirPasses) {
    ASSERT_EQ(start("lines.ov", "k = 0;\n"
                                "for i(1, 6, 1);\n"
                                "    k = k + i;\n"
                                "endfor;\n"
                                "done = 1;\n"),
              0)
        << errors();
    // Set twice: one entry, the same number.
    EXPECT_EQ(ide_session_breakpoint_set(s_, path_.c_str(), 3, 3), 1);
    EXPECT_EQ(ide_session_breakpoint_set(s_, path_.c_str(), 3, 3), 1);
    EXPECT_EQ(ide_session_breakpoint_count(s_), 1);
    // Refused: a negative line, a file never compiled, a missing file.
    EXPECT_EQ(ide_session_breakpoint_set(s_, path_.c_str(), -1, 1), -1);
    const std::string other = scratch() + "/never_compiled.ov";
    write_file(other, "x = 1;\n");
    EXPECT_EQ(ide_session_breakpoint_set(s_, other.c_str(), 1, 1), -1);
    EXPECT_EQ(ide_session_breakpoint_set(s_, (scratch() + "/absent.ov").c_str(), 1, 1), -1);
    EXPECT_EQ(ide_session_breakpoint_count(s_), 1);

    // Cycles 3 on the loop body: the third and the sixth pass.
    ASSERT_EQ(ide_session_run(s_), 0);
    EXPECT_EQ(ide_session_current_line(s_), 3);
    EXPECT_EQ(value("k"), 1 + 2);
    int32_t cycles = 0, counter = -1, line = 0;
    char file[IDE_PATH_SIZE];
    EXPECT_EQ(ide_session_breakpoint_get(s_, 1, file, &line, &cycles, &counter), 1);
    EXPECT_EQ(std::string(file), path_);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(cycles, 3);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(ide_session_breakpoint_get(s_, 2, file, &line, &cycles, &counter), -1);
    // A pass is counted, then the breakpoint is set again: its counter
    // starts over, so the next stop is three passes on.
    ASSERT_EQ(ide_session_step_into(s_, 1), 0);
    ASSERT_EQ(ide_session_step_into(s_, 1), 0);
    ASSERT_EQ(ide_session_current_line(s_), 3);
    EXPECT_EQ(ide_session_breakpoint_find(s_, path_.c_str(), 3, &cycles, &counter), 1);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(ide_session_breakpoint_set(s_, path_.c_str(), 3, 2), 1);
    EXPECT_EQ(ide_session_breakpoint_find(s_, path_.c_str(), 3, &cycles, &counter), 1);
    EXPECT_EQ(cycles, 2);
    EXPECT_EQ(counter, 0);
    ASSERT_EQ(ide_session_run(s_), 0);
    EXPECT_EQ(value("k"), 1 + 2 + 3 + 4 + 5);
    EXPECT_EQ(ide_session_breakpoint_find(s_, path_.c_str(), 2, &cycles, &counter), -1);
    EXPECT_EQ(ide_session_breakpoint_clear(s_, path_.c_str(), 3), 0);
    EXPECT_EQ(ide_session_breakpoint_clear(s_, path_.c_str(), 3), -1);
    EXPECT_EQ(ide_session_breakpoint_clear(s_, nullptr, 3), -2);
    // To a line that holds a breakpoint already: it stops there, and no
    // breakpoint is left on it.
    ASSERT_EQ(ide_session_breakpoint_set(s_, path_.c_str(), 5, 1), 1);
    ASSERT_EQ(ide_session_run_to_line(s_, path_.c_str(), 5, 1), 0);
    EXPECT_EQ(ide_session_current_line(s_), 5);
    EXPECT_EQ(value("k"), 21);
    EXPECT_EQ(ide_session_breakpoint_count(s_), 0);
    EXPECT_EQ(ide_session_run(s_), -1);
}

TEST_F(IdeSession, EveryLineOfAFileAndProcedureBreakpoints) {
    ASSERT_EQ(start("procs.ov", PROGRAM), 0) << errors();
    EXPECT_EQ(ide_session_proc_breakpoint_set(s_, "OUTER", 2), 1);
    EXPECT_EQ(ide_session_proc_breakpoint_set(s_, "outer", 2), 1);
    EXPECT_EQ(ide_session_proc_breakpoint_count(s_), 1);
    // Neither a global nor a procedure: refused.
    EXPECT_EQ(ide_session_proc_breakpoint_set(s_, "nosuch", 1), -1);
    EXPECT_EQ(ide_session_proc_breakpoint_set(s_, "g", 1), -1);
    EXPECT_EQ(ide_session_proc_breakpoint_set(s_, "", 1), -1);
    EXPECT_EQ(ide_session_global_count(s_) > 0, true);
    // Calls of outer: line 12, then i = 1, 2, ... in the loop. Every second
    // call stops at its first statement.
    ASSERT_EQ(ide_session_run(s_), 0);
    EXPECT_EQ(procedure(), "outer");
    EXPECT_EQ(ide_session_current_line(s_), 8);
    EXPECT_EQ(value("a"), 1);
    ASSERT_EQ(ide_session_run(s_), 0);
    EXPECT_EQ(value("a"), 3);
    char name[IDE_PATH_SIZE];
    int32_t period = 0, counter = -1;
    EXPECT_EQ(ide_session_proc_breakpoint_get(s_, 1, name, &period, &counter), 1);
    // Set again under another case: the entry keeps its first name.
    EXPECT_STREQ(name, "OUTER");
    EXPECT_EQ(period, 2);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(ide_session_proc_breakpoint_find(s_, "Outer", &period, &counter), 1);
    EXPECT_EQ(ide_session_proc_breakpoint_find(s_, "inner", &period, &counter), -1);
    EXPECT_EQ(ide_session_proc_breakpoint_clear(s_, "OUTER"), 0);
    EXPECT_EQ(ide_session_proc_breakpoint_clear(s_, "OUTER"), -1);

    // Line 0: every statement of the file stops.
    ASSERT_EQ(ide_session_breakpoint_set(s_, path_.c_str(), 0, 1), 1);
    ASSERT_EQ(ide_session_run(s_), 0);
    EXPECT_EQ(ide_session_current_line(s_), 3);
    ASSERT_EQ(ide_session_run(s_), 0);
    EXPECT_EQ(ide_session_current_line(s_), 4);
    EXPECT_EQ(ide_session_clear_all_breakpoints(s_), 0);
    EXPECT_EQ(ide_session_breakpoint_count(s_), 0);
    // A count of 0 never counts down: it runs to the end.
    EXPECT_EQ(ide_session_step_into(s_, 0), -1);
}

// The IDE calls these on its window thread, which keeps the user's locale:
// under Turkish case rules ("I" is no upper-case "i") a procedure is still
// found by its name in any case.
TEST_F(IdeSession, NamesMatchByAsciiCaseWhateverTheCallersLocale) {
    ASSERT_EQ(start("procs.ov", PROGRAM), 0) << errors();
    locale_t turkish = newlocale(LC_ALL_MASK, "tr_TR.UTF-8", static_cast<locale_t>(nullptr));
    ASSERT_NE(turkish, static_cast<locale_t>(nullptr)) << "the tr_TR.UTF-8 locale is not installed";
    const locale_t before = uselocale(turkish);
    int32_t period = 0, counter = -1;
    EXPECT_EQ(ide_session_proc_breakpoint_set(s_, "INNER", 1), 1);
    EXPECT_EQ(ide_session_proc_breakpoint_find(s_, "inner", &period, &counter), 1);
    EXPECT_EQ(ide_session_proc_breakpoint_set(s_, "Inner", 3), 1);
    EXPECT_EQ(ide_session_proc_breakpoint_count(s_), 1);
    EXPECT_EQ(ide_session_proc_breakpoint_clear(s_, "iNNER"), 0);
    EXPECT_EQ(ide_session_proc_breakpoint_count(s_), 0);
    uselocale(before);
    freelocale(turkish);
}

TEST_F(IdeSession, RunsEndOnErrorsEndsAndInterrupts) {
    struct Case {
        const char* name;
        const char* text;
        int result;
    };
    const Case cases[] = {
        {"ends.ov", "a = 1;\nend;\nb = 2;\n", -1},
        {"fails.ov", "a = 1;\nb = ones(1, 2) * ones(1, 2);\nc = 3;\n", -2},
        // The run ends at the system statement, which clears the workspace:
        // b = 2 would name a global that is gone.
        {"system.ov", "a = 1;\nsystem;\nb = 2;\n", -1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(start(c.name, c.text), 0) << c.name << errors();
        EXPECT_EQ(ide_session_run(s_), c.result) << c.name;
        ide_session_debug_release_stack(s_);
        ide_session_debug_end(s_);
        ORVIK_FreeProgram(ph_);
        ph_ = nullptr;
    }
    ASSERT_EQ(start("fails2.ov", "a = 1;\nb = ones(1, 2) * ones(1, 2);\nc = 3;\n"), 0);
    EXPECT_EQ(ide_session_step_over(s_, 1), 0);
    EXPECT_EQ(ide_session_step_over(s_, 1), -2);
    int32_t line = 0;
    char text[IDE_PATH_SIZE], file[IDE_PATH_SIZE], proc[IDE_PATH_SIZE];
    ASSERT_EQ(ide_session_last_error(s_, &line, text, file, proc, IDE_PATH_SIZE), 0);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(std::string(file), path_);
    EXPECT_STREQ(proc, "<mps>");
    // The statements begun: lines 1 and 2.
    EXPECT_EQ(ide_session_lines_executed(s_), 2);
    ide_session_debug_release_stack(s_);
    ide_session_debug_end(s_);
    ORVIK_FreeProgram(ph_);
    ph_ = nullptr;

    // An interrupt raised from another thread stops a run that would loop for ever.
    ASSERT_EQ(start("loops.ov", "a = 0;\ndo while 1;\n    a = a + 1;\nendo;\n"), 0);
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        raise_global_interrupt();
    });
    EXPECT_EQ(ide_session_run(s_), -3);
    stopper.join();
    clear_interrupt_flags();
    EXPECT_EQ(ide_session_run(nullptr), -3);
    EXPECT_EQ(ide_session_debug_start(nullptr, ph_), -3);
}

TEST_F(IdeSession, AThreadBlockRefusesWhatATaskRefuses) {
    // The session steps a threadbegin block's body on its own thread, in
    // order, but it is a thread body all the same: a statement that a task
    // may not run ends the run there with a task's error, and the workspace
    // is not asked to quit.
    write_file(scratch() + "/inc.ov", "inc = 1;\n");
    struct Case {
        const char* statement;
        const char* error;
    };
    const Case cases[] = {
        {"new;", "G0576 : Threading error 'new'"},
        {"system 3;", "G0576 : Threading error 'system'"},
        {"compile inc.ov;", "G0576 : Threading error 'compile'"},
        {"run inc.ov;", "G0579 : Cannot call RUN from inside thread"},
    };
    for (const Case& c : cases) {
        errors().clear();
        const std::string text = std::string("x = 1;\nthreadbegin;\n    ") + c.statement +
                                 "\nthreadend;\nthreadjoin;\nx = 2;\n";
        ASSERT_EQ(start("block.ov", text.c_str()), 0) << c.statement << errors();
        EXPECT_EQ(ide_session_run(s_), -2) << c.statement;
        EXPECT_NE(errors().find(c.error), std::string::npos) << c.statement << ": " << errors();
        int32_t line = 0;
        char message[IDE_PATH_SIZE], file[IDE_PATH_SIZE], proc[IDE_PATH_SIZE];
        ASSERT_EQ(ide_session_last_error(s_, &line, message, file, proc, IDE_PATH_SIZE), 0);
        EXPECT_EQ(line, 3) << c.statement;
        int32_t status = -1;
        EXPECT_EQ(ide_session_quit_requested(s_, &status), 0) << c.statement;
        ide_session_debug_release_stack(s_);
        ide_session_debug_end(s_);
        ORVIK_FreeProgram(ph_);
        ph_ = nullptr;
    }
    // Behind the block the statements are the program's own again: its
    // system statement ends the run as done and asks to quit.
    ASSERT_EQ(start("after.ov", "x = 1;\nthreadbegin;\n    y = 2;\nthreadend;\nthreadjoin;\n"
                                "system 3;\nx = 2;\n"),
              0);
    EXPECT_EQ(ide_session_run(s_), -1);
    int32_t status = 0;
    EXPECT_EQ(ide_session_quit_requested(s_, &status), 1);
    EXPECT_EQ(status, 3);
}

TEST_F(IdeSession, StepIntoLeavesTheLineItStoppedOn) {
    ASSERT_EQ(start("oneline.ov", "x = 100;\n"
                                  "proc (1) = twice(x);\n"
                                  "    retp(x * 2);\n"
                                  "endp;\n"
                                  "k = 0; for i(1, 3, 1); k = k + 1; endfor;\n"
                                  "y = twice(4);\n"
                                  "done = 1;\n"),
              0)
        << errors();
    EXPECT_EQ(ide_session_current_line(s_), 1);
    ASSERT_EQ(ide_session_step_into(s_, 1), 0);
    EXPECT_EQ(ide_session_current_line(s_), 5);
    // Every statement and pass of the loop on line 5 runs in one step.
    ASSERT_EQ(ide_session_step_into(s_, 1), 0);
    EXPECT_EQ(ide_session_current_line(s_), 6);
    EXPECT_EQ(value("k"), 3);
    ASSERT_EQ(ide_session_step_into(s_, 1), 0);
    EXPECT_EQ(procedure(), "twice");
    // The parameter x shadows the global x, unless only globals are asked for.
    int32_t local = -1;
    EXPECT_EQ(value("x", &local), 4);
    EXPECT_EQ(local, 1);
    EXPECT_EQ(value("x", &local, 1), 100);
    EXPECT_EQ(local, 0);
    EXPECT_EQ(ide_session_run(s_), -1);
    EXPECT_EQ(value("y"), 8);
}

// The compiler marks the calling line again behind every call, so that the
// run knows where it stands once the call has returned. That marker resumes
// the line: a breakpoint on a line that calls a procedure counts one pass of
// the line, not two.
TEST_F(IdeSession, ALineThatCallsAProcedureIsOnePass) {
    const char* const recursive = "proc (1) = fact(n);\n"        // 1
                                  "    if n <= 1;\n"             // 2
                                  "        retp(1);\n"           // 3
                                  "    endif;\n"                 // 4
                                  "    retp(n * fact(n - 1));\n" // 5
                                  "endp;\n"                      // 6
                                  "f = fact(3);\n";              // 7
    struct Stop {
        int line;
        const char* name;
        double value;
    };
    struct Case {
        const char* file;
        const char* text;
        std::vector<std::pair<int, int>> breakpoints; // line, cycles
        std::vector<Stop> stops;
        bool ends; // no further stop: the next run ends the program
    };
    // outer(a) = inner(a) = 2a + 1, so h = 11.
    const Case cases[] = {
        // The calling line, then the line after it.
        {"call_line.ov", PROGRAM, {{12, 1}, {13, 1}}, {{12, "g", 5}, {13, "h", 11}}, true},
        // Every third pass of a call in a loop: the passes i = 3 and 6,
        // before k adds 2i + 1.
        {"call_cycles.ov",
         PROGRAM,
         {{15, 3}},
         {{15, "k", 12 + 3 + 5}, {15, "k", 12 + 3 + 5 + 7 + 9 + 11}},
         true},
        // A call line inside a procedure: the run from the called
        // procedure's breakpoint goes on to the next call of outer.
        {"call_inside.ov",
         PROGRAM,
         {{8, 1}, {4, 1}},
         {{8, "a", 5}, {4, "y", 10}, {8, "a", 1}, {4, "y", 2}, {8, "a", 2}},
         false},
        // Recursion: each level passes the calling line once.
        {"recursive.ov", recursive, {{5, 1}}, {{5, "n", 3}, {5, "n", 2}}, true},
    };
    for (const Case& c : cases) {
        // The statements of an undisturbed run, to compare with below.
        ASSERT_EQ(start(c.file, c.text), 0) << c.file << errors();
        ASSERT_EQ(ide_session_run(s_), -1) << c.file;
        const int plain = ide_session_lines_executed(s_);
        ide_session_debug_release_stack(s_);
        ide_session_debug_end(s_);
        ORVIK_FreeProgram(ph_);
        ph_ = nullptr;

        ASSERT_EQ(start(c.file, c.text), 0) << c.file << errors();
        for (const auto& [line, cycles] : c.breakpoints)
            ASSERT_GT(ide_session_breakpoint_set(s_, path_.c_str(), line, cycles), 0);
        for (size_t i = 0; i < c.stops.size(); ++i) {
            const Stop& stop = c.stops[i];
            ASSERT_EQ(ide_session_run(s_), 0) << c.file << " stop " << i;
            EXPECT_EQ(ide_session_current_line(s_), stop.line) << c.file << " stop " << i;
            EXPECT_EQ(value(stop.name), stop.value) << c.file << " stop " << i;
        }
        // Then to the end, without breakpoints where more stops would come;
        // stopping on the way changes nothing in the count of statements
        // begun.
        if (!c.ends) {
            ASSERT_EQ(ide_session_clear_all_breakpoints(s_), 0);
        }
        ASSERT_EQ(ide_session_run(s_), -1) << c.file;
        EXPECT_EQ(ide_session_lines_executed(s_), plain) << c.file;
        ide_session_debug_release_stack(s_);
        ide_session_debug_end(s_);
        ORVIK_FreeProgram(ph_);
        ph_ = nullptr;
    }
    EXPECT_EQ(value("f"), 6);
}

// A run to a line that calls a procedure: begun on that line or before it,
// the return of the call is not another arrival; begun inside the call, the
// run comes to the line where the call returns.
TEST_F(IdeSession, RunToACallingLine) {
    ASSERT_EQ(start("run_to.ov", PROGRAM), 0) << errors();
    ASSERT_EQ(ide_session_breakpoint_set(s_, path_.c_str(), 3, 1), 1);
    ASSERT_EQ(ide_session_run(s_), 0);
    ASSERT_EQ(procedure(), "inner");
    ASSERT_EQ(ide_session_breakpoint_clear(s_, path_.c_str(), 3), 0);
    // Begun in inner, called from line 12 through outer.
    ASSERT_EQ(ide_session_run_to_line(s_, path_.c_str(), 12, 1), 0);
    EXPECT_EQ(ide_session_current_line(s_), 12);
    EXPECT_EQ(procedure(), "<mps>");
    EXPECT_TRUE(std::isnan(value("h")));
    // Begun before the loop, then on the loop's calling line itself.
    ASSERT_EQ(ide_session_run_to_line(s_, path_.c_str(), 15, 1), 0);
    EXPECT_EQ(value("k"), 12);
    ASSERT_EQ(ide_session_run_to_line(s_, path_.c_str(), 15, 1), 0);
    EXPECT_EQ(ide_session_current_line(s_), 15);
    EXPECT_EQ(value("k"), 12 + 3);
    ASSERT_EQ(ide_session_run_to_line(s_, path_.c_str(), 15, 2), 0);
    EXPECT_EQ(value("k"), 12 + 3 + 5 + 7);
    // Stepping keeps its rules: out of a call back to the calling line,
    // over it to the next line.
    ASSERT_EQ(ide_session_step_into(s_, 1), 0);
    ASSERT_EQ(procedure(), "outer");
    ASSERT_EQ(ide_session_step_out(s_), 0);
    EXPECT_EQ(ide_session_current_line(s_), 15);
    EXPECT_EQ(value("k"), 12 + 3 + 5 + 7);
    ASSERT_EQ(ide_session_step_over(s_, 1), 0);
    EXPECT_EQ(ide_session_current_line(s_), 16);
    EXPECT_EQ(value("k"), 12 + 3 + 5 + 7 + 9);
    EXPECT_EQ(ide_session_breakpoint_count(s_), 0);
    EXPECT_EQ(ide_session_run_to_line(s_, path_.c_str(), 12, 1), -1);
    EXPECT_EQ(value("k"), 12 + 42 + 6);
}

TEST_F(IdeSession, ARunEndedInsideProceduresReleasesTheirValues) {
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(start("ended.ov", PROGRAM), 0) << errors();
        ASSERT_EQ(ide_session_breakpoint_set(s_, path_.c_str(), 4, 1), 1);
        ASSERT_EQ(ide_session_run(s_), 0);
        ASSERT_EQ(procedure(), "inner");
        EXPECT_EQ(value("y"), 10);
        // Stopped by the user here: the frames' values go with the stack.
        ide_session_debug_release_stack(s_);
        ide_session_debug_end(s_);
        EXPECT_EQ(s_->debugger_active, 0);
        EXPECT_EQ(ide_session_callstack_snapshot(s_), nullptr);
        EXPECT_EQ(ide_session_breakpoint_set(s_, path_.c_str(), 4, 1), -1);
        EXPECT_EQ(value("g"), 5);
        ORVIK_FreeProgram(ph_);
        ph_ = nullptr;
    }
}

TEST_F(IdeSession, AProgramWithoutStatementBoundariesEndsAtOnce) {
    // Compiled without line numbers: no statement begins, the program runs
    // through and the start reports it ended.
    options_.line_numbers = 0;
    ASSERT_EQ(ide_session_apply_options(s_, &options_), 0);
    EXPECT_EQ(start("unmarked.ov", "x = 7;\n"), 1);
    EXPECT_EQ(s_->debugger_active, 0);
    EXPECT_EQ(value("x"), 7);
}

TEST_F(IdeSession, GlobalsAreListedWithTheirShapes) {
    const int before = ide_session_global_count(s_);
    ASSERT_EQ(run("aaa_first = {1 2 3, 4 5 6};"), 0);
    ASSERT_EQ(ide_session_global_count(s_), before + 1);
    char name[40];
    uint32_t kind = 0;
    uint64_t rows = 0, cols = 0, nonzeros = 0;
    int32_t complex_flag = -1, empty_flag = -1;
    // The sorted name order puts it first.
    ASSERT_EQ(ide_session_global_info(s_, 0, name, &kind, &rows, &cols, &nonzeros, &complex_flag,
                                      &empty_flag),
              0);
    EXPECT_STREQ(name, "aaa_first");
    EXPECT_EQ(kind, uint32_t(MAT));
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(cols, 3u);
    EXPECT_EQ(complex_flag, 0);
    EXPECT_EQ(ide_session_global_info(s_, uint32_t(before + 1), name, &kind, &rows, &cols,
                                      &nonzeros, &complex_flag, &empty_flag),
              -8);
    for (const char* text : {"sparse matrix spm; spm = packedToSp(4, 4, {2 1 1, 5 2 3, 1 4 4});",
                             "zz = complex(1, 2);", "st = \"abcd\";", "a = arrayinit(2|3|4, 0);",
                             "sparse matrix spe;"})
        ASSERT_EQ(run(text), 0) << text << errors();
    bool seen_sparse = false, seen_complex = false, seen_string = false;
    for (int i = 0; i < ide_session_global_count(s_); ++i) {
        ASSERT_EQ(ide_session_global_info(s_, uint32_t(i), name, &kind, &rows, &cols, &nonzeros,
                                          &complex_flag, &empty_flag),
                  0);
        if (std::string(name) == "spm") {
            seen_sparse = true;
            EXPECT_EQ(kind, uint32_t(SPARSEMAT));
            EXPECT_EQ(nonzeros, 3u);
            EXPECT_EQ(rows, 4u);
        } else if (std::string(name) == "spe") {
            // Declared and never given a value: no entries.
            EXPECT_EQ(kind, uint32_t(SPARSEMAT));
            EXPECT_EQ(nonzeros, 0u);
        } else if (std::string(name) == "zz") {
            seen_complex = true;
            EXPECT_EQ(complex_flag, 1);
        } else if (std::string(name) == "st") {
            seen_string = true;
            EXPECT_EQ(kind, uint32_t(STRING));
            EXPECT_EQ(rows, 1u);
            EXPECT_EQ(cols, 5u);
        }
        char dims[64];
        const int r = ide_session_array_dims_text(s_, uint32_t(i), dims, sizeof dims - 1);
        if (std::string(name) == "a") {
            EXPECT_EQ(r, 0);
            EXPECT_STREQ(dims, "a[2x3x4]");
            EXPECT_EQ(ide_session_array_dims_text(s_, uint32_t(i), dims, 4), 0);
            EXPECT_STREQ(dims, "...]");
            EXPECT_EQ(ide_session_array_dims_text(s_, uint32_t(i), dims, 6), 0);
            EXPECT_EQ(std::string(dims).substr(std::string(dims).size() - 4), "...]");
        } else if (std::string(name) == "aaa_first" || std::string(name) == "st") {
            EXPECT_EQ(r, -6);
        }
    }
    EXPECT_TRUE(seen_sparse && seen_complex && seen_string);
}

TEST_F(IdeSession, ValuesAreFoundAndDisplayed) {
    ASSERT_EQ(run("struct pt { scalar x; matrix m; };"
                  "struct pt s; s.x = 2.5; s.m = {1 2};"
                  "m = reshape(seqa(1, 1, 49), 7, 7); m[1,2] = miss(0, 0); m[1,3] = 1/0;"
                  "e = {}; str = \"hello\";"
                  "sa = \"abc\" $| \"abcdefghijklmnopqrstuvwxy\" $| (\"a\" $+ chrs(7) $+ \"b\");"
                  "ar = arrayinit(2|2|3, 1.5);"),
              0)
        << errors();
    int32_t local = -1, member = -1;
    const ValueDescriptor* x = ide_session_find_value(s_, "s.x", &local, &member, 0);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(member, 1);
    EXPECT_EQ(x->inl.d, 2.5);
    // A member s does not have: the structure itself.
    const ValueDescriptor* whole = ide_session_find_value(s_, "s.nosuch", &local, &member, 0);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(type_code(whole), uint32_t(GSTRUCT));
    EXPECT_EQ(member, 0);
    EXPECT_EQ(ide_session_find_value(s_, "nosuch", &local, &member, 0), nullptr);
    EXPECT_EQ(ide_session_find_value(nullptr, "m", &local, &member, 0), nullptr);

    uint64_t rows = 0, cols = 0;
    std::vector<std::string> m = display("m", &rows, &cols);
    ASSERT_EQ(m.size(), 7u);
    EXPECT_EQ(m[0], "m[7,7]");
    EXPECT_EQ(m[1], "global matrix");
    EXPECT_EQ(rows, 7u);
    EXPECT_EQ(cols, 7u);
    char expect[256];
    std::snprintf(expect, sizeof expect, "%14.6g %14s %14s %14.6g %14.6g ", 1.0, ".", "INF", 4.0,
                  5.0);
    EXPECT_EQ(m[2], expect);
    std::snprintf(expect, sizeof expect, "%14.6g %14.6g %14.6g %14.6g %14.6g ", 29.0, 30.0, 31.0,
                  32.0, 33.0);
    EXPECT_EQ(m[6], expect);

    std::vector<std::string> member_lines = display("s.x");
    ASSERT_EQ(member_lines.size(), 3u);
    EXPECT_EQ(member_lines[1], "scalar");
    std::snprintf(expect, sizeof expect, "%14.6g ", 2.5);
    EXPECT_EQ(member_lines[2], expect);
    std::vector<std::string> st = display("s");
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[0], "s");
    EXPECT_EQ(st[1], "global struct pt");

    EXPECT_EQ(display("e")[0], "e (empty)");
    ASSERT_EQ(run("proc (0) = shown(); endp;"), 0) << errors();
    EXPECT_EQ(display("shown"), (std::vector<std::string>{"shown", "global procedure"}));
    std::vector<std::string> text = display("str");
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[0], "str[5]");
    EXPECT_EQ(text[1], "global string");
    EXPECT_EQ(text[2], "\"hello\"");

    std::vector<std::string> sa = display("sa");
    ASSERT_EQ(sa.size(), 5u);
    EXPECT_EQ(sa[0], "sa[3,1]");
    // The widest shown text counts 20 characters: each cell is padded to 23
    // characters and one blank follows.
    EXPECT_EQ(sa[2], std::string("\"abc\"") + std::string(18, ' ') + " ");
    EXPECT_EQ(sa[3], "\"abcdefghijklmnopqrst+" + std::string(1, ' ') + " ");
    EXPECT_EQ(sa[4], "\"a<7>b\"" + std::string(16, ' ') + " ");

    std::vector<std::string> ar = display("ar", &rows, &cols);
    ASSERT_EQ(ar.size(), 4u);
    EXPECT_EQ(ar[0], "ar[         2,         2,         3]");
    EXPECT_EQ(ar[1], "global array, 3 dimensions");
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(cols, 3u);

    int32_t count = 0;
    EXPECT_EQ(ide_session_value_display(s_, "nosuch", 1, nullptr, &count, &rows, &cols), -5);
    // Without lines only the counts and the shape are given.
    EXPECT_EQ(ide_session_value_display(s_, "m", 1, nullptr, &count, &rows, &cols), 0);
    EXPECT_EQ(count, 7);

    // Data sizes.
    EXPECT_EQ(value_data_size(ide_session_find_value(s_, "m", &local, &member, 0)), 49u * 8);
    EXPECT_EQ(value_data_size(ide_session_find_value(s_, "str", &local, &member, 0)), 6u);
    EXPECT_EQ(value_data_size(ide_session_find_value(s_, "ar", &local, &member, 0)), 8u * (3 + 12));
    // Three entries, then "abc\0", the 25 letters and "a\7b\0" packed.
    EXPECT_EQ(value_data_size(ide_session_find_value(s_, "sa", &local, &member, 0)),
              48u + 4 + 26 + 4);
}

// Code on the engine's thread inside a run (as a foreign function called by
// the run would be) calls procedures with CallProc: the paused debug run is
// that run here, its operand stack and depth handed over as a foreign call
// hands them over.
TEST_F(IdeSession, CallsFromInsideARunUseItsContext) {
    ASSERT_EQ(start("inside.ov", "proc (1) = counted(first, ...);\n"        // 1
                                 "    retp(first * 10 + dynargscount());\n" // 2
                                 "endp;\n"                                  // 3
                                 "proc (1) = fails();\n"                    // 4
                                 "    retp(ones(1, 2) * ones(1, 2));\n"     // 5
                                 "endp;\n"                                  // 6
                                 "proc (1) = wrap(a, ...);\n"               // 7
                                 "    local r;\n"                           // 8
                                 "    r = a + 1;\n"                         // 9
                                 "    retp(r);\n"                           // 10
                                 "endp;\n"                                  // 11
                                 "x = wrap(1, 2, 3);\n"                     // 12
                                 "done = 1;\n"),                            // 13
              0)
        << errors();
    WorkspaceInfo_struct* ws = wh_->info;
    const uint64_t counted = uint64_t(global_symbol_lookup(ws, "counted", 0));
    const uint64_t fails = uint64_t(global_symbol_lookup(ws, "fails", 0));
    const uint64_t done = uint64_t(global_symbol_lookup(ws, "done", 0));
    const auto call = [&](uint64_t offset, double first, int forward) {
        ArgList_s* args = ORVIK_CreateArgList();
        EXPECT_EQ(ORVIK_PutMatrixArg(args, ORVIK_MakeMatrix(1, 1, &first), 0), 0);
        return CallProc(offset, args, forward);
    };
    // A call refused before it runs leaves the list to its caller.
    const auto refused = [&](uint64_t offset, int error) {
        ArgList_s* args = ORVIK_CreateArgList();
        EXPECT_EQ(CallProc(offset, args, 0), nullptr);
        EXPECT_EQ(get_thread_error(), error);
        ORVIK_FreeArgList(args);
    };
    // Outside a run there is nothing to call into; the list stays the caller's.
    ArgList_s* unused = ORVIK_CreateArgList();
    EXPECT_EQ(CallProc(counted, unused, 0), nullptr);
    EXPECT_EQ(get_thread_error(), ERR_EXECUTE_FAILED);
    ORVIK_FreeArgList(unused);

    ASSERT_EQ(ide_session_step_into(s_, 1), 0);
    ASSERT_EQ(ide_session_current_line(s_), 9);
    ThreadRunState& keys = thread_run_state();
    int depth = int(s_->run.top);
    keys.operand_stack = s_->run.stack;
    keys.status_word = &depth;
    const std::vector<double> below(reinterpret_cast<double*>(s_->run.stack),
                                    reinterpret_cast<double*>(s_->run.stack + depth + 1));

    struct Case {
        int forward;
        double result;
    };
    // wrap's extra arguments 2 and 3 follow the entry when forwarded:
    // counted sees 0 or 2 dynamic arguments beside first.
    for (const Case& c : {Case{0, 70}, Case{1, 72}}) {
        ArgList_s* out = call(counted, 7, c.forward);
        ASSERT_NE(out, nullptr) << errors();
        ASSERT_EQ(out->count, 1);
        EXPECT_EQ(*static_cast<double*>(out->entries[0].data), c.result);
        ORVIK_FreeArgList(out);
    }
    refused(0, ERR_UNDEFINED_SYMBOL);
    refused(uint64_t(ws->globals->count) * 64, ERR_UNDEFINED_SYMBOL);
    refused(done, ERR_NOT_CALLABLE);
    // The interrupted run's operands are as they were, and it goes on.
    EXPECT_EQ(std::vector<double>(reinterpret_cast<double*>(s_->run.stack),
                                  reinterpret_cast<double*>(s_->run.stack + depth + 1)),
              below);
    EXPECT_EQ(value("a"), 1);
    EXPECT_EQ(ide_session_run(s_), -1) << errors();
    EXPECT_EQ(value("x"), 2);
    EXPECT_EQ(value("done"), 1);
    ide_session_debug_release_stack(s_);
    ide_session_debug_end(s_);

    // An error in the called procedure fails the call and, as an error
    // anywhere in a run does, ends the interrupted run: the debugger finds
    // the run's end word set, as for a stop request.
    ASSERT_EQ(ide_session_debug_start(s_, ph_), 0);
    ASSERT_EQ(ide_session_step_into(s_, 1), 0);
    depth = int(s_->run.top);
    keys.operand_stack = s_->run.stack;
    keys.status_word = &depth;
    errors().clear();
    EXPECT_EQ(CallProc(fails, ORVIK_CreateArgList(), 0), nullptr);
    EXPECT_EQ(get_thread_error(), ERR_EXECUTE_FAILED);
    EXPECT_NE(errors().find("Matrix dimensions are incompatible"), std::string::npos) << errors();
    EXPECT_EQ(ide_session_run(s_), -3);
    keys.operand_stack = nullptr;
    keys.status_word = nullptr;
}

// The library index files of the snapshot tests: alpha lists two files,
// beta one, empty none.
class IdeLibraries : public IdeSession {
  protected:
    void SetUp() override {
        IdeSession::SetUp();
        write_file(lib_ + "/alpha.lco", lib_ +
                                            "/alpha.src\n    alphaone : proc : 3\n"
                                            "    alphatwo : proc : 7\n" +
                                            lib_ + "/alpha2.src\n    alphathree : proc : 1\n");
        write_file(lib_ + "/beta.lco", lib_ + "/beta.src\n    betaone : proc : 2\n");
        write_file(lib_ + "/empty.lco", "/* lists no file */\n");
    }
    // The snapshot as texts: libraries, then files with their library,
    // then symbols with their file.
    std::vector<std::string> contents() {
        std::vector<std::string> out;
        SymbolPointerList libs{};
        EXPECT_EQ(ide_session_list_libraries(s_, &libs), 0);
        for (int i = 0; i < libs.count; ++i) {
            const std::string library = text_of(libs.items[i]);
            out.push_back("L " + library);
            SymbolPointerList files{};
            EXPECT_EQ(ide_session_list_library_files(s_, library.c_str(), &files), 0);
            for (int j = 0; j < files.count; ++j) {
                const auto* f = static_cast<const SnapshotLibraryFile*>(files.items[j]);
                out.push_back("F " + std::string(f->path));
                SymbolPointerList symbols{};
                EXPECT_EQ(ide_session_list_file_symbols(s_, f->path, &symbols), 0);
                for (int k = 0; k < symbols.count; ++k) {
                    const auto* e = static_cast<const SnapshotSymbol*>(symbols.items[k]);
                    out.push_back("S " + std::string(e->name) + " " + std::to_string(e->count));
                }
                ide_session_free_list(&symbols);
            }
            ide_session_free_list(&files);
        }
        ide_session_free_list(&libs);
        return out;
    }
    std::vector<std::string> alpha_state() {
        return {"L " + lib_ + "/alpha.lco",
                "F " + lib_ + "/alpha.src",
                "S alphaone 3",
                "S alphatwo 7",
                "F " + lib_ + "/alpha2.src",
                "S alphathree 1",
                "L " + lib_ + "/empty.lco"};
    }
    std::vector<std::string> beta_state() {
        return {"L " + lib_ + "/beta.lco", "F " + lib_ + "/beta.src", "S betaone 2"};
    }
};

TEST_F(IdeLibraries, TheSnapshotCopiesTheLibraryState) {
    ASSERT_EQ(run("library alpha, empty;"), 0) << errors();
    EXPECT_EQ(ide_session_refresh_libraries(s_, 0, 0), 0);
    EXPECT_EQ(contents(), alpha_state());
    // Nothing changed: nothing is done; forced: rebuilt all the same.
    EXPECT_EQ(ide_session_refresh_libraries(s_, 0, 0), 1);
    EXPECT_EQ(ide_session_refresh_libraries(s_, 1, 1), 0);
    EXPECT_EQ(contents(), alpha_state());

    char library[IDE_PATH_SIZE], file[IDE_PATH_SIZE];
    uint32_t count = 0;
    ASSERT_EQ(ide_session_find_library_symbol(s_, "ALPHATHREE", library, file, &count), 0);
    EXPECT_EQ(std::string(library), lib_ + "/alpha.lco");
    EXPECT_EQ(std::string(file), lib_ + "/alpha2.src");
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(ide_session_find_library_symbol(s_, "betaone", library, file, &count), -5);
    EXPECT_EQ(ide_session_find_library_symbol(s_, "alphaone", nullptr, nullptr, nullptr), 0);

    SymbolPointerList list{};
    ASSERT_EQ(ide_session_list_library_files(s_, (lib_ + "/EMPTY.lco").c_str(), &list), 0);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.items, nullptr);
    EXPECT_EQ(ide_session_list_library_files(s_, "nosuch.lco", &list), -5);
    EXPECT_EQ(ide_session_list_file_symbols(s_, "nosuch.src", &list), -5);
    EXPECT_EQ(ide_session_list_libraries(s_, nullptr), -3);
    EXPECT_EQ(ide_session_free_list(nullptr), -2);
    EXPECT_EQ(ide_session_refresh_libraries(nullptr, 0, 0), -3);

    ide_session_free_library_snapshot(s_);
    EXPECT_EQ(contents(), std::vector<std::string>{});
}

// A directory added to the library path: the library statement finds an
// index file there by its bare name, and the path names it once.
TEST_F(IdeLibraries, AnAddedLibraryDirectoryIsSearchedByName) {
    const std::string mine = scratch() + "/mine";
    mkdir(mine.c_str(), 0755);
    write_file(mine + "/own.lco", "/*\n** own\n*/\n");
    ASSERT_NE(run("library own;"), 0);
    EXPECT_NE(errors().find("own"), std::string::npos) << errors();

    EXPECT_EQ(ide_session_add_lib_path(s_, mine.c_str()), 1);
    EXPECT_EQ(ide_session_add_lib_path(s_, mine.c_str()), 0);
    EXPECT_EQ(ide_session_add_lib_path(s_, (scratch() + "/other").c_str()), 1);
    char buffer[IDE_PATH_SIZE];
    char* extra = nullptr;
    ASSERT_EQ(ide_session_get_lib_paths(s_, buffer, &extra), 0);
    EXPECT_STREQ(extra, (mine + ";" + scratch() + "/other").c_str());
    free(extra);
    // The rebuild from the configured path keeps it.
    EXPECT_EQ(ide_session_refresh_paths(s_), 0);
    errors().clear();
    ASSERT_EQ(run("library own, alpha;"), 0) << errors();
    ASSERT_EQ(ide_session_refresh_libraries(s_, 1, 1), 0);
    SymbolPointerList libs{};
    ASSERT_EQ(ide_session_list_libraries(s_, &libs), 0);
    std::vector<std::string> names;
    for (int i = 0; i < libs.count; ++i) names.push_back(text_of(libs.items[i]));
    ide_session_free_list(&libs);
    EXPECT_NE(std::find(names.begin(), names.end(), mine + "/own.lco"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), lib_ + "/alpha.lco"), names.end());

    EXPECT_EQ(ide_session_add_lib_path(nullptr, mine.c_str()), -3);
    EXPECT_EQ(ide_session_add_lib_path(s_, ""), -2);
    EXPECT_EQ(ide_session_add_lib_path(s_, nullptr), -2);
}

// The stamp query gives the stamp that the snapshot compares: the time the
// library list was last set.
TEST_F(IdeLibraries, TheStampQueryReadsTheLibraryListsTime) {
    double stamp = -1;
    ASSERT_EQ(run("library alpha;"), 0) << errors();
    ASSERT_EQ(ide_session_library_stamp(s_, &stamp), 0);
    EXPECT_GT(stamp, 0.0);
    ASSERT_EQ(ide_session_refresh_libraries(s_, 1, 1), 0);
    EXPECT_EQ(stamp, s_->library_stamp);
    EXPECT_EQ(ide_session_library_stamp(s_, nullptr), -2);
    EXPECT_EQ(ide_session_library_stamp(nullptr, &stamp), -3);
}

TEST_F(IdeLibraries, SnapshotsStayWholeWhileAnotherThreadCompiles) {
    ASSERT_EQ(run("library alpha, empty;"), 0) << errors();
    ASSERT_EQ(ide_session_refresh_libraries(s_, 0, 1), 0);
    const std::vector<std::string> before = contents();
    ASSERT_EQ(before, alpha_state());

    std::atomic<bool> done{false}, refreshed{false};
    std::atomic<int> failures{0};
    WorkspaceHandle_struct* wh = wh_;
    // The refreshing session is made first: a session applies its options
    // to the workspace, which only a caller with no compile running may do.
    IdeSession_struct* other = ide_session_create(wh_, &options_, 1);
    ASSERT_NE(other, nullptr);
    std::thread compiler([&] {
        set_error_hook([](const char*) {});
        set_output_hook([](const char*) {});
        std::vector<ProgramHandle_struct*> kept;
        for (int i = 0; i < 60; ++i) {
            ProgramHandle_struct* ph = ORVIK_CompileString(
                wh, i % 2 ? "library alpha, empty; x = 1;" : "library beta; x = 2;", 0, 0);
            if (ph)
                kept.push_back(ph);
            else
                ++failures;
        }
        done = true;
        // Released once no refresh compiles any more: releasing a program
        // drops the workspace's library index, which a compilation on
        // another thread reads without the index's lock.
        while (!refreshed) std::this_thread::yield();
        for (ProgramHandle_struct* ph : kept) ORVIK_FreeProgram(ph);
        set_error_hook(nullptr);
        set_output_hook(nullptr);
    });
    // The copy in hand never changes; every new copy is one whole state.
    int refreshes = 0;
    while (!done) {
        EXPECT_EQ(contents(), before);
        EXPECT_EQ(ide_session_refresh_libraries(other, 0, 1), 0);
        IdeSession_struct* mine = s_;
        s_ = other;
        const std::vector<std::string> now = contents();
        s_ = mine;
        EXPECT_TRUE(now == alpha_state() || now == beta_state()) << now.size();
        ++refreshes;
    }
    refreshed = true;
    compiler.join();
    ide_session_free(other);
    EXPECT_EQ(failures, 0);
    EXPECT_GT(refreshes, 0);
    EXPECT_EQ(contents(), before);
    // The last compile named alpha and empty.
    ASSERT_EQ(ide_session_refresh_libraries(s_, 0, 0), 0);
    EXPECT_EQ(contents(), alpha_state());
}

} // namespace

// Values reached by other roads than plain assignments: texts and string
// arrays grown in place, complex values, structure arrays and their
// elements, and a complex array's dimension text.
TEST_F(IdeSession, GrownComplexAndStructureValues) {
    ASSERT_EQ(run("struct pq { matrix a; string t; };"
                  "struct pq sp; sp = reshape(sp, 2, 2); sp[2,1].a = 7; sp[1,2].t = \"x\";"
                  "sg = \"ab\"; for i(1, 3, 1); sg = sg $| ftos(i, \"%*.*lf\", 1, 0); endfor;"
                  "tx = \"a\"; for i(1, 4, 1); tx = tx $+ \"bc\"; endfor;"
                  "cz = complex({1 2, 3 4}, {5 6, 7 8});"
                  "ca = arrayinit(2|2, 0); ca = complex(ca, ca + 1);"),
              0)
        << errors();
    int32_t local = -1, member = -1;
    // sp[2,1].a is the element of row 2, column 1.
    const ValueDescriptor* a = ide_session_find_value(s_, "sp[2,1].a", &local, &member, 0);
    ASSERT_NE(a, nullptr);
    // A matrix member that holds one number.
    EXPECT_EQ(type_code(a), uint32_t(MAT)) << type_code(a);
    EXPECT_EQ(member, 0);
    ASSERT_NE(a->data, nullptr);
    EXPECT_EQ(*static_cast<const double*>(a->data), 7.0);
    const ValueDescriptor* t = ide_session_find_value(s_, "sp[1,2].t", &local, &member, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(type_code(t), uint32_t(STRING));
    EXPECT_EQ(value_data_size(t), 2u);
    std::vector<std::string> sp = display("sp");
    ASSERT_EQ(sp.size(), 2u);
    EXPECT_EQ(sp[0], "sp[2,2]");
    EXPECT_EQ(sp[1], "global struct pq");

    // Four texts of 3 bytes each with their zero bytes, after 4 entries.
    EXPECT_EQ(value_data_size(ide_session_find_value(s_, "sg", &local, &member, 0)),
              4u * 16 + 3 + 2 * 3);
    std::vector<std::string> sg = display("sg");
    ASSERT_EQ(sg.size(), 6u);
    EXPECT_EQ(sg[0], "sg[4,1]");
    EXPECT_EQ(sg[1], "global[4,1] string array");
    // The widest shown text has 2 characters: cells of 5 and one blank.
    EXPECT_EQ(sg[5], "\"3\"" + std::string(2, ' ') + " ");
    EXPECT_EQ(value_data_size(ide_session_find_value(s_, "tx", &local, &member, 0)), 10u);
    std::vector<std::string> tx = display("tx");
    ASSERT_EQ(tx.size(), 3u);
    EXPECT_EQ(tx[0], "tx[9]");
    EXPECT_EQ(tx[2], "\"abcbcbcbc\"");

    uint64_t rows = 0, cols = 0;
    std::vector<std::string> cz = display("cz", &rows, &cols);
    ASSERT_EQ(cz.size(), 4u);
    EXPECT_EQ(cz[1], "global matrix, complex");
    char expect[256];
    std::snprintf(expect, sizeof expect, "(%14.6g,%14.6g)  (%14.6g,%14.6g)  ", 3.0, 7.0, 4.0, 8.0);
    EXPECT_EQ(cz[3], expect);
    EXPECT_EQ(value_data_size(ide_session_find_value(s_, "cz", &local, &member, 0)), 4u * 16);

    char name[40], dims[64];
    uint32_t kind = 0;
    uint64_t nonzeros = 0;
    int32_t complex_flag = 0, empty_flag = 0;
    bool seen = false;
    for (int i = 0; i < ide_session_global_count(s_); ++i) {
        ASSERT_EQ(ide_session_global_info(s_, uint32_t(i), name, &kind, &rows, &cols, &nonzeros,
                                          &complex_flag, &empty_flag),
                  0);
        if (std::string(name) != "ca") continue;
        seen = true;
        EXPECT_EQ(ide_session_array_dims_text(s_, uint32_t(i), dims, sizeof dims - 1), 0);
        EXPECT_STREQ(dims, "ca[2x2] (complex)");
    }
    EXPECT_TRUE(seen);
}

// A paused procedure's local structure, its members and a local string
// array grown in place are found and shown as locals.
TEST_F(IdeSession, LocalStructuresAndStringArraysOfAPausedRun) {
    ASSERT_EQ(start("locals.ov", "struct lq { scalar x; matrix m; };\n" // 1
                                 "proc (1) = body(n);\n"                // 2
                                 "    local names;\n"                   // 3
                                 "    struct lq q;\n"                   // 4
                                 "    q.x = n; q.m = {1 2 3};\n"        // 5
                                 "    names = \"first\";\n"             // 6
                                 "    names = names $| \"second\";\n"   // 7
                                 "    retp(q.x);\n"                     // 8
                                 "endp;\n"                              // 9
                                 "names = 5;\n"                         // 10
                                 "r = body(3);\n"),                     // 11
              0)
        << errors();
    ASSERT_EQ(ide_session_step_into(s_, 1), 0);
    ASSERT_EQ(ide_session_step_into(s_, 4), 0);
    ASSERT_EQ(ide_session_current_line(s_), 8) << procedure();
    int32_t local = -1, member = -1;
    EXPECT_EQ(value("q.x", &local), 3);
    EXPECT_EQ(local, 1);
    const ValueDescriptor* m = ide_session_find_value(s_, "q.m", &local, &member, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(type_code(m), uint32_t(MAT));
    EXPECT_EQ(m->cols, 3u);
    std::vector<std::string> q = display("q");
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0], "q");
    EXPECT_EQ(q[1], "local struct lq");
    std::vector<std::string> names = display("names");
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "names[2,1]");
    EXPECT_EQ(names[1], "local[2,1] string array");
    // "second" is the widest: cells of 9 characters and one blank.
    EXPECT_EQ(names[2], "\"first\"" + std::string(2, ' ') + " ");
    EXPECT_EQ(names[3], "\"second\"" + std::string(1, ' ') + " ");
    EXPECT_EQ(value_data_size(ide_session_find_value(s_, "names", &local, &member, 0)),
              2u * 16 + 6 + 7);
    // The global of the same name, asked for alone.
    EXPECT_EQ(value("names", &local, 1), 5);
    EXPECT_EQ(local, 0);
}
