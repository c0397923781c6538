// The database intrinsics in two workspaces of one process: neither sees the
// other's handles, `new` clears a workspace's connections, and freeing a
// workspace makes the library forget its owner key.
#include <gtest/gtest.h>

#include <string>

#include "../runtime/runtime_env.h"
#include "dbq.h"
#include "enorvik.h"
#include "workspace.h"

namespace {

thread_local std::string t_out;

class DbWorkspaces : public ::testing::Test {
  protected:
    void SetUp() override {
        rt::quiet_process();
        rt::use_config("");
        set_output_hook([](const char* t) { t_out += t; });
        set_error_hook([](const char*) {});
        a_ = ORVIK_NewWorkspace("a");
        b_ = ORVIK_NewWorkspace("b");
        ASSERT_NE(a_, nullptr);
        ASSERT_NE(b_, nullptr);
    }
    void TearDown() override {
        if (a_) ORVIK_FreeWorkspace(a_);
        ORVIK_FreeWorkspace(b_);
        set_output_hook(nullptr);
        set_error_hook(nullptr);
    }
    // What text prints when it runs in the workspace.
    static std::string run(WorkspaceHandle_struct* wh, const std::string& text) {
        t_out.clear();
        ProgramHandle_struct* ph = ORVIK_CompileString(wh, text.c_str(), 0, 0);
        EXPECT_NE(ph, nullptr) << text;
        if (!ph) return "";
        ORVIK_Execute(ph);
        ORVIK_FreeProgram(ph);
        return t_out;
    }
    WorkspaceHandle_struct* a_ = nullptr;
    WorkspaceHandle_struct* b_ = nullptr;
};

TEST_F(DbWorkspaces, HandlesStayInTheirWorkspace) {
    run(a_, "db = dbadddatabase(\"sqlite\"); dbsetdatabasename(db, \":memory:\");"
            "call dbopen(db); q = dbexecquery(db, \"select 1\");");
    const std::string handles = run(a_, "print db ~ q;");
    ASSERT_FALSE(handles.empty());
    double db = 0, q = 0;
    ASSERT_EQ(sscanf(handles.c_str(), "%lf %lf", &db, &q), 2);
    const std::string probe = "trap 1; print scalerr(dbisopen(" + std::to_string(int(db)) +
                              ")) ~ scalerr(dbqueryisactive(" + std::to_string(int(q)) + "));";
    EXPECT_EQ(run(b_, probe), "       697.00000        701.00000 \n");
    EXPECT_EQ(run(a_, "print dbisopen(db) ~ dbqueryisactive(q);"),
              "       1.0000000        1.0000000 \n");
    // new clears the workspace's connections and queries.
    run(a_, "new;");
    EXPECT_EQ(run(a_, probe), "       697.00000        701.00000 \n");

    // A freed workspace's owner key is forgotten with its connections.
    run(b_, "db = dbadddatabase(\"sqlite\");");
    const std::string b_db = run(b_, "print db;");
    const int64_t owner = b_->info->dbOwnerId;
    const int64_t id = int64_t(std::stod(b_db));
    EXPECT_EQ(_dbIsValid(owner, id), 1);
    ORVIK_FreeWorkspace(b_);
    b_ = ORVIK_NewWorkspace("b2");
    EXPECT_EQ(_dbIsValid(owner, id), DB_NO_CONNECTION);
    _dbFreeDBQ(owner);
}

} // namespace
