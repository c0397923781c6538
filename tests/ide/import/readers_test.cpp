// The import readers against files whose content is known: delimited text
// written here, workbooks written by openpyxl and xlwt (make_books.py). The
// readers load the real run-time library and workbook library from an
// engine home directory that links to the built ones.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <unistd.h>

#include <cstring>

#undef slots
#include "enorvik.h"
#include "import_sniff.h"
#define slots Q_SLOTS

#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "import/abstractimportreader.h"
#include "import/csvreader.h"
#include "import/xlsreader.h"
#include "import_fixture.h"
#include "qttest.h"

namespace {

QString scratch() {
    return importfixture::scratch("readers");
}

QString write(const QString& name, const QByteArray& text) {
    return importfixture::write(scratch(), name, text);
}

// The texts of a string view, row by row.
QList<QStringList> texts(const SymbolView* view) {
    QList<QStringList> rows;
    if (!view) return rows;
    for (qint64 r = 0; r < view->rows; ++r) {
        QStringList row;
        for (qint64 c = 0; c < view->cols; ++c) row << view->cellValue(r, c, Raw, 15).toString();
        rows << row;
    }
    return rows;
}

QList<QList<double>> numbers(const SymbolView* view) {
    QList<QList<double>> rows;
    if (!view) return rows;
    for (qint64 r = 0; r < view->rows; ++r) {
        QList<double> row;
        for (qint64 c = 0; c < view->cols; ++c) {
            quint64 bits = 0;
            view->elementBits(r, c, 0, &bits);
            double x;
            std::memcpy(&x, &bits, 8);
            row << x;
        }
        rows << row;
    }
    return rows;
}

// A reader whose string data is set by hand.
class PlainReader : public AbstractImportReader {
  public:
    PlainReader() : AbstractImportReader(QString()) {}
    using AbstractImportReader::setFileName;
};

CSVDialect dialect(char delimiter = ',', double skip = 0) {
    CSVDialect d;
    csv_dialect_defaults(&d);
    d.delimiter = delimiter;
    d.skippedLines = skip;
    return d;
}

} // namespace

class ReaderBaseTest : public QObject {
    Q_OBJECT

  private slots:
    // Rows of texts over a 5 x 2 string array: the start clipped at 0, the
    // end at the row count, and an empty list past the end.
    void stringRowsRange_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QStringList>("firstColumn");
        QTest::newRow("inside") << 1 << 3 << QStringList{"r1", "r2"};
        QTest::newRow("negative first") << -4 << 2 << QStringList{"r0", "r1"};
        QTest::newRow("last not above first") << 3 << 3 << QStringList{"r3", "r4"};
        QTest::newRow("last at the row count") << 2 << 5 << QStringList{"r2", "r3", "r4"};
        QTest::newRow("last beyond") << 0 << 99 << QStringList{"r0", "r1", "r2", "r3", "r4"};
        QTest::newRow("first at the end") << 5 << 9 << QStringList{};
        QTest::newRow("first beyond") << 7 << 0 << QStringList{};
    }
    void stringRowsRange() {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QStringList, firstColumn);
        PlainReader reader;
        QList<QStringList> table;
        for (int r = 0; r < 5; ++r) table << QStringList{QStringLiteral("r%1").arg(r), "é"};
        reader.setStringArrayData(SymbolUtil::stringArrayView("sadata", table));
        const auto rows = reader.stringRows(first, last);
        QStringList got;
        for (const auto& row : rows) {
            QCOMPARE(row.size(), size_t(2));
            QCOMPARE(row[1], std::string("\xc3\xa9"));
            got << QString::fromStdString(row[0]);
        }
        QCOMPARE(got, firstColumn);
    }

    void stringRowsWithoutData() {
        PlainReader reader;
        QVERIFY(reader.stringRows(0, 10).empty());
    }

    // Raw lines keep their endings; no line read, or no file, gives null.
    void readLines() {
        PlainReader reader;
        reader.setFileName(write("lines.txt", "a,b\r\nc\n\nlast"));
        SymbolView* lines = reader.readLines(10);
        QVERIFY(lines);
        QCOMPARE(texts(lines), (QList<QStringList>{{"a,b\r\n"}, {"c\n"}, {"\n"}, {"last"}}));
        delete lines;
        lines = reader.readLines(2);
        QCOMPARE(texts(lines), (QList<QStringList>{{"a,b\r\n"}, {"c\n"}}));
        delete lines;
        QVERIFY(!reader.readLines(0));
        QVERIFY(!reader.stringArrayData());
        reader.setFileName(write("empty.txt", ""));
        QVERIFY(!reader.readLines(5));
        reader.setFileName(scratch() + "/missing.txt");
        QVERIFY(!reader.readLines(5));
    }

    // A taken view outlives the reader's clear and the reader; setting the
    // view already held keeps it.
    void ownership() {
        auto* reader = new PlainReader;
        SymbolView* view = SymbolUtil::stringListView("hdrdata", {"a", "b"});
        reader->setHeader(view);
        reader->setHeader(view);
        QCOMPARE(reader->header(), view);
        QCOMPARE(reader->takeHeader(), view);
        QVERIFY(!reader->header());
        reader->setMatrixData(SymbolUtil::stringListView("matdata", {"x"}));
        reader->clearData();
        QVERIFY(!reader->matrixData());
        delete reader;
        QCOMPARE(texts(view), (QList<QStringList>{{"a", "b"}}));
        delete view;
    }
};

class CSVReaderTest : public QObject {
    Q_OBJECT

    QString m_file;

  private slots:
    void initTestCase() {
        importfixture::useHome(scratch() + "/home");
        QVERIFY(CSVReader::isLoaderAvailable());
        // Two lines before the table, a names line, then five records.
        m_file = write("table.csv", "# made by hand\n"
                                    "skip me\n"
                                    "id,name,score\n"
                                    "1,ann,2.5\n"
                                    "2,bob,3\n"
                                    "3,cy,-1e3\n"
                                    "4,dee,0.125\n"
                                    "5,eve,7\n");
    }

    // The preview's table: no header row, nothing typed, every field text.
    void untypedReadsText() {
        CSVReader reader(m_file);
        ImportHeaderColumnInfo columns(0);
        QVERIFY(reader.read(columns, dialect(',', 3), 0, 0));
        QVERIFY(!reader.header());
        QVERIFY(!reader.matrixData());
        QCOMPARE(texts(reader.stringArrayData()), (QList<QStringList>{{"1", "ann", "2.5"},
                                                                      {"2", "bob", "3"},
                                                                      {"3", "cy", "-1e3"},
                                                                      {"4", "dee", "0.125"},
                                                                      {"5", "eve", "7"}}));
        QVERIFY(!reader.errorCodes());
        // Every field read as kind 0 into column c + 1 of the texts.
        QCOMPARE(numbers(reader.lookup()), (QList<QList<double>>{{0, 0, 0}, {1, 2, 3}, {1, 2, 3}}));
    }

    // The names line is the header row counted after the skipped lines.
    void headerRowAfterSkippedLines() {
        CSVReader reader(m_file);
        ImportHeaderColumnInfo columns(0);
        columns.setHeaderRow(2);
        QVERIFY(reader.read(columns, dialect(',', 0), 3, 5));
        QCOMPARE(texts(reader.header()), (QList<QStringList>{{"id", "name", "score"}}));
        // Records 4 and 5 of the file are the lines after the header.
        columns.setHeaderRow(1);
        QVERIFY(reader.read(columns, dialect(',', 1), 0, 0));
        QCOMPARE(texts(reader.header()), (QList<QStringList>{{"id", "name", "score"}}));
    }

    // The preview range (s, s + 200) starts at record s + 1; a range
    // (first, last) gives last - first records.
    void ranges_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("all") << 0 << 0 << QStringList{"1", "2", "3", "4", "5"};
        QTest::newRow("preview from 2") << 2 << 202 << QStringList{"3", "4", "5"};
        QTest::newRow("two") << 1 << 3 << QStringList{"2", "3"};
        QTest::newRow("last below first") << 3 << 1 << QStringList{"4", "5"};
        QTest::newRow("negative first") << -3 << 1 << QStringList{"1"};
    }
    void ranges() {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QStringList, ids);
        CSVReader reader(m_file);
        ImportHeaderColumnInfo columns(0);
        QVERIFY(reader.read(columns, dialect(',', 3), first, last));
        QStringList got;
        for (const QStringList& row : texts(reader.stringArrayData())) got << row.first();
        QCOMPARE(got, ids);
    }

    // Typed columns in mixed mode: numbers to the matrix, texts to the
    // string data, an untyped column (a date, say) not read at all.
    void typedMixed() {
        CSVReader reader(m_file);
        ImportHeaderColumnInfo columns(2);
        columns.setColumnType(0, 1);
        columns.setColumnType(1, 3);
        columns.setColumnType(2, 1);
        QVERIFY(reader.read(columns, dialect(',', 3), 0, 0));
        QVERIFY(!reader.stringArrayData());
        QCOMPARE(numbers(reader.matrixData()),
                 (QList<QList<double>>{{1, 2.5}, {2, 3}, {3, -1000}, {4, 0.125}, {5, 7}}));
        QCOMPARE(numbers(reader.lookup()), (QList<QList<double>>{{1, 1}, {1, 2}, {1, 3}}));
        columns.setColumnType(1, 0);
        QVERIFY(reader.read(columns, dialect(',', 3), 0, 2));
        QCOMPARE(texts(reader.stringArrayData()), (QList<QStringList>{{"ann"}, {"bob"}}));
        QCOMPARE(numbers(reader.matrixData()), (QList<QList<double>>{{1, 2.5}, {2, 3}}));
    }

    // A delimiter and quote of 0 are the loader's comma and double quote.
    void defaultDialect() {
        const QString file = write("quoted.csv", "\"a,1\",b\n\"c\",\"d\"\"e\"\n");
        CSVReader reader(file);
        ImportHeaderColumnInfo columns(0);
        CSVDialect d = dialect(0);
        d.quoteChar = 0;
        QVERIFY(reader.read(columns, d, 0, 0));
        QCOMPARE(texts(reader.stringArrayData()),
                 (QList<QStringList>{{"a,1", "b"}, {"c", "d\"e"}}));
        const QString bars = write("bars.txt", "1|2\n3|4\n");
        CSVReader barReader(bars);
        QVERIFY(barReader.read(columns, dialect('|'), 0, 0));
        QCOMPARE(texts(barReader.stringArrayData()), (QList<QStringList>{{"1", "2"}, {"3", "4"}}));
    }

    // Failures are error rows: a missing file (13), an unset reader mode
    // (12); the read itself still answers true, with no data.
    void errorRows_data() {
        QTest::addColumn<bool>("missing");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("code");
        QTest::newRow("missing file") << true << 0 << 13.0;
        QTest::newRow("unset mode") << false << -1 << 12.0;
    }
    void errorRows() {
        QFETCH(bool, missing);
        QFETCH(int, mode);
        QFETCH(double, code);
        CSVReader reader(missing ? scratch() + "/none.csv" : m_file);
        ImportHeaderColumnInfo columns(mode);
        QVERIFY(reader.read(columns, dialect(',', 3), 0, 0));
        QVERIFY(!reader.stringArrayData());
        QVERIFY(!reader.matrixData());
        QVERIFY(reader.errorCodes());
        // The report's first row names the input; the error follows it.
        const QString file = missing ? scratch() + "/none.csv" : m_file;
        QCOMPARE(numbers(reader.errorCodes()),
                 (QList<QList<double>>{{0, 0, 0, 0, 0}, {code, 0, 0, 0, 0}}));
        const QList<QStringList> messages = texts(reader.errorMessages());
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0), (QStringList{file, file}));
        QVERIFY(messages.at(1).at(0).startsWith(missing ? "CSV_ERR_FOPEN_FAILED"
                                                        : "CSV_ERR_BAD_ARG_VAL"));
    }

    // A number field followed by something else than the separator is an
    // error row beside the data that was read.
    void badNumber() {
        const QString file = write("bad.csv", "1,2\n3,\"4\"x\n5,6\n");
        CSVReader reader(file);
        ImportHeaderColumnInfo columns(2);
        columns.resetColumnTypes(2, 1);
        QVERIFY(reader.read(columns, dialect(), 0, 0));
        QVERIFY(reader.errorCodes());
        // Line 2, the character at 6, record 2, field 2.
        QCOMPARE(numbers(reader.errorCodes()).value(1), (QList<double>{6, 2, 6, 2, 2}));
        const QStringList error = texts(reader.errorMessages()).value(1);
        QVERIFY(error.value(0).startsWith("CSV_ERR_BAD_NUMERIC_FIELD : 'x'"));
        QCOMPARE(error.value(1), QStringLiteral("3,\"4\"x"));
        QCOMPARE(numbers(reader.matrixData()).value(0), (QList<double>{1, 2}));
    }

    // Taken views stay with the taker; a new read clears the rest.
    void takeAndReread() {
        CSVReader reader(m_file);
        ImportHeaderColumnInfo columns(0);
        QVERIFY(reader.read(columns, dialect(',', 3), 0, 1));
        SymbolView* lookup = reader.takeLookup();
        SymbolView* strings = reader.takeStringArrayData();
        QVERIFY(reader.read(columns, dialect(',', 3), 1, 2));
        QCOMPARE(texts(strings), (QList<QStringList>{{"1", "ann", "2.5"}}));
        QCOMPARE(texts(reader.stringArrayData()), (QList<QStringList>{{"2", "bob", "3"}}));
        QVERIFY(lookup && lookup != reader.lookup());
        delete lookup;
        delete strings;
    }

    // Without the library in the engine home there is no loader, and a
    // read answers false with nothing held.
    void noLoader() {
        QDir().mkpath(scratch() + "/bare");
        importfixture::useHome(scratch() + "/bare");
        QVERIFY(!CSVReader::isLoaderAvailable());
        CSVReader reader(m_file);
        ImportHeaderColumnInfo columns(0);
        QVERIFY(!reader.read(columns, dialect(',', 3), 0, 0));
        QVERIFY(!reader.stringArrayData());
        QVERIFY(!reader.errorCodes());
        importfixture::useHome(scratch() + "/home");
        QVERIFY(CSVReader::isLoaderAvailable());
    }
};

class XLSReaderTest : public QObject {
    Q_OBJECT

    QString m_dir;

  private slots:
    void initTestCase() {
        importfixture::useHome(scratch() + "/home");
        m_dir = scratch() + "/books";
        QDir().mkpath(m_dir);
        QProcess make;
        make.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(ORVIK_TEST_SOURCE_DIR "/make_books.py"), m_dir});
        QVERIFY(make.waitForFinished(60000));
        QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());
    }

    // The sheets in order, with their bounds; the first non-empty index.
    void sheetList() {
        XLSReader reader(m_dir + "/books.xlsx");
        QVERIFY(reader.isBookAvailable());
        int first = -1;
        const QList<SheetInfo> sheets = reader.sheets(&first);
        QCOMPARE(sheets.size(), 3);
        QCOMPARE(sheets[0].name, QStringLiteral("Data"));
        QCOMPARE(sheets[0].rows, 4);
        QCOMPARE(sheets[0].cols, 4);
        QCOMPARE(sheets[1].name, QStringLiteral("Empty"));
        QCOMPARE(sheets[2].name, QStringLiteral("Long"));
        QCOMPARE(sheets[2].rows, 25);
        QCOMPARE(first, 0);
        // Only empty sheets: the first of them is the one to show.
        XLSReader empty(m_dir + "/empty.xlsx");
        first = -1;
        QCOMPARE(empty.sheets(&first).size(), 2);
        QCOMPARE(first, 0);
    }

    // Every kind of cell as its text: numbers to 15 digits, dates in the
    // fixed form, booleans as 1 and 0, an error cell empty and reported.
    void cellTexts() {
        XLSReader reader(m_dir + "/books.xlsx");
        QList<QPair<int, int>> errors;
        connect(
            &reader, &XLSReader::errorCellFound, this,
            [&](int row, int col) { errors << qMakePair(row, col); }, Qt::DirectConnection);
        ImportHeaderColumnInfo columns(0);
        columns.resetColumnTypes(4, 0);
        columns.setHeaderRow(0);
        QVERIFY(reader.readSheet(columns, 0, 0, 0));
        QCOMPARE(texts(reader.header()), (QList<QStringList>{{"x", "label", "when", "flag"}}));
        QCOMPARE(texts(reader.stringArrayData()),
                 (QList<QStringList>{{"x", "label", "when", "flag"},
                                     {"0.1", "one", "03/15/2024 08:05:00.000", "1"},
                                     {"0.333333333333333", "two", "12/31/1999 23:59:58.000", "0"},
                                     {"-25000000000", "three", "01/02/2024 00:00:00.000", ""}}));
        QCOMPARE(errors, (QList<QPair<int, int>>{{3, 3}}));
    }

    // A 3x3 table with one styled blank cell far out (CV200000) or in the
    // last cell of the sheet: the preview holds the table, not the blanks.
    void styledBlanksTrimmed_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("CV200000") << "styled_far_blank.xlsx";
        QTest::newRow("XFD1048576") << "styled_last_cell.xlsx";
    }
    void styledBlanksTrimmed() {
        QFETCH(QString, file);
        XLSReader reader(QStringLiteral(ORVIK_TEST_SOURCE_DIR "/../../lang/spreadsheets/faults/") +
                         file);
        const QList<SheetInfo> sheets = reader.sheets(nullptr);
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets[0].rows, 3);
        QCOMPARE(sheets[0].cols, 3);
        ImportHeaderColumnInfo columns(0);
        columns.resetColumnTypes(3, 0);
        QVERIFY(reader.readSheet(columns, 0, 0, 0));
        QCOMPARE(texts(reader.stringArrayData()),
                 (QList<QStringList>{{"a", "b", "c"}, {"1", "2", "3"}, {"4", "5", "6"}}));
    }

    // A header row at or past the last row gives no header; a limit cuts
    // the rows; a sheet the book lacks reads as nothing.
    void limitsAndHeader() {
        XLSReader reader(m_dir + "/books.xlsx");
        ImportHeaderColumnInfo columns(0);
        columns.resetColumnTypes(1, 0);
        columns.setHeaderRow(4);
        QVERIFY(reader.readSheet(columns, 2, 0, 4));
        QVERIFY(!reader.header());
        QCOMPARE(texts(reader.stringArrayData()), (QList<QStringList>{{"0"}, {"1"}, {"2"}, {"3"}}));
        QVERIFY(reader.readSheet(columns, 9, 0, 0));
        QVERIFY(!reader.header());
        QVERIFY(!reader.stringArrayData());
        // The empty sheet and a table without typed columns hold no texts.
        QVERIFY(reader.readSheet(columns, 1, 0, 0));
        QVERIFY(!reader.stringArrayData());
    }

    // 25 rows report 0, 0.4 and 0.8; the second read of a sheet returns the
    // cached texts whatever table it is given.
    void progressAndCache() {
        XLSReader reader(m_dir + "/books.xlsx");
        QList<double> steps;
        connect(
            &reader, &AbstractImportReader::stepProgressChanged, this,
            [&](double v) { steps << v; }, Qt::DirectConnection);
        ImportHeaderColumnInfo columns(0);
        columns.resetColumnTypes(1, 0);
        QVERIFY(reader.readSheet(columns, 2, 0, 0));
        QCOMPARE(steps, (QList<double>{0, 0.4, 0.8}));
        QCOMPARE(reader.stringArrayData()->rows, qint64(25));
        columns.resetColumnTypes(3, 0);
        QVERIFY(reader.readSheet(columns, 2, 0, 10));
        QCOMPARE(steps.size(), 3);
        QCOMPARE(reader.stringArrayData()->rows, qint64(25));
        QCOMPARE(reader.stringArrayData()->cols, qint64(1));
    }

    // The suffix chooses the book kind: .xls in any case the older format,
    // .xlsm (and anything else) the XML one.
    void bookKinds_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("firstSheet");
        QTest::addColumn<bool>("opens");
        QTest::newRow("xls") << "old.xls"
                             << "Old" << true;
        QTest::newRow("XLS") << "OLD.XLS"
                             << "Old" << true;
        QTest::newRow("xlsm") << "books.xlsm"
                              << "Data" << true;
        QTest::newRow("no suffix: XML") << "books"
                                        << "Data" << true;
        QTest::newRow("xls as XML") << "old.xls.xlsx"
                                    << "" << false;
        QTest::newRow("missing") << "none.xlsx"
                                 << "" << false;
    }
    void bookKinds() {
        QFETCH(QString, file);
        QFETCH(QString, firstSheet);
        QFETCH(bool, opens);
        QFile::copy(m_dir + "/old.xls", m_dir + "/old.xls.xlsx");
        XLSReader reader(m_dir + "/" + file);
        QCOMPARE(reader.isBookAvailable(), opens);
        const QList<SheetInfo> sheets = reader.sheets();
        QCOMPARE(sheets.isEmpty(), !opens);
        if (opens) QCOMPARE(sheets.first().name, firstSheet);
        ImportHeaderColumnInfo columns(0);
        columns.resetColumnTypes(2, 0);
        QCOMPARE(reader.readSheet(columns, 0, 0, 0), opens);
        if (file.compare("old.xls", Qt::CaseInsensitive) == 0)
            QCOMPARE(texts(reader.stringArrayData()),
                     (QList<QStringList>{{"n", "word"}, {"7", "seven"}, {"0.25", "quarter"}}));
    }
};

ORVIK_QT_TEST(ReaderBaseTest)
ORVIK_QT_TEST(CSVReaderTest)
ORVIK_QT_TEST(XLSReaderTest)

#include "readers_test.moc"
