// Dates and times: the three number forms (DtScalar YYYYMMDDhhmmss, POSIX
// seconds, date vectors), the broken-down record they convert through, the
// British calendar that every date in the engine uses, the pattern scanner
// and formatter, and the clock readings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

// A date as seconds since 1970-01-01 00:00:00 UTC in one double; the fraction
// holds the milliseconds.
using PosixSeconds = double;

// The broken-down date and time. The first eleven fields are those of the
// system library's struct tm in its order and widths, so that the record can
// be handed to gmtime_r, timegm and strftime; the milliseconds follow.
struct DateTimeFields {
    int32_t second;
    int32_t minute;
    int32_t hour;
    int32_t day;     // of the month, from 1
    int32_t month;   // 0 = January
    int32_t year;    // full; minus 1900 in the records of posix_to_tm and dt_to_tm
    int32_t weekday; // 0 = Sunday
    int32_t yearday; // 0 = 1 January
    int32_t isdst;
    int64_t utc_offset; // only set by the scanner's %z and %Z; never applied
    const char* zone;
    int32_t milliseconds; // 0-999
};
static_assert(offsetof(DateTimeFields, second) == offsetof(struct tm, tm_sec));
static_assert(offsetof(DateTimeFields, day) == offsetof(struct tm, tm_mday));
static_assert(offsetof(DateTimeFields, year) == offsetof(struct tm, tm_year));
static_assert(offsetof(DateTimeFields, isdst) == offsetof(struct tm, tm_isdst));
static_assert(offsetof(DateTimeFields, utc_offset) == offsetof(struct tm, tm_gmtoff));
static_assert(offsetof(DateTimeFields, zone) == offsetof(struct tm, tm_zone));
static_assert(offsetof(DateTimeFields, milliseconds) == sizeof(struct tm));

// Day number of 1970-01-01, counting 0001-01-01 as day 0.
constexpr int64_t DAY_NUMBER_1970 = 719164;

// ---- The calendar. Offsets are hours; their fraction is minutes. ----

// Leap years: every fourth year before 1800 (two's complement below year 1),
// the Gregorian rule from 1800.
bool is_leap_year(int64_t year);
// The days of month (0-11) of year; September 1752 has 19.
int32_t month_length(int64_t year, int32_t month);
// 0 and *x scaled to 14 digits; 1 when *x is not a valid DtScalar (unchanged).
int normalize_dt_scalar(double* x);
// 0 and f filled (full year) with the DtScalar moved by the offset; 1 when the
// DtScalar is not valid (f unchanged).
int dt_to_fields(DateTimeFields* f, double x, double offset);
// dt_to_fields, then the year minus 1900.
int dt_to_tm(DateTimeFields* f, double x, double offset);
// The DtScalar of f moved by the offset; f (full year) normalised in place.
double fields_to_dt(DateTimeFields* f, double offset);
// The POSIX seconds of f (full year) read as UTC, plus offset hours; f
// normalised in place.
double tm_to_posix(DateTimeFields* f, double offset);
// 0 and f filled (full year) with the date of t moved by the offset; 1 for
// NaN, infinities and seconds beyond about 1.8e14 (f cleared).
int posix_to_fields(DateTimeFields* f, PosixSeconds t, double offset);
// posix_to_fields, then the year minus 1900.
int posix_to_tm(DateTimeFields* f, PosixSeconds t, double offset);
// Carries every out-of-range field of f (full year); returns the day of year.
int32_t normalize_fields(DateTimeFields* f);
// The day number of f's date (month 0-11; a year below 1 counts as year 1).
int64_t days_since_year_one(const DateTimeFields* f);
// The 0-based day of the year of f's date.
int32_t day_of_year(const DateTimeFields* f);

// ---- Patterns: strptime/strftime-style with %L milliseconds, %q quarter. ----

// "%Y-%m-%d" and "%Y-%m-%d %H:%M:%S.%L": constants, not to be freed.
const char* default_date_format();
const char* default_datetime_format();
// A heap copy (free it) of the default date-time pattern cut to the n
// pattern characters a scan used: 0 gives "%Y-%m-%d", 1-19 the first n - 1
// characters, 20 or more the whole pattern. Null when memory is short.
char* default_date_format_copy(int n);
// Reads text against pattern into f (not cleared). The position after the
// last character read, or null when the text does not match; *pattern_end
// (when given) receives how far the pattern was used.
const char* scan_date_time(const char* text, const char* pattern, DateTimeFields* f,
                           const char** pattern_end);
// Clears f (day 1), scans, and gives in *used (when given) the count of
// pattern characters used: 0 on failure.
const char* parse_date_time_ext(const char* text, const char* pattern, DateTimeFields* f,
                                int* used);
const char* parse_date_time(const char* text, const char* pattern, DateTimeFields* f);

// Writes f (year minus 1900) under the pattern into buffer. Returns the
// number of characters before the terminating zero, or 0 when an argument is
// null or zero, the text is empty or it does not fit.
size_t format_date_time(char* buffer, size_t size, const char* pattern, const DateTimeFields* f);
// The ISO 8601 week of f (year minus 1900).
int iso8601_week_number(const DateTimeFields* f);
// The zone name of %Z for these minutes west of Greenwich, copied into out
// (at least 256 bytes): TZNAME when set, else the name table or "GMT+h:mm".
void time_zone_name(char* out, size_t size, long minutes_west, bool daylight);

// ---- Clock readings of the local time (the process's TZ). ----

// {hour, minute, second, hundredths}.
void local_time_parts(double out[4]);
// {year since 1900 + year_base, month 1-12, day, hundredths since midnight}.
void local_date_parts(int year_base, double out[4]);
// hour * 360000 + minute * 6000 + second * 100 + milliseconds / 10 (with its
// fraction).
void hundredths_since_midnight(double* out);
