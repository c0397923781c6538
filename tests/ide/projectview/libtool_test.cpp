// The library tool on a real engine: its path lists from a scratch
// configuration, the statements it sends for each action (recorded on their
// way to the main workspace) and their effect read back from the engine's
// library snapshot and the index files, names that a statement cannot carry,
// the index files it deletes and creates, its context menu, and its actions
// refused while a program runs.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolTip>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "engine/commandaction.h"
#include "engine/orvikthread.h"
#include "engine/ovprogramoutput.h"
#include "projectview/ovlibutil.h"
// The engine's headers use the word that Qt defines as a macro.
#undef slots
#include "uidebug/ide_session.h"
#define slots Q_SLOTS
#include "qttest.h"

namespace {

void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(text);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the next modal box with the button (or closes it), keeping its text.
void answerNextBox(QString* text, QMessageBox::StandardButton answer = QMessageBox::NoButton) {
    QTimer::singleShot(20, [text, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return answerNextBox(text, answer);
        *text = box->text();
        if (answer != QMessageBox::NoButton)
            box->button(answer)->click();
        else
            box->close();
    });
}

// The entries of the next popup menu ("-" for a separator) and whether it
// was enabled; the menu is then closed.
void readNextMenu(QStringList* entries, bool* enabled, const QString& choose = QString()) {
    QTimer::singleShot(20, [=] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return readNextMenu(entries, enabled, choose);
        // Usable when the menu and at least one of its entries are enabled.
        *enabled = false;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            *entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (!a->isSeparator() && a->isEnabled() && menu->isEnabled()) *enabled = true;
            if (!choose.isEmpty() && a->text() == choose) chosen = a;
        }
        if (chosen) chosen->trigger();
        menu->close();
    });
}

} // namespace

class LibToolTest : public QObject {
    Q_OBJECT

    CommandAction* bridge = nullptr;
    OVProgramOutput* console = nullptr;
    OVLibUtil* tool = nullptr;
    QString dir;
    QStringList sent;

    QString lib(const QString& name) const { return dir + "/lib/" + name; }
    QString more(const QString& name) const { return dir + "/more/" + name; }
    QString src(const QString& name) const { return dir + "/src/" + name; }

    // Sets the active libraries in the main workspace, then rebuilds the
    // tool's cache from it.
    void setLibraries(const QString& statement) {
        QVERIFY(runEngineCommand(statement));
        QVERIFY(tool->refreshLibraryCache(true));
    }

    bool variableExists(const char* name) {
        int32_t local = 0, member = 0;
        return ide_session_find_value(bridge->ideSession(), name, &local, &member, 1) != nullptr;
    }

    // An index of one source file with one procedure, as the lib statement
    // writes it.
    QByteArray indexText(const QString& source, const char* procedure) {
        return (source + "\n    " + procedure + " : proc : 1\n").toUtf8();
    }

  private slots:
    void initTestCase() {
        dir = orvik_qttest::scratchPath(QStringLiteral("libtool.%1")).arg(getpid());
        QDir(dir).removeRecursively();
        for (const char* sub : {"home", "cfg", "lib", "more", "src"})
            QVERIFY(QDir().mkpath(dir + "/" + sub));
        writeFile(dir + "/home/liborvik.so", "not a library\n");
        chmod(QFile::encodeName(dir + "/home/liborvik.so").constData(), 0755);
        // The further library folder twice with an empty part between, and
        // no source path.
        writeFile(dir + "/cfg/orvik.cfg",
                  QStringLiteral("src_path =\ntmp_path = %1\nerr_path = %1\nlib_path = %1/lib\n"
                                 "extra_lib_path = %1/more;;%1/more\nuser_lib = off\n"
                                 "orvik_lib = off\n")
                      .arg(dir)
                      .toUtf8());
        writeFile(src("a.src"), "proc (1) = aone(x);\n    retp(x + 1);\nendp;\n");
        writeFile(src("b.src"), "proc (1) = btwo(x);\n    retp(x * 2);\nendp;\n");
        writeFile(src("notes.txt"), "Words, not code.\n");
        writeFile(src("std.src"), "proc (1) = stdone(x);\n    retp(x);\nendp;\n");
        writeFile(lib("orvik.lco"), "/*\n** standard\n*/\n" + indexText(src("std.src"), "stdone"));
        writeFile(lib("user.lco"), "/*\n** user\n*/\n");
        writeFile(lib("a.lco"), "/*\n** a\n*/\n" + indexText(src("a.src"), "aone"));
        writeFile(more("b.lco"), indexText(src("b.src"), "btwo"));
        qputenv("ORVIK26_CFG", QFile::encodeName(dir + "/cfg"));
        qputenv("ORVIKHOME26", QFile::encodeName(dir + "/home"));
        qputenv("TMPDIR", QFile::encodeName(dir));
        bridge = CommandAction::instance();
        console = new OVProgramOutput;
        bridge->setConsole(console);
        QCOMPARE(bridge->initialize(), 0);
        tool = OVLibUtil::instance();
        tool->setCommandRunner([this](const QString& text) {
            sent << text;
            return runEngineCommand(text);
        });
    }

    void cleanupTestCase() {
        if (!bridge) return;
        tool->setCommandRunner({});
        bridge->shutdown();
        delete console;
    }

    void init() { sent.clear(); }

    void pathListsComeFromTheEngine() {
        QSignalSpy updated(tool, &OVLibUtil::libraryPathsUpdated);
        QVERIFY(tool->refreshLibraries());
        QCOMPARE(updated.count(), 1);
        QCOMPARE(tool->libraryDirectory(), dir + "/lib");
        // The user's own library folder comes after the configured ones.
        QCOMPARE(tool->libraryPaths(),
                 (QStringList{dir + "/more", QString(), OVLibUtil::userLibraryDirectory()}));
        QCOMPARE(tool->sourcePaths(), QStringList());
        // The library folder first, each folder's files sorted by name.
        QCOMPARE(tool->libraryFiles(),
                 (QStringList{lib("a.lco"), lib("orvik.lco"), lib("user.lco"), more("b.lco")}));
    }

    // The load and unload texts list the cached further libraries, never the
    // standard and user indexes; the engine then holds what they name.
    void loadAndUnloadSendTheCachedLibraries() {
        setLibraries(QStringLiteral("library user, orvik, \"%1\";").arg(more("b.lco")));
        QVERIFY(tool->isLibraryLoaded(more("b.lco")));
        QVERIFY(tool->isLibraryLoaded(lib("orvik.lco")));
        QVERIFY(!tool->isLibraryLoaded(lib("a.lco")));

        tool->loadLibrary(lib("a.lco"));
        QCOMPARE(
            sent,
            QStringList{QStringLiteral("library \"%1\" \"%2\" ").arg(more("b.lco"), lib("a.lco"))});
        QVERIFY(tool->refreshLibraryCache(true));
        QVERIFY(tool->isLibraryLoaded(lib("a.lco")));
        QVERIFY(tool->isLibraryLoaded(more("b.lco")));
        QVERIFY(!tool->isLibraryLoaded(lib("user.lco")));
        // Nothing changed since: an unforced rebuild does nothing.
        QVERIFY(!tool->refreshLibraryCache(false));
        const QList<LibrarySymbol> symbols = tool->librarySymbols(lib("a.lco"), src("a.src"));
        QCOMPARE(symbols.size(), 1);
        QCOMPARE(symbols[0].name, QStringLiteral("aone"));
        QCOMPARE(symbols[0].line, 1);
        QCOMPARE(tool->librarySymbols(lib("a.lco"), src("b.src")), LibrarySymbolList());
        QCOMPARE(tool->librarySymbols(lib("nosuch.lco"), src("a.src")), LibrarySymbolList());
        QCOMPARE(tool->librarySymbolNames(), (QStringList{"aone", "btwo"}));
        QCOMPARE(tool->librarySources(lib("a.lco")), QStringList{src("a.src")});

        sent.clear();
        tool->unloadLibrary(lib("a.lco"));
        QCOMPARE(sent, QStringList{QStringLiteral("library orvik \"%1\" ").arg(more("b.lco"))});
        QVERIFY(tool->refreshLibraryCache(true));
        QVERIFY(!tool->isLibraryLoaded(lib("a.lco")));
        QVERIFY(tool->isLibraryLoaded(more("b.lco")));
        QVERIFY(tool->isLibraryLoaded(lib("orvik.lco")));

        // The only further library unloaded: the trailing blank stays.
        sent.clear();
        tool->unloadLibrary(more("b.lco"));
        QCOMPARE(sent, QStringList{QStringLiteral("library orvik ")});
        QVERIFY(tool->refreshLibraryCache(true));
        QVERIFY(!tool->isLibraryLoaded(more("b.lco")));
    }

    // An index the cache does not hold is read from disk: its source lines,
    // not its comments, symbol lines or one-letter lines.
    void sourcesOfAnIndexFile() {
        const QString index = dir + "/lines.lco";
        writeFile(index, "/* comment\n** more\n*/\n" + src("a.src").toUtf8() +
                             "\n    aone : proc : 1\n@ note @\n*star\nx\n" + src("b.src").toUtf8() +
                             "\n");
        QCOMPARE(tool->librarySources(index), (QStringList{src("a.src"), src("b.src")}));
        QCOMPARE(tool->readLibrarySources(dir + "/missing.lco"), QStringList());
    }

    void addRemoveAndRebuild() {
        setLibraries(QStringLiteral("library \"%1\";").arg(lib("a.lco")));
        QSignalSpy refresh(tool, &OVLibUtil::requestLibraryRefresh);
        QSignalSpy fileRefresh(tool, &OVLibUtil::requestFileRefresh);

        QVERIFY(tool->addSources(lib("a.lco"), {src("b.src"), src("notes.txt")}));
        QCOMPARE(sent, QStringList{QStringLiteral("lib \"%1\" \"%2\" -leavepath;"
                                                  "lib \"%1\" \"%3\" -leavepath;")
                                       .arg(lib("a.lco"), src("b.src"), src("notes.txt"))});
        QCOMPARE(fileRefresh.count(), 1);
        QCOMPARE(tool->readLibrarySources(lib("a.lco")),
                 (QStringList{src("a.src"), src("b.src"), src("notes.txt")}));

        sent.clear();
        tool->removeSource(lib("a.lco") + "|" + src("notes.txt"));
        QCOMPARE(
            sent,
            QStringList{
                QStringLiteral("lib \"%1\" \"%2\" -delete;").arg(lib("a.lco"), src("notes.txt"))});
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(refresh.at(0), (QVariantList{lib("a.lco"), true}));
        QCOMPARE(fileRefresh.count(), 2);
        QCOMPARE(tool->readLibrarySources(lib("a.lco")), (QStringList{src("a.src"), src("b.src")}));

        // Several pairs of one library: one engine run each, one pair of
        // signals for the library.
        sent.clear();
        refresh.clear();
        fileRefresh.clear();
        tool->removeSources({lib("a.lco") + "|" + src("b.src"), lib("a.lco") + "|" + src("x.src")});
        QCOMPARE(sent.size(), 2);
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(fileRefresh.count(), 1);
        QCOMPARE(tool->readLibrarySources(lib("a.lco")), QStringList{src("a.src")});

        sent.clear();
        fileRefresh.clear();
        writeFile(src("a.src"), "proc (1) = aone(x);\n    retp(x + 1);\nendp;\n"
                                "proc (1) = athree(x);\n    retp(x + 3);\nendp;\n");
        tool->rebuildLibrary(lib("a.lco"));
        QCOMPARE(sent,
                 QStringList{QStringLiteral("lib \"%1\" -build -leavepath").arg(lib("a.lco"))});
        QCOMPARE(fileRefresh.count(), 1);
        QVERIFY(tool->refreshLibraryCache(true));
        QStringList names;
        for (const LibrarySymbol& s : tool->librarySymbols(lib("a.lco"), src("a.src")))
            names << s.name;
        QCOMPARE(names, (QStringList{"aone", "athree"}));
    }

    // Names holding a quote or a backslash reach the lib statement as their
    // exact paths and run nothing else; the library statement, which cannot
    // carry a quote, and every statement, which cannot carry a line break,
    // refuse them with a box and send nothing.
    void namesThatCouldEndTheStringRunNothing() {
        const QString quoted = lib("a\"; x = 1; \".lco");
        const QString backslash = lib("back\\slash.lco");
        const QByteArray header = "/*\n** odd\n*/\n";
        // The engine takes no quote in a file name: it names the exact path
        // in its refusal and leaves the index as it was.
        writeFile(quoted, header);
        console->clear();
        QVERIFY(tool->addSources(quoted, {src("b.src")}));
        QCOMPARE(sent.size(), 1);
        QVERIFY2(console->text().contains(QStringLiteral("Invalid filename '%1'").arg(quoted)),
                 qPrintable(console->text()));
        QCOMPARE(readFile(quoted), header);
        QVERIFY(!variableExists("x"));
        // A backslash arrives escaped, and the engine reads the one
        // backslash back (it takes it for a separator).
        writeFile(backslash, header);
        sent.clear();
        console->clear();
        QVERIFY(tool->addSources(backslash, {src("b.src")}));
        QCOMPARE(sent, QStringList{QStringLiteral("lib \"%1/lib/back\\\\slash.lco\" \"%2\" "
                                                  "-leavepath;")
                                       .arg(dir, src("b.src"))});
        QVERIFY2(console->text().contains(
                     QStringLiteral("Updating library:  %1/lib/back/slash.lco").arg(dir)),
                 qPrintable(console->text()));
        QVERIFY(!console->text().contains(QStringLiteral("not closed")));
        QCOMPARE(readFile(backslash), header);
        QVERIFY(!QFile::exists(lib("a")));

        const struct {
            std::function<void()> action;
            QString name;
        } refused[] = {
            {[&] { tool->loadLibrary(quoted); }, quoted},
            {[&] { tool->loadLibrary(lib("a,b.lco")); }, lib("a,b.lco")},
            {[&] { tool->addSources(lib("new\nline.lco"), {src("b.src")}); }, lib("new\nline.lco")},
            {[&] { tool->addSources(lib("a.lco"), {src("b\n.src")}); }, src("b\n.src")},
            {[&] { tool->rebuildLibrary(lib("x\r.lco")); }, lib("x\r.lco")},
        };
        for (const auto& c : refused) {
            sent.clear();
            QString text;
            answerNextBox(&text);
            c.action();
            QCOMPARE(sent, QStringList());
            QCOMPARE(
                text,
                QStringLiteral("The name %1 cannot be used in a library statement.").arg(c.name));
        }
        QVERIFY(!variableExists("x"));
    }

    void deleteAndCreate() {
        QSignalSpy removal(tool, &OVLibUtil::requestLibraryRemoval);
        QString text;
        answerNextBox(&text);
        tool->deleteLibrary(dir + "/nosuch.lco", false);
        QCOMPARE(text, QStringLiteral("Library %1 could not be found.").arg(dir + "/nosuch.lco"));
        QCOMPARE(removal.count(), 0);

        const QString doomed = dir + "/doomed.lco";
        writeFile(doomed, "/* x */\n");
        answerNextBox(&text, QMessageBox::No);
        tool->deleteLibrary(doomed, true);
        QCOMPARE(text, QStringLiteral("Are you sure you want to delete the library %1?\nThis will "
                                      "permanently remove it from disk.")
                           .arg(doomed));
        QVERIFY(QFile::exists(doomed));
        QCOMPARE(removal.count(), 0);
        answerNextBox(&text, QMessageBox::Yes);
        tool->deleteLibrary(doomed, true);
        QVERIFY(!QFile::exists(doomed));
        QCOMPARE(removal.count(), 1);
        QCOMPARE(removal.at(0).at(0).toString(), doomed);

        // Created over an existing index: the three-line header alone.
        QSignalSpy refresh(tool, &OVLibUtil::requestLibraryRefresh);
        QSignalSpy paths(tool, &OVLibUtil::libraryPathsUpdated);
        const QString made = more("made.lco");
        writeFile(made, indexText(src("a.src"), "aone"));
        tool->createLibrary(made);
        QCOMPARE(readFile(made), ("/*\n** " + made + "\n*/\n").toUtf8());
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(refresh.at(0), (QVariantList{made, true}));
        QCOMPARE(paths.count(), 1);
        QVERIFY(tool->libraryFiles().contains(made));

        answerNextBox(&text);
        tool->createLibrary(dir + "/no/such/folder/x.lco");
        QCOMPARE(text,
                 QStringLiteral("Unable to create new library. Please check permissions on the "
                                "directory"));
        QCOMPARE(refresh.count(), 1);
    }

    // Create Library starts in the user's own library folder, made on
    // demand, which the engine searches: a library made there is listed
    // with the others and loads by its bare name.
    void librariesMadeInTheUsersFolderAreFound() {
        const QString own = qEnvironmentVariable("XDG_DATA_HOME") + "/orvik26/lib";
        QCOMPARE(OVLibUtil::userLibraryDirectory(), own);
        QDir(own).removeRecursively();
        QCOMPARE(OVLibUtil::newLibraryDirectory(), own);
        QVERIFY(QFileInfo(own).isDir());
        const QString made = own + "/mine.lco";
        tool->createLibrary(made);
        QVERIFY(tool->libraryFiles().contains(made));
        setLibraries(QStringLiteral("library mine;"));
        QVERIFY2(tool->isLibraryLoaded(made), qPrintable(console->text()));
        QVERIFY(QFile::remove(made));
    }

    void contextMenus() {
        setLibraries(QStringLiteral("library \"%1\";").arg(lib("a.lco")));
        const QStringList full{"Unload Library", "&Refresh", "-", "&Add Files", "-", "-",
                               "&Delete Library"};
        const struct {
            QString file;
            QStringList entries;
        } cases[] = {
            {lib("a.lco"), full},
            // The default index in capitals: no unload, no delete; loadable
            // when not cached.
            {dir + "/ORVIK.LCO", {"&Load Library", "&Refresh", "-", "&Add Files", "-"}},
            {more("b.lco"),
             {"&Load Library", "&Refresh", "-", "&Add Files", "-", "-", "&Delete Library"}},
        };
        for (const auto& c : cases) {
            QStringList entries;
            bool enabled = false;
            readNextMenu(&entries, &enabled);
            tool->requestContextMenu(c.file, true);
            QCOMPARE(entries, c.entries);
            QVERIFY(enabled);
        }

        // A chosen entry runs its operation and asks for the library's refresh.
        QSignalSpy refresh(tool, &OVLibUtil::requestLibraryRefresh);
        QStringList entries;
        bool enabled = false;
        readNextMenu(&entries, &enabled, QStringLiteral("&Refresh"));
        tool->requestContextMenu(lib("a.lco"), true);
        QCOMPARE(sent.last(), QStringLiteral("lib \"%1\" -build -leavepath").arg(lib("a.lco")));
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(refresh.at(0), (QVariantList{lib("a.lco"), true}));
    }

    // While a program runs, the menu at the cursor is greyed out, the menu
    // from a button is only a tool tip, and the actions that would run in the
    // main workspace do nothing.
    void actionsWaitForTheRunningProgram() {
        QVERIFY(tool->actionsEnabled);
        bool checked = false;
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [&, timer] {
            if (bridge->state() != CommandAction::ModeWaitKey) return;
            timer->stop();
            timer->deleteLater();
            // A check that fails returns early: the program's key is given
            // all the same, so that the run ends and the test fails alone.
            struct KeyAtTheEnd {
                decltype(bridge) b;
                ~KeyAtTheEnd() { b->setInputReply(QStringLiteral("z")); }
            } key{bridge};
            QVERIFY(!tool->actionsEnabled);
            // The menu opened by a right-button press shows its entries
            // greyed and stays open when the button is released over it (Qt
            // closes a pop-up that is disabled as a whole at that release).
            // (Looked for again until the menu is up: a loaded machine may
            // open it later than the first look.)
            // (Its entries follow the library's state: loaded by an earlier
            // test, it offers "Unload Library".)
            QStringList entries, greyed;
            bool openAfterRelease = false;
            std::function<void()> look = [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu) return QTimer::singleShot(20, look);
                for (QAction* a : menu->actions()) {
                    if (a->isSeparator()) continue;
                    entries << a->text();
                    if (!a->isEnabled()) greyed << a->text();
                }
                QTest::mouseRelease(menu, Qt::RightButton, {}, QPoint(8, 8));
                openAfterRelease = QApplication::activePopupWidget() == menu;
                menu->close();
            };
            QTimer::singleShot(20, look);
            tool->requestContextMenu(lib("a.lco"), true);
            QCOMPARE(entries.size(), 4);
            QCOMPARE(greyed, entries);
            QVERIFY(openAfterRelease);

            QToolTip::hideText();
            tool->requestContextMenu(lib("a.lco"), false);
            QVERIFY(QApplication::activePopupWidget() == nullptr);
            QCOMPARE(QToolTip::text(), OVLibUtil::busyText());

            sent.clear();
            const QByteArray before = readFile(lib("a.lco"));
            QVERIFY(!tool->addSources(lib("a.lco"), {src("b.src")}));
            tool->removeSource(lib("a.lco") + "|" + src("a.src"));
            tool->removeSources({lib("a.lco") + "|" + src("a.src")});
            tool->rebuildLibrary(lib("a.lco"));
            tool->createLibrary(lib("a.lco"));
            QVERIFY(!tool->refreshLibraries());
            QCOMPARE(sent, QStringList());
            QCOMPARE(readFile(lib("a.lco")), before);
            checked = true;
        });
        timer->start(10);
        bridge->executeCommand(QStringLiteral("k = keyw;"), false, false);
        QTRY_VERIFY_WITH_TIMEOUT(bridge->state() == CommandAction::ModeIdle, 20000);
        QVERIFY(checked);
        QVERIFY(tool->actionsEnabled);
    }
};

ORVIK_QT_TEST(LibToolTest)
#include "libtool_test.moc"
