// Autoloading: the procedure headers pre-scanned from a source file, the
// undefined-reference text and its resolver, and compilations that load the
// procedures they call from source files on the source path.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "flow_fixture.h"
#include "compiler/sgcompil_auto.h"

namespace {

namespace fs = std::filesystem;

// A name as the global table takes it: 32 bytes, zero-padded.
const char* name_key(const char* name) {
    static char key[33];
    std::memset(key, 0, sizeof key);
    std::snprintf(key, sizeof key, "%s", name);
    return key;
}

void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ProcedurePrescan, RecordsHeadersWithTheirTwoMarks) {
    fs::path file = fs::path(ORVIK_TEST_BINARY_DIR) / "prescan" / "headers.g";
    write_file(file, "\xEF\xBB\xBF"
                     "proc (1) = Foo(a, b);\n"
                     "  PROC (struct r, 1) = bar(x);\n"
                     "proc baz(a, b = 2);\n"
                     "proc cmp(a, b == 2, c <= 3, d != 1);\n"
                     "procedure notone(x);\n"
                     "proc_x = 3;\n"
                     "/* proc (1) = incomment(x);\n"
                     "   still inside */\n"
                     "// proc (1) = inline(x);\n"
                     "s = \"a string that runs\n"
                     "proc (1) = instring(x); on\";\n"
                     "proc (1) = split(a,\n"
                     "                 b = 5);\n"
                     "proc (1) = twice(x);\n"
                     "proc (struct t) = twice(x, y = 1);\n"
                     "proc (1) norets(x);\n");
    ProcDeclarationList list{};
    prescan_procedures(file.c_str(), &list);
    struct Case {
        const char* name;
        bool found;
        uint32_t assignment, returns_struct;
    };
    const Case cases[] = {
        {"foo", true, 0, 0},        {"BAR", true, 0, 1},     {"baz", true, 1, 0},
        {"cmp", true, 0, 0},        {"notone", false, 0, 0}, {"proc_x", false, 0, 0},
        {"incomment", false, 0, 0}, {"inline", false, 0, 0}, {"instring", false, 0, 0},
        {"split", true, 1, 0},      {"twice", true, 1, 1},   {"norets", false, 0, 0},
    };
    for (const Case& c : cases) {
        const ProcDeclaration* d = find_proc_declaration(&list, c.name);
        ASSERT_EQ(d != nullptr, c.found) << c.name;
        if (!d) continue;
        EXPECT_EQ(d->assignment, c.assignment) << c.name;
        EXPECT_EQ(d->returns_struct, c.returns_struct) << c.name;
    }
    std::free(list.entries);
    // Compiled programs are not scanned, nor files that do not open.
    ProcDeclarationList none{};
    fs::path compiled = file.parent_path() / "prog.OCG";
    write_file(compiled, "proc (1) = f(x);\n");
    prescan_procedures(compiled.c_str(), &none);
    prescan_procedures((file.parent_path() / "missing.g").c_str(), &none);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(find_proc_declaration(nullptr, "foo"), nullptr);
}

class Autoload : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        // Each test has a folder of its own: the tests may run at the same time.
        src_ = fs::path(ORVIK_TEST_BINARY_DIR) /
               (std::string("autoload_src_") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(src_);
        write_file(src_ / "twice.g", "proc (1) = twice(x);\n    retp(helper(x) * 2);\nendp;\n");
        write_file(src_ / "helper.g", "proc (1) = helper(x);\n    retp(x + 1);\nendp;\n");
        write_file(src_ / "empty.g", "proc (1) = other(x);\n    retp(x);\nendp;\n");
        ws_.src_path = strdup(src_.c_str());
        ws_.autoload = 1;
    }
    void TearDown() override {
        std::free(ws_.src_path);
        ws_.src_path = nullptr;
        FlowTest::TearDown();
    }
    // The "Undefined symbol:" reports: name, file and line of each.
    std::vector<std::string> undefined_reports() const {
        std::vector<std::string> out;
        for (auto& m : captured_messages())
            if (m.number == 25)
                out.push_back(m.text + " " + m.name + " " + m.file + ":" + std::to_string(m.line));
        return out;
    }
    fs::path src_;
};

TEST_F(Autoload, CallsAreCompiledFromTheFilesNamedAfterThem) {
    // twice.g calls helper, which helper.g defines.
    EXPECT_EQ(printed_words(run_text("print twice(3); print twice(10);")), "8 22");
    // A procedure defined after its call in the same text is no file request.
    EXPECT_EQ(printed_words(run_text("print later(5); proc (1) = later(n); retp(n*10); endp;")),
              "50");
}

TEST_F(Autoload, NamesNoFileDefinesAreReportedWhereTheyWereUsed) {
    fs::path main = src_ / "main" / "prog.ov";
    write_file(main, "x = 1;\ny = empty(x) + nowhere(2);\nz = nowhere(3);\n");
    EXPECT_NE(compile_file(main.string()), 0);
    EXPECT_EQ(cp_.program_size, 0u);
    const std::string at = fs::weakly_canonical(main).string();
    // empty.g opens but defines another procedure; no nowhere.g exists. Each
    // name is reported once, at the line that used it first.
    EXPECT_EQ(undefined_reports(),
              (std::vector<std::string>{"Undefined symbol: empty " + at + ":2",
                                        "Undefined symbol: nowhere " + at + ":2"}));
    EXPECT_EQ(errors().size(), 2u);
}

TEST_F(Autoload, WithoutAutoloadAnUndefinedNameIsAnErrorAtOnce) {
    ws_.autoload = 0;
    EXPECT_EQ(run_text("print twice(3);"), "COMPILE ERROR [25 Undefined symbol]");
    // Autoloading without autodelete loads only what a library index lists.
    ws_.autoload = 2;
    EXPECT_EQ(run_text("print twice(3);"), "COMPILE ERROR [25 Undefined symbol]");
}

TEST_F(Autoload, TheResolverTakesEachRequestOnceAndKeepsFailuresForTheReport) {
    cpd_release(&cp_);
    cp_.ws = &ws_;
    cp_.undeftab = static_cast<char*>(std::calloc(1, 16));
    cp_.undef_capacity = 16;
    define_global("foo", PROC);
    define_global("bar", PROC);
    define_global("defined", MAT);
    GlobalSymbolRecord* rec =
        global_symbol_record(&ws_, global_symbol_lookup(&ws_, name_key("defined"), 0));
    double one = 1;
    rec->value.data = &one; // counts as defined; never freed through the record
    // The text grows past its first capacity.
    ASSERT_EQ(add_undefined_symbol(&cp_, "foo", 0, 0), 0);
    ASSERT_EQ(add_undefined_symbol(&cp_, "FOO", 0, 0), 0);
    ASSERT_EQ(add_undefined_symbol(&cp_, "defined", 0, 0), 0);
    ASSERT_EQ(add_library_file_request(&cp_, "lib.g"), 0);
    ASSERT_EQ(add_unresolved_symbol(&cp_, "bar", "x.ov(7)"), 0);
    ASSERT_GT(cp_.undef_capacity, 16);
    char request[256];
    ASSERT_EQ(resolve_next_undefined(nullptr, &cp_, request, sizeof request, 0, 0), 1);
    EXPECT_STREQ(request, "foo|(0)");
    // The library file comes next; the failed requests remain.
    ASSERT_EQ(resolve_next_undefined(nullptr, &cp_, request, sizeof request, 0, 0), 1);
    EXPECT_STREQ(request, "lib.g");
    captured_messages().clear();
    EXPECT_EQ(resolve_next_undefined(nullptr, &cp_, request, sizeof request, 0, 0), 0);
    // The repeated foo was kept for the report when foo was requested.
    EXPECT_EQ(undefined_reports(), (std::vector<std::string>{"Undefined symbol: bar x.ov:7",
                                                             "Undefined symbol: FOO :0"}));
    EXPECT_STREQ(cp_.undeftab, "");
    rec->value.data = nullptr;
    std::free(cp_.undeftab);
    cp_.undeftab = nullptr;
}

TEST_F(Autoload, TheGlobalScanQueuesTheUndefinedProceduresOfEarlierCompiles) {
    cpd_release(&cp_);
    cp_.ws = &ws_;
    cp_.undeftab = static_cast<char*>(std::calloc(1, 1024));
    cp_.undef_capacity = 1024;
    define_global("alpha", PROC);
    define_global("beta", MAT);
    EXPECT_EQ(scan_undefined_globals(&cp_, 0), 1);
    EXPECT_EQ(scan_undefined_globals(&cp_, 1), 1);
    EXPECT_STREQ(cp_.undeftab, "alpha|(0)?");
    // Without autodelete only referenced procedures count; mode 4 clears the marks.
    ws_.autoload = 2;
    cp_.undeftab[0] = 0;
    EXPECT_EQ(scan_undefined_globals(&cp_, 4), 0);
    EXPECT_EQ(scan_undefined_globals(&cp_, 0), 0);
    EXPECT_EQ(scan_undefined_globals(&cp_, 8), 1);
    EXPECT_STREQ(cp_.undeftab, "alpha|(0)?");
    std::free(cp_.undeftab);
    cp_.undeftab = nullptr;
}

} // namespace
