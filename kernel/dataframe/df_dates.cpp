// Reading texts in the default date-time layout "YYYY-MM-DD HH:MM:SS.mmm"
// (any leading part of it) into POSIX seconds, for the comparison of date
// columns with text and the parsing of date columns.
#include <cctype>
#include <cstring>
#include <ctime>

#include "df_internal.h"

namespace {

// Reads exactly n digits at *p into *out.
bool digits(const char** p, int n, int* out) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (!isdigit(static_cast<unsigned char>((*p)[i]))) return false;
        v = v * 10 + ((*p)[i] - '0');
    }
    *p += n;
    *out = v;
    return true;
}

bool days_valid(int year, int month, int day) {
    static const int length[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= length[month - 1] + (month == 2 && leap ? 1 : 0);
}

} // namespace

namespace df {

bool parse_default_datetime(const char* text, double* out) {
    if (!text) return false;
    const char* p = text;
    while (*p == ' ') ++p;
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0, milli = 0;
    if (!digits(&p, 4, &year)) return false;
    // Each further field needs its separator and the fields before it.
    if (*p == '-' && ++p && !digits(&p, 2, &month)) return false;
    if (*p == '-' && ++p && !digits(&p, 2, &day)) return false;
    if ((*p == ' ' || *p == 'T') && isdigit(static_cast<unsigned char>(p[1])) && ++p &&
        !digits(&p, 2, &hour))
        return false;
    if (*p == ':' && ++p && !digits(&p, 2, &minute)) return false;
    if (*p == ':' && ++p && !digits(&p, 2, &second)) return false;
    if (*p == '.') {
        ++p;
        int scale = 100;
        if (!isdigit(static_cast<unsigned char>(*p))) return false;
        while (isdigit(static_cast<unsigned char>(*p))) {
            milli += (*p - '0') * scale;
            scale /= 10;
            ++p;
        }
    }
    while (*p == ' ') ++p;
    if (*p) return false;
    if (!days_valid(year, month, day) || hour > 23 || minute > 59 || second > 60) return false;
    struct tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    *out = static_cast<double>(timegm(&tm)) + milli / 1000.0;
    return true;
}

} // namespace df
