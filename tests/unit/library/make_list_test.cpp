// The make list of a workspace: one private file made when the workspace is,
// under a name nobody could pick in advance, removed with the workspace; it
// records the library files a compilation used, structure types included,
// and is never written or read through a link put in its place.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "library_fixture.h"

namespace {

using library_test::errors;
using library_test::LibraryTest;
namespace fs = std::filesystem;

class MakeList : public LibraryTest {
  protected:
    std::string list_path() const { return ws()->used_files_list; }
    // The lines after the time stamp.
    std::string listed_files() const {
        const std::string text = read(list_path());
        const size_t end = text.find('\n');
        return end == std::string::npos ? "" : text.substr(end + 1);
    }
};

TEST_F(MakeList, EachWorkspaceMakesItsOwnPrivateFile) {
    const std::string path = list_path();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.rfind((dir_ / "tmp" / "orvik_used.").string(), 0), 0u) << path;
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_size, 0);

    WorkspaceHandle_struct* other = ORVIK_NewWorkspace("second");
    ASSERT_NE(other, nullptr);
    const std::string second = other->info->used_files_list;
    EXPECT_NE(second, path);
    EXPECT_TRUE(fs::exists(second));
    ORVIK_FreeWorkspace(other);
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(MakeList, RecordsTheFilesOfProceduresAndStructureTypes) {
    source("shapes.src", "struct point { scalar x; scalar y; };\n");
    source("tools.src", "proc (1) = twice(x);\n    retp(2 * x);\nendp;\n");
    write(dir_ / "shapes.lco", "shapes.src\n    struct point : definition : 1\n");
    write(dir_ / "tools.lco", "tools.src\n    twice : proc : 1\n");
    EXPECT_EQ(run("library shapes; struct point p; p.x = 3; print p.x;"), "       3.0000000 \n")
        << errors();
    EXPECT_EQ(listed_files(), src("shapes.src") + "\n");
    EXPECT_EQ(run("library tools; print twice(2);"), "       4.0000000 \n") << errors();
    EXPECT_EQ(listed_files(), src("tools.src") + "\n");
}

TEST_F(MakeList, ALinkInItsPlaceIsNeitherFollowedNorRead) {
    source("tools.src", "proc (1) = twice(x);\n    retp(2 * x);\nendp;\n");
    write(dir_ / "tools.lco", "tools.src\n    twice : proc : 1\n");
    // A file of another's making, which would queue tools.src and be
    // overwritten if the list were opened through the link.
    const fs::path victim = dir_ / "victim";
    const std::string planted = "1000\n" + src("tools.src") + "\n";
    write(victim, planted);
    ASSERT_TRUE(fs::remove(list_path()));
    fs::create_symlink(victim, list_path());
    EXPECT_EQ(run("library tools; print twice(5);"), "       10.000000 \n") << errors();
    EXPECT_EQ(read(victim), planted);
    // The workspace removes the name it made, not what the link names.
    ORVIK_FreeWorkspace(wh_);
    wh_ = nullptr;
    EXPECT_TRUE(fs::exists(victim));
}

} // namespace
