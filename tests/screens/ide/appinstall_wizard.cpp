// The application installation wizard as a person sees it, on a real X
// server: the introduction, the selection page whose "&Install" button waits
// for a file, the file chosen through the "Choose..." button, a real package
// archive installed (its library then usable in the main workspace), and a
// damaged archive's failure on the progress page.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>

#include "engine/commandaction.h"
#include "engine/orvikthread.h"
#include "engine/ovprogramoutput.h"
#include "packages/appinstallwizard.h"
// The engine's headers use the word that Qt defines as a macro.
#undef slots
#include "uidebug/ide_session.h"
#define slots Q_SLOTS
#include "screentest.h"

namespace {

// The scratch home, whose packages folder holds library folders, and the
// engine's configuration.
QString prepareEngine() {
    const QString work = screentest::prepareScratchEngine(
        QStringLiteral("lib_path = %1\nextra_lib_path = %1/home/packages/*/lib\n"
                       "PACKAGEDIR = %1/home/packages\nuser_lib = off\norvik_lib = off\n"));
    for (const char* sub : {"home/dlib", "home/packages", "zips"}) QDir().mkpath(work + "/" + sub);
    // Qt's file chooser keeps its last folder in the user's settings: this
    // run's own, not the file that parallel runs share.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work + "/config"));
    return work;
}

// A package archive written by Python's zipfile.
bool makePackage(const QString& path) {
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
        "z.writestr('package.json', '{\"name\": \"quad\", \"version\": \"2.0\", "
        "\"src\": [\"quad.src\"]}')\n"
        "z.writestr('src/quad.src', 'proc (1) = quad(x);\\n    retp(x * 4);\\nendp;\\n')\n"
        "z.close()\n");
    return QProcess::execute(QStringLiteral("python3"), {"-c", script, path}) == 0;
}

// Clicks a button of the wizard with a real mouse click.
void clickButton(QWizard& wizard, QWizard::WizardButton which) {
    QAbstractButton* button = wizard.button(which);
    screentest::click(&wizard, button->mapTo(&wizard, button->rect().center()));
}

bool waitForTitle(QWizard& wizard, const QString& title) {
    return QTest::qWaitFor(
        [&] { return wizard.currentPage() && wizard.currentPage()->title() == title; }, 20000);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString work = prepareEngine();
    screentest::expect(makePackage(work + "/zips/quad_2.0.zip"),
                       "the package archive was not made");
    screentest::writeFile(work + "/zips/damaged.zip", "PK\x03\x04 cut short");

    CommandAction* bridge = CommandAction::instance();
    OVProgramOutput console;
    bridge->setConsole(&console);
    IdeEngineOptions options{};
    options.autoload = 1;
    options.line_numbers = 1;
    bridge->initialize(options);
    {
        AppInstallWizard wizard;
        if (!screentest::showAndWait(&wizard)) return screentest::finish();
        screentest::shot(&wizard, "appinstall_intro");
        screentest::expectText(&wizard, "This wizard will help you install a ORVIK Application.");

        clickButton(wizard, QWizard::NextButton);
        screentest::expect(QTest::qWaitFor([&] { return wizard.currentId() == 1; }, 5000),
                           "Next did not lead to the selection page");
        screentest::expect(!wizard.button(QWizard::NextButton)->isEnabled(),
                           "Install is enabled before a file was chosen");
        screentest::expectText(&wizard, "File:");
        screentest::expectText(&wizard, "Choose...");
        screentest::shot(&wizard, "appinstall_select_empty");

        // Qt's own file chooser (the X server has no desktop's), filled in
        // once it shows: the click reaches the wizard some time after
        // xdotool sent it, later than any fixed delay on a loaded machine.
        QTimer chooser;
        chooser.setInterval(20);
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            chooser.stop();
            dialog->setDirectory(work + "/zips");
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(QStringLiteral("quad_2.0.zip"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        chooser.start();
        QAbstractButton* choose = nullptr;
        for (auto* b : wizard.currentPage()->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("Choose...")) choose = b;
        screentest::expect(choose != nullptr, "no Choose... button");
        if (choose) screentest::click(&wizard, choose->mapTo(&wizard, choose->rect().center()));
        screentest::expect(
            QTest::qWaitFor([&] { return wizard.button(QWizard::NextButton)->isEnabled(); }, 5000),
            "Install is not enabled after a file was chosen");
        screentest::expect(wizard.field("file").toString() == work + "/zips/quad_2.0.zip",
                           "the file field is " + wizard.field("file").toString());
        screentest::expect(wizard.button(QWizard::NextButton)->text() == "&Install",
                           "the Next button does not read &Install");
        screentest::shot(&wizard, "appinstall_select_chosen");

        clickButton(wizard, QWizard::NextButton);
        screentest::expect(waitForTitle(wizard, "Complete"), "the installation did not complete");
        screentest::expectText(&wizard, "All applications were successfully installed");
        screentest::shot(&wizard, "appinstall_done");
        screentest::expect(console.text().contains("ovpkg [info]: Building package quad..."),
                           "the console lacks the build line: " + console.text());

        // The package's procedure is found through its library at once.
        const int before = console.text().size();
        {
            EngineOutputGuard guard(false);
            runEngineCommand("library quad; print ftos(quad(5), \"%*.*lf\", 1, 0);");
        }
        const QString answer = console.text().mid(before).trimmed();
        screentest::expect(answer == "20", "the package's procedure printed " + answer);

        // Back, a damaged archive, and "&Install" again.
        clickButton(wizard, QWizard::BackButton);
        screentest::expect(QTest::qWaitFor([&] { return wizard.currentId() == 1; }, 5000),
                           "Back did not lead to the selection page");
        wizard.setField("file", work + "/zips/damaged.zip");
        clickButton(wizard, QWizard::NextButton);
        screentest::expect(waitForTitle(wizard, "Complete"), "the failed run did not complete");
        screentest::expectText(&wizard, "An error occurred while installing the application(s).");
        screentest::expect(
            console.text().contains(QStringLiteral("ovpkg [error]: Could not get open package '%1'")
                                        .arg(work + "/zips/damaged.zip")),
            "the console lacks the error line");
        screentest::shot(&wizard, "appinstall_failed");
    }
    bridge->shutdown();
    return screentest::finish();
}
