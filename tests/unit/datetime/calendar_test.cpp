// The calendar and its conversions: every day from 1600 to 2400 against a day
// counter walked with its own month lengths, the system library (proleptic
// Gregorian, so from 1753 on), the 1752 switch and the DtScalar reading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>

#include "datetime.h"

namespace {

// Month lengths of the reference walk, written independently of the engine.
int ref_length(int y, int m) {
    static const int common[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y == 1752 && m == 8) return 30; // 1, 2, 14..30: the walk skips 3..13
    if (m != 1) return common[m];
    // Before 1800 every fourth year is a leap year, which makes 1700 one. The limit can lie at
    // 1800 and not at 1752, because no century year falls between them and both rules agree there.
    const bool leap = y < 1800 ? y % 4 == 0 : (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return leap ? 29 : 28;
}

// Months count from zero, as in struct tm. Values out of range are passed on as they are, and
// weekday and yearday stay 0 until a calendar function fills them.
DateTimeFields date(int y, int m, int d, int hh = 0, int mi = 0, int ss = 0) {
    DateTimeFields f{};
    f.year = y;
    f.month = m;
    f.day = d;
    f.hour = hh;
    f.minute = mi;
    f.second = ss;
    return f;
}

TEST(Calendar, EveryDayFrom1600To2400) {
    // 1599 Julian years before 1600: 1599 * 365 + 399 leap days.
    int64_t n = 1599 * 365 + 399;
    // Day 0 is a Saturday, number 6. For 1 January 1600 n is 584034, and (584034 + 6) % 7 gives 2,
    // a Tuesday.
    int weekday = static_cast<int>((n + 6) % 7);
    for (int y = 1600; y <= 2400; ++y) {
        int yday = 0;
        for (int m = 0; m < 12; ++m) {
            for (int d = 1; d <= ref_length(y, m); ++d) {
                // Only the day number jumps. n, yday and weekday were already moved on after the
                // 2nd, so the 14th is the very next day in all three counts.
                if (y == 1752 && m == 8 && d == 3) d = 14;
                DateTimeFields f = date(y, m, d, 12, 30, 15);
                ASSERT_EQ(days_since_year_one(&f), n) << y << "-" << m + 1 << "-" << d;
                ASSERT_EQ(day_of_year(&f), yday);
                const double t = tm_to_posix(&f, 0);
                // 45015 is 12:30:15 in seconds: 43200 + 1800 + 15.
                ASSERT_EQ(t, double(n - DAY_NUMBER_1970) * 86400 + 45015);
                // tm_to_posix also fills in the weekday and day of the year, so these two checks
                // must come after it.
                ASSERT_EQ(f.weekday, weekday);
                ASSERT_EQ(f.yearday, yday);
                DateTimeFields g;
                ASSERT_EQ(posix_to_fields(&g, t, 0), 0);
                ASSERT_EQ(g.year, y);
                ASSERT_EQ(g.month, m);
                ASSERT_EQ(g.day, d);
                ASSERT_EQ(g.hour, 12);
                ASSERT_EQ(g.weekday, weekday);
                // The date as decimal digits YYYYMMDDhhmmss, with the month from 1. Fourteen
                // digits fit exactly in a double, so the comparisons can be exact.
                const double dt = y * 1e10 + (m + 1) * 1e8 + d * 1e6 + 123015;
                ASSERT_EQ(dt_to_fields(&g, dt, 0), 0);
                ASSERT_EQ(g.year, y);
                ASSERT_EQ(g.month, m);
                ASSERT_EQ(g.day, d);
                ASSERT_EQ(fields_to_dt(&g, 0), dt);
                if (y > 1752) {
                    // The system library counts the proleptic Gregorian
                    // calendar, which this one is from 1753 on.
                    struct tm s {};
                    s.tm_year = y - 1900;
                    s.tm_mon = m;
                    s.tm_mday = d;
                    s.tm_hour = 12;
                    s.tm_min = 30;
                    s.tm_sec = 15;
                    ASSERT_EQ(double(timegm(&s)), t);
                    ASSERT_EQ(s.tm_wday, weekday);
                }
                ++n;
                ++yday;
                weekday = (weekday + 1) % 7;
            }
        }
    }
}

// Beyond 2400 to 9999, every fifth day against the system library's
// proleptic Gregorian calendar, both ways.
TEST(Calendar, GregorianYearsTo9999AgreeWithTheSystemLibrary) {
    struct tm start {};
    start.tm_year = 2401 - 1900;
    start.tm_mday = 1;
    // The extra 3661 seconds shift the time by 1:01:01 each step, so hours, minutes and seconds
    // vary too. The loop has no condition and ends at the break after year 9999.
    for (time_t t = timegm(&start);; t += 5 * 86400 + 3661) {
        struct tm g;
        gmtime_r(&t, &g);
        if (g.tm_year + 1900 > 9999) break;
        DateTimeFields f;
        ASSERT_EQ(posix_to_fields(&f, double(t), 0), 0);
        ASSERT_EQ(f.year, g.tm_year + 1900) << t;
        ASSERT_EQ(f.month, g.tm_mon) << t;
        ASSERT_EQ(f.day, g.tm_mday) << t;
        ASSERT_EQ(f.hour, g.tm_hour) << t;
        ASSERT_EQ(f.minute, g.tm_min) << t;
        ASSERT_EQ(f.second, g.tm_sec) << t;
        ASSERT_EQ(f.weekday, g.tm_wday) << t;
        ASSERT_EQ(f.yearday, g.tm_yday) << t;
        ASSERT_EQ(tm_to_posix(&f, 0), double(t));
    }
}

TEST(Calendar, LandmarksAndLeapYears) {
    DateTimeFields f = date(1970, 0, 1);
    EXPECT_EQ(days_since_year_one(&f), 719164);
    EXPECT_EQ(tm_to_posix(&f, 0), 0);
    EXPECT_EQ(f.weekday, 4); // Thursday
    f = date(1, 0, 1);
    EXPECT_EQ(days_since_year_one(&f), 0);
    // The weekday is still 0 from date(), so the fields must be normalised before it is read.
    normalize_fields(&f);
    EXPECT_EQ(f.weekday, 6); // Saturday
    f = date(1752, 0, 1);
    normalize_fields(&f);
    EXPECT_EQ(f.weekday, 3); // Wednesday
    f = date(1752, 8, 14);
    normalize_fields(&f);
    EXPECT_EQ(f.weekday, 4); // Thursday
    f = date(1753, 0, 1);
    DateTimeFields g = date(1752, 0, 1);
    // 1752 was a leap year that lost eleven days: 366 - 11 = 355.
    EXPECT_EQ(days_since_year_one(&f) - days_since_year_one(&g), 355);

    EXPECT_TRUE(is_leap_year(1700));
    EXPECT_FALSE(is_leap_year(1800));
    EXPECT_FALSE(is_leap_year(1900));
    EXPECT_TRUE(is_leap_year(2000));
    EXPECT_TRUE(is_leap_year(0));
    EXPECT_TRUE(is_leap_year(-4));
    EXPECT_FALSE(is_leap_year(-1));

    // Each row holds the input and then the expected date, months from zero. In September 1752 the
    // day numbers 3 to 13 and those past 30 move on by 11: 31 becomes 42, less 30 is 12 October.
    // Day 0 is the last day of the month before, so March -28 in 2023 lies 28 days before 28
    // February, on 31 January.
    struct {
        int y, m, d;
        int ey, em, ed;
    } carried[] = {
        {1700, 1, 29, 1700, 1, 29}, // Julian leap day exists
        {1800, 1, 29, 1800, 2, 1},  // not a leap year
        {2000, 1, 29, 2000, 1, 29},  {1900, 1, 29, 1900, 2, 1},
        {1752, 8, 3, 1752, 8, 14},   {1752, 8, 13, 1752, 8, 24},
        {1752, 8, 31, 1752, 9, 12},  {1752, 9, 0, 1752, 8, 30}, // 1 October less one day
        {2024, 12, 1, 2025, 0, 1},                              // month 13
        {2024, -1, 1, 2023, 11, 1},  {2024, 2, 0, 2024, 1, 29},
        {2023, 2, -28, 2023, 0, 31},
    };
    for (const auto& c : carried) {
        f = date(c.y, c.m, c.d);
        normalize_fields(&f);
        EXPECT_EQ(f.year, c.ey) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(f.month, c.em) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(f.day, c.ed) << c.y << "-" << c.m << "-" << c.d;
    }
    // 1752-09-14 less one day is 2 September.
    f = date(1752, 8, 14);
    ASSERT_EQ(posix_to_fields(&g, tm_to_posix(&f, 0) - 86400, 0), 0);
    EXPECT_EQ(g.month, 8);
    EXPECT_EQ(g.day, 2);
    // 1752-09-02 23:59:59 plus one second.
    f = date(1752, 8, 2, 23, 59, 60);
    // The 60th second carries through minute and hour into day 3, which the switch turns into the
    // 14th.
    normalize_fields(&f);
    EXPECT_EQ(f.month, 8);
    EXPECT_EQ(f.day, 14);
    EXPECT_EQ(f.hour, 0);
}

TEST(Calendar, SecondsOutsideTheSystemRange) {
    DateTimeFields f;
    // Fractions count forward from the whole second below: -1.5 is 23:59:58 plus 500 ms. 0.9996
    // rounds to 1000 ms and must carry into the next second. Two rows lie at the ends of the
    // 32-bit range, one just past it.
    struct {
        double t;
        int y, m, d, hh, mi, ss, ms;
    } cases[] = {
        {-86400, 1969, 11, 31, 0, 0, 0, 0},
        {2147483648.0, 2038, 0, 19, 3, 14, 8, 0},
        {-2147483648.0, 1901, 11, 13, 20, 45, 52, 0},
        {-1.5, 1969, 11, 31, 23, 59, 58, 500},
        {-0.25, 1969, 11, 31, 23, 59, 59, 750},
        {0.9996, 1970, 0, 1, 0, 0, 1, 0},
        {253402300799.0, 9999, 11, 31, 23, 59, 59, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(posix_to_fields(&f, c.t, 0), 0) << c.t;
        EXPECT_EQ(f.year, c.y) << c.t;
        EXPECT_EQ(f.month, c.m) << c.t;
        EXPECT_EQ(f.day, c.d) << c.t;
        EXPECT_EQ(f.hour, c.hh) << c.t;
        EXPECT_EQ(f.minute, c.mi) << c.t;
        EXPECT_EQ(f.second, c.ss) << c.t;
        EXPECT_EQ(f.milliseconds, c.ms) << c.t;
    }
    EXPECT_EQ(posix_to_fields(&f, NAN, 0), 1);
    EXPECT_EQ(posix_to_fields(&f, -INFINITY, 0), 1);
    // posix_to_tm subtracts 1900 from the year.
    ASSERT_EQ(posix_to_tm(&f, 0, 0), 0);
    EXPECT_EQ(f.year, 70);
}

TEST(Calendar, Offsets) {
    DateTimeFields f;
    ASSERT_EQ(dt_to_fields(&f, 20240101000000, 5.5), 0);
    EXPECT_EQ(f.hour, 5);
    EXPECT_EQ(f.minute, 30);
    // 0.33 hours are 19.8 minutes. The reading from a decimal date rounds them to 20, the one from
    // seconds cuts them to 19.
    ASSERT_EQ(dt_to_fields(&f, 20240101000000, 5.33), 0);
    EXPECT_EQ(f.minute, 20); // rounded
    ASSERT_EQ(posix_to_fields(&f, 0, 5.33), 0);
    EXPECT_EQ(f.hour, 5);
    EXPECT_EQ(f.minute, 19); // rounded down
    ASSERT_EQ(posix_to_fields(&f, 0, -5.25), 0);
    EXPECT_EQ(f.day, 31);
    EXPECT_EQ(f.hour, 18);
    EXPECT_EQ(f.minute, 45);
    DateTimeFields g = date(1970, 0, 1);
    // The offset is added in this direction as well: midnight plus two hours is 7200.
    EXPECT_EQ(tm_to_posix(&g, 2), 7200);
    g = date(2024, 2, 5, 14, 7);
    EXPECT_EQ(fields_to_dt(&g, -1), 20240305130700);
    // Milliseconds carry whole seconds.
    g = date(2000, 0, 1, 0, 0, 0);
    // Of the 2500 ms two seconds move into the time and 500 stay in the field, which the call
    // changes in place.
    g.milliseconds = 2500;
    EXPECT_EQ(tm_to_posix(&g, 0), 946684802.5);
    EXPECT_EQ(g.milliseconds, 500);
}

TEST(Calendar, DtScalarReading) {
    // Short numbers are filled with zeros on the right to 14 digits, so 20241 becomes
    // 20241000000000, whose month reads as 10.
    struct {
        double x;
        double normalised;
    } valid[] = {
        {2024, 20240000000000},           {202403, 20240300000000}, {20240315, 20240315000000},
        {2024031514, 20240315140000},     {20241, 20241000000000},  {1000, 10000000000000},
        {99999999999999, 99999999999999},
    };
    for (const auto& c : valid) {
        double x = c.x;
        ASSERT_EQ(normalize_dt_scalar(&x), 0) << c.x;
        EXPECT_EQ(x, c.normalised) << c.x;
    }
    // Fewer than four digits before the point, more than fourteen, negative and non-finite values
    // are refused.
    for (double x : {999.0, 1e14, 0.0, -20240101.0, double(NAN), double(INFINITY)}) {
        double y = x;
        EXPECT_EQ(normalize_dt_scalar(&y), 1) << x;
    }
    DateTimeFields f;
    // A month or day of 00 reads as 1, so 2024 is 1 January. Fractions of a second are dropped,
    // and month 13 or hour 24 carries into the next year or day.
    struct {
        double x;
        int y, m, d, hh, ss;
    } read[] = {
        {2024, 2024, 0, 1, 0, 0},
        {20241, 2024, 9, 1, 0, 0},
        {20240101120000.7, 2024, 0, 1, 12, 0},
        {17520903000000, 1752, 8, 14, 0, 0},
        {17520931000000, 1752, 9, 12, 0, 0},
        {20241301000000, 2025, 0, 1, 0, 0},
        {20240101240000, 2024, 0, 2, 0, 0},
    };
    for (const auto& c : read) {
        ASSERT_EQ(dt_to_fields(&f, c.x, 0), 0) << c.x;
        EXPECT_EQ(f.year, c.y) << c.x;
        EXPECT_EQ(f.month, c.m) << c.x;
        EXPECT_EQ(f.day, c.d) << c.x;
        EXPECT_EQ(f.hour, c.hh) << c.x;
        EXPECT_EQ(f.second, c.ss) << c.x;
    }
    f = date(1, 2, 3);
    EXPECT_EQ(dt_to_fields(&f, 50, 0), 1);
    EXPECT_EQ(f.year, 1); // unchanged
    ASSERT_EQ(dt_to_tm(&f, 2024, 0), 0);
    // dt_to_tm counts years from 1900, so 2024 gives 124.
    EXPECT_EQ(f.year, 124);
}

} // namespace
