// The active library list (its order, names, paths and missing libraries),
// the library and use statements, the compiler's library fallback, the
// used-files list and the searches along path lists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler_fixture.h"
#include "compiler/sgcompil_auto.h"
#include "library.h"
#include "strucsup.h"

namespace fs = std::filesystem;

namespace {

class LibraryListTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        set_output_hook([](const char* text) { printed() += text; });
        printed().clear();
        // ctest runs the tests of a suite side by side: each has its own folder.
        dir_ = fs::path(ORVIK_TEST_BINARY_DIR) / "library_list" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "extra");
        for (const char* name : {"user.lco", "orvik.lco", "a.lco", "b.lco", "c.txt.lco"})
            write(name, "f.g\n    " + std::string(name).substr(0, 1) + "_sym\n");
        write("extra/e.lco", "e.g\n    e_sym\n");
        std::snprintf(ws_.lib_path, sizeof ws_.lib_path, "%s", dir_.c_str());
        extra_ = (dir_ / "extra").string();
        ws_.extra_lib_path_effective = extra_.data();
        ws_.user_lib = ws_.orvik_lib = 1;
        d_ = workspace_libraries(&ws_);
        ASSERT_NE(d_, nullptr);
    }
    void TearDown() override {
        ws_.extra_lib_path_effective = nullptr;
        workspace_libraries_free(&ws_);
        CompilerTest::TearDown();
    }
    static std::string& printed() {
        static std::string text;
        return text;
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
    }
    std::string in_dir(const char* name) const { return (dir_ / name).string(); }
    // The active list after set_active_libraries with names.
    std::vector<std::string> list_after(const char* names, int user = 1, int standard = 1) {
        std::string text = names;
        char* cursor = text.data();
        set_active_libraries(extra_.c_str(), ws_.lib_path, user, standard, 0, nullptr, 0, d_,
                             &cursor);
        return active();
    }
    std::vector<std::string> active() const {
        std::vector<std::string> out;
        for (int i = 0; i < d_->active_count; ++i) out.push_back(d_->active[i]);
        return out;
    }

    fs::path dir_;
    std::string extra_;
    pLibd* d_ = nullptr;
};

TEST_F(LibraryListTest, OrderOfTheList) {
    const std::string user = in_dir("user.lco"), standard = in_dir("orvik.lco");
    const std::string a = in_dir("a.lco"), b = in_dir("b.lco");
    EXPECT_EQ(list_after("a, b"), (std::vector<std::string>{user, a, b, standard}));
    // Naming the user library moves it to its place among the names.
    EXPECT_EQ(list_after("a user b"), (std::vector<std::string>{a, user, b, standard}));
    // Names already in the list are not added again.
    EXPECT_EQ(list_after("b,b,a,orvik"), (std::vector<std::string>{user, b, a, standard}));
    EXPECT_EQ(list_after("a", 0, 0), (std::vector<std::string>{a}));
    EXPECT_EQ(list_after("", 1, 0), (std::vector<std::string>{user}));
    // The extra library path is searched before the library directory.
    EXPECT_EQ(list_after("e", 0, 0), (std::vector<std::string>{in_dir("extra/e.lco")}));
    // Missing libraries are left out silently here.
    EXPECT_EQ(list_after("nosuch, a", 0, 0), (std::vector<std::string>{a}));
    // The index follows the list.
    LibraryIndexEntry key{};
    std::snprintf(key.name, sizeof key.name, "a_sym");
    EXPECT_NE(library_index_symbol(0, d_, &key, 0), nullptr);
    std::snprintf(key.name, sizeof key.name, "u_sym");
    EXPECT_EQ(library_index_symbol(0, d_, &key, 0), nullptr);
}

TEST_F(LibraryListTest, NamesAndExtensions) {
    EXPECT_EQ(list_after("A.LCO", 0, 0), (std::vector<std::string>{}));
    write("A.LCO", "f.g\n    x\n");
    EXPECT_EQ(list_after("A.LCO", 0, 0), (std::vector<std::string>{in_dir("A.LCO")}));
    // Another extension stays and gets ".lco" behind it.
    EXPECT_EQ(list_after("c.txt", 0, 0), (std::vector<std::string>{in_dir("c.txt.lco")}));
    // A name with "/" is a path and is not searched: relative to the current
    // directory, where there is no a.lco.
    EXPECT_EQ(list_after("./a", 0, 0), (std::vector<std::string>{}));
    EXPECT_EQ(list_after(in_dir("a").c_str(), 0, 0), (std::vector<std::string>{in_dir("a.lco")}));
}

TEST_F(LibraryListTest, LibraryStatementReportsMissingLibraries) {
    EXPECT_NE(compile_text("library nosuch, a;"), 0);
    EXPECT_EQ(errors(), (std::vector<std::string>{"290 Library not found"}));
    EXPECT_EQ(captured_messages()[0].name, "nosuch");
    EXPECT_EQ(active(),
              (std::vector<std::string>{in_dir("user.lco"), in_dir("a.lco"), in_dir("orvik.lco")}));
    // The list stays with the workspace and is the next compilation's.
    EXPECT_EQ(compile_text("x = 1;"), 0);
    EXPECT_EQ(d_->active_count, 3);
    // A quoted name may hold a blank.
    write("with blank.lco", "f.g\n    w\n");
    EXPECT_EQ(compile_text("library \"with blank\";"), 0);
    EXPECT_EQ(active()[1], in_dir("with blank.lco"));
}

TEST_F(LibraryListTest, LibraryStatementShowsTheList) {
    ws_.user_lib = ws_.orvik_lib = 0;
    ws_.extra_lib_path_effective = nullptr;
    EXPECT_EQ(compile_text("library;"), 0);
    EXPECT_EQ(printed(), "Library path: " + dir_.string() + "\n\n");
    printed().clear();
    ws_.user_lib = ws_.orvik_lib = 1;
    ws_.extra_lib_path_effective = extra_.data();
    // An empty list is first set to the default one.
    d_->active_count = 0;
    EXPECT_EQ(compile_text("library;"), 0);
    EXPECT_EQ(printed(), "Library path: " + extra_ + "\n              " + dir_.string() +
                             "\n\nLibraries:    " + in_dir("user.lco") + "\n              " +
                             in_dir("orvik.lco") + "\n\n");
}

TEST_F(LibraryListTest, LibraryStatementInReadonlyCompilation) {
    cpd_release(&cp_);
    cp_.ws = &ws_;
    int interrupted = 0;
    EXPECT_NE(compile_program(&cp_, 1, "library a;", nullptr, 1, 0, &interrupted), 0);
    EXPECT_EQ(errors(),
              (std::vector<std::string>{"501 LIBRARY statement illegal in readonly compile"}));
}

TEST_F(LibraryListTest, LibraryInitialisationFileIsIncluded) {
    write("a_init.src", "initialised = 42;\n");
    EXPECT_EQ(compile_text("library a; y = initialised;"), 0) << errors().size();
    EXPECT_EQ(errors(), (std::vector<std::string>{}));
}

TEST_F(LibraryListTest, UseStatement) {
    EXPECT_NE(compile_text("x = 1; use prog;"), 0);
    EXPECT_EQ(errors(), (std::vector<std::string>{"21 USE must be at the beginning of a program"}));
    EXPECT_NE(compile_text("use prog;"), 0);
    ASSERT_EQ(errors(), (std::vector<std::string>{"14 File not found"}));
    EXPECT_EQ(captured_messages()[0].name, "prog.ocg");
    EXPECT_NE(compile_text("use prog.OCG;"), 0);
    EXPECT_EQ(captured_messages()[0].name, "prog.OCG");
    EXPECT_NE(compile_text("use;"), 0);
    EXPECT_EQ(errors(), (std::vector<std::string>{"8 Syntax error"}));
}

TEST_F(LibraryListTest, FallbackGivesListedKinds) {
    write("kinds.lco", "lib_kinds.g\n    lm : matrix : 2\n    lp : proc : 3 : keywords\n"
                       "    ls : struct point : 4\n    lq : struct nodef * : 5\n    bare\n");
    std::string text = "kinds";
    char* cursor = text.data();
    set_active_libraries(nullptr, ws_.lib_path, 0, 0, 0, nullptr, 0, d_, &cursor);
    ASSERT_EQ(d_->active_count, 1);
    ASSERT_EQ(struct_defs_create(&ws_), 0);
    StructMemberDef member{};
    member.type = MAT;
    std::snprintf(member.name, sizeof member.name, "x");
    ASSERT_EQ(struct_def_define_quiet(struct_defs_working(&ws_), "point", 1, &member), 0);
    cp_.ws = &ws_;
    cp_.undeftab = static_cast<char*>(std::calloc(1, 1024));
    cp_.undef_capacity = 1024;
    struct Case {
        const char* name;
        int result;
        int kind;
    };
    for (const Case& c : {Case{"lm", 1, MAT}, Case{"lp", 1, PROC}, Case{"bare", 1, PROC},
                          Case{"ls", 1, GSTRUCT}, Case{"lq", -1, 0}, Case{"unlisted", 0, 0}}) {
        char name[33] = {};
        std::snprintf(name, sizeof name, "%s", c.name);
        int64_t off = global_symbol_lookup(&ws_, name, 1);
        GlobalSymbolRecord* rec = global_symbol_record(&ws_, off);
        EXPECT_EQ(library_fallback_symbol(&cp_, rec, c.name, 0, 0), c.result) << c.name;
        if (c.result == 1) {
            EXPECT_EQ(rec->kind, c.kind) << c.name;
        }
        if (c.kind == GSTRUCT) {
            EXPECT_EQ(rec->value.inl.st.def_id,
                      uint32_t(struct_def_find(struct_defs_working(&ws_), "point")));
        }
    }
    int64_t off = global_symbol_lookup(&ws_, const_cast<char*>("lp"), 0);
    EXPECT_TRUE(global_symbol_record(&ws_, off)->value.type & PROC_KEYWORD_MARK);
    // Each listed name asks for its defining file.
    EXPECT_NE(std::strstr(cp_.undeftab, "#lib_kinds.g|lm|"), nullptr) << cp_.undeftab;
    EXPECT_NE(std::strstr(cp_.undeftab, "#lib_kinds.g|bare|"), nullptr) << cp_.undeftab;
    EXPECT_EQ(std::strstr(cp_.undeftab, "unlisted"), nullptr) << cp_.undeftab;
    EXPECT_EQ(captured_messages().back().number, 507);
    struct_defs_destroy(&ws_);
}

TEST_F(LibraryListTest, UsedFilesListQueuesChangedLibraryFiles) {
    ws_.make = 1;
    std::snprintf(ws_.used_files_list, sizeof ws_.used_files_list, "%s",
                  in_dir("used.list").c_str());
    std::ofstream(dir_ / "old.g") << "x = 1;\n";
    std::ofstream(dir_ / "used.list") << "2000000000\n"
                                      << in_dir("old.g") << "\n"
                                      << in_dir("missing.g") << "\n";
    cp_.ws = &ws_;
    cp_.undeftab = static_cast<char*>(std::calloc(1, 1024));
    cp_.undef_capacity = 1024;
    used_files_list_check(&cp_);
    EXPECT_STREQ(cp_.undeftab, "");
    std::ofstream(dir_ / "used.list") << "1000\n" << in_dir("old.g") << "\n";
    used_files_list_check(&cp_);
    EXPECT_EQ(std::string(cp_.undeftab), "@" + in_dir("old.g") + "?");
    // The list written holds the time and the files taken from.
    write("uses.lco", in_dir("old.g") + "\n    old_sym\n");
    std::string text = "uses";
    char* cursor = text.data();
    set_active_libraries(nullptr, ws_.lib_path, 0, 0, 0, nullptr, 0, d_, &cursor);
    cp_.library_usage = 1;
    char file[1024];
    EXPECT_EQ(library_symbol_file(&cp_, "old_sym", file, nullptr), 1);
    used_files_list_write(&ws_);
    std::ifstream in(dir_ / "used.list");
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_GT(std::stoll(first), 1000000000LL);
    EXPECT_EQ(second, in_dir("old.g"));
    // Without the make setting the list is neither read nor written.
    ws_.make = 0;
    fs::remove(dir_ / "used.list");
    used_files_list_write(&ws_);
    EXPECT_FALSE(fs::exists(dir_ / "used.list"));
    std::ofstream(dir_ / "used.list") << "1000\n" << in_dir("old.g") << "\n";
    cp_.undeftab[0] = 0;
    used_files_list_check(&cp_);
    EXPECT_STREQ(cp_.undeftab, "");
}

TEST_F(LibraryListTest, PathSearches) {
    fs::create_directories(dir_ / "p1");
    fs::create_directories(dir_ / "p2");
    fs::create_directories(dir_ / "p1" / "lib_cwd_target.g"); // a directory is no match
    std::ofstream(dir_ / "p2" / "lib_cwd_target.g") << "\n";
    std::string list = (dir_ / "p1").string() + ";;" + (dir_ / "p2").string() + ";";
    char name[1024] = "sub/lib_cwd_target.g";
    EXPECT_GT(find_file_on_path(list.c_str(), name), 0);
    EXPECT_EQ(std::string(name), (dir_ / "p2" / "lib_cwd_target.g").string());
    std::snprintf(name, sizeof name, "absent.g");
    EXPECT_EQ(find_file_on_path(list.c_str(), name), 0);
    EXPECT_STREQ(name, "absent.g");
    // The name as given comes first, relative to the current directory, and
    // the path returned is absolute.
    char cwd[1024];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::ofstream("lib_cwd_target.g") << "\n";
    std::snprintf(name, sizeof name, "lib_cwd_target.g");
    EXPECT_GT(find_file_on_path(list.c_str(), name), 0);
    EXPECT_EQ(std::string(name), std::string(cwd) + "/lib_cwd_target.g");
    // The source-path search takes only the base name along the list.
    std::snprintf(name, sizeof name, "lib_cwd_target.g");
    EXPECT_GT(find_file_in_path_list(list.c_str(), name), 0);
    EXPECT_EQ(std::string(name), (dir_ / "p2" / "lib_cwd_target.g").string());
    std::remove("lib_cwd_target.g");
    EXPECT_EQ(find_file_in_path_list(nullptr, name), 0);
}

} // namespace

namespace {

class SourcePathTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        root_ = fs::path(ORVIK_TEST_BINARY_DIR) / "source_paths" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root_);
        for (const char* d : {"pkg/alpha/src", "pkg/beta/src", "pkg/beta/doc", "plain"})
            fs::create_directories(root_ / d);
        std::ofstream(root_ / "pkg" / "gamma") << "a file, not a directory\n";
        std::snprintf(ws_.engine_dir, sizeof ws_.engine_dir, "%s/", root_.c_str());
    }
    void TearDown() override {
        std::free(ws_.src_path);
        std::free(ws_.src_path_effective);
        std::free(ws_.includedir_paths);
        ws_.src_path = ws_.src_path_effective = ws_.includedir_paths = nullptr;
        CompilerTest::TearDown();
    }
    std::string at(const char* d) const { return (root_ / d).string(); }
    fs::path root_;
};

TEST_F(SourcePathTest, WildcardElementsExpandToDirectories) {
    ws_.src_path = strdup("plain;pkg/*/src;nothing*here;pkg/*");
    ASSERT_EQ(rebuild_source_path(&ws_), 0);
    std::string effective = ws_.src_path_effective;
    // Relative elements are taken against the home directory; a pattern that
    // matches nothing vanishes; files never match.
    EXPECT_EQ(effective.find(at("plain") + ";"), 0u) << effective;
    for (const char* d : {"pkg/alpha/src", "pkg/beta/src", "pkg/alpha", "pkg/beta"})
        EXPECT_NE(effective.find(at(d)), std::string::npos) << d << " in " << effective;
    EXPECT_EQ(effective.find("doc"), std::string::npos) << effective;
    EXPECT_EQ(effective.find("gamma"), std::string::npos) << effective;
    EXPECT_EQ(effective.find("nothing"), std::string::npos) << effective;
    EXPECT_NE(effective.back(), ';');
}

TEST_F(SourcePathTest, IncludedirDirectoriesComeFirstUntilReset) {
    ws_.src_path = strdup("plain");
    ASSERT_EQ(rebuild_source_path(&ws_), 0);
    EXPECT_EQ(source_path_add_directory(&ws_, at("pkg/alpha").c_str(), nullptr), 1);
    // The same directory, with a trailing "/" or in another case, is not
    // added twice.
    EXPECT_EQ(source_path_add_directory(&ws_, at("pkg/alpha/").c_str(), nullptr), 0);
    EXPECT_EQ(source_path_add_directory(&ws_, at("pkg/ALPHA").c_str(), nullptr), 0);
    EXPECT_EQ(std::string(ws_.src_path_effective), at("pkg/alpha") + ";" + at("plain"));
    EXPECT_STREQ(ws_.src_path, "plain");
    ValueDescriptor stack[2] = {};
    EXPECT_EQ(intrinsic_resetsourcepaths(&ws_, stack, nullptr, 0), 0);
    EXPECT_EQ(std::string(ws_.src_path_effective), at("plain"));
    EXPECT_EQ(ws_.includedir_paths, nullptr);

    char* list = path_list_prepend("/a;/B", "/b", nullptr);
    EXPECT_EQ(list, nullptr);
    list = path_list_prepend(nullptr, "/new/", nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list, "/new");
    std::free(list);
}

} // namespace
