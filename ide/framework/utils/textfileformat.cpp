/*
 * Turns the bytes of a text file into QString text and back, noting what is needed to write the
 * same form again. A read loads the whole file, takes the format from its first bytes and first
 * line feed, falls back to the caller's codec or the locale's where there is no byte-order mark,
 * and decodes in chunks. Bytes the codec cannot take are reported, but the target is still filled
 * with all the decoded text. Writing goes the other way and needs a codec, so a format has to come
 * from a read or have its codec set first.
 */
#include "framework/utils/textfileformat.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QTextCodec>

#include <algorithm>
#include <new>

#include "framework/utils/filesaver.h"
#include "framework/utils/fileutils.h"
#include "framework/utils/qtcassert.h"

namespace Utils {

namespace {

// A free function has no tr of its own, so the context is named here. Without a translation for
// that context, Qt hands back the source text.
QString tr(const char* text) {
    return QCoreApplication::translate("Utils::TextFileFormat", text);
}

// The length is passed in because two of the marks contain zero bytes, which would end a C string
// early: for 00 00 FE FF, strlen would give 0. The size test comes first, so short data is not
// read past its end.
bool startsWith(const QByteArray& data, const char* mark, int n) {
    return data.size() >= n && std::equal(mark, mark + n, data.constData());
}

// Decodes the data chunk by chunk with one converter state, handing each
// chunk's text to add. A chunk is lengthened byte by byte while a character
// is incomplete; each is checked by encoding it back.
template <typename Add>
bool decodeChunks(const TextFileFormat& format, const QByteArray& data, Add add) {
    if (!format.codec) {
        softAssert("\"format.codec\" in file ZUvir/src/qtc/utils/textfileformat, line 140");
        return false;
    }
    // Declared outside the loop so that the codec knows when the start of the data has passed and
    // looks for a byte-order mark only there.
    QTextCodec::ConverterState state;
    bool hadError = false;
    const bool isUtf8 = format.codec->mibEnum() == 106;
    int invalidBefore = 0;
    const int size = data.size();
    for (int start = 0; start < size;) {
        // A three-byte character starting at byte 65535 has one byte in the first chunk; the loop
        // below adds two more, and the next chunk starts at 65538.
        int end = std::min(start + TextFileFormat::chunkSize, size);
        QString text = format.codec->toUnicode(data.constData() + start, end - start, &state);
        while (state.remainingChars && end < size) {
            text += format.codec->toUnicode(data.constData() + end, 1, &state);
            ++end;
        }
        // Bytes are still pending here only if the data itself ends inside a character. An error
        // stops the checks but not the decoding, so later chunks still reach add.
        if (state.remainingChars) hadError = true;
        if (!hadError && isUtf8) {
            // The UTF-8 decoder counts every sequence it cannot take, and all
            // others come back byte for byte: the count is the check, without
            // encoding the chunk again.
            if (state.invalidChars > invalidBefore) hadError = true;
            invalidBefore = state.invalidChars;
        } else if (!hadError) {
            // Encoding without a state puts a byte-order mark in front for the UTF-16 and UTF-32
            // codecs, so the result can be longer than the chunk; hence the comparison aligned at
            // the end.
            const QByteArray back = format.codec->fromUnicode(text);
            const int length = end - start;
            const int m = std::min(int(back.size()), length);
            // Decoding swallows a leading mark, so the first chunk may come back up to 4 bytes
            // short, the length of the longest mark: of 100 bytes, 96 are enough. Later chunks
            // must return every byte.
            const int slack = start == 0 ? 4 : 0;
            if (m < length - slack ||
                !std::equal(back.constEnd() - m, back.constEnd(), data.constData() + end - m))
                hadError = true;
        }
        // Done after the check, which needs the carriage returns to match the bytes. Removing
        // single characters rather than pairs also covers a CR and LF that fall into different
        // chunks.
        if (format.lineEnding == TextFileFormat::CRLF) text.remove(QLatin1Char('\r'));
        add(text);
        start = end;
    }
    return !hadError;
}

} // namespace

// Leaves the codec null when there is no mark, which tells the readers to use a default. Empty
// data gives LF, no mark and no codec.
TextFileFormat TextFileFormat::detectFormat(const QByteArray& data) {
    TextFileFormat result;
    if (data.isEmpty()) return result;
    // The codec of the mark's own byte order: decoding re-encodes each chunk
    // to check it, and the machine-order codecs would turn a big-endian file
    // into a reported encoding error and write it back reversed.
    if (startsWith(data, "\x00\x00\xFE\xFF", 4)) {
        result.codec = QTextCodec::codecForName("UTF-32BE");
    } else if (startsWith(data, "\xFF\xFE\x00\x00", 4)) {
        // Tested before the two-byte mark: FF FE 00 00 also begins with FF FE and would otherwise
        // be taken for UTF-16LE.
        result.codec = QTextCodec::codecForName("UTF-32LE");
    } else if (startsWith(data, "\xFE\xFF", 2)) {
        result.codec = QTextCodec::codecForName("UTF-16BE");
    } else if (startsWith(data, "\xFF\xFE", 2)) {
        result.codec = QTextCodec::codecForName("UTF-16LE");
    } else if (startsWith(data, "\xEF\xBB\xBF", 3)) {
        result.codec = QTextCodec::codecForName("UTF-8");
        // Kept as a flag of its own because the UTF-8 codec does not put the mark back when
        // encoding; writeFile does.
        result.hasUtf8Bom = true;
    }
    // The first line feed decides for the whole file, so "a\r\nb\n" counts as CRLF. At index 0
    // there is no byte before it to look at, and the file counts as LF.
    const int lf = data.indexOf('\n');
    if (lf > 0 && data.at(lf - 1) == '\r') result.lineEnding = CRLF;
    return result;
}

bool TextFileFormat::decode(const QByteArray& data, QString* target) const {
    target->clear();
    // No codec makes more UTF-16 units than bytes: one allocation, no copies.
    target->reserve(data.size());
    return decodeChunks(*this, data, [&](const QString& text) { target->append(text); });
}

// Each entry is the text of one chunk, not one line; joined without a separator, the entries give
// the whole text.
bool TextFileFormat::decode(const QByteArray& data, QStringList* target) const {
    target->clear();
    // A generous estimate: 200000 bytes reserve 200000 / 65536 + 5 = 8 entries for 4 chunks.
    if (data.size() > chunkSize) target->reserve(data.size() / chunkSize + 5);
    return decodeChunks(*this, data, [&](const QString& text) { target->append(text); });
}

namespace {

// Serves both readFile overloads, with Target picking the matching decode. The format must not be
// null, since it is both read and written.
template <typename Target>
TextFileFormat::ReadResult readTextFile(const QString& fileName, const QTextCodec* defaultCodec,
                                        Target* target, TextFileFormat* format,
                                        QString* errorString, QByteArray* decodingErrorSample) {
    if (decodingErrorSample) decodingErrorSample->clear();
    FileContentReader reader;
    try {
        if (!reader.readAll(fileName, QIODevice::NotOpen, errorString))
            return TextFileFormat::ReadIoError;
    } catch (const std::bad_alloc&) {
        if (errorString) *errorString = tr("Out of memory.");
        return TextFileFormat::ReadOutOfMemory;
    }
    const QByteArray& data = reader.data();
    // An empty file says nothing about its form, so the caller's line ending, mark and codec stay
    // as they were passed in.
    if (!data.isEmpty()) *format = TextFileFormat::detectFormat(data);
    // A mark in the data wins over defaultCodec; the locale's codec is the last resort.
    if (!format->codec) format->codec = defaultCodec ? defaultCodec : QTextCodec::codecForLocale();
    format->flag = false;
    if (!format->decode(data, target)) {
        if (errorString) *errorString = tr("An encoding error was encountered.");
        if (decodingErrorSample) *decodingErrorSample = TextFileFormat::errorSample(data);
        return TextFileFormat::ReadDecodeError;
    }
    return TextFileFormat::ReadOk;
}

} // namespace

TextFileFormat::ReadResult TextFileFormat::readFile(const QString& fileName,
                                                    const QTextCodec* defaultCodec,
                                                    QString* plainText, TextFileFormat* format,
                                                    QString* errorString,
                                                    QByteArray* decodingErrorSample) {
    return readTextFile(fileName, defaultCodec, plainText, format, errorString,
                        decodingErrorSample);
}

TextFileFormat::ReadResult TextFileFormat::readFile(const QString& fileName,
                                                    const QTextCodec* defaultCodec,
                                                    QStringList* plainTextList,
                                                    TextFileFormat* format, QString* errorString,
                                                    QByteArray* decodingErrorSample) {
    return readTextFile(fileName, defaultCodec, plainTextList, format, errorString,
                        decodingErrorSample);
}

// Gives ReadOk even if the bytes do not decode; in that case they are passed on as they are, so
// the result need not be valid UTF-8.
TextFileFormat::ReadResult TextFileFormat::readFileAsUtf8(const QString& fileName,
                                                          const QTextCodec* defaultCodec,
                                                          QByteArray* utf8, QString* errorString) {
    FileContentReader reader;
    try {
        if (!reader.readAll(fileName, QIODevice::NotOpen, errorString)) return ReadIoError;
    } catch (const std::bad_alloc&) {
        if (errorString) *errorString = tr("Out of memory.");
        return ReadOutOfMemory;
    }
    TextFileFormat format = detectFormat(reader.data());
    if (!format.codec) format.codec = defaultCodec ? defaultCodec : QTextCodec::codecForLocale();
    QString text;
    // UTF-8 data is not decoded at all, only stripped of its three-byte mark. The test of the name
    // comes first, so the decoding runs for other codecs only.
    if (format.codec->name() == "UTF-8" || !format.decode(reader.data(), &text))
        *utf8 = format.hasUtf8Bom ? reader.data().mid(3) : reader.data();
    else
        *utf8 = text.toUtf8();
    return ReadOk;
}

// The text comes by value because its line endings are rewritten in place: "a\nb" becomes
// "a\r\nb". It should hold bare line feeds, as decode delivers them.
bool TextFileFormat::writeFile(const QString& fileName, QString plainText,
                               QString* errorString) const {
    if (!codec) {
        softAssert("\"codec\" in file ZUvir/src/qtc/utils/textfileformat, line 329");
        return false;
    }
    // Before encoding, so that multi-byte codecs see the carriage returns.
    if (lineEnding == CRLF) plainText.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    FileSaver saver(fileName);
    if (!saver.hasError()) {
        // Only the UTF-8 mark is written by hand; for UTF-16 and UTF-32, fromUnicode adds one
        // itself.
        if (hasUtf8Bom && codec->name() == "UTF-8") saver.write("\xEF\xBB\xBF", 3);
        saver.write(codec->fromUnicode(plainText));
    }
    // Reached even when the saver starts with an error, so that finalize gives the result and the
    // message for each outcome.
    return saver.finalize(errorString);
}

// The line feed itself is left out. Without one from that offset on, as in any shorter file, the
// sample is the whole data.
QByteArray TextFileFormat::errorSample(const QByteArray& data) {
    const int lf = data.indexOf('\n', 16384);
    return lf < 0 ? data : data.left(lf);
}

QDebug operator<<(QDebug debug, const TextFileFormat& format) {
    debug << "TextFileFormat: ";
    if (format.codec) {
        debug << format.codec->name().constData();
        for (const QByteArray& alias : format.codec->aliases()) debug << alias.constData();
    } else {
        debug << "NULL";
    }
    debug << " hasUtf8Bom=" << (format.hasUtf8Bom ? "true" : "false")
          << (format.lineEnding == TextFileFormat::LF ? " LF" : " CRLF");
    return debug;
}

} // namespace Utils
