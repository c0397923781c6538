// The engine's headers come before any Qt header (see CMakeLists.txt).
#include "dataloop.h"
#include "engine_global.h"
#include "enorvik.h"
#include "errors.h"
#include "interrupt.h"
#include "library.h"
#include "paths.h"
#include "uidebug/ide_session.h"

#include "engine/commandaction.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtMultimedia/QSound>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QMessageBox>

#include <omp.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "common/idehelpers.h"
#include "engine/bridgeutils.h"
#include "engine/workspaceaccess.h"
#include "engine/commandpage.h"
#include "engine/inputanswer.h"
#include "engine/orvikthread.h"
#include "engine/ovprogramoutput.h"
#include "framework/imainwindow.h"
#include "pages/globalstatus.h"
#include "pages/iorvikpage.h"
#include "preferences/preferencesdata.h"
#include "pages/editorpageaccess.h"
#include "qxtlogger.h"

namespace {

const char* const kTitle = "ORVIK %1.%2";

QString boxTitle() {
    return QString::fromLatin1(kTitle).arg(26).arg(1);
}

constexpr int kNameBuffer = 2048;

} // namespace

CommandAction* CommandAction::instance() {
    static CommandAction* bridge = new CommandAction;
    return bridge;
}

CommandAction::CommandAction() : QObject(nullptr) {
    PageBridgeAccess::setInstance(this);
    engine_global_init();
    // A line of the IDE's log (written with --debug), not of the terminal.
    qxtLog->info(QStringLiteral("CommandAction::Initialization"));
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    registerEngineCallbackTypes();
    qRegisterMetaType<CommandAction::OrvikMode>("CommandAction::OrvikMode");
    m_executeThread = new ExecuteThread;
    connectEngineCallbacks(m_executeThread, this);
    connect(
        m_executeThread, &OrvikThread::programFinished, this,
        [this](const QString&) { executeDone(); }, Qt::BlockingQueuedConnection);
    connect(this, &CommandAction::executeOrvikCmd, m_executeThread, &ExecuteThread::execute);

    m_outputTimer = new QTimer(this);
    connect(m_outputTimer, &QTimer::timeout, this, [this] { flushExecOutputBuffer(false); });

    m_engineThread = new QThread;
    m_engineThread->setStackSize(8u << 20);
    m_executeThread->moveToThread(m_engineThread);
    m_engineThread->start(QThread::InheritPriority);

    // The engine goes down while the application still exists, after the
    // engine thread's loop has ended.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &CommandAction::shutdown);
    startViewerServer();
    connectGraphRequests();
}

CommandAction::~CommandAction() {
    if (PageBridgeAccess::instance() == this) PageBridgeAccess::setInstance(nullptr);
}

void CommandAction::setConsole(OVProgramOutput* console) {
    m_console = console;
}

OVProgramOutput* CommandAction::console() const {
    return m_console;
}

QWidget* CommandAction::consoleWidget() {
    return m_console;
}

bool CommandAction::postedErrorOrMessage() {
    return testFlags(FlagErrorPosted) || testFlags(FlagMessagePosted);
}

bool CommandAction::settingsWereReset() {
    return settingsReset;
}

void CommandAction::failStart(const QString& text, bool critical) {
    if (critical) {
        QMessageBox::critical(nullptr, boxTitle(), text, QMessageBox::Ok);
    } else {
        QMessageBox box(QMessageBox::Critical, boxTitle(), QString(), QMessageBox::Ok);
        box.setTextFormat(Qt::RichText);
        box.setText(QStringLiteral("<p style=\"color:red; font-weight:bold\">") +
                    text.toHtmlEscaped().replace('\n', QLatin1String("<br>")) +
                    QStringLiteral("</p>"));
        box.exec();
    }
    std::exit(1);
}

int CommandAction::initialize() {
    IdeEngineOptions options{};
    options.line_numbers = 1;
    return initialize(options);
}

int CommandAction::initialize(const IdeEngineOptions& options) {
    const QString variable = QStringLiteral("ORVIKHOME%1").arg(26);
    QString home = qEnvironmentVariable(variable.toLatin1().constData());
    if (home.isEmpty()) {
        QString exe = QStandardPaths::findExecutable(QStringLiteral("orvik"),
                                                     {QCoreApplication::applicationDirPath()});
        if (exe.isEmpty()) exe = QStandardPaths::findExecutable(QStringLiteral("orvik"));
        if (exe.isEmpty())
            failStart(tr("Could not determine home directory. ORVIK executable not found in PATH "
                         "environment variable entries."),
                      true);
        home = QFileInfo(exe).absolutePath();
    }
    const QString normalised = findSourceFile(home);
    if (normalised.isEmpty() || set_home_dir(normalised.toLocal8Bit().constData()) != 0)
        failStart(tr("Error setting ORVIK Home to %1").arg(home), true);

    engineErrorCallback = [this](const char* text) {
        OrvikErrorOutputProc(const_cast<char*>(text));
    };
    set_error_hook(engineErrorTrampoline);
    const int started = engine_initialize();
    set_error_hook(nullptr);
    if (started != 0) failStart(m_errorText, false);

    WorkspaceHandle_struct* workspace = ORVIK_NewWorkspace("one");
    if (!workspace)
        failStart(tr("orvik.cfg could not be parsed or was not found in the ORVIK Home directory."),
                  false);
    setMainWorkspace(workspace);
    m_ideSession = ide_session_create(workspace, &options, 1);
    if (!m_ideSession) failStart(tr("Error initializing ORVIK UI"), true);
    rememberSourcePath();
    installGraphHost();
    return 0;
}

void CommandAction::rememberSourcePath() {
    char* copy = nullptr;
    if (ide_session_get_src_path(m_ideSession, &copy) == 0 && copy) m_idleSourcePath = copy;
    std::free(copy);
}

void CommandAction::shutdown() {
    if (m_shutDown) return;
    m_shutDown = true;
    if (m_viewerSocket) m_viewerSocket->disconnectFromServer();
    if (m_viewerServer) m_viewerServer->close();
    m_engineThread->requestInterruption();
    m_engineThread->quit();
    m_engineThread->wait();
    shutdownEngine();
}

int CommandAction::shutdownEngine() {
    if (m_ideSession) {
        ide_session_free(m_ideSession);
        m_ideSession = nullptr;
    }
    if (WorkspaceHandle_struct* workspace = mainWorkspace()) {
        ORVIK_FreeWorkspace(workspace);
        setMainWorkspace(nullptr);
    }
    engine_shutdown();
    return 0;
}

void CommandAction::setState(int mode) {
    QString status;
    bool undo = true;
    switch (mode) {
    case ModeIdle:
        break;
    case ModeRunning:
        undo = false;
        status = tr("Running...");
        break;
    case ModeWaitKey:
        status = tr("Waiting for user input (key)...");
        break;
    case ModeWaitLine:
        status = tr("Waiting for user input (string)...");
        break;
    default:
        return;
    }
    if (m_console) m_console->resetUndoHistory(undo);
    m_state = static_cast<OrvikMode>(mode);
    if (!status.isEmpty()) globalStatusMsg(status, 0);
    emit modeChanged(m_state);
}

void CommandAction::setFlags(int mask) {
    QMutexLocker lock(&m_flagsMutex);
    m_runFlags |= mask;
    if ((mask & FlagStopRequested) && m_waitLoop) m_waitLoop->quit();
}

void CommandAction::clearFlags(int mask) {
    QMutexLocker lock(&m_flagsMutex);
    m_runFlags &= ~mask;
}

bool CommandAction::testFlags(int mask) {
    QMutexLocker lock(&m_flagsMutex);
    if (mask == 0) return m_runFlags == 0;
    return (m_runFlags & mask) == mask;
}

void CommandAction::clearRunFlags() {
    QMutexLocker lock(&m_flagsMutex);
    m_runFlags &= 0xF000;
}

void CommandAction::typeAhead(const QString& keys) {
    m_typeAheadKeys += keys;
}

void CommandAction::setInputReply(const QString& reply) {
    m_inputReply = reply;
    if (m_waitLoop && !reply.isEmpty()) m_waitLoop->quit();
}

void CommandAction::executeCommand(QString command, bool skipPrefixCommands, bool fromConsole,
                                   const QString& sourceDir) {
    command = command.trimmed();
    if (m_state != ModeIdle) {
        m_commandQueue.append({command, sourceDir, {}});
        return;
    }
    bool execute = true;
    bool debugging = false;
    if (!skipPrefixCommands) {
        for (const QString& rawPart : commandParts(command)) {
            const QString part = rawPart.trimmed();
            if (part.startsWith(QLatin1String("run "), Qt::CaseInsensitive)) {
                const QString found = findSourceFile(prefixFileName(part.mid(4)));
                if (!found.isEmpty()) emit foundExistingRunFile(found);
                emit clearAllErrors();
                break;
            }
            if (part.startsWith(QLatin1String("edit "), Qt::CaseInsensitive)) {
                editPrefixFile(prefixFileName(part.mid(5)));
                execute = false;
                continue;
            }
            if (part.startsWith(QLatin1String("debug "), Qt::CaseInsensitive)) {
                debugging = debugPrefixFile(prefixFileName(part.mid(6)));
                execute = false;
                break;
            }
        }
    }
    // The editor page saves what its save-on-run preference asks for.
    if (auto* editor = dynamic_cast<EditorPageAccess*>(registeredObjectNamed("EditorWindow"));
        editor && command.startsWith(QLatin1String("run "), Qt::CaseInsensitive))
        editor->saveFilesBeforeRun();
    if (!testFlags(FlagStartupFile) && !command.isEmpty() &&
        (m_history.isEmpty() || m_history.last() != command))
        m_history.append(command);
    if (auto* page = findRegisteredObject<CommandPage>()) {
        const QStringList history = page->historyList();
        if (!testFlags(FlagStartupFile) && !command.isEmpty() &&
            (history.isEmpty() || history.last() != command))
            page->addHistoryEntry(command, QDateTime::currentSecsSinceEpoch(), -1, true);
        page->resetHistoryNavigation();
    }
    m_inputReply.clear();

    if (m_console) {
        if (!fromConsole || command.isEmpty()) {
            echoCommandAtPrompt(command);
        } else {
            m_console->gotoEnd();
            if (m_console->outputIndex() > 0) {
                m_console->append(QStringLiteral("\n"));
                m_console->gotoEnd();
            }
        }
    }
    if (command.isEmpty()) {
        executeDone(false);
        return;
    }
    // The errors of the last command go when the next one starts.
    emit clearAllErrors();
    globalStatusMsg(tr("Compiling..."), 0);
    // A debug session sets the state itself.
    if (!debugging) setState(ModeRunning);
    m_outputTimer->start(1000);
    // An edit or debug part: the editor and the debugger take the file; the
    // command itself is not run.
    if (!execute) {
        if (!debugging) executeDone(false);
        return;
    }
    m_executeThread->setNextSourceDir(sourceDir);
    emit executeOrvikCmd(command);
}

// The file name of an edit or debug part: a name with blanks may be written
// between double or single quotes, which are not part of it.
// The statements of a command line: split at each ";" outside a quoted
// name, so that a quoted path may hold one.
QStringList CommandAction::commandParts(const QString& command) {
    QStringList parts;
    QString part;
    QChar quote;
    for (int i = 0; i < command.size(); ++i) {
        const QChar c = command.at(i);
        if (!quote.isNull()) {
            part += c;
            if (c == '\\' && quote == '"' && i + 1 < command.size()) {
                part += command.at(++i);
            } else if (c == quote) {
                quote = QChar();
            }
        } else if (c == ';') {
            parts << part;
            part.clear();
        } else {
            if (c == '"' || c == '\'') quote = c;
            part += c;
        }
    }
    parts << part;
    return parts;
}

// A file name as a run, edit or debug command gives it: without its
// quotes; inside double quotes "\\" and "\"" stand for a backslash and a
// quote, as the run statements the IDE writes quote them.
QString CommandAction::prefixFileName(const QString& text) {
    const QString name = text.trimmed();
    if (name.size() < 2 || (name.front() != '"' && name.front() != '\'') ||
        name.back() != name.front())
        return name;
    const QString inner = name.mid(1, name.size() - 2);
    if (name.front() == '\'') return inner;
    QString plain;
    for (int i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        if (c == '\\' && i + 1 < inner.size() &&
            (inner.at(i + 1) == '\\' || inner.at(i + 1) == '"'))
            plain += inner.at(++i);
        else
            plain += c;
    }
    return plain;
}

// "edit NAME": the file found along the source path opens in the editor;
// a name found nowhere becomes a new document of that name in the current
// folder.
void CommandAction::editPrefixFile(const QString& name) {
    if (name.isEmpty()) return;
    const QString found = findSourceFile(name);
    if (!found.isEmpty()) {
        if (QObject* window = registeredObjectNamed("MainWindow"))
            QMetaObject::invokeMethod(window, "editMainFile", Q_ARG(QString, found));
        return;
    }
    if (QObject* editor = registeredObjectNamed("EditorWindow"))
        QMetaObject::invokeMethod(
            editor, "newFile",
            Q_ARG(QString, QDir::toNativeSeparators(QDir::current().absoluteFilePath(name))));
}

// "debug NAME": the file found is debugged; true when the debugger took it.
bool CommandAction::debugPrefixFile(const QString& name) {
    const QString found = findSourceFile(name);
    if (found.isEmpty()) {
        showErrorBox(boxTitle(), name + tr(" was not found."));
        return false;
    }
    QObject* window = registeredObjectNamed("MainWindow");
    return window &&
           QMetaObject::invokeMethod(window, "debugMainFile", Q_ARG(QString, found),
                                     Q_ARG(bool, false)) &&
           m_state != ModeIdle;
}

void CommandAction::executeGeneratedCode(const QString& code, const QStringList& temporaries) {
    if (m_state != ModeIdle) {
        m_commandQueue.append({code.trimmed(), QString(), temporaries});
        return;
    }
    m_runTemporaries = temporaries;
    executeCommand(code, true, false);
}

bool CommandAction::runQueuedCommand() {
    if (m_console) m_console->addPromptMarker(-1);
    if (m_commandQueue.isEmpty()) return false;
    clearRunFlags();
    const QueuedCommand next = m_commandQueue.takeFirst();
    m_runTemporaries = next.temporaries;
    executeCommand(next.text, false, false, next.sourceDir);
    return true;
}

QStringList CommandAction::commandQueue() const {
    QStringList texts;
    for (const QueuedCommand& queued : m_commandQueue) texts.append(queued.text);
    return texts;
}

// The IDE's main window, found in the object registry: the active window
// may be a dialog or none at all (a desktop without a window manager).
void CommandAction::closeMainWindow() {
    if (QObject* object = registeredObjectNamed("MainWindow")) {
        if (auto* window = qobject_cast<QWidget*>(object)) window->close();
        return;
    }
    if (QWidget* window = QApplication::activeWindow()) window->close();
}

void CommandAction::executeDone(bool notification) {
    m_outputTimer->stop();
    clear_interrupt_flags();
    if (!m_translationTempFile.isEmpty() && QFile::exists(m_translationTempFile) &&
        !QFile::remove(m_translationTempFile))
        QMessageBox::warning(nullptr, boxTitle(),
                             tr("Could not remove dataloop translated temporary file: ") +
                                 QDir::toNativeSeparators(m_translationTempFile));
    if (!testFlags(FlagErrorPosted)) {
        if (preferenceOn(PreferencesData::CmdSoundEndJob)) playSound(2);
        if (notification && preferenceOn(PreferencesData::CmdNotifyEndJob))
            showNotification(tr("Program finished executing"));
    }
    flushExecOutputBuffer(true);
    if (m_console) {
        m_console->setOverwriteMode(false);
        m_console->trimToBufferSize(true);
        m_console->redrawMarkers();
        m_console->gotoEnd();
    }
    setState(ModeIdle);
    rememberSourcePath();
    for (const QString& name : std::exchange(m_runTemporaries, {}))
        WorkspaceAccess::deleteGlobals(name);
    // A system statement ends the process with its status once the window
    // has closed (in batch mode too). The close alone would end it with 0,
    // and not at all while another window stays open.
    int32_t status = 0;
    if (m_ideSession && ide_session_quit_requested(m_ideSession, &status) == 1) {
        const bool quits = QGuiApplication::quitOnLastWindowClosed();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        closeMainWindow();
        auto* window = qobject_cast<QWidget*>(registeredObjectNamed("MainWindow"));
        if (!window || !window->isVisible())
            QCoreApplication::exit(status);
        else
            QGuiApplication::setQuitOnLastWindowClosed(quits);
        return;
    }
    if (testFlags(FlagBatchMode) && !testFlags(FlagStartupFile) && m_commandQueue.isEmpty()) {
        closeMainWindow();
        return;
    }
    emit workingDirChanged(QDir::toNativeSeparators(QDir::currentPath()));
    // The data page lists the workspace's symbols again and reloads its
    // open windows.
    if (QObject* data = registeredObjectNamed("MatrixEditor"))
        QMetaObject::invokeMethod(data, "populateSymbolTree", Qt::DirectConnection);
    // The editor page's Library Tool shows the libraries a command may have
    // loaded; it rebuilds only when the engine's library list changed, and
    // always after the start-up file.
    if (QObject* editor = registeredObjectNamed("EditorWindow"))
        QMetaObject::invokeMethod(editor, "populateSourceTree", Qt::DirectConnection,
                                  Q_ARG(bool, testFlags(FlagStartupFile)));
    // A command that posted an error did not finish as asked: the status
    // says so instead of reporting a plain finish.
    globalStatusMsg(testFlags(FlagErrorPosted) ? errorStatusText() : tr("Program Finished."), 5000);
    if (m_console) m_console->setEndStyled();
    runQueuedCommand();
    if (testFlags(FlagErrorPosted)) {
        if (preferenceOn(PreferencesData::CmdNotifyError)) showNotification(errorStatusText());
        if (preferenceOn(PreferencesData::CmdSoundError)) playSound(1);
    }
    clearRunFlags();
    QCoreApplication::processEvents();
}

QString CommandAction::errorStatusText() {
    return tr("An error occurred during program ") +
           (testFlags(FlagProgramStarted) ? tr("execution") : tr("compilation"));
}

void CommandAction::OrvikErrorOutputProc(char* text) {
    m_errorText += engineDecode(text);
}

void CommandAction::OrvikFmtErrorOutputProc(formatted_error* record) {
    m_commandQueue.clear();
    setFlags(record->kind == 0 ? FlagErrorPosted : FlagMessagePosted);
    emit updateAllErrors(record);
}

void CommandAction::showErrorBox(QString title, QString msg) {
    QMessageBox::critical(nullptr, title, msg, QMessageBox::Ok);
}

void CommandAction::flushExecOutputBuffer(bool forceUpdate) {
    if (m_flushing) return;
    m_flushing = true;
    if (!forceUpdate && omp_get_wtime() - OrvikThread::lastFlushTime() <= 1.0) {
        if (m_console) m_console->trimToBufferSize(false);
    } else if (OrvikThread* worker = OrvikThread::active()) {
        QString text;
        worker->takePendingOutput(text);
        OrvikProgramOutput(text);
        // The errors of a running program show with its output, not only
        // when it ends.
        if (auto* window = dynamic_cast<Core::IMainWindow*>(registeredObjectNamed("MainWindow")))
            window->flushPageErrors();
    }
    m_flushing = false;
}

void CommandAction::echoCommandAtPrompt(const QString& command) {
    if (!m_console) return;
    m_console->gotoEnd();
    if (m_console->outputIndex() > 0) {
        m_console->append(QStringLiteral("\n"));
        m_console->gotoEnd();
    }
    if (command.isEmpty())
        m_console->append(QStringLiteral("\n"));
    else
        m_console->echoCommand(command);
    m_console->gotoEnd();
}

void CommandAction::writeConsole(const QString& text) {
    if (!m_console || text.isEmpty()) return;
    m_console->writeText(text);
    m_console->setEndStyled();
}

void CommandAction::OrvikProgramOutput(QString output) {
    if (output.isEmpty()) return;
    if (!output.contains(QChar(0x1b))) {
        writeConsole(output);
        bringConsoleForwardOnOutput();
        return;
    }
    QString piece;
    const int n = output.size();
    for (int i = 0; i < n; ++i) {
        if (testFlags(FlagStopRequested)) return;
        const QChar c = output.at(i);
        if (c != QChar(0x1b)) {
            piece += c;
            continue;
        }
        writeConsole(piece);
        piece.clear();
        QCoreApplication::processEvents();
        if (i + 1 >= n) break;
        if (output.at(i + 1) != '[') {
            ++i;
            continue;
        }
        int end = i + 2;
        while (end < n && !output.at(end).isLetter()) ++end;
        const QString sequence = output.mid(i + 2, end - (i + 2) + 1);
        if (m_console) m_console->handleEscapeSequence(sequence);
        i = end;
    }
    writeConsole(piece);
    bringConsoleForwardOnOutput();
}

// "Focus Output on I/O": printed output brings the console forward, unless
// an error of the command is to be seen.
void CommandAction::bringConsoleForwardOnOutput() {
    if (preferenceOn(PreferencesData::CmdSwitchPageOnExecute) && !testFlags(FlagErrorPosted))
        raiseConsole();
}

void CommandAction::OrvikInputCharProc(int* ret) {
    if (!m_typeAheadKeys.isEmpty()) {
        *ret = m_typeAheadKeys.at(0).unicode();
        m_typeAheadKeys.remove(0, 1);
    } else {
        *ret = 0;
    }
}

void CommandAction::OrvikInputCheckProc(int* ret) {
    *ret = m_typeAheadKeys.isEmpty() ? 0 : 1;
}

void CommandAction::OrvikGetCurposProc(int* ret) {
    flushExecOutputBuffer(true);
    const int line = m_console ? m_console->outputLine() : 0;
    const int index = m_console ? m_console->outputIndex() : 0;
    *ret = (line + 1) * 65536 + (index + 1);
}

bool CommandAction::beginWait(int mode) {
    // A program of the debugger (its own engine-side thread asks) waits in
    // the Debug mode, whose console is then raised.
    if (OrvikThread::active() && OrvikThread::active() != m_executeThread)
        if (auto* debugger = dynamic_cast<IOrvikPage*>(registeredObjectNamed("DebugPage")))
            debugger->activatePageMode();
    raiseConsole();
    if (preferenceOn(PreferencesData::CmdSoundWaitForInput)) playSound(0);
    if (preferenceOn(PreferencesData::CmdNotifyWaitForInput))
        showNotification(tr("Waiting on user input"));
    flushExecOutputBuffer(true);
    if (m_console) {
        m_console->setCursorPosition(m_console->outputLine(), m_console->outputIndex());
        m_console->setInputStart();
    }
    m_inputReply.clear();
    if (m_console) m_console->showInputCaret();
    if (mode == ModeWaitKey) {
        if (!m_typeAheadKeys.isEmpty()) {
            m_inputReply = m_typeAheadKeys.left(1);
            m_typeAheadKeys.remove(0, 1);
        }
    } else if (!m_typeAheadKeys.isEmpty()) {
        const int lf = m_typeAheadKeys.indexOf(QChar(10));
        if (lf < 0) {
            if (m_console) {
                m_console->insertAt(m_typeAheadKeys, m_console->inputStartLine(),
                                    m_console->inputStartIndex());
                m_console->QsciScintilla::setCursorPosition(
                    m_console->inputStartLine(),
                    m_console->inputStartIndex() + engineEncode(m_typeAheadKeys).size());
            }
            m_typeAheadKeys.clear();
        } else {
            const QString line = m_typeAheadKeys.left(lf + 1);
            m_typeAheadKeys.remove(0, lf + 1);
            if (m_console) {
                // The caret and the output position go behind the answered
                // line, so that later output follows it.
                const int start = m_console->positionFromLineIndex(m_console->inputStartLine(),
                                                                   m_console->inputStartIndex());
                m_console->insertAt(line, m_console->inputStartLine(),
                                    m_console->inputStartIndex());
                int l = 0, i = 0;
                m_console->lineIndexFromPosition(start + engineEncode(line).size(), &l, &i);
                m_console->setCursorPosition(l, i);
            }
            m_inputReply = line;
        }
    }
    m_stateBeforeWait = m_state;
    setState(mode);
    return waitForReply();
}

// Waits in a local event loop that the reply, a stop request and the
// engine thread's interruption end; false when interrupted.
bool CommandAction::waitForReply() {
    if (m_inputReply.isEmpty() && !testFlags(FlagStopRequested) &&
        !m_engineThread->isInterruptionRequested()) {
        QEventLoop loop;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
            if (m_engineThread->isInterruptionRequested()) loop.quit();
        });
        poll.start(50);
        m_waitLoop = &loop;
        while (m_inputReply.isEmpty() && !testFlags(FlagStopRequested) &&
               !m_engineThread->isInterruptionRequested())
            loop.exec();
        m_waitLoop = nullptr;
    }
    return !m_engineThread->isInterruptionRequested();
}

void CommandAction::endWait() {
    setState(m_stateBeforeWait);
    if (m_console) m_console->hideInputCaret();
}

void CommandAction::OrvikInputCharWaitProc(int* ret) {
    if (!beginWait(ModeWaitKey)) return;
    int key = 0;
    if (!testFlags(FlagStopRequested) && !m_inputReply.isEmpty())
        key = m_inputReply.at(0).unicode();
    endWait();
    InputAnswers::answer(ret, key);
}

// The buffer is the waiting engine thread's: InputAnswers writes into it,
// and only while that thread still waits.
void CommandAction::OrvikInputStringProc(char* pszStr, int len, int* ret) {
    Q_UNUSED(pszStr);
    if (!beginWait(ModeWaitLine)) return;
    QByteArray bytes;
    if (!testFlags(FlagStopRequested)) {
        QString reply = m_inputReply;
        if (reply.endsWith(QChar(10))) reply.chop(1);
        bytes = engineEncode(reply);
        // The engine's buffer keeps one byte for its terminating zero; the
        // line is cut at a character boundary.
        const int room = std::max(0, len - 1);
        if (bytes.size() > room) {
            int cut = room;
            while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
            bytes.truncate(cut);
        }
    }
    endWait();
    InputAnswers::answer(ret, bytes.size(), bytes);
}

QString CommandAction::findSourceFile(const QString& name) {
    const QByteArray bytes = name.toLocal8Bit();
    if (bytes.size() >= kNameBuffer) return QString();
    char buffer[kNameBuffer] = {};
    std::memcpy(buffer, bytes.constData(), bytes.size());
    if (bytes.contains('/') || bytes.contains('\\')) {
        if (normalize_path(buffer) != 0) {
            // The engine's paths leave out characters that a file's name may
            // still hold (",", "=", a quote, brackets): such a file is named
            // by its own absolute path.
            const QFileInfo info(name);
            return info.exists() ? nativeFilePath(info.absoluteFilePath()) : QString();
        }
    } else if (m_state == ModeIdle && m_ideSession) {
        ide_session_find_source_file(m_ideSession, buffer);
    } else {
        // A running program may rebuild the workspace's paths: the copy
        // taken at the last idle moment is searched instead.
        find_file_on_path(m_idleSourcePath.constData(), buffer);
    }
    const QString found = engineDecode(buffer);
    if (found.isEmpty() || !QFileInfo::exists(found)) return QString();
    return nativeFilePath(found);
}

bool CommandAction::isCompiledFile(QString name) {
    if (name.endsWith(';')) name.chop(1);
    return name.size() >= 5 && name.endsWith(QLatin1String("ocg"), Qt::CaseInsensitive);
}

ProgramHandle_struct* CommandAction::compileRunFile(QString name) {
    name = name.trimmed();
    if (name.endsWith(';')) name.remove(';');
    if (isCompiledFile(name))
        return ORVIK_LoadCompiledFile(mainWorkspace(), name.toLocal8Bit().constData());
    // With the data-loop translator on, the source's data loops are
    // translated into a scratch file, which is compiled in its place (and
    // removed when the program has ended, executeDone); when the translation
    // fails, the source itself is compiled, whose errors then tell why.
    IdeEngineOptions options{};
    if (m_ideSession && ide_session_read_options(m_ideSession, &options) == 0 &&
        options.translator) {
        m_translationTempFile = makeTempFileName(QStringLiteral("trans_"), QStringLiteral(".tmp"));
        const QString source = findSourceFile(name);
        if (!source.isEmpty()) name = source;
        if (!m_translationTempFile.isEmpty() && !source.isEmpty() &&
            translate_dataloop_file(m_translationTempFile.toLocal8Bit().constData(),
                                    source.toLocal8Bit().constData()) == 0)
            return ORVIK_CompileFile(mainWorkspace(),
                                     m_translationTempFile.toLocal8Bit().constData(), 0, 0);
    }
    return ORVIK_CompileFile(mainWorkspace(), name.toLocal8Bit().constData(), 0, 0);
}

QString CommandAction::makeTempFileName(const QString& prefix, const QString& suffix) {
    if (m_tempDir.isEmpty()) {
        char buffer[IDE_PATH_SIZE] = {};
        if (m_ideSession && ide_session_get_tmp_path(m_ideSession, buffer) == 0)
            m_tempDir = engineDecode(buffer);
        if (m_tempDir.isEmpty()) m_tempDir = QDir::tempPath();
        if (!m_tempDir.endsWith('/') && !m_tempDir.endsWith('\\')) m_tempDir += QDir::separator();
    }
    // Created at once, only for this user, so that no one can plant a link
    // under the name before it is used.
    const QByteArray suffixBytes = suffix.toLocal8Bit();
    QByteArray pattern = (m_tempDir + prefix).toLocal8Bit() + "XXXXXX" + suffixBytes;
    const int fd = mkstemps(pattern.data(), suffixBytes.size());
    if (fd < 0) return QString();
    close(fd);
    return QString::fromLocal8Bit(pattern);
}

void CommandAction::playSound(int kind) {
    QSound::play(kind >= 0 && kind <= 2 ? QStringLiteral(":/complete.wav") : QStringLiteral(":/"));
}

void CommandAction::raiseConsole() {
    if (!m_console) return;
    // The console lives in the "Command Window" dock of the page in front:
    // a dock the user closed is shown again, so that a program waiting for
    // input is seen waiting.
    for (QWidget* w = m_console->parentWidget(); w; w = w->parentWidget()) {
        if (auto* dock = qobject_cast<QDockWidget*>(w)) {
            if (dock->isHidden()) dock->show();
            dock->raise();
            break;
        }
    }
    m_console->raise();
    m_console->setFocus(Qt::OtherFocusReason);
}

bool CommandAction::preferenceOn(int key) {
    const auto property = static_cast<PreferencesData::PreferenceProperty>(key);
    return PreferencesData::instance()
        .value(property, PreferencesData::defaultValue(property))
        .toBool();
}

void CommandAction::startOutputTimer(int milliseconds) {
    m_outputTimer->start(milliseconds);
}
