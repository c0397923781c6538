// Inside libdbq: the name-to-code table, the random connection names and the
// list release.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "dbq_private.h"

namespace {

TEST(DbqRegistry, NamesMatchWithoutRegardToCase) {
    const DBQ registry;
    // Codes repeat between names (0 and 4 each appear twice) and may be negative, so an unknown
    // name is told by DB_BAD_SETTING itself, not by the sign.
    const struct {
        const char* name;
        int code;
    } cases[] = {
        {"ALLTABLES", 255},     {"alltables", 255},
        {"Transactions", 0},    {"multipleresultsets", 13},
        {"BeforeFirstRow", -1}, {"afterlastrow", -2},
        {"HighPrecision", 0},   {"lowprecisiondouble", 4},
        {"views", 4},           {"nosuchname", DB_BAD_SETTING},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(registry.lookupEnum(k.name), k.code);
    }
}

TEST(DbqRegistry, ConnectionNamesAreLettersAndDigits) {
    const QString name = createRandomString(20);
    ASSERT_EQ(name.size(), 20);
    // isLetterOrNumber also accepts letters outside ASCII, hence the second bound.
    for (QChar ch : name) EXPECT_TRUE(ch.isLetterOrNumber() && ch.unicode() < 128);
    EXPECT_TRUE(createRandomString(0).isEmpty());
    // A negative length gives an empty name, as zero does.
    EXPECT_TRUE(createRandomString(-3).isEmpty());
}

TEST(DbqRegistry, FreeListStopsAtTheFirstNull) {
    char** list = static_cast<char**>(calloc(3, sizeof(char*)));
    list[0] = strdup("a");
    list[1] = nullptr;
    // The release takes over the array and its strings, so the test frees neither; the null in
    // slot 1 ends the walk before slot 2.
    _dbFreeList(list);
    _dbFreeList(nullptr);
}

} // namespace
