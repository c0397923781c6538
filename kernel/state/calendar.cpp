// The local-date routines of the clock and date-vector intrinsics, over the
// date module's calendar (kernel/datetime/calendar.cpp), so that every date of
// the engine follows one British calendar with its September 1752 rules. Only
// what is local lives here: the years 1970 to 2037 and the seconds 0 to
// 2147483647 go through mktime and localtime_r; other dates are the day count
// moved by the local zone's offset at that instant, as localtime_r gives it
// (its daylight saving, its history); only an instant the system cannot
// convert takes the offset that mktime gives for 1970-01-01 00:00:00.
#include "calendar.h"

#include <cmath>
#include <ctime>

#include "datetime.h"

namespace {

DateTimeFields to_fields(const CalendarFields* c) {
    DateTimeFields f{};
    f.second = c->second;
    f.minute = c->minute;
    f.hour = c->hour;
    f.day = c->day;
    f.month = c->month;
    f.year = c->year;
    f.weekday = c->weekday;
    f.yearday = c->yearday;
    f.isdst = -1;
    return f;
}

void from_fields(const DateTimeFields& f, CalendarFields* c) {
    c->second = f.second;
    c->minute = f.minute;
    c->hour = f.hour;
    c->day = f.day;
    c->month = f.month;
    c->year = f.year;
    c->weekday = f.weekday;
    c->yearday = f.yearday;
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

// Seconds east of UTC of the local zone at the instant t (whole seconds
// since 1970), as the system's zone rules give it; false where the system
// cannot convert t.
bool local_offset_at(double t, double* east) {
    if (!(t > -9.0e18 && t < 9.0e18)) return false;
    const time_t s = static_cast<time_t>(std::floor(t));
    struct tm lt {};
    if (!localtime_r(&s, &lt)) return false;
    *east = static_cast<double>(lt.tm_gmtoff);
    return true;
}

} // namespace

int32_t days_before_month(int32_t day, int32_t month, int32_t year) {
    // A month outside 0 .. 11 is read in the year it carries into.
    const int32_t carried = month >= 0 ? month / 12 : -((11 - month) / 12);
    DateTimeFields f{};
    f.day = day;
    f.month = month - carried * 12;
    f.year = year + carried;
    return day_of_year(&f);
}

int64_t days_before_year(const CalendarFields* c) {
    const DateTimeFields f = to_fields(c);
    return days_since_year_one(&f);
}

void normalize_datetime(CalendarFields* c) {
    DateTimeFields f = to_fields(c);
    normalize_fields(&f);
    from_fields(f, c);
}

double datetime_to_seconds(CalendarFields* c) {
    DateTimeFields f = to_fields(c);
    normalize_fields(&f);
    from_fields(f, c);
    if (f.year >= 1970 && f.year <= 2037) {
        struct tm t {};
        t.tm_sec = f.second;
        t.tm_min = f.minute;
        t.tm_hour = f.hour;
        t.tm_mday = f.day;
        t.tm_mon = f.month;
        t.tm_year = f.year - 1900;
        t.tm_isdst = -1;
        return static_cast<double>(mktime(&t));
    }
    // The record's seconds read as UTC, less the offset of the instant they
    // name: taken at the first guess and once more at the instant it gives,
    // so that a date on the other side of a change of offset finds its own.
    const double local = tm_to_posix(&f, 0.0);
    double east = 0;
    if (!local_offset_at(local, &east)) return local + epoch_local_offset();
    double again = east;
    if (local_offset_at(local - east, &again)) east = again;
    return local - east;
}

void seconds_to_datetime(CalendarFields* c, double t) {
    *c = CalendarFields{};
    if (t >= 0 && t <= 2147483647.0) {
        const time_t s = static_cast<time_t>(t);
        struct tm lt {};
        localtime_r(&s, &lt);
        c->second = lt.tm_sec;
        c->minute = lt.tm_min;
        c->hour = lt.tm_hour;
        c->day = lt.tm_mday;
        c->month = lt.tm_mon;
        c->year = lt.tm_year + 1900;
        c->weekday = lt.tm_wday;
        c->yearday = lt.tm_yday;
        return;
    }
    // The fraction of a second is dropped; seconds beyond the calendar's
    // range leave the record cleared.
    DateTimeFields f{};
    double east = 0;
    const double local =
        local_offset_at(t, &east) ? std::floor(t) + east : std::floor(t - epoch_local_offset());
    if (posix_to_fields(&f, local, 0.0) == 0) from_fields(f, c);
}
