// The calendar routines: month lengths of the British calendar, day counts,
// normalisation with carries in both directions, and the conversions between
// seconds and local dates (localtime_r and mktime for the years they cover
// safely, the day count elsewhere).
#include "calendar.h"

#include <cmath>
#include <ctime>

namespace {

constexpr int32_t MONTH_LENGTHS[3][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 19, 31, 30, 31}, // 1752
};

bool is_leap(int64_t year) {
    if (year < 1800) return year % 4 == 0;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

const int32_t* lengths_of(int64_t year) {
    if (year == 1752) return MONTH_LENGTHS[2];
    return MONTH_LENGTHS[is_leap(year) ? 1 : 0];
}

int64_t year_length(int64_t year) {
    if (year == 1752) return 355;
    return is_leap(year) ? 366 : 365;
}

// value into 0 .. base - 1, the whole bases carried into *higher.
void carry(int32_t* value, int32_t* higher, int32_t base) {
    if (*value >= base) {
        *higher += *value / base;
        *value %= base;
    } else if (*value < 0) {
        const int32_t r = -*value % base;
        *higher -= (-*value + base - 1) / base;
        *value = r ? base - r : 0;
    }
}

// Seconds that mktime gives for 1970-01-01 00:00:00 local time: the local
// offset of the epoch, with the sign of "local minus UTC" reversed.
double epoch_local_offset() {
    struct tm t {};
    t.tm_year = 70;
    t.tm_mday = 1;
    t.tm_isdst = -1;
    return static_cast<double>(mktime(&t));
}

} // namespace

int32_t days_before_month(int32_t day, int32_t month, int32_t year) {
    const int32_t* len = lengths_of(year);
    int32_t days = day - 1;
    for (int32_t m = 0; m < month && m < 12; ++m) days += len[m];
    if (year == 1752 && month == 8 && day > 13) days -= 11;
    return days;
}

int64_t days_before_year(const CalendarFields* f) {
    int64_t days = 0;
    const int64_t y = f->year;
    if (y > 1) {
        // Whole Julian cycles of four years up to 1752, then year by year.
        const int64_t below = y - 1 < 1751 ? y - 1 : 1751;
        days += below * 365 + below / 4;
        for (int64_t k = 1752; k < y; ++k) days += year_length(k);
    }
    return days + days_before_month(f->day, f->month, f->year);
}

void normalize_datetime(CalendarFields* f) {
    carry(&f->second, &f->minute, 60);
    carry(&f->minute, &f->hour, 60);
    carry(&f->hour, &f->day, 24);
    carry(&f->month, &f->year, 12);
    // September 1752 has 19 days, numbered 1, 2 and 14 to 30: the carries
    // count its positions, and a day of 3 to 13 stands for the 14th to 24th.
    auto in_gap_month = [f] { return f->year == 1752 && f->month == 8; };
    int32_t day = f->day;
    if (in_gap_month() && day > 13) day -= 11;
    while (day < 1) {
        if (--f->month < 0) {
            f->month = 11;
            --f->year;
        }
        day += lengths_of(f->year)[f->month];
    }
    while (day > lengths_of(f->year)[f->month]) {
        day -= lengths_of(f->year)[f->month];
        if (++f->month > 11) {
            f->month = 0;
            ++f->year;
        }
    }
    if (in_gap_month() && day >= 3) day += 11;
    f->day = day;
    f->yearday = days_before_month(f->day, f->month, f->year);
    const int64_t count = days_before_year(f);
    f->weekday = static_cast<int32_t>(((count + 6) % 7 + 7) % 7);
}

double datetime_to_seconds(CalendarFields* f) {
    normalize_datetime(f);
    if (f->year >= 1970 && f->year <= 2037) {
        struct tm t {};
        t.tm_sec = f->second;
        t.tm_min = f->minute;
        t.tm_hour = f->hour;
        t.tm_mday = f->day;
        t.tm_mon = f->month;
        t.tm_year = f->year - 1900;
        t.tm_isdst = -1;
        return static_cast<double>(mktime(&t));
    }
    return f->second + 60.0 * f->minute + 3600.0 * f->hour +
           86400.0 * static_cast<double>(days_before_year(f) - DAY_COUNT_1970) +
           epoch_local_offset();
}

void seconds_to_datetime(CalendarFields* f, double t) {
    *f = CalendarFields{};
    if (t >= 0 && t <= 2147483647.0) {
        const time_t s = static_cast<time_t>(t);
        struct tm lt {};
        localtime_r(&s, &lt);
        f->second = lt.tm_sec;
        f->minute = lt.tm_min;
        f->hour = lt.tm_hour;
        f->day = lt.tm_mday;
        f->month = lt.tm_mon;
        f->year = lt.tm_year + 1900;
        f->weekday = lt.tm_wday;
        f->yearday = lt.tm_yday;
        return;
    }
    const double local = t - epoch_local_offset();
    double days = std::floor(local / 86400.0);
    double seconds = local - days * 86400.0;
    // Day count of the date: the epoch's plus the whole days.
    int64_t remaining = DAY_COUNT_1970 + static_cast<int64_t>(days);
    int64_t year = 1;
    while (remaining > 400) {
        remaining -= year_length(year);
        ++year;
    }
    f->year = static_cast<int32_t>(year);
    f->month = 0;
    f->day = static_cast<int32_t>(remaining) + 1;
    f->second = static_cast<int32_t>(seconds);
    normalize_datetime(f);
}
