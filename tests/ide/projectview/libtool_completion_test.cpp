// A forced rebuild of the library tool's cache renews the completion list of
// the registered command page's console with the active libraries' symbols;
// an unforced one that finds nothing changed leaves it alone. A source
// document's completions take the same names.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <Qsci/qsciapis.h>
#include <Qsci/qscilexer.h>
#include <QtTest/QSignalSpy>

#include <sys/stat.h>
#include <algorithm>
#include <unistd.h>

#include "common/idehelpers.h"
#include "editor/sourcedocument.h"
#include "engine/orvikthread.h"
#include "engine/commandaction.h"
#include "engine/commandpage.h"
#include "engine/ovprogramoutput.h"
#include "projectview/ovlibutil.h"
#include "qttest.h"

class LibToolCompletionTest : public QObject {
    Q_OBJECT

    CommandAction* bridge = nullptr;
    CommandPage* page = nullptr;
    QString dir;

    static void writeFile(const QString& path, const QByteArray& text) {
        QFile f(path);
        QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
        f.write(text);
    }

    QStringList consoleEntries() const {
        QsciAbstractAPIs* apis = page->console()->lexer()->apis();
        return apis ? apis->property("orvikApiEntries").toStringList() : QStringList();
    }

  private slots:
    void initTestCase() {
        dir = orvik_qttest::scratchPath(QStringLiteral("libcompletion.%1")).arg(getpid());
        QDir(dir).removeRecursively();
        for (const char* sub : {"home", "cfg", "lib", "src"})
            QVERIFY(QDir().mkpath(dir + "/" + sub));
        writeFile(dir + "/home/liborvik.so", "not a library\n");
        chmod(QFile::encodeName(dir + "/home/liborvik.so").constData(), 0755);
        writeFile(dir + "/cfg/orvik.cfg",
                  QStringLiteral("src_path =\ntmp_path = %1\nerr_path = %1\nlib_path = %1/lib\n"
                                 "user_lib = off\norvik_lib = off\n")
                      .arg(dir)
                      .toUtf8());
        writeFile(dir + "/src/a.src", "proc (1) = aone(x);\n    retp(x + 1);\nendp;\n");
        writeFile(dir + "/lib/a.lco", (dir + "/src/a.src\n    aone : proc : 1\n").toUtf8());
        qputenv("ORVIK26_CFG", QFile::encodeName(dir + "/cfg"));
        qputenv("ORVIKHOME26", QFile::encodeName(dir + "/home"));
        qputenv("TMPDIR", QFile::encodeName(dir));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir + "/config"));
        bridge = CommandAction::instance();
        page = new CommandPage;
        bridge->setConsole(page->console());
        QCOMPARE(bridge->initialize(), 0);
    }

    void cleanupTestCase() {
        bridge->shutdown();
        delete page;
    }

    void forcedRebuildRenewsTheConsoleList() {
        OVLibUtil* tool = OVLibUtil::instance();
        QVERIFY(runEngineCommand(QStringLiteral("library \"%1\";").arg(dir + "/lib/a.lco")));
        // Without a registered command page the rebuild still works.
        QVERIFY(tool->refreshLibraryCache(true));
        QCOMPARE(tool->librarySymbolNames(), QStringList{QStringLiteral("aone")});
        QVERIFY(!consoleEntries().contains(QStringLiteral("aone")));
        registerObject(page);
        // Unforced and unchanged: the console's list stays as it was.
        QVERIFY(!tool->refreshLibraryCache(false));
        QVERIFY(!consoleEntries().contains(QStringLiteral("aone")));
        QVERIFY(tool->refreshLibraryCache(true));
        const QStringList entries = consoleEntries();
        QVERIFY(entries.contains(QStringLiteral("aone")));
        // The built-in names stay beside the library's.
        QVERIFY(entries.contains(QStringLiteral("abs?1 (x)")));
    }

    // The library tool registers itself as the source of library names
    // when it is made, so a document's list holds the loaded library's
    // procedure beside the document's own.
    void aDocumentsCompletionsTakeTheLibrarysNames() {
        OVLibUtil* tool = OVLibUtil::instance();
        QVERIFY(runEngineCommand(QStringLiteral("library \"%1\";").arg(dir + "/lib/a.lco")));
        QVERIFY(tool->refreshLibraryCache(true));
        SourceDocument doc;
        doc.updateLexer();
        doc.setText(QStringLiteral("proc (1) = own(y);\n    retp(y);\nendp;\n"));
        doc.parseDocument(true);
        QSignalSpy done(&doc, &SourceDocument::workerPreparationFinished);
        doc.startFunctionWorker();
        QVERIFY(done.wait(5000));
        QsciAbstractAPIs* apis = doc.lexer()->apis();
        QVERIFY(apis);
        const QStringList entries = apis->property("orvikApiEntries").toStringList();
        QVERIFY2(std::any_of(entries.cbegin(), entries.cend(),
                             [](const QString& e) {
                                 return e.section(QLatin1Char('?'), 0, 0) == QLatin1String("aone");
                             }),
                 qPrintable(entries.join(' ')));
        QVERIFY(std::any_of(entries.cbegin(), entries.cend(),
                            [](const QString& e) { return e.startsWith(QLatin1String("own")); }));
    }
};

ORVIK_QT_TEST(LibToolCompletionTest)
#include "libtool_completion_test.moc"
