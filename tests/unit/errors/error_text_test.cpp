// The error-text table: known numbers, bounds, and every entry fitting the
// text buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "error_text.h"

// The numbers just outside the known ones, -1 and 745, must give an empty string and not null,
// which EXPECT_STREQ tells apart.
TEST(ErrorText, KnownNumbersAndBounds) {
    struct {
        int n;
        const char* text;
    } cases[] = {
        {0, ""},
        {6, "Statement too long"},
        {25, "Undefined symbol"},
        {30, "Insufficient memory"},
        {744, "Missing required argument"},
        {-1, ""},
        {745, ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(error_text(c.n), c.text) << c.n;
}

TEST(ErrorText, EveryNumberHasAnEntryThatFitsTheBuffer) {
    int with_text = 0;
    // One byte more than the longest text allowed, for the terminating zero. The ASSERTs run
    // before the copy, so an overlong entry ends the test first.
    char buffer[ERROR_TEXT_MAX + 1];
    for (int n = 0; n < ERROR_TEXT_COUNT; ++n) {
        ASSERT_NE(ErrorTextTable[n], nullptr) << n;
        ASSERT_LE(strlen(ErrorTextTable[n]), size_t(ERROR_TEXT_MAX)) << n;
        get_error_text(n, buffer);
        EXPECT_STREQ(buffer, ErrorTextTable[n]);
        with_text += ErrorTextTable[n][0] != '\0';
    }
    // Blank entries are allowed, so their exact number is pinned here and changes with the table.
    EXPECT_EQ(with_text, 730);
}
