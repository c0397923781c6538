#include "search/bytefinder.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether n bytes of text equal the lower-case needle, ASCII letters of
// either case alike.
bool equalCaseless(const char* text, const char* needle, int n) {
    for (int i = 0; i < n; ++i)
        if (lowerAscii(text[i]) != needle[i]) return false;
    return true;
}

} // namespace

ByteFinder::ByteFinder(const QByteArray& needle, bool caseless)
    : m_needle(needle), m_caseless(caseless) {
    if (m_caseless)
        for (char& c : m_needle) c = lowerAscii(c);
}

int ByteFinder::indexIn(const QByteArray& text, int from) const {
    const int n = int(m_needle.size());
    const int size = int(text.size());
    if (from < 0 || from > size - n) return n == 0 && from >= 0 && from <= size ? from : -1;
    const char* hay = text.constData();
    const char* needle = m_needle.constData();
    if (n == 1 && !(m_caseless && isAsciiLetter(needle[0]))) {
        const void* at = memchr(hay + from, needle[0], std::size_t(size - from));
        return at ? int(static_cast<const char*>(at) - hay) : -1;
    }
    // Without case a letter's byte is compared with the 0x20 bit set, which
    // makes its capital the small letter and leaves that as it is.
    const bool firstFolds = m_caseless && isAsciiLetter(needle[0]);
    const bool lastFolds = m_caseless && isAsciiLetter(needle[n - 1]);
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[n - 1]);
    const __m128i firstBit = _mm_set1_epi8(firstFolds ? 0x20 : 0);
    const __m128i lastBit = _mm_set1_epi8(lastFolds ? 0x20 : 0);
    // Candidate starts i with i + n <= size; blocks of 16 while the last
    // byte's block stays inside the text.
    int i = from;
    for (; i + n - 1 + 16 <= size; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + n - 1));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstBit), first),
                                            _mm_cmpeq_epi8(_mm_or_si128(b, lastBit), last))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            const char* at = hay + i + bit;
            if (m_caseless ? equalCaseless(at + 1, needle + 1, n - 2)
                           : std::memcmp(at + 1, needle + 1, std::size_t(n - 2)) == 0)
                return i + bit;
            mask &= mask - 1;
        }
    }
    for (; i <= size - n; ++i) {
        if (m_caseless ? equalCaseless(hay + i, needle, n)
                       : hay[i] == needle[0] &&
                             std::memcmp(hay + i + 1, needle + 1, std::size_t(n - 1)) == 0)
            return i;
    }
    return -1;
}

bool asciiOnly(const QByteArray& text) {
    const char* bytes = text.constData();
    const int size = int(text.size());
    // Sixty-four bytes at a time, their high bits gathered in one register.
    __m128i high = _mm_setzero_si128();
    int i = 0;
    for (; i + 64 <= size; i += 64) {
        const auto* at = reinterpret_cast<const __m128i*>(bytes + i);
        high = _mm_or_si128(
            high, _mm_or_si128(_mm_or_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
                               _mm_or_si128(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3))));
    }
    for (; i + 16 <= size; i += 16)
        high = _mm_or_si128(high, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)));
    if (_mm_movemask_epi8(high) != 0) return false;
    for (; i < size; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    return true;
}

int countLineFeeds(const char* from, const char* to) {
    int count = 0;
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (to - from >= 16) {
        // Each byte lane counts its feeds (a match compares as -1) for at
        // most 255 blocks, then the lanes are summed.
        const char* stop = from + std::min<std::ptrdiff_t>((to - from) / 16, 255) * 16;
        __m128i lanes = zero;
        for (; from < stop; from += 16)
            lanes = _mm_sub_epi8(
                lanes,
                _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), feed));
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
    for (; from < to; ++from) count += *from == '\n';
    return count;
}

int lineStartAt(const char* bytes, int at) {
    const void* feed = at > 0 ? memrchr(bytes, '\n', std::size_t(at)) : nullptr;
    return feed ? int(static_cast<const char*>(feed) - bytes) + 1 : 0;
}
