// The calendar routines under TZ=UTC: the British calendar's leap rules and
// its 1752 gap, the day count of the epoch, carries and borrows through
// every field, and the conversions on both sides of the range that the
// system's local-time functions cover.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "calendar.h"

namespace {

struct Calendar : ::testing::Test {
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

CalendarFields date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return {second, minute, hour, day, month - 1, year, 0, 0};
}

void expect_date(const CalendarFields& f, int year, int month, int day, int hour, int minute,
                 int second, int weekday) {
    EXPECT_EQ(f.year, year);
    EXPECT_EQ(f.month, month - 1);
    EXPECT_EQ(f.day, day);
    EXPECT_EQ(f.hour, hour);
    EXPECT_EQ(f.minute, minute);
    EXPECT_EQ(f.second, second);
    EXPECT_EQ(f.weekday, weekday);
}

TEST_F(Calendar, TheEpochIsDay719164AndAThursday) {
    CalendarFields f = date(1970, 1, 1);
    EXPECT_EQ(days_before_year(&f), DAY_COUNT_1970);
    normalize_datetime(&f);
    EXPECT_EQ(f.weekday, 4);
    EXPECT_EQ(f.yearday, 0);
}

TEST_F(Calendar, SeventeenFiftyTwoLosesThirdToThirteenthSeptember) {
    CalendarFields a = date(1752, 1, 1), b = date(1753, 1, 1);
    EXPECT_EQ(days_before_year(&b) - days_before_year(&a), 355);
    // 3 September is moved onto the 14th, a Thursday; the 2nd was a Wednesday.
    CalendarFields f = date(1752, 9, 3);
    normalize_datetime(&f);
    expect_date(f, 1752, 9, 14, 0, 0, 0, 4);
    CalendarFields g = date(1752, 9, 2);
    normalize_datetime(&g);
    EXPECT_EQ(g.weekday, 3);
    EXPECT_EQ(f.yearday - g.yearday, 1);
    CalendarFields h = date(1752, 9, 14), k = date(1752, 9, 2);
    EXPECT_EQ(datetime_to_seconds(&h) - datetime_to_seconds(&k), 86400.0);
    // Days of the short September carry and borrow across its gap; a day
    // past its 30th moves on from the 30th (31 September is 12 October).
    CalendarFields last = date(1752, 9, 30);
    normalize_datetime(&last);
    expect_date(last, 1752, 9, 30, 0, 0, 0, 6);
    CalendarFields next = date(1752, 9, 31);
    normalize_datetime(&next);
    expect_date(next, 1752, 10, 12, 0, 0, 0, 4);
    CalendarFields back = date(1752, 10, 0);
    normalize_datetime(&back);
    expect_date(back, 1752, 9, 30, 0, 0, 0, 6);
}

TEST_F(Calendar, JulianLeapYearsBefore1800GregorianAfter) {
    const struct {
        int year;
        bool leap;
    } cases[] = {{1700, true},  {1600, true}, {1704, true},  {1800, false},
                 {1900, false}, {2000, true}, {2023, false}, {2024, true}};
    for (const auto& c : cases) {
        CalendarFields f = date(c.year, 2, 29);
        normalize_datetime(&f);
        EXPECT_EQ(f.month, c.leap ? 1 : 2) << c.year;
        EXPECT_EQ(f.day, c.leap ? 29 : 1) << c.year;
    }
}

TEST_F(Calendar, FieldsCarryAndBorrow) {
    CalendarFields f = date(2023, 12, 31, 23, 59, 61);
    normalize_datetime(&f);
    expect_date(f, 2024, 1, 1, 0, 0, 1, 1);
    EXPECT_EQ(f.yearday, 0);
    CalendarFields g = date(2000, 1, 1, 0, 0, -1);
    normalize_datetime(&g);
    expect_date(g, 1999, 12, 31, 23, 59, 59, 5);
    CalendarFields h = date(2001, 1, 1, 0, -120, 0);
    normalize_datetime(&h);
    expect_date(h, 2000, 12, 31, 22, 0, 0, 0);
    // Months above December and below January move the year.
    CalendarFields m = {0, 0, 0, 15, 14, 2020, 0, 0};
    normalize_datetime(&m);
    expect_date(m, 2021, 3, 15, 0, 0, 0, 1);
    CalendarFields n = {0, 0, 0, 1, -1, 2020, 0, 0};
    normalize_datetime(&n);
    expect_date(n, 2019, 12, 1, 0, 0, 0, 0);
}

TEST_F(Calendar, SecondsConvertBothWays) {
    const struct {
        double t;
        int year, month, day, hour, minute, second, weekday;
    } cases[] = {
        {0, 1970, 1, 1, 0, 0, 0, 4},
        {-86400, 1969, 12, 31, 0, 0, 0, 3},
        {-1, 1969, 12, 31, 23, 59, 59, 3},
        {-2208988800.0, 1900, 1, 1, 0, 0, 0, 1},
        {-5359519785.0, 1800, 3, 1, 12, 30, 15, 6},
        {4107542400.0, 2100, 3, 1, 0, 0, 0, 1},
        {2147483647.0, 2038, 1, 19, 3, 14, 7, 2},
    };
    for (const auto& c : cases) {
        CalendarFields f;
        seconds_to_datetime(&f, c.t);
        expect_date(f, c.year, c.month, c.day, c.hour, c.minute, c.second, c.weekday);
        CalendarFields g = date(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(datetime_to_seconds(&g), c.t) << c.t;
    }
}

} // namespace
