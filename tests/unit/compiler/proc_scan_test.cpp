// Calls of procedures compiled later in the same file: keyword defaults read
// from the procedure's source header at the call site.
#include <filesystem>
#include <fstream>

#include "flow.h"
#include "flow_fixture.h"
#include "strucsup.h"

namespace {

namespace fs = std::filesystem;

class ProcScan : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        ws_.autoload = 1;
    }
    std::string run_file(const std::string& text) {
        fs::path file = fs::path(ORVIK_TEST_BINARY_DIR) /
                        (std::string("proc_scan_") +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ov");
        std::ofstream(file, std::ios::binary) << text;
        captured_output().clear();
        if (compile_file(file.string()) != 0) {
            std::string out = "COMPILE ERROR";
            for (auto& e : errors()) out += " [" + e + "]";
            return out;
        }
        if (top_ > 0) StackWhack(&ws_, stack_.data(), hash_, int(top_));
        top_ = 0;
        result_ = run_program(&ph_, stack_.data(), hash_, &top_);
        return printed_words(captured_output());
    }
};

TEST_F(ProcScan, DefaultsOfALaterHeaderBindNamedAndMissingArguments) {
    struct Case {
        const char* program;
        const char* printed;
    };
    const Case cases[] = {
        // A by-reference parameter before the keyword.
        {"print f(1, k = 5); print f(1);\n"
         "proc (1) = f(&p, k = 2); retp(k); endp;\n",
         "5 2"},
        // A header whose default quotes a ';' before the header's end.
        {"t = \"a;b\";\nprint g(1, y = 2); print g(4);\n"
         "proc (1) = g(x, s = \"a;b\", y = 10); retp(x + y); endp;\n",
         "3 14"},
        // A line comment hides a header; a header of another procedure whose
        // name starts the same is passed over.
        {"print h(1);\n// proc (1) = h(x, y = 500);\n"
         "proc (1) = hh(x, y = 700); retp(y); endp;\n"
         "proc (1) = h(x, y = 8); retp(x + y); endp;\n",
         "9"},
    };
    for (const Case& c : cases) EXPECT_EQ(run_file(c.program), c.printed) << c.program;
}

TEST_F(ProcScan, HeadersThatGiveNoBindingLeaveTheCallAsWritten) {
    // A variable argument list takes no keyword binding: the named argument
    // stays an expression of its own.
    EXPECT_NE(run_file("x = 1; print v(1, x = 2);\n"
                       "proc (1) = v(...); retp(1); endp;\n"),
              "1");
    // A header longer than the line buffer is not read.
    std::string many;
    for (int i = 0; i < 700; ++i) many += "\n a" + std::to_string(i) + ",";
    EXPECT_EQ(run_file("print w(1, 2);\nproc (1) = w(" + many + "\n z = 3); retp(3); endp;\n")
                  .rfind("COMPILE ERROR", 0),
              std::string::npos);
}

TEST_F(ProcScan, AnInvalidDefaultIsReportedAtTheCall) {
    struct Case {
        const char* header;
        const char* reason;
    };
    const Case cases[] = {
        {"proc (1) = b(x, tol = ); retp(x); endp;", "empty default expression"},
        {"proc (1) = b(x, tol = 1 + 2); retp(x); endp;",
         "unexpected text after keyword default expression"},
    };
    for (const Case& c : cases) {
        std::string out = run_file(std::string("x = 0;\ny = b(1, tol = 2);\n") + c.header + "\n");
        EXPECT_NE(out.find(std::string("Invalid keyword default for 'tol': ") + c.reason),
                  std::string::npos)
            << out;
    }
}

} // namespace

namespace {

// Return types read from a procedure's source before it is compiled.
TEST(ProcReturnScan, TypesComeFromTheDeclarationOrTheReturnedVariables) {
    WorkspaceInfo ws{};
    ASSERT_EQ(struct_defs_create(&ws), 0);
    StructMemberDef member{MAT, -1, "x"};
    ASSERT_EQ(struct_def_define_quiet(struct_defs_working(&ws), "spare", 1, &member), 0);
    ASSERT_EQ(struct_def_define_quiet(struct_defs_working(&ws), "result", 1, &member), 0);
    const int result = struct_def_find(struct_defs_working(&ws), "result");
    ASSERT_GE(result, 0);
    struct Case {
        const char* source;
        std::vector<std::pair<int, int>> entries;
    };
    const Case cases[] = {
        {"proc (struct result) = f(x);\nretp(x);\nendp;\n", {{19, result}}},
        {"// proc (struct spare) = f(x);\nproc (matrix,\n  struct result) = f(x);\n",
         {{6, -1}, {19, result}}},
        {"proc (struct nothere) = f(x);\n", {{-1, -1}}},
        {"proc (struct result) = g(x);\nproc f(x);\n", {}},
        {"proc (1) = f(x);\n  struct result r;\n  r.x = x;\n  retp(r);\nendp;\n",
         {{19, result}}},
        {"proc (1) = f(x);\n  struct result r;\n  retp(r);\n  q = 1;\n  retp(q);\nendp;\n", {}},
        {"proc (1) = f(x);\n  struct result r;\n  retp(r.x);\nendp;\n", {}},
        {"proc (1) = f(x);\n  struct result r;\n  retp(r);\n", {}},
    };
    const fs::path file = fs::path(ORVIK_TEST_BINARY_DIR) / "proc_return_scan.g";
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary) << c.source;
        ReturnTypeEntry entries[64];
        int n = scan_return_types(&ws, file.c_str(), "f", entries);
        std::vector<std::pair<int, int>> got;
        for (int i = 0; i < n; ++i) got.push_back({entries[i].type, entries[i].definition});
        EXPECT_EQ(got, c.entries) << c.source;
    }
    struct_defs_destroy(&ws);
}

} // namespace
