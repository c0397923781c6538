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

class QTextCodec;

class SearchLineReader {
  public:
    explicit SearchLineReader(const QTextCodec* codec);

    void setScanDisabled(bool disabled) { m_scanDisabled = disabled; }
    void setText(const QByteArray& text);
    // The index of the next line, with the (cleaned) line in *line, null when
    // the line is blank after trimming; -1 past the last line.
    int nextLine(QString* line);
    QString rawLine(int index) const;
    int lineCharOffset(int index) const { return m_charStarts.value(index); }
    int lineByteOffset(int index) const { return m_byteStarts.value(index); }

  private:
    void blankTokens(QByteArray& cleaned) const;
    QString decode(const QByteArray& bytes) const;
    int lineCount() const { return int(m_charStarts.size()) - 1; }

    const QTextCodec* m_codec;
    bool m_scanDisabled = true;
    // Decoded once per file; both hold the same characters but for the
    // blanked spans. Each start list ends with the text's length + 1.
    QString m_rawText;
    QString m_cleanText;
    QVector<int> m_charStarts;
    QVector<int> m_byteStarts;
    int m_cursor = 0;
};
