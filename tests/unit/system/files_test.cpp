// The file, directory and environment intrinsics run from Orvik text in
// scratch directories under the build tree, and the text, environment and
// file-copy services beneath them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../compiler/flow_fixture.h"
#include "system_services.h"

namespace {

// A fresh directory of the test's own name in the build tree.
std::string scratch(const char* name) {
    const std::string dir = std::string(ORVIK_TEST_BINARY_DIR) + "/" + name;
    std::system(("rm -rf '" + dir + "'").c_str());
    mkdir(dir.c_str(), 0755);
    return dir;
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class Files : public FlowTest {};

TEST_F(Files, RenameAndDelete) {
    const std::string d = scratch("rename_delete");
    write_file(d + "/a.txt", "a");
    for (const char* n : {"x1", "x2", "x3"}) write_file(d + "/" + n, "x");
    const std::string q = "\"" + d + "/";
    EXPECT_EQ(run_text("format /rd 4,0;\n"
                       "print renamefile(" +
                       q + "a.txt\", " + q +
                       "b.txt\");\n"
                       "print deletefile(" +
                       q +
                       "b.txt\");\n"
                       "print deletefile(" +
                       q +
                       "b.txt\");\n"
                       "print deletefile((" +
                       q + "x1\" $~ " + q + "x2\") $| (" + q + "x3\" $~ " + q + "none\"));\n"),
              "   0 \n   0 \n   2 \n\n   0    0 \n   0    2 \n");
    EXPECT_FALSE(exists(d + "/x1"));
    EXPECT_FALSE(exists(d + "/a.txt"));
}

TEST_F(Files, GetfTextAndBinary) {
    const std::string d = scratch("getf");
    write_file(d + "/t.bin", std::string("ab\x1a"
                                         "cd\0e",
                                         7));
    const std::string f = "\"" + d + "/t.bin\"";
    EXPECT_EQ(run_text("format /rd 4,0;\n"
                       "print strlen(getf(" +
                       f +
                       ", 0));\n"
                       "print vals(getf(" +
                       f +
                       ", 1))';\n"
                       "print getf(" +
                       f + ", 0);\n"),
              "   2 \n  97   98   26   99  100    0  101 \nab\n");
    run_text("x = getf(" + f + ", 2);");
    EXPECT_EQ(error_numbers(), std::vector<int>{178});
    captured_messages().clear();
    run_text("x = getf(\"" + d + "/missing\", 0);");
    EXPECT_EQ(error_numbers(), std::vector<int>{14});
}

TEST_F(Files, ListingByWildcardAndAttribute) {
    const std::string d = scratch("listing");
    for (const char* n : {"readme.txt", "notes.markdown", "verylongname.c", ".hidden"})
        write_file(d + "/" + n, "x");
    mkdir((d + "/sub").c_str(), 0755);
    const std::string p = "\"" + d + "/";
    EXPECT_EQ(run_text("format /rd 4,0;\n"
                       "f = files(" +
                       p +
                       "*\", 0);\n"
                       "print rows(f) cols(f);\n"
                       "g = files(" +
                       p +
                       "r*\", 0);\n"
                       "print cvtos(g[1, 1]) $+ \"|\" $+ cvtos(g[1, 2]);\n"
                       "print rows(files(" +
                       p +
                       "*\", 32));\n"
                       "print rows(files(" +
                       p +
                       "*\", 16));\n"
                       "print rows(files(" +
                       p +
                       "r?adme.t*\", 0));\n"
                       "print files(" +
                       p +
                       "*.none\", 0);\n"
                       "print files(" +
                       p +
                       "*\", 64);\n"
                       "print files(\"/nonexistent-orvik-dir/*\", 0);\n"),
              // readme.txt and .hidden; directories ., .. and sub; both kinds.
              "   2    2 \nreadme|.txt\n   3 \n   5 \n   1 \n   0 \n   0 \n   0 \n");
}

TEST_F(Files, EnvironmentAndDirectories) {
    const std::string d = scratch("dirs");
    setenv("ORVIK_TEST_VALUE", "   x y", 1);
    unsetenv("ORVIK_TEST_UNSET");
    char before[1024];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    EXPECT_EQ(run_text("print \"[\" $+ envget(\"ORVIK_TEST_VALUE\") $+ \"]\";\n"
                       "print \"[\" $+ envget(\"ORVIK_TEST_UNSET\") $+ \"]\";\n"
                       "print \"[\" $+ changedir(\"" +
                       d + "/a;b\") $+ \"]\";\n"),
              "[x y]\n[]\n[]\n");
    char now[1024];
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_STREQ(now, before);
    char real[PATH_MAX];
    ASSERT_NE(realpath(d.c_str(), real), nullptr);
    EXPECT_EQ(run_text("print changedir(\"" + d + "\");\nprint cdir(0);\n"),
              std::string(real) + "\n" + real + "\n");
    ASSERT_EQ(chdir(before), 0);
}

TEST_F(Files, OverlongNamesAreRefused) {
    const std::string longname(2000, 'n');
    setenv(longname.substr(0, 1500).c_str(), "set", 1);
    EXPECT_EQ(run_text("format /rd 4,0;\n"
                       "n = chrs(ones(2000, 1) * 110);\n"
                       "print renamefile(n, \"b\") deletefile(n);\n"
                       "print \"[\" $+ envget(chrs(ones(1500, 1) * 110)) $+ \"]\";\n"
                       "print \"[\" $+ changedir(n) $+ \"]\";\n"
                       "print files(n, 0);\n"
                       "print \"[\" $+ getf(n, 0) $+ \"]\";\n"),
              "  " + std::to_string(ENAMETOOLONG) + "   " + std::to_string(ENAMETOOLONG) +
                  " \n[]\n[]\n   0 \n");
    // getf refuses the name, which a file may hold, rather than read it as
    // no text: the run ends there.
    EXPECT_EQ(error_numbers().back(), ERR_PATH_TOO_LONG);
    unsetenv(longname.substr(0, 1500).c_str());
}

TEST(Services, BoundedCopiesAndEnvironment) {
    char out[16];
    EXPECT_STREQ(copy_string_bounded(out, "abcdef", 3), "abc");
    EXPECT_STREQ(copy_string_bounded(out, "ab", 3), "ab");
    EXPECT_STREQ(copy_string_bounded(out, "ab", 0), "");
    setenv("ORVIK_TEST_BLANKS", "   x", 1);
    copy_env_value(out, sizeof out, "ORVIK_TEST_BLANKS");
    EXPECT_STREQ(out, "x");
    setenv("ORVIK_TEST_BLANKS", "abcdefghij", 1);
    copy_env_value(out, 5, "ORVIK_TEST_BLANKS");
    EXPECT_STREQ(out, "abcd");
    unsetenv("ORVIK_TEST_BLANKS");
    copy_env_value(out, sizeof out, "ORVIK_TEST_BLANKS");
    EXPECT_STREQ(out, "");
}

TEST(Services, CopyFile) {
    const std::string d = scratch("copy_file");
    write_file(d + "/empty", "");
    write_file(d + "/data", std::string("a\0b", 3));
    EXPECT_EQ(copy_file((d + "/empty.copy").c_str(), (d + "/empty").c_str()), 0);
    EXPECT_TRUE(exists(d + "/empty.copy"));
    EXPECT_EQ(copy_file((d + "/data.copy").c_str(), (d + "/data").c_str()), 0);
    std::ifstream in(d + "/data.copy", std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, std::string("a\0b", 3));
    EXPECT_EQ(copy_file((d + "/none.copy").c_str(), (d + "/none").c_str()), -1);
    EXPECT_FALSE(exists(d + "/none.copy"));
    EXPECT_EQ(copy_file((d + "/no/dir").c_str(), (d + "/data").c_str()), -1);
}

} // namespace
