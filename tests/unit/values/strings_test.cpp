// String and string-array values: their layout, readers, broadcast
// positions and conversions to and from character matrices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "value.h"

namespace {
// Checks the exact bytes of string and string-array values, how readers locate a text, and how
// conversions change one form into another. A string array is one block: a 16-byte entry of offset
// and size per element, followed by the texts, with offsets counted from the start of the text
// area. Sizes include the terminator, and blocks are counted in 8-byte words. Conversions are run
// on owned and borrowed sources, because a borrowed text must come through unchanged.
const StringArrayEntry* entries(const ValueDescriptor& v) {
    return static_cast<const StringArrayEntry*>(v.data);
}

// A STRING slot whose text belongs to someone else.
ValueDescriptor borrowed_string(char* text) {
    ValueDescriptor v{};
    // The length ends at the first zero byte, so a buffer with more characters behind it is still
    // passed on as the short text alone.
    value_set_string(&v, text, int64_t(strlen(text) + 1));
    v.type |= tw::BORROWED;
    return v;
}
} // namespace

TEST(StringLayout, LengthAndWordCount) {
    struct {
        const char* text;
        int64_t cols;
        uint64_t count;
    } cases[] = {{"", 1, 1}, {"abc", 4, 1}, {"1234567", 8, 1}, {"12345678", 9, 2}};
    // cols counts the terminator and count the words. "1234567" fills one word with its 8 bytes,
    // while "12345678" needs 9 bytes and so a second word.
    for (const auto& c : cases) {
        ValueDescriptor v{};
        ASSERT_EQ(value_set_string_copy(&v, c.text), 0);
        EXPECT_EQ(v.type, uint32_t(STRING));
        EXPECT_EQ(v.rows, 1);
        EXPECT_EQ(v.cols, c.cols) << c.text;
        EXPECT_EQ(v.count, c.count) << c.text;
        EXPECT_STREQ(value_string_ptr(&v), c.text);
        EXPECT_EQ(value_string_length(&v), c.cols - 1);
        // The padding of the last word is zero.
        const char* bytes = static_cast<const char*>(v.data);
        for (uint64_t i = uint64_t(c.cols); i < v.count * 8; ++i) EXPECT_EQ(bytes[i], 0);
        value_release(nullptr, &v);
    }
}

TEST(StringArrayLayout, EntriesTextAreaAndReaders) {
    const char* texts[] = {"a", "bb", "", "ccc"};
    ValueDescriptor v{};
    ASSERT_EQ(value_set_string_array(&v, 2, 2, texts), 0);
    EXPECT_EQ(v.type, uint32_t(STRARRAY));
    EXPECT_EQ(v.count, 10u); // ceil((64 + 10) / 8)
    // Each offset is the previous offset plus the previous size: 0 + 2 = 2, 2 + 3 = 5, 5 + 1 = 6.
    // The empty text still takes one byte for its terminator.
    const uint64_t expect[4][2] = {{0, 2}, {2, 3}, {5, 1}, {6, 4}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entries(v)[i].offset, expect[i][0]);
        EXPECT_EQ(entries(v)[i].size, expect[i][1]);
        EXPECT_STREQ(value_string_ptr_at(&v, i), texts[i]);
        EXPECT_EQ(value_string_length_at(&v, i), int64_t(strlen(texts[i])));
    }
    EXPECT_EQ(memcmp(static_cast<char*>(v.data) + 64, "a\0bb\0\0ccc\0", 10), 0);
    EXPECT_STREQ(value_string_ptr_at(&v, 9), "a"); // outside: element 0
    EXPECT_EQ(value_string_count(&v), 4);

    char* all[4];
    ASSERT_EQ(value_string_array_pointers(&v, all), 0);
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(all[i], texts[i]);

    char* single = nullptr;
    // More than one element gives the distinct code 2, since no single text can be chosen.
    EXPECT_EQ(value_get_string_ptr(&v, &single), 2);
    value_release(nullptr, &v);
}

TEST(StringArrayLayout, EmptyShapeAndSingleEmptyString) {
    const char* none[] = {""};
    ValueDescriptor v{};
    // The slot starts with a string type so that the check below shows a failed call resetting it
    // to 0.
    v.type = STRING;
    EXPECT_EQ(value_set_string_array(&v, 0, 3, none), 436);
    EXPECT_EQ(v.type, 0u);

    ASSERT_EQ(value_set_string_array(&v, 1, 1, none), 0);
    EXPECT_EQ(v.count, 3u);
    EXPECT_EQ(entries(v)[0].offset, 0u);
    EXPECT_EQ(entries(v)[0].size, 1u);
    // The entry fills words 0 and 1, so word 2 is the text area, and both the terminator and the
    // padding must be zero.
    EXPECT_EQ(static_cast<uint64_t*>(v.data)[2], 0u);
    value_release(nullptr, &v);
}

TEST(StringArrayText, PositionsBroadcast) {
    const char* texts[] = {"x", "y", "z"};
    ValueDescriptor v{};
    ASSERT_EQ(value_set_string_array(&v, 1, 3, texts), 0);
    struct {
        int64_t r, c;
        // An index outside a dimension falls back to 0 in that dimension alone. In this 1 x 3
        // array, (5, 1) still finds "y", while (0, 7) gives "x".
        const char* text;
    } cases[] = {{0, 1, "y"}, {5, 1, "y"}, {0, 7, "x"}, {0, 2, "z"}, {-1, -1, "x"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(value_text_rc(nullptr, &v, c.r, c.c, nullptr, 0), c.text) << c.r << "," << c.c;
    }
    EXPECT_STREQ(value_text_row(nullptr, &v, 3), "x");
    value_release(nullptr, &v);

    ValueDescriptor s{};
    ASSERT_EQ(value_set_string_copy(&s, "whole"), 0);
    // A single string gives its whole text at any position.
    EXPECT_STREQ(value_text_at(nullptr, &s, 4, 9), "whole");
    value_release(nullptr, &s);

    ValueDescriptor x{};
    value_set_scalar(&x, 1.0);
    int err = 0;
    // A number has no text to point to, so the result is null and the error flag is set.
    EXPECT_EQ(value_text_first_checked(nullptr, &x, &err), nullptr);
    EXPECT_EQ(err, 1);
}

TEST(StringConversions, CharMatrixFromShortAndLongTexts) {
    // Owned short text: zeroed in place.
    ValueDescriptor v{};
    ASSERT_EQ(value_set_string_copy(&v, "ab"), 0);
    v.type |= tw::KEEP_BIT7 | tw::DATAFRAME;
    ASSERT_EQ(value_string_to_char_matrix(&v), 0);
    // Bit 7 survives the conversion and the dataframe mark does not.
    EXPECT_EQ(v.type, tw::KEEP_BIT7 | MAT);
    EXPECT_EQ(v.rows * v.cols, 1);
    EXPECT_EQ(v.count, 1u);
    EXPECT_EQ(memcmp(v.data, "ab\0\0\0\0\0\0", 8), 0);
    value_release(nullptr, &v);

    // Borrowed short text: a word of its own, the lender untouched.
    char lender[16] = "ab\0XXXXXXXXXXX";
    ValueDescriptor b = borrowed_string(lender);
    ASSERT_EQ(value_string_to_char_matrix(&b), 0);
    EXPECT_NE(b.data, lender);
    EXPECT_TRUE(value_owns_data(&b));
    EXPECT_EQ(memcmp(b.data, "ab\0\0\0\0\0\0", 8), 0);
    EXPECT_EQ(memcmp(lender, "ab\0XXXXXXXXXXX", 15), 0);
    value_release(nullptr, &b);

    // Longer text: the buffer stays, the first word counts.
    char long_text[16] = "abcdefghijk";
    ValueDescriptor l = borrowed_string(long_text);
    ASSERT_EQ(value_string_to_char_matrix(&l), 0);
    // The matrix still points into the lender's buffer, so it must not outlive that buffer and
    // needs no release.
    EXPECT_EQ(l.data, long_text);
    EXPECT_FALSE(value_owns_data(&l));
    EXPECT_EQ(type_code(&l), uint32_t(MAT));
}

TEST(StringConversions, StringToStrarrayAndBack) {
    for (bool owned : {true, false}) {
        char lender[16] = "hello";
        ValueDescriptor v{};
        if (owned)
            ASSERT_EQ(value_set_string_copy(&v, "hello"), 0);
        else
            v = borrowed_string(lender);
        ASSERT_EQ(value_string_to_strarray(&v), 0);
        // The type word has no borrowed bit whichever source was used, so the array owns its
        // block.
        EXPECT_EQ(v.type, uint32_t(STRARRAY));
        EXPECT_EQ(v.rows, 1);
        EXPECT_EQ(v.cols, 1);
        EXPECT_EQ(entries(v)[0].offset, 0u);
        EXPECT_EQ(entries(v)[0].size, 6u);
        EXPECT_EQ(v.count, 3u); // ceil((16 + 6) / 8)
        char* text = nullptr;
        ASSERT_EQ(value_get_string_ptr(&v, &text), 0);
        EXPECT_STREQ(text, "hello");

        if (!owned) v.type |= tw::BORROWED; // back from a borrowed array: copied
        // An array marked borrowed is left to its holder, so its block is freed below. In the
        // owned case the conversion has already dealt with it, and freeing it again would be a
        // double free.
        void* before = v.data;
        ASSERT_EQ(value_strarray_to_string(&v), 0);
        EXPECT_EQ(v.type, uint32_t(STRING));
        EXPECT_EQ(v.cols, 6);
        EXPECT_EQ(v.count, 1u);
        EXPECT_EQ(memcmp(v.data, "hello\0\0\0", 8), 0);
        value_release(nullptr, &v);
        if (!owned) free(before);
        EXPECT_STREQ(lender, "hello");
    }

    const char* two[] = {"a", "b"};
    ValueDescriptor m{};
    ASSERT_EQ(value_set_string_array(&m, 1, 2, two), 0);
    ValueDescriptor copy = m;
    // An array of two texts cannot become one string. The call returns 0 but leaves the slot
    // unchanged to the byte, so a caller must check the type, not the return code.
    EXPECT_EQ(value_strarray_to_string(&m), 0);
    EXPECT_EQ(memcmp(&copy, &m, sizeof m), 0);
    value_release(nullptr, &m);

    ValueDescriptor x{};
    value_set_scalar(&x, 2.0);
    EXPECT_EQ(value_string_to_strarray(&x), 71);
}

TEST(StringConversions, StoreSingleStringIsBounded) {
    // The size limits the bytes stored, terminator included: size 4 keeps "abc" of "abcdef", and
    // size 1 leaves only the terminator. A size of 100 does not read past the end of "abc".
    struct {
        const char* text;
        size_t size;
        const char* stored;
    } cases[] = {{"abcdef", 4, "abc"}, {"abc", 100, "abc"}, {"abc", 1, ""}};
    for (const auto& c : cases) {
        ValueDescriptor v{};
        // The bare type word marks this block as owned, so the store has to free it; its contents
        // are never set.
        v.data = malloc(24); // replaced and freed
        v.type = STRARRAY;
        ASSERT_EQ(value_store_single_string(&v, c.text, c.size), 0);
        EXPECT_EQ(v.rows * v.cols, 1);
        EXPECT_STREQ(value_string_ptr(&v), c.stored);
        EXPECT_EQ(entries(v)[0].size, strlen(c.stored) + 1);
        // The entry takes 16 bytes before the text, so "abc" needs 20 bytes, which is 3 words.
        EXPECT_EQ(v.count, words_for_bytes(16 + strlen(c.stored) + 1));
        value_release(nullptr, &v);
    }
}
