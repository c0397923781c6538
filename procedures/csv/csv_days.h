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

// The days from 1970-01-01 to a day of the proleptic Gregorian calendar,
// linear in the day of the month.
inline int64_t days_from_civil(int64_t y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The ten bytes at t as a plain day: its seconds in *seconds, or false. The
// bytes are read as a word of eight ("YYYY-MM-") and one of two ("DD"), and
// every byte is checked at once: a digit's upper half is 3 and stays 3 when
// 6 is added to it (the dashes are checked first, so that no sum carries
// into the next byte).
inline bool plain_day(const char* t, double* seconds) {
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
    const int y = int(v & 0xF) * 1000 + int((v >> 8) & 0xF) * 100 + int((v >> 16) & 0xF) * 10 +
                  int((v >> 24) & 0xF);
    const int m = int((v >> 40) & 0xF) * 10 + int((v >> 48) & 0xF);
    const int d = int(tail & 0xF) * 10 + int((tail >> 8) & 0xF);
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    *seconds = double(days_from_civil(y, m, d) * 86400);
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
