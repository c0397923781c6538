// Workspace and program handles of the embedding interface: null and wrong
// handles refused, names and serials, compiles that fail or run and are freed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "enorvik.h"
#include "runtime_env.h"

namespace {
// Filled on the thread that hears the hook. SetUp does not empty it, so a test that captures text
// must clear it again before it ends: WrongWorkspaceMagicIsRefused expects it to be empty.
thread_local std::string t_errors;
void capture(const char* text) {
    t_errors += text;
}

class Handles : public ::testing::Test {
  protected:
    // If the assertion on wh_ fails, gtest skips the test body but still calls TearDown, which
    // then frees a null handle; NullHandlesAreIgnored covers that call. The error slot is zeroed
    // last, so each test starts from 0 whatever the set-up calls left in it.
    void SetUp() override {
        rt::quiet_process();
        rt::use_config("");
        wh_ = ORVIK_NewWorkspace("one");
        ASSERT_NE(wh_, nullptr);
        set_thread_error(0);
    }
    void TearDown() override { ORVIK_FreeWorkspace(wh_); }

    // A program handle bound to wh_, as a compile would make it.
    ProgramHandle_struct* fake_program() {
        // Zeroed memory leaves cpd null and alt_executer 0: a well-formed handle with nothing
        // compiled in it. The caller ends it with ORVIK_FreeProgram while the magic is
        // PROGRAM_MAGIC.
        auto* ph = static_cast<ProgramHandle_struct*>(calloc(1, sizeof(ProgramHandle_struct)));
        auto* pi = static_cast<ProgramInfo_struct*>(calloc(1, sizeof(ProgramInfo_struct)));
        rwlock_init(&ph->lock);
        ph->magic = PROGRAM_MAGIC;
        ph->info = pi;
        pi->workspace = wh_;
        return ph;
    }

    // True when another thread can take the lock for writing, i.e. nobody holds it.
    static bool lock_free(RWLock_struct* lock) {
        bool taken = false;
        // The probe runs on its own thread so that a lock still held by the test thread counts as
        // held. It unlocks again on that same thread, leaving the lock as it found it, and the
        // join comes before taken is read.
        std::thread([&] {
            rwlock_write_lock(lock);
            taken = true;
            rwlock_unlock(lock);
        }).join();
        return taken;
    }

    WorkspaceHandle_struct* wh_ = nullptr;
};

TEST_F(Handles, NullHandlesAreIgnored) {
    ORVIK_FreeWorkspace(nullptr);
    ORVIK_FreeProgram(nullptr);
    set_program_alt_executer(nullptr);
    // SetUp left the slot at 0, so none of the three calls recorded an error.
    EXPECT_EQ(get_thread_error(), 0);
}

TEST_F(Handles, WrongWorkspaceMagicIsRefused) {
    std::string log = rt::own("magic.log");
    // Removes the log of an earlier run, so the line searched for at the end was written by this
    // one.
    unlink(log.c_str());
    set_engine_log_file(log.c_str());
    set_error_hook(capture);
    // Only the magic is spoiled; the struct and its info stay allocated, so the lock and the name
    // can still be inspected after the refused free.
    wh_->magic = 0x12345678;
    ORVIK_FreeWorkspace(wh_);
    EXPECT_EQ(get_thread_error(), 495);
    EXPECT_TRUE(lock_free(&wh_->lock));
    EXPECT_STREQ(wh_->info->name, "one"); // intact

    // Without this reset the 495 left by the refused free would satisfy the next check on its own.
    set_thread_error(0);
    EXPECT_EQ(ORVIK_CompileString(wh_, "x = 1;", 0, 0), nullptr);
    EXPECT_EQ(get_thread_error(), 495);
    EXPECT_EQ(ORVIK_CompileString(nullptr, "x = 1;", 1, 1), nullptr);
    EXPECT_EQ(ORVIK_LoadCompiledFile(wh_, "x.ovc"), nullptr);
    EXPECT_EQ(get_thread_error(), 495);
    EXPECT_EQ(ORVIK_SaveWorkspace(wh_, "x.ovc"), 495);
    EXPECT_TRUE(lock_free(&wh_->lock));

    // Running a program whose workspace is corrupt releases both locks.
    ProgramHandle_struct* ph = fake_program();
    // The program's own magic is good here, so the expected code is the workspace's 495 and not
    // the 496 of a bad program handle.
    EXPECT_EQ(ORVIK_Execute(ph), 495);
    EXPECT_EQ(ORVIK_SaveProgram(ph, "x.ovc"), 495);
    EXPECT_TRUE(lock_free(&wh_->lock));
    EXPECT_TRUE(lock_free(&ph->lock));
    // Must be restored before the test ends: with the wrong magic, TearDown's free would be
    // refused like the one above and the workspace would stay allocated.
    wh_->magic = WORKSPACE_MAGIC;
    ORVIK_FreeProgram(ph);

    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(" 0495 Workspace inactive or corrupt :\n"), std::string::npos) << text;
    EXPECT_EQ(t_errors, ""); // logged without a text: the hook gets nothing
    set_error_hook(nullptr);
    set_engine_log_file(nullptr);
}

TEST_F(Handles, WrongProgramMagicIsRefused) {
    ProgramHandle_struct* ph = fake_program();
    // The handle is marked as freed while its memory is still there. The free case runs first and
    // has to be refused, because the cases after it use the same ph.
    ph->magic = FREED_MAGIC;
    struct {
        const char* what;
        // Free and the alt executer setter give no result to compare, so their lambdas return the
        // error slot instead, and one loop can check 496 for all five.
        std::function<int()> call;
    } cases[] = {
        {"free",
         [&] {
             ORVIK_FreeProgram(ph);
             return get_thread_error();
         }},
        {"execute", [&] { return ORVIK_Execute(ph); }},
        {"profiled", [&] { return ORVIK_ExecuteProfiledTimed(ph, stdout); }},
        {"save", [&] { return ORVIK_SaveProgram(ph, "x.ovc"); }},
        {"alt executer",
         [&] {
             set_program_alt_executer(ph);
             return get_thread_error();
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_thread_error(0);
        EXPECT_EQ(c.call(), 496);
        EXPECT_EQ(get_thread_error(), 496);
        EXPECT_TRUE(lock_free(&ph->lock));
    }
    EXPECT_EQ(ph->info->alt_executer, 0);
    // With the right magic the same setter takes effect, which shows that the 0 above came from
    // the refusal. The final free needs it too.
    ph->magic = PROGRAM_MAGIC;
    set_program_alt_executer(ph);
    EXPECT_EQ(ph->info->alt_executer, 1);
    clear_program_alt_executer(ph);
    EXPECT_EQ(ph->info->alt_executer, 0);
    // This handle has no compiled program either, yet the expected code is 566 for the null
    // argument, not the 493 that a plain run of such a handle gives.
    EXPECT_EQ(ORVIK_ExecuteProfiled(ph, nullptr, 0), 566);
    ORVIK_FreeProgram(ph);
}

TEST_F(Handles, NamesAndSerials) {
    std::string long_name(2000, 'n');
    WorkspaceHandle_struct* a = ORVIK_NewWorkspace(long_name.c_str());
    WorkspaceHandle_struct* b = ORVIK_NewWorkspace("b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    char name[1024];
    // The buffer holds 1024 bytes, so of the 2000 characters 1023 come back, plus the terminating
    // null.
    EXPECT_EQ(std::string(get_workspace_name(a, name)), long_name.substr(0, 1023));
    // Holds only while no other workspace is created between a and b.
    EXPECT_EQ(b->info->serial, a->info->serial + 1);
    set_workspace_name(b, "renamed");
    EXPECT_STREQ(get_workspace_name(b, name), "renamed");
    // Two workspaces of one thread never share a spool file.
    EXPECT_STRNE(a->info->spool_file_name, b->info->spool_file_name);
    EXPECT_NE(a->info->spool_file, nullptr);
    EXPECT_NE(b->info->spool_file, nullptr);
    ORVIK_FreeWorkspace(a);
    ORVIK_FreeWorkspace(b);
}

TEST_F(Handles, FailedCompilesLeaveNothing) {
    // Every failed compile reports its error and leaves no program, no held
    // lock and no temporary file.
    struct {
        const char* what;
        std::function<ProgramHandle_struct*()> call;
        // Expected in the error slot: 511 for source that does not compile, 6 for the expression
        // of 81871 characters, 486 for a path of 1080 or a source directory of 1024 characters.
        int error;
    } cases[] = {
        {"string", [&] { return ORVIK_CompileString(wh_, "x = ;", 0, 0); }, 511},
        {"file", [&] { return ORVIK_CompileFile(wh_, "none.ov", 1, 0); }, 511},
        {"via file", [&] { return ORVIK_CompileStringViaFile(wh_, "x = 1 +", 0, 0); }, 511},
        {"expression", [&] { return ORVIK_CompileExpression(wh_, "1+", 0, 0); }, 511},
        {"expression too long",
         [&] { return ORVIK_CompileExpression(wh_, std::string(81871, '1').c_str(), 0, 0); }, 6},
        {"path too long",
         [&] { return ORVIK_CompileFile(wh_, std::string(1080, 'p').c_str(), 0, 0); }, 486},
        {"with path", [&] { return ORVIK_CompileFileWithPath(wh_, "a.ov", 0, 0, "/src"); }, 511},
        {"string with path",
         [&] { return ORVIK_CompileStringWithPath(wh_, "x = ;", 0, 0, "/src"); }, 511},
        {"source directory too long",
         [&] {
             // The source itself is valid, so the directory's length is the one reason to fail.
             return ORVIK_CompileStringWithPath(wh_, "x = 1;", 0, 0,
                                                std::string(1024, 'd').c_str());
         },
         486},
    };
    set_error_hook(capture);
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_thread_error(0);
        EXPECT_EQ(c.call(), nullptr);
        EXPECT_EQ(get_thread_error(), c.error);
    }
    set_error_hook(nullptr);
    // Drops the captured messages, since the next test on this thread would otherwise still find
    // them.
    t_errors.clear();
    // One check after the loop is enough, as a lock kept by any of the compiles would still be
    // held here.
    EXPECT_TRUE(lock_free(&wh_->lock));
    // The temporary source file of the via-file compile is gone again.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_NE(entry.path().filename().string().rfind("csaf", 0), 0u) << entry.path();

    // A handle without a compiled program runs as a failed run.
    ProgramHandle_struct* ph = fake_program();
    EXPECT_EQ(ORVIK_Execute(ph), 493);
    EXPECT_EQ(get_thread_error(), 493);
    ORVIK_FreeProgram(ph);
}

TEST_F(Handles, CompiledProgramsRunAndAreFreed) {
    // The empty program and a one-statement program, by string, via a file
    // and as an expression statement, each run to their end.
    const struct {
        const char* what;
        std::function<ProgramHandle_struct*()> call;
    } cases[] = {
        {"empty", [&] { return ORVIK_CompileEmpty(wh_, 1); }},
        {"string", [&] { return ORVIK_CompileString(wh_, "x = 1;", 0, 0); }},
        {"string with path",
         [&] { return ORVIK_CompileStringWithPath(wh_, "x = 1;", 0, 0, "/tmp/src"); }},
        {"string with no path",
         [&] { return ORVIK_CompileStringWithPath(wh_, "x = 1;", 0, 0, nullptr); }},
        {"via file", [&] { return ORVIK_CompileStringViaFile(wh_, "x = 2", 0, 0); }},
        {"expression", [&] { return ORVIK_CompileExpression(wh_, "x + 1", 0, 0); }},
    };
    // The cases share wh_ and run in table order, so x has already been assigned when the
    // expression case reads it.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_thread_error(0);
        ProgramHandle_struct* ph = c.call();
        ASSERT_NE(ph, nullptr) << get_thread_error();
        // A null cpd is what makes a handle from fake_program fail with 493.
        EXPECT_NE(ph->info->cpd, nullptr);
        // The source directory is the compile's alone.
        EXPECT_EQ(ph->info->source_dir, nullptr);
        EXPECT_EQ(ORVIK_Execute(ph), 0);
        EXPECT_EQ(get_thread_error(), 0);
        ORVIK_FreeProgram(ph);
    }
    EXPECT_TRUE(lock_free(&wh_->lock));
}
} // namespace
