// A line reader over one source text in which the spans of strings and
// comments are blanked out, so that searches over its lines find only code.
// Lines are kept as bytes in the IDE's default text encoding; every line
// handed out is decoded again. Blanking keeps character positions: a
// blanked character becomes one space whatever its byte length.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QString>

struct ScanResult;

class SmartReader : public QObject {
    Q_OBJECT

  public:
    explicit SmartReader(QObject* parent = nullptr) : QObject(parent) {}

    // Splits `text` at line feeds and blanks the string and comment tokens of
    // `result`; without a result the reader scans the text itself (without
    // waiting for the engine's parser, and with no workspace: strings and
    // comments do not depend on the workspace's names). Rewinds to
    // `startLine`.
    void read(const QByteArray& text, int startLine, ScanResult* result);
    // The cleaned line at the cursor into *line (a null string when blank)
    // and its index; -1 past the last line.
    int nextLine(QString* line);
    void rewind(int line);

    QList<QByteArray> cleanedLines() const;
    int lineCount() const;
    QString rawLine(int line) const;
    // The bytes of a line as read, in the default text encoding.
    QByteArray rawBytes(int line) const;
    QString cleanedLine(int line) const;
    // Offsets of the i-th line returned since the last rewind.
    int lineCharOffset(int i) const;
    int lineByteOffset(int i) const;
    void setVerbatim(bool verbatim) { m_verbatim = verbatim; }

  private:
    void blank(ScanResult* result);

    bool m_verbatim = false;
    mutable QMutex m_mutex;
    int m_cursor = 0;
    QList<QByteArray> m_rawLines;
    QList<QByteArray> m_cleanedLines;
    QList<int> m_charOffsets;
    QList<int> m_byteOffsets;
    int m_charOffset = 0;
    int m_byteOffset = 0;
};
