/*
 * Builds a dialog and drives one installation through it, from the Install click to the closing of
 * the dialog. install() starts a download whose downloaded signal calls runInstaller() directly;
 * that puts runScript() on the global thread pool and spins a local event loop until it ends, so
 * the dialog stays responsive. The GUI thread and the pool thread share the process pointer and
 * the closing flag, both guarded by processMutex, while the script's output travels back as queued
 * calls to appendOutput(). Failures end in setBusy(false, ...), which shows the reason and unlocks
 * the fields for another try.
 */
#include "packages/condainstaller.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QStandardPaths>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFutureWatcher>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "common/idehelpers.h"
#include "downloader/filedownloader.h"
#include "engine/bridgeutils.h"
#include "packages/condautils.h"
#include "packages/packageaddresses.h"
#include "packages/textappend.h"
#include "preferences/preferencesdata.h"
#include "framework/utils/stylehelper.h"

CondaInstaller::CondaInstaller(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Install Package Manager"));
    setupUi();
    resize(StyleHelper::textScaledWindowSize(640, 480));
}

CondaInstaller::~CondaInstaller() {
    // Destroyed during a run: the script's process is killed, and its run
    // on the pool thread, which still uses the process object, has ended
    // before the object goes.
    {
        QMutexLocker lock(&processMutex);
        closing = true;
        if (process && process->state() != QProcess::NotRunning) process->kill();
    }
    // The lock is released before this wait, because runScript() takes the same mutex after the
    // start; holding it here would leave each thread waiting for the other. With no installation
    // ever started the future is a default one and the wait returns at once.
    scriptRun.waitForFinished();
    QMutexLocker lock(&processMutex);
    delete process;
}

QString CondaInstaller::outputText() const {
    return outputView->toPlainText();
}

void CondaInstaller::setupUi() {
    auto* layout = new QVBoxLayout(this);

    auto* directoryBox = new QGroupBox(QStringLiteral("Installation Directory"), this);
    auto* directoryRow = new QHBoxLayout(directoryBox);
    directoryRow->setContentsMargins(0, 0, 0, 0);
    directoryEdit = new QLineEdit(directoryBox);
    directoryRow->addWidget(directoryEdit);
    browseButton = new QPushButton(QStringLiteral("&Browse"), directoryBox);
    directoryRow->addWidget(browseButton, 0, Qt::AlignRight);
    layout->addWidget(directoryBox);

    auto* accountBox =
        new QGroupBox(QStringLiteral("Download Account Credentials (Optional)"), this);
    auto* accountForm = new QFormLayout(accountBox);
    userNameEdit = new QLineEdit(accountBox);
    passwordEdit = new QLineEdit(accountBox);
    passwordEdit->setEchoMode(QLineEdit::Password);
    accountForm->addRow(QStringLiteral("Username:"), userNameEdit);
    accountForm->addRow(QStringLiteral("Password:"), passwordEdit);
    auto* note =
        new QLabel(QStringLiteral("This is your user name and password used to download paid "
                                  "ORVIK applications. If you need help, please contact ") +
                       PackageAddresses::supportAddress(),
                   accountBox);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    accountForm->addRow(note);
    layout->addWidget(accountBox);

    outputView = new QTextEdit(this);
    outputView->setReadOnly(true);
    layout->addWidget(outputView);

    auto* buttons = new QHBoxLayout;
    advancedButton = new QPushButton(this);
    advancedButton->setCheckable(true);
    buttons->addWidget(advancedButton, 0, Qt::AlignLeft);
    buttons->addStretch();
    cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    installButton = new QPushButton(QStringLiteral("&Install"), this);
    buttons->addWidget(cancelButton, 0, Qt::AlignRight);
    buttons->addWidget(installButton, 0, Qt::AlignRight);
    layout->addLayout(buttons);

    advancedPanel = new QWidget(this);
    auto* advancedForm = new QFormLayout(advancedPanel);
    advancedForm->addRow(new QLabel(
        QStringLiteral("<div style='color: red; font-weight: bold'>Modify values at your own risk. "
                       "Doing so can prevent successful installation</div>"),
        advancedPanel));
    urlEdit = new QLineEdit(advancedPanel);
    argumentsEdit = new QLineEdit(advancedPanel);
    advancedForm->addRow(QStringLiteral("Miniconda URL:"), urlEdit);
    advancedForm->addRow(QStringLiteral("Install Arguments:"), argumentsEdit);
    layout->addWidget(advancedPanel);

    connect(advancedButton, &QPushButton::toggled, this, &CondaInstaller::toggleSettings);
    connect(cancelButton, &QPushButton::clicked, this, &CondaInstaller::cancel);
    connect(installButton, &QPushButton::clicked, this, &CondaInstaller::install);
    connect(browseButton, &QPushButton::clicked, this, &CondaInstaller::browseInstallDir);

    // toggled is emitted only on a change, and a new button is unchecked, so setChecked(false)
    // alone would leave the panel visible and the button without text. Going to true and back runs
    // toggleSettings(false), which needs the connection made above.
    advancedButton->setChecked(true);
    advancedButton->setChecked(false);
    urlEdit->setText(PackageAddresses::installerAddress() +
                     QStringLiteral("/miniconda/Miniconda3-latest-Linux-x86_64.sh"));
    // The %1 stays in the field as a placeholder that install() replaces with the chosen
    // directory; an edited text without it would no longer pass the directory to the script. -b
    // lets the script run without prompts, which this dialog has no way to answer.
    argumentsEdit->setText(QStringLiteral("-b -p \"%1\""));
    // The package manager goes into the user's own data folder, never into
    // the program's folder, which may be read-only and is shared by every
    // user; only without a data folder into the engine's home.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    directoryEdit->setText(
        nativeDirPath((data.isEmpty() ? engineHomeDirectory() : data + QStringLiteral("/orvik26")) +
                      QStringLiteral("/conda/")));
    appendOutput(
        QStringLiteral("Select 'Install' to automatically download and install the package "
                       "manager. By default, this will install to your ORVIK data folder."));
}

void CondaInstaller::toggleSettings(bool checked) {
    advancedPanel->setVisible(checked);
    advancedButton->setText((checked ? QStringLiteral("Hide") : QStringLiteral("Show")) +
                            QStringLiteral(" &Advanced"));
}

// Handling events here repaints the text even while the caller goes on working. User input is left
// out, so no click can start or cancel anything in the middle of the caller, but timers, network
// events and queued script output can still be delivered before this returns.
void CondaInstaller::appendOutput(const QString& message) {
    appendPlainParagraph(outputView, message + QLatin1Char('\n'));
    outputView->ensureCursorVisible();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CondaInstaller::setBusy(bool busy, const QString& message) {
    for (QWidget* widget :
         std::initializer_list<QWidget*>{installButton, urlEdit, argumentsEdit, directoryEdit,
                                         browseButton, userNameEdit, passwordEdit})
        widget->setEnabled(!busy);
    appendOutput(message);
}

// Keeps one progress line that is rewritten in place: the old one is found, cut out together with
// what follows it, and a new one is appended.
void CondaInstaller::showDownloadProgress(qint64 bytesReceived, qint64 bytesTotal) {
    // An unknown total gives no percentage: the last line stays.
    if (bytesTotal <= 0) return;
    outputView->moveCursor(QTextCursor::Start);
    if (outputView->find(QStringLiteral("Progress:"))) {
        QTextCursor cursor = outputView->textCursor();
        cursor.movePosition(QTextCursor::StartOfLine);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.deletePreviousChar();
        outputView->setTextCursor(cursor);
    } else {
        outputView->moveCursor(QTextCursor::End);
    }
    // Rounded to the nearest whole number: 1 of 3 bytes shows 33, 2 of 3 shows 67.
    const qint64 percent = std::llround(double(bytesReceived) / double(bytesTotal) * 100.0);
    appendOutput(QStringLiteral("Progress: %1% complete").arg(percent));
}

void CondaInstaller::install() {
    outputView->clear();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const QString dir = nativeFilePath(directoryEdit->text());
    // Checked before anything is fetched. This branch has to restore the cursor itself, since the
    // finished handler that does so otherwise is not connected yet.
    if (dir.contains(QLatin1Char(' '))) {
        QApplication::restoreOverrideCursor();
        setBusy(false,
                QStringLiteral("Installation aborted. Please select a directory that does not "
                               "contain spaces"));
        return;
    }
    setBusy(true, QStringLiteral("Downloading file %1").arg(urlEdit->text()));
    // The directory is put in now and captured by value below, so the script and the later
    // .condarc use the same path whatever the field holds by then.
    const QString args = argumentsEdit->text().arg(dir);
    downloader = new FileDownloader(QUrl(urlEdit->text(), QUrl::TolerantMode));
    // The installer goes to its file as it arrives, not through memory.
    QString base = QDir::tempPath();
    if (base.contains(QLatin1Char(' '))) base = engineHomeDirectory();
    downloader->streamToTemporaryFile(
        QDir(base).filePath(QStringLiteral("miniconda_installer_XXXXXX.sh")));
    connect(downloader, &FileDownloader::downloadProgress, this,
            &CondaInstaller::showDownloadProgress);
    connect(
        downloader, &FileDownloader::downloaded, this,
        [this, args, dir] { runInstaller(args, dir); }, Qt::DirectConnection);
    connect(
        downloader, &FileDownloader::finished, this,
        [this] {
            QApplication::restoreOverrideCursor();
            downloader = nullptr;
        },
        Qt::DirectConnection);
    downloader->get();
}

// All reads of downloader come before the first appendOutput() on each path, because the events
// handled there may let the finished handler clear the pointer.
void CondaInstaller::runInstaller(const QString& args, const QString& dir) {
    const QString script = nativeFilePath(downloader->saveToTemporaryFile());
    // Any one of three signs counts as a failed download: no file, an HTTP status of 400 or above,
    // or an error code from the downloader. A page sent with a 404 would otherwise be run as the
    // script.
    if (script.isEmpty() || downloader->httpStatusCode() >= 400 || downloader->error() != 0) {
        setBusy(false, QStringLiteral("Download failed: %1").arg(downloader->errorString()));
        return;
    }
    appendOutput(
        QStringLiteral("Download succeeded. Running installer '%1'").arg(nativeFilePath(script)));
    const QString command = QStringLiteral("sh \"%1\" %2").arg(script, args);
    appendOutput(QStringLiteral("Running command: %1").arg(command));
    scriptRun = QtConcurrent::run(QThreadPool::globalInstance(),
                                  [this, command] { return runScript(command); });
    const QPointer<CondaInstaller> alive(this);
    {
        // Every event goes on meanwhile (Cancel and the output included).
        QFutureWatcher<InstallerStatus> watcher;
        QEventLoop loop;
        connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(scriptRun);
        if (!scriptRun.isFinished()) loop.exec();
    }
    // The dialog may have been destroyed meanwhile; its destructor ended the
    // run and released the process.
    if (!alive) return;
    int exitCode = -1;
    {
        // The run has ended and runScript() has moved the process to the GUI thread, so its exit
        // code can be read and the object deleted here. A killed or crashed script gives -1, which
        // the test further down reports as a failed installation.
        QMutexLocker lock(&processMutex);
        if (process) {
            exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
            delete process;
            process = nullptr;
        }
    }
    const InstallerStatus status = scriptRun.result();
    // Tested before the exit code, which means nothing for a process that never started.
    if (status == StartFailed) {
        setBusy(false, QStringLiteral("Could not start installer"));
        return;
    }
    if (status == FinishFailed) {
        setBusy(false, QStringLiteral("Installer could not finish"));
        return;
    }
    if (exitCode != 0) {
        setBusy(false, QStringLiteral("Installation failed."));
        return;
    }
    appendOutput(QStringLiteral("Installation succeeded. Writing .condarc file"));
    PreferencesData& preferences = PreferencesData::instance();
    // Saved before .condarc is opened, so the conda home stays recorded even when that file cannot
    // be written.
    preferences.setValue(PreferencesData::OptCondaHome, dir);
    preferences.save();
    QFile condarc(QDir(dir).filePath(QStringLiteral(".condarc")));
    if (!condarc.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        setBusy(false,
                QStringLiteral("Unable to open file '%1' for writing.").arg(condarc.fileName()));
        return;
    }
    const QString text =
        QStringLiteral("channels: \n  - ") + PackageAddresses::repositoryAddress() +
        QStringLiteral("/pkgs/orvik\n\nallow_other_channels: False\n\nshow_channel_urls: True\n");
    condarc.write(text.toUtf8());
    condarc.close();
    setBusy(true, QStringLiteral("Success. Continuing to package manager..."));
    QMessageBox::information(this, PackageAddresses::messageBoxTitle(),
                             QStringLiteral("Installation succeeded"), QMessageBox::Ok);
    CondaUtils::setCredentials(userNameEdit->text(), passwordEdit->text());
    // accept() is put off to a later turn of the event loop, because this code still runs inside
    // the downloader's signal; closing waits until that call has unwound.
    QTimer::singleShot(0, this, &QDialog::accept);
}

// Runs on a pool thread and makes the QProcess there, since the object must be started and waited
// for on the thread it belongs to. Widgets are never touched from here: text goes to the dialog as
// queued calls, and the outcome as the return value.
CondaInstaller::InstallerStatus CondaInstaller::runScript(const QString& command) {
    auto* script = new QProcess;
    {
        QMutexLocker lock(&processMutex);
        delete process;
        process = script;
    }
    // The pool thread runs no event loop here; the signal comes out of the waitFor calls below,
    // and the lambda reads the pipe right there.
    connect(
        script, &QProcess::readyReadStandardOutput, script,
        [this, script] {
            const QString text = QString::fromUtf8(script->readAllStandardOutput());
            QMetaObject::invokeMethod(
                this, [this, text] { appendOutput(text); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    connect(
        script, &QProcess::readyReadStandardError, script,
        [this, script] {
            const QString text =
                QStringLiteral("STDERR: ") + QString::fromUtf8(script->readAllStandardError());
            QMetaObject::invokeMethod(
                this, [this, text] { appendOutput(text); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    // No shell reads the line; it is split at blanks, with double quotes grouping. sh "/tmp/a.sh"
    // -b -p "/opt/conda" gives the program sh and the arguments /tmp/a.sh, -b, -p and /opt/conda.
    QStringList arguments = QProcess::splitCommand(command);
    const QString program = arguments.isEmpty() ? QString() : arguments.takeFirst();
    script->start(program, arguments, QIODevice::ReadWrite);
    const bool started = script->waitForStarted(30000);
    {
        // A destructor that came before the start found nothing to kill.
        QMutexLocker lock(&processMutex);
        if (started && closing) script->kill();
    }
    const bool finished = started && script->waitForFinished(-1);
    // The process object goes back to the GUI thread, which deletes it.
    script->disconnect();
    script->moveToThread(QCoreApplication::instance()->thread());
    if (!started) return StartFailed;
    return finished ? Completed : FinishFailed;
}

// Calls itself again until a path without blanks is chosen or the chooser is cancelled. A save
// dialog is used because it also accepts a path that does not exist yet.
void CondaInstaller::browseInstallDir() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Select Directory"),
                                                      directoryEdit->text(), QString(), nullptr,
                                                      QFileDialog::ShowDirsOnly);
    if (!path.contains(QLatin1Char(' '))) {
        // The chooser's Cancel returns nothing: the field keeps its text.
        if (!path.isEmpty()) directoryEdit->setText(nativeDirPath(path));
        return;
    }
    QMessageBox::critical(this, PackageAddresses::messageBoxTitle(),
                          QStringLiteral("Please select a directory that does not contain spaces"),
                          QMessageBox::Ok);
    browseInstallDir();
}

// reject() merely closes the dialog. An installation under way still returns through
// runInstaller(), where a killed script counts as failed and nothing is recorded.
void CondaInstaller::cancel() {
    cancelButton->setEnabled(false);
    if (downloader) downloader->abort();
    {
        QMutexLocker lock(&processMutex);
        if (process && process->state() != QProcess::NotRunning) process->kill();
    }
    reject();
}
