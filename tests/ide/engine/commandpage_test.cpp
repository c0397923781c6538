// The command page with real key events: commands typed into the console
// run on the engine and their output appears; keys typed ahead while a
// program runs, a key and a line answered by typing; the key codes of the
// console; the console's own keys and its context menu; the page's settings
// in an INI file.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "common/idehelpers.h"
#include "engine/commandaction.h"
#include "engine/commandmode.h"
#include "engine/commandpage.h"
#include "engine/ovprogramoutput.h"
#include "qttest.h"
#include "scratch_engine.h"

class CommandPageTest : public QObject {
    Q_OBJECT

    CommandAction* bridge = nullptr;
    CommandPage* page = nullptr;
    OVProgramOutput* console = nullptr;
    QString dir;

    // Runs the action once the bridge waits in the mode: the wait runs its
    // own event loop, in which the typed keys arrive.
    void whenWaiting(int mode, std::function<void()> action) {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer, mode, action] {
            if (bridge->state() != mode) return;
            timer->stop();
            timer->deleteLater();
            action();
        });
        timer->start(10);
    }

    // The console remembers its caret after each edit through a queued
    // call: the events are let through as the running IDE would.
    void type(const QString& text) {
        QTest::keyClicks(console, text);
        QCoreApplication::processEvents();
    }

    void typeCommand(const QString& text) {
        type(text);
        QTest::keyClick(console, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(bridge->state(), CommandAction::ModeIdle, 20000);
    }

  private slots:
    void initTestCase() {
        dir = orvik_qttest::scratchPath(QStringLiteral("page.%1")).arg(getpid());
        QVERIFY(engine_test::prepareScratchEngine(dir));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir + "/settings");
        QCoreApplication::setOrganizationName(QStringLiteral("OrvikTest"));
        QCoreApplication::setApplicationName(QStringLiteral("orvik"));
        bridge = CommandAction::instance();
        page = new CommandPage;
        console = page->console();
        bridge->setConsole(console);
        QCOMPARE(bridge->initialize(), 0);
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

    void typedCommandRunsAndPrints() {
        typeCommand(QStringLiteral("print \"typed\";"));
        QVERIFY(console->text().contains(QStringLiteral("print \"typed\";\ntyped\n")));
        QCOMPARE(bridge->history().last(), QStringLiteral("print \"typed\";"));
        // Shift+Enter continues the command on a new line.
        type(QStringLiteral("x = 6;"));
        QTest::keyClick(console, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(bridge->state(), CommandAction::ModeIdle);
        typeCommand(QStringLiteral("print ftos(x * 7, \"%*.*lf\", 1, 0);"));
        QVERIFY(console->text().contains(QStringLiteral("x = 6;\nprint ftos(x * 7, \"%*.*lf\", "
                                                        "1, 0);\n42\n")));
    }

    // A program waiting for a key takes the key typed.
    void keyAnsweredByTyping() {
        whenWaiting(CommandAction::ModeWaitKey, [this] {
            // Shift alone answers nothing; Shift+A answers 65.
            QTest::keyClick(console, Qt::Key_Shift, Qt::ShiftModifier);
            QCOMPARE(bridge->inputReply(), QString());
            QTest::keyClick(console, Qt::Key_A, Qt::ShiftModifier);
        });
        typeCommand(QStringLiteral("k = keyw; ") +
                    QStringLiteral("print ftos(k, \"%*.*lf\", 1, 0);"));
        QVERIFY(console->text().contains(QStringLiteral("\n65\n")));
    }

    void keysWhileRunning() {
        bridge->setState(CommandAction::ModeRunning);
        for (auto [key, mods] : std::initializer_list<std::pair<int, Qt::KeyboardModifiers>>{
                 {Qt::Key_A, Qt::NoModifier},
                 {Qt::Key_B, Qt::NoModifier},
                 {Qt::Key_Return, Qt::NoModifier},
                 {Qt::Key_Shift, Qt::ShiftModifier},
                 {Qt::Key_Home, Qt::ControlModifier},
                 {Qt::Key_F2, Qt::ShiftModifier},
                 {Qt::Key_F1, Qt::AltModifier},
                 {Qt::Key_Return, Qt::ControlModifier},
                 {Qt::Key_F12, Qt::NoModifier}})
            QTest::keyClick(console, Qt::Key(key), mods);
        bridge->setState(CommandAction::ModeIdle);
        const QString keys = bridge->typeAheadKeys();
        QVector<int> codes;
        for (QChar c : keys) codes << c.unicode();
        QCOMPARE(codes, (QVector<int>{97, 98, 13, 1119, 1085, 1104, 10}));
        // The keys answer a program's key requests in order.
        typeCommand(QStringLiteral("for i(1, 8, 1); print ftos(key, \"%*.*lf\", 1, 0); endfor;"));
        QVERIFY(
            console->text().contains(QStringLiteral("\n97\n98\n13\n1119\n1085\n1104\n10\n0\n")));
    }

    // A line answered by typing: the reply is the text up to the caret.
    void lineAnsweredByTyping() {
        whenWaiting(CommandAction::ModeWaitLine, [this] {
            type(QStringLiteral("ok"));
            QTest::keyClick(console, Qt::Key_Backspace);
            QTest::keyClick(console, Qt::Key_Backspace);
            QTest::keyClick(console, Qt::Key_Backspace); // at the input start: nothing
            QTest::keyClick(console, Qt::Key_Left);      // stays in the input region
            type(QStringLiteral("yes"));
            QTest::keyClick(console, Qt::Key_Return);
        });
        typeCommand(QStringLiteral("print \"answer:\";; s = cons; print \"<\" $+ s $+ \">\";"));
        QVERIFY2(console->text().contains(QStringLiteral("answer:yes\n<yes>\n")),
                 qPrintable(console->text()));
    }

    void keyCodes_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("code");
        const int none = 0, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                  alt = Qt::AltModifier;
        const struct {
            const char* name;
            int key, mods, code;
        } rows[] = {
            {"a", Qt::Key_A, none, 97},
            {"Shift+A", Qt::Key_A, shift, 65},
            {"Ctrl+A", Qt::Key_A, ctrl, 1},
            {"Ctrl+Z", Qt::Key_Z, ctrl, 26},
            {"Alt+A", Qt::Key_A, alt, 1030},
            {"Alt+M", Qt::Key_M, alt, 1050},
            {"Alt+Z", Qt::Key_Z, alt, 1044},
            {"Ctrl+Shift+A counts as none", Qt::Key_A, ctrl | shift, 97},
            {"Alt+1", Qt::Key_1, alt, 1120},
            {"Alt+9", Qt::Key_9, alt, 1128},
            {"Alt+0", Qt::Key_0, alt, 1129},
            {"5", Qt::Key_5, none, 53},
            {"-", Qt::Key_Minus, none, 45},
            {"Ctrl+-", Qt::Key_Minus, ctrl, 31},
            {"Alt+-", Qt::Key_Minus, alt, 1130},
            {"Alt+=", Qt::Key_Equal, alt, 1131},
            {"Ctrl+=", Qt::Key_Equal, ctrl, 61},
            {"Ctrl+[", Qt::Key_BracketLeft, ctrl, 27},
            {"Ctrl+\\", Qt::Key_Backslash, ctrl, 28},
            {"Alt+]", Qt::Key_BracketRight, alt, 93},
            {"Alt+.", Qt::Key_Period, alt, 46},
            {"Escape", Qt::Key_Escape, none, 27},
            {"Backtab", Qt::Key_Backtab, shift, 1015},
            {"Enter", Qt::Key_Enter, none, 13},
            {"Ctrl+Return", Qt::Key_Return, ctrl, 10},
            {"Print", Qt::Key_Print, none, 9},
            {"Ctrl+Print", Qt::Key_Print, ctrl, 1114},
            {"Home", Qt::Key_Home, none, 1071},
            {"Ctrl+Home", Qt::Key_Home, ctrl, 1119},
            {"Ctrl+End", Qt::Key_End, ctrl, 1117},
            {"Ctrl+Left", Qt::Key_Left, ctrl, 1115},
            {"Up", Qt::Key_Up, ctrl, 1072},
            {"Ctrl+Right", Qt::Key_Right, ctrl, 1116},
            {"Down", Qt::Key_Down, none, 1080},
            {"Ctrl+PageUp", Qt::Key_PageUp, ctrl, 1132},
            {"PageDown", Qt::Key_PageDown, none, 1081},
            {"Delete", Qt::Key_Delete, none, 1083},
            {"F1", Qt::Key_F1, none, 1059},
            {"F10", Qt::Key_F10, none, 1068},
            {"Shift+F2", Qt::Key_F2, shift, 1085},
            {"Ctrl+F10", Qt::Key_F10, ctrl, 1103},
            {"Alt+F1", Qt::Key_F1, alt, 1104},
            {"Alt+F10", Qt::Key_F10, alt, 1113},
            {"Alt+Home", Qt::Key_Home, alt, Qt::Key_Home},
            {"F11", Qt::Key_F11, none, Qt::Key_F11},
        };
        for (const auto& r : rows) QTest::newRow(r.name) << r.key << r.mods << r.code;
    }

    void keyCodes() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, code);
        QCOMPARE(CommandPage::translateKey(key, modifiers), code);
    }

    // The idle console's own keys around the input region.
    void consoleKeys() {
        console->reset();
        console->append(QStringLiteral("earlier output\n"));
        console->addPromptMarker(-1);
        const int inputLine = console->inputStartLine();
        type(QStringLiteral("abc"));
        // Left and Backspace at the input start stay there.
        QTest::keyClick(console, Qt::Key_Home);
        QTest::keyClick(console, Qt::Key_Left);
        QTest::keyClick(console, Qt::Key_Backspace);
        int line = 0, index = 0;
        console->getCursorPosition(&line, &index);
        QCOMPARE(line, inputLine);
        QCOMPARE(index, 0);
        QCOMPARE(console->text(inputLine), QStringLiteral("abc"));
        // Typing with the caret in earlier output goes into the input, at
        // the last caret remembered there (Left at the input start).
        console->QsciScintilla::setCursorPosition(0, 3);
        type(QStringLiteral("d"));
        QCOMPARE(console->text(0), QStringLiteral("earlier output\n"));
        QCOMPARE(console->text(inputLine), QStringLiteral("dabc"));
        console->getCursorPosition(&line, &index);
        QCOMPARE(line, inputLine);
        QCOMPARE(index, 1);
        // Ctrl+C on earlier output copies it; another key drops the
        // selection and acts in the input region, where the last edit
        // left the caret.
        console->setSelection(0, 0, 0, 7);
        QTest::keyClick(console, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("earlier"));
        console->setSelection(0, 0, 0, 7);
        type(QStringLiteral("e"));
        QCOMPARE(console->text(0), QStringLiteral("earlier output\n"));
        QCOMPARE(console->text(inputLine), QStringLiteral("deabc"));
        // Escape with a call tip only closes it; then Escape clears the input.
        console->SendScintilla(QsciScintilla::SCI_CALLTIPSHOW, 0UL, "tip");
        QTest::keyClick(console, Qt::Key_Escape);
        QCOMPARE(console->text(inputLine), QStringLiteral("deabc"));
        QTest::keyClick(console, Qt::Key_Escape);
        QCOMPARE(console->text(inputLine), QString());
        console->getCursorPosition(&line, &index);
        QCOMPARE(line, inputLine);
        QCOMPARE(index, 0);
    }

    // The console's context menu: the editing entries, then running and
    // help on the selection with their keys; Run Selected Text runs the
    // selected text as a command.
    void consoleContextMenu() {
        console->reset();
        console->append(QStringLiteral("print \"from the menu\";\n"));
        console->addPromptMarker(-1);
        const auto entries = [this] {
            QStringList texts;
            for (QAction* action : page->consoleMenu()->actions())
                texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            return texts;
        };
        const auto entry = [this](const QString& prefix) -> QAction* {
            for (QAction* action : page->consoleMenu()->actions())
                if (action->text().startsWith(prefix)) return action;
            return nullptr;
        };
        QMetaObject::invokeMethod(page, "showPGMContextMenu", Q_ARG(QPoint, QPoint(5, 5)));
        const QString ctrlF1 =
            QKeySequence(QStringLiteral("Ctrl+F1")).toString(QKeySequence::NativeText);
        const QStringList texts = entries();
        QCOMPARE(texts.mid(texts.size() - 5),
                 (QStringList{"-", "&Run Selected Text\tF4", "&Help on Selected Text\tF1",
                              "&Inline help on Selected Text\tShift+F1",
                              "&Open function definition\t" + ctrlF1}));
        QVERIFY(!entry("&Run Selected Text")->isEnabled());
        page->consoleMenu()->hide();

        console->setSelection(0, 0, 0, 22);
        QMetaObject::invokeMethod(page, "showPGMContextMenu", Q_ARG(QPoint, QPoint(5, 5)));
        QAction* run = entry("&Run Selected Text");
        QVERIFY(run && run->isEnabled());
        page->consoleMenu()->hide();
        run->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(bridge->state(), CommandAction::ModeIdle, 20000);
        QVERIFY2(console->text().contains(QStringLiteral("\nfrom the menu\n")),
                 qPrintable(console->text()));
    }

    void commandMode() {
        {
            CommandMode none;
            QVERIFY(!none.widget());
        }
        registerObject(page);
        CommandMode mode;
        QCOMPARE(mode.objectName(), QStringLiteral("CommandMode"));
        QCOMPARE(mode.displayName(), QStringLiteral("Command"));
        QCOMPARE(mode.priority(), 100);
        QCOMPARE(mode.id(), Core::Id("Command"));
        QCOMPARE(mode.context(), Core::Context(Core::Id("Core.CommandMode")));
        QCOMPARE(mode.widget(), static_cast<QWidget*>(page));
        QCOMPARE(page->windowTitle(), QStringLiteral("Command Window"));
        QCOMPARE(page->objectName(), QStringLiteral("commandwindow"));
    }

    // The main area's state goes to the INI file and is read back by a new page.
    void settingsThroughAnIniFile() {
        auto* dock = page->mainArea()->findChild<QDockWidget*>(QStringLiteral("pgmDock"));
        QVERIFY(dock);
        page->mainArea()->addDockWidget(Qt::BottomDockWidgetArea, dock);
        QVERIFY(QMetaObject::invokeMethod(page, "writeCustomSettings"));
        const QString file = QSettings().fileName();
        QVERIFY2(file.startsWith(dir), qPrintable(file));
        QVERIFY(QSettings(file, QSettings::IniFormat)
                    .value(QStringLiteral("26/x64/commandwindow/PgmState"))
                    .toByteArray()
                    .size() > 0);
        CommandPage second;
        auto* secondDock = second.mainArea()->findChild<QDockWidget*>(QStringLiteral("pgmDock"));
        QCOMPARE(second.mainArea()->dockWidgetArea(secondDock), Qt::BottomDockWidgetArea);

        // After a settings reset nothing is written.
        QFile::remove(file);
        bridge->settingsReset = true;
        QVERIFY(QMetaObject::invokeMethod(page, "writeCustomSettings"));
        bridge->settingsReset = false;
        QVERIFY(!QFile::exists(file));
    }
};

ORVIK_QT_TEST(CommandPageTest)
#include "commandpage_test.moc"
