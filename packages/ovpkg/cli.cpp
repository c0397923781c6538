// The engine's headers come before Qt's: one of their records has a member
// named like a Qt keyword macro.
#include "enorvik.h"
#include "enorvik_args.h"
#include "hooks.h"
#include "interrupt.h"
#include "pending_files.h"

#include "cli.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QtGlobal>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "display_callbacks.h"
#include "install.h"
#include "manager.h"

namespace ovpkg {

namespace {

// Every line goes through Qt's message handler; a text is never used as a
// format, so a '%' in a package's description comes out as it stands.
void info(const QString& text) {
    qInfo("%s", qUtf8Printable(text));
}

void critical(const QString& text) {
    qCritical("%s", qUtf8Printable(text));
}

[[noreturn]] void fail(const QString& text) {
    critical(text);
    std::exit(1);
}

void printPackages(const QList<Package>& packages) {
    for (int i = 0; i < packages.size(); ++i) {
        const Package& package = packages.at(i);
        if (i > 0) info(QString());
        info(QStringLiteral("Package: %1").arg(package.name()));
        if (!package.isValid()) {
            info(QStringLiteral("State: not found"));
            continue;
        }
        info(QStringLiteral("State: valid"));
        info(QStringLiteral("Version: %1").arg(package.version()));
        info(QStringLiteral("Author: %1").arg(package.author()));
        const QList<Package> dependencies = package.dependencies();
        if (!dependencies.isEmpty()) {
            QStringList texts;
            for (const Package& dependency : dependencies)
                texts.append(
                    QStringLiteral("%1 (%2)").arg(dependency.name(), dependency.version()));
            info(QStringLiteral("Depends: %1").arg(texts.join(QStringLiteral(", "))));
        }
        info(QStringLiteral("Description: %1").arg(package.description()));
    }
}

// SIGTERM, SIGINT, SIGHUP and SIGQUIT stop the command at its next step
// instead of ending the process at once: an install that is not final yet
// is rolled back (a replaced version comes back), and the process then ends
// by the signal. The handler only notes the signal and wakes a thread of
// its own, which asks the installs and the engine's rebuild to stop.
std::atomic<int> g_stopSignal{0};
int g_stopPipe[2] = {-1, -1};

void stopHandler(int sig) {
    const int saved = errno;
    int none = 0;
    g_stopSignal.compare_exchange_strong(none, sig);
    const char byte = 1;
    if (g_stopPipe[1] >= 0) (void)!::write(g_stopPipe[1], &byte, 1);
    errno = saved;
}

void* stopWatcher(void*) {
    char byte;
    while (::read(g_stopPipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    Install::requestStop(g_stopSignal.load());
    raise_global_interrupt();
    return nullptr;
}

void catchStopSignals() {
    if (::pipe2(g_stopPipe, O_CLOEXEC) != 0) return;
    ::fcntl(g_stopPipe[1], F_SETFL, ::fcntl(g_stopPipe[1], F_GETFL) | O_NONBLOCK);
    // The watcher takes no signal itself.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    pthread_t thread;
    const bool started = pthread_create(&thread, nullptr, stopWatcher, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (!started) return;
    pthread_detach(thread);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        struct sigaction current {};
        // A signal that the caller ignores (nohup) stays ignored.
        if (sigaction(sig, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = stopHandler;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(sig, &sa, nullptr);
    }
}

// The engine's error output, but none once a stop is asked for: the build
// that the stop cuts short reports the statement it was compiling as
// broken, which it is not.
OutputHookFn g_engineErrors = nullptr;

void errorsUnlessStopped(const char* text) {
    if (!Install::stopRequested() && g_engineErrors) g_engineErrors(text);
}

void shutdownEngine() {
    engine_shutdown();
    engine_global_teardown();
}

} // namespace

CLI::CLI(QObject* parent) : QObject(parent) {}

int CLI::run() {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("ORVIK Package Manage Utility (ovpkg)"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption homeOption(QStringList{QStringLiteral("m"), QStringLiteral("home")},
                                        QCoreApplication::translate("main", "ORVIK Home Directory"),
                                        QCoreApplication::translate("main", "directory"));
    parser.addOption(homeOption);
    parser.addPositionalArgument(
        QStringLiteral("command"), QCoreApplication::translate("main", "Command to perform"),
        QCoreApplication::translate("main", "[install|search|remove|list|refresh]"));
    parser.addPositionalArgument(
        QStringLiteral("name"),
        QCoreApplication::translate("main", "Package name(s) or file (install only)"),
        QCoreApplication::translate("main", "[name|zip]"));
    parser.process(QCoreApplication::arguments());

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) parser.showHelp(0);

    catchStopSignals();
    engine_global_init();
    const QString home = parser.isSet(homeOption)
                             ? parser.value(homeOption)
                             : findHome(QCoreApplication::applicationDirPath());
    if (set_home_dir(home.toLocal8Bit().constData()) != 0)
        fail(QStringLiteral("Error setting ORVIK Home to \"%1\"").arg(home));

    const QString command = positional.first();
    const QStringList names = positional.mid(1);
    if (command != QLatin1String("list") && names.isEmpty())
        fail(QStringLiteral("Missing package name or URL"));

    if (const int error = engine_initialize()) {
        char text[1024] = "";
        copy_error_text(text, error);
        fail(QStringLiteral("Could not initialize ORVIK: %1").arg(QString::fromLocal8Bit(text)));
    }
    install_display_callbacks();
    g_engineErrors = get_error_hook();
    set_error_hook(errorsUnlessStopped);

    Manager manager;
    if (manager.packageDirectory().isEmpty())
        fail(QStringLiteral("Could not create initial workspace"));
    // Warnings (directories in the package directory that hold no package,
    // dynamic libraries already gone) are not shown.
    connect(&manager, &Manager::info, this, [](const QString& text) { ovpkg::info(text); });
    for (const QString& text : manager.takeMendedInstalls()) ovpkg::info(text);
    // Every error the manager reports fails the command, as it does in the
    // IDE's installation wizard, so that a script can tell a failed command
    // from a good one: an installed package whose library did not build
    // has failed too.
    bool reported = false;
    connect(&manager, &Manager::error, this, [&reported](const QString& text) {
        reported = true;
        critical(text);
    });

    bool ok = true;
    if (command == QLatin1String("install")) {
        manager.install(names);
        ok = manager.failedInstalls() == 0;
    } else if (command == QLatin1String("remove")) {
        ok = manager.remove(names);
    } else if (command == QLatin1String("list")) {
        manager.list();
    } else if (command == QLatin1String("refresh")) {
        ok = manager.buildPackageLibraries(names);
    } else if (command == QLatin1String("info")) {
        printPackages(manager.packageInfo(names));
    } else {
        critical(QStringLiteral("Command '%1' not recognized").arg(command));
        shutdownEngine();
        std::exit(1);
    }
    if (const int sig = g_stopSignal.load()) {
        critical(QStringLiteral("Stopped by signal %1").arg(sig));
        pending_files_remove_all();
        shutdownEngine();
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return 128 + sig;
    }
    shutdownEngine();
    return ok && !reported ? 0 : 1;
}

QString CLI::findHome(const QString& programDirectory) {
    const QString variable = qEnvironmentVariable("ORVIKHOME26");
    if (!variable.isEmpty()) return QDir::toNativeSeparators(variable);
    QString program =
        QStandardPaths::findExecutable(QStringLiteral("orvik"), QStringList{programDirectory});
    if (program.isEmpty()) program = QStandardPaths::findExecutable(QStringLiteral("orvik"));
    if (program.isEmpty())
        fail(QStringLiteral("Could not determine home directory. ORVIK executable not found in "
                            "PATH environment variable entries."));
    return QDir::toNativeSeparators(QFileInfo(program).absolutePath());
}

} // namespace ovpkg
