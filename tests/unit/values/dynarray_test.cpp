// The growable arrays: string arrays, strings, number arrays and C-string
// lists, their squeeze into values, exhausted memory and bounded copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "dynarray.h"
#include "value.h"

#if defined(__SANITIZE_ADDRESS__)
// The out-of-memory tests ask for impossible sizes and expect null back rather
// than a sanitizer report.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
#endif

namespace {
// A size no allocator can satisfy, still small enough that the growth
// arithmetic stays in range.
constexpr uint64_t IMPOSSIBLE = uint64_t(1) << 61;

const StringArrayEntry* sa_entries(const ValueDescriptor& v) {
    return static_cast<const StringArrayEntry*>(v.data);
}
std::string sa_text(const ValueDescriptor& v, uint64_t i) {
    uint64_t n = uint64_t(v.rows * v.cols);
    return static_cast<const char*>(v.data) + 16 * n + sa_entries(v)[i].offset;
}
} // namespace

TEST(DynamicStringArray, GrowsAndStoresPrefixes) {
    DynamicStringArray sa{};
    for (int i = 0; i < 5; ++i) ASSERT_EQ(dynamic_sa_add(&sa, "x"), 0);
    EXPECT_EQ(sa.capacity, 5u);
    ASSERT_EQ(dynamic_sa_add(&sa, "sixth"), 0);
    EXPECT_EQ(sa.capacity, 8u);
    ASSERT_EQ(dynamic_sa_add_n(&sa, "hello", 3), 0);
    EXPECT_STREQ(dynamic_sa_get_last_element(&sa), "hel");
    EXPECT_EQ(sa.entries[6].size, 4u);
    EXPECT_EQ(sa.entries[6].offset, sa.entries[5].offset + sa.entries[5].size);
    EXPECT_STREQ(dynamic_sa_get_element(&sa, 5), "sixth");
    EXPECT_EQ(dynamic_sa_get_element(&sa, 7), nullptr);
    EXPECT_EQ(dynamic_sa_get_element(nullptr, 0), nullptr);
    EXPECT_EQ(dynamic_sa_add(nullptr, "x"), 100);

    // A text larger than the whole text buffer grows it in one step.
    std::string big(5000, 'b');
    ASSERT_EQ(dynamic_sa_add(&sa, big.c_str()), 0);
    EXPECT_EQ(dynamic_sa_get_last_element(&sa), big);
    EXPECT_STREQ(dynamic_sa_get_element(&sa, 0), "x");
    dynamic_sa_free(&sa);
    EXPECT_EQ(sa.entries, nullptr);
}

TEST(DynamicStringArray, SqueezesIntoValues) {
    DynamicStringArray sa{};
    ValueDescriptor v{};
    ASSERT_EQ(dynamic_sa_add(&sa, "a"), 0);
    ASSERT_EQ(dynamic_sa_add(&sa, "bc"), 0);
    ASSERT_EQ(dynamic_sa_squeeze(&sa, &v), 0);
    EXPECT_EQ(v.type, uint32_t(STRARRAY));
    EXPECT_EQ(v.rows, 2);
    EXPECT_EQ(v.cols, 1);
    EXPECT_EQ(v.count, 5u); // ceil((32 + 5) / 8)
    EXPECT_EQ(sa_entries(v)[0].offset, 0u);
    EXPECT_EQ(sa_entries(v)[0].size, 2u);
    EXPECT_EQ(sa_entries(v)[1].offset, 2u);
    EXPECT_EQ(sa_entries(v)[1].size, 3u);
    EXPECT_EQ(sa_text(v, 0), "a");
    EXPECT_EQ(sa_text(v, 1), "bc");
    for (size_t i = 37; i < 40; ++i) EXPECT_EQ(static_cast<char*>(v.data)[i], 0) << i;
    EXPECT_EQ(sa.entries, nullptr);
    EXPECT_EQ(sa.count, 0u);
    free(v.data);

    ASSERT_EQ(dynamic_sa_add(&sa, "a"), 0);
    ASSERT_EQ(dynamic_sa_add(&sa, "bc"), 0);
    ASSERT_EQ(dynamic_sa_squeeze_to_str(&sa, &v), 0);
    EXPECT_EQ(v.type, uint32_t(STRING));
    EXPECT_EQ(v.rows, 1);
    EXPECT_EQ(v.cols, 5);
    EXPECT_EQ(v.count, 1u);
    EXPECT_EQ(memcmp(v.data, "a\0bc\0\0\0\0", 8), 0);
    free(v.data);

    ASSERT_EQ(dynamic_sa_add(&sa, "only"), 0);
    ASSERT_EQ(dynamic_sa_squeeze_auto(&sa, &v), 0);
    EXPECT_EQ(v.type, uint32_t(STRING));
    EXPECT_STREQ(static_cast<char*>(v.data), "only");
    EXPECT_EQ(v.cols, 5);
    free(v.data);

    // Five strings over two rows: 2 x 2, the fifth dropped so that the texts
    // follow the four entries.
    for (const char* s : {"p", "q", "r", "s", "t"}) ASSERT_EQ(dynamic_sa_add(&sa, s), 0);
    EXPECT_EQ(dynamic_sa_squeeze_ex(&sa, &v, 0), 100);
    ASSERT_EQ(dynamic_sa_squeeze_auto_ex(&sa, &v, 2), 0);
    EXPECT_EQ(v.type, uint32_t(STRARRAY));
    EXPECT_EQ(v.rows, 2);
    EXPECT_EQ(v.cols, 2);
    EXPECT_EQ(sa_text(v, 0), "p");
    EXPECT_EQ(sa_text(v, 3), "s");
    EXPECT_EQ(v.count, 9u); // ceil((64 + 8) / 8)
    free(v.data);
}

TEST(DynamicString, AppendsAndSqueezes) {
    DynamicString ds{};
    ASSERT_EQ(dynamic_str_add(&ds, "n="), 0);
    EXPECT_EQ(ds.capacity, 256u);
    ASSERT_EQ(dynamic_str_add_int(&ds, -42), 0);
    ASSERT_EQ(dynamic_str_add_ch(&ds, ';'), 0);
    std::string big(300, 'z');
    ASSERT_EQ(dynamic_str_add(&ds, big.c_str()), 0);
    EXPECT_EQ(ds.length, 306u);
    EXPECT_EQ(dynamic_str_add(&ds, nullptr), 100);
    EXPECT_EQ(dynamic_str_add_ch(nullptr, 'x'), 100);

    ValueDescriptor v{};
    ASSERT_EQ(dynamic_str_squeeze(&ds, &v), 0);
    EXPECT_EQ(v.type, uint32_t(STRING));
    EXPECT_EQ(v.cols, 307);
    EXPECT_EQ(v.count, 39u);
    EXPECT_EQ(std::string(static_cast<char*>(v.data)), "n=-42;" + big);
    EXPECT_EQ(static_cast<char*>(v.data)[311], 0);
    EXPECT_EQ(ds.text, nullptr);
    free(v.data);

    ASSERT_EQ(dynamic_str_init_existing(&ds, copy_string("own")), 0);
    EXPECT_EQ(ds.length, 3u);
    EXPECT_EQ(ds.capacity, 4u);
    ASSERT_EQ(dynamic_str_add_ch(&ds, 's'), 0);
    char* p = dynamic_str_squeeze_ptr(&ds);
    EXPECT_STREQ(p, "owns");
    free(p);
}

TEST(DynamicNumberArrays, InitAddTakeSqueeze) {
    DynamicIntArray zero{};
    EXPECT_EQ(dynamic_int_add(&zero, 1), 100);
    EXPECT_EQ(dynamic_int_add(nullptr, 1), 100);
    EXPECT_EQ(dynamic_int_take(&zero), nullptr);
    EXPECT_EQ(dynamic_int_squeeze(&zero), 30);

    DynamicIntArray a{};
    ASSERT_EQ(dynamic_int_init(&a), 0);
    EXPECT_EQ(a.capacity, 8);
    for (int i = 0; i < 9; ++i) ASSERT_EQ(dynamic_int_add(&a, i * i), 0);
    EXPECT_EQ(a.capacity, 14);  // ceil((8 + 1) * 1.5)
    ASSERT_EQ(dynamic_int_squeeze(&a), 0);
    EXPECT_EQ(a.capacity, 9);
    int32_t* taken = dynamic_int_take(&a);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken[8], 64);
    EXPECT_EQ(a.data, nullptr);
    free(taken);

    DynamicDoubleArray d{};
    ASSERT_EQ(dynamic_double_init_n(&d, 1), 0);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(dynamic_double_add(&d, i + 0.5), 0);
    double* dv = dynamic_double_take(&d);
    ASSERT_NE(dv, nullptr);
    EXPECT_EQ(dv[3], 3.5);
    free(dv);

    DynamicSsizeArray s{};
    ASSERT_EQ(dynamic_ssizet_init(&s), 0);
    EXPECT_EQ(dynamic_ssize_t_squeeze(&s), 30); // empty
    ASSERT_EQ(dynamic_ssizet_add(&s, -7), 0);
    ASSERT_EQ(dynamic_ssize_t_squeeze(&s), 0);
    EXPECT_EQ(s.capacity, 1);
    EXPECT_EQ(s.data[0], -7);
    dynamic_ssize_t_free(&s);
    EXPECT_EQ(s.data, nullptr);
}

TEST(DynamicCStringList, OwnsCopies) {
    DynamicCStringList l{};
    EXPECT_EQ(dynamic_cstringlist_get_last_element(&l), nullptr);
    char text[] = "first";
    ASSERT_EQ(dynamic_cstringlist_add(&l, text), 0);
    text[0] = 'X';
    for (const char* s : {"b", "c", "d", "e", "f"}) ASSERT_EQ(dynamic_cstringlist_add(&l, s), 0);
    EXPECT_EQ(l.capacity, 8u);
    EXPECT_STREQ(l.items[0], "first");
    EXPECT_STREQ(dynamic_cstringlist_get_last_element(&l), "f");
    EXPECT_EQ(dynamic_cstringlist_squeeze(&l), 0);
    EXPECT_EQ(l.capacity, 6u);
    EXPECT_EQ(dynamic_cstringlist_add(nullptr, "x"), 100);
    dynamic_cstringlist_free(&l);
    EXPECT_EQ(l.items, nullptr);
}

TEST(DynamicArrays, ExhaustedMemoryKeepsContents) {
    DynamicIntArray a{};
    EXPECT_EQ(dynamic_int_init_n(&a, int64_t(IMPOSSIBLE)), 30);
    EXPECT_EQ(a.data, nullptr);

    DynamicString ds{};
    ASSERT_EQ(dynamic_str_add(&ds, "kept"), 0);
    EXPECT_EQ(dynamic_str_add_n(&ds, "x", IMPOSSIBLE), 30);
    EXPECT_EQ(ds.length, 4u);
    EXPECT_EQ(ds.capacity, 256u);
    EXPECT_EQ(memcmp(ds.text, "kept", 4), 0);
    dynamic_str_free(&ds);

    DynamicStringArray sa{};
    ASSERT_EQ(dynamic_sa_add(&sa, "kept"), 0);
    EXPECT_EQ(dynamic_sa_add_n(&sa, "x", int64_t(IMPOSSIBLE)), 30);
    EXPECT_EQ(sa.count, 1u);
    EXPECT_EQ(sa.used, 5u);
    EXPECT_STREQ(dynamic_sa_get_last_element(&sa), "kept");
    EXPECT_EQ(dynamic_sa_init_ex(&sa, IMPOSSIBLE, 8), 30);
    EXPECT_STREQ(dynamic_sa_get_last_element(&sa), "kept");
    dynamic_sa_free(&sa);

    EXPECT_EQ(copy_string_ex("abc", size_t(IMPOSSIBLE)), nullptr);
}

TEST(StringCopies, BoundedCopies) {
    struct {
        const char* src;
        size_t size;
        size_t copied;
        const char* result;
    } cases[] = {
        {"abcdef", 4, 3, "abc"}, {"", 4, 0, ""},     {"ab", 1, 0, ""},
        {"ab", 3, 2, "ab"},      {"ab", 9, 2, "ab"},
    };
    for (const auto& c : cases) {
        char buffer[16];
        memset(buffer, 'q', sizeof buffer);
        EXPECT_EQ(g_strlcpy(buffer, c.src, c.size), c.copied) << c.src << " " << c.size;
        EXPECT_STREQ(buffer, c.result);
    }

    char* sym = copy_string_for_symbol("abc");
    ASSERT_NE(sym, nullptr);
    EXPECT_EQ(memcmp(sym, "abc\0\0\0\0\0", 8), 0);
    free(sym);

    // The source need not be terminated inside the copied size.
    const char unterminated[3] = {'x', 'y', 'z'};
    char* cut = copy_string_ex(unterminated, 3);
    EXPECT_STREQ(cut, "xy");
    free(cut);

    char* whole = copy_string("whole");
    EXPECT_STREQ(whole, "whole");
    free(whole);
    EXPECT_EQ(copy_string(nullptr), nullptr);
    EXPECT_EQ(copy_string_ex(nullptr, 4), nullptr);
}
