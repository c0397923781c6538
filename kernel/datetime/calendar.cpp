// The British calendar (Julian to 1752, eleven days of September 1752 left
// out, Gregorian from 1753) and the conversions between DtScalar values,
// POSIX seconds and the broken-down record, all from the engine's own day
// count, which agrees with the system library's timegm and gmtime_r where
// those apply (from 1753 on).
#include <cmath>
#include <cstring>
#include <ctime>

#include "datetime.h"

namespace {

constexpr int32_t MONTH_LENGTHS[3][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 19, 31, 30, 31}, // 1752
};

// Seconds of whose day number a 32-bit count still holds.
constexpr double SUPPORTED_SECONDS = 1.8e14;

const int32_t* lengths_of(int64_t year) {
    return MONTH_LENGTHS[(year == 1752) + is_leap_year(year)];
}

int64_t floor_div(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Gregorian leap years among the years 1 .. y - 1.
int64_t gregorian_leaps_before(int64_t y) {
    return (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400;
}

constexpr int64_t DAYS_BEFORE_1752 = 1751 * 365 + 1751 / 4;

// Day number of 1 January of year, also for years below 1 (Julian rule
// continued backwards), so that moves across year 1 stay consistent.
int64_t days_before_year(int64_t y) {
    if (y <= 1752) return (y - 1) * 365 + floor_div(y - 1, 4);
    return DAYS_BEFORE_1752 + 355 + (y - 1753) * 365 + gregorian_leaps_before(y) -
           gregorian_leaps_before(1753);
}

// Days before each month, by the rows of MONTH_LENGTHS.
constexpr int32_t DAYS_BEFORE_MONTH[3][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 263, 294, 324},
};

int32_t days_before_month(int64_t year, int32_t month) {
    return DAYS_BEFORE_MONTH[(year == 1752) + is_leap_year(year)][month];
}

bool is_gap_month(int64_t year, int32_t month) {
    return year == 1752 && month == 8;
}

// The 0-based position of day in its month: September 1752 counts 14 as its
// third day.
int32_t day_position(int64_t year, int32_t month, int32_t day) {
    if (is_gap_month(year, month) && day >= 14 && day <= 30) return day - 12;
    return day - 1;
}

// The date of a day number.
void date_of_day_number(int64_t n, DateTimeFields* f) {
    int64_t y = floor_div(n * 400, 146097) + 1;
    while (days_before_year(y) > n) --y;
    while (days_before_year(y + 1) <= n) ++y;
    int32_t rest = static_cast<int32_t>(n - days_before_year(y));
    const int32_t* len = lengths_of(y);
    int32_t m = 0;
    while (m < 11 && rest >= len[m]) rest -= len[m++];
    f->year = static_cast<int32_t>(y);
    f->month = m;
    f->day = (is_gap_month(y, m) && rest >= 2) ? rest + 12 : rest + 1;
}

// value into 0 .. base - 1, whole bases carried into *higher (floor division).
void carry(int32_t* value, int32_t* higher, int32_t base) {
    const int64_t v = *value;
    const int64_t q = floor_div(v, base);
    *higher = static_cast<int32_t>(*higher + q);
    *value = static_cast<int32_t>(v - q * base);
}

// A field value from a double, held to +-2^30 so that the carries that follow
// stay inside 32 bits; such fields are beyond the supported dates anyway.
int32_t field_of(double x) {
    constexpr double LIMIT = 1073741824.0;
    if (!(x == x)) return 0;
    return static_cast<int32_t>(x > LIMIT ? LIMIT : (x < -LIMIT ? -LIMIT : x));
}

// Whole seconds out of the milliseconds; the fraction stays, sign kept.
void carry_milliseconds(DateTimeFields* f) {
    const double m = f->milliseconds / 1000.0;
    const double whole = std::trunc(m);
    f->milliseconds = field_of(std::round((m - whole) * 1000.0));
    f->second = field_of(f->second + std::round(whole));
}

double fraction(double x) {
    return x - std::trunc(x);
}

} // namespace

bool is_leap_year(int64_t year) {
    if (year < 1800) return (static_cast<uint64_t>(year) & 3u) == 0;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t month_length(int64_t year, int32_t month) {
    return lengths_of(year)[month];
}

int64_t days_since_year_one(const DateTimeFields* f) {
    const int64_t y = f->year < 1 ? 1 : f->year;
    return days_before_year(y) + days_before_month(y, f->month) + day_position(y, f->month, f->day);
}

int32_t day_of_year(const DateTimeFields* f) {
    return days_before_month(f->year, f->month) + day_position(f->year, f->month, f->day);
}

int32_t normalize_fields(DateTimeFields* f) {
    carry(&f->second, &f->minute, 60);
    carry(&f->minute, &f->hour, 60);
    carry(&f->hour, &f->day, 24);
    carry(&f->month, &f->year, 12);
    const int64_t y = f->year;
    const bool in_range = is_gap_month(y, f->month)
                              ? f->day >= 1 && f->day <= 30 && !(f->day > 2 && f->day < 14)
                              : f->day >= 1 && f->day <= lengths_of(y)[f->month];
    const int32_t yearday = days_before_month(y, f->month) + day_position(y, f->month, f->day);
    const int64_t n = days_before_year(y) + yearday;
    if (in_range) {
        f->yearday = yearday;
    } else {
        date_of_day_number(n, f);
        f->yearday = day_of_year(f);
    }
    // 0001-01-01 was a Saturday.
    f->weekday = static_cast<int32_t>(((n + 6) % 7 + 7) % 7);
    return f->yearday;
}

int normalize_dt_scalar(double* x) {
    const double v = *x;
    if (!(v >= 1000.0 && v < 1e14)) return 1;
    int d = static_cast<int>(std::floor(std::log10(v)));
    double scaled = d == 13 ? v : v * std::pow(10.0, 13 - d);
    // log10 may round across a power of ten just below it.
    if (scaled >= 1e14)
        scaled = v * std::pow(10.0, 12 - d);
    else if (scaled < 1e13)
        scaled = v * std::pow(10.0, 14 - d);
    *x = scaled;
    return 0;
}

int dt_to_fields(DateTimeFields* f, double x, double offset) {
    if (normalize_dt_scalar(&x)) return 1;
    std::memset(f, 0, sizeof *f);
    f->isdst = -1;
    f->year = static_cast<int32_t>(std::floor(x / 1e10));
    f->month = static_cast<int32_t>(std::fmax(std::floor(std::fmod(x, 1e10) / 1e8), 1.0)) - 1;
    f->day = static_cast<int32_t>(std::fmax(std::floor(std::fmod(x, 1e8) / 1e6), 1.0));
    f->hour = field_of(std::floor(std::fmod(x, 1e6) / 1e4) + std::trunc(offset));
    f->minute = field_of(std::floor(std::fmod(x, 1e4) / 100) + std::round(fraction(offset) * 60));
    f->second = static_cast<int32_t>(std::trunc(std::fmod(x, 100)));
    normalize_fields(f);
    return 0;
}

int dt_to_tm(DateTimeFields* f, double x, double offset) {
    const int r = dt_to_fields(f, x, offset);
    f->year -= 1900;
    return r;
}

double fields_to_dt(DateTimeFields* f, double offset) {
    f->minute = field_of(f->minute + std::floor(fraction(offset) * 60));
    f->hour = field_of(f->hour + std::trunc(offset));
    carry_milliseconds(f);
    normalize_fields(f);
    return f->second + f->minute * 100.0 + f->hour * 1e4 + f->day * 1e6 + (f->month + 1) * 1e8 +
           f->year * 1e10;
}

double tm_to_posix(DateTimeFields* f, double offset) {
    carry_milliseconds(f);
    normalize_fields(f);
    // The day count gives what timegm gives for the years it covers (the
    // calendar tests compare every day) without its cost.
    const double seconds = f->second + 60.0 * f->minute + 3600.0 * f->hour +
                           86400.0 * static_cast<double>(days_since_year_one(f) - DAY_NUMBER_1970);
    return offset * 3600 + seconds + f->milliseconds / 1000.0;
}

int posix_to_fields(DateTimeFields* f, PosixSeconds t, double offset) {
    std::memset(f, 0, sizeof *f);
    if (!std::isfinite(t) || !(std::fabs(t) <= SUPPORTED_SECONDS)) return 1;
    const double whole = std::floor(t);
    f->milliseconds = static_cast<int32_t>(std::round((t - whole) * 1000.0));
    // The day count gives what gmtime_r gives for the seconds it covers
    // (the calendar tests compare every day) without its lock and cost.
    const int64_t T = static_cast<int64_t>(whole);
    const int64_t day = floor_div(T, 86400);
    date_of_day_number(DAY_NUMBER_1970 + day, f);
    f->second = static_cast<int32_t>(T - day * 86400);
    if (std::isfinite(offset)) {
        f->minute = field_of(f->minute + std::floor(fraction(offset) * 60));
        f->hour = field_of(f->hour + std::trunc(offset));
    }
    carry_milliseconds(f);
    normalize_fields(f);
    return 0;
}

int posix_to_tm(DateTimeFields* f, PosixSeconds t, double offset) {
    const int r = posix_to_fields(f, t, offset);
    f->year -= 1900;
    return r;
}
