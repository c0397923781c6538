// Evaluation in a private workspace against the real engine: values handed
// back as views, failures as null with the engine's message, the user's
// workspace untouched, workspaces created and freed (counted at the
// engine's entry points), error reports kept apart per evaluator, and a
// request made while one is waiting.
#include "engine_library_fixture.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>

#include <cmath>

#include "common/idehelpers.h"
#include "data/symbolutil.h"
#include "qttest.h"

namespace {

int created = 0;
int freed = 0;
QByteArray lastName;

} // namespace

// The test program is linked with --wrap for the two workspace entries.
extern "C" {
WorkspaceHandle_struct* __real_ORVIK_NewWorkspace(const char* name);
void __real_ORVIK_FreeWorkspace(WorkspaceHandle_struct* wh);
WorkspaceHandle_struct* __wrap_ORVIK_NewWorkspace(const char* name) {
    WorkspaceHandle_struct* handle = __real_ORVIK_NewWorkspace(name);
    if (handle) {
        ++created;
        lastName = name;
    }
    return handle;
}
void __wrap_ORVIK_FreeWorkspace(WorkspaceHandle_struct* wh) {
    if (wh) ++freed;
    __real_ORVIK_FreeWorkspace(wh);
}
}

class PrivateWorkspaceTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(libfixture::ready()); }

    void init() {
        created = 0;
        freed = 0;
    }

    void valueComesBackAsView() {
        ExpressionEvaluator evaluator;
        auto view = libfixture::evaluate(QStringLiteral("seqa(1, 1.5, 5)"), QString(), &evaluator);
        QVERIFY(view);
        QCOMPARE(view->name, QStringLiteral("__unused_var__"));
        QCOMPARE(view->rows, 5);
        QCOMPARE(view->cols, 1);
        QCOMPARE(libfixture::numbers(view.get()), (std::vector<double>{1, 2.5, 4, 5.5, 7}));
        QCOMPARE(created, 1);
        QCOMPARE(freed, 1);
        // 16 letters and digits, different on each call.
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{16}$"))
                    .match(QString::fromLatin1(lastName))
                    .hasMatch());
        const QByteArray first = lastName;
        view = libfixture::evaluate(QStringLiteral("1"), QString(), &evaluator);
        QVERIFY(lastName != first);
    }

    void setupDefinesWhatTheExpressionReads() {
        ExpressionEvaluator evaluator;
        auto view = libfixture::evaluate(QStringLiteral("X .> 2 .and X .< 9"),
                                         QStringLiteral("X = 1 | 3 | 9 | 8;"), &evaluator);
        QVERIFY(view);
        QCOMPARE(libfixture::numbers(view.get()), (std::vector<double>{0, 1, 0, 1}));
        QCOMPARE(created, 1);
        QCOMPARE(freed, 1);
    }

    // The user's workspace neither sees the setup's symbols nor loses its
    // own value of the same name.
    void userWorkspaceUntouched() {
        WorkspaceHandle_struct* user = mainWorkspace();
        QVERIFY(user);
        ProgramHandle_struct* p = ORVIK_CompileString(user, "X = 42;", 0, 0);
        QVERIFY(p);
        QCOMPARE(ORVIK_Execute(p), 0);
        ORVIK_FreeProgram(p);
        ExpressionEvaluator evaluator;
        auto view = libfixture::evaluate(QStringLiteral("X"), QStringLiteral("X = 7; fresh = 1;"),
                                         &evaluator);
        QVERIFY(view);
        QCOMPARE(libfixture::numbers(view.get()), std::vector<double>{7});
        // A private workspace starts empty: X is unknown there.
        QVERIFY(!libfixture::evaluate(QStringLiteral("X"), QString(), &evaluator));
        // Read straight from the user's workspace: X is still 42, and fresh
        // was never defined there.
        p = ORVIK_CompileString(user, "userX = X;", 0, 0);
        QVERIFY(p);
        ORVIK_Execute(p);
        ORVIK_FreeProgram(p);
        ProgramHandle_struct* read = ORVIK_CompileExpression(user, "userX", 0, 0);
        QVERIFY(read);
        ArgList_s* values = ORVIK_ExecuteExpression(read);
        QVERIFY(values && values->count == 1);
        std::unique_ptr<SymbolView> userX(makeSymbolView("userX", &values->entries[0], user));
        values->entries[0].owns = 0;
        ORVIK_FreeArgList(values);
        QCOMPARE(libfixture::numbers(userX.get()), std::vector<double>{42});
        ORVIK_FreeProgram(read);
        QVERIFY(!ORVIK_CompileExpression(user, "fresh", 0, 0));
    }

    void givenWorkspaceKeepsItsSymbols() {
        ExpressionEvaluator evaluator;
        WorkspaceHandle_struct* mine = ORVIK_NewWorkspace("mine");
        QVERIFY(mine);
        created = 0;
        std::unique_ptr<SymbolView> v(evaluateInPrivateWorkspace(
            &evaluator, QStringLiteral("a * 2"), QStringLiteral("a = 21;"), mine));
        QVERIFY(v);
        QCOMPARE(libfixture::numbers(v.get()), std::vector<double>{42});
        v.reset(evaluateInPrivateWorkspace(&evaluator, QStringLiteral("a"), QString(), mine));
        QVERIFY(v);
        QCOMPARE(libfixture::numbers(v.get()), std::vector<double>{21});
        QCOMPARE(created, 0);
        QCOMPARE(freed, 0);
        v.reset();
        ORVIK_FreeWorkspace(mine);
    }

    void failuresGiveNullAndTheMessage_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("setup does not compile") << "1"
                                                << "x = ;"
                                                << "G0064";
        QTest::newRow("setup fails when run") << "1"
                                              << "x = ones(1, 2) * ones(1, 3);"
                                              << "G0036";
        QTest::newRow("expression does not compile") << "1 +"
                                                     << ""
                                                     << "G0064";
        QTest::newRow("expression names nothing") << "nosuchvar"
                                                  << ""
                                                  << "G0025";
        QTest::newRow("expression fails after setup") << "ones(1, 2) * ones(1, 3)"
                                                      << "y = 1;"
                                                      << "G0036";
    }

    void failuresGiveNullAndTheMessage() {
        QFETCH(QString, expression);
        QFETCH(QString, setup);
        QFETCH(QString, message);
        ExpressionEvaluator evaluator;
        auto view = libfixture::evaluate(expression, setup, &evaluator);
        QVERIFY(!view);
        QVERIFY(!evaluator.message.isEmpty() || !evaluator.errors.isEmpty());
        if (!message.isEmpty())
            QVERIFY2(evaluator.message.contains(message), qPrintable(evaluator.message));
        QCOMPARE(created, 1);
        QCOMPARE(freed, 1);
    }

    void overLongExpressionIsRefused() {
        ExpressionEvaluator evaluator;
        QString expression = QStringLiteral("1") + QString(81870, QLatin1Char(' '));
        auto view = libfixture::evaluate(expression, QString(), &evaluator);
        QVERIFY(!view);
        QVERIFY2(evaluator.message.contains(QLatin1String("G0006")), qPrintable(evaluator.message));
        QCOMPARE(freed, created);
        // Just below the limit still runs.
        auto fits = libfixture::evaluate(QStringLiteral("1") + QString(81000, QLatin1Char(' ')),
                                         QString(), &evaluator);
        QVERIFY(fits);
    }

    // Two evaluations with different errors report to their own
    // evaluators, and nothing reaches an evaluator after its call.
    void reportsStayWithTheirEvaluator() {
        auto first = std::make_unique<ExpressionEvaluator>();
        auto second = std::make_unique<ExpressionEvaluator>();
        QVERIFY(!libfixture::evaluate(QStringLiteral("ones(1, 2) * ones(1, 3)"), QString(),
                                      first.get()));
        QVERIFY(!libfixture::evaluate(QStringLiteral("1 +"), QString(), second.get()));
        QVERIFY(first->message.contains(QLatin1String("G0036")));
        QVERIFY(!first->message.contains(QLatin1String("G0064")));
        QVERIFY(second->message.contains(QLatin1String("G0064")));
        QVERIFY(!second->message.contains(QLatin1String("G0036")));
        // The first evaluator is gone; a later failure reaches only its own.
        first.reset();
        QVERIFY(!libfixture::evaluate(QStringLiteral("nosuchvar"), QString(), second.get()));
        QVERIFY(second->message.contains(QLatin1String("G0025")));
    }

    // A timer that fires while an evaluation waits asks for another: both
    // get their own results, and the inner one ran after the outer one.
    void requestDuringAWaitRunsAfterIt() {
        auto outerEvaluator = std::make_unique<ExpressionEvaluator>();
        std::unique_ptr<SymbolView> inner;
        QString innerMessage;
        bool fired = false;
        QTimer::singleShot(0, [&] {
            fired = true;
            auto evaluator = std::make_unique<ExpressionEvaluator>();
            inner.reset(evaluateInPrivateWorkspace(evaluator.get(), QStringLiteral("y + 1"),
                                                   QStringLiteral("y = 41;")));
            QVERIFY(!evaluateInPrivateWorkspace(evaluator.get(), QStringLiteral("1 +")));
            innerMessage = evaluator->message;
        });
        // Long enough for the timer to fire before it ends.
        std::unique_ptr<SymbolView> outer(
            evaluateInPrivateWorkspace(outerEvaluator.get(), QStringLiteral("sumc(seqa(1, 1, n))"),
                                       QStringLiteral("n = 3000000;")));
        QVERIFY(fired);
        QVERIFY(outer);
        QCOMPARE(libfixture::numbers(outer.get()), std::vector<double>{3000000.0 * 3000001.0 / 2});
        QVERIFY(inner);
        QCOMPARE(libfixture::numbers(inner.get()), std::vector<double>{42});
        QVERIFY(innerMessage.contains(QLatin1String("G0064")));
        QVERIFY(outerEvaluator->message.isEmpty());
        QCOMPARE(created, 3);
        QCOMPARE(freed, 3);
    }

    // A dataframe's metadata lived in the freed private workspace: the view
    // keeps its numbers and no handle of that workspace.
    void dataframeFromPrivateWorkspace() {
        ExpressionEvaluator evaluator;
        auto view = libfixture::evaluate(QStringLiteral("df[., \"b\"]"),
                                         QStringLiteral("df = asdf((1|2) ~ (3|4), \"a\", \"b\");"),
                                         &evaluator);
        QVERIFY2(view, qPrintable(evaluator.message));
        QCOMPARE(libfixture::numbers(view.get()), (std::vector<double>{3, 4}));
        QVERIFY(!view->metadataWorkspace);
        QCOMPARE(view->metaInfo.columnCount(), 0);
    }
};

ORVIK_QT_TEST(PrivateWorkspaceTest)
#include "privateworkspace_test.moc"
