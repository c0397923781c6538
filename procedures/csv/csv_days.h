// A field of days written "YYYY-MM-DD" read straight into its seconds since
// 1970, as the engine's asdate reads such a text under the format
// "%Y-%m-%d": four digits, a month of two from 01 to 12, a day of two from
// 01 to 31, then blanks only. A day past its month's end counts on into the
// next month, as timegm counts it. Any other text is left to the caller,
// which reads the field's texts the general way.
#pragma once

#include <cstdint>
#include <cstring>

namespace csv {

// The days from 1970-01-01 to a day of the proleptic Gregorian calendar of
// a year of four digits (0 to 9999), linear in the day of the month: the
// year counted from March and from 400 years before year 0 (so that no
// count is negative), the days before each month from a table.
inline int64_t days_of_year_month(uint32_t y, uint32_t m, uint32_t d) {
    static constexpr uint16_t BEFORE[13] = {0,   306, 337, 0,   31,  61, 92,
                                            122, 153, 184, 214, 245, 275};
    const uint32_t shifted = y + 400 - (m <= 2);
    const uint32_t days =
        shifted * 365 + shifted / 4 - shifted / 100 + shifted / 400 + BEFORE[m] + d;
    // The 1st of March of year 0 counts 146,097 + 1 so (400 years and a
    // day), and 1970-01-01 comes 719,468 days after it.
    return int64_t(days) - (146097 + 719468 + 1);
}

// The ten bytes at t as a plain day: its seconds in *seconds, or false. The
// bytes are read as a word of eight ("YYYY-MM-") and one of two ("DD"), and
// every byte is checked at once: a digit's upper half is 3 and stays 3 when
// 6 is added to it (the dashes are checked first, so that no sum carries
// into the next byte).
[[gnu::always_inline]] inline bool plain_day(const char* t, double* seconds) {
    constexpr uint64_t DIGITS = 0x00FFFF00FFFFFFFFULL; // the bytes of digits
    constexpr uint64_t HIGH = 0xF0F0F0F0F0F0F0F0ULL, THREES = 0x3030303030303030ULL;
    constexpr uint64_t SIXES = 0x0606060606060606ULL;
    uint64_t w;
    uint16_t tail;
    std::memcpy(&w, t, 8);
    std::memcpy(&tail, t + 8, 2);
    if ((w & ~DIGITS) != 0x2D00002D00000000ULL || (w & HIGH & DIGITS) != (THREES & DIGITS) ||
        ((w + SIXES) & HIGH & DIGITS) != (THREES & DIGITS) || (tail & 0xF0F0) != 0x3030 ||
        (uint16_t(tail + 0x0606) & 0xF0F0) != 0x3030)
        return false;
    const uint64_t v = w & 0x0F0F0F0F0F0F0F0FULL;
    const uint32_t y = uint32_t(v & 0xF) * 1000 + uint32_t((v >> 8) & 0xF) * 100 +
                       uint32_t((v >> 16) & 0xF) * 10 + uint32_t((v >> 24) & 0xF);
    const uint32_t m = uint32_t((v >> 40) & 0xF) * 10 + uint32_t((v >> 48) & 0xF);
    const uint32_t d = uint32_t(tail & 0xF) * 10 + uint32_t((tail >> 8) & 0xF);
    if (m - 1 > 11 || d - 1 > 30) return false;
    *seconds = double(days_of_year_month(y, m, d) * 86400);
    return true;
}

// A whole field (its text and length) as a plain day: the ten bytes, then
// blanks only.
inline bool plain_day_field(const char* text, uint64_t length, double* seconds) {
    if (length < 10) return false;
    for (uint64_t i = 10; i < length; ++i)
        if (text[i] != ' ') return false;
    return plain_day(text, seconds);
}

} // namespace csv
