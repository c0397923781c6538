// The engine side of the IDE's engine bridge: the worker base whose object
// the host hooks of an engine thread report to, the command worker, the hook
// functions themselves, and the short engine calls the GUI thread makes.
#pragma once

#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <atomic>
#include <functional>

struct formatted_error;
class ExecuteCallbackInterface;

class OrvikThread : public QThread {
    Q_OBJECT

  public:
    explicit OrvikThread(QObject* parent = nullptr);
    ~OrvikThread() override;

    // Makes this object the one the hooks report to, installs the hooks on
    // the calling thread, restarts the flush clock and drops pending output.
    void prepare();

    // Engine output of any thread of the running program.
    void appendOutput(const char* text);
    // GUI side: takes the pending output when there is any.
    void takePendingOutput(QString& out);

    // The worker whose hooks are live, and the time of its last flush
    // (seconds of omp_get_wtime).
    static OrvikThread* active();
    static double lastFlushTime();

    // The GUI-side object the signals are connected to; the hooks call it
    // directly when they run on its own thread, where a blocking queued
    // signal would wait for itself.
    void setCallbackTarget(ExecuteCallbackInterface* target) { m_target = target; }
    ExecuteCallbackInterface* callbackTarget() const { return m_target; }

    // Each request hands the GUI side its answer cell and waits for it.
    int requestKey();
    int requestInputCheck();
    int requestCursor();
    int requestWaitKey();
    int requestLine(char* buffer, int size);
    void postFmtError(const formatted_error* record);

  signals:
    void sendOutputCallbackResult(QString text);
    void sendErrorCallbackResult(char* text);
    void sendFmtErrorCallbackResult(formatted_error* record);
    void sendInputCharCallbackResult(int* ret);
    // The cells and the buffer are enrolled in InputAnswers while the
    // request waits: the receiver answers through it.
    void sendInputCharWaitCallbackResult(int* ret);
    void sendInputStrCallbackResult(char* buffer, int size, int* ret);
    void sendCurposCallbackResult(int* ret);
    void sendInputChkCallbackResult(int* ret);
    void showErrorBox(QString title, QString text);
    void programFinished(QString message = QString());

  public slots:
    // The screen-clearing request: the pending output becomes the clear
    // code, kept behind a pending insert or overwrite mode code.
    void sendClsCommand();
    // Hands the pending output to the GUI side and waits until it has it.
    void forceOutputFlush();

  private:
    bool onTargetThread() const;
    int waitForAnswer(int* cell);

    QString m_pendingOutput;
    QMutex m_outputMutex;
    ExecuteCallbackInterface* m_target = nullptr;
};

// Runs the commands of the bridge on the engine thread.
class ExecuteThread : public OrvikThread {
    Q_OBJECT

  public:
    explicit ExecuteThread(QObject* parent = nullptr);

    // The directory that stands in for the working directory of the next
    // command's text (relative includes, __FILE_DIR), empty for none. The
    // bridge sets it just before it sends that command, and the command
    // takes it: one command is in flight at a time, the rest wait in the
    // bridge's queue with their directories.
    void setNextSourceDir(const QString& dir);

  public slots:
    void execute(QString cmdStr);

  private:
    QMutex m_sourceDirMutex;
    QString m_nextSourceDir;
};

// The hooks of an engine thread of the IDE.
void installIdeEngineHooks();
void ideOutputHook(const char* text);
void ideFmtErrorHook(const formatted_error* record);
int ideKeyHook();
int ideWaitKeyHook();
int ideLineInputHook(char* buffer, int size);
int ideInputCheckHook();
int ideCursorHook();

// Process-wide error callbacks and the hook functions that call them; a
// trampoline is installed only once its callback is set.
extern std::function<void(const char*)> engineErrorCallback;
extern std::function<void(const formatted_error*)> engineFmtErrorCallback;
void engineErrorTrampoline(const char* text);
void engineFmtErrorTrampoline(const formatted_error* record);

// Registers the pointer and record types of the signals above, which would
// otherwise never cross threads, and connects the worker to the target.
void registerEngineCallbackTypes();
void connectEngineCallbacks(OrvikThread* worker, ExecuteCallbackInterface* target);
void forwardShowErrorBox(OrvikThread* worker, const QString& title, const QString& text);

// Short engine calls on the GUI thread: while the guard lives, engine output
// and error text go straight to the console (or nowhere when quiet).
class EngineOutputGuard {
  public:
    explicit EngineOutputGuard(bool quiet);
    ~EngineOutputGuard();
    EngineOutputGuard(const EngineOutputGuard&) = delete;
    EngineOutputGuard& operator=(const EngineOutputGuard&) = delete;

  private:
    bool m_quiet;
};

void consoleOutputHook(const char* text);
// Compiles and runs code in the main workspace on the calling (GUI) thread;
// refused (false, nothing run) unless the bridge is idle.
bool runEngineCommand(const QString& code);
