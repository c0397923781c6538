// Damaged inputs: truncated and bit-flipped copies of a workbook of each
// format, of the statistics files and of a CSV file go through the readers
// as the previews use them. Each read ends in a failed read or in results;
// none crashes or reads past a buffer (the AddressSanitizer fuzz target
// tests/fuzz/import_fuzz.cpp goes further).
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

#include <unistd.h>

#include <algorithm>

#undef slots
#include "enorvik.h"
#include "import_sniff.h"
#define slots Q_SLOTS

#include "data/symbolview.h"
#include "import/csvreader.h"
#include "import/readstatreader.h"
#include "import/xlsreader.h"
#include "import_fixture.h"
#include "qttest.h"

namespace {

QString scratch() {
    return importfixture::scratch("damaged");
}

// Copies of the bytes: cut at a tenth, a half and nine tenths, and with one
// bit flipped at 23 places spread over the file.
QList<QByteArray> damaged(const QByteArray& bytes) {
    QList<QByteArray> out;
    for (int tenth : {1, 5, 9}) out << bytes.left(bytes.size() * tenth / 10);
    for (int k = 1; k <= 23; ++k) {
        QByteArray copy = bytes;
        const int at = int(qint64(copy.size()) * k / 24);
        copy[at] = char(copy[at] ^ (1 << (k % 8)));
        out << copy;
    }
    return out;
}

// Reads a file as its preview would.
void readAsPreview(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "csv") {
        CSVReader reader(path);
        ImportHeaderColumnInfo columns(0);
        CSVDialect d;
        csv_dialect_defaults(&d);
        reader.read(columns, d, 0, 200);
        columns.setHeaderRow(0);
        columns.resetColumnTypes(3, 1);
        columns.setImportKind(2);
        reader.read(columns, d, 0, 0);
        (void)reader.stringRows(0, 0);
    } else if (suffix.startsWith("xls")) {
        XLSReader reader(path);
        const QList<SheetInfo> sheets = reader.sheets();
        for (int s = 0; s < sheets.size(); ++s) {
            ImportHeaderColumnInfo columns(0);
            columns.resetColumnTypes(std::min(sheets[s].cols, 64), 0);
            columns.setHeaderRow(0);
            reader.readSheet(columns, s, 0, 0);
            (void)reader.stringRows(0, 0);
        }
    } else {
        ReadStatReader reader(path);
        reader.readMetadata();
        ImportHeaderColumnInfo columns(0);
        reader.readData(columns, 0, 0, true);
        (void)reader.stringRows(0, 0);
    }
}

} // namespace

class DamagedFilesTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QDir().mkpath(scratch() + "/books");
        QProcess make;
        make.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(ORVIK_TEST_SOURCE_DIR "/make_books.py"), scratch() + "/books"});
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);
        QFile csv(scratch() + "/table.csv");
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("a,b,c\n1,\"x,y\",2.5\n3,\"q\"\"r\",-1\n\xef\xbb\xbf"
                  "4,z,\n");
    }

    void noCrash_data() {
        QTest::addColumn<QString>("source");
        const QString stat = QStringLiteral(ORVIK_TEST_SOURCE_DIR "/../../lang/statfiles/");
        QTest::newRow("xlsx") << scratch() + "/books/books.xlsx";
        QTest::newRow("xls") << scratch() + "/books/old.xls";
        QTest::newRow("sav") << stat + "people.sav";
        QTest::newRow("dta") << stat + "people.dta";
        QTest::newRow("sas7bdat") << stat + "people.sas7bdat";
        QTest::newRow("por") << stat + "people_pspp.por";
        QTest::newRow("csv") << scratch() + "/table.csv";
    }
    void noCrash() {
        QFETCH(QString, source);
        QFile f(source);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.size() > 24);
        const QString suffix = QFileInfo(source).suffix();
        int n = 0;
        for (const QByteArray& copy : damaged(bytes)) {
            const QString path = scratch() + QStringLiteral("/copy%1.%2").arg(n++).arg(suffix);
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(copy);
            out.close();
            readAsPreview(path);
        }
        QCOMPARE(n, 26);
    }
};

ORVIK_QT_TEST(DamagedFilesTest)

#include "damaged_test.moc"
