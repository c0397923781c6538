// Text files built byte by byte: marks, line endings, characters across the
// chunk border, undecodable bytes and the sample, read and written back.
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextCodec>

#include "framework/utils/textfileformat.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"

using Utils::TextFileFormat;

namespace {

// A file that cannot be opened and an empty file both come back as an empty array. The comparisons
// made with it expect non-empty content, so a file that was never written cannot pass.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens without the Text flag, so that "\r\n" and the marks reach the disk byte for byte. A failed
// check returns from this helper alone: the failure is recorded, but the calling test runs on. The
// file is closed on return, before the caller reads it.
void writeBytes(const QString& path, const QByteArray& data) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), qint64(data.size()));
}

} // namespace

class TextFileFormatTest : public QObject {
    Q_OBJECT

    QTemporaryDir* m_dir = nullptr;
    QString path(const QString& name) const { return m_dir->filePath(name); }

  private slots:
    // Runs before each test function and each data row, so the rows of roundTrips can all write
    // t.txt and back.txt without meeting one another's files.
    void init() {
        m_dir = new QTemporaryDir(orvik_qttest::scratchPath(QStringLiteral("text-XXXXXX")));
        QVERIFY(m_dir->isValid());
    }
    void cleanup() {
        delete m_dir;
        m_dir = nullptr;
    }

    void detection_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<bool>("bom");
        // The enum's number: 0 is LF and 1 is CRLF. An empty name in the codec column means that
        // detection leaves the codec null.
        QTest::addColumn<int>("lineEnding");
        // Arrays with null bytes need the explicit length; without it the constructor would stop
        // at the first byte and make an empty array. The bom column is false here because it
        // concerns the UTF-8 mark alone.
        QTest::newRow("UTF-32 BE")
            << QByteArray("\x00\x00\xFE\xFF", 4) << QByteArray("UTF-32BE") << false << 0;
        // FF FE 00 00 begins with FF FE, which is the whole UTF-16 LE mark. The longer mark has to
        // be recognised first, or these bytes would pass for UTF-16 LE and a null character.
        QTest::newRow("UTF-32 LE, not UTF-16")
            << QByteArray("\xFF\xFE\x00\x00", 4) << QByteArray("UTF-32LE") << false << 0;
        QTest::newRow("UTF-16 BE")
            << QByteArray("\xFE\xFF\x00x", 4) << QByteArray("UTF-16BE") << false << 0;
        QTest::newRow("UTF-16 LE")
            << QByteArray("\xFF\xFEx\x00", 4) << QByteArray("UTF-16LE") << false << 0;
        QTest::newRow("UTF-8 mark")
            << QByteArray("\xEF\xBB\xBFx\r\n") << QByteArray("UTF-8") << true << 1;
        // The first line feed decides: it follows "a", which gives LF although a CRLF comes later.
        QTest::newRow("no mark") << QByteArray("a\nb\r\n") << QByteArray() << false << 0;
        QTest::newRow("CRLF first, LF later")
            << QByteArray("a\r\nb\nc\n") << QByteArray() << false << 1;
        // A line feed at index 0 has no byte before it that could be a carriage return, so it
        // counts as LF.
        QTest::newRow("line feed first byte") << QByteArray("\n\r\n") << QByteArray() << false << 0;
        QTest::newRow("empty") << QByteArray() << QByteArray() << false << 0;
    }
    void detection() {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, codec);
        QFETCH(bool, bom);
        QFETCH(int, lineEnding);
        const TextFileFormat format = TextFileFormat::detectFormat(data);
        QCOMPARE(format.codec ? format.codec->name() : QByteArray(), codec);
        QCOMPARE(format.hasUtf8Bom, bom);
        QCOMPARE(int(format.lineEnding), lineEnding);
    }

    // Every mark: read without the mark in the text and written back with
    // it, in the file's own byte order.
    void roundTrips_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        const QByteArray utf8("\xEF\xBB\xBF"
                              "\xC3\xA9t\xC3\xA9\r\nx\r\n");
        const QByteArray le16("\xFF\xFEh\x00i\x00\n\x00", 8);
        const QByteArray le32("\xFF\xFE\x00\x00h\x00\x00\x00", 8);
        // The text holds bare line feeds while the bytes hold CRLF: reading drops the mark and the
        // carriage returns, and the format must remember both for writing.
        QTest::newRow("UTF-8 mark, CRLF") << utf8 << QString::fromUtf8("été\nx\n") << utf8;
        QTest::newRow("UTF-16 LE") << le16 << "hi\n" << le16;
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\x00h\x00i\x00\n", 8) << "hi\n"
                                   << QByteArray("\xFE\xFF\x00h\x00i\x00\n", 8);
        QTest::newRow("UTF-32 LE") << le32 << "h" << le32;
        QTest::newRow("UTF-32 BE") << QByteArray("\x00\x00\xFE\xFF\x00\x00\x00h", 8) << "h"
                                   << QByteArray("\x00\x00\xFE\xFF\x00\x00\x00h", 8);
    }
    void roundTrips() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        const QString file = path("t.txt");
        writeBytes(file, bytes);
        QString read, error;
        TextFileFormat format;
        // UTF-8 is the codec for files without a mark. The UTF-16 and UTF-32 rows pass only if the
        // file's mark overrides it.
        QCOMPARE(TextFileFormat::readFile(file, QTextCodec::codecForName("UTF-8"), &read, &format,
                                          &error),
                 TextFileFormat::ReadOk);
        QCOMPARE(read, text);
        // The format filled in by readFile carries the codec, the mark and the line ending into
        // the write. A second file is written, so the original bytes cannot satisfy the
        // comparison.
        QVERIFY2(format.writeFile(path("back.txt"), read, &error), qPrintable(error));
        QCOMPARE(contentOf(path("back.txt")), written);
    }

    void mixedLineEndingsSaveAsCrlf() {
        const QString file = path("mixed.txt");
        writeBytes(file, "one\r\ntwo\nthree\n");
        QString read, error;
        TextFileFormat format;
        QCOMPARE(TextFileFormat::readFile(file, QTextCodec::codecForName("UTF-8"), &read, &format,
                                          &error),
                 TextFileFormat::ReadOk);
        QCOMPARE(format.lineEnding, TextFileFormat::CRLF);
        QCOMPARE(read, QString("one\ntwo\nthree\n"));
        // The first line end made the format CRLF, and writing applies that to every line: the two
        // bare line feeds each gain a carriage return, so 15 bytes become 17.
        QVERIFY(format.writeFile(file, read, &error));
        QCOMPARE(contentOf(file), QByteArray("one\r\ntwo\r\nthree\r\n"));
    }

    void characterAcrossTheChunkBorder() {
        // A two-byte character whose first byte is the last of the first chunk.
        QByteArray data(65535, 'a');
        data += "\xC3\xA9";
        data += QByteArray(100, 'b');
        // A default format has no codec, so one is set before decoding.
        const TextFileFormat format = [] {
            TextFileFormat f;
            f.codec = QTextCodec::codecForName("UTF-8");
            return f;
        }();
        QString text;
        QVERIFY(format.decode(data, &text));
        QCOMPARE(text, QString(65535, 'a') + QChar(0xE9) + QString(100, 'b'));
        QStringList chunks;
        QVERIFY(format.decode(data, &chunks));
        QCOMPARE(chunks.size(), 2);
        // The first chunk takes the character whole: 65535 letters and the é make 65536 characters
        // out of 65537 bytes. The second byte must not be left to start the next chunk.
        QCOMPARE(chunks[0].size(), 65536);
        QVERIFY(chunks[0].endsWith(QChar(0xE9)));

        // The file ends inside a character.
        QString cut;
        QVERIFY(!format.decode(QByteArray("abc\xC3"), &cut));
        // 70000 bytes put the unfinished three-byte character into the second chunk, so the end
        // check has to hold there too. The text before it is still delivered.
        QVERIFY(!format.decode(QByteArray(70000, 'a') + "\xE2\x82", &cut));
        QCOMPARE(cut.left(70000), QString(70000, 'a'));
    }

    void undecodableBytesGiveTheSample() {
        // Lines of 100 bytes; an invalid byte after byte 16384.
        QByteArray data;
        while (data.size() < 20000) data += QByteArray(99, 'x') + '\n';
        // Index 17000 is the first byte of a line, so an "x" is replaced and the line feeds stay
        // where they are.
        data[17000] = char(0xFF);
        const QString file = path("bad.txt");
        writeBytes(file, data);
        QString read, error;
        QByteArray sample = "stale";
        TextFileFormat format;
        QCOMPARE(TextFileFormat::readFile(file, QTextCodec::codecForName("UTF-8"), &read, &format,
                                          &error, &sample),
                 TextFileFormat::ReadDecodeError);
        QCOMPARE(error, QString("An encoding error was encountered."));
        // The first line feed at or after byte 16384 is at 16399.
        QCOMPARE(sample, data.left(16399));
        // The text is handed over despite the error, with one replacement character for the one
        // bad byte, so positions in text and data agree.
        QCOMPARE(read.size(), data.size());
        QCOMPARE(read.at(17000), QChar(QChar::ReplacementCharacter));
        QCOMPARE(TextFileFormat::errorSample("short\ntext"), QByteArray("short\ntext"));
    }

    void emptyAndMissingFiles() {
        const QString file = path("empty.txt");
        writeBytes(file, QByteArray());
        TextFileFormat format;
        // Values other than the defaults, to show that an empty file, which gives no evidence of
        // either, leaves the caller's format as it was.
        format.lineEnding = TextFileFormat::CRLF;
        format.hasUtf8Bom = true;
        QString read = "old", error;
        QCOMPARE(TextFileFormat::readFile(file, QTextCodec::codecForName("UTF-8"), &read, &format,
                                          &error),
                 TextFileFormat::ReadOk);
        QVERIFY(read.isEmpty());
        QCOMPARE(format.lineEnding, TextFileFormat::CRLF);
        QVERIFY(format.hasUtf8Bom);
        QCOMPARE(TextFileFormat::readFile(path("none"), nullptr, &read, &format, &error),
                 TextFileFormat::ReadIoError);
        // The system's own reason follows this prefix, so the rest is not compared.
        QVERIFY(error.startsWith("Cannot open " + path("none") + " for reading: "));
        // Without a codec nothing is written.
        QVERIFY(!TextFileFormat().writeFile(path("x.txt"), "x", &error));
        QVERIFY(!QFile::exists(path("x.txt")));
    }

    void listFormAndDebugText() {
        const QString file = path("list.txt");
        QByteArray data(70000, 'x');
        writeBytes(file, data);
        QStringList chunks;
        QString error;
        TextFileFormat format;
        QCOMPARE(TextFileFormat::readFile(file, QTextCodec::codecForName("UTF-8"), &chunks, &format,
                                          &error),
                 TextFileFormat::ReadOk);
        QCOMPARE(chunks, QStringList({QString(65536, 'x'), QString(70000 - 65536, 'x')}));
        QString text;
        // The temporary QDebug is destroyed at the end of the statement, so the text is complete
        // before it is checked.
        QDebug(&text) << format;
        QVERIFY2(text.startsWith("TextFileFormat:  UTF-8") &&
                     text.endsWith("hasUtf8Bom= false  LF "),
                 qPrintable(text));
        text.clear();
        QDebug(&text) << TextFileFormat();
        QCOMPARE(text, QString("TextFileFormat:  NULL  hasUtf8Bom= false  LF "));
    }

    void readAsUtf8() {
        const QString latin = path("latin.txt");
        writeBytes(latin, "caf\xE9");
        QByteArray utf8;
        QString error;
        QCOMPARE(TextFileFormat::readFileAsUtf8(latin, QTextCodec::codecForName("ISO-8859-1"),
                                                &utf8, &error),
                 TextFileFormat::ReadOk);
        QCOMPARE(utf8, QByteArray("caf\xC3\xA9"));
        const QString marked = path("marked.txt");
        writeBytes(marked, "\xEF\xBB\xBFok");
        // No codec is passed: the mark alone selects UTF-8, and it does not appear in the result.
        QCOMPARE(TextFileFormat::readFileAsUtf8(marked, nullptr, &utf8, &error),
                 TextFileFormat::ReadOk);
        QCOMPARE(utf8, QByteArray("ok"));
    }
};

ORVIK_QT_TEST(TextFileFormatTest)
#include "textfileformat_test.moc"
