// A line reader over one file's text for the search worker. The text is
// split at line feeds; with the scanner pass on, the spans of quoted strings
// and comments are blanked with spaces (one space per character) so that a
// references or assignments search does not find names inside them, while
// rawLine still gives the line as written. Offsets of each line are kept in
// characters (decoded) and in bytes.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVector>

#include <vector>

class QTextCodec;

class SearchLineReader {
  public:
    explicit SearchLineReader(const QTextCodec* codec);

    // Whether the encoding reads the bytes of ASCII text as those
    // characters and no others (UTF-8, Latin-1 and the other 8-bit sets).
    static bool asciiBased(const QTextCodec* codec);

    // Whether the decoded text is always well-formed UTF-16 (no unpaired
    // surrogate): so it is from UTF-8 and the 8-bit sets, whose decoders
    // put a replacement character for what they cannot read.
    bool wellFormedText() const { return m_asciiBased; }

    void setScanDisabled(bool disabled) { m_scanDisabled = disabled; }
    void setText(const QByteArray& text);
    // The index of the next line, with the (cleaned) line in *line, null when
    // the line is blank after trimming; -1 past the last line.
    int nextLine(QString* line);
    QString rawLine(int index) const;
    int lineCharOffset(int index) const { return startAt(m_charStarts, index); }
    int lineByteOffset(int index) const { return startAt(m_byteStarts, index); }

    // The whole (cleaned) text, its lines joined by line feeds, for the
    // searches that look for candidates across the whole file at once.
    const QString& text() const;
    int lineCount() const { return int(m_charStarts.size()) - 1; }
    // The text as read, and whether it is all ASCII in an ASCII-based
    // encoding: then every character is its byte, at the same offset.
    const QByteArray& bytes() const { return m_bytes; }
    bool ascii() const { return m_ascii; }
    // The line holding the character at a position of text().
    int lineAt(int position) const;
    // The length of a line without its line feed.
    int lineLength(int index) const {
        return m_charStarts.at(std::size_t(index) + 1) - 1 - m_charStarts.at(std::size_t(index));
    }
    // The (cleaned) line as nextLine gives it: null when blank.
    QString line(int index) const;

  private:
    static int startAt(const std::vector<int>& starts, int index) {
        return index >= 0 && std::size_t(index) < starts.size() ? starts[std::size_t(index)] : 0;
    }
    void blankTokens(QByteArray& cleaned) const;
    QString decode(const QByteArray& bytes) const;

    const QTextCodec* m_codec;
    bool m_asciiBased;
    bool m_scanDisabled = true;
    QByteArray m_bytes;
    bool m_ascii = false;
    // Decoded once per file; both hold the same characters but for the
    // blanked spans. Each start list ends with the text's length + 1. An
    // ASCII text without blanking is decoded only when text() is asked for.
    mutable QString m_rawText;
    mutable QString m_cleanText;
    mutable bool m_lazyText = false;
    std::vector<int> m_charStarts;
    std::vector<int> m_byteStarts;
    int m_cursor = 0;
};
