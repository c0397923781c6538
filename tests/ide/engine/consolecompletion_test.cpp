// The console's completion with the real engine and command page: after a
// pause in typing, a list from the console's list (built-in names, the data
// page's symbols) opens for a word as long as the threshold, only while idle
// and not when the preference wants lists on request; Ctrl+Space opens one
// on request.
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>

#include <Qsci/qsciapis.h>
#include <Qsci/qscilexer.h>

#include <sys/stat.h>
#include <unistd.h>

#include "common/idehelpers.h"
#include "engine/commandaction.h"
#include "engine/commandpage.h"
#include "engine/ovprogramoutput.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"
#include "scratch_engine.h"

using P = PreferencesData;

// A stand-in for the data page: registered under its class name, it lists
// the workspace's symbols.
class MatrixEditor : public QObject {
    Q_OBJECT
  public:
    MatrixEditor() {
        setProperty("symbolNames",
                    QStringList{QStringLiteral("summer_rain"), QStringLiteral("total")});
    }
};

class ConsoleCompletionTest : public QObject {
    Q_OBJECT

    CommandAction* bridge = nullptr;
    CommandPage* page = nullptr;
    OVProgramOutput* console = nullptr;
    QString dir;

    // The entries of the open completion list; empty when none is open.
    QStringList listAfter(const QString& typed) {
        QSignalSpy cycle(console, SIGNAL(readyToUpdate(bool)));
        QTest::keyClicks(console, typed);
        // On a loaded machine the cycle may have come while the keys were
        // typed: it is then counted already, and a wait for another would fail.
        if (cycle.count() == 0 && !cycle.wait(10000)) return {QStringLiteral("no parse cycle")};
        return openList();
    }

    QStringList openList() {
        QStringList entries;
        if (!console->isListActive()) return entries;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            QList<QListWidget*> lists = w->findChildren<QListWidget*>();
            if (auto* self = qobject_cast<QListWidget*>(w)) lists << self;
            for (QListWidget* list : lists)
                if (list->isVisible())
                    for (int i = 0; i < list->count(); ++i)
                        entries << list->item(i)->text().trimmed();
        }
        console->cancelList();
        entries.removeDuplicates();
        return entries;
    }

  private slots:
    void initTestCase() {
        dir = orvik_qttest::scratchPath(QStringLiteral("completion.%1")).arg(getpid());
        QVERIFY(engine_test::prepareScratchEngine(dir));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir + "/config"));
        QCoreApplication::setOrganizationName(QStringLiteral("OrvikTest"));
        QCoreApplication::setApplicationName(QStringLiteral("orvik"));
        P::instance().setValue(P::CmdAutocompleteManual, false);
        P::instance().setValue(P::CmdAutocompleteThreshold, 3);
        P::instance().setValue(P::SrcAutocompleteSource, int(QsciScintilla::AcsDocument));
        bridge = CommandAction::instance();
        page = new CommandPage;
        console = page->console();
        bridge->setConsole(console);
        QCOMPARE(bridge->initialize(), 0);
        bridge->startingUp = false;
        console->addPromptMarker(-1);
        page->resize(800, 500);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        console->setFocus();
    }

    void cleanupTestCase() {
        bridge->shutdown();
        delete page;
    }

    // Any source but none completes from the list, never from the console's
    // own text; the data page's symbols join the built-in names.
    void aTypedWordOpensTheList() {
        static MatrixEditor data;
        registerObject(&data);
        // The list's entries are prepared on a thread of the component's
        // own: the list shows the new ones once that is done.
        auto* apis = console->lexer() ? qobject_cast<QsciAPIs*>(console->lexer()->apis()) : nullptr;
        QVERIFY(apis);
        QSignalSpy prepared(apis, SIGNAL(apiPreparationFinished()));
        console->updateApis();
        QVERIFY(prepared.count() > 0 || prepared.wait(10000));
        // "sumxyz" in the console's text is not offered: the list is the
        // source even though the preference names the document.
        console->append(QStringLiteral("sumxyz = 1;\n"));
        console->gotoEnd();
        QStringList entries = listAfter(QStringLiteral("sum"));
        // A preparation begun before the data page's symbols were there may
        // be the one that finished: the list has the new names once the
        // next one is done, as a user sees them a moment later.
        QElapsedTimer waited;
        waited.start();
        while (!entries.contains(QStringLiteral("summer_rain")) && waited.elapsed() < 20000) {
            console->clearInputLine();
            prepared.wait(500);
            entries = listAfter(QStringLiteral("sum"));
        }
        QVERIFY2(entries.contains(QStringLiteral("sumc")), qPrintable(entries.join(' ')));
        QVERIFY2(entries.contains(QStringLiteral("summer_rain")), qPrintable(entries.join(" ")));
        QVERIFY(!entries.contains(QStringLiteral("sumxyz")));
        QVERIFY(!entries.contains(QStringLiteral("total")));
        console->clearInputLine();
        // Shorter than the threshold of 3: nothing.
        QCOMPARE(listAfter(QStringLiteral("to")), QStringList());
        QVERIFY(listAfter(QStringLiteral("t")).contains(QStringLiteral("total")));
        console->clearInputLine();
    }

    // Lists on request only: by the preference, or while not idle.
    void noListUnlessIdleAndAutomatic() {
        P::instance().setValue(P::CmdAutocompleteManual, true);
        QCOMPARE(listAfter(QStringLiteral("sum")), QStringList());
        console->clearInputLine();
        P::instance().setValue(P::CmdAutocompleteManual, false);
        P::instance().setValue(P::SrcAutocompleteSource, 0);
        QCOMPARE(listAfter(QStringLiteral("sum")), QStringList());
        console->clearInputLine();
        P::instance().setValue(P::SrcAutocompleteSource, int(QsciScintilla::AcsAll));
        QVERIFY(console->autocompletionSourceFor(QsciScintilla::AcsAll) == QsciScintilla::AcsAPIs);
        bridge->setState(CommandAction::ModeWaitLine);
        QVERIFY(console->autocompleteManual());
        bridge->setState(CommandAction::ModeIdle);
        QVERIFY(!console->autocompleteManual());
    }

    // Ctrl+Space opens the list at once, also for a word under the threshold.
    void ctrlSpaceOpensTheList() {
        P::instance().setValue(P::SrcAutocompleteSource, int(QsciScintilla::AcsAll));
        // "cu" starts several names, so the list opens rather than one
        // name being written in at once.
        QTest::keyClicks(console, QStringLiteral("cu"));
        QTest::keyClick(console, Qt::Key_Space, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(console->isListActive(), 15000);
        const QStringList entries = openList();
        QVERIFY2(entries.contains(QStringLiteral("cumsumc")), qPrintable(entries.join(' ')));
        QVERIFY(!console->text().contains(QStringLiteral("cu ")));
        console->clearInputLine();
        // Without a source the key opens nothing.
        P::instance().setValue(P::SrcAutocompleteSource, 0);
        QTest::keyClicks(console, QStringLiteral("cum"));
        QTest::keyClick(console, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(!console->isListActive());
    }
};

ORVIK_QT_TEST(ConsoleCompletionTest)
#include "consolecompletion_test.moc"
