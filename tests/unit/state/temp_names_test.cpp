// Unique temporary names: consecutive names differ, nothing stays on disk,
// names in the shared temporary directory lie in the process's private
// directory of mode 0700, and failures give the system's error number.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "temp_names.h"

namespace {

// Any failure of stat counts as absent, and a link is followed, so a dangling link counts as
// absent too.
bool exists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0;
}

TEST(TempNames, ConsecutiveNamesDifferAndNothingIsLeft) {
    // The trailing slash matters: the prefix is expected straight after this text, as the check on
    // dir + "pre" shows.
    const std::string dir = std::string(ORVIK_TEST_BINARY_DIR) + "/";
    char a[TEMP_NAME_MAX + 1], b[TEMP_NAME_MAX + 1];
    ASSERT_EQ(make_unique_temp_name(a, dir.c_str(), "pre", ".suf"), 0);
    ASSERT_EQ(make_unique_temp_name(b, dir.c_str(), "pre", ".suf"), 0);
    EXPECT_STRNE(a, b);
    for (const char* name : {a, b}) {
        const std::string s = name;
        // With position 0, rfind can match only at the start, so this tests for a prefix.
        EXPECT_EQ(s.rfind(dir + "pre", 0), 0u) << s;
        // Four is the length of ".suf"; the middle taken below also leaves out the 3 letters of
        // "pre", hence 7 besides the directory.
        EXPECT_EQ(s.substr(s.size() - 4), ".suf");
        // At least 4 + 4 + 8 + 5 hexadecimal digits between prefix and suffix.
        const std::string middle = s.substr(dir.size() + 3, s.size() - dir.size() - 7);
        EXPECT_GE(middle.size(), 21u);
        EXPECT_EQ(middle.find_first_not_of("0123456789abcdef"), std::string::npos) << middle;
        EXPECT_FALSE(exists(name));
    }
}

TEST(TempNames, TheSharedDirectoryHandsOutNamesInAPrivateOne) {
    char a[TEMP_NAME_MAX + 1], b[TEMP_NAME_MAX + 1];
    ASSERT_EQ(make_unique_temp_name(a, "/tmp/", "x", ""), 0);
    ASSERT_EQ(make_unique_temp_name(b, "/tmp/", "x", ""), 0);
    EXPECT_STRNE(a, b);
    const char* priv = private_temp_dir();
    // Fatal, because a std::string is searched for this pointer next and null would be undefined
    // there.
    ASSERT_NE(priv, nullptr);
    EXPECT_EQ(std::string(a).rfind(priv, 0), 0u);
    struct stat st;
    ASSERT_EQ(stat(priv, &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file type bits, leaving the permissions alone to compare.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_FALSE(exists(a));
}

TEST(TempNames, FailuresGiveTheSystemsErrorNumber) {
    char out[TEMP_NAME_MAX + 1];
    EXPECT_EQ(make_unique_temp_name(out, "/nonexistent-orvik-dir/", "x", ""), ENOENT);
    // A failed call must leave an empty string, not a half-built name.
    EXPECT_STREQ(out, "");
    const std::string prefix(1100, 'p');
    EXPECT_EQ(make_unique_temp_name(out, "", prefix.c_str(), ""), ENAMETOOLONG);
    EXPECT_STREQ(out, "");
}

} // namespace
