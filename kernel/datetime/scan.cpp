// The date pattern scanner: reads date text against a strptime-style pattern
// (with %L milliseconds and %q quarter) into the broken-down record and
// reports how much of the pattern the text used, so that a text may stop
// early ("2024-03" against a full date pattern) and callers can cut the
// pattern to what the data held. Also the default patterns.
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "datetime.h"

namespace {

// The scanner walks text and pattern side by side in scan, which hands each directive to
// scan_directive; that stores a field or re-enters scan for a composite such as %F. Null means a
// mismatch, and any other result points at the first unread character, so callers must look there
// for trailing text. Unlike the formatter's record, the year is stored in full; months still count
// from 0. Each number is checked against its own range alone, so 31 February scans. After a
// mismatch the record may be partly filled.
constexpr const char* DATE_FORMAT = "%Y-%m-%d";
constexpr const char* DATETIME_FORMAT = "%Y-%m-%d %H:%M:%S.%L";

constexpr const char* WEEKDAYS[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
constexpr const char* MONTHS[12] = {"January",   "February", "March",    "April",
                                    "May",       "June",     "July",     "August",
                                    "September", "October",  "November", "December"};

// White space and letter case of the C locale, which the engine keeps.
bool is_space(char c) {
    // The range from tab to carriage return takes in newline, vertical tab and form feed.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

const char* skip_space(const char* t) {
    while (is_space(*t)) ++t;
    return t;
}

// Length of the name matched at t ignoring case, or 0.
size_t match_name(const char* t, const char* name, size_t n) {
    return strncasecmp(t, name, n) == 0 ? n : 0;
}

// A name of the table at t, the full names first, then their first three
// letters; its index in *out.
const char* match_names(const char* t, const char* const* names, int count, int32_t* out) {
    // Length 0 stands for the full name. Full names are tried first so that "March" is consumed
    // whole; the three-letter pass would leave "ch" behind.
    for (const size_t len : std::array<size_t, 2>{0, 3}) {
        for (int i = 0; i < count; ++i) {
            const size_t n = len ? len : std::strlen(names[i]);
            if (match_name(t, names[i], n)) {
                *out = i;
                return t + n;
            }
        }
    }
    return nullptr;
}

int digit_count(int64_t v) {
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// A number from lo to hi: one digit at least, further digits while the value
// times ten stays within hi and fewer digits than hi has were read.
const char* read_number(const char* t, int lo, int hi, int32_t* out) {
    if (!is_digit(*t)) return nullptr;
    const int max_digits = digit_count(hi);
    int64_t v = *t++ - '0';
    int n = 1;
    // The limits let fields stand without separators: "20240305" splits into 2024, 03 and 05. With
    // hi 31, "45" yields 4 and leaves the 5, since 40 is already too large; with hi 12, "13" is
    // read whole and then refused.
    while (is_digit(*t) && v * 10 <= hi && n < max_digits) {
        v = v * 10 + (*t++ - '0');
        ++n;
    }
    if (v < lo || v > hi) return nullptr;
    *out = static_cast<int32_t>(v);
    return t;
}

// Lives for one scan_date_time call and is passed on to sub-patterns, so that a %y inside %D knows
// of an earlier %C.
struct ScanState {
    bool century_seen = false; // a %C or %y came before
};

// Declared ahead because scan_directive calls it for composite directives.
const char* scan(const char* text, const char* pattern, DateTimeFields* f, const char** pattern_end,
                 ScanState* st);

// The zone forms of %z.
const char* read_zone(const char* t, DateTimeFields* f) {
    t = skip_space(t);
    if (std::strncmp(t, "GMT", 3) == 0 || std::strncmp(t, "UT", 2) == 0 || *t == 'Z') {
        f->isdst = 0;
        f->utc_offset = 0;
        f->zone = "UTC";
        return t + (*t == 'G' ? 3 : *t == 'U' ? 2 : 1);
    }
    if (*t == '+' || *t == '-') {
        const int sign = *t == '-' ? -1 : 1;
        const char* d = t + 1;
        // Counting the whole run of digits tells "+0530", "+05:30" and "+05" apart and refuses a
        // three-digit "+530".
        int n = 0;
        while (is_digit(d[n])) ++n;
        int hours, minutes = 0;
        const char* end;
        if (n == 4) {
            hours = (d[0] - '0') * 10 + (d[1] - '0');
            minutes = (d[2] - '0') * 10 + (d[3] - '0');
            end = d + 4;
        } else if (n == 2 && d[2] == ':' && is_digit(d[3]) && is_digit(d[4]) && !is_digit(d[5])) {
            hours = (d[0] - '0') * 10 + (d[1] - '0');
            minutes = (d[3] - '0') * 10 + (d[4] - '0');
            end = d + 5;
        } else if (n == 2 && d[2] != ':') {
            hours = (d[0] - '0') * 10 + (d[1] - '0');
            end = d + 2;
        } else {
            return nullptr;
        }
        if (minutes > 59) return nullptr;
        f->isdst = 0;
        // Offsets are in seconds, positive to the east: "-0330" gives -(3 * 3600 + 30 * 60) =
        // -12600.
        f->utc_offset = sign * (hours * 3600 + minutes * 60);
        f->zone = nullptr;
        return end;
    }
    static constexpr struct {
        const char* name;
        int hours;
        int dst;
    } NAMED[] = {{"EST", -5, 0}, {"CST", -6, 0}, {"MST", -7, 0}, {"PST", -8, 0},
                 {"EDT", -4, 1}, {"CDT", -5, 1}, {"MDT", -6, 1}, {"PDT", -7, 1}};
    // These names must be tried before the single letters below, or "EST" would be taken as the
    // letter E. The daylight rows already contain the extra hour, so EDT is -4.
    for (const auto& z : NAMED) {
        if (match_name(t, z.name, 3)) {
            f->isdst = z.dst;
            f->utc_offset = z.hours * 3600;
            f->zone = z.name;
            return t + 3;
        }
    }
    const char c = *t;
    int hours;
    if (c >= 'A' && c <= 'I')
        hours = -(c - 'A' + 1);
    else if (c == 'L' || c == 'M')
        hours = -(c - 'L' + 11);
    else if (c >= 'N' && c <= 'Y')
        hours = c - 'N' + 1;
    else
        return nullptr;
    f->isdst = 0;
    f->utc_offset = hours * 3600;
    f->zone = nullptr;
    return t + 1;
}

// Which modifiers a directive allows.
enum Allowed { NONE, E_ONLY, O_ONLY, ANY };

// A modifier is only checked for being allowed and then has no effect: %Ey reads just as %y does.
Allowed allowed_modifier(char d) {
    switch (d) {
    case 'C':
    case 'c':
    case 'X':
    case 'x':
    case 'Y':
        return E_ONLY;
    case 'd':
    case 'e':
    case 'H':
    case 'I':
    case 'L':
    case 'M':
    case 'm':
    case 'q':
    case 'S':
    case 'U':
    case 'W':
    case 'u':
    case 'w':
        return O_ONLY;
    case 'G':
    case 'g':
    case 's':
    case 'V':
    case 'y':
    case 'Z':
    case 'z':
        return ANY;
    default:
        return NONE;
    }
}

// The composites the scanner expands. They are its own and can differ from the formatter's: %c is
// read here as numeric date and time, but written in the C locale's form with names.
const char* sub_pattern(char d) {
    switch (d) {
    case 'c':
        return "%m/%d/%y %H:%M:%S";
    case 'D':
    case 'x':
        return "%m/%d/%y";
    case 'F':
        return "%Y-%m-%d";
    case 'R':
        return "%H:%M";
    case 'r':
        return "%I:%M:%S %p";
    case 'T':
    case 'X':
        return "%H:%M:%S";
    case 'v':
        return "%e-%b-%Y";
    default:
        return nullptr;
    }
}

// One directive d at t; the text after it, or null when it does not match.
const char* scan_directive(const char* t, char d, DateTimeFields* f, ScanState* st) {
    int32_t v = 0;
    // The null pattern_end means that a text ending inside a composite still counts the whole
    // directive as used: "2024" against %F succeeds.
    if (const char* sub = sub_pattern(d)) return scan(t, sub, f, nullptr, st);
    switch (d) {
    case '%':
        return *t == '%' ? t + 1 : nullptr;
    case 'a':
    case 'A':
        return match_names(t, WEEKDAYS, 7, &f->weekday);
    case 'b':
    case 'B':
    case 'h':
        return match_names(t, MONTHS, 12, &f->month);
    case 'C':
        if (!(t = read_number(t, 0, 99, &v))) return nullptr;
        // Century and short year may come in either order. "19" after a %y of 24 turns 2024 into
        // 1924; without an earlier %y the last two digits start at 0.
        f->year = v * 100 + (st->century_seen ? f->year % 100 : 0);
        st->century_seen = true;
        return t;
    case 'd':
        return read_number(t, 1, 31, &f->day);
    case 'e':
        // Takes the blank that the formatter's %e puts before a single digit.
        if (is_space(*t)) ++t;
        return read_number(t, 1, 31, &f->day);
    case 'G':
        if (!*t) return nullptr;
        // The ISO year is passed over and not stored: one character of any kind, then the digits
        // after it.
        ++t;
        while (is_digit(*t)) ++t;
        return t;
    case 'g':
        return read_number(t, 0, 99, &v);
    case 'H':
    case 'k':
        return read_number(t, 0, 23, &f->hour);
    case 'I':
    case 'l':
        if (!(t = read_number(t, 1, 12, &v))) return nullptr;
        // 12 becomes 0 so that %p can simply add 12 for PM: 12 AM gives 0 and 12 PM gives 12.
        f->hour = v == 12 ? 0 : v;
        return t;
    case 'j':
        if (!(t = read_number(t, 1, 366, &v))) return nullptr;
        // Sets the day of the year alone; month and day are not derived from it.
        f->yearday = v - 1;
        return t;
    case 'L':
        return read_number(t, 0, 999, &f->milliseconds);
    case 'M':
        return read_number(t, 0, 59, &f->minute);
    case 'm':
        if (!(t = read_number(t, 1, 12, &v))) return nullptr;
        f->month = v - 1;
        return t;
    case 'n':
    case 't':
        return skip_space(t);
    case 'p': {
        const bool am = match_name(t, "AM", 2), pm = match_name(t, "PM", 2);
        if ((!am && !pm) || f->hour > 11) return nullptr;
        if (pm) f->hour += 12;
        return t + 2;
    }
    case 'q':
        if (!(t = read_number(t, 1, 4, &v))) return nullptr;
        // A quarter stands for its first day: 3 gives month 6, which is July, and day 1. A later
        // %m or %d replaces these.
        f->month = 3 * (v - 1);
        f->day = 1;
        return t;
    case 'S':
        return read_number(t, 0, 61, &f->second);
    case 's': {
        int64_t sign = 1, count = 0;
        if (*t == '+' || *t == '-') sign = *t++ == '-' ? -1 : 1;
        int n = 0;
        // Ten digits at most keep the count well inside 64 bits; further digits are left unread.
        while (is_digit(*t) && n < 10) {
            count = count * 10 + (*t++ - '0');
            ++n;
        }
        if (n == 0) return nullptr;
        posix_to_fields(f, static_cast<double>(sign * count), 0);
        return t;
    }
    case 'U':
    case 'W':
    case 'V':
        // Week numbers are checked for range and then dropped, as they set no field.
        return read_number(t, 0, 53, &v);
    case 'u':
        if (!(t = read_number(t, 1, 7, &v))) return nullptr;
        f->weekday = v == 7 ? 0 : v;
        return t;
    case 'w':
        return read_number(t, 0, 6, &f->weekday);
    case 'Y':
        return read_number(t, 0, 9999, &f->year);
    case 'y':
        if (!(t = read_number(t, 0, 99, &v))) return nullptr;
        // After a century only the last two digits are replaced. Otherwise 68 gives 2068 and 69
        // gives 1969.
        if (st->century_seen)
            f->year = f->year - f->year % 100 + v;
        else
            f->year = v <= 68 ? 2000 + v : 1900 + v;
        st->century_seen = true;
        return t;
    case 'Z':
        // Any text other than GMT is accepted without being consumed, so this directive cannot
        // fail.
        if (std::strncmp(t, "GMT", 3) != 0) return t;
        f->isdst = 0;
        f->utc_offset = 0;
        f->zone = "GMT";
        return t + 3;
    case 'z':
        return read_zone(t, f);
    default:
        return nullptr;
    }
}

const char* scan(const char* text, const char* pattern, DateTimeFields* f, const char** pattern_end,
                 ScanState* st) {
    if (!text) return nullptr;
    const char* p = pattern;
    const char* t = text;
    for (;;) {
        if (!*p) break;
        // White space in the pattern matches any run in the text, even an empty one. It is handled
        // before the end-of-text test, so blanks at the end of a pattern count as used.
        if (is_space(*p)) {
            t = skip_space(t);
            ++p;
            continue;
        }
        // "2024-03" against "%Y-%m-%d" stops at the second dash, which is counted, so 6 of 8
        // pattern characters are used. By the same rule an empty text succeeds against a pattern
        // that starts with a directive, with nothing used.
        if (!*t) {
            // The text stops early: a literal separator just before the next
            // directive counts as used.
            if (*p != '%' && p[1] == '%') ++p;
            break;
        }
        if (*p != '%') {
            if (*p != *t && lower(*p) != lower(*t)) return nullptr;
            ++p;
            ++t;
            continue;
        }
        ++p;
        char modifier = 0;
        if (*p == 'E' || *p == 'O') modifier = *p++;
        const char d = *p;
        // Refuses a pattern that ends after the percent sign or modifier, and a second modifier.
        if (!d || d == 'E' || d == 'O') return nullptr;
        if (modifier) {
            const Allowed a = allowed_modifier(d);
            if (a == NONE || (a == E_ONLY && modifier != 'E') || (a == O_ONLY && modifier != 'O'))
                return nullptr;
        }
        if (!(t = scan_directive(t, d, f, st))) return nullptr;
        ++p;
    }
    // Written on success only, so a caller has to set its pointer beforehand.
    if (pattern_end) *pattern_end = p;
    return t;
}

} // namespace

const char* default_date_format() {
    return DATE_FORMAT;
}

const char* default_datetime_format() {
    return DATETIME_FORMAT;
}

// The result is allocated and the caller frees it; it is null when memory runs out. n counts the
// terminator: 9 gives the 8 characters "%Y-%m-%d", and 20 or more gives the full date-time
// pattern. Zero or less selects the date pattern.
char* default_date_format_copy(int n) {
    if (n <= 0) return strdup(DATE_FORMAT);
    const size_t full = std::strlen(DATETIME_FORMAT);
    const size_t len = static_cast<size_t>(n) >= full ? full : static_cast<size_t>(n) - 1;
    return strndup(DATETIME_FORMAT, len);
}

// Leaves fields that the pattern does not name as they were, so the caller must set up the record;
// %p even reads the hour from it.
const char* scan_date_time(const char* text, const char* pattern, DateTimeFields* f,
                           const char** pattern_end) {
    ScanState st;
    return scan(text, pattern, f, pattern_end, &st);
}

const char* parse_date_time_ext(const char* text, const char* pattern, DateTimeFields* f,
                                int* used) {
    // Clearing the record and setting day 1 make a text without a day mean the first of the month:
    // "2024-03" becomes 1 March. Weekday and day of year stay 0 unless a directive sets them.
    std::memset(f, 0, sizeof *f);
    f->day = 1;
    const char* end_of_pattern = nullptr;
    const char* r = scan_date_time(text, pattern, f, &end_of_pattern);
    if (used) {
        const int len = static_cast<int>(std::strlen(pattern));
        int n = 0;
        // A mismatch reports 0 characters used, and so can a success on empty text; the returned
        // pointer tells them apart.
        if (r) n = end_of_pattern ? static_cast<int>(end_of_pattern - pattern) : len;
        *used = n > len ? len : n;
    }
    return r;
}

const char* parse_date_time(const char* text, const char* pattern, DateTimeFields* f) {
    return parse_date_time_ext(text, pattern, f, nullptr);
}
