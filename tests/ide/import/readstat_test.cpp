// The statistics-file reader over the SAS, Stata and SPSS fixtures of the
// language tests (four people: id, name, score with one missing, group with
// the value labels low/mid/high, born as a date) and a file of PSPP's with
// labels at fractional values.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <unistd.h>

#include <cstring>

#undef slots
#include "import_sniff.h"
#define slots Q_SLOTS

#include "data/symbolview.h"
#include "import/readstatreader.h"
#include "qttest.h"

namespace {

QString fixture(const char* name) {
    return QStringLiteral(ORVIK_TEST_SOURCE_DIR "/../../lang/statfiles/") + name;
}

QString scratch() {
    static const QString dir = [] {
        const QString d = orvik_qttest::scratchPath(QStringLiteral("readstat.%1")).arg(getpid());
        QDir(d).removeRecursively();
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

QList<double> column(const SymbolView* view, int c = 0) {
    QList<double> out;
    for (qint64 r = 0; view && r < view->rows; ++r) {
        quint64 bits = 0;
        view->elementBits(r, c, 0, &bits);
        double x;
        std::memcpy(&x, &bits, 8);
        out << x;
    }
    return out;
}

QList<QStringList> texts(const SymbolView* view) {
    QList<QStringList> rows;
    for (qint64 r = 0; view && r < view->rows; ++r) {
        QStringList row;
        for (qint64 c = 0; c < view->cols; ++c) row << view->cellValue(r, c, Raw, 15).toString();
        rows << row;
    }
    return rows;
}

bool isMissing(double x) {
    quint64 bits;
    std::memcpy(&bits, &x, 8);
    return bits == 0x7FFFFFFF00000000ull;
}

} // namespace

class ReadStatReaderTest : public QObject {
    Q_OBJECT

  private slots:
    // Column types, the labelled column and its labels, in every format
    // that carries them.
    void metadata_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("sav") << fixture("people.sav");
        QTest::newRow("dta") << fixture("people.dta");
    }
    void metadata() {
        QFETCH(QString, file);
        ReadStatReader reader(file);
        QVERIFY(reader.readMetadata());
        QCOMPARE(column(reader.matrixData()), (QList<double>{1, 0, 1, 1, 3}));
        QCOMPARE(column(reader.lookupIndexes()), (QList<double>{3}));
        const ColumnMapping mapping = reader.columnMapping(3);
        QCOMPARE(mapping.entries().size(), 3);
        const QStringList labels{"low", "mid", "high"};
        for (int i = 0; i < 3; ++i) {
            const ColumnMappingEntry& e = mapping.entries().at(i);
            QCOMPARE(e.value(), double(i + 1));
            QCOMPARE(e.key(), i + 1);
            QCOMPARE(e.newKey(), -1);
            QCOMPARE(e.label(), labels.at(i));
            QVERIFY(e.newLabel().isEmpty());
        }
        QVERIFY(reader.columnMapping(0).entries().isEmpty());
        // The mappings survive a later read's clearing.
        reader.clearData();
        QVERIFY(!reader.lookupIndexes());
        QCOMPARE(reader.columnMapping(3).entries().size(), 3);
    }

    // Keys are the nearest integers, halves upwards.
    void fractionalLabelKeys() {
        const QString syntax = scratch() + "/labels.sps";
        QFile f(syntax);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("DATA LIST LIST /x (F8.2).\nBEGIN DATA\n-1.5\n2.5\n2.49\nEND DATA.\n"
                               "VALUE LABELS x -1.5 'minus' 2.5 'up' 2.49 'down'.\n"
                               "SAVE OUTFILE='%1/labels.sav'.\n")
                    .arg(scratch())
                    .toUtf8());
        f.close();
        QProcess pspp;
        pspp.start(QStringLiteral("pspp"), {"-O", "format=txt", "-o", "/dev/null", syntax});
        QVERIFY(pspp.waitForFinished(60000));
        QCOMPARE(pspp.exitCode(), 0);
        ReadStatReader reader(scratch() + "/labels.sav");
        QVERIFY(reader.readMetadata());
        QHash<double, int> keys;
        const ColumnMapping mapping = reader.columnMapping(0);
        for (const ColumnMappingEntry& e : mapping.entries()) keys.insert(e.value(), e.key());
        QCOMPARE(keys, (QHash<double, int>{{-1.5, -1}, {2.5, 3}, {2.49, 2}}));
    }

    // Without typed columns every column is read by its own kind, with the
    // names; progress is reported.
    void untypedData() {
        ReadStatReader reader(fixture("people.sav"));
        QList<double> progress;
        connect(
            &reader, &AbstractImportReader::stepProgressChanged, this,
            [&](double v) { progress << v; }, Qt::DirectConnection);
        ImportHeaderColumnInfo columns(0);
        QVERIFY(reader.readData(columns, 0, 0, true));
        QCOMPARE(progress, (QList<double>{0}));
        QCOMPARE(texts(reader.header()),
                 (QList<QStringList>{{"id", "name", "score", "group", "born"}}));
        QCOMPARE(texts(reader.stringArrayData()),
                 (QList<QStringList>{{"Ann"}, {"Bob"}, {"Cy"}, {"Di"}}));
        QCOMPARE(reader.matrixData()->cols, qint64(4));
        QCOMPARE(column(reader.matrixData(), 0), (QList<double>{1, 2, 3, 4}));
        const QList<double> scores = column(reader.matrixData(), 1);
        QVERIFY(isMissing(scores.at(1)));
        QCOMPARE(scores.at(3), 1000000.0);
        QVERIFY(!reader.errorMessages());
    }

    // A typed table: number and date columns as numbers, string and
    // category columns as texts; a 0-based row range with the last row
    // excluded.
    void typedRange() {
        ReadStatReader reader(fixture("people.dta"));
        ImportHeaderColumnInfo columns(2);
        columns.setColumnType(0, 1);
        columns.setColumnType(1, 0);
        columns.setColumnType(2, 1);
        columns.setColumnType(3, 2);
        columns.setColumnType(4, 3);
        QVERIFY(reader.readData(columns, 1, 3, false));
        QVERIFY(!reader.header());
        QCOMPARE(texts(reader.stringArrayData()), (QList<QStringList>{{"Bob", "2"}, {"Cy", "1"}}));
        QCOMPARE(reader.matrixData()->rows, qint64(2));
        QCOMPARE(column(reader.matrixData(), 0), (QList<double>{2, 3}));
        QCOMPARE(column(reader.matrixData(), 2), (QList<double>{0, 946598400}));
    }

    // A file the layer cannot open: no metadata, and a failed data step
    // that still brings the layer's messages.
    void unreadable() {
        ReadStatReader reader(scratch() + "/absent.sav");
        QVERIFY(!reader.readMetadata());
        QVERIFY(!reader.matrixData());
        QVERIFY(!reader.lookupIndexes());
        ImportHeaderColumnInfo columns(0);
        QVERIFY(!reader.readData(columns, 0, 0, true));
        QVERIFY(reader.errorMessages());
        QCOMPARE(texts(reader.errorMessages()),
                 (QList<QStringList>{{QStringLiteral("'%1/absent.sav' cannot be read: it cannot "
                                                     "be opened: No such file or directory")
                                          .arg(scratch())}}));
        QVERIFY(!reader.stringArrayData());
        QVERIFY(!reader.matrixData());
    }

    // A SAS file takes its value labels from the catalogue beside it: the
    // labelled column is found and its labels read; without the catalogue
    // the column has none.
    void sasCatalogue() {
        const QString dir = scratch() + "/sas";
        QDir().mkpath(dir);
        QProcess writer;
        writer.start(QStringLiteral(WRITE_SAS_CATALOG), {dir});
        QVERIFY(writer.waitForFinished(30000));
        QCOMPARE(writer.exitCode(), 0);
        ReadStatReader reader(dir + "/grades.sas7bdat");
        QCOMPARE(reader.catalogFile(), QFile::encodeName(dir + "/grades.sas7bcat"));
        QVERIFY(reader.readMetadata());
        QCOMPARE(column(reader.lookupIndexes()), (QList<double>{0}));
        const ColumnMapping mapping = reader.columnMapping(0);
        QCOMPARE(mapping.entries().size(), 2);
        QCOMPARE(mapping.entries().at(0).label(), QStringLiteral("low"));
        QCOMPARE(mapping.entries().at(1).label(), QStringLiteral("high"));
        QCOMPARE(mapping.entries().at(1).key(), 2);
        ImportHeaderColumnInfo columns(0);
        QVERIFY(reader.readData(columns, 0, 0, true));
        QCOMPARE(texts(reader.header()), (QList<QStringList>{{"grade", "name"}}));
        QCOMPARE(column(reader.matrixData()), (QList<double>{1, 2, 1}));
        QCOMPARE(texts(reader.stringArrayData()), (QList<QStringList>{{"ann"}, {"bob"}, {"cy"}}));
        QFile::remove(dir + "/grades.sas7bcat");
        ReadStatReader bare(dir + "/grades.sas7bdat");
        QVERIFY(bare.catalogFile().isEmpty());
        QVERIFY(bare.readMetadata());
        QVERIFY(!bare.lookupIndexes());
    }

    // The catalogue is the file's folder, its name up to the first dot and
    // ".sas7bcat", looked for beside files of every format.
    void catalogue() {
        const QString dir = scratch() + "/cat";
        QDir().mkpath(dir);
        for (const char* name : {"survey.2024.sas7bdat", "survey.sas7bcat", "other.dta"}) {
            QFile f(dir + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(ReadStatReader(dir + "/survey.2024.sas7bdat").catalogFile(),
                 QFile::encodeName(dir + "/survey.sas7bcat"));
        QCOMPARE(ReadStatReader(dir + "/survey.sav").catalogFile(),
                 QFile::encodeName(dir + "/survey.sas7bcat"));
        QVERIFY(ReadStatReader(dir + "/other.dta").catalogFile().isEmpty());
    }
};

ORVIK_QT_TEST(ReadStatReaderTest)

#include "readstat_test.moc"
