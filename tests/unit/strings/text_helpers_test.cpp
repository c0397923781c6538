// The two text helpers other subsystems call: the length of a character
// element, read no further than its first zero byte or its maximum (the texts
// lie at the very end of their own heap blocks, so that a read past them is
// caught under the address sanitizer), and the span up to a character.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "strings/strings_handlers.h"

namespace {

// The bytes of text, without a terminator, at the end of a block of their own.
std::unique_ptr<char[]> exact(const std::string& text) {
    auto p = std::make_unique<char[]>(text.size());
    std::memcpy(p.get(), text.data(), text.size());
    return p;
}

TEST(TextHelpers, BoundedLengthStopsAtTheZeroOrTheMaximum) {
    const struct {
        std::string bytes;
        uint64_t max, length;
    } cases[] = {
        {"abcdefgh", 8, 8}, // eight nonzero bytes: no ninth byte is read
        {"abcdefgh", 3, 3},
        {std::string("ab\0cd", 5), 5, 2},
        {std::string("\0x", 2), 2, 0},
        {"abc", 0, 0},
        {"a", 1, 1},
    };
    for (const auto& c : cases) {
        const auto p = exact(c.bytes);
        EXPECT_EQ(bounded_strlen(p.get(), c.max), c.length) << c.bytes << " max " << c.max;
    }
}

TEST(TextHelpers, SpanToACharacter) {
    const struct {
        const char* text;
        char c;
        uint32_t span;
    } cases[] = {
        {"abc\"def", '"', 3}, {"abc", '"', 3}, {"\"abc", '"', 0}, {"", '"', 0}, {"a;b;c", ';', 1},
    };
    for (const auto& c : cases) EXPECT_EQ(span_to_char(c.text, c.c), c.span) << c.text;
}

} // namespace
