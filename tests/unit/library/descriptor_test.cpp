// Private copies of a workspace's library descriptor and the structure lists
// made from them: a copy holds the active list, file list and both indexes,
// stays as it was while the workspace changes (also while another thread
// compiles), and can be copied back; member paths expand nested and
// library-only types; definitions parse from editor text; the argument texts
// of listed procedures come from their headers.
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "lib_descriptor.h"
#include "library_fixture.h"

namespace {

using library_test::LibraryTest;

std::vector<std::string> names_of(const LibraryIndexEntry* v, int32_t n) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < n; ++i) out.push_back(v[i].name);
    return out;
}

std::vector<std::string> list_of(char** list) {
    std::vector<std::string> out;
    for (char** p = list; p && *p; ++p) out.push_back(*p);
    string_list_free(list);
    return out;
}

// What a copy holds, for comparisons.
struct State {
    std::vector<std::string> active, files, symbols, defs;
    bool operator==(const State&) const = default;
};
State state_of(const pLibd* d) {
    State s;
    for (int32_t i = 0; i < d->active_count; ++i) s.active.push_back(d->active[i]);
    for (int32_t i = 0; i < d->file_count; ++i) s.files.push_back(d->files[i].path);
    s.symbols = names_of(d->symbols, d->symbol_count);
    s.defs = names_of(d->defs, d->def_count);
    return s;
}

class Descriptors : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        source("shapes.src",
               "struct point { scalar x; scalar y; };\n"
               "struct segment { struct point from; struct point to; string label };\n"
               "origin = 0;\n");
        write(dir_ / "shapes.lco", "shapes.src\n    struct point : definition : 1\n"
                                   "    struct segment : definition : 2\n"
                                   "    origin : matrix : 3\n");
        source("tools.src", "proc (1) = twice(x);\n    retp(2 * x);\nendp;\n"
                            "keyword kw(s);\n    print s;\nendp;\n");
        write(dir_ / "tools.lco", "tools.src\n    twice : proc : 1\n    kw : keyword : 4\n");
    }
    std::string lib(const char* name) const { return (dir_ / name).string(); }
};

TEST_F(Descriptors, ACopyStaysAsItWasAndCopiesBack) {
    run("library shapes, tools; x = 1;");
    pLibd* copy = lib_descriptor_snapshot(ws());
    ASSERT_NE(copy, nullptr);
    const State before = state_of(copy);
    EXPECT_EQ(before.active, (std::vector<std::string>{lib("shapes.lco"), lib("tools.lco")}));
    EXPECT_EQ(before.files, (std::vector<std::string>{src("shapes.src"), src("tools.src")}));
    EXPECT_EQ(before.symbols, (std::vector<std::string>{"kw", "origin", "twice"}));
    EXPECT_EQ(before.defs, (std::vector<std::string>{"point", "segment"}));
    // Freeing the program dropped the workspace's index, not its list.
    EXPECT_EQ(state_of(ws()->libraries).active, before.active);

    run("library tools; x = 2;");
    EXPECT_EQ(state_of(ws()->libraries).active, std::vector<std::string>{lib("tools.lco")});
    EXPECT_EQ(state_of(copy), before);

    // Copied back, the workspace holds the list and index of the copy, and a
    // copy taken from it holds them again.
    EXPECT_EQ(lib_descriptor_copy_to_workspace(ws(), copy), 0);
    EXPECT_EQ(state_of(ws()->libraries), before);
    lib_descriptor_free(copy);
    pLibd* again = lib_descriptor_create();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(lib_descriptor_copy_from_workspace(again, ws()), 0);
    EXPECT_EQ(state_of(again), before);
    lib_descriptor_clear(again);
    EXPECT_EQ(state_of(again), State{});
    lib_descriptor_free(again);
    // The workspace's list outlives the copy it came from.
    EXPECT_EQ(run("print twice(3);"), "       6.0000000 \n") << library_test::errors();
}

TEST_F(Descriptors, ASnapshotWithoutActiveLibrariesLoadsTheDefaultList) {
    write(dir_ / "user.lco", "tools.src\n    twice : proc : 1\n");
    ws()->user_lib = 1;
    pLibd* copy = lib_descriptor_snapshot(ws());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(state_of(copy).active, std::vector<std::string>{lib("user.lco")});
    EXPECT_EQ(state_of(copy).symbols, std::vector<std::string>{"twice"});
    // The workspace itself is left alone.
    EXPECT_TRUE(!ws()->libraries || ws()->libraries->active_count == 0);
    lib_descriptor_free(copy);
}

TEST_F(Descriptors, ASnapshotIsWholeWhileAnotherThreadCompiles) {
    run("library shapes; x = 1;");
    pLibd* first = lib_descriptor_snapshot(ws());
    ASSERT_NE(first, nullptr);
    const State shapes = state_of(first);
    run("library tools; x = 1;");
    pLibd* second = lib_descriptor_snapshot(ws());
    ASSERT_NE(second, nullptr);
    const State tools = state_of(second);
    lib_descriptor_free(second);
    ASSERT_NE(shapes, tools);

    std::atomic<bool> done{false};
    std::thread compiler([&] {
        for (int i = 0; i < 150; ++i) {
            ProgramHandle_struct* ph = ORVIK_CompileString(
                wh_, i % 2 ? "library tools; x = 1;" : "library shapes; x = 1;", 0, 0);
            if (ph) ORVIK_FreeProgram(ph);
        }
        done = true;
    });
    int taken = 0, mixed = 0;
    while (!done || taken == 0) {
        pLibd* copy = lib_descriptor_snapshot(ws());
        if (!copy) break;
        const State s = state_of(copy);
        lib_descriptor_free(copy);
        // One list with its own index, never a mixture.
        if (s != shapes && s != tools) ++mixed;
        ++taken;
    }
    compiler.join();
    EXPECT_EQ(mixed, 0) << "of " << taken;
    EXPECT_GT(taken, 0);
    // The first copy never saw any of it.
    EXPECT_EQ(state_of(first), shapes);
    lib_descriptor_free(first);
}

TEST_F(Descriptors, MemberPathsExpandNestedAndLibraryTypes) {
    run("library shapes; struct B { string s; }; struct A { matrix x; struct B b; }; z = 1;");
    StructDefListRecord* record = struct_def_list_create(ws());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(list_of(struct_def_member_names(record, "A")),
              (std::vector<std::string>{".x", ".b", ".b.s"}));
    EXPECT_EQ(list_of(struct_def_member_names(record, "*A")),
              (std::vector<std::string>{"->x", "->b", "->b.s"}));
    // A type the workspace never used comes from the library's source file.
    EXPECT_EQ(list_of(struct_def_member_names(record, "segment")),
              (std::vector<std::string>{".from", ".from.x", ".from.y", ".to", ".to.x", ".to.y",
                                        ".label"}));
    EXPECT_EQ(struct_def_member_names(record, "nosuch"), nullptr);
    EXPECT_EQ(struct_def_member_names(record, ""), nullptr);
    // Loading into the record leaves the workspace's definitions alone.
    EXPECT_LT(struct_def_find(struct_defs_working(ws()), "segment"), 0);
    EXPECT_EQ(struct_def_list_record_free(record), 0);
}

TEST_F(Descriptors, DefinitionsFromEditorText) {
    StructDefListRecord* record = struct_def_list_create(ws());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->defs.count, 0);
    const struct {
        const char* name;
        const char* text;
        int result;
    } cases[] = {
        {"C", "struct C { matrix m; struct D inner }", 3}, // D is defined nowhere
        {"C", "struct c { matrix m; string s }", 0},
        {"C", "struct C { matrix m; string s; }", 2},
        {"E", "struct C { matrix m; }", 1},
        {"E", "struct E { matrix m;", 1},
        {"E", "struct E { real r; }", 3},
        {"", "struct E { matrix m; }", 1},
        {"E", "", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(struct_def_parse_text(record, c.name, c.text), c.result) << c.text;
    EXPECT_EQ(record->defs.count, 1);
    EXPECT_EQ(list_of(struct_def_member_names(record, "C")),
              (std::vector<std::string>{".m", ".s"}));
    EXPECT_TRUE(library_test::errors().empty()) << library_test::errors();

    EXPECT_EQ(lib_descriptor_apply_library_text(record, "print x;"), 1);
    EXPECT_EQ(lib_descriptor_apply_library_text(record, "LIBRARY tools;"), 0);
    EXPECT_EQ(state_of(&record->libraries).symbols, (std::vector<std::string>{"kw", "twice"}));
    EXPECT_EQ(struct_def_list_record_free(record), 0);
}

TEST(ProcArguments, HeadersFoundInAnyOrderOutsideComments) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(ORVIK_TEST_BINARY_DIR) / "proc_arguments";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The file starts with a byte-order mark; headers in comments come
    // before the real ones, and the index (sorted by name) lists the file's
    // procedures in another order than the file has them.
    std::ofstream(dir / "a.src") << "\xEF\xBB\xBFproc (1) = first(a, b);\n  retp(a);\nendp;\n"
                                 << "@ proc second(wrong);\n@\n// proc second(wrong2);\n"
                                 << "proc (2) = fit(y, x,\n\t  &f);\nendp;\n"
                                 << "Proc second(\"a)b\",  (c + d) * 2);\nendp;\n"
                                 << "fn sq(x) = x * x;\n"
                                 << "proc (1) = struct point *mk(p, q);\nendp;\n";
    std::ofstream(dir / "args.lco") << (dir / "a.src").string() << "\n"
                                    << "    first : proc\n    fit : proc\n    gone : proc\n"
                                    << "    mk : proc\n    second : proc\n    sq : fn\n"
                                    << "    data : matrix\n"
                                    << (dir / "absent.src").string() << "\n    ghost : proc\n";
    pLibd* d = lib_descriptor_create();
    ASSERT_NE(d, nullptr);
    std::string names = (dir / "args.lco").string();
    char* cursor = names.data();
    ASSERT_EQ(set_active_libraries(nullptr, dir.c_str(), 0, 0, 0, nullptr, 0, d, &cursor), 0);
    ASSERT_EQ(d->symbol_count, 8);
    char** texts = proc_argument_texts(d);
    ASSERT_NE(texts, nullptr);
    std::map<std::string, std::string> found;
    for (int32_t i = 0; i < d->symbol_count; ++i)
        found[d->symbols[i].name] = texts[i] ? texts[i] : "(null)";
    string_array_free(texts, d->symbol_count);
    lib_descriptor_free(d);
    EXPECT_EQ(found, (std::map<std::string, std::string>{{"data", "(null)"},
                                                         {"first", "a, b"},
                                                         {"fit", "y, x, &f"},
                                                         {"ghost", "(null)"},
                                                         {"gone", "(null)"},
                                                         {"mk", "p, q"},
                                                         {"second", "\"a)b\", (c + d) * 2"},
                                                         {"sq", "x"}}));
}

} // namespace
