// The conda runners: every conda process is made, waited for and destroyed
// on a thread of the global pool, while the GUI thread keeps processing
// events (all but user input) or runs the modal output dialog.
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QFutureWatcher>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QThreadPool>

#include <atomic>
#include <memory>

#include "common/idehelpers.h"
#include "engine/bridgeutils.h"
#include "packages/condautils.h"
#include "packages/enhancederrordialog.h"
#include "packages/packageoutputdialog.h"
#include "preferences/preferencesdata.h"

namespace CondaUtils {

namespace {

constexpr int startLimit = 30000;
std::atomic<int> finishLimit{600000};

struct ProcessResult {
    QByteArray standardOutput;
    QByteArray standardError;
    int exitCode = 0;
    bool timedOut = false;
};

// Waits for a pool task while the calling thread goes on with every event
// but user input.
template <typename T> T waitForTask(const QFuture<T>& future) {
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return future.result();
}

void setUpProcess(QProcess& process, const QProcessEnvironment& environment) {
    process.setWorkingDirectory(engineHomeDirectory());
    process.setProcessEnvironment(environment);
}

// Starts the whole command line: split at blanks, double quotes grouping.
void startProcess(QProcess& process, const QString& line) {
    QStringList arguments = QProcess::splitCommand(line);
    const QString program = arguments.isEmpty() ? QString() : arguments.takeFirst();
    process.start(program, arguments, QIODevice::ReadWrite);
}

// Waits for the start and the end of a run. A run that never started or
// passed the time limit is killed and never reads as a success.
void awaitProcess(QProcess& process, bool* started, bool* timedOut) {
    *started = process.waitForStarted(startLimit);
    *timedOut = false;
    if (*started && !process.waitForFinished(finishLimit.load())) *timedOut = true;
    if (!*started || *timedOut) qInfo("conda could not start or did not finish in time");
    if (*timedOut) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// What a run that never started leaves on its error stream: no program at
// the derived path reads as conda not being installed, which the failure
// report names with the way to install it; any other start failure keeps
// the reason the system gave. The path itself stays out of the text that is
// classified (a folder name could read as another kind of failure); the
// report's command line shows it.
QString notStartedText(const QProcess& process) {
    if (!QFileInfo(process.program()).isFile())
        return QStringLiteral("conda not found: no conda program in the conda folder\n");
    return QStringLiteral("conda could not be started: %1\n").arg(process.errorString());
}

int exitCodeOf(const QProcess& process, bool started, bool timedOut) {
    if (!started || timedOut) return -1;
    if (process.exitStatus() == QProcess::CrashExit)
        return process.exitCode() != 0 ? process.exitCode() : -1;
    return process.exitCode();
}

void logText(const char* prefix, const QString& text) {
    qInfo().nospace() << prefix << maskPasswords(text);
}

void logBytes(const char* prefix, const QByteArray& bytes) {
    qInfo().nospace() << prefix << maskPasswords(QString::fromUtf8(bytes)).toUtf8();
}

void logDocument(const char* prefix, const QJsonDocument& document) {
    QString text;
    QDebug(&text) << document;
    qInfo().nospace().noquote() << prefix << maskPasswords(text);
}

// answerError: the run's answer reported an error (or was no answer at
// all), which makes it a failure whatever its exit code says.
void reportFailure(int exitCode, bool timedOut, bool answerError, const QString& out,
                   const QString& err, const QString& line, QWidget* parent) {
    // Without a conda program nothing ran and nothing said why: the report
    // names the cause, so that it tells how to install conda rather than
    // advising on caches and connections.
    QString errors = err;
    if (!timedOut && !QFileInfo(condaExecutable()).isExecutable())
        errors += QStringLiteral("\nconda not found: no program %1").arg(condaExecutable());
    const EnhancedErrorDialog::ErrorInfo info =
        timedOut      ? EnhancedErrorDialog::analyzeTimeout(exitCode, out, errors, line)
        : answerError ? EnhancedErrorDialog::analyzeReportedError(exitCode, out, errors, line)
                      : EnhancedErrorDialog::analyzeError(exitCode, out, errors, line);
    EnhancedErrorDialog::showError(info, condaExecutable(), parent);
}

} // namespace

int runTimeLimit() {
    return finishLimit.load();
}

void setRunTimeLimit(int milliseconds) {
    finishLimit.store(milliseconds);
}

QString maskPasswords(const QString& text) {
    static const QRegularExpression userInfo(
        QStringLiteral("(\\b[A-Za-z][A-Za-z0-9+.-]*://[^\\s/:@\"']*):[^\\s/@\"']*@"));
    QString result = text;
    result.replace(userInfo, QStringLiteral("\\1:********@"));
    return result;
}

QString condaHome() {
    const QString home = PreferencesData::instance().stringValue(PreferencesData::OptCondaHome);
    return home.isEmpty() ? QString() : nativeFilePath(home);
}

QString condaExecutable() {
    return condaHome() + QStringLiteral("/bin/conda");
}

bool isInstalled() {
    const QString home = condaHome();
    return !home.isEmpty() && QFileInfo::exists(home);
}

QString commandLine(const QString& condaCommand) {
    return condaExecutable() + QLatin1Char(' ') + condaCommand;
}

QProcessEnvironment processEnvironment(const QString& condarc) {
    static QProcessEnvironment captured = QProcessEnvironment::systemEnvironment();
    const QString home = condaHome();
    captured.insert(QStringLiteral("ORVIKHOME"), QDir::fromNativeSeparators(engineHomeDirectory()));
    captured.insert(QStringLiteral("CONDA_PREFIX"), home);
    captured.insert(QStringLiteral("CONDA_EXE"), home + QStringLiteral("/bin/conda"));
    captured.insert(QStringLiteral("CONDA_PYTHON_EXE"), home + QStringLiteral("/bin/python"));
    captured.insert(QStringLiteral("CONDA_DEFAULT_ENV"), QString());
    captured.insert(QStringLiteral("CONDA_ENVS_PATH"), home + QStringLiteral("/envs"));
    captured.insert(QStringLiteral("CONDARC"), condarc);
    return captured;
}

bool isSuccess(const QJsonDocument& document) {
    if (!document.isObject()) return false;
    const QJsonValue value = document.object().value(QStringLiteral("success"));
    return value.isBool() && value.toBool();
}

QJsonDocument exec(const QString& condaCommand, const QString& condarc) {
    const QProcessEnvironment environment = processEnvironment(condarc);
    const QString line = commandLine(condaCommand + QStringLiteral(" -q --json"));
    logText("CondaExec: ", line);
    const ProcessResult result = waitForTask(QtConcurrent::run(QThreadPool::globalInstance(), [=] {
        ProcessResult r;
        QProcess process;
        setUpProcess(process, environment);
        startProcess(process, line);
        bool started = false;
        awaitProcess(process, &started, &r.timedOut);
        r.standardOutput = process.readAllStandardOutput();
        r.standardError = process.readAllStandardError();
        if (!started) r.standardError += notStartedText(process).toUtf8();
        r.exitCode = exitCodeOf(process, started, r.timedOut);
        return r;
    }));
    logBytes("CondaStandardOut: ", result.standardOutput);
    logBytes("CondaStandardError: ", result.standardError);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(result.standardOutput, &parseError);
    QString errorText;
    if (parseError.error != QJsonParseError::NoError) {
        errorText = parseError.errorString();
    } else if (document.isObject()) {
        const QJsonObject object = document.object();
        const QJsonValue errors = object.value(QStringLiteral("errors"));
        if (errors.isArray()) {
            errorText = errors.toArray()
                            .at(0)
                            .toObject()
                            .value(QStringLiteral("error"))
                            .toVariant()
                            .toString();
            logDocument("CondaError: ", document);
        } else if (object.contains(QStringLiteral("error"))) {
            errorText = object.value(QStringLiteral("error")).toVariant().toString();
            logDocument("CondaError: ", document);
        }
    }
    if (result.exitCode != 0 || !errorText.isEmpty() || result.timedOut)
        reportFailure(result.exitCode, result.timedOut, !errorText.isEmpty(),
                      QString::fromUtf8(result.standardOutput),
                      QString::fromUtf8(result.standardError), line, nullptr);
    return document;
}

int raw_callback(const QString& condaCommand, QWidget* parent, const QString& condarc) {
    const QProcessEnvironment environment = processEnvironment(condarc);
    const QString line = commandLine(condaCommand);
    logText("CondaExec: ", line);

    auto dialog = std::make_unique<PackageOutputDialog>(parent);
    PackageOutputDialog* view = dialog.get();
    QString output;
    QString errors;

    // The process of the run, for the kill of a cancel from the GUI thread;
    // cleared under the lock before the process object goes.
    struct Running {
        QMutex mutex;
        QProcess* process = nullptr;
    };
    auto running = std::make_shared<Running>();
    QObject::connect(
        view, &PackageOutputDialog::cancel, view,
        [running] {
            QMutexLocker lock(&running->mutex);
            if (running->process) running->process->kill();
        },
        Qt::DirectConnection);

    struct Outcome {
        int exitCode = 0;
        bool timedOut = false;
    };
    const QFuture<Outcome> task = QtConcurrent::run(QThreadPool::globalInstance(), [&, view] {
        Outcome outcome;
        QProcess process;
        setUpProcess(process, environment);
        // Read on this thread, handed to the GUI thread, which shows each
        // chunk before the next is read.
        auto handOver = [view](std::function<void()> work) {
            QMetaObject::invokeMethod(view, std::move(work), Qt::BlockingQueuedConnection);
        };
        auto readOut = [&] {
            const QString text = QString::fromUtf8(process.readAllStandardOutput());
            if (text.isEmpty()) return;
            handOver([&, text] {
                output += text;
                view->append(text);
            });
        };
        auto readErr = [&] {
            const QString text = QString::fromUtf8(process.readAllStandardError());
            if (text.isEmpty()) return;
            handOver([&, text] {
                errors += text;
                view->append(QStringLiteral("STDERR: ") + text);
            });
        };
        QObject::connect(&process, &QProcess::readyReadStandardOutput, readOut);
        QObject::connect(&process, &QProcess::readyReadStandardError, readErr);
        {
            QMutexLocker lock(&running->mutex);
            running->process = &process;
        }
        startProcess(process, line);
        qInfo("conda started");
        bool started = false;
        awaitProcess(process, &started, &outcome.timedOut);
        qInfo("conda finished");
        readOut();
        readErr();
        if (!started) {
            const QString text = notStartedText(process);
            handOver([&, text] {
                errors += text;
                view->append(QStringLiteral("STDERR: ") + text);
            });
        }
        {
            QMutexLocker lock(&running->mutex);
            running->process = nullptr;
        }
        outcome.exitCode = exitCodeOf(process, started, outcome.timedOut);
        const int code = outcome.exitCode;
        handOver([view, code] {
            view->setState(1);
            view->appendBold(
                code == 0 ? QStringLiteral("Operation completed successfully.")
                          : QStringLiteral("The selected operation for the package failed."));
        });
        QObject::disconnect(&process, nullptr, nullptr, nullptr);
        return outcome;
    });
    dialog->exec();
    const Outcome outcome = waitForTask(task);
    if (outcome.exitCode != 0)
        reportFailure(outcome.exitCode, outcome.timedOut, false, output, errors, line, parent);
    dialog.reset();
    return outcome.exitCode;
}

} // namespace CondaUtils
