// F4 in a source document runs the statement under the caret with the
// document's directory as the directory of the text: a relative include is
// read from beside the file, also when the command waited in the queue;
// the same text typed in the console looks in the working directory.
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include "editor/sourcedocument.h"
#include "editor_env.h"
#include "engine/commandaction.h"
#include "engine_env.h"
#include "qttest.h"

static const bool environmentReady = editor_test::prepareEnvironment();

class RunStatementTest : public QObject {
    Q_OBJECT

    CommandAction* bridge = nullptr;
    QTemporaryDir project;
    SourceDocument* doc = nullptr;

    void f4At(int line) {
        QApplication::setActiveWindow(doc);
        QVERIFY(QTest::qWaitForWindowActive(doc));
        doc->setFocus();
        // Styled, as a document on screen is: the statement's bounds follow
        // the lexer's styles.
        doc->recolor();
        doc->setCursorPosition(line, 0);
        QTest::keyClick(doc, Qt::Key_F4);
    }

    void waitIdle() { QTRY_VERIFY_WITH_TIMEOUT(bridge->state() == CommandAction::ModeIdle, 20000); }

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        editor_test::installTheme();
        QVERIFY(editor_test::engineReady());
        bridge = CommandAction::instance();
        QVERIFY(project.isValid());
        // Neither the working directory nor the engine's source path holds
        // the project's files.
        QVERIFY(QDir::currentPath() != project.path());
        editor_test::writeBytes(project.filePath("part.ov"), "partval = partval + 1;\n");
        editor_test::writeBytes(project.filePath("main.ov"),
                                "#include part.ov\nfiledir = __FILE_DIR;\n");
        doc = new SourceDocument;
        QVERIFY(doc->loadFile(project.filePath("main.ov")));
        doc->updateLexer();
        doc->resize(500, 300);
        doc->show();
        QVERIFY(editor_test::runInMain("partval = 0; filedir = \"\";"));
    }

    void cleanupTestCase() { delete doc; }

    void aRelativeIncludeIsReadBesideTheFile() {
        QSignalSpy errors(bridge, &CommandAction::updateAllErrors);
        f4At(0);
        waitIdle();
        QCOMPARE(errors.count(), 0);
        QVERIFY(editor_test::runInMain("if partval /= 1; end; endif;"));

        f4At(1);
        waitIdle();
        const QByteArray expected = QFile::encodeName(project.path() + "/");
        QVERIFY(editor_test::runInMain("if filedir $/= \"" + expected + "\"; end; endif;"));
    }

    // Sent while a command runs, the statement waits in the queue and keeps
    // its directory until it starts.
    void aQueuedStatementKeepsItsDirectory() {
        QVERIFY(editor_test::runInMain("partval = 0;"));
        // The running command must outlast the key press, which the
        // sanitizer build makes many times slower.
        const QString busy = QStringLiteral("t0 = hsec; do while hsec - t0 < %1; endo;")
                                 .arg(orvik_qttest::kWaitScale == 1 ? 30 : 300);
        bridge->executeCommand(busy, false, false);
        QCOMPARE(bridge->state(), CommandAction::ModeRunning);
        f4At(0);
        QCOMPARE(bridge->commandQueue(), QStringList{"#include part.ov"});
        waitIdle();
        QTRY_VERIFY_WITH_TIMEOUT(bridge->commandQueue().isEmpty(), 20000);
        waitIdle();
        QVERIFY(editor_test::runInMain("if partval /= 1; end; endif;"));
    }

    // Typed in the console the command carries no directory: the include
    // is not found and nothing runs.
    void theConsoleCarriesNoDirectory() {
        QVERIFY(editor_test::runInMain("partval = 0;"));
        QSignalSpy errors(bridge, &CommandAction::updateAllErrors);
        bridge->executeCommand("#include part.ov", false, true);
        waitIdle();
        QCOMPARE(errors.count(), 1);
        QVERIFY(editor_test::runInMain("if partval /= 0; end; endif;"));
    }
};

ORVIK_QT_TEST(RunStatementTest)

#include "runstatement_test.moc"
