#include "search/searchlinereader.h"

#include <QtCore/QTextCodec>

#include "engine_global.h"
#include "scan.h"

SearchLineReader::SearchLineReader(const QTextCodec* codec) : m_codec(codec) {}

QString SearchLineReader::decode(const QByteArray& bytes) const {
    return m_codec ? m_codec->toUnicode(bytes) : QString::fromUtf8(bytes);
}

void SearchLineReader::setText(const QByteArray& text) {
    m_rawLines = text.split('\n');
    m_cleanedLines = m_rawLines;
    if (!m_scanDisabled) blankTokens(text);
    m_charOffsets.clear();
    m_byteOffsets.clear();
    m_cursor = 0;
    m_charOffset = 0;
    m_byteOffset = 0;
}

void SearchLineReader::blankTokens(const QByteArray& text) {
    ScanResult* result = nullptr;
    {
        // The scanner alone needs no workspace; it shares the parser's lock.
        EngineLock lock(parser_mutex());
        result = scan_text(nullptr, "<search>", text.constData(), text.size());
    }
    if (!result) return;
    for (int t = 0; t < result->token_count; ++t) {
        const TokenEntry& token = result->tokens[t];
        if (token.kind != TK_STRING && token.kind != TK_COMMENT) continue;
        if (token.start_line < 1 || token.end_line < token.start_line) continue;
        for (uint64_t l = token.start_line; l <= token.end_line; ++l) {
            const int line = int(l - 1);
            if (line >= m_cleanedLines.size()) break;
            QByteArray& cleaned = m_cleanedLines[line];
            const int from =
                l == token.start_line ? int(std::max<uint64_t>(token.start_column, 1) - 1) : 0;
            const int to = l == token.end_line
                               ? std::min(int(std::max<uint64_t>(token.end_column, 1) - 1),
                                          int(cleaned.size()))
                               : int(cleaned.size());
            if (from >= to) continue;
            const int characters = decode(cleaned.mid(from, to - from)).size();
            cleaned.replace(from, to - from, QByteArray(characters, ' '));
        }
    }
    free_parse_result(result);
}

int SearchLineReader::nextLine(QString* line) {
    if (m_cursor < 0 || m_cursor >= m_cleanedLines.size()) return -1;
    m_charOffsets.append(m_charOffset);
    m_byteOffsets.append(m_byteOffset);
    const QString decoded = decode(m_cleanedLines.at(m_cursor));
    *line = decoded.trimmed().isEmpty() ? QString() : decoded;
    m_charOffset += decode(m_rawLines.at(m_cursor)).size() + 1;
    m_byteOffset += m_rawLines.at(m_cursor).size() + 1;
    return m_cursor++;
}

QString SearchLineReader::rawLine(int index) const {
    return index >= 0 && index < m_rawLines.size() ? decode(m_rawLines.at(index)) : QString();
}
