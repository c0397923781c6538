// The engine's headers come first: they use a word that Qt defines as a macro.
#include "enorvik.h"
#include "enorvik_args.h"
#include "engine_global.h"
#include "error_text.h"

#include "data/privateworkspace.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QEventLoop>
#include <QtCore/QFuture>
#include <QtCore/QFutureWatcher>

#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "engine/bridgeutils.h"
#include "engine/expressionevaluator.h"
#include "engine/workspaceaccess.h"
#include "preferences/preferencesdata.h"

namespace {

// The evaluator that receives the engine's error reports on this thread.
thread_local ExpressionEvaluator* reportTarget = nullptr;

void reportError(const char* text) {
    if (reportTarget) reportTarget->appendErrorText(text);
}

void reportFormattedError(const formatted_error* record) {
    if (reportTarget) reportTarget->appendFormattedError(record);
}

// While it lives, this thread's engine errors go to the evaluator; the
// thread's own hooks and target are back when it goes.
class ReportScope {
  public:
    explicit ReportScope(ExpressionEvaluator* evaluator) : savedTarget(reportTarget) {
        reportTarget = evaluator;
        hooks.setErrorHooks(reportError, reportFormattedError);
    }
    ~ReportScope() { reportTarget = savedTarget; }
    ReportScope(const ReportScope&) = delete;
    ReportScope& operator=(const ReportScope&) = delete;

  private:
    EngineHookScope hooks;
    ExpressionEvaluator* savedTarget;
};

void clearReports(ExpressionEvaluator* evaluator) {
    evaluator->message.clear();
    evaluator->errors.clear();
}

// An entry that failed without saying which error (an over-long text, a
// workspace that could not be made) leaves the thread's error number: the
// evaluator gets its text as the engine writes it.
void reportSilentFailure(ExpressionEvaluator* evaluator) {
    const int number = get_thread_error();
    if (number == 0) return;
    const QString code = QStringLiteral("G%1").arg(number, 4, 10, QLatin1Char('0'));
    if (evaluator->message.contains(code)) return;
    if (!evaluator->message.isEmpty() && !evaluator->message.endsWith(QLatin1Char('\n')))
        evaluator->message += QLatin1Char('\n');
    evaluator->message +=
        QStringLiteral("error %1 : %2\n").arg(code, QString::fromUtf8(error_text(number)));
}

ArgList_s* executeExpression(ExpressionEvaluator* evaluator, ProgramHandle_struct* program) {
    clearReports(evaluator);
    ReportScope scope(evaluator);
    return ORVIK_ExecuteExpression(program);
}

// The expression run the GUI thread is waiting for; a call made from the
// events processed meanwhile waits for it to end before it starts.
thread_local QFuture<ArgList_s*>* waitingRun = nullptr;

void waitFor(const QFuture<ArgList_s*>& future) {
    if (future.isFinished()) return;
    QEventLoop loop;
    QFutureWatcher<ArgList_s*> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

SymbolView* evaluateInPrivateWorkspace(ExpressionEvaluator* evaluator, const QString& expression,
                                       const QString& setupCode,
                                       WorkspaceHandle_struct* workspace) {
    if (!evaluator) return nullptr;
    if (waitingRun) waitFor(*waitingRun);

    WorkspaceHandle_struct* privateWorkspace = nullptr;
    const auto freeWorkspace = [&]() {
        if (privateWorkspace) ORVIK_FreeWorkspace(privateWorkspace);
    };
    if (!workspace) {
        clearReports(evaluator);
        set_thread_error(0);
        privateWorkspace = ORVIK_NewWorkspace(randomAlphaNumString(16).toLatin1().constData());
        if (!privateWorkspace) {
            reportSilentFailure(evaluator);
            return nullptr;
        }
        workspace = privateWorkspace;
    }

    const PreferencesData& preferences = PreferencesData::instance();
    if (!setupCode.isEmpty()) {
        clearReports(evaluator);
        ReportScope scope(evaluator);
        const QByteArray bytes = preferences.encode(setupCode);
        ProgramHandle_struct* setup = ORVIK_CompileString(workspace, bytes.constData(), 0, 0);
        if (!setup) {
            freeWorkspace();
            return nullptr;
        }
        const int status = ORVIK_Execute(setup);
        ORVIK_FreeProgram(setup);
        if (status != 0) {
            freeWorkspace();
            return nullptr;
        }
    }

    ProgramHandle_struct* program = nullptr;
    {
        clearReports(evaluator);
        ReportScope scope(evaluator);
        set_thread_error(0);
        program =
            ORVIK_CompileExpression(workspace, preferences.encode(expression).constData(), 0, 0);
        if (!program) reportSilentFailure(evaluator);
    }
    if (!program) {
        freeWorkspace();
        return nullptr;
    }

    QFuture<ArgList_s*> future = QtConcurrent::run(executeExpression, evaluator, program);
    QFuture<ArgList_s*>* outer = waitingRun;
    waitingRun = &future;
    waitFor(future);
    waitingRun = outer;
    ArgList_s* values = future.result();

    SymbolView* view = nullptr;
    if (values) {
        if (values->count > 0 && values->entries) {
            values->entries[0].owns = 0;
            view = makeSymbolView("__unused_var__", &values->entries[0], workspace);
        }
        ORVIK_FreeArgList(values);
    }
    ORVIK_FreeProgram(program);
    if (privateWorkspace) {
        freeWorkspace();
        // The dataframe metadata of the value lived in the private workspace.
        if (view) {
            view->metaInfo.clear();
            view->metadataWorkspace = nullptr;
        }
    }
    return view;
}
