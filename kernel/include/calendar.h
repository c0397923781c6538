// The local-date routines of the clock and date-vector intrinsics: the day of
// year, the day count and the normalisation of the one calendar of the engine
// (kernel/datetime/calendar.cpp: Julian leap years before 1800, Gregorian
// from 1800, 1752 of 355 days without 3 to 13 September; day 0 is 1 January
// of year 1, 1 January 1970 is day 719164, a Thursday), and the conversion
// between seconds since 1970-01-01 00:00:00 UTC and broken-down local dates.
// The date-vector intrinsics call them directly.
#pragma once

#include <cstdint>

struct CalendarFields {
    int32_t second;
    int32_t minute;
    int32_t hour;
    int32_t day;     // of the month, from 1
    int32_t month;   // 0 = January
    int32_t year;    // the full year
    int32_t weekday; // 0 = Sunday
    int32_t yearday; // from 0
};
static_assert(sizeof(CalendarFields) == 32);

constexpr int64_t DAY_COUNT_1970 = 719164;

// The day of the year (from 0) of day, month (0-11) and year.
int32_t days_before_month(int32_t day, int32_t month, int32_t year);
// The day count of the record's date.
int64_t days_before_year(const CalendarFields* f);
// Brings every field into range; fills in the day of week and of year.
void normalize_datetime(CalendarFields* f);
// The record read as local time, in seconds since 1970-01-01 00:00:00 UTC
// (normalised first): years 1970 to 2037 through mktime, the others from the
// day count and the local offset of 1970-01-01.
double datetime_to_seconds(CalendarFields* f);
// The local date of t seconds since 1970-01-01 00:00:00 UTC.
void seconds_to_datetime(CalendarFields* f, double t);
