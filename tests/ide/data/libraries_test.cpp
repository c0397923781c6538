// Completion entries and the library tree of the active libraries, over the
// library fixture of the language tests (tests/lang/library): a workspace of
// its own whose configuration points at that folder's index files.
#include "workspace_fixture.h"

#include "lib_descriptor.h"

#include <QtCore/QDir>

#include "data/symbolutil.h"
#include "qttest.h"

// Builds one workspace over the fixture library, runs a program in it, and checks the completions
// and the library tree that SymbolUtil derives from the resulting structure-definition record.
// initTestCase makes the workspace and the record once. The test slots only read the record, so
// their order does not matter, and cleanupTestCase releases both.
class LibrariesTest : public QObject {
    Q_OBJECT

    WorkspaceHandle_struct* workspace = nullptr;
    StructDefListRecord* record = nullptr;

  private slots:
    void initTestCase() {
        QVERIFY(fixture::ready());
        const QString library = QDir::cleanPath(ORVIK_TEST_SOURCE_DIR "/../../lang/library");
        // The process id keeps test programs that run side by side from overwriting each other's
        // configuration.
        const QString cfg = orvik_qttest::scratchPath(QStringLiteral("libraries.%1")).arg(getpid());
        QDir().mkpath(cfg);
        fixture::writeFile(cfg + "/orvik.cfg",
                           QStringLiteral("src_path =\nerr_path = %1\ntmp_path = %1\nlib_path = "
                                          "%2/lib\nautoload = on\n")
                               .arg(cfg, library)
                               .toUtf8());
        const QByteArray saved = qgetenv("ORVIK26_CFG");
        qputenv("ORVIK26_CFG", QFile::encodeName(cfg));
        // The current directory belongs to the whole process. It stays on the library folder until
        // the record is built, and is put back before the record is checked, so a null record does
        // not leave it changed.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(library);
        workspace = ORVIK_NewWorkspace("libraries");
        qputenv("ORVIK26_CFG", saved);
        QVERIFY(workspace);
        QVERIFY(fixture::runIn(workspace, "library shapes, user;"));
        record = struct_def_list_create(workspace->info);
        QDir::setCurrent(previous);
        QVERIFY(record);
    }

    void cleanupTestCase() {
        // Either pointer is still null if initTestCase stopped early. The record goes first
        // because it was built from the workspace's info.
        if (record) struct_def_list_record_free(record);
        if (workspace) ORVIK_FreeWorkspace(workspace);
    }

    void completions() {
        const QStringList entries = SymbolUtil::libraryCompletions(record);
        // A procedure with its parameter text, the structure types with icon 6.
        QVERIFY2(entries.contains("mine?4 (x)"), qPrintable(entries.join(' ')));
        QVERIFY(entries.contains("which?4 (x)"));
        for (const char* type : {"point?6", "segment?6", "loop?6"})
            QVERIFY2(entries.contains(type), type);
        QVERIFY(SymbolUtil::libraryCompletions(nullptr).isEmpty());
    }

    void libraryTree() {
        const LibrarySymbolMap map = SymbolUtil::librarySymbolMap(record);
        QString shapesLibrary;
        // The tree maps library path to source file to symbols. Keys are compared by their ending,
        // so the test does not depend on the folder in front.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (it.key().endsWith("shapes.lco")) shapesLibrary = it.key();
        QVERIFY2(!shapesLibrary.isEmpty(), qPrintable(QStringList(map.keys()).join(' ')));
        const QHash<QString, QList<LibrarySymbol>> files = map.value(shapesLibrary);
        // Stops the test unless there is exactly one file, which also makes reading cbegin() below
        // valid.
        QCOMPARE(files.size(), 1);
        const QList<LibrarySymbol> symbols = files.cbegin().value();
        QVERIFY(files.cbegin().key().endsWith("shapes.src"));
        QStringList names;
        for (const LibrarySymbol& s : symbols) {
            names << s.name;
            QCOMPARE(s.kind, 40);
        }
        // The order counts too: the list must come back sorted by name.
        QCOMPARE(names, QStringList({"loop", "point", "segment"}));

        // Without this flag the checks inside the loops would pass unnoticed if no library listed
        // the symbol.
        bool mineFound = false;
        for (const auto& library : map)
            for (auto file = library.cbegin(); file != library.cend(); ++file)
                for (const LibrarySymbol& s : file.value())
                    if (s.name == "mine") {
                        mineFound = true;
                        QCOMPARE(s.kind, 8);
                        QCOMPARE(s.count, 1);
                        QVERIFY(file.key().endsWith("mine.src"));
                    }
        QVERIFY(mineFound);
    }
};

ORVIK_QT_TEST(LibrariesTest)
#include "libraries_test.moc"
