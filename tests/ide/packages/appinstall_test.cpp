// The application installation wizard on a real engine: its pages and their
// texts, the file field set through the file chooser, two archives made by
// Python's zipfile installed in the order chosen, the core's messages in the
// status line and the console, the package's library usable in the main
// workspace afterwards, a damaged archive's failure, and the installed
// packages listed without conda.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QAction>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWizard>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/commandaction.h"
#include "engine/orvikthread.h"
#include "engine/ovprogramoutput.h"
#include "packages/appinstallwizard.h"
#include "packages/condainstaller.h"
#include "packages/installedpackagesview.h"
#include "packages/packagemaindialog.h"
#include "preferences/preferencesdata.h"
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

// A zip archive written by Python's zipfile: each pair is an entry name and
// its text.
void makeZip(const QString& path, const QList<QPair<QString, QString>>& entries) {
    QString script = QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n");
    for (const auto& [name, text] : entries)
        script += QStringLiteral("z.writestr(%1, %2)\n")
                      .arg(QString::fromLatin1(QByteArray("'" + name.toUtf8() + "'")),
                           QString::fromLatin1(QByteArray("'''" + text.toUtf8() + "'''")));
    script += QStringLiteral("z.close()\n");
    QCOMPARE(QProcess::execute(QStringLiteral("python3"), {"-c", script, path}), 0);
}

QString packageJson(const QString& name, const QString& source) {
    return QStringLiteral("{\"name\": \"%1\", \"version\": \"1.0\", \"src\": [\"%2\"]}")
        .arg(name, source);
}

// Chooses the files in the next file chooser, which Qt's own dialog shows.
void chooseNextFiles(const QString& directory, const QStringList& names) {
    QTimer::singleShot(20, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return chooseNextFiles(directory, names);
        dialog->setDirectory(directory);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        QStringList quoted;
        for (const QString& name : names) quoted << '"' + name + '"';
        edit->setText(quoted.join(' '));
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

} // namespace

class AppInstallTest : public QObject {
    Q_OBJECT

    CommandAction* bridge = nullptr;
    OVProgramOutput* console = nullptr;
    QString dir;

    // Prints the engine's answer to an expression in the console and returns
    // the console's new text.
    QString evaluate(const QString& code) {
        const int before = console->text().size();
        {
            EngineOutputGuard guard(false);
            runEngineCommand(code);
        }
        return console->text().mid(before);
    }

    QString statusLine(AppInstallWizard& wizard) { return wizard.field("status").toString(); }

  private slots:
    void initTestCase() {
        dir = orvik_qttest::scratchPath(QStringLiteral("appinstall.%1")).arg(getpid());
        QDir(dir).removeRecursively();
        for (const char* sub : {"home/dlib", "home/packages", "cfg", "lib", "zips"})
            QVERIFY(QDir().mkpath(dir + "/" + sub));
        writeFile(dir + "/home/liborvik.so", "not a library\n");
        chmod(QFile::encodeName(dir + "/home/liborvik.so").constData(), 0755);
        // The installed packages' index folders are library folders.
        writeFile(dir + "/cfg/orvik.cfg",
                  QStringLiteral(
                      "src_path = %1\ntmp_path = %1\nerr_path = %1\nlib_path = %1/lib\n"
                      "extra_lib_path = %1/home/packages/*/lib\nPACKAGEDIR = %1/home/packages\n"
                      "user_lib = off\norvik_lib = off\n")
                      .arg(dir)
                      .toUtf8());
        qputenv("ORVIK26_CFG", QFile::encodeName(dir + "/cfg"));
        qputenv("ORVIKHOME26", QFile::encodeName(dir + "/home"));
        qputenv("TMPDIR", QFile::encodeName(dir));
        // Qt's file chooser keeps its last folder in the user's settings:
        // this run's own, not the file that parallel runs share.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir + "/config"));
        bridge = CommandAction::instance();
        console = new OVProgramOutput;
        bridge->setConsole(console);
        // Procedures load from the active libraries, as the IDE's
        // preferences have it by default.
        IdeEngineOptions options{};
        options.autoload = 1;
        options.line_numbers = 1;
        QCOMPARE(bridge->initialize(options), 0);

        makeZip(dir + "/zips/tripler.zip",
                {{"package.json", packageJson("tripler", "tripler.src")},
                 {"src/tripler.src", "proc (1) = triple(x);\n    retp(x * 3);\nendp;\n"}});
        makeZip(dir + "/zips/adder.zip",
                {{"adder/package.json", packageJson("adder", "adder.src")},
                 {"adder/src/adder.src", "proc (1) = addten(x);\n    retp(x + 10);\nendp;\n"}});
        writeFile(dir + "/zips/broken.zip", "PK\x03\x04 cut short");
    }

    void cleanupTestCase() {
        if (!bridge) return;
        bridge->shutdown();
        delete console;
    }

    void pagesAndTheirTexts() {
        AppInstallWizard wizard;
        QCOMPARE(wizard.windowTitle(), QStringLiteral("ORVIK Application Installation"));
        QCOMPARE(wizard.pageIds(), (QList<int>{0, 1, 2}));
        QCOMPARE(wizard.page(0)->title(), QStringLiteral("Introduction"));
        QCOMPARE(wizard.page(1)->title(), QStringLiteral("Installation"));
        QCOMPARE(
            wizard.page(1)->subTitle(),
            QStringLiteral("Please select the application ZIP file(s) (e.g. app_dvrqa_2.0.zip)."));
        QCOMPARE(wizard.page(2)->title(), QStringLiteral("Installing..."));
        QCOMPARE(wizard.page(1)->buttonText(QWizard::NextButton), QStringLiteral("&Install"));
        wizard.show();
        QVERIFY(wizard.button(QWizard::NextButton)->isEnabled());
        wizard.next();
        QCOMPARE(wizard.currentId(), 1);
        // Nothing chosen: no installation can start, and entering the
        // selection page installed nothing.
        QVERIFY(!wizard.button(QWizard::NextButton)->isEnabled());
        QCOMPARE(statusLine(wizard), QString());
        QVERIFY(
            QDir(dir + "/home/packages").entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
        // The file field is filled by Choose... only: a click does not give
        // it the keyboard, and it says so while empty.
        QLineEdit* field = nullptr;
        for (QLineEdit* edit : wizard.page(1)->findChildren<QLineEdit*>())
            if (edit->isVisible()) field = edit;
        QVERIFY(field);
        QVERIFY(field->isReadOnly());
        QVERIFY2(field->placeholderText().contains(QStringLiteral("Choose...")),
                 qPrintable(field->placeholderText()));
        wizard.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&wizard));
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(QApplication::focusWidget() != field);
    }

    void installsTheChosenArchivesInOrder() {
        AppInstallWizard wizard;
        wizard.show();
        wizard.next();
        chooseNextFiles(dir + "/zips", {"tripler.zip", "adder.zip"});
        QVERIFY(QMetaObject::invokeMethod(&wizard, "selectApplicationZip"));
        QCOMPARE(wizard.field("file").toString(),
                 dir + "/zips/tripler.zip;" + dir + "/zips/adder.zip");
        QVERIFY(wizard.button(QWizard::NextButton)->isEnabled());

        const int before = console->text().size();
        wizard.next();
        QCOMPARE(wizard.currentId(), 2);
        QCOMPARE(statusLine(wizard),
                 QStringLiteral("All applications were successfully installed"));
        QCOMPARE(wizard.currentPage()->title(), QStringLiteral("Complete"));
        const QString lines = console->text().mid(before);
        const int first =
            lines.indexOf(QStringLiteral("ovpkg [info]: Building package tripler..."));
        const int second = lines.indexOf(QStringLiteral("ovpkg [info]: Building package adder..."));
        QVERIFY2(first >= 0 && second > first, qPrintable(lines));
        QVERIFY2(!lines.contains(QStringLiteral("ovpkg [error]: ")), qPrintable(lines));

        // The libraries are usable at once in the main workspace.
        QCOMPARE(evaluate(QStringLiteral("library tripler, adder; print ftos(triple(2) + "
                                         "addten(1), \"%*.*lf\", 1, 0);"))
                     .trimmed(),
                 QStringLiteral("17"));
    }

    // A damaged archive fails the run whatever else succeeds; the error is
    // in the console and the libraries are refreshed all the same.
    void aDamagedArchiveFailsTheInstallation() {
        AppInstallWizard wizard;
        wizard.show();
        wizard.next();
        wizard.setField("file", dir + "/zips/broken.zip;;" + dir + "/zips/tripler.zip");
        const int before = console->text().size();
        wizard.next();
        QCOMPARE(statusLine(wizard),
                 QStringLiteral("An error occurred while installing the application(s)."));
        QCOMPARE(wizard.currentPage()->title(), QStringLiteral("Complete"));
        const QString lines = console->text().mid(before);
        QVERIFY2(lines.contains(QStringLiteral("ovpkg [error]: Could not get open package '%1'\n")
                                    .arg(dir + "/zips/broken.zip")),
                 qPrintable(lines));

        // Back and again with a good archive alone: a clean run.
        wizard.back();
        wizard.setField("file", dir + "/zips/adder.zip");
        wizard.next();
        QCOMPARE(statusLine(wizard),
                 QStringLiteral("All applications were successfully installed"));
    }

    // Without conda the Installed Packages list shows the application
    // packages installed here; cancelling the conda installer that it
    // offers leaves the list open.
    void packageListWithoutConda() {
        {
            AppInstallWizard wizard;
            wizard.show();
            wizard.next();
            wizard.setField("file", dir + "/zips/tripler.zip;" + dir + "/zips/adder.zip");
            wizard.next();
            QCOMPARE(statusLine(wizard),
                     QStringLiteral("All applications were successfully installed"));
        }
        PreferencesData::instance().setValue(PreferencesData::OptCondaHome, dir + "/no-conda");
        int offered = 0;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&offered] {
            auto* installer = qobject_cast<CondaInstaller*>(QApplication::activeModalWidget());
            if (!installer || !installer->isVisible()) return;
            ++offered;
            for (QPushButton* button : installer->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("&Cancel")) button->click();
        });
        answer.start(10);
        PackageMainDialog dialog;
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        dialog.show();
        QTRY_COMPARE(offered, 1);
        QCoreApplication::processEvents();
        QVERIFY(dialog.isVisible());
        QCOMPARE(rejected.count(), 0);
        auto* view = dialog.findChild<InstalledPackagesView*>();
        QVERIFY(view);
        QStringList rows;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            rows << view->model()->index(row, 0).data().toString() + " " +
                        view->model()->index(row, 1).data().toString() + " " +
                        view->model()->index(row, 2).data().toString();
        QCOMPARE(rows, (QStringList{"adder 1.0-0 1.0-0", "tripler 1.0-0 1.0-0"}));
        // Removing and updating are conda's: a chosen row enables neither.
        view->selectRow(0);
        for (QAction* action : dialog.findChildren<QAction*>())
            if (action->text() == "&Remove Package" || action->text() == "&Update Package")
                QVERIFY(!action->isEnabled());
        dialog.reject();
    }
};

ORVIK_QT_TEST(AppInstallTest)
#include "appinstall_test.moc"
