// Argument errors of the database intrinsics: each stops the run with its
// engine error before the library is asked anything, whatever the trapping
// (a wrong argument count posts its message, number 0, first).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../runtime/runtime_env.h"
#include "enorvik.h"
#include "errors.h"

namespace {

// The hook's lambda captures nothing, so it reaches its list through this variable; each thread
// has its own.
thread_local std::vector<int> t_numbers;

class DbArguments : public ::testing::Test {
  protected:
    void SetUp() override {
        rt::quiet_process();
        rt::use_config("");
        set_output_hook([](const char*) {});
        set_error_hook([](const char*) {});
        // Numbers are kept in the order they are posted, which the expected lists rely on.
        set_fmt_error_hook([](const formatted_error* r) { t_numbers.push_back(r->number); });
        wh_ = ORVIK_NewWorkspace("args");
        ASSERT_NE(wh_, nullptr);
    }
    void TearDown() override {
        ORVIK_FreeWorkspace(wh_);
        // The hooks stay in place until the workspace is freed, then are taken out so that they do
        // not outlast the test.
        set_output_hook(nullptr);
        set_error_hook(nullptr);
        set_fmt_error_hook(nullptr);
    }
    // The error numbers that running text posts.
    std::vector<int> errors_of(const std::string& text) {
        // Cleared before compiling, so an error posted by the compiler would count as well.
        t_numbers.clear();
        ProgramHandle_struct* ph = ORVIK_CompileString(wh_, text.c_str(), 0, 0);
        // The wrong arguments must get through compilation, because the errors under test belong
        // to the run.
        EXPECT_NE(ph, nullptr) << text;
        if (ph) {
            ORVIK_Execute(ph);
            ORVIK_FreeProgram(ph);
        }
        return t_numbers;
    }
    WorkspaceHandle_struct* wh_ = nullptr;
};

TEST_F(DbArguments, WrongArgumentsStopTheRun) {
    // No program here opens a connection, so the handle 1 names nothing; the listed number appears
    // only if the argument's type is checked before the handle is looked up. dbexecquery(1) shows
    // the order for a wrong count: 0, then 105.
    const struct {
        const char* call;
        std::vector<int> errors;
    } cases[] = {
        {"x = dbisopen(\"1\");", {71}},
        {"x = dbisopen(1 ~ 2);", {71}},
        {"x = dbadddatabase(1);", {644}},
        {"x = dbisdriveravailable(1);", {644}},
        {"x = dbopen(1, 2);", {643}},
        {"x = dbopen(1, \"u\", 3);", {642}},
        {"x = dbexecquery(1);", {0, 105}},
        {"x = dbcreatequery(1, 2);", {643}},
        {"x = dbcreatequery(1, \"a\" $| \"b\");", {446}},
        {"x = dbexecqueries(1, \"a\" $~ \"b\");", {167}},
        {"x = dbexecquery(1, \"a\", 3);", {642}},
        {"x = dbqueryfetchallm(1, 5);", {643}},
        {"dbsetport(1, \"x\");", {643}},
        {"x = dbqueryseek(1, \"x\");", {643}},
        {"x = dbqueryseek(1, 1, \"x\");", {642}},
        {"dbquerybindvalue(1, 1, 5);", {71}},
        {"x = dbgettableheaders(1, 5);", {643}},
        {"x = dbquerygetfield(1, 1 ~ 2);", {643}},
    };
    for (const auto& k : cases) {
        // Both trap settings must give the same list, so each call runs twice.
        for (const char* trap : {"trap 0; ", "trap 1; "}) {
            const std::string program = std::string(trap) + k.call;
            SCOPED_TRACE(program);
            EXPECT_EQ(errors_of(program), k.errors);
        }
    }
}

} // namespace
