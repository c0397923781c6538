// The data-set reader and its preview model over files the engine itself
// writes: a data set of three variables, a matrix, a string array and a
// three-dimensional array, each loaded in the reader's private workspace.
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <sys/stat.h>
#include <unistd.h>

#undef slots
#include "enorvik.h"
#include "import_sniff.h"
#define slots Q_SLOTS

#include "common/idehelpers.h"
#include "data/symbolview.h"
#include "engine/commandaction.h"
#include "import/orvikdatafilemodel.h"
#include "import/orvikdatareader.h"
#include "qttest.h"

namespace {

QString dir;

void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(text);
}

bool run(const QString& code) {
    ProgramHandle_struct* program =
        ORVIK_CompileString(mainWorkspace(), code.toUtf8().constData(), 0, 0);
    if (!program) return false;
    const int status = ORVIK_Execute(program);
    ORVIK_FreeProgram(program);
    return status == 0;
}

// The bridge started once per process with the standard library on its
// path; the fixture files written by the engine into the scratch folder.
bool ready() {
    static int state = 0;
    if (state) return state > 0;
    state = -1;
    dir = orvik_qttest::scratchPath(QStringLiteral("datareader.%1")).arg(getpid());
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + "/home");
    QDir().mkpath(dir + "/cfg");
    QDir().mkpath(dir + "/q\"d");
    QFile::link(QStringLiteral(ORVIK_PROCEDURES_LIBRARY), dir + "/home/liborvik.so");
    writeFile(dir + "/cfg/orvik.cfg",
              QStringLiteral("src_path = %1\ntmp_path = %1\nerr_path = %1\nuser_lib = off\n"
                             "lib_path = %2\nautoload = on\n")
                  .arg(dir, QStringLiteral(ORVIK_LIBRARY_DIR))
                  .toUtf8());
    qputenv("ORVIK26_CFG", QFile::encodeName(dir + "/cfg"));
    qputenv("ORVIKHOME26", QFile::encodeName(dir + "/home"));
    qputenv("TMPDIR", QFile::encodeName(dir));
    CommandAction* bridge = CommandAction::instance();
    if (bridge->initialize() != 0) {
        qWarning("the engine did not start");
        return false;
    }
    qAddPostRoutine([] { CommandAction::instance()->shutdown(); });
    const QString code =
        QStringLiteral("vn = \"a\" $| \"B\" $| \"c\";"
                       "name = \"%1/people.dat\";"
                       "create f = ^name with ^vn, 0, 4, 1|0|1;"
                       "call writer(f, { 1 0 2, 3 0 4 });"
                       "call close(f);"
                       "call datasave(\"%1/m\", { 1 2 3, 4 5 6 });"
                       "call datasave(\"%1/sa\", \"north\" $~ \"\" $| \"south\" $~ \"east\");"
                       "call datasave(\"%1/a\", arrayinit(2|3|4, 1.25));"
                       "call datasave(\"%1/q\\\"d/m\", { 7 8 });");
    if (!run(code.arg(dir))) {
        qWarning("the fixture code failed");
        return false;
    }
    QFile::copy(dir + "/people.dat", dir + "/PEOPLE.DAT");
    state = 1;
    return true;
}

} // namespace

class ORVIKDataReaderTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(ready()); }

    // The path constant escapes backslashes and double quotes, and nothing
    // else.
    void pathConstant() {
        QCOMPARE(ORVIKDataReader::pathConstant("/a/b.fmt"), QStringLiteral("\"/a/b.fmt\""));
        QCOMPARE(ORVIKDataReader::pathConstant("C:\\x\"y"), QStringLiteral("\"C:\\\\x\\\"y\""));
    }

    // Each kind of file: its type code, the view the mode chooses, and the
    // data set's names and types (empty for files that are no data set).
    void kinds_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("code");
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("types");
        QTest::newRow("data set") << "people.dat" << 6 << qint64(2) << QStringList{"a", "B", "c"}
                                  << QList<int>{1, 0, 1};
        QTest::newRow("data set, upper case")
            << "PEOPLE.DAT" << 6 << qint64(2) << QStringList{"a", "B", "c"} << QList<int>{1, 0, 1};
        // A matrix file opens as a data set of columns X1, X2, ... of numbers.
        QTest::newRow("matrix") << "m.fmt" << 6 << qint64(2) << QStringList{"X1", "X2", "X3"}
                                << QList<int>{1, 1, 1};
        QTest::newRow("string array")
            << "sa.fst" << 15 << qint64(2) << QStringList{} << QList<int>{};
        QTest::newRow("array") << "a.fmt" << 17 << qint64(-1) << QStringList{} << QList<int>{};
        // A folder whose name would end an unescaped string constant.
        // (The names of that file are not asked: the engine's open does not
        // take a name with a double quote.)
        QTest::newRow("quote in the path")
            << "q\"d/m.fmt" << 6 << qint64(1) << QStringList{"?"} << QList<int>{};
    }
    void kinds() {
        QFETCH(QString, file);
        QFETCH(int, code);
        QFETCH(qint64, rows);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, types);
        ORVIKDataReader reader(dir + "/" + file);
        QCOMPARE(reader.typeCode(), -1);
        QVERIFY(reader.workspace());
        ImportHeaderColumnInfo columns(0);
        QVERIFY(reader.read(columns));
        QCOMPARE(reader.typeCode(), code);
        QVERIFY(reader.stringArrayData());
        QVERIFY(!reader.matrixData());
        if (rows >= 0) QCOMPARE(reader.stringArrayData()->rows, rows);
        if (names == QStringList{"?"}) return;
        QCOMPARE(reader.columnNames(), names);
        QCOMPARE(reader.columnTypes(), types);
    }

    // Mode 1 fills the numbers; any other mode fails with every view empty,
    // as does a file the engine cannot load; the type code stays.
    void modesAndFailures() {
        ORVIKDataReader reader(dir + "/m.fmt");
        ImportHeaderColumnInfo numbers(1);
        QVERIFY(reader.read(numbers));
        QVERIFY(reader.matrixData());
        QVERIFY(!reader.stringArrayData());
        ImportHeaderColumnInfo mixed(2);
        QVERIFY(!reader.read(mixed));
        QVERIFY(!reader.matrixData());
        QVERIFY(!reader.stringArrayData());
        QCOMPARE(reader.typeCode(), 6);
        reader.setFileName(dir + "/absent.fmt");
        ImportHeaderColumnInfo text(0);
        QVERIFY(!reader.read(text));
        QVERIFY(!reader.stringArrayData());
        QCOMPARE(reader.typeCode(), 6);
        QVERIFY(reader.columnNames().isEmpty());
    }
};

class ORVIKDataFileModelTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(ready()); }

    // The import kind follows the value: 4 for a string array, 1 for
    // numbers; a data set's names head the columns.
    void forcedKinds_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("string array") << "sa.fst" << 4 << QStringList{"X1", "X2"};
        QTest::newRow("matrix") << "m.fmt" << 1 << QStringList{"X1", "X2", "X3"};
        QTest::newRow("data set") << "people.dat" << 1 << QStringList{"a", "B", "c"};
    }
    void forcedKinds() {
        QFETCH(QString, file);
        QFETCH(int, kind);
        QFETCH(QStringList, names);
        ORVIKDataFileModel model(dir + "/" + file);
        QSignalSpy forced(&model, &AbstractFileModel::forceImportType);
        QVERIFY(model.loadPreview());
        QCOMPARE(forced.size(), 1);
        QCOMPARE(forced.at(0).at(0).toInt(), kind);
        QCOMPARE(model.importFlags(), kind);
        QStringList got;
        for (int c = 0; c < model.columnCount(); ++c) got << model.sourceColumnName(c);
        QCOMPARE(got, names);
    }

    // The run reads the file on a worker thread, and the value's type sets
    // the import kind there: the views and the dialog hear of it on the
    // model's own thread (one signal from the worker would reach them
    // queued, while a next run changes the model under them), with the
    // kind already set when the dialog is told.
    void signalsFromTheModelsThread() {
        ORVIKDataFileModel model(dir + "/sa.fst");
        QStringList foreign;
        int flagsWhenTold = -1;
        auto watch = [&](const char* name) {
            return [&foreign, &model, name] {
                if (QThread::currentThread() != model.thread())
                    foreign << QString::fromLatin1(name);
            };
        };
        for (auto signal :
             {&QAbstractItemModel::layoutAboutToBeChanged, &QAbstractItemModel::layoutChanged})
            connect(&model, signal, this, watch("layout"), Qt::DirectConnection);
        connect(&model, &QAbstractItemModel::modelReset, this, watch("modelReset"),
                Qt::DirectConnection);
        connect(
            &model, &AbstractFileModel::forceImportType, this,
            [&](int) {
                watch("forceImportType")();
                flagsWhenTold = model.importFlags();
            },
            Qt::DirectConnection);
        QVERIFY(model.loadPreview());
        QCOMPARE(foreign, QStringList());
        QCOMPARE(flagsWhenTold, int(AbstractFileModel::ImportAsStringArray));
    }

    // A three-dimensional array is shown a plane at a time.
    void planes() {
        ORVIKDataFileModel model(dir + "/a.fmt");
        QVERIFY(model.loadPreview());
        QCOMPARE(model.dimensions(), QList<int>{2});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.data(model.index(2, 3)).toString(), QStringLiteral("1.25"));
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setPlaneIndices({2});
        QCOMPARE(model.planeOffset, qint64(12));
        QCOMPARE(reset.size(), 1);
    }
};

ORVIK_QT_TEST(ORVIKDataReaderTest)
ORVIK_QT_TEST(ORVIKDataFileModelTest)

#include "datareader_test.moc"
