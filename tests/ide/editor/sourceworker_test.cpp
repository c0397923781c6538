// The function-list worker over cleaned lines: browser entries, completion
// entries, the line map, structure variables, the look-behind on
// "external ", headers continued on the next line, the libraries a file's
// own library statements name, and a cancel.
#include <QtCore/QDir>
#include <QtCore/QTextCodec>
#include <QtWidgets/QApplication>

#include "editor/smartreader.h"
#include "editor/sourceworker.h"
#include "editor_env.h"
#include "engine_env.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"

static const bool environmentReady = editor_test::prepareEnvironment();

namespace {

// The worker's input as the document hands it over: the reader's cleaned
// lines (strings and comments blanked).
QList<QByteArray> cleaned(const QByteArray& text) {
    SmartReader reader;
    reader.read(text, 0, nullptr);
    return reader.cleanedLines();
}

struct Run {
    QStringList functions;
    QStringList completions;
    QMap<int, QString> map;
    QMultiMap<QString, QString> variables;
};

Run runWorker(const QByteArray& text, int source,
              WorkspaceHandle_struct* workspace = mainWorkspace()) {
    SourceWorker worker(nullptr, source, QTextCodec::codecForName("UTF-8"), workspace);
    worker.lines = cleaned(text);
    worker.doWork();
    return {worker.functionEntries, worker.completionEntries, worker.functionMap,
            worker.structVariables};
}

// A workspace of its own whose library folder holds "mylib", which no
// library statement of the workspace has made active.
WorkspaceHandle_struct* libraryWorkspace() {
    const QString dir = orvik_qttest::scratchPath(QStringLiteral("worker_libs.%1")).arg(getpid());
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + "/lib/src");
    QDir().mkpath(dir + "/cfg");
    editor_test::writeBytes(dir + "/lib/src/mylib.src", "proc (1) = twice(x);\n"
                                                        "  retp(2*x);\n"
                                                        "endp;\n"
                                                        "struct span { matrix lo; matrix hi; };\n");
    editor_test::writeBytes(dir + "/lib/mylib.lco", (dir + "/lib/src/mylib.src\n"
                                                           "    twice : proc : 1\n"
                                                           "    limit : matrix\n"
                                                           "    struct span : definition : 4\n")
                                                        .toUtf8());
    editor_test::writeBytes(dir + "/cfg/orvik.cfg",
                            QStringLiteral("src_path = %1\ntmp_path = %1\nerr_path = %1\n"
                                           "lib_path = %1/lib\nuser_lib = off\norvik_lib = off\n")
                                .arg(dir)
                                .toUtf8());
    const QByteArray saved = qgetenv("ORVIK26_CFG");
    qputenv("ORVIK26_CFG", QFile::encodeName(dir + "/cfg"));
    WorkspaceHandle_struct* workspace = ORVIK_NewWorkspace("worker-libraries");
    qputenv("ORVIK26_CFG", saved);
    return workspace;
}

const QStringList kMylibEntries = {"limit?5", "span?6", "twice?4 (x)"};

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace

class SourceWorkerTest : public QObject {
    Q_OBJECT

    WorkspaceHandle_struct* libraries = nullptr;

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        QVERIFY(editor_test::engineReady());
        libraries = libraryWorkspace();
        QVERIFY(libraries);
    }

    void cleanupTestCase() {
        if (libraries) ORVIK_FreeWorkspace(libraries);
    }

    void definitionsByTheirHeaders() {
        QByteArray text;
        for (int i = 0; i < 3; ++i) text += "x = 1;\n";
        text += "proc myproc;\n";               // 3
        text += "endp;\n";                      // 4
        text += "external proc hidden;\n";      // 5
        text += "// proc commented(a);\n";      // 6
        text += "s = \"proc instring(b);\";\n"; // 7
        text += "keyword kw(str);\n";           // 8
        text += "endp;\n";                      // 9
        text += "fn area(r) = pi*r*r;\n";       // 10
        text += "y = 2;\n";                     // 11
        text += "proc (1) = mean2(x, y);\n";    // 12
        text += "  retp((x+y)/2);\nendp;\n";    // 13, 14
        text += "proc (2) = split(a, b)\n";     // 15
        text += "  ;\nendp;\n";                 // 16, 17
        const Run r = runWorker(text, 1);
        QCOMPARE(r.functions, QStringList({"myproc|3|", "kw|8| (str)", "area|10| (r)",
                                           "mean2|12| (x, y)", "split|15| (a, b)"}));
        QVERIFY(r.completions.contains("mean2?4 (x, y)"));
        QVERIFY(r.completions.contains("myproc?4 ()"));
        QVERIFY(r.completions.contains("kw?4 (str)"));
        QCOMPARE(r.map.value(12), QString("mean2"));
        QCOMPARE(r.map.value(15), QString("split"));
        QVERIFY(!r.map.contains(5));
        QVERIFY(!r.map.contains(6));
        QVERIFY(!r.map.contains(7));
    }

    void structuresAndTheirVariables() {
        const QByteArray text = "struct point { matrix x; matrix y; } p1, P2;\n"
                                "struct point q;\n"
                                "struct Box{ matrix w; } b1;\n"
                                "proc f; endp; struct pair { matrix a; } pp;\n";
        const Run r = runWorker(text, 1);
        QCOMPARE(r.functions,
                 QStringList({"struct point|0|", "struct box|2|", "f|3|", "struct pair|3|"}));
        QVERIFY(r.completions.contains("point?6"));
        QVERIFY(r.completions.contains("box?6"));
        // A structure found on a line that also holds a header wins the line.
        QCOMPARE(r.map.value(3), QString("pair"));
        QCOMPARE(r.map.value(0), QString("point"));
        // The engine accepted point and pair; box has no blank before its
        // brace, so the engine refuses it and b1 is not recorded.
        QStringList points = r.variables.values("point");
        points.sort();
        QCOMPARE(points, QStringList({"p1", "p2", "q"}));
        QCOMPARE(r.variables.values("pair"), QStringList({"pp"}));
        QVERIFY(!r.variables.contains("box"));
    }

    // Without a completion source the file's own names give no entries; the
    // libraries its library statement names give theirs all the same.
    void withoutCompletionSourceNoOwnEntries() {
        const Run r = runWorker("proc (1) = mean2(x, y);\nendp;\nstruct point { matrix x; } p;\n"
                                "library mylib;\n",
                                0, libraries);
        QCOMPARE(r.functions, QStringList({"mean2|0| (x, y)", "struct point|2|"}));
        QCOMPARE(r.map.value(0), QString("mean2"));
        QCOMPARE(sorted(r.completions), kMylibEntries);
    }

    // A library statement, also one that runs over two lines, makes the
    // named library's procedures, symbols and structures complete, though
    // the library is not active; a file without one gets none of them.
    void libraryStatementsGiveTheirEntries() {
        const Run none = runWorker("x = twice(3);\n", 1, libraries);
        for (const QString& entry : kMylibEntries)
            QVERIFY2(!none.completions.contains(entry), qPrintable(entry));

        const Run named = runWorker("x = 1;\nlibrary\n  mylib;\nstruct span s;\n", 1, libraries);
        for (const QString& entry : kMylibEntries)
            QVERIFY2(named.completions.contains(entry), qPrintable(named.completions.join(' ')));
        // The declared variable of a library structure completes its members.
        QVERIFY2(named.completions.contains("s.lo?5"), qPrintable(named.completions.join(' ')));
        QVERIFY(named.completions.contains("s.hi?5"));
        QVERIFY(named.functions.isEmpty());
    }

    void statementsJoinAcrossLines() {
        SourceWorker worker(nullptr, 0, QTextCodec::codecForName("UTF-8"), nullptr);
        worker.lines = {"  proc (1) = f(a,", "  b)",         " ;  x = 1;",
                        "struct s {",        "matrix m; };", "no end here"};
        QCOMPARE(worker.statementFrom(0, 2, false), QString("proc (1) = f(a, b) ;"));
        // With braces the ";" inside the braces does not end it.
        QCOMPARE(worker.statementFrom(3, 0, true), QString("struct s { matrix m; };"));
        QCOMPARE(worker.statementFrom(5, 0, false), QString("no end here"));
        QCOMPARE(worker.lineText(9), QString());
    }

    void aCancelKeepsTheLinesScannedSoFar() {
        SourceWorker worker(nullptr, 1, QTextCodec::codecForName("UTF-8"), nullptr);
        worker.lines = {"proc a;", "endp;", "proc b;", "endp;"};
        worker.requestCancel(true);
        worker.doWork();
        QVERIFY(worker.functionEntries.isEmpty());
        QVERIFY(worker.isCancelled());
    }
};

ORVIK_QT_TEST(SourceWorkerTest)

#include "sourceworker_test.moc"
