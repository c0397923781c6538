// The main window as a person meets it: its title, its sizes, and the Exit
// keys reaching it.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QScreen>
#include <QtWidgets/QAction>

#include <memory>
#include <random>

#include "qttest.h"
#include "engine/commandaction.h"
#include "shell/mainwindow.h"

class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

  private slots:
    // The window reads and writes its geometry in the user's settings: each
    // run has settings of its own, so that no other run (a parallel test
    // function, the IDE of the person at the machine) changes its sizes.
    void initTestCase() {
        m_dir = std::make_unique<QTemporaryDir>(
            orvik_qttest::scratchPath(QStringLiteral("main-XXXXXX")));
        QVERIFY(m_dir->isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath("config")));
        qputenv("HOME", QFile::encodeName(m_dir->filePath("home")));
        QVERIFY(QDir().mkpath(m_dir->filePath("home")));
    }

    void titleAndSizes() {
        MainWindow window({"orvik"});
        QCOMPARE(window.windowTitle(), QString("ORVIK 26.1"));
        QCOMPARE(window.minimumSize(), QSize(400, 300));
        // Three quarters of the screen, rounded: the offscreen screen is
        // 800 by 600 pixels.
        const QSize screen = window.screen()->geometry().size();
        QCOMPARE(screen, QSize(800, 600));
        QCOMPARE(window.size(), QSize(600, 450));
    }

    void ctrlQClosesTheWindow() {
        MainWindow window({"orvik"});
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy exits(window.exitAction(), &QAction::triggered);
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(exits.count(), 1);
        QVERIFY(!window.isVisible());
    }

    void otherKeysLeaveItOpen() {
        MainWindow window({"orvik"});
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_Q);
        QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());
    }

    // The start-up file's run statement: paths the statement would read as
    // its own syntax are quoted, with backslashes and quotes escaped.
    void runStatementOfAPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("command");
        QTest::newRow("plain") << "/home/me/.orvik/startup"
                               << "run /home/me/.orvik/startup;";
        QTest::newRow("blank inside") << "/a b/startup"
                                      << "run /a b/startup;";
        QTest::newRow("comma") << "/a,b/startup"
                               << "run \"/a,b/startup\";";
        QTest::newRow("equals") << "/a=b/s"
                                << "run \"/a=b/s\";";
        QTest::newRow("semicolon") << "/a;b/s"
                                   << "run \"/a;b/s\";";
        QTest::newRow("quote") << "/a\"b/s"
                               << "run \"/a\\\"b/s\";";
        QTest::newRow("backslash in quoted") << "/a\\b,c"
                                             << "run \"/a\\\\b,c\";";
        QTest::newRow("line break") << "/a\nb"
                                    << "run \"/a\nb\";";
        QTest::newRow("leading blank") << " /a"
                                       << "run \" /a\";";
        QTest::newRow("trailing blank") << "/a "
                                        << "run \"/a \";";
        // The console would read a name between single quotes without them.
        QTest::newRow("single quotes around") << "'a'"
                                              << "run \"'a'\";";
        QTest::newRow("apostrophe inside") << "/bob's.ov"
                                           << "run /bob's.ov;";
    }
    void runStatementOfAPath() {
        QFETCH(QString, path);
        QFETCH(QString, command);
        QCOMPARE(MainWindow::runCommandForPath(path), command);
    }

    // A command the window writes for a file (a run list entry, Ctrl+R, a
    // debug run's echo) reads back as that file when typed at the console:
    // one statement, and its name what the console's edit and debug
    // commands take. Seeded paths of the characters that quoting is about.
    void fileCommandsReadBack() {
        const QString alphabet = QString::fromUtf8("a/.,=;\"' \\\u00e4([])\n");
        std::mt19937 random(176);
        int cases = 0;
        for (int i = 0; i < 3000; ++i) {
            QString path;
            const int length = 1 + int(random() % 10);
            for (int c = 0; c < length; ++c) path += alphabet.at(int(random() % alphabet.size()));
            for (const QString& verb : {QStringLiteral("run"), QStringLiteral("debug")}) {
                const QString command = MainWindow::fileCommandText(verb, path);
                const QStringList parts = CommandAction::commandParts(command);
                QVERIFY2(
                    parts.size() == 1 && parts.first().startsWith(verb + ' '),
                    qPrintable(QStringLiteral("%1 splits into %2").arg(command).arg(parts.size())));
                const QString name =
                    CommandAction::prefixFileName(parts.first().mid(verb.size() + 1));
                QVERIFY2(name == path, qPrintable(QStringLiteral("[%1] reads back as [%2] from %3")
                                                      .arg(path, name, command)));
                ++cases;
            }
        }
        QCOMPARE(cases, 6000);
    }
};

ORVIK_QT_TEST(MainWindowTest)
#include "mainwindow_test.moc"
