// The pattern scanner's counts of pattern characters used and the default
// patterns cut to them; the formatter's buffer limits, zone names and offsets
// under set time zones, and ISO 8601 weeks of every day from 2000 to 2030.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "datetime.h"

namespace {

TEST(Scanner, PatternCharactersUsed) {
    struct {
        const char* text;
        const char* pattern;
        int used;
        const char* rest; // null: no match
    } cases[] = {
        {"2024-01-15", "%Y-%m-%d %H:%M:%S.%L", 9, ""},
        {"2024-01-15 10:30", "%Y-%m-%d %H:%M:%S.%L", 15, ""},
        {"2024-01-15 10:30:05.250", "%Y-%m-%d %H:%M:%S.%L", 20, ""},
        {"2024", "%Y-%m-%d %H:%M:%S.%L", 3, ""},
        {"2024-03", "%Y-%m-%d", 6, ""},
        {"2024-01-15 rest", "%Y-%m-%d", 8, " rest"},
        {"2024-13-01", "%Y-%m-%d", 0, nullptr},
        {"", "%Y", 0, ""},
        {"05/03", "%c", 2, ""}, // stops inside the sub-pattern, ends at the next element
    };
    for (const auto& c : cases) {
        DateTimeFields f;
        int used = -1;
        const char* r = parse_date_time_ext(c.text, c.pattern, &f, &used);
        EXPECT_EQ(used, c.used) << c.text << " | " << c.pattern;
        if (c.rest) {
            ASSERT_NE(r, nullptr) << c.text;
            EXPECT_STREQ(r, c.rest) << c.text;
        } else {
            EXPECT_EQ(r, nullptr) << c.text;
        }
    }
    DateTimeFields f;
    ASSERT_NE(parse_date_time("2024-01-15", "%Y-%m-%d", &f), nullptr);
    EXPECT_EQ(f.year, 2024);
    EXPECT_EQ(f.month, 0);
    EXPECT_EQ(f.day, 15);
    EXPECT_EQ(parse_date_time(nullptr, "%Y", &f), nullptr);
    // Zone forms are kept in the record only.
    ASSERT_NE(parse_date_time("+05:30", "%z", &f), nullptr);
    EXPECT_EQ(f.utc_offset, 19800);
    EXPECT_EQ(f.zone, nullptr);
    ASSERT_NE(parse_date_time("edt", "%z", &f), nullptr);
    EXPECT_EQ(f.utc_offset, -4 * 3600);
    EXPECT_EQ(f.isdst, 1);
    ASSERT_NE(parse_date_time("A", "%z", &f), nullptr);
    EXPECT_EQ(f.utc_offset, -3600);
    ASSERT_NE(parse_date_time("Y", "%z", &f), nullptr);
    EXPECT_EQ(f.utc_offset, 12 * 3600);
    ASSERT_NE(parse_date_time("UT", "%z", &f), nullptr);
    EXPECT_STREQ(f.zone, "UTC");
    // A second modifier and a modifier a directive does not take fail.
    EXPECT_EQ(parse_date_time("5", "%EOd", &f), nullptr);
    EXPECT_EQ(parse_date_time("5", "%Ed", &f), nullptr);
    EXPECT_NE(parse_date_time("5", "%Od", &f), nullptr);
}

TEST(Scanner, DefaultPatternCopies) {
    struct {
        int n;
        const char* pattern;
    } cases[] = {
        {0, "%Y-%m-%d"},
        {-3, "%Y-%m-%d"},
        {3, "%Y"},
        {6, "%Y-%m"},
        {9, "%Y-%m-%d"},
        {12, "%Y-%m-%d %H"},
        {15, "%Y-%m-%d %H:%M"},
        {18, "%Y-%m-%d %H:%M:%S"},
        {20, "%Y-%m-%d %H:%M:%S.%L"},
        {99, "%Y-%m-%d %H:%M:%S.%L"},
    };
    for (const auto& c : cases) {
        char* p = default_date_format_copy(c.n);
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p, c.pattern) << c.n;
        free(p);
    }
    EXPECT_STREQ(default_date_format(), "%Y-%m-%d");
    EXPECT_STREQ(default_datetime_format(), "%Y-%m-%d %H:%M:%S.%L");
}

DateTimeFields record(int64_t t) {
    DateTimeFields f;
    EXPECT_EQ(posix_to_tm(&f, double(t), 0), 0);
    return f;
}

TEST(Formatter, BufferLimits) {
    const DateTimeFields f = record(1709647629);
    char out[64];
    EXPECT_EQ(format_date_time(out, 5, "%Y", &f), 0u);
    EXPECT_EQ(format_date_time(out, 6, "%Y", &f), 4u);
    EXPECT_STREQ(out, "2024");
    // A pattern without directives needs a byte more than its text.
    EXPECT_EQ(format_date_time(out, 4, "abc", &f), 0u);
    EXPECT_EQ(format_date_time(out, 5, "abc", &f), 3u);
    EXPECT_EQ(format_date_time(out, sizeof out, "", &f), 0u);
    EXPECT_EQ(format_date_time(out, 0, "%Y", &f), 0u);
    EXPECT_EQ(format_date_time(out, sizeof out, nullptr, &f), 0u);
    EXPECT_EQ(format_date_time(out, sizeof out, "%Y", nullptr), 0u);
    // Fields out of range are clamped, names out of range are "?".
    DateTimeFields g = f;
    g.month = 14;
    g.weekday = 9;
    g.hour = 30;
    ASSERT_GT(format_date_time(out, sizeof out, "%m %b %a %H %I", &g), 0u);
    EXPECT_STREQ(out, "12 ? ? 23 11");
}

// Sets TZ (and TZNAME) for one test and puts the old values back.
class Zone : public ::testing::Test {
  protected:
    void SetUp() override {
        save("TZ", &tz_);
        save("TZNAME", &tzname_);
    }
    void TearDown() override {
        restore("TZ", tz_);
        restore("TZNAME", tzname_);
        tzset();
    }
    static void save(const char* name, std::string* out) {
        const char* v = getenv(name);
        *out = v ? v : std::string("\1");
    }
    static void restore(const char* name, const std::string& v) {
        if (v == "\1")
            unsetenv(name);
        else
            setenv(name, v.c_str(), 1);
    }
    std::string text(const char* pattern, int isdst) {
        DateTimeFields f = record(0);
        f.isdst = isdst;
        char out[300];
        format_date_time(out, sizeof out, pattern, &f);
        return out;
    }
    std::string tz_, tzname_;
};

TEST_F(Zone, OffsetsAndNamesOfTheZone) {
    // Zones without daylight time, so that the offset now is fixed.
    setenv("TZ", "UTC", 1);
    unsetenv("TZNAME");
    EXPECT_EQ(text("%z", 0), "+0000");
    EXPECT_EQ(text("%Z", 0), "WET");
    EXPECT_EQ(text("%z", -1), "");
    setenv("TZ", "Asia/Kolkata", 1);
    EXPECT_EQ(text("%z", 0), "+0530");
    EXPECT_EQ(text("%Z", 0), "GMT+5:30");
    setenv("TZ", "Asia/Tokyo", 1);
    EXPECT_EQ(text("%z %Z", 0), "+0900 GMT+9:00");
    setenv("TZNAME", "XST,XDT", 1);
    EXPECT_EQ(text("%Z", 0), "XST");
    EXPECT_EQ(text("%Z", 1), "XDT");
    setenv("TZNAME", "ONE", 1);
    EXPECT_EQ(text("%Z", 1), "ONE");
}

// Threads formatting at once with the zone directives share the remembered
// zone data under its lock and all get the same texts.
TEST(Formatter, ThreadsFormatAtOnce) {
    const DateTimeFields f = record(1709647629);
    char want[128];
    ASSERT_GT(format_date_time(want, sizeof want, "%F %T %Z %z", &f), 0u);
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&, k] {
            char out[128];
            for (int i = 0; i < 2000; ++i) {
                out[0] = '\0';
                format_date_time(out, sizeof out, "%F %T %Z %z", &f);
                if (std::strcmp(out, want) != 0) ++mismatches[size_t(k)];
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(Formatter, ZoneNameTable) {
    struct {
        long west;
        bool dst;
        const char* name;
    } cases[] = {
        {300, false, "EST"},     {300, true, "EDT"},        {-60, true, "MET DST"},
        {-600, true, "EST"},     {-480, false, "WST"},      {-480, true, "GMT+8:00"},
        {60, false, "GMT-1:00"}, {-330, false, "GMT+5:30"},
    };
    const char* saved = getenv("TZNAME");
    const std::string keep = saved ? saved : "";
    unsetenv("TZNAME");
    for (const auto& c : cases) {
        char out[256];
        time_zone_name(out, sizeof out, c.west, c.dst);
        EXPECT_STREQ(out, c.name) << c.west << " " << c.dst;
    }
    if (saved) setenv("TZNAME", keep.c_str(), 1);
}

// The ISO week of each day by the Thursday rule: the week belongs to the
// year of its Thursday, and counts from that year's first Thursday (the rule
// gives what Python's date.isocalendar gives on every day of these years).
TEST(Formatter, IsoWeeksFrom2000To2030) {
    struct tm start {};
    start.tm_year = 100;
    start.tm_mday = 1;
    const time_t first = timegm(&start);
    char out[32];
    for (time_t t = first;; t += 86400) {
        struct tm g;
        gmtime_r(&t, &g);
        if (g.tm_year + 1900 > 2030) break;
        const time_t thursday = t + 86400 * (3 - (g.tm_wday + 6) % 7);
        struct tm th;
        gmtime_r(&thursday, &th);
        char want[32];
        std::snprintf(want, sizeof want, "%d-%02d %02d", th.tm_year + 1900, th.tm_yday / 7 + 1,
                      (th.tm_year + 1900) % 100);
        const DateTimeFields f = record(t);
        ASSERT_GT(format_date_time(out, sizeof out, "%G-%V %g", &f), 0u);
        ASSERT_STREQ(out, want) << g.tm_year + 1900 << "-" << g.tm_mon + 1 << "-" << g.tm_mday;
    }
}

} // namespace
