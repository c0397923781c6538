// Dates and times: the broken-down record, conversion of POSIX seconds into
// it and strftime-style formatting, as the dataframe date cells use them.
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
    int32_t year;    // minus 1900 in the records of posix_to_tm
    int32_t weekday; // 0 = Sunday
    int32_t yearday; // 0 = 1 January
    int32_t isdst;
    int64_t utc_offset;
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

// "%Y-%m-%d": the format of a date cell whose column has none of its own.
const char* default_date_format();

// Fills f with the date of the seconds moved by offset hours (its fraction
// is minutes), the year minus 1900. 0, or 1 for NaN, infinities and dates
// outside what the record can hold (f is then cleared).
int posix_to_tm(DateTimeFields* f, PosixSeconds seconds, double utc_offset_hours);

// Writes f under the strftime-style format into buffer, with %L for the
// milliseconds and %q for the quarter. Returns the number of characters
// written before the terminating zero, or 0 when an argument is null or
// zero, the text is empty or it does not fit.
size_t format_date_time(char* buffer, size_t size, const char* format, const DateTimeFields* f);
