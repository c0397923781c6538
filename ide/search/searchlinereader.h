// A line reader over one file's text for the search worker. The text is
// split at line feeds; with the scanner pass on, the spans of quoted strings
// and comments are blanked with spaces (one space per character) so that a
// references or assignments search does not find names inside them, while
// rawLine still gives the line as written. Offsets of each line returned are
// kept in characters (decoded) and in bytes.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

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
    int lineCharOffset(int index) const { return m_charOffsets.value(index); }
    int lineByteOffset(int index) const { return m_byteOffsets.value(index); }

  private:
    void blankTokens(const QByteArray& text);
    QString decode(const QByteArray& bytes) const;

    const QTextCodec* m_codec;
    bool m_scanDisabled = true;
    QList<QByteArray> m_rawLines;
    QList<QByteArray> m_cleanedLines;
    QList<int> m_charOffsets;
    QList<int> m_byteOffsets;
    int m_cursor = 0;
    int m_charOffset = 0;
    int m_byteOffset = 0;
};
