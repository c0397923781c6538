// How a text file is stored: its byte-order mark, line endings and codec.
// Reading detects them and decodes with a check for bytes the codec cannot
// take; writing puts the text back in the same form.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QDebug;
class QTextCodec;

namespace Utils {

class TextFileFormat {
  public:
    enum LineEnding { LF = 0, CRLF = 1 };
    enum ReadResult { ReadOk = 0, ReadDecodeError = 1, ReadOutOfMemory = 2, ReadIoError = 3 };
    static constexpr int chunkSize = 65536;

    TextFileFormat() = default;

    static TextFileFormat detectFormat(const QByteArray& data);
    bool decode(const QByteArray& data, QString* target) const;
    bool decode(const QByteArray& data, QStringList* target) const;

    static ReadResult readFile(const QString& fileName, const QTextCodec* defaultCodec,
                               QString* plainText, TextFileFormat* format, QString* errorString,
                               QByteArray* decodingErrorSample = nullptr);
    static ReadResult readFile(const QString& fileName, const QTextCodec* defaultCodec,
                               QStringList* plainTextList, TextFileFormat* format,
                               QString* errorString, QByteArray* decodingErrorSample = nullptr);
    static ReadResult readFileAsUtf8(const QString& fileName, const QTextCodec* defaultCodec,
                                     QByteArray* utf8, QString* errorString);
    bool writeFile(const QString& fileName, QString plainText, QString* errorString) const;
    // The data up to the first line feed at or after byte 16384.
    static QByteArray errorSample(const QByteArray& data);

    LineEnding lineEnding = LF;
    bool hasUtf8Bom = false;
    const QTextCodec* codec = nullptr;
    bool flag = false;
};

QDebug operator<<(QDebug debug, const TextFileFormat& format);

} // namespace Utils
