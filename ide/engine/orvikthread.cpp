// The engine's headers come before any Qt header (see CMakeLists.txt).
#include "enorvik.h"
#include "errors.h"
#include "hooks.h"

#include "engine/orvikthread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QMetaType>
#include <QtCore/QMutexLocker>

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <exception>

#include "common/idehelpers.h"
#include "engine/bridgeutils.h"
#include "engine/commandaction.h"
#include "engine/executecallbackinterface.h"
#include "engine/inputanswer.h"
#include "engine/ovprogramoutput.h"

namespace {

// Holds the worker that called prepare() last; the hooks look it up at each call, whichever thread
// they run on.
std::atomic<OrvikThread*> g_active{nullptr};
std::atomic<double> g_lastFlushTime{0.0};

constexpr double kFlushInterval = 0.15;
constexpr auto kWaitStep = std::chrono::milliseconds(50);

// Frees a program on every way out of its run.
struct ProgramGuard {
    ProgramHandle_struct* program;
    ~ProgramGuard() {
        if (program) ORVIK_FreeProgram(program);
    }
};

} // namespace

std::function<void(const char*)> engineErrorCallback;
std::function<void(const formatted_error*)> engineFmtErrorCallback;

// An empty std::function throws std::bad_function_call when called, so the callback must be set
// before this hook can be reached.
void engineErrorTrampoline(const char* text) {
    engineErrorCallback(text);
}

void engineFmtErrorTrampoline(const formatted_error* record) {
    engineFmtErrorCallback(record);
}

// The stack size (8 MiB) counts only for a thread that has not started yet, so it is set here. The
// prepare() call runs on the constructing thread; execute() calls it again on its own.
OrvikThread::OrvikThread(QObject* parent) : QThread(parent) {
    setStackSize(8u << 20);
    prepare();
}

OrvikThread::~OrvikThread() {
    // Clears the pointer only while it still names this object, so that destroying an old worker
    // leaves a newer one active. The local copy is needed because a failed exchange writes the
    // value it found into it.
    OrvikThread* self = this;
    g_active.compare_exchange_strong(self, nullptr);
}

OrvikThread* OrvikThread::active() {
    return g_active.load();
}

double OrvikThread::lastFlushTime() {
    return g_lastFlushTime.load();
}

void OrvikThread::prepare() {
    g_active.store(this);
    installIdeEngineHooks();
    g_lastFlushTime.store(omp_get_wtime());
    QMutexLocker lock(&m_outputMutex);
    m_pendingOutput.clear();
}

// Collects text and flushes at most about once per 0.15 seconds. With the last flush at 10.00,
// text at 10.10 stays pending and text at 10.16 takes both along. The lock ends before the flush,
// because forceOutputFlush() takes the same non-recursive mutex.
void OrvikThread::appendOutput(const char* text) {
    {
        QMutexLocker lock(&m_outputMutex);
        m_pendingOutput += engineDecode(text);
    }
    const double now = omp_get_wtime();
    if (now - g_lastFlushTime.load() > kFlushInterval) {
        forceOutputFlush();
        g_lastFlushTime.store(now);
    }
}

void OrvikThread::takePendingOutput(QString& out) {
    QMutexLocker lock(&m_outputMutex);
    // This is a swap: whatever the caller's string held becomes pending output, so it should come
    // in empty.
    if (!m_pendingOutput.isEmpty()) m_pendingOutput.swap(out);
}

bool OrvikThread::onTargetThread() const {
    QObject* target = dynamic_cast<QObject*>(m_target);
    return target && target->thread() == QThread::currentThread();
}

// The text is moved out under the lock but delivered after it. The signal blocks until the GUI
// side has handled it, and a GUI thread calling takePendingOutput() meanwhile would deadlock on a
// mutex still held here.
void OrvikThread::forceOutputFlush() {
    QString text;
    {
        QMutexLocker lock(&m_outputMutex);
        if (m_pendingOutput.isEmpty()) return;
        text.swap(m_pendingOutput);
    }
    if (onTargetThread())
        m_target->OrvikProgramOutput(text);
    else
        emit sendOutputCallbackResult(text);
}

void OrvikThread::sendClsCommand() {
    QMutexLocker lock(&m_outputMutex);
    QString mode;
    // Looks for the first insert or overwrite code and keeps just its three characters: pending
    // "ab", ESC[o, "cd" becomes ESC[o followed by the clear code. A sequence cut off at the end
    // gives a null character, which matches no mode.
    for (int i = m_pendingOutput.indexOf(QLatin1String("\x1b[")); i >= 0 && mode.isEmpty();
         i = m_pendingOutput.indexOf(QLatin1String("\x1b["), i + 1)) {
        const QChar c = i + 2 < m_pendingOutput.size() ? m_pendingOutput.at(i + 2) : QChar();
        if (c == 'o' || c == 'O' || c == 'i' || c == 'I') mode = m_pendingOutput.mid(i, 3);
    }
    m_pendingOutput = mode + QStringLiteral("\x1b[j");
}

// The flush comes first so that a prompt printed just before is visible when the key is asked for.
// The cell may live on this stack because the signal's connection blocks until the slot has
// returned.
int OrvikThread::requestKey() {
    int cell = -1;
    forceOutputFlush();
    if (onTargetThread())
        m_target->OrvikInputCharProc(&cell);
    else
        emit sendInputCharCallbackResult(&cell);
    return cell;
}

int OrvikThread::requestInputCheck() {
    int cell = -1;
    if (onTargetThread())
        m_target->OrvikInputCheckProc(&cell);
    else
        emit sendInputChkCallbackResult(&cell);
    return cell;
}

int OrvikThread::requestCursor() {
    int cell = -1;
    // The cursor position depends on output that is still pending, so that has to be written
    // first.
    forceOutputFlush();
    if (onTargetThread())
        m_target->OrvikGetCurposProc(&cell);
    else
        emit sendCurposCallbackResult(&cell);
    return cell;
}

void OrvikThread::postFmtError(const formatted_error* record) {
    // The signal carries a non-const pointer, and the record is not copied; the blocking
    // connection keeps it valid until the slot is done.
    auto* r = const_cast<formatted_error*>(record);
    if (onTargetThread())
        m_target->OrvikFmtErrorOutputProc(r);
    else
        emit sendFmtErrorCallbackResult(r);
}

// Waits in steps of 50 ms, so an interruption request is noticed within about one step. After
// withdraw() no answer can write to the cell, which is why it is read without the lock. An answer
// that arrives after giving up is dropped, and the result is -1.
int OrvikThread::waitForAnswer(int* cell) {
    QThread* self = QThread::currentThread();
    bool given = false;
    while (!(given = InputAnswers::waitFor(cell, kWaitStep)))
        if (self->isInterruptionRequested()) break;
    InputAnswers::withdraw(cell);
    return given ? *cell : -1;
}

int OrvikThread::requestWaitKey() {
    // A wait on the GUI thread itself could never be answered.
    if (onTargetThread() || !m_target) return -1;
    forceOutputFlush();
    int cell = -1;
    // Enrolling has to come before the signal: an answer to a cell that is not enrolled yet would
    // be refused, and the wait would go on until an interruption.
    InputAnswers::enroll(&cell);
    emit sendInputCharWaitCallbackResult(&cell);
    return waitForAnswer(&cell);
}

int OrvikThread::requestLine(char* buffer, int size) {
    if (onTargetThread() || !m_target || !buffer || size < 1) return -1;
    forceOutputFlush();
    // The answer writes the line with its terminating zero into the buffer.
    int cell = -1;
    InputAnswers::enroll(&cell, buffer, size);
    emit sendInputStrCallbackResult(buffer, size, &cell);
    return waitForAnswer(&cell);
}

ExecuteThread::ExecuteThread(QObject* parent) : OrvikThread(parent) {}

void ExecuteThread::setNextSourceDir(const QString& dir) {
    QMutexLocker lock(&m_sourceDirMutex);
    m_nextSourceDir = dir;
}

void ExecuteThread::execute(QString cmdStr) {
    QString sourceDir;
    {
        QMutexLocker lock(&m_sourceDirMutex);
        // The swap empties the member, so the directory serves this one command and not the next.
        sourceDir.swap(m_nextSourceDir);
    }
    try {
        prepare();
        const QByteArray bytes = engineEncode(cmdStr);
        CommandAction* bridge = CommandAction::instance();
        ProgramGuard program{nullptr};
        // A single run command is compiled from its file: "run a.src" passes "a.src" on. With a
        // semicolon, as in "run a.src; b", the whole text is compiled as a string instead.
        if (cmdStr.startsWith(QLatin1String("run "), Qt::CaseInsensitive) && !cmdStr.contains(';'))
            program.program = bridge->compileRunFile(cmdStr.mid(4));
        else if (sourceDir.isEmpty())
            program.program = ORVIK_CompileString(mainWorkspace(), bytes.constData(), 0, 0);
        else
            program.program = ORVIK_CompileStringWithPath(mainWorkspace(), bytes.constData(), 0, 0,
                                                          QFile::encodeName(sourceDir).constData());
        if (program.program) {
            // A program that fails to compile sets neither flag; one that starts but returns
            // nonzero sets the first alone.
            bridge->setFlags(CommandAction::FlagProgramStarted);
            if (ORVIK_Execute(program.program) == 0)
                bridge->setFlags(CommandAction::FlagProgramSucceeded);
        }
    } catch (const std::exception& e) {
        qCritical("Exception in ExecuteThread::execute(): %s", e.what());
    } catch (...) {
        qCritical("Unknown exception in ExecuteThread::execute()");
    }
    // Writes what came in since the last timed flush. It has its own try block so that
    // programFinished is emitted even when the run or this flush throws.
    try {
        forceOutputFlush();
    } catch (...) {
        qCritical("Unknown exception in ExecuteThread::execute()");
    }
    emit programFinished();
}

void installIdeEngineHooks() {
    set_input_check_hook(ideInputCheckHook);
    set_key_hook(ideKeyHook);
    set_wait_key_hook(ideWaitKeyHook);
    set_line_input_hook(ideLineInputHook);
    set_cursor_hook(ideCursorHook);
    set_output_hook(ideOutputHook);
    set_error_hook(nullptr);
    set_fmt_error_hook(ideFmtErrorHook);
}

void ideOutputHook(const char* text) {
    if (OrvikThread* t = OrvikThread::active(); t && text) t->appendOutput(text);
}

void ideFmtErrorHook(const formatted_error* record) {
    if (OrvikThread* t = OrvikThread::active(); t && record) t->postFmtError(record);
}

int ideKeyHook() {
    OrvikThread* t = OrvikThread::active();
    return t ? t->requestKey() : -1;
}

int ideWaitKeyHook() {
    OrvikThread* t = OrvikThread::active();
    return t ? t->requestWaitKey() : -1;
}

int ideLineInputHook(char* buffer, int size) {
    OrvikThread* t = OrvikThread::active();
    return t ? t->requestLine(buffer, size) : -1;
}

int ideInputCheckHook() {
    OrvikThread* t = OrvikThread::active();
    return t ? t->requestInputCheck() : -1;
}

int ideCursorHook() {
    OrvikThread* t = OrvikThread::active();
    // Without a worker the cursor reads as column 1, where the other requests report -1.
    return t ? t->requestCursor() : 1;
}

void registerEngineCallbackTypes() {
    qRegisterMetaType<char*>("char*");
    qRegisterMetaType<int*>("int*");
    qRegisterMetaType<formatted_error*>("formatted_error*");
}

void connectEngineCallbacks(OrvikThread* worker, ExecuteCallbackInterface* target) {
    registerEngineCallbackTypes();
    auto* object = dynamic_cast<CommandAction*>(target);
    worker->setCallbackTarget(target);
    if (!object) return;
    // Blocking connections let the slots fill cells on the worker's stack. The wait-key and line
    // requests are queued instead, so that the worker gets to its own wait loop and can leave it
    // on an interruption. Connecting the same pair twice would deliver each signal twice.
    constexpr auto blocking = Qt::BlockingQueuedConnection;
    QObject::connect(worker, &OrvikThread::sendOutputCallbackResult, object,
                     &CommandAction::OrvikProgramOutput, blocking);
    QObject::connect(worker, &OrvikThread::sendFmtErrorCallbackResult, object,
                     &CommandAction::OrvikFmtErrorOutputProc, blocking);
    QObject::connect(worker, &OrvikThread::sendInputCharCallbackResult, object,
                     &CommandAction::OrvikInputCharProc, blocking);
    QObject::connect(worker, &OrvikThread::sendInputCharWaitCallbackResult, object,
                     &CommandAction::OrvikInputCharWaitProc, Qt::QueuedConnection);
    QObject::connect(worker, &OrvikThread::sendInputStrCallbackResult, object,
                     &CommandAction::OrvikInputStringProc, Qt::QueuedConnection);
    QObject::connect(worker, &OrvikThread::sendCurposCallbackResult, object,
                     &CommandAction::OrvikGetCurposProc, blocking);
    QObject::connect(worker, &OrvikThread::sendInputChkCallbackResult, object,
                     &CommandAction::OrvikInputCheckProc, blocking);
    QObject::connect(worker, &OrvikThread::showErrorBox, object, &CommandAction::showErrorBox,
                     blocking);
}

// The connection blocks, so this must be called from a thread other than the target's, or it would
// wait for itself.
void forwardShowErrorBox(OrvikThread* worker, const QString& title, const QString& text) {
    if (worker) emit worker->showErrorBox(title, text);
}

EngineOutputGuard::EngineOutputGuard(bool quiet) : m_quiet(quiet) {
    // The output starts on the console's empty prompt line, which would
    // otherwise stay a prompt under the first line of it.
    if (!quiet)
        if (OVProgramOutput* console = CommandAction::instance()->console())
            console->releaseEmptyPrompt();
    set_output_hook(quiet ? nullptr : consoleOutputHook);
    set_error_hook(quiet ? nullptr : consoleOutputHook);
    set_fmt_error_hook(nullptr);
}

EngineOutputGuard::~EngineOutputGuard() {
    // A quiet guard released no prompt, so it adds none.
    if (m_quiet) return;
    if (OVProgramOutput* console = CommandAction::instance()->console())
        console->addPromptMarker(-1);
}

void consoleOutputHook(const char* text) {
    CommandAction::instance()->OrvikProgramOutput(engineDecode(text));
    // Lets the console repaint during a long call, while keys and clicks stay queued and cannot
    // start something in the middle of it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool runEngineCommand(const QString& code) {
    if (CommandAction::instance()->state() != CommandAction::ModeIdle) return false;
    ProgramHandle_struct* program =
        ORVIK_CompileString(mainWorkspace(), code.toUtf8().constData(), 0, 0);
    if (!program) return false;
    ProgramGuard guard{program};
    return ORVIK_Execute(program) == 0;
}
