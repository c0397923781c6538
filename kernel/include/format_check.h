// The shape of a caller's printf format: how many conversions it holds and of
// which kind, so that a format from outside never reads arguments that are not
// there. Header-only: the run-time procedure library uses it too.
#pragma once

#include <cstring>

// True when format holds exactly count conversions, each ending in one of the
// letters (flags, a digit width and a digit precision allowed, and the length
// modifier 'l' when long_allowed; "%%" is text, '*' is refused).
inline bool format_has_conversions(const char* format, const char* letters, int count,
                                   bool long_allowed) {
    int found = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        ++p;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        if (long_allowed && *p == 'l') ++p;
        if (!*p || !std::strchr(letters, *p)) return false;
        ++found;
    }
    return found == count;
}
