// The expression evaluator on the global thread pool with a real engine: the
// values an expression leaves, an engine error's text and its record kept
// after the hook ran, a second evaluation starting empty, one evaluation at a
// time, and the pool thread's own hooks back in place afterwards.
#include <QtConcurrent/QtConcurrent>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThreadPool>
#include <QtWidgets/QApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "engine/commandaction.h"
#include "engine/expressionevaluator.h"
#include "engine/ovprogramoutput.h"
#include "enorvik.h"
#include "enorvik_args.h"
#include "hooks.h"
#include "qttest.h"
#include "scratch_engine.h"
#include "value.h"

namespace {

void ownErrorHook(const char*) {}

} // namespace

class EvaluatorTest : public QObject {
    Q_OBJECT

    WorkspaceHandle_struct* workspace = nullptr;

    // Compiles and evaluates on the pool, as the previews do.
    ArgList_s* run(ExpressionEvaluator& evaluator, const char* text) {
        ProgramHandle_struct* program = ORVIK_CompileExpression(workspace, text, 0, 0);
        if (!program) return nullptr;
        ArgList_s* result = QtConcurrent::run(QThreadPool::globalInstance(), &evaluator,
                                              &ExpressionEvaluator::evaluate, program)
                                .result();
        ORVIK_FreeProgram(program);
        return result;
    }

  private slots:
    void initTestCase() {
        const QString dir = orvik_qttest::scratchPath(QStringLiteral("evaluator.%1")).arg(getpid());
        QVERIFY(engine_test::prepareScratchEngine(dir));
        QCOMPARE(CommandAction::instance()->initialize(), 0);
        // A private workspace, as the callers make one.
        workspace = ORVIK_NewWorkspace("evaluatorprivate");
        QVERIFY(workspace);
        QCOMPARE(ORVIK_PutDouble(workspace, "x", 4), 0);
    }

    void cleanupTestCase() {
        if (workspace) ORVIK_FreeWorkspace(workspace);
        CommandAction::instance()->shutdown();
    }

    void valuesOfTheExpression() {
        ExpressionEvaluator evaluator;
        ArgList_s* out = run(evaluator, "x * 2 + 1");
        QVERIFY(out);
        QCOMPARE(out->count, 1);
        QCOMPARE(out->entries[0].type, uint32_t(MAT));
        QCOMPARE(*static_cast<double*>(out->entries[0].data), 9.0);
        QVERIFY(evaluator.message.isEmpty());
        QVERIFY(evaluator.errors.isEmpty());
        ORVIK_FreeArgList(out);
    }

    // The record is read after the hook returned: it must be the
    // evaluator's own copy. The second evaluation starts empty.
    void errorsKeptThenCleared() {
        ExpressionEvaluator evaluator;
        ArgList_s* out = run(evaluator, "ones(2,1) + ones(3,1)");
        QVERIFY(!out || out->count == 0);
        if (out) ORVIK_FreeArgList(out);
        QVERIFY2(evaluator.message.contains(QStringLiteral("incompatible dimensions")),
                 qPrintable(evaluator.message));
        QVERIFY(!evaluator.errors.isEmpty());
        QCOMPARE(evaluator.errors.first().number, 520);
        QCOMPARE(QString::fromUtf8(evaluator.errors.first().text),
                 QStringLiteral("Arguments have incompatible dimensions"));

        out = run(evaluator, "x");
        QVERIFY(out);
        ORVIK_FreeArgList(out);
        QVERIFY(evaluator.message.isEmpty());
        QVERIFY(evaluator.errors.isEmpty());
    }

    // Hooks a pool thread had before stay its own; the process-wide
    // callbacks go back to their earlier targets.
    void hooksRestored() {
        std::atomic<bool> restored{false};
        ProgramHandle_struct* program = ORVIK_CompileExpression(workspace, "x", 0, 0);
        QVERIFY(program);
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        QtConcurrent::run(&pool, [&] {
            set_error_hook(ownErrorHook);
            ExpressionEvaluator evaluator;
            ArgList_s* out = evaluator.evaluate(program);
            if (out) ORVIK_FreeArgList(out);
            restored = get_thread_hooks().error_output == &ownErrorHook &&
                       get_thread_hooks().fmt_error == nullptr;
        }).waitForFinished();
        ORVIK_FreeProgram(program);
        QVERIFY(restored);
    }

    // Evaluations started together take turns: each keeps only its own
    // texts.
    void oneAtATime() {
        ExpressionEvaluator a, b;
        ProgramHandle_struct* bad =
            ORVIK_CompileExpression(workspace, "ones(2,1) + ones(3,1)", 0, 0);
        ProgramHandle_struct* good = ORVIK_CompileExpression(workspace, "x + 1", 0, 0);
        QVERIFY(bad && good);
        for (int round = 0; round < 20; ++round) {
            auto fa = QtConcurrent::run(&a, &ExpressionEvaluator::evaluate, bad);
            auto fb = QtConcurrent::run(&b, &ExpressionEvaluator::evaluate, good);
            ArgList_s* ra = fa.result();
            ArgList_s* rb = fb.result();
            if (ra) ORVIK_FreeArgList(ra);
            QVERIFY(rb);
            ORVIK_FreeArgList(rb);
            QVERIFY(!a.errors.isEmpty());
            QVERIFY(b.message.isEmpty());
            QVERIFY(b.errors.isEmpty());
        }
        ORVIK_FreeProgram(bad);
        ORVIK_FreeProgram(good);
    }
};

ORVIK_QT_TEST(EvaluatorTest)
#include "evaluator_test.moc"
