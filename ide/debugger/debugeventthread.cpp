// The engine's headers come before any Qt header (see CMakeLists.txt).
#include "enorvik.h"
#include "uidebug/ide_session.h"

#include "debugger/debugeventthread.h"

#include <QtCore/QMutexLocker>

#include <exception>

#include "engine/commandaction.h"

// Both enums are registered because newMode carries a DebugState across threads, and a queued
// connection can copy only types the meta-type system knows.
DebugEventThread::DebugEventThread(QObject* parent) : OrvikThread(parent) {
    qRegisterMetaType<DebugEvent>("DebugEvent");
    qRegisterMetaType<DebugState>("DebugState");
}

// debugFile() holds this mutex while a command runs and gives it up only inside wait(). A post
// made meanwhile blocks here until the session waits again, so clearing pendingEvent after a
// command cannot wipe out a newer one. There is one slot, not a queue: a second post before the
// session wakes replaces the first.
void DebugEventThread::postDebugEvent(DebugEvent event) {
    QMutexLocker lock(&eventMutex);
    pendingEvent = event;
    eventCondition.wakeAll();
}

// Written without the mutex: the caller must do this while the session waits, and post the command
// afterwards. The lock in postDebugEvent() then makes both values visible to the event thread.
void DebugEventThread::setRunToArgs(QString filename, int line) {
    runToFile = filename;
    runToLine = line;
}

QString DebugEventThread::statusWithLines(const char* text) const {
    return tr(text).arg(ide_session_lines_executed(CommandAction::instance()->ideSession()));
}

void DebugEventThread::finishWithError(const QString& text) {
    emit programFinished(tr("Debugger quit with errors"));
    emit showErrorBox(tr("Debug Error"), text);
}

void DebugEventThread::debugFile(QString filename) {
    IdeSession_struct* session = CommandAction::instance()->ideSession();
    ProgramHandle_struct* program = nullptr;
    bool started = false;
    try {
        // A command is posted only to a paused session, so none is pending
        // here but the stop of a page that goes away while the session
        // starts: it is kept, and ends the session at its first stop.
        prepare();
        state = 1;
        statusText.clear();
        program = CommandAction::instance()->compileRunFile(filename);
        if (!program) {
            state = 0;
            finishWithError(tr("The file could not be compiled."));
            return;
        }
        if (ide_session_debug_start(session, program) != 0) {
            // A failed start has ended and reset the session already.
            ORVIK_FreeProgram(program);
            state = 0;
            finishWithError(tr("Aborting debug session"));
            return;
        }
        started = true;
        emit newMode(DebugStateStarted);
        emit displayDebugPosition();
        emit reloadStackFrame();
        emit reloadSymbolWatch();
        emit rebuildBreakpoints();
        emit enableDebugActions(true, false);
        emit newMode(DebugStatePaused);
        // The lock stays held for the whole loop, commands included.
        QMutexLocker lock(&eventMutex);
        for (;;) {
            // A wake-up without a command (a spurious one) waits again.
            while (pendingEvent == DebugEventNone) eventCondition.wait(&eventMutex);
            processDebugEvent(pendingEvent);
            pendingEvent = DebugEventNone;
            if (state != 1) break;
        }
        lock.unlock();
        // Cleared before the teardown, as program is after it is freed, so that an exception from
        // a later step does not make the cleanup below end the session a second time.
        started = false;
        ide_session_debug_release_stack(session);
        ide_session_debug_end(session);
        ORVIK_FreeProgram(program);
        program = nullptr;
        forceOutputFlush();
        state = 0;
        emit programFinished(statusText);
    } catch (const std::exception& e) {
        qCritical("Exception in DebugEventThread::debugFile(): %s", e.what());
    } catch (...) {
        qCritical("Unknown exception in DebugEventThread::debugFile()");
    }
    if (state == 0) return;
    // Only an exception gets here: the run is ended as far as it got.
    if (session && started) {
        ide_session_debug_release_stack(session);
        ide_session_debug_end(session);
    }
    if (program) ORVIK_FreeProgram(program);
    state = 0;
    emit programFinished(tr("Debugger quit due to internal error"));
}

// Only a result of 0 keeps the session alive; anything else sets state to 2, which ends the loop
// in debugFile(). A stop reports Paused last, because that makes the page send its waiting
// breakpoint changes and take commands again. After -1 the program has run to its end, so no
// position is shown, while -2 and -3 still show the line they stopped on.
void DebugEventThread::processDebugEvent(DebugEvent event) {
    if (state != 1) return;
    const int r = runDebugCommand(event);
    if (r == 0) {
        emit enableDebugActions(true, true);
        emit displayDebugPosition();
        emit newMode(DebugStatePaused);
        return;
    }
    state = 2;
    if (r != -1) emit displayDebugPosition();
}

int DebugEventThread::runDebugCommand(DebugEvent event) {
    IdeSession_struct* session = CommandAction::instance()->ideSession();
    int r = 0;
    switch (event) {
    case DebugEventStepIn:
        r = ide_session_step_into(session, 1);
        break;
    case DebugEventStepOver:
        r = ide_session_step_over(session, 1);
        break;
    case DebugEventStepOut:
        r = ide_session_step_out(session);
        break;
    case DebugEventRunToCursor: {
        // The byte array needs a name of its own: constData() points into it and must stay valid
        // for the whole engine call.
        const QByteArray file = runToFile.toLocal8Bit();
        r = ide_session_run_to_line(session, file.constData(), runToLine, 1);
        break;
    }
    case DebugEventContinue:
        r = ide_session_run(session);
        break;
    // Stop runs nothing in the engine. The -3 alone makes processDebugEvent() leave the loop, and
    // debugFile() then ends the session.
    case DebugEventStop:
        forceOutputFlush();
        statusText = statusWithLines("User interrupt during line of execution %1");
        return -3;
    default:
        return 0;
    }
    forceOutputFlush();
    switch (r) {
    case -1:
        statusText = statusWithLines("Program done after %1 lines of execution");
        return -1;
    case -2:
        statusText = statusWithLines("Program abort during line of execution %1");
        return -2;
    case -3:
        statusText = statusWithLines("User interrupt during line of execution %1");
        return -3;
    default:
        emit reloadSymbolWatch();
        return r;
    }
}
