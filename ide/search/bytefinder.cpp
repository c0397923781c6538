#include "search/bytefinder.h"

#include <emmintrin.h>

#include <cstring>

int ByteFinder::indexIn(const QByteArray& text, int from) const {
    const int n = int(m_needle.size());
    const int size = int(text.size());
    if (from < 0 || from > size - n) return n == 0 && from >= 0 && from <= size ? from : -1;
    const char* hay = text.constData();
    const char* needle = m_needle.constData();
    if (n == 1) {
        const void* at = memchr(hay + from, needle[0], std::size_t(size - from));
        return at ? int(static_cast<const char*>(at) - hay) : -1;
    }
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[n - 1]);
    // Candidate starts i with i + n <= size; blocks of 16 while the last
    // byte's block stays inside the text.
    int i = from;
    for (; i + n - 1 + 16 <= size; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + n - 1));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            if (std::memcmp(hay + i + bit + 1, needle + 1, std::size_t(n - 2)) == 0) return i + bit;
            mask &= mask - 1;
        }
    }
    for (; i <= size - n; ++i)
        if (hay[i] == needle[0] && std::memcmp(hay + i + 1, needle + 1, std::size_t(n - 1)) == 0)
            return i;
    return -1;
}
