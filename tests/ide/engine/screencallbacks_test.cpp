// The screen commands of programs run in the IDE's console through the real
// bridge: cls clears the console keeping a pending overwrite code, and the
// cursor-shape and console-window commands answer 0 without a screen of
// their own.
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "engine/screencallbacks.h"
#include "qttest.h"
#include "scratch_engine.h"

class ScreenCallbacksTest : public QObject {
    Q_OBJECT

    CommandAction* bridge = nullptr;
    OVProgramOutput* console = nullptr;
    QString dir;

    void run(const QString& command) {
        bridge->executeCommand(command, false, false);
        QTRY_VERIFY_WITH_TIMEOUT(bridge->state() == CommandAction::ModeIdle, 20000);
    }

  private slots:
    void initTestCase() {
        dir = orvik_qttest::scratchPath(QStringLiteral("screen.%1")).arg(getpid());
        QVERIFY(engine_test::prepareScratchEngine(dir));
        bridge = CommandAction::instance();
        console = new OVProgramOutput;
        console->resize(800, 600);
        bridge->setConsole(console);
        QCOMPARE(bridge->initialize(), 0);
        console->addPromptMarker(-1);
    }

    void cleanupTestCase() {
        bridge->shutdown();
        delete console;
    }

    // Output still pending when cls runs is dropped, except its overwrite
    // code: what follows is written over the cleared console in overwrite
    // mode, so the "Q" written at row 1, column 1 replaces the "x".
    void clsInARunningProgram() {
        run(QStringLiteral("print \"earlier\";"));
        QVERIFY(console->text().contains(QStringLiteral("earlier")));
        const QString after =
            QStringLiteral("cls; print \"xyz\";; print \"\x1b[1;1H\";; print \"Q\";;");
        run(QStringLiteral("print \"abc\x1b[Odef\";; ") + after);
        QVERIFY2(console->text().startsWith(QStringLiteral("Qyz")), qPrintable(console->text()));
        QVERIFY(!console->text().contains(QStringLiteral("earlier")));
        // Without a mode code pending, the console inserts.
        run(QStringLiteral("print \"plain\";; ") + after);
        QVERIFY2(console->text().startsWith(QStringLiteral("Qxyz")), qPrintable(console->text()));
        QVERIFY(!console->text().contains(QStringLiteral("plain")));
    }

    // csrtype and doswinopen give 0; doswincloseall does nothing.
    void cursorAndWindowCommands() {
        run(QStringLiteral("print ftos(csrtype(1) + 10, \"%*.*lf\", 1, 0); "
                           "print ftos(doswinopen(\"w\", 3) + 20, \"%*.*lf\", 1, 0); "
                           "doswincloseall; print \"done\";"));
        QVERIFY2(console->text().contains(QStringLiteral("10\n20\ndone")),
                 qPrintable(console->text()));
        QCOMPARE(gui_setCursorType(2), 0);
        QCOMPARE(gui_dosWinOpen(), 0);
        // No engine thread is active here: cls from the GUI thread is a no-op.
        gui_clearScreen();
    }
};

ORVIK_QT_TEST(ScreenCallbacksTest)
#include "screencallbacks_test.moc"
