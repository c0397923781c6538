// The IDE's engine bridge: the one object that owns the engine. It starts
// the engine, owns the thread it runs on, runs or queues the commands of the
// IDE, answers the engine's input requests from what the user types, and
// keeps the execution state and the run flags of the last command.
#pragma once

#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>

#include "engine/executecallbackinterface.h"
#include "pages/pagebridgeaccess.h"

class AbstractQsciScintilla;
class QEventLoop;
class QLocalServer;
class QLocalSocket;
class QThread;
class QTimer;
class ExecuteThread;
class OVProgramOutput;
struct IdeSession_struct;
struct IdeEngineOptions;
struct ProgramHandle_struct;
struct formatted_error;
struct plotAnnotation;
struct qwtGraph;

class CommandAction : public QObject, public ExecuteCallbackInterface, public PageBridgeAccess {
    Q_OBJECT
    Q_INTERFACES(ExecuteCallbackInterface)

  public:
    enum OrvikMode { ModeIdle = 1, ModeRunning = 2, ModeWaitKey = 4, ModeWaitLine = 8 };

    enum EngineCommandFlags {
        FlagMessagePosted = 1,
        FlagErrorPosted = 2,
        FlagProgramStarted = 4,
        FlagProgramSucceeded = 8,
        FlagStopRequested = 16,
        FlagStartupFile = 32,
        FlagBatchMode = 0x2000,
    };

    static CommandAction* instance();

    // Starts the engine with its main workspace "one"; start-up failures show
    // a box and end the process with status 1.
    int initialize();
    // The same with the session's engine options given (the main window
    // takes them from the preferences).
    int initialize(const IdeEngineOptions& options);

    OrvikMode state() const { return m_state; }
    void setState(int mode);

    // A command run from an editor carries its file's directory, which the
    // engine thread's compile takes for the working directory of the text;
    // commands typed in the console carry none.
    void executeCommand(QString command, bool skipPrefixCommands, bool fromConsole,
                        const QString& sourceDir = QString());
    // Code the IDE wrote (an import, a transformation) whose temporaries
    // leave the workspace once it has run, whether it failed or not.
    void executeGeneratedCode(const QString& code, const QStringList& temporaries);
    bool runQueuedCommand();
    QStringList commandQueue() const;
    // Appends a command for runQueuedCommand to start.
    void enqueueCommand(const QString& command, const QString& sourceDir = QString()) {
        m_commandQueue.append({command, sourceDir, {}});
    }

    void setFlags(int mask);
    void clearFlags(int mask);
    bool testFlags(int mask);
    void clearRunFlags();

    QString findSourceFile(const QString& name);
    // Writes a command at the console's prompt as if typed there: the
    // prompt line holds it, and what the command prints follows below.
    void echoCommandAtPrompt(const QString& command);
    ProgramHandle_struct* compileRunFile(QString name);
    static bool isCompiledFile(QString name);

    // Quits and joins the engine thread, then frees the main workspace and
    // shuts the engine down; once, when the application is about to quit.
    void shutdown();
    int shutdownEngine();

    IdeSession_struct* ideSession() const { return m_ideSession; }
    ExecuteThread* executeThread() const { return m_executeThread; }
    QThread* engineThread() const { return m_engineThread; }

    // Out of line: the console's class is only declared here, so that this
    // header stands without the editor component's headers.
    void setConsole(OVProgramOutput* console);
    OVProgramOutput* console() const;

    // What the page base asks of the bridge (PageBridgeAccess).
    QWidget* consoleWidget() override;
    bool postedErrorOrMessage() override;
    bool settingsWereReset() override;
    bool isStartingUp() const override { return startingUp; }
    void runEditorText(const QString& text) override { executeCommand(text, false, false); }

    // What the user typed while a program ran (16-bit key codes, a line
    // ending at code 10), and the reply to the request that waits now.
    void typeAhead(const QString& keys);
    QString typeAheadKeys() const { return m_typeAheadKeys; }
    void setInputReply(const QString& reply);
    QString inputReply() const { return m_inputReply; }
    QStringList history() const { return m_history; }

    QString errorText() const { return m_errorText; }
    QString translationTempFile() const { return m_translationTempFile; }

    bool startingUp = true;
    bool settingsReset = false;

    // The helpers beside the bridge.
    QString makeTempFileName(const QString& prefix, const QString& suffix);
    void playSound(int kind);
    void raiseConsole();
    void startOutputTimer(int milliseconds);
    // Ctrl+E of the editors: the data page shows the variable at the caret
    // (an intrinsic's name is refused with a box). The text of the editor
    // document that shows the file, when one does; false otherwise. Both
    // read editors, so they live in the editor's library
    // (editor/commandaction_editors.cpp), which this header does not name.
    void openSymbolAtCursor(AbstractQsciScintilla* editor) override;
    bool openDocumentText(const QString& fileName, QByteArray* out);

    // The link to the vector-graphics viewer: the local server every viewer
    // started from here connects back to, and the show request of the old
    // graph commands (engine thread; 0, or 1 when nothing could be shown).
    QString viewerServerName() const { return m_viewerServerName; }
    bool viewerAccepted() const { return m_viewerAccepted; }
    bool viewerConnected() const;
    void emitWqvDataReadyToSend(const QString& text) { emit wqvDataReadyToSend(text); }
    int showOldGraphic(const char* file, const char* options);
    // The working directory the viewer is told; the main window's box
    // sets it once there is one.
    void setViewerWorkingDirectory(const QString& directory) { m_viewerCwd = directory; }

    // The graph requests of the engine's plot commands (graphcallbacks.cpp):
    // called on the engine thread, each waits until its slot has run on the
    // GUI thread; called on the GUI thread, the slot runs at once.
    void emitRequestGraph(qwtGraph* graph);
    void emitRequestAddCurves(qwtGraph* graph);
    void emitRequestAddAnnotation(plotAnnotation* annotation);
    void emitRequestNewGraphTab();
    void emitRequestCloseAllGraphs();
    void emitRequestSaveGraph(const QString& file, double width, double height, int unit, int dpi);
    // The graphics page's similar-curve count for the record (any thread);
    // 0 without a page or an active graph container.
    int similarGraphCount(qwtGraph* graph);

    // How a typed command line is read: its statements (split at each ";"
    // outside a quoted name), and the file name of a run, edit or debug
    // statement without its quotes.
    static QStringList commandParts(const QString& command);
    static QString prefixFileName(const QString& text);

  signals:
    void updateAllErrors(formatted_error* record);
    void clearAllErrors();
    void executeOrvikCmd(QString command);
    void foundExistingRunFile(QString path);
    void workingDirChanged(QString directory);
    void wqvDataReadyToSend(QString text);
    void requestGraph(qwtGraph* graph);
    void requestAddCurves(qwtGraph* graph);
    void requestAddAnnotation(plotAnnotation* annotation);
    void requestNewGraphTab();
    void requestSaveGraph(QString file, double width, double height, int unit, int dpi);
    void requestCloseAllGraphs();
    void modeChanged(CommandAction::OrvikMode mode);

  public slots:
    void executeDone(bool notification = true);
    void OrvikErrorOutputProc(char* text) override;
    void OrvikFmtErrorOutputProc(formatted_error* record) override;
    void OrvikInputCharProc(int* ret) override;
    void OrvikInputCharWaitProc(int* ret) override;
    void OrvikInputStringProc(char* pszStr, int len, int* ret) override;
    void OrvikGetCurposProc(int* ret) override;
    void OrvikProgramOutput(QString output) override;
    void OrvikInputCheckProc(int* ret) override;
    void showErrorBox(QString title, QString msg) override;
    void flushExecOutputBuffer(bool forceUpdate = false);

  private slots:
    void readWqvData();
    void acceptWqvConnection();
    void sendWqvData(QString text);
    void deleteSocket();
    // The graph requests on the GUI thread, forwarded to the graphics page.
    int processGraph(qwtGraph* graph);
    int processAddCurves(qwtGraph* graph);
    void processNewGraphTab();
    void processSaveGraph(QString file, double width, double height, int unit, int dpi);
    int processAddGraphAnnotation(plotAnnotation* annotation);
    void processCloseAllGraphs();

  private:
    CommandAction();
    void startViewerServer();
    // The engine's graph host table as the IDE answers it.
    void installGraphHost();
    void connectGraphRequests();
    ~CommandAction() override;

    [[noreturn]] void failStart(const QString& text, bool critical);
    void writeConsole(const QString& text);
    void closeMainWindow();
    bool beginWait(int mode);
    QString errorStatusText();
    void editPrefixFile(const QString& name);
    bool debugPrefixFile(const QString& name);
    void bringConsoleForwardOnOutput();
    // A boolean preference, its store's default where it holds no value.
    static bool preferenceOn(int key);
    bool waitForReply();
    void endWait();
    void rememberSourcePath();

    QThread* m_engineThread = nullptr;
    IdeSession_struct* m_ideSession = nullptr;
    OrvikMode m_state = ModeIdle;
    ExecuteThread* m_executeThread = nullptr;
    QTimer* m_outputTimer = nullptr;
    QString m_translationTempFile;
    struct QueuedCommand {
        QString text;
        QString sourceDir;
        QStringList temporaries;
    };
    QList<QueuedCommand> m_commandQueue;
    // The temporaries of the generated code that runs.
    QStringList m_runTemporaries;
    QPointer<OVProgramOutput> m_console;
    bool m_flushing = false;
    QString m_errorText;
    QMutex m_flagsMutex;
    int m_runFlags = 0;

    QString m_typeAheadKeys;
    QString m_inputReply;
    QStringList m_history;
    QEventLoop* m_waitLoop = nullptr;
    OrvikMode m_stateBeforeWait = ModeIdle;
    QByteArray m_idleSourcePath;
    bool m_shutDown = false;
    QString m_tempDir;

    QLocalServer* m_viewerServer = nullptr;
    QString m_viewerServerName;
    QPointer<QLocalSocket> m_viewerSocket;
    qint16 m_viewerBlockSize = 0;
    std::atomic<bool> m_viewerAccepted{false};
    QString m_viewerCwd;
};

// Carried by modeChanged, also across threads and to signal spies.
Q_DECLARE_METATYPE(CommandAction::OrvikMode)
