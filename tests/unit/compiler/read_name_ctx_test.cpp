// The name reader without a compiled-program record.
#include "compiler_fixture.h"
#include "compiler/sgctrans_names.h"

namespace {

using ReadNameCtxTest = CompilerTest;

// The five texts cover a name ended by a space, one ended by a dot, one of exactly 32 characters,
// and two that start with no name. On success the cursor moves by the length of the name only, so
// "abc = 1" leaves it on the space.
TEST_F(ReadNameCtxTest, NamesUpToTheLimitAreRead) {
    uint32_t counter = 0;
    NameReadContext ctx{&ws_, ws_.error_log_path, 0, 3, &counter};
    // Holds 32 characters and the terminator, matching the limit of 32 passed to the reader.
    char buffer[33];
    const struct {
        const char* text;
        int result;
        const char* name;
        size_t moved;
    } cases[] = {
        {"abc = 1", 1, "abc", 3},
        {"_x9.y", 1, "_x9", 3},
        {"a2345678901234567890123456789012", 1, "a2345678901234567890123456789012", 32},
        {"9abc", 0, "", 0},
        {" abc", 0, "", 0},
    };
    for (const auto& c : cases) {
        char text[64];
        std::snprintf(text, sizeof text, "%s", c.text);
        char* cur = text;
        EXPECT_EQ(read_name_ctx(ctx, &cur, buffer, 32, 1), c.result) << c.text;
        EXPECT_STREQ(buffer, c.name) << c.text;
        EXPECT_EQ(size_t(cur - text), c.moved) << c.text;
    }
    // Finding no name is not an error: the texts starting with a digit or a space return 0 without
    // touching the counter.
    EXPECT_EQ(counter, 0u);
    EXPECT_TRUE(errors().empty());
}

TEST_F(ReadNameCtxTest, ATooLongNameRaisesTheCounterAndPostsOnlyWhenAsked) {
    char text[] = "a23456789012345678901234567890123 = 1";
    char buffer[33];
    uint32_t counter = 0;
    NameReadContext ctx{&ws_, ws_.error_log_path, 0, 3, &counter};
    char* cur = text;
    EXPECT_EQ(read_name_ctx(ctx, &cur, buffer, 32, 0), 0);
    EXPECT_EQ(counter, 1u);
    EXPECT_TRUE(errors().empty());
    // The name has 33 characters. The cursor stays at its start, so the second call meets the same
    // name, while the buffer keeps the first 32 characters.
    EXPECT_EQ(cur, text);
    EXPECT_EQ(std::strlen(buffer), 32u);
    EXPECT_EQ(read_name_ctx(ctx, &cur, buffer, 32, 1), 0);
    EXPECT_EQ(counter, 2u);
    EXPECT_EQ(errors(), std::vector<std::string>{"91 Symbol too long"});
}

TEST_F(ReadNameCtxTest, ALimitAboveFortyIsAnInternalError) {
    char text[] = "abc";
    char buffer[64];
    uint32_t counter = 0;
    NameReadContext ctx{&ws_, ws_.error_log_path, 0, 1, &counter};
    char* cur = text;
    // The limit itself is refused: "abc" would fit both 41 characters and the buffer.
    EXPECT_EQ(read_name_ctx(ctx, &cur, buffer, 41, 1), 0);
    EXPECT_EQ(counter, 1u);
    EXPECT_EQ(cur, text);
}

} // namespace
