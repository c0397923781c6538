// The main window's start-up over a real engine: the banner, the start-up
// file of the home directory, the command page
// registered with its console on the bridge, the Command mode, the tool
// bars, and the settings object and key prefix in a scratch folder.
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QToolBar>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "common/idehelpers.h"
#include "engine/commandaction.h"
#include "engine/commandpage.h"
#include "engine/ovprogramoutput.h"
#include "framework/fancytabbar.h"
#include "framework/fancytabwidget.h"
#include "framework/imode.h"
#include "framework/modemanager.h"
#include "qttest.h"
#include "shell/mainwindow.h"

// The tests share one window and one engine, started in initTestCase() and stopped in
// cleanupTestCase(); Qt Test runs the slots in between in the order they are declared.
class MainWindowStartupTest : public QObject {
    Q_OBJECT

    QString dir;
    // A pointer, because the window is built after the environment is set and destroyed by
    // cleanupTestCase().
    std::unique_ptr<MainWindow> window;

    static void writeFile(const QString& path, const QByteArray& text) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

  private slots:
    void initTestCase() {
        // The process id keeps parallel runs apart; a folder left by an earlier process with the
        // same id is removed next.
        dir = orvik_qttest::scratchPath(QStringLiteral("startup.%1")).arg(getpid());
        QDir(dir).removeRecursively();
        const QString home = dir + "/home";
        QVERIFY(QDir().mkpath(home));
        QVERIFY(QDir().mkpath(dir + "/cfg"));
        writeFile(home + "/liborvik.so", "not a library\n");
        chmod(QFile::encodeName(home + "/liborvik.so").constData(), 0755);
        writeFile(home + "/startup", "print \"from startup\";\n");
        // One arg() call fills all three %1 markers, since it replaces each occurrence of the
        // lowest number.
        writeFile(dir + "/cfg/orvik.cfg", QStringLiteral("src_path = %1\ntmp_path = %1\nerr_path = "
                                                         "%1\nuser_lib = off\norvik_lib = off\n")
                                              .arg(dir)
                                              .toUtf8());
        // All of this comes before the window and the engine, which would otherwise start with the
        // caller's own folders. XDG_CONFIG_HOME also has to precede the first QSettings, which
        // takes its base folder from it.
        qputenv("ORVIK26_CFG", QFile::encodeName(dir + "/cfg"));
        qputenv("ORVIKHOME26", QFile::encodeName(home));
        qputenv("TMPDIR", QFile::encodeName(dir));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir + "/config"));
        // QSettings builds its path from these two names: the first is the folder, the second the
        // file, with .conf added.
        QCoreApplication::setOrganizationName(QStringLiteral("Tavmor Systems, Inc."));
        QCoreApplication::setApplicationName(QStringLiteral("ORVIK"));

        window = std::make_unique<MainWindow>(QStringList{"orvik"});
        window->initializeIde();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanupTestCase() {
        // The engine may still be working on something, so it is given up to 20 seconds to become
        // idle before the shutdown.
        QTRY_COMPARE_WITH_TIMEOUT(CommandAction::instance()->state(), CommandAction::ModeIdle,
                                  20000);
        CommandAction::instance()->shutdown();
        // Last, as the console the engine writes to lives in the window's command page.
        window.reset();
    }

    void bannerAndStartupFile() {
        OVProgramOutput* console = CommandAction::instance()->console();
        QVERIFY(console);
        // The startup file's output comes last and asynchronously; once it is there, the lines
        // checked below are complete.
        QTRY_VERIFY_WITH_TIMEOUT(console->text().contains("from startup\n"), 20000);
        // The date is the one the compiler gave the window's own code, which
        // an incremental build may have compiled on another day than this test.
        static const QRegularExpression banner(QStringLiteral(
            "^ORVIK 26\\.1\\.4 \\([A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}, 5614\\) 64-bit\n"));
        const QString text = console->text();
        // The day in the banner is two characters wide: a day such as 5 appears as a space and a
        // 5, which is what [ 1-3][0-9] accepts.
        const QRegularExpressionMatch shown = banner.match(text);
        QVERIFY2(shown.hasMatch(), qPrintable(text));
        // The match includes the newline, so index 0 is the line after the banner. The size check
        // guards the fixed indexes that follow.
        const QStringList lines = text.mid(shown.capturedLength()).split(QLatin1Char('\n'));
        QVERIFY(lines.size() > 4);
        QVERIFY(lines[0].contains(QString::number(QDate::currentDate().year())));
        QVERIFY(!lines[1].isEmpty());
        QCOMPARE(lines[2], QString());
        QCOMPARE(lines[3], QStringLiteral("Running startup file"));
    }

    void pagesModesAndToolBars() {
        auto* page = findRegisteredObject<CommandPage>();
        QVERIFY(page);
        QCOMPARE(CommandAction::instance()->console(), page->console());
        QCOMPARE(findRegisteredObject<MainWindow>(), window.get());
        QVERIFY(Core::ModeManager::currentMode() == Core::Id("Command"));
        QCOMPARE(window->modeStack()->tabBar()->count(), 1);
        QVERIFY(page->isVisible());
        QVERIFY(window->centralWidget()->isAncestorOf(window->modeStack()));

        QCOMPARE(window->pageToolBar()->objectName(), QStringLiteral("mainToolbar"));
        QCOMPARE(window->pageToolBar()->windowTitle(), QStringLiteral("Main Toolbar"));
        QCOMPARE(window->runToolBar()->objectName(), QStringLiteral("runToolBar"));
        QCOMPARE(window->runToolBar()->windowTitle(), QStringLiteral("Run Options"));
        QToolBar* workDir = window->workDirToolBar();
        QCOMPARE(workDir->objectName(), QStringLiteral("workDirToolBar"));
        QCOMPARE(workDir->windowTitle(), QStringLiteral("Working Directory"));
        QCOMPARE(workDir->iconSize(), QSize(24, 24));
        QCOMPARE(workDir->actions().size(), 2);
        // The combo box sits in the tool bar as a widget action, so it is looked up through the
        // action.
        QCOMPARE(workDir->widgetForAction(workDir->actions()[0]), window->workDirCombo());
        QCOMPARE(window->windowTitle(), QStringLiteral("ORVIK 26.1"));
    }

    void settingsLiveUnderTheApplicationsNames() {
        QCOMPARE(MainWindow::settingsKeyPrefix(), QStringLiteral("26/x64/"));
        {
            // createSettings() hands over ownership. Destroying the object writes the value to
            // disk, which is why the block ends before the file is opened by its path.
            std::unique_ptr<QSettings> settings(MainWindow::createSettings());
            settings->setValue(MainWindow::settingsKeyPrefix() + "Main/Geometry", 42);
        }
        QSettings file(dir + "/config/Tavmor Systems, Inc./ORVIK.conf", QSettings::NativeFormat);
        QCOMPARE(file.value("26/x64/Main/Geometry").toInt(), 42);
    }
};

ORVIK_QT_TEST(MainWindowStartupTest)
#include "mainwindow_startup_test.moc"
