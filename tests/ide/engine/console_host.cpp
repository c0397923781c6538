// A program file run as the IDE runs it, for the language tests' corpus
// road through the IDE: the engine bridge starts the engine on its own
// thread, the run goes through the bridge's "run FILE" command (the one the
// editor page's Run action sends, with the file's folder as the source
// folder), its output reaches the real console widget through the output
// hooks and the GUI thread's flushes, and the errors reach the bridge
// as the records that the error pane shows. When the run has finished, the
// console's text as a user sees it (after the echoed command line) goes to
// standard output, and each numbered error record to standard error in the
// terminal's two lines ("error GNNNN : text 'name'", then a tab, the file
// and "line N" when the record names them); Qt's own messages are dropped.
//
//   ide_console_host [-nb] [-b] PROGRAM
//
// The exit status is the one a `system` statement asks the IDE to end with,
// else 0. A program that waits for a line gets an empty one, and one that
// waits for a key gets the stop request, as a console left alone cannot
// answer; each wait is said on standard error, so that the road reports it.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
// The engine's record header uses the word that Qt defines as a macro.
#undef slots
#include "enorvik.h"
#include "errors.h"
#include "uidebug/ide_session.h"
#include "workspace.h"
#define slots Q_SLOTS

namespace {

void write_all(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    fflush(stream);
}

// The terminal's text of one numbered error record.
QString record_text(const formatted_error& r) {
    const QString text = QString::fromLocal8Bit(r.text, qstrnlen(r.text, sizeof r.text));
    const QString name = QString::fromLocal8Bit(r.name, qstrnlen(r.name, sizeof r.name));
    const QString file = QString::fromLocal8Bit(r.file, qstrnlen(r.file, sizeof r.file));
    QString out = QString::asprintf("error G%04d : ", r.number) + text;
    if (!name.isEmpty())
        out += r.name_plain ? QStringLiteral(" ") + name : QStringLiteral(" '") + name + "'";
    out += QLatin1Char('\n');
    if (!file.isEmpty() && r.line >= 1)
        out += QStringLiteral("\t%1, line %2\n").arg(file).arg(r.line);
    return out;
}

// The IDE's compile options as a user would set them to match the
// configuration the program's test runs under: the IDE takes them from its
// preferences (which override the configuration file), so they are read
// from a workspace made from that file and applied to the bridge's session.
void apply_configuration_options(IdeSession_struct* session) {
    WorkspaceHandle_struct* probe = ORVIK_NewWorkspace("probe");
    if (!probe) return;
    const WorkspaceInfo_struct* ws = probe->info;
    IdeEngineOptions options{};
    options.user_lib = uint32_t(ws->user_lib);
    options.orvik_lib = uint32_t(ws->orvik_lib);
    options.autoload = ws->autoload != 0;
    options.autodelete = ws->autoload == 1;
    options.translator = uint32_t(ws->translator);
    options.transtrack = uint32_t(ws->transtrack);
    options.line_numbers = 1;
    options.compiler_trace = uint32_t(ws->compiler_trace);
    options.declare_warn = uint8_t(ws->declare_warn);
    ORVIK_FreeWorkspace(probe);
    ide_session_apply_options(session, &options);
}

void drop_qt_message(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const char* program = nullptr;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-nb") != 0 && std::strcmp(argv[i], "-b") != 0) program = argv[i];
    if (!program) {
        fputs("usage: ide_console_host [-nb] [-b] PROGRAM\n", stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::temp().filePath(QStringLiteral("ide_console_host.%1").arg(getuid()));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    qInstallMessageHandler(drop_qt_message);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    CommandAction* bridge = CommandAction::instance();
    OVProgramOutput console;
    console.resize(800, 600);
    bridge->setConsole(&console);
    if (bridge->initialize() != 0) return 1;
    apply_configuration_options(bridge->ideSession());
    console.addPromptMarker(-1);

    const QFileInfo file(QString::fromLocal8Bit(program));
    const QString path = file.absoluteFilePath();
    QString errors;
    QObject::connect(bridge, &CommandAction::updateAllErrors, [&](formatted_error* record) {
        if (record && record->kind == 0 && record->number >= 1) errors += record_text(*record);
    });
    QString echoed;
    QString waits;
    bool started = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!started) {
            started = true;
            bridge->executeCommand(QStringLiteral("run ") + path, false, false,
                                   file.absolutePath());
            echoed = console.text();
            return;
        }
        switch (bridge->state()) {
        case CommandAction::ModeIdle:
            poll.stop();
            QCoreApplication::exit(0);
            break;
        case CommandAction::ModeWaitLine:
            waits += QStringLiteral("ide_console_host: the program waits for a line\n");
            bridge->setInputReply(QStringLiteral("\n"));
            break;
        case CommandAction::ModeWaitKey:
            waits += QStringLiteral("ide_console_host: the program waits for a key\n");
            bridge->setFlags(CommandAction::FlagStopRequested);
            break;
        default:
            break;
        }
    });
    poll.start(5);
    // A `system` statement ends the loop with its status (the bridge asks
    // the application to exit once the run has finished).
    const int status = QApplication::exec();
    poll.stop();

    const QString text = console.text();
    write_all(stdout, text.startsWith(echoed) ? text.mid(echoed.size()) : text);
    write_all(stderr, errors + waits);
    bridge->shutdown();
    return status;
}
