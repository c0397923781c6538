#include "search/searchlinereader.h"

#include <QtCore/QTextCodec>

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "engine_global.h"
#include "scan.h"

namespace {

// The start of every line, then the length + 1 (where a line after the last
// would start).
template <class Char> std::vector<int> lineStarts(const Char* text, int size, Char feed) {
    std::vector<int> starts;
    starts.reserve(std::size_t(size / 32 + 2));
    starts.push_back(0);
    for (const Char* at = std::find(text, text + size, feed); at != text + size;
         at = std::find(at + 1, text + size, feed))
        starts.push_back(int(at - text) + 1);
    starts.push_back(size + 1);
    return starts;
}

// The line starts of bytes, and whether they are all ASCII: one pass,
// sixteen bytes at a time.
std::vector<int> lineStarts(const QByteArray& text, bool* ascii) {
    std::vector<int> starts;
    starts.reserve(std::size_t(text.size() / 32 + 2));
    starts.push_back(0);
    const char* bytes = text.constData();
    const int size = int(text.size());
    const __m128i feed = _mm_set1_epi8('\n');
    __m128i high = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        high = _mm_or_si128(high, block);
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, feed)));
        while (mask) {
            starts.push_back(i + __builtin_ctz(mask) + 1);
            mask &= mask - 1;
        }
    }
    bool allAscii = _mm_movemask_epi8(high) == 0;
    for (; i < size; ++i) {
        if (bytes[i] == '\n') starts.push_back(i + 1);
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) allAscii = false;
    }
    starts.push_back(size + 1);
    *ascii = allAscii;
    return starts;
}

// Every byte as its character, NUL bytes too (QString::fromLatin1 of a
// QByteArray stops at the first).
QString wholeLatin1(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.constData(), int(bytes.size()));
}

// QChar::isSpace of an ASCII character.
bool asciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

bool SearchLineReader::asciiBased(const QTextCodec* codec) {
    if (!codec) return true;
    const QByteArray name = codec->name().toLower();
    return codec->mibEnum() == 106 || codec->mibEnum() == 4 || name.startsWith("iso-8859-") ||
           name.startsWith("windows-125") || name == "us-ascii";
}

SearchLineReader::SearchLineReader(const QTextCodec* codec)
    : m_codec(codec), m_asciiBased(asciiBased(codec)) {}

QString SearchLineReader::decode(const QByteArray& bytes) const {
    return m_codec ? m_codec->toUnicode(bytes) : QString::fromUtf8(bytes.constData(), bytes.size());
}

void SearchLineReader::setText(const QByteArray& text) {
    m_bytes = text;
    bool ascii = false;
    m_byteStarts = lineStarts(text, &ascii);
    m_ascii = m_asciiBased && ascii;
    m_lazyText = m_ascii && m_scanDisabled;
    if (m_lazyText) {
        // One character per byte, the same as decoding would give: the
        // lines are made from the bytes, the whole text only when asked.
        m_rawText.clear();
        m_cleanText.clear();
        m_charStarts = m_byteStarts;
        m_cursor = 0;
        return;
    }
    if (m_ascii) {
        m_rawText = wholeLatin1(text);
        m_charStarts = m_byteStarts;
    } else {
        m_rawText = decode(text);
        m_charStarts = lineStarts(reinterpret_cast<const char16_t*>(m_rawText.constData()),
                                  int(m_rawText.size()), u'\n');
    }
    // A codec whose line feeds do not match the bytes' (none of the 8-bit
    // ones or UTF-8) would give lists of other lengths: line by byte.
    if (m_charStarts.size() != m_byteStarts.size()) {
        m_charStarts = m_byteStarts;
        m_rawText = wholeLatin1(text);
    }
    if (m_scanDisabled) {
        m_cleanText = m_rawText;
    } else {
        QByteArray cleaned = text;
        blankTokens(cleaned);
        m_cleanText = decode(cleaned);
        if (m_cleanText.size() != m_rawText.size()) m_cleanText = m_rawText;
    }
    m_cursor = 0;
}

void SearchLineReader::blankTokens(QByteArray& cleaned) const {
    ScanResult* result = nullptr;
    {
        // The scanner alone needs no workspace; it shares the parser's lock.
        EngineLock lock(parser_mutex());
        result = scan_text(nullptr, "<search>", cleaned.constData(), cleaned.size());
    }
    if (!result) return;
    // Line starts in the cleaned bytes, which move when a blanked span of
    // multi-byte characters shrinks; the reported offsets stay the file's.
    std::vector<int> starts = m_byteStarts;
    const int lines = int(starts.size()) - 1;
    for (int t = 0; t < result->token_count; ++t) {
        const TokenEntry& token = result->tokens[t];
        if (token.kind != TK_STRING && token.kind != TK_COMMENT) continue;
        if (token.start_line < 1 || token.end_line < token.start_line) continue;
        for (uint64_t l = token.start_line; l <= token.end_line; ++l) {
            const int line = int(l - 1);
            if (line >= lines) break;
            const int lineStart = starts.at(std::size_t(line));
            const int lineLength = starts.at(std::size_t(line) + 1) - 1 - lineStart;
            const int from =
                l == token.start_line ? int(std::max<uint64_t>(token.start_column, 1) - 1) : 0;
            const int to =
                l == token.end_line
                    ? std::min(int(std::max<uint64_t>(token.end_column, 1) - 1), lineLength)
                    : lineLength;
            if (from >= to) continue;
            const int characters = decode(cleaned.mid(lineStart + from, to - from)).size();
            cleaned.replace(lineStart + from, to - from, QByteArray(characters, ' '));
            const int shift = characters - (to - from);
            if (shift != 0)
                for (std::size_t k = std::size_t(line) + 1; k < starts.size(); ++k)
                    starts[k] += shift;
        }
    }
    free_parse_result(result);
}

int SearchLineReader::nextLine(QString* text) {
    if (m_cursor < 0 || m_cursor >= lineCount()) return -1;
    *text = line(m_cursor);
    return m_cursor++;
}

QString SearchLineReader::line(int index) const {
    const int start = m_charStarts.at(std::size_t(index));
    const int length = lineLength(index);
    if (m_lazyText) {
        const char* bytes = m_bytes.constData() + start;
        const bool blank = std::all_of(bytes, bytes + length, asciiSpace);
        return blank ? QString() : QString::fromLatin1(bytes, length);
    }
    const QChar* chars = m_cleanText.constData() + start;
    const bool blank = std::all_of(chars, chars + length, [](QChar c) { return c.isSpace(); });
    return blank ? QString() : m_cleanText.mid(start, length);
}

const QString& SearchLineReader::text() const {
    if (m_lazyText) {
        m_rawText = wholeLatin1(m_bytes);
        m_cleanText = m_rawText;
        m_lazyText = false;
    }
    return m_cleanText;
}

int SearchLineReader::lineAt(int position) const {
    // The last line start at or before the position.
    const auto after = std::upper_bound(m_charStarts.begin(), m_charStarts.end() - 1, position);
    return std::max(int(after - m_charStarts.begin()) - 1, 0);
}

QString SearchLineReader::rawLine(int index) const {
    if (index < 0 || index >= lineCount()) return QString();
    const int start = m_charStarts.at(std::size_t(index));
    const int length = lineLength(index);
    if (m_lazyText) return QString::fromLatin1(m_bytes.constData() + start, length);
    return m_rawText.mid(start, length);
}
