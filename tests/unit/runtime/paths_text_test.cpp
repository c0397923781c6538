// Path normalisation and temporary files, and the small text helpers
// (quoting, index lists, escape sequences, integers) and file sizes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "paths.h"
#include "text_util.h"

namespace {
// Sets or clears an environment variable for one test and restores it.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    bool had_;
    std::string old_;
};

std::string cwd() {
    char buffer[4096];
    return get_current_dir(buffer, sizeof buffer);
}

bool is_regular_empty_file(const char* name) {
    struct stat st;
    return stat(name, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}
} // namespace

TEST(NormalizePath, AgainstBaseAndHome) {
    ScopedEnv home("HOME", "/home/u/");
    struct {
        const char* path;
        const char* base;
        int rc;
        const char* result;
    } cases[] = {
        {"a/./b/../c", "/x/y", 0, "/x/y/a/c"},
        {"", "/base", 0, "/base"},
        {"~/d/", nullptr, 0, "/home/u/d/"},
        {"/..", nullptr, 0, "/"},
        {"/a/b/../../..", nullptr, 0, "/"},
        {"/p/./q/", "/ignored", 0, "/p/q/"},
        {"c\\d", "/", 0, "/c/d"},
        {"../z", "/x/y/", 0, "/x/z"},
        {"a//b", "/x", 1, "a//b"},
        {"x:y", "/x", 1, "x:y"},
        {"a\\\\b", "/x", 1, "a//b"},
        {"what?", "/x", 1, "what?"},
        {"semi;colon", "/x", 1, "semi;colon"},
    };
    for (const auto& c : cases) {
        char path[KPATH_BUFFER];
        strcpy(path, c.path);
        EXPECT_EQ(normalize_path_from(path, c.base), c.rc) << c.path;
        EXPECT_STREQ(path, c.result) << c.path;
    }
}

TEST(NormalizePath, RelativeToCurrentDirectoryAndWithoutHome) {
    const std::string here = cwd();
    char path[KPATH_BUFFER] = "sub/file";
    ASSERT_EQ(normalize_path(path), 0);
    EXPECT_EQ(std::string(path), (here == "/" ? "" : here) + "/sub/file");

    ScopedEnv home("HOME", nullptr);
    strcpy(path, "~/d");
    ASSERT_EQ(normalize_path_from(path, "/w"), 0);
    EXPECT_STREQ(path, "/w/d");
}

TEST(NormalizePath, ResultTooLongForTheBufferIsRefused) {
    std::string base = "/" + std::string(1000, 'b');
    char path[KPATH_BUFFER];
    std::string rel(100, 'r');
    strcpy(path, rel.c_str());
    EXPECT_EQ(normalize_path_from(path, base.c_str()), 1);
    EXPECT_EQ(std::string(path), rel);
}

TEST(TempFiles, CreatedInDirectoryOrReportedMissing) {
    char* name = make_temp_file("scratch-dir-that-is-missing/", "t_");
    EXPECT_EQ(name, nullptr);

    mkdir("tmpfiles", 0755);
    name = make_temp_file("tmpfiles\\//", "glob2_");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(strncmp(name, "tmpfiles/glob2_", 15), 0) << name;
    EXPECT_EQ(strlen(name), 21u);
    EXPECT_TRUE(is_regular_empty_file(name));
    char* second = make_temp_file("tmpfiles", "glob2_");
    ASSERT_NE(second, nullptr);
    EXPECT_STRNE(name, second);
    unlink(name);
    unlink(second);
    free(name);
    free(second);

    name = make_temp_file(nullptr, "nodir_");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(strncmp(name, "nodir_", 6), 0);
    EXPECT_TRUE(is_regular_empty_file(name));
    unlink(name);
    free(name);

    char buffer[1024];
    ASSERT_EQ(make_temp_file_name(buffer, "tmpfiles", "glob2_"), 0);
    EXPECT_TRUE(is_regular_empty_file(buffer));
    unlink(buffer);
    EXPECT_NE(make_temp_file_name(buffer, "scratch-dir-that-is-missing", "glob2_"), 0);
}

TEST(TempFiles, TempDirFromEnvironment) {
    char buffer[KPATH_BUFFER];
    {
        ScopedEnv env("TMPDIR", nullptr);
        EXPECT_STREQ(temp_dir(buffer), "/tmp");
    }
    {
        ScopedEnv env("TMPDIR", "/tmp/./");
        EXPECT_STREQ(temp_dir(buffer), "/tmp");
    }
    {
        ScopedEnv env("TMPDIR", "/no/such/dir");
        EXPECT_EQ(std::string(temp_dir(buffer)), cwd());
    }
}

TEST(KernelStrings, QuoteDirAndInPlaceOperations) {
    char text[1100];
    strcpy(text, "\\data");
    EXPECT_STREQ(quote_dir(text, 0), "/data/");
    strcpy(text, "\\data");
    EXPECT_STREQ(quote_dir(text, 1), "\"/data/\"");
    strcpy(text, "/p/");
    EXPECT_STREQ(quote_dir(text, 0), "/p/");
    std::string long_dir(1050, 'd');
    strcpy(text, long_dir.c_str());
    EXPECT_EQ(strlen(quote_dir(text, 1)), 1003u);

    strcpy(text, "a\\b\\c");
    EXPECT_STREQ(backslash_to_slash(text), "a/b/c");
    strcpy(text, "mixed Case1");
    EXPECT_STREQ(str_toupper(text), "MIXED CASE1");
    strcpy(text, "abcd");
    EXPECT_STREQ(str_reverse(text), "dcba");
    strcpy(text, "abc");
    EXPECT_STREQ(str_reverse(text), "cba");
    text[0] = '\0';
    EXPECT_STREQ(str_reverse(text), "");
}

TEST(KernelStrings, StringIndexList) {
    StringIndexList list{};
    EXPECT_EQ(string_index_find_or_add(&list, "b"), 0);
    EXPECT_EQ(string_index_find_or_add(&list, "a"), 1);
    EXPECT_EQ(string_index_find_or_add(&list, "B"), 2); // exact comparison
    EXPECT_EQ(string_index_find_or_add(&list, "b"), 0);
    EXPECT_EQ(list.count, 3);
    string_index_free(&list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.texts, nullptr);
}

TEST(KernelStrings, EscapeSequences) {
    struct {
        const char* text;
        int code;
        int advance;
    } cases[] = {
        {"\\065x", 65, 4},  {"\\q", 'q', 2}, {"\\200", -56, 4}, {"\\7z", 7, 2},
        {"\\1234", 123, 4}, {"\\\"", 34, 2}, {"\\b", 8, 2},     {"\\E", 27, 2},
        {"\\f", 12, 2},     {"\\G", 7, 2},   {"\\l", 10, 2},    {"\\N", 10, 2},
        {"\\r", 13, 2},     {"\\T", 9, 2},   {"\\\\", 92, 2},   {"\\", 92, 1},
    };
    for (const auto& c : cases) {
        const char* cursor = c.text;
        EXPECT_EQ(decode_escape_sequence(&cursor), c.code) << c.text;
        EXPECT_EQ(cursor - c.text, c.advance) << c.text;
    }
    char mutable_text[] = "\\n!";
    char* cursor = mutable_text;
    EXPECT_EQ(decode_escape_sequence(&cursor), 10);
    EXPECT_EQ(*cursor, '!');
}

TEST(KernelStrings, Int32Values) {
    struct {
        double x;
        int expected;
    } cases[] = {
        {2147483647.0, 1},  {2147483648.0, 0}, {1.5, 0}, {-2147483647.0, 1},
        {-2147483648.0, 0}, {0.0, 1},          {NAN, 0}, {INFINITY, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(is_int32_value(c.x), c.expected) << c.x;
}

TEST(KernelFiles, SizeOfDescriptorKeepsPosition) {
    int fd = open("sized.bin", O_CREAT | O_TRUNC | O_RDWR, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "0123456789", 10), 10);
    lseek(fd, 3, SEEK_SET);
    EXPECT_EQ(file_size_of_descriptor(fd), 10);
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 3);
    close(fd);
    unlink("sized.bin");
    EXPECT_EQ(file_size_of_descriptor(-1), -1);
}
