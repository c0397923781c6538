// Dates and times: POSIX seconds to broken-down records and strftime-style
// formatting.
#include "datetime.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

const char* default_date_format() {
    return "%Y-%m-%d";
}

int posix_to_tm(DateTimeFields* f, PosixSeconds seconds, double utc_offset_hours) {
    memset(f, 0, sizeof *f);
    if (!std::isfinite(seconds) || !std::isfinite(utc_offset_hours)) return 1;
    double whole = std::floor(seconds);
    double millis = std::round((seconds - whole) * 1000.0);
    if (millis >= 1000.0) {
        whole += 1.0;
        millis -= 1000.0;
    }
    // The fraction of the offset is minutes, rounded down.
    double offset_hours = std::trunc(utc_offset_hours);
    double offset_minutes = std::floor((utc_offset_hours - offset_hours) * 60.0);
    whole += offset_hours * 3600.0 + offset_minutes * 60.0;
    // Beyond about 2^55 seconds the year no longer fits the record.
    if (std::fabs(whole) > 3.6e16) return 1;
    time_t t = static_cast<time_t>(whole);
    struct tm tm;
    if (!gmtime_r(&t, &tm)) {
        memset(f, 0, sizeof *f);
        return 1;
    }
    memcpy(f, &tm, sizeof tm);
    f->zone = nullptr;
    f->utc_offset = 0;
    f->milliseconds = static_cast<int32_t>(millis);
    return 0;
}

namespace {
int clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace

size_t format_date_time(char* buffer, size_t size, const char* format, const DateTimeFields* f) {
    if (!buffer || !format || !f || size == 0) return 0;
    // %L and %q are not the system library's: expand them first and leave
    // every other directive to strftime.
    std::string pattern;
    try {
        for (const char* p = format; *p; ++p) {
            if (*p != '%' || !p[1]) {
                pattern += *p;
                continue;
            }
            char d = *++p;
            char piece[16];
            if (d == 'L') {
                snprintf(piece, sizeof piece, "%03d", clamp(f->milliseconds, 0, 999));
                pattern += piece;
            } else if (d == 'q') {
                int q = f->month < 0 ? 1 : clamp(f->month, 0, 11) / 3 + 1;
                snprintf(piece, sizeof piece, "%d", q);
                pattern += piece;
            } else {
                pattern += '%';
                pattern += d;
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    struct tm tm;
    memcpy(&tm, f, sizeof tm);
    return strftime(buffer, size, pattern.c_str(), &tm);
}
