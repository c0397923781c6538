// The date pattern formatter: writes the broken-down record under a
// strftime-style pattern with %L milliseconds and %q quarter, its own
// %Z zone names, ISO 8601 weeks and a year notation beyond four digits. Names
// come from the C locale (the engine sets none). The zone data the formatter
// remembers (the TZ it last saw) are process-wide and guarded by one lock.
#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "datetime.h"

namespace {

// Formatting starts in format_date_time, which rereads the zone data if needed and then lets
// format walk the pattern. Literals are copied, and each directive goes to directive_text, which
// fills a small buffer and re-enters format for composites such as %T. The record counts years
// from 1900 and months, weekdays and days of the year from 0, so the shifts are made here. A
// result of 0 means that the text did not fit or that it is empty. The lock is not recursive:
// refresh_zone_data and time_zone_name each take it, so neither may be called while it is held.
std::mutex g_zone_lock;
bool g_first_call = true;
std::string g_remembered_tz;
// Keeps an unset TZ apart from one set to empty text, since g_remembered_tz is empty in both
// cases.
bool g_tz_remembered = false;

// Calls tzset on the first call and whenever TZ changed since the zone data
// were last read (also from unset to set and back, which the system library
// would otherwise not notice).
void refresh_zone_data() {
    std::lock_guard<std::mutex> lock(g_zone_lock);
    const char* tz = getenv("TZ");
    // The first half catches a change between set and unset, the second a change of value. The
    // text is compared only when tz is not null, as a std::string cannot be compared with a null
    // pointer.
    const bool changed = (tz != nullptr) != g_tz_remembered || (tz && g_remembered_tz != tz);
    if (g_first_call || changed) {
        g_tz_remembered = tz != nullptr;
        g_remembered_tz = tz ? tz : "";
        tzset();
        g_first_call = false;
    }
}

// Minutes west of Greenwich of the local zone now.
long minutes_west_now() {
    const time_t now = time(nullptr);
    struct tm lt;
    if (!localtime_r(&now, &lt)) return 0;
    // tm_gmtoff is in seconds east of Greenwich, hence the sign change: 3600 gives -60 and -18000
    // gives 300.
    return -lt.tm_gmtoff / 60;
}

locale_t c_locale() {
    // Created once, on first use, and kept for the life of the process. Asking for names through
    // this object makes them independent of any setlocale call in the host program.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

const char* langinfo(nl_item item) {
    return nl_langinfo_l(item, c_locale());
}

int clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Only zero remainders are tested, so negative years work as well. 2000 is a leap year, 1900 is
// not.
bool gregorian_leap(long y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// One zone keyed by its offset, positive to the west. A null name means that the table has none
// for that half of the year, and the caller falls back to the GMT form.
struct ZoneRow {
    int minutes_west;
    const char* standard;
    const char* daylight;
};
constexpr ZoneRow ZONE_NAMES[] = {
    {-60, "MET", "MET DST"}, {-120, "EET", "EET DST"}, {240, "AST", "ADT"},
    {300, "EST", "EDT"},     {360, "CST", "CDT"},      {420, "MST", "MDT"},
    {480, "PST", "PDT"},     {0, "WET", "WET DST"},    {-600, "EST", "EST"},
    {-570, "CST", "CST"},    {-480, "WST", nullptr},
};

// The ISO week-based year of the record.
long iso_year(const DateTimeFields* tm) {
    const long year = tm->year + 1900L;
    const int week = iso8601_week_number(tm);
    // The days around New Year can belong to the neighbouring ISO year. Monday 30 December 2024 is
    // in week 1, so its year is 2025; Sunday 1 January 2023 is in week 52, so its year is 2022.
    if (tm->month == 11 && week == 1) return year + 1;
    if (tm->month == 0 && week >= 52) return year - 1;
    return year;
}

// v in decimal, right-aligned in width with pad ('0' or ' '): the common
// "%02d", "%03d", "%2d" and "%d" forms without the cost of snprintf.
size_t put_int(char* out, size_t size, long v, int width, char pad) {
    char digits[24];
    int n = 0;
    const bool negative = v < 0;
    // Negating in unsigned arithmetic gives the right magnitude even for the smallest long, whose
    // signed negation would overflow.
    unsigned long u =
        negative ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    do {
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    size_t k = 0;
    const int length = n + (negative ? 1 : 0);
    // The sign goes before zeros but after blanks: -5 in width 4 becomes "-005" or "  -5". Each
    // write leaves room for the terminator, so a small buffer cuts the text; size must be at least
    // 1.
    if (negative && pad == '0' && k + 1 < size) out[k++] = '-';
    for (int w = length; w < width && k + 1 < size; ++w) out[k++] = pad;
    if (negative && pad != '0' && k + 1 < size) out[k++] = '-';
    while (n && k + 1 < size) out[k++] = digits[--n];
    out[k] = '\0';
    return k;
}

// A year with a flag ('0' or '+') and width: "%ld", or zero-padded to
// max(width, least) with the sign when the flag is '+'.
void write_flagged(char* out, size_t size, long v, char flag, int width, int least) {
    // Without a flag both width and least are ignored, so year 5 prints as "5". With flag '0',
    // width 2 and least 4 it prints as "0005".
    if (!flag)
        put_int(out, size, v, 1, '0');
    else if (flag == '+')
        std::snprintf(out, size, "%+0*ld", width > least ? width : least, v);
    else
        std::snprintf(out, size, "%0*ld", width > least ? width : least, v);
}

// Declared ahead because directive_text and format call each other.
size_t format(char* buffer, size_t size, const char* pattern, const DateTimeFields* tm);

// The text of directive d into out (at least 256 bytes).
size_t directive_text(char* out, size_t size, char d, char flag, int width,
                      const DateTimeFields* tm) {
    const long year = tm->year + 1900L;
    const int wday = tm->weekday, yday = tm->yearday;
    auto sub = [&](const char* p) {
        char tmp[100];
        if (format(tmp, sizeof tmp, p, tm)) std::snprintf(out, size, "%s", tmp);
    };
    // Branches that write nothing, such as %z with an unknown daylight state or a sub-pattern that
    // yields 0, rely on this to return an empty text.
    out[0] = '\0';
    // Fields out of range do not fail. Most numeric directives clamp them, and the names of
    // weekdays and months print as "?".
    switch (d) {
    case '%':
        std::snprintf(out, size, "%%");
        break;
    case 'a':
        std::snprintf(out, size, "%s", wday >= 0 && wday <= 6 ? langinfo(ABDAY_1 + wday) : "?");
        break;
    case 'A':
        std::snprintf(out, size, "%s", wday >= 0 && wday <= 6 ? langinfo(DAY_1 + wday) : "?");
        break;
    case 'b':
    case 'h':
        std::snprintf(out, size, "%s",
                      tm->month >= 0 && tm->month <= 11 ? langinfo(ABMON_1 + tm->month) : "?");
        break;
    case 'B':
        std::snprintf(out, size, "%s",
                      tm->month >= 0 && tm->month <= 11 ? langinfo(MON_1 + tm->month) : "?");
        break;
    case 'C':
        if (!(flag && width)) return put_int(out, size, year / 100, 2, '0');
        write_flagged(out, size, year / 100, flag, width, flag == '+' ? 3 : 2);
        break;
    case 'c':
        sub(langinfo(D_T_FMT));
        break;
    case 'x':
        sub(langinfo(D_FMT));
        break;
    case 'X':
        sub(langinfo(T_FMT));
        break;
    case 'D':
        sub("%m/%d/%y");
        break;
    case 'R':
        sub("%H:%M");
        break;
    case 'r':
        sub("%I:%M:%S %p");
        break;
    case 'T':
        sub("%H:%M:%S");
        break;
    case 'd':
        return put_int(out, size, clamp(tm->day, 1, 31), 2, '0');
    case 'e':
        return put_int(out, size, clamp(tm->day, 1, 31), 2, ' ');
    case 'F': {
        char y[64];
        // Years of more than four digits are split into ten-thousands and remainder behind a sign:
        // 12024 gives "+_0001_2024" before the month.
        if (year < -9999 || year > 9999) {
            const long a = std::labs(year);
            std::snprintf(y, sizeof y, "%c_%04ld_%ld", year < 0 ? '-' : '+', a / 10000, a % 10000);
        } else if (flag && width) {
            // The width counts the whole date, and "-MM-DD" takes six places of it, so the year
            // gets the rest but at least four. %012F leaves six and prints 2024 as "002024".
            const int w = (width > 10 ? width : 10) - 6;
            std::snprintf(y, sizeof y, flag == '+' ? "%+0*ld" : "%0*ld", w, year);
        } else {
            std::snprintf(y, sizeof y, "%0*ld", 4, year);
        }
        std::snprintf(out, size, "%s-%02d-%02d", y, clamp(tm->month, 0, 11) + 1,
                      clamp(tm->day, 1, 31));
        break;
    }
    case 'G':
        write_flagged(out, size, iso_year(tm), width ? flag : 0, width, 4);
        break;
    case 'g':
        // The second addition and remainder keep negative years within 0 to 99: -5 gives 95.
        std::snprintf(out, size, "%02ld", (iso_year(tm) % 100 + 100) % 100);
        break;
    case 'H':
        return put_int(out, size, clamp(tm->hour, 0, 23), 2, '0');
    case 'I':
    case 'l': {
        // Hour 0 shows as 12, 12 stays 12 and 13 becomes 1.
        int h = tm->hour <= 0 ? 12 : clamp(tm->hour, 0, 23);
        if (h >= 13) h -= 12;
        return put_int(out, size, h, 2, d == 'I' ? '0' : ' ');
    }
    case 'j':
        return put_int(out, size, yday + 1, 3, '0');
    case 'k':
        return put_int(out, size, clamp(tm->hour, 0, 23), 2, ' ');
    case 'L':
        return put_int(out, size, clamp(tm->milliseconds, 0, 999), 3, '0');
    case 'M':
        return put_int(out, size, clamp(tm->minute, 0, 59), 2, '0');
    case 'm':
        return put_int(out, size, clamp(tm->month, 0, 11) + 1, 2, '0');
    case 'N':
    case 'o':
    case 'y':
        return put_int(out, size, (year % 100 + 100) % 100, 2, '0');
    case 'n':
        std::snprintf(out, size, "\n");
        break;
    case 'p':
        std::snprintf(out, size, "%s", langinfo(tm->hour < 12 ? AM_STR : PM_STR));
        break;
    case 'q':
        std::snprintf(out, size, "%d",
                      tm->month < 0 ? 1 : (tm->month > 11 ? 11 : tm->month) / 3 + 1);
        break;
    case 'S':
        return put_int(out, size, clamp(tm->second, 0, 60), 2, '0');
    case 's': {
        // The year is made a full one for tm_to_posix, on a copy because the caller's record is
        // const.
        DateTimeFields copy = *tm;
        copy.year += 1900;
        std::snprintf(out, size, "%.17g", tm_to_posix(&copy, 0));
        break;
    }
    case 't':
        std::snprintf(out, size, "\t");
        break;
    case 'U': {
        // Weeks start on Sunday, and the days before the first Sunday are week 0. A 1 January on
        // Sunday gives 7 / 7 = 1, on Saturday 1 / 7 = 0.
        const int s = yday + 7 - wday;
        std::snprintf(out, size, "%02d", s < -6 ? 0 : s / 7);
        break;
    }
    case 'u':
        std::snprintf(out, size, "%d", wday == 0 ? 7 : wday);
        break;
    case 'V':
        std::snprintf(out, size, "%02d", iso8601_week_number(tm));
        break;
    case 'v': {
        const int n = std::snprintf(out, size, "%2d-%3.3s-%4ld", clamp(tm->day, 1, 31),
                                    langinfo(ABMON_1 + clamp(tm->month, 0, 11)), year);
        // Positions 3 to 5 hold the month name after the two-place day and the dash, as in "
        // 5-MAR-2024".
        for (int k = 3; k < 6 && k < n; ++k)
            out[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[k])));
        break;
    }
    case 'W': {
        // The same count with Monday as the first day, so Sunday lies six days into its week.
        const int s = yday + 7 - (wday == 0 ? 6 : wday - 1);
        std::snprintf(out, size, "%02d", s < -6 ? 0 : s / 7);
        break;
    }
    case 'w':
        return put_int(out, size, clamp(wday, 0, 6), 1, '0');
    case 'Y':
        write_flagged(out, size, year, width ? flag : 0, width, 4);
        break;
    case 'Z':
        time_zone_name(out, size, minutes_west_now(), tm->isdst > 0);
        break;
    case 'z': {
        if (tm->isdst < 0) break;
        const long west = minutes_west_now();
        const long a = std::labs(west);
        // West is negative in this notation: 300 prints as "-0500", -330 as "+0530" and 0 as
        // "+0000".
        std::snprintf(out, size, "%c%02ld%02ld", west >= 1 ? '-' : '+', a / 60, a % 60);
        break;
    }
    default:
        // An unknown letter is echoed behind its percent sign; a flag and width given with it are
        // dropped.
        std::snprintf(out, size, "%%%c", d);
        break;
    }
    // Measured on the buffer, because snprintf returns the length before cutting, and format
    // copies exactly this many bytes.
    return std::strlen(out);
}

size_t format(char* buffer, size_t size, const char* pattern, const DateTimeFields* tm) {
    if (!buffer || !pattern || !tm || size == 0) return 0;
    if (!std::strchr(pattern, '%') && std::strlen(pattern) + 1 >= size) return 0;
    size_t n = 0;
    char text[256];
    for (const char* p = pattern; *p; ++p) {
        size_t len;
        if (*p != '%') {
            // Leaving here puts no terminator in the buffer, so a caller has to test the result
            // before reading the text.
            if (n + 1 >= size) return 0;
            buffer[n++] = *p;
            continue;
        }
        if (!p[1]) {
            len = std::snprintf(text, sizeof text, "%%");
        } else {
            ++p;
            char flag = 0;
            int width = 0;
            if (*p == '0' || *p == '+') flag = *p++;
            while (*p >= '0' && *p <= '9') {
                // Stops the width from overflowing while the remaining digits are still skipped:
                // 12345 counts as 1234.
                if (width < 1000) width = width * 10 + (*p - '0');
                ++p;
            }
            while (*p == 'E' || *p == 'O') ++p;
            if (!*p) {
                // The pattern ended inside a directive. Stepping back lets the loop's increment
                // land on the terminator instead of passing it.
                --p;
                len = std::snprintf(text, sizeof text, "%%");
            } else {
                len = directive_text(text, sizeof text, *p, flag, width, tm);
            }
        }
        if (len == 0) continue;
        // A directive's text needs room for the terminator and one byte more.
        if (n + len + 2 > size) return 0;
        std::memcpy(buffer + n, text, len);
        n += len;
    }
    buffer[n] = '\0';
    return n;
}

} // namespace

int iso8601_week_number(const DateTimeFields* tm) {
    const int wday = tm->weekday, yday = tm->yearday;
    // Counts weeks from Monday, with the days before the first Monday as week 0. For Monday 30
    // December 2024 this is (364 + 7 - 0) / 7 = 53, which the December test below turns into 1.
    int week = (yday + 7 - (wday + 6) % 7) / 7;
    // Steps back from the given day to find the weekday of 1 January. The added 7 keeps it
    // non-negative: weekday 1 on day 5 gives -4, then 3.
    const int jan1 = ((wday - yday % 7) % 7 + 7) % 7;
    // If the year starts on Tuesday to Thursday, its first partial week has four days or more and
    // is itself week 1, so the count moves up by one.
    if (jan1 >= 2 && jan1 <= 4) {
        ++week;
    } else if (week == 0) {
        // The day lies in the last week of the year before, so that year's 31 December is asked
        // instead. The recursion ends after one step, as a day of year of 364 or more gives at
        // least week 52.
        DateTimeFields dec31 = *tm;
        dec31.year = tm->year - 1;
        dec31.month = 11;
        dec31.day = 31;
        dec31.yearday = 364 + (gregorian_leap(tm->year + 1900L - 1) ? 1 : 0);
        dec31.weekday = (jan1 + 6) % 7;
        return iso8601_week_number(&dec31);
    }
    // A week belongs to the year that holds its Thursday. From Monday the 29th, Tuesday the 30th
    // or Wednesday the 31st, that Thursday falls in January.
    if (tm->month == 11) {
        const int day = tm->day;
        if ((wday == 1 && day >= 29) || (wday == 2 && day >= 30) || (wday == 3 && day == 31))
            return 1;
    }
    return week;
}

void time_zone_name(char* out, size_t size, long minutes_west, bool daylight) {
    if (!out || size == 0) return;
    std::lock_guard<std::mutex> lock(g_zone_lock);
    // TZNAME goes before the table. "CET,CEST" gives CET, or CEST for daylight time; a value
    // without a comma serves for both.
    if (const char* names = getenv("TZNAME")) {
        const char* comma = std::strchr(names, ',');
        if (!comma)
            std::snprintf(out, size, "%s", names);
        else if (daylight)
            std::snprintf(out, size, "%s", comma + 1);
        else
            std::snprintf(out, size, "%.*s", int(comma - names > 254 ? 254 : comma - names), names);
        return;
    }
    for (const ZoneRow& z : ZONE_NAMES) {
        const char* name = daylight ? z.daylight : z.standard;
        // A row whose wanted name is null is passed over, so -480 with daylight time ends as
        // "GMT+8:00".
        if (z.minutes_west == minutes_west && name) {
            std::snprintf(out, size, "%s", name);
            return;
        }
    }
    const long a = std::labs(minutes_west);
    std::snprintf(out, size, "GMT%c%ld:%02ld", minutes_west < 0 ? '+' : '-', a / 60, a % 60);
}

// The zone data are read before format runs, since localtime_r need not notice a changed TZ by
// itself. The test looks for the letters alone, so a literal Z in the pattern also causes the
// check.
size_t format_date_time(char* buffer, size_t size, const char* pattern, const DateTimeFields* tm) {
    if (!buffer || !pattern || !tm || size == 0) return 0;
    // Only %Z and %z read the zone data.
    if (std::strpbrk(pattern, "Zz")) refresh_zone_data();
    return format(buffer, size, pattern, tm);
}
