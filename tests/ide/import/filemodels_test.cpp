// The import preview models over files whose content is known: the preview
// run on its worker thread, header detection and names, type guessing
// (numbers, texts, dates, categories), missing values, failed cells, the
// shading rules, pending column edits and the format's control lines.
#include <QtCore/QThread>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <QtTest/QAbstractItemModelTester>

#include <unistd.h>

#include <cmath>

#undef slots
#include "enorvik.h"
#include "import_sniff.h"
#define slots Q_SLOTS

#include "import/csvfilemodel.h"
#include "import/readstatfilemodel.h"
#include "import/xlsfilemodel.h"
#include "import_fixture.h"
#include "qttest.h"

namespace {

QString scratch() {
    return importfixture::scratch("filemodels");
}

QString write(const QString& name, const QByteArray& text) {
    return importfixture::write(scratch(), name, text);
}

// 200 records: an id, a group of 10 values, a tag of 60, a day, a score.
QString groupsFile() {
    QByteArray text = "id,group,tag,day,score\n";
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("%1,g%2,t%3,2024-01-%4,%5\n")
                    .arg(i + 1)
                    .arg(i % 10)
                    .arg(i % 60)
                    .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                    .arg(i * 0.5)
                    .toUtf8();
    return write("groups.csv", text);
}

QString statFile(const char* name) {
    return QStringLiteral(ORVIK_TEST_SOURCE_DIR "/../../lang/statfiles/") + name;
}

// A model whose worker reports an error and reads nothing, at once: its run
// often ends before the model's thread starts to wait for it.
class InstantModel : public AbstractFileModel {
  public:
    InstantModel() : AbstractFileModel(QString(), nullptr) {}
    bool initializeReader() override { return true; }

  protected:
    ImportHeaderColumnInfo loadPreviewRows() override {
        emit loadingError(QStringLiteral("no rows"));
        return ImportHeaderColumnInfo(-1);
    }
    AbstractImportReader* loadData() override { return nullptr; }
};

QString colourName(const QVariant& v) {
    const QColor c = v.value<QColor>();
    return c.isValid() ? c.name() : QString();
}

} // namespace

class CSVFileModelTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { scratch(); }

    // The first run finds the header, the data rows and each column's type:
    // a text of 10 values in 200 rows is a category, one of 60 stays text,
    // the days are dates with their format.
    void firstRun() {
        CSVFileModel model(groupsFile());
        QAbstractItemModelTester tester(&model);
        QVERIFY(model.initializeReader());
        QSignalSpy header(&model, &AbstractFileModel::headerChanged);
        QSignalSpy dialect(&model, &CSVFileModel::dialectChanged);
        QVERIFY(model.loadPreview());
        QCOMPARE(dialect.size(), 1);
        QCOMPARE(model.dialect().delimiter, ',');
        QCOMPARE(model.headerInfo().headerRow(), 0);
        QCOMPARE(model.detectedHeaderRow(), 0);
        QCOMPARE(model.startRow(), 1);
        QCOMPARE(model.rowCount(), 201);
        QCOMPARE(model.endRow(), 200);
        QCOMPARE(header.size(), 1);
        QCOMPARE(header.at(0).at(0).toInt(), 0);
        QCOMPARE(header.at(0).at(1).toInt(), 1);
        QCOMPARE(model.columnCount(), 5);
        QStringList names;
        for (int c = 0; c < 5; ++c) names << model.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(names, (QStringList{"id", "group", "tag", "day", "score"}));
        QCOMPARE(model.headerData(3, Qt::Vertical).toString(), QStringLiteral("4"));
        QList<int> types;
        for (int c = 0; c < 5; ++c) types << model.columnType(c);
        QCOMPARE(types, (QList<int>{NumberColumn, CategoryColumn, StringColumn, DateColumn,
                                    NumberColumn}));
        QCOMPARE(model.columnDateFormat(3), QStringLiteral("%Y-%m-%d"));
        // The category's keys are its sorted texts.
        const CategoryDefinitions groups = model.columnMapping(1);
        QCOMPARE(groups.entries().size(), 10);
        QCOMPARE(groups.entries().at(3).label(), QStringLiteral("g3"));
        QCOMPARE(model.data(model.index(5, 1), Qt::EditRole).toInt(), 4);
        QCOMPARE(model.data(model.index(5, 1)).toString(), QStringLiteral("g4"));
        // A date cell reads as its POSIX seconds for editing.
        QCOMPARE(model.data(model.index(1, 3), Qt::EditRole).toDouble(), 1704067200.0);
        QCOMPARE(model.data(model.index(1, 3)).toString(), QStringLiteral("2024-01-01"));
        // A new header row reads the file again with the types found: the
        // category and date columns are still there, in their places.
        model.setHeaderRow(0);
        model.setHeaderRow(-1);
        QCOMPARE(model.columnCount(), 5);
        QCOMPARE(model.data(model.index(1, 3)).toString(), QStringLiteral("2024-01-01"));
        QCOMPARE(model.data(model.index(1, 4)).toString(), QStringLiteral("0"));
        model.setHeaderRow(0);
        // A later run keeps the user's rows.
        model.setEndRow(50);
        QVERIFY(model.loadPreview());
        QCOMPARE(model.endRow(), 50);
        QCOMPARE(header.size(), 1);
    }

    // The worker that reads the file sends the views no model signal: one
    // sent from its thread is queued and reaches a view during the next run,
    // while the worker changes the model under it.
    void modelSignalsFromTheModelsThread() {
        CSVFileModel model(groupsFile());
        QVERIFY(model.initializeReader());
        QStringList foreign;
        auto watch = [&](const char* name) {
            return [&foreign, &model, name] {
                if (QThread::currentThread() != model.thread())
                    foreign << QString::fromLatin1(name);
            };
        };
        connect(&model, &QAbstractItemModel::headerDataChanged, this, watch("headerDataChanged"),
                Qt::DirectConnection);
        connect(&model, &QAbstractItemModel::dataChanged, this, watch("dataChanged"),
                Qt::DirectConnection);
        connect(&model, &QAbstractItemModel::layoutChanged, this, watch("layoutChanged"),
                Qt::DirectConnection);
        connect(&model, &QAbstractItemModel::modelReset, this, watch("modelReset"),
                Qt::DirectConnection);
        QVERIFY(model.loadPreview());
        model.setHeaderRow(-1);
        model.setHeaderRow(0);
        QVERIFY(model.loadPreview());
        QCOMPARE(foreign, QStringList());
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("group"));
    }

    // What the worker tells the dialog (an error, the header it found, the
    // steps) reaches it queued; all of it is handled before the run returns,
    // after which the dialog writes the import code to the same pane. A run
    // that had ended before the model waited for it left them for later.
    void workerSignalsHandledBeforeTheRunReturns() {
        InstantModel model;
        int handled = 0;
        connect(&model, &AbstractFileModel::loadingError, this, [&handled] { ++handled; });
        for (int run = 1; run <= 200; ++run) {
            QVERIFY(!model.loadPreview());
            QCOMPARE(handled, run);
        }
    }

    // A new scan of other rows (the start row moved after the header row,
    // or the preview loaded again) keeps the category found on the first
    // run, whose texts the scan reads as plain text; text and dates stay.
    void rescanKeepsCategories() {
        CSVFileModel model(groupsFile());
        QVERIFY(model.initializeReader());
        QVERIFY(model.loadPreview());
        QCOMPARE(model.columnType(1), int(CategoryColumn));
        const QList<int> expected{NumberColumn, CategoryColumn, StringColumn, DateColumn,
                                  NumberColumn};
        auto types = [&model] {
            QList<int> list;
            for (int c = 0; c < model.columnCount(); ++c) list << model.columnType(c);
            return list;
        };
        model.setHeaderRow(1);
        model.setStartRow(2);
        QCOMPARE(model.startRow(), 2);
        QCOMPARE(types(), expected);
        model.setStartRow(5);
        QCOMPARE(types(), expected);
        QVERIFY(model.loadPreview());
        QCOMPARE(types(), expected);
        QCOMPARE(model.data(model.index(5, 1)).toString(), QStringLiteral("g4"));
    }

    // Names: an empty cell X<n>, repeats numbered, a trailing "_" kept.
    void headerNames() {
        CSVFileModel model(write("names.csv", ",a,a,a_,b_,b_\n1,2,3,4,5,6\n7,8,9,10,11,12\n"));
        QVERIFY(model.loadPreview());
        QStringList names;
        for (int c = 0; c < model.columnCount(); ++c) names << model.sourceColumnName(c);
        QCOMPARE(names, (QStringList{"X1", "a", "a_2", "a_", "b_", "b_2"}));
    }

    void namesWithoutHeader() {
        CSVFileModel model(write("plain.csv", "1,2,3\n4,5,6\n"));
        QVERIFY(model.loadPreview());
        model.setHeaderRow(-1);
        QStringList names;
        for (int c = 0; c < model.columnCount(); ++c) names << model.sourceColumnName(c);
        QCOMPARE(names, (QStringList{"X1", "X2", "X3"}));
    }

    // Pending edits: the scanned type removes the pending one; the same
    // pending type twice is refused; names that clean to nothing or clash
    // with another column are refused, the file's own name is given back.
    void pendingEdits() {
        CSVFileModel model(groupsFile());
        QVERIFY(model.loadPreview());
        QSignalSpy typeChanged(&model, &AbstractFileModel::columnTypeChanged);
        QVERIFY(model.setColumnType(0, StringColumn));
        QCOMPARE(model.typeChangedColumns(), QList<int>{0});
        QVERIFY(!model.setColumnType(0, StringColumn));
        QVERIFY(model.setColumnType(0, NumberColumn));
        QVERIFY(model.typeChangedColumns().isEmpty());
        QCOMPARE(typeChanged.size(), 2);
        QVERIFY(!model.setColumnType(4, -1));

        QVERIFY(!model.setColumnName(0, "   "));
        QVERIFY(model.setColumnName(0, "%%"));
        QCOMPARE(model.columnName(0), QStringLiteral("__"));
        QVERIFY(!model.setColumnName(0, "group"));
        QVERIFY(model.setColumnName(0, "my id"));
        QCOMPARE(model.columnName(0), QStringLiteral("my id"));
        QVERIFY(!model.setColumnName(1, "my id"));
        QVERIFY(model.setColumnName(0, "id"));
        QCOMPARE(model.columnName(0), QStringLiteral("id"));
        model.setEndRow(-1);
        QCOMPARE(model.endRow(), model.rowCount() - 1);
    }

    // Missing values show the missing text and are grey; a string-array
    // import shades every data row; rows outside the range have none.
    void missingsAndShading() {
        CSVFileModel model(write("miss.csv", "a,b,c\n1,5,x\n-99,6,y\n3,7,NA\n"));
        QVERIFY(model.loadPreview());
        model.setNumericMissings({-99});
        model.setStringMissings({"NA"});
        QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("."));
        QVERIFY(std::isnan(model.data(model.index(2, 0), Qt::EditRole).toDouble()));
        QCOMPARE(model.data(model.index(3, 2)).toString(), QStringLiteral("."));
        QCOMPARE(colourName(model.data(model.index(2, 0), Qt::BackgroundRole)),
                 QStringLiteral("#969696"));
        QCOMPARE(colourName(model.data(model.index(1, 0), Qt::BackgroundRole)),
                 QStringLiteral("#ffffff"));
        QCOMPARE(model.data(model.index(1, 0), Qt::BackgroundRole).value<QColor>().alphaF(), 0.6);
        QCOMPARE(model.startRow(), 1);
        QVERIFY(!model.data(model.index(0, 0), Qt::BackgroundRole).isValid());
        model.setImportFlags(AbstractFileModel::ImportAsStringArray);
        QCOMPARE(model.headerInfo().importKind(), 0);
        for (int r = 1; r < 4; ++r)
            QCOMPARE(colourName(model.data(model.index(r, 0), Qt::BackgroundRole)),
                     QStringLiteral("#bddbfa"));
        model.setImportFlags(AbstractFileModel::ImportAsMatrix);
        QCOMPARE(model.headerInfo().importKind(), 1);
    }

    // A missing file: one error line and no data; the run fails.
    void missingFile() {
        CSVFileModel model(scratch() + "/absent.csv");
        QSignalSpy errors(&model, &AbstractFileModel::loadingError);
        QVERIFY(!model.loadPreview());
        QCOMPARE(model.rowCount(), 0);
        model.setHeaderInfo([] {
            ImportHeaderColumnInfo info(0);
            info.setColumnType(0, StringColumn);
            return info;
        }());
        QVERIFY(model.load());
        QCOMPARE(errors.size(), 1);
        const QString text = errors.at(0).at(0).toString();
        QCOMPARE(text.count("Error ["), 1);
        QVERIFY(text.startsWith("Error [13]: CSV_ERR_FOPEN_FAILED"));
    }

    // The control lines: a tab as \t, a quote other than '"' written and
    // escaped, nothing for the comma and the double quote.
    void controlCode() {
        CSVFileModel model(write("tabs.txt", "a\tb\n1\t2\n3\t4\n"));
        QVERIFY(model.loadPreview());
        QCOMPARE(model.dialect().delimiter, '\t');
        QCOMPARE(model.generateControlCode("s"), QStringLiteral("s.csv.delimiter = \"\\t\";\n"));
        model.setDialect(QLatin1Char(';'), QLatin1Char('\''));
        QCOMPARE(model.generateControlCode("s"),
                 QStringLiteral("s.csv.delimiter = \";\";\ns.csv.quotechar = \"'\";\n"));
        model.setDialect(QLatin1Char('"'), QChar(0x2018));
        QCOMPARE(model.dialect().quoteChar, '\0');
        QCOMPARE(model.generateControlCode("s"), QStringLiteral("s.csv.delimiter = \"\\\"\";\n"));
        model.setDialect(QLatin1Char(','), QLatin1Char('"'));
        QVERIFY(model.generateControlCode("s").isEmpty());
    }

    // A second run asked from an event handled during a run is refused.
    void oneRunAtATime() {
        CSVFileModel model(groupsFile());
        int nested = -1;
        QTimer::singleShot(0, &model, [&] { nested = model.process() ? 1 : 0; });
        QVERIFY(model.loadPreview());
        QCOMPARE(nested, 0);
        QVERIFY(!model.isProcessing());
    }
};

class XLSFileModelTest : public QObject {
    Q_OBJECT

    QString m_dir;

  private slots:
    void initTestCase() {
        m_dir = scratch() + "/books";
        QDir().mkpath(m_dir);
        QProcess make;
        make.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(ORVIK_TEST_SOURCE_DIR "/make_books.py"), m_dir});
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);
    }

    // The sheet list with its labels, the first sheet chosen, its header,
    // texts and the error cell; the control line names sheets after the
    // first by their number.
    void sheets() {
        XLSFileModel model(m_dir + "/books.xlsx");
        QAbstractItemModelTester tester(&model);
        QVERIFY(model.initializeReader());
        QSignalSpy found(&model, &XLSFileModel::sheetsFound);
        QVERIFY(model.loadPreview());
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).at(0).toStringList(),
                 (QStringList{"Data [4x4]", "Empty [0x0]", "Long [25x1]"}));
        QCOMPARE(model.currentSheet(), 0);
        QVERIFY(model.generateControlCode("s").isEmpty());
        QCOMPARE(model.headerInfo().headerRow(), 0);
        QCOMPARE(model.sourceColumnName(2), QStringLiteral("when"));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("one"));
        QCOMPARE(model.errorCells(), (QList<QPair<int, int>>{{3, 3}}));
        QCOMPARE(colourName(model.data(model.index(3, 3), Qt::BackgroundRole)),
                 QStringLiteral("#969696"));
        model.setSheet(2);
        QCOMPARE(model.generateControlCode("s"), QStringLiteral("s.xls.sheet = 3;\n"));
        QCOMPARE(model.rowCount(), 25);
    }

    void missingLibrary() {
        QDir().mkpath(scratch() + "/bare");
        set_home_dir(QFile::encodeName(scratch() + "/bare/").constData());
        XLSFileModel model(m_dir + "/books.xlsx");
        QVERIFY(!model.initializeReader());
        QCOMPARE(model.lastError(),
                 QStringLiteral("Could not load %1/bare/libxl.so").arg(scratch()));
        set_home_dir(QFile::encodeName(scratch() + "/home/").constData());
    }
};

class ReadStatFileModelTest : public QObject {
    Q_OBJECT

  private slots:
    // Types from the metadata, the labelled column a category showing its
    // labels, the text column left a text.
    void people() {
        ReadStatFileModel model(statFile("people.sav"));
        QAbstractItemModelTester tester(&model);
        QVERIFY(model.initializeReader());
        QVERIFY(model.loadPreview());
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.columnCount(), 5);
        QList<int> types;
        for (int c = 0; c < 5; ++c) types << model.columnType(c);
        QCOMPARE(types, (QList<int>{NumberColumn, StringColumn, NumberColumn, CategoryColumn,
                                    DateColumn}));
        QStringList names;
        for (int c = 0; c < 5; ++c) names << model.sourceColumnName(c);
        QCOMPARE(names, (QStringList{"id", "name", "score", "group", "born"}));
        // A labelled value is a category cell, not a missing one, whose key
        // is the file's (high is 3); a label renamed in the mapping shows its
        // new text.
        QCOMPARE(model.data(model.index(3, 3), Qt::EditRole).toInt(), 3);
        QCOMPARE(colourName(model.data(model.index(3, 3), Qt::BackgroundRole)),
                 QStringLiteral("#fb9a5c"));
        CategoryDefinitions mapping = model.columnMapping(3);
        QCOMPARE(mapping.entries().at(2).label(), QStringLiteral("high"));
        mapping.entries()[2].setNewLabel(QStringLiteral("top"));
        model.setColumnMapping(3, mapping);
        QCOMPARE(model.data(model.index(3, 3)).toString(), QStringLiteral("top"));
    }

    // Every cell as the file's writer put it, read as numbers and shown as
    // texts: numbers in their shortest exact form (a million is "1e+06", as
    // in the layer's text reads), the missing value as the
    // missing text, dates and date-times in their text form (a date's edit
    // value its POSIX seconds).
    void cells_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<int>("dateColumn");
        QTest::addColumn<QString>("dateFormat");
        QTest::addColumn<QList<double>>("seconds");
        // The labelled column shows the labels of its values (1 low, 2 mid,
        // 3 high), as the loaded data does.
        const QList<QStringList> people{{"1", "Ann", "1.5", "low", "1960-01-01"},
                                        {"2", "Bob", ".", "mid", "1970-01-01"},
                                        {"3", "Cy", "-2.25", "low", "1999-12-31"},
                                        {"4", "Di", "1e+06", "high", "2020-02-29"}};
        const QList<double> born{-315619200, 0, 946598400, 1582934400};
        QTest::newRow("dta (pandas)")
            << statFile("people.dta") << people << 4 << "%Y-%m-%d" << born;
        QTest::newRow("sav (PSPP)") << statFile("people.sav") << people << 4 << "%Y-%m-%d" << born;
        QTest::newRow("dta (pandas), exact numbers and date-times")
            << statFile("values.dta")
            << QList<QStringList>{{"0.30000000000000004", "2021-03-04 05:06:07", "a"},
                                  {"1e-300", "1960-01-01 00:00:00", "b\u00e9"},
                                  {"-1234.5", "1999-12-31 23:59:59", ""},
                                  {".", "2000-02-29 12:00:00", "d"},
                                  {"123456789.125", "1970-01-01 00:00:01", "e"}}
            << 1 << "%Y-%m-%d %H:%M:%S"
            << QList<double>{1614834367, -315619200, 946684799, 951825600, 1};
    }
    void cells() {
        QFETCH(QString, file);
        QFETCH(QList<QStringList>, rows);
        QFETCH(int, dateColumn);
        QFETCH(QString, dateFormat);
        QFETCH(QList<double>, seconds);
        ReadStatFileModel model(file);
        QVERIFY(model.initializeReader());
        QVERIFY(model.loadPreview());
        QCOMPARE(model.rowCount(), rows.size());
        QCOMPARE(model.columnCount(), rows.first().size());
        QList<QStringList> shown;
        QList<double> stamps;
        for (int r = 0; r < model.rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < model.columnCount(); ++c)
                row << model.data(model.index(r, c)).toString();
            shown << row;
            stamps << model.data(model.index(r, dateColumn), Qt::EditRole).toDouble();
        }
        for (int r = 0; r < rows.size(); ++r) QCOMPARE(shown.at(r), rows.at(r));
        QCOMPARE(model.columnType(dateColumn), int(DateColumn));
        QCOMPARE(model.columnDateFormat(dateColumn), dateFormat);
        QCOMPARE(stamps, seconds);
    }

    void unreadable() {
        ReadStatFileModel model(scratch() + "/absent.dta");
        QSignalSpy errors(&model, &AbstractFileModel::loadingError);
        QVERIFY(!model.loadPreview());
        QCOMPARE(errors.size(), 0);
    }
};

ORVIK_QT_TEST(CSVFileModelTest)
ORVIK_QT_TEST(XLSFileModelTest)
ORVIK_QT_TEST(ReadStatFileModelTest)

#include "filemodels_test.moc"
