#include "search/searchlinereader.h"

#include <QtCore/QTextCodec>

#include <algorithm>

#include "engine_global.h"
#include "scan.h"

namespace {

// The start of every line, then the length + 1 (where a line after the last
// would start).
template <class Text, class Char> QVector<int> lineStarts(const Text& text, Char feed) {
    QVector<int> starts{0};
    for (int at = text.indexOf(feed); at >= 0; at = text.indexOf(feed, at + 1)) starts << at + 1;
    starts << int(text.size()) + 1;
    return starts;
}

} // namespace

SearchLineReader::SearchLineReader(const QTextCodec* codec) : m_codec(codec) {}

QString SearchLineReader::decode(const QByteArray& bytes) const {
    return m_codec ? m_codec->toUnicode(bytes) : QString::fromUtf8(bytes);
}

void SearchLineReader::setText(const QByteArray& text) {
    m_byteStarts = lineStarts(text, '\n');
    m_rawText = decode(text);
    m_charStarts = lineStarts(m_rawText, QLatin1Char('\n'));
    // A codec whose line feeds do not match the bytes' (none of the 8-bit
    // ones or UTF-8) would give lists of other lengths: line by byte.
    if (m_charStarts.size() != m_byteStarts.size()) {
        m_charStarts = m_byteStarts;
        m_rawText = QString::fromLatin1(text);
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
    QVector<int> starts = m_byteStarts;
    const int lines = int(starts.size()) - 1;
    for (int t = 0; t < result->token_count; ++t) {
        const TokenEntry& token = result->tokens[t];
        if (token.kind != TK_STRING && token.kind != TK_COMMENT) continue;
        if (token.start_line < 1 || token.end_line < token.start_line) continue;
        for (uint64_t l = token.start_line; l <= token.end_line; ++l) {
            const int line = int(l - 1);
            if (line >= lines) break;
            const int lineStart = starts.at(line);
            const int lineLength = starts.at(line + 1) - 1 - lineStart;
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
                for (int k = line + 1; k < starts.size(); ++k) starts[k] += shift;
        }
    }
    free_parse_result(result);
}

int SearchLineReader::nextLine(QString* line) {
    if (m_cursor < 0 || m_cursor >= lineCount()) return -1;
    const int start = m_charStarts.at(m_cursor);
    const int length = m_charStarts.at(m_cursor + 1) - 1 - start;
    const QChar* chars = m_cleanText.constData() + start;
    const bool blank = std::all_of(chars, chars + length, [](QChar c) { return c.isSpace(); });
    *line = blank ? QString() : m_cleanText.mid(start, length);
    return m_cursor++;
}

QString SearchLineReader::rawLine(int index) const {
    if (index < 0 || index >= lineCount()) return QString();
    const int start = m_charStarts.at(index);
    return m_rawText.mid(start, m_charStarts.at(index + 1) - 1 - start);
}
