// The engine's headers come first: they use words that Qt defines as macros.
#include "scan.h"

#include "editor/smartreader.h"

#include <QtCore/QMutexLocker>

#include <algorithm>

#include "preferences/preferencesdata.h"

namespace {

QString decoded(const QByteArray& bytes) {
    return PreferencesData::instance().decode(bytes.constData());
}

} // namespace

void SmartReader::read(const QByteArray& text, int startLine, ScanResult* result) {
    {
        QMutexLocker lock(&m_mutex);
        // As the editor counts lines: a final line feed starts one more line.
        m_rawLines = text.split('\n');
        // Both lists keep the same number of lines, so one index serves both; blanking alters only
        // the cleaned copy.
        m_cleanedLines = m_rawLines;
        if (!m_verbatim) {
            if (result) {
                blank(result);
            } else {
                ScanResult* own = scan_and_parse_nowait(nullptr, nullptr, "<buffer>",
                                                        text.constData(), text.size(), nullptr);
                blank(own);
                // A result made here is freed here; one passed in stays the caller's.
                free_parse_result(own);
            }
        }
    }
    // Called once the block above has released the lock: rewind() takes the same non-recursive
    // mutex and would deadlock otherwise.
    rewind(startLine);
}

void SmartReader::blank(ScanResult* result) {
    if (!result) return;
    for (int i = 0; i < result->token_count; ++i) {
        const TokenEntry& t = result->tokens[i];
        if (t.kind != TK_STRING && t.kind != TK_COMMENT) continue;
        if (t.start_line < 1 || t.end_line < t.start_line) continue;
        for (uint64_t l = t.start_line; l <= t.end_line; ++l) {
            const qsizetype line = static_cast<qsizetype>(l) - 1;
            if (line >= m_cleanedLines.size()) break;
            QByteArray& bytes = m_cleanedLines[line];
            qsizetype from = l == t.start_line ? static_cast<qsizetype>(t.start_column) - 1 : 0;
            qsizetype to =
                l == t.end_line ? static_cast<qsizetype>(t.end_column) - 1 : bytes.size();
            from = qBound<qsizetype>(0, from, bytes.size());
            to = qBound<qsizetype>(from, to, bytes.size());
            if (to == from) continue;
            const QByteArray span = bytes.mid(from, to - from);
            const bool ascii = std::all_of(span.cbegin(), span.cend(), [](char c) {
                return static_cast<unsigned char>(c) < 0x80;
            });
            const int characters = ascii ? span.size() : decoded(span).size();
            bytes.replace(from, to - from, QByteArray(characters, ' '));
        }
    }
}

int SmartReader::nextLine(QString* line) {
    QMutexLocker lock(&m_mutex);
    if (m_cursor < 0 || m_cursor >= m_cleanedLines.size()) return -1;
    m_charOffsets.append(m_charOffset);
    m_byteOffsets.append(m_byteOffset);
    const QString text = decoded(m_cleanedLines.at(m_cursor));
    if (line) *line = text.trimmed().isEmpty() ? QString() : text;
    m_charOffset += decoded(m_rawLines.at(m_cursor)).size() + 1;
    m_byteOffset += m_rawLines.at(m_cursor).size() + 1;
    return m_cursor++;
}

void SmartReader::rewind(int line) {
    QMutexLocker lock(&m_mutex);
    m_cursor = line;
    m_charOffsets.clear();
    m_byteOffsets.clear();
    m_charOffset = 0;
    m_byteOffset = 0;
}

QList<QByteArray> SmartReader::cleanedLines() const {
    QMutexLocker lock(&m_mutex);
    return m_cleanedLines;
}

// An empty text counts as one line, as the split yields one empty piece; before the first read the
// count is 0.
int SmartReader::lineCount() const {
    QMutexLocker lock(&m_mutex);
    return m_cleanedLines.size();
}

QString SmartReader::rawLine(int line) const {
    QMutexLocker lock(&m_mutex);
    return line >= 0 && line < m_rawLines.size() ? decoded(m_rawLines.at(line)) : QString();
}

QByteArray SmartReader::rawBytes(int line) const {
    QMutexLocker lock(&m_mutex);
    return line >= 0 && line < m_rawLines.size() ? m_rawLines.at(line) : QByteArray();
}

QString SmartReader::cleanedLine(int line) const {
    QMutexLocker lock(&m_mutex);
    return line >= 0 && line < m_cleanedLines.size() ? decoded(m_cleanedLines.at(line)) : QString();
}

int SmartReader::lineCharOffset(int i) const {
    QMutexLocker lock(&m_mutex);
    return i >= 0 && i < m_charOffsets.size() ? m_charOffsets.at(i) : -1;
}

int SmartReader::lineByteOffset(int i) const {
    QMutexLocker lock(&m_mutex);
    return i >= 0 && i < m_byteOffsets.size() ? m_byteOffsets.at(i) : -1;
}
