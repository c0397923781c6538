#include "search/bytefinder.h"

#include <QtCore/QString>

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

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

namespace {

// The pattern's reading for requiredLiteral: a sequence of atoms, each with
// its repeat; the runs of characters every match holds at this level go to
// *runs. False when the pattern uses what the reading does not follow.
class LiteralReader {
  public:
    explicit LiteralReader(const QString& pattern) : m_p(pattern), m_n(int(pattern.size())) {}

    bool read(std::vector<QByteArray>* runs) { return sequence(false, runs) && m_i == m_n; }

  private:
    ushort at(int i) const { return i < m_n ? m_p.at(i).unicode() : 0; }

    // A bracketed class from its "[" through its "]".
    bool skipClass() {
        ++m_i;
        if (at(m_i) == '^') ++m_i;
        // A "]" first is one of the class's characters.
        if (at(m_i) == ']') ++m_i;
        while (m_i < m_n) {
            const ushort c = at(m_i);
            if (c == ']') {
                ++m_i;
                return true;
            }
            if (c == '\\') {
                // \Q...\E and code points in a class are not followed.
                const ushort e = at(m_i + 1);
                if (e == 'Q' || e == 'E' || e == 'x' || e == 'o' || e == 'N' || e == 'p' ||
                    e == 'P' || e == 'c' || (e >= '0' && e <= '9'))
                    return false;
                m_i += 2;
                continue;
            }
            if (c == '[' && at(m_i + 1) == ':') {
                const int end = m_p.indexOf(QLatin1String(":]"), m_i + 2);
                if (end < 0) return false;
                m_i = end + 2;
                continue;
            }
            ++m_i;
        }
        return false;
    }

    // A repeat after an atom: its least count (1 when none), false when a
    // brace is not a repeat of the plain forms {n}, {n,} and {n,m}.
    bool repeat(int* least, bool* repeated) {
        *least = 1;
        *repeated = false;
        const ushort c = at(m_i);
        if (c == '*' || c == '?' || c == '+') {
            *least = c == '+' ? 1 : 0;
            ++m_i;
        } else if (c == '{') {
            int i = m_i + 1;
            int n = 0;
            int digits = 0;
            while (at(i) >= '0' && at(i) <= '9') {
                n = std::min(n * 10 + (at(i) - '0'), 1000000);
                ++i;
                ++digits;
            }
            if (digits == 0) return false;
            if (at(i) == ',') {
                ++i;
                while (at(i) >= '0' && at(i) <= '9') ++i;
            }
            if (at(i) != '}') return false;
            m_i = i + 1;
            *least = n;
        } else {
            return true;
        }
        *repeated = true;
        // Lazy and possessive repeats take the same least count.
        if (at(m_i) == '?' || at(m_i) == '+') ++m_i;
        return true;
    }

    bool sequence(bool inGroup, std::vector<QByteArray>* runs) {
        std::vector<QByteArray> mine;
        QByteArray current;
        bool alternation = false;
        const auto flush = [&] {
            if (!current.isEmpty()) mine.push_back(current);
            current.clear();
        };
        while (m_i < m_n) {
            const ushort c = at(m_i);
            if (c == ')') {
                if (!inGroup) return false;
                break;
            }
            if (c == '|') {
                alternation = true;
                flush();
                ++m_i;
                continue;
            }
            int literal = -1;
            bool group = false;
            std::vector<QByteArray> inner;
            if (c == '(') {
                ++m_i;
                if (at(m_i) == '?') {
                    // Only plain groups (?: ...); the others may look around,
                    // set options, name or refer.
                    if (at(m_i + 1) != ':') return false;
                    m_i += 2;
                } else if (at(m_i) == '*') {
                    return false;
                }
                if (!sequence(true, &inner) || at(m_i) != ')') return false;
                ++m_i;
                group = true;
            } else if (c == '[') {
                if (!skipClass()) return false;
            } else if (c == '\\') {
                const ushort e = at(m_i + 1);
                if (e == 0) return false;
                const bool letterOrDigit =
                    (e >= '0' && e <= '9') || (e >= 'a' && e <= 'z') || (e >= 'A' && e <= 'Z');
                if (e < 0x80 && !letterOrDigit) {
                    if (e >= 0x20 && e < 0x7f) literal = e;
                } else if (e >= 0x80 || !std::strchr("dDwWsShHvVRbBAzZGntrfae", char(e))) {
                    // Character codes, properties, back references, \Q, \K ...
                    return false;
                }
                m_i += 2;
            } else if (c == '*' || c == '+' || c == '?' || c == '{') {
                return false;
            } else {
                if (c >= 0x20 && c < 0x7f && c != '.' && c != '^' && c != '$') literal = c;
                // A pair of surrogates is one character, repeated as one.
                m_i += QChar::isHighSurrogate(c) && QChar::isLowSurrogate(at(m_i + 1)) ? 2 : 1;
            }
            int least = 1;
            bool repeated = false;
            if (!repeat(&least, &repeated)) return false;
            if (literal >= 0 && least >= 1) {
                current += char(literal);
                // Repeated, the next character need not follow this one.
                if (repeated) flush();
            } else {
                flush();
                if (group && least >= 1) mine.insert(mine.end(), inner.begin(), inner.end());
            }
        }
        flush();
        if (!alternation) runs->insert(runs->end(), mine.begin(), mine.end());
        return true;
    }

    const QString& m_p;
    const int m_n;
    int m_i = 0;
};

// A rough share of each printable ASCII character in source text and prose:
// the logarithm's sum over a string guesses how rare it is.
double characterShare(char c, bool caseless) {
    static const double letters[26] = {
        // a      b      c      d      e      f      g      h      i      j      k      l      m
        0.050, 0.012, 0.030, 0.030, 0.080, 0.018, 0.015, 0.025, 0.050, 0.002, 0.005, 0.035, 0.020,
        // n      o      p      q      r      s      t      u      v      w      x      y      z
        0.050, 0.050, 0.020, 0.001, 0.045, 0.045, 0.060, 0.025, 0.008, 0.010, 0.005, 0.010, 0.001};
    if (c >= 'a' && c <= 'z') return letters[c - 'a'] * (caseless ? 1.2 : 1.0);
    if (c >= 'A' && c <= 'Z') return letters[c - 'A'] * (caseless ? 1.2 : 0.2);
    if (c == ' ') return 0.15;
    if (c >= '0' && c <= '9') return 0.01;
    if (std::strchr("()=;,._\"'", c)) return 0.01;
    return 0.003;
}

} // namespace

QByteArray requiredLiteral(const QString& pattern, bool caseless) {
    std::vector<QByteArray> runs;
    LiteralReader reader(pattern);
    if (!reader.read(&runs)) return QByteArray();
    QByteArray best;
    double bestScore = 0;
    for (const QByteArray& run : runs) {
        double score = 0;
        for (char c : run) score += std::log(characterShare(c, caseless));
        if (best.isEmpty() || score < bestScore) {
            best = run;
            bestScore = score;
        }
    }
    return best;
}
