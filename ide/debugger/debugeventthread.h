// The engine side of a debug session: compiles the program, opens the run in
// the IDE session record and then waits for the debugger page's commands,
// runs each in the engine and reports the stop, the end or the failure back
// through signals that the page connects blocking-queued. The object lives
// on a plain thread of the page's; it is never started as a thread itself.
#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QWaitCondition>

#include "engine/orvikthread.h"

// The page's view of the session: 0 none, 1 started, 4 paused, 7 a command
// running on the event thread.
enum DebugState : int {
    DebugStateNone = 0,
    DebugStateStarted = 1,
    DebugStatePaused = 4,
    DebugStateBusy = 7
};

// The commands the page posts.
enum DebugEvent : int {
    DebugEventNone = 0,
    DebugEventStepIn = 1,
    DebugEventStepOver = 2,
    DebugEventStepOut = 3,
    DebugEventRunToCursor = 4,
    DebugEventContinue = 5,
    DebugEventStop = 6
};

Q_DECLARE_METATYPE(DebugState)
Q_DECLARE_METATYPE(DebugEvent)

class DebugEventThread : public OrvikThread {
    Q_OBJECT

  public:
    explicit DebugEventThread(QObject* parent = nullptr);

    // GUI thread: hands a command to the waiting session.
    void postDebugEvent(DebugEvent event);
    // The engine's result of the last command: 0 stopped, -1 ended, -2 error,
    // -3 interrupted.
    int runDebugCommand(DebugEvent event);
    void processDebugEvent(DebugEvent event);

  signals:
    void newMode(DebugState mode);
    void setViewLine(int line);
    void openSource(QString file);
    void displayDebugPosition();
    void rebuildBreakpoints();
    void reloadSymbolWatch();
    void reloadStackFrame();
    void showStatusText(QString text);
    void enableDebugActions(bool enabled, bool ignoreStop = false);

  public slots:
    // Runs the whole session of the file; returns when the program is over.
    void debugFile(QString filename);
    // Where the next run-to-cursor command stops (line one-based).
    void setRunToArgs(QString filename, int line);

  private:
    void finishWithError(const QString& text);
    QString statusWithLines(const char* text) const;

    int state = 0;
    QString statusText;
    QString runToFile;
    int runToLine = 0;
    DebugEvent pendingEvent = DebugEventNone;
    QMutex eventMutex;
    QWaitCondition eventCondition;
};
