// Live analysis from the engine's own scanner and parser, read back from the
// widget: error squiggles and their margin messages, unused locals, globals
// read in procedures, usages of the word at the caret, definitions, the
// margin tooltip, the procedure that holds a line, and a parse put off
// while the engine is busy.
#include <QtCore/QDir>
#include <QtCore/QTextCodec>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QTreeWidget>

#include "editor/smartreader.h"
#include "editor/sourcedocument.h"
#include "editor/sourcewindow.h"
#include "../editor/editor_env.h"
#include "engine/commandaction.h"
#include "../editor/engine_env.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"
#include "search/sourcebrowser.h"
#include "search/sourcesearchservice.h"

static const bool environmentReady = editor_test::prepareEnvironment();

namespace {

using P = PreferencesData;

// g is a global of the main workspace (set in initTestCase).
const char kProcedures[] = "proc (1) = first(a);\n"  // 0
                           "  local unused, used;\n" // 1
                           "  used = a + g;\n"       // 2
                           "  h = first(1);\n"       // 3
                           "  retp(used);\n"         // 4
                           "endp;\n"                 // 5
                           "between = 1;\n"          // 6
                           "proc (1) = second(b);\n" // 7
                           "  retp(b);\n"            // 8
                           "endp;\n";                // 9

bool indicatorAt(SourceDocument& doc, int indicator, int line, int index) {
    const long pos = doc.positionFromLineIndex(line, index);
    return doc.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                             static_cast<unsigned long>(indicator), pos) != 0;
}

// The columns of `line` that carry the indicator.
QList<int> indicatorColumns(SourceDocument& doc, int indicator, int line) {
    QList<int> columns;
    const int length = doc.text(line).size();
    for (int i = 0; i < length; ++i)
        if (indicatorAt(doc, indicator, line, i)) columns << i;
    return columns;
}

QList<int> range(int from, int count) {
    QList<int> r;
    for (int i = 0; i < count; ++i) r << from + i;
    return r;
}

void analyse(SourceDocument& doc, const QByteArray& text) {
    doc.setText(QString::fromUtf8(text));
    doc.parseDocument(true);
    doc.analyzeCode();
}

} // namespace

class AnalysisTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        // As the shell does at start-up: the usages go to the search browser.
        SourceSearchService::install();
        editor_test::installTheme();
        QVERIFY(editor_test::engineReady());
        QVERIFY(editor_test::runInMain("g = 5;"));
    }

    void init() { P::instance().setValue(P::SrcHighlightGlobals, false); }

    void unusedLocalsAndGlobalsInProcedures() {
        P::instance().setValue(P::SrcHighlightGlobals, true);
        SourceDocument doc;
        doc.updateLexer();
        analyse(doc, kProcedures);
        QVERIFY(doc.hasParseResult());
        // Declared, never used: underlined over its name, marker 8.
        QCOMPARE(indicatorColumns(doc, SourceDocument::UnusedVariableIndicator, 1), range(8, 6));
        QCOMPARE(doc.markersAtLine(1), 1u << SourceDocument::AnalysisWarningMarker);
        QCOMPARE(doc.marginToolTip(1), QString("<span>Unused&nbsp;variable</span>"));
        // A used local is not reported.
        for (int line : {0, 2, 4}) QCOMPARE(doc.markersAtLine(line), 0u);
        // The global g read in the procedure is boxed; first(1) is a call.
        QCOMPARE(indicatorColumns(doc, SourceDocument::GlobalInProcIndicator, 2), range(13, 1));
        QCOMPARE(indicatorColumns(doc, SourceDocument::GlobalInProcIndicator, 3), range(2, 1));
        const QList<MarkerMessage> messages = doc.analysisMessages(2);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().text, QString("Global variable 'g' in proc"));
        QCOMPARE(messages.first().index, 13);
        QCOMPARE(messages.first().length, 1);
        QCOMPARE(messages.first().marker, -1);
        // Outside procedures nothing is boxed; without the preference nothing.
        QVERIFY(indicatorColumns(doc, SourceDocument::GlobalInProcIndicator, 6).isEmpty());
        P::instance().setValue(P::SrcHighlightGlobals, false);
        doc.analyzeCode();
        QVERIFY(indicatorColumns(doc, SourceDocument::GlobalInProcIndicator, 2).isEmpty());
        QVERIFY(doc.analysisMessages(2).isEmpty());
        QCOMPARE(doc.markersAtLine(1), 1u << SourceDocument::AnalysisWarningMarker);
    }

    // A procedure that takes extra arguments and passes them on parses
    // cleanly, and its "..." is never a local without use.
    void extraArgumentsAreNoError_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("after a parameter")
            << QByteArray("proc (1) = f(a, ...);\n  retp(g(a, ...));\nendp;\n");
        QTest::newRow("alone") << QByteArray("proc (1) = f(...);\n  retp(1);\nendp;\n");
    }
    void extraArgumentsAreNoError() {
        QFETCH(QByteArray, text);
        SourceDocument doc;
        doc.updateLexer();
        analyse(doc, text);
        QVERIFY(doc.hasParseResult());
        for (int line = 0; line < doc.lines(); ++line) {
            QCOMPARE(doc.markersAtLine(line), 0u);
            QVERIFY(doc.analysisMessages(line).isEmpty());
        }
    }

    void errorsAreSquiggledAndNumbered_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<QString>("tooltip");
        // The parser's own message, first letter raised.
        QTest::newRow("syntax") << QByteArray("a = 1;\nx = 1 +;\n") << 1 << range(7, 1)
                                << QString("<span><b>G0008</b>:&nbsp;Syntax&nbsp;error,&nbsp;"
                                           "unexpected&nbsp;';'</span>");
        // No message of its own: the table's text, unchanged.
        QTest::newRow("table") << QByteArray("threadfor i(1,10,1);\n  x = x + 1;\nthreadendfor;\n")
                               << 1 << range(2, 1)
                               << QString("<span><b>G0711</b>:&nbsp;THREADFOR:&nbsp;Broadcast&nbsp;"
                                          "LHS&nbsp;error</span>");
    }

    void errorsAreSquiggledAndNumbered() {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(QList<int>, columns);
        QFETCH(QString, tooltip);
        SourceDocument doc;
        doc.updateLexer();
        analyse(doc, text);
        QCOMPARE(indicatorColumns(doc, SourceDocument::ErrorIndicator, line), columns);
        QCOMPARE(doc.markersAtLine(line), 1u << SourceDocument::AnalysisErrorMarker);
        QCOMPARE(doc.marginToolTip(line), tooltip);
        // A new parse of mended text clears the marks.
        analyse(doc, "a = 1;\n");
        QCOMPARE(doc.markersAtLine(line), 0u);
        QVERIFY(indicatorColumns(doc, SourceDocument::ErrorIndicator, 0).isEmpty());
    }

    void runMessagesComeFirstInTheMarginTooltip() {
        SourceDocument doc;
        doc.updateLexer();
        analyse(doc, "x = 1 +;\n");
        MarkerMessage run;
        run.line = 0;
        run.marker = SourceDocument::RunErrorMarker;
        run.text = "Run failed";
        doc.addRunMessage(run);
        QCOMPARE(doc.marginToolTip(0),
                 QString("<span>Run&nbsp;failed</span>\n<span><b>G0008</b>:&nbsp;Syntax&nbsp;"
                         "error,&nbsp;unexpected&nbsp;';'</span>"));
        QCOMPARE(doc.markersAtLine(0), (1u << SourceDocument::RunErrorMarker) |
                                           (1u << SourceDocument::AnalysisErrorMarker));
    }

    void usagesAndDefinitions() {
        SourceDocument doc;
        doc.updateLexer();
        analyse(doc, kProcedures);
        doc.setCursorPosition(2, 4); // in "used"
        doc.highlightUsages(true);
        QCOMPARE(doc.tokenUsages(nullptr).size(), 3);
        QCOMPARE(indicatorColumns(doc, SourceDocument::UsageIndicator, 1), range(16, 4));
        QCOMPARE(indicatorColumns(doc, SourceDocument::UsageIndicator, 2), range(2, 4));
        QCOMPARE(indicatorColumns(doc, SourceDocument::UsageIndicator, 4), range(7, 4));
        // A word's usages are those of its symbol: "unused" is another word.
        QVERIFY(!indicatorAt(doc, SourceDocument::UsageIndicator, 1, 8));
        doc.setCursorPosition(8, 8); // b of the second procedure
        doc.highlightUsages(true);
        QVERIFY(indicatorColumns(doc, SourceDocument::UsageIndicator, 2).isEmpty());
        QCOMPARE(indicatorColumns(doc, SourceDocument::UsageIndicator, 7), range(18, 1));
        // Ctrl+F1 from a use goes to the declaration.
        doc.setCursorPosition(4, 8);
        QVERIFY(doc.gotoDefinition());
        int line = 0;
        int index = 0;
        doc.getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        QCOMPARE(index, 16);
        doc.setCursorPosition(0, 7); // on the return count
        QVERIFY(!doc.gotoDefinition());
    }

    void findUsagesListsThemInTheSearchBrowser() {
        // One file item under the document's path, one match per usage of
        // the caret's symbol with its 0-based line, column and length.
        SourceDocument doc;
        const QString path = QDir::tempPath() + "/usages.src";
        doc.setFileName(path);
        doc.updateLexer();
        analyse(doc, kProcedures);
        doc.setCursorPosition(2, 4); // in "used"
        QVERIFY(QMetaObject::invokeMethod(&doc, "findUsages"));
        auto* results = SourceBrowser::instance().window()->findChild<QTreeWidget*>("results");
        QVERIFY(results);
        QCOMPARE(results->topLevelItemCount(), 1);
        QTreeWidgetItem* file = results->topLevelItem(0);
        QCOMPARE(file->text(0), path + " (3)");
        QStringList places;
        for (int i = 0; i < file->childCount(); ++i) {
            const QStringList data = file->child(i)->data(0, Qt::UserRole).toStringList();
            places << data.value(0) + ":" + data.value(4) + "+" + data.value(5);
        }
        QCOMPARE(places, (QStringList{"1:16+4", "2:2+4", "4:7+4"}));
    }

    void theProcedureThatHoldsALine() {
        SourceDocument doc;
        doc.updateLexer();
        analyse(doc, kProcedures);
        QSignalSpy done(&doc, &SourceDocument::functionListUpdated);
        doc.startFunctionWorker();
        QVERIFY(done.wait(5000));
        QCOMPARE(done.first().first().toStringList(),
                 QStringList({"first|0| (a)", "second|7| (b)"}));
        // Line 6 lies between the two procedures; line 10 after both.
        const QList<QPair<int, QString>> cases = {{0, "first"}, {2, "first"},  {5, "first"},
                                                  {6, ""},      {7, "second"}, {9, "second"},
                                                  {10, ""}};
        for (const auto& c : cases)
            QVERIFY2(doc.procedureAtLine(c.first) == c.second,
                     qPrintable(QString::number(c.first)));
        QCOMPARE(doc.functionLine("SECOND"), 7);
        QCOMPARE(doc.functionLine("third"), -1);
        doc.gotoSymbolOnLine(8, "second");
        int line = 0;
        int index = 0;
        doc.getCursorPosition(&line, &index);
        QCOMPARE(line, 7);
        QCOMPARE(index, 11);
    }

    void theReaderBlanksStringsAndComments() {
        SmartReader reader;
        const QByteArray text = "s = \"a;b\"; /* c; */ x = 1;\n// proc f;\ny = 2;";
        reader.read(text, 0, nullptr);
        QCOMPARE(reader.cleanedLine(0), QString("s =      ;          x = 1;"));
        QCOMPARE(reader.cleanedLine(1).trimmed(), QString());
        QCOMPARE(reader.rawLine(1), QString("// proc f;"));
        QString line;
        QCOMPARE(reader.nextLine(&line), 0);
        QCOMPARE(reader.nextLine(&line), 1);
        QVERIFY(line.isNull());
        QCOMPARE(reader.nextLine(&line), 2);
        QCOMPARE(line, QString("y = 2;"));
        QCOMPARE(reader.nextLine(&line), -1);
        QCOMPARE(reader.lineCharOffset(2), 38);
        reader.setVerbatim(true);
        reader.read(text, 1, nullptr);
        QCOMPARE(reader.cleanedLine(1), QString("// proc f;"));
        QCOMPARE(reader.nextLine(&line), 1);
    }

    // While the engine runs, the document puts its parse off to the next
    // pause instead of reading the workspace beside it.
    void aParseWaitsForTheIdleEngine() {
        SourceDocument doc;
        doc.updateLexer();
        doc.setText("x = 1 +;\n");
        CommandAction* bridge = CommandAction::instance();
        bridge->setState(CommandAction::ModeRunning);
        doc.parseDocument(true);
        QVERIFY(!doc.hasParseResult());
        bridge->setState(CommandAction::ModeIdle);
        doc.parseDocument(true);
        QVERIFY(doc.hasParseResult());
        doc.analyzeCode();
        QCOMPARE(doc.markersAtLine(0), 1u << SourceDocument::AnalysisErrorMarker);
    }

    // While the engine runs, a document that has no parse yet still finds
    // its procedures: its function list and the procedure at the caret, which
    // the status bar names while the debugger stops in a file it opened.
    void proceduresAreFoundWhileTheEngineRuns() {
        SourceWindow window;
        SourceDocument* doc = window.primaryDocument();
        doc->updateLexer();
        CommandAction* bridge = CommandAction::instance();
        bridge->setState(CommandAction::ModeRunning);
        doc->setText(QString::fromUtf8(kProcedures));
        doc->parseDocument(true);
        const bool parsed = doc->hasParseResult();
        doc->setCursorPosition(8, 2);
        QSignalSpy listed(doc, &SourceDocument::functionListUpdated);
        QSignalSpy proc(&window, &SourceWindow::updateCurrentProc);
        window.generateFunctionList();
        const bool done = listed.wait(5000);
        bridge->setState(CommandAction::ModeIdle);
        QVERIFY(!parsed);
        QVERIFY(done);
        QCOMPARE(listed.first().first().toStringList(),
                 QStringList({"first|0| (a)", "second|7| (b)"}));
        QVERIFY(!proc.isEmpty());
        QCOMPARE(proc.last().first().toString(), QString("second"));
        QCOMPARE(doc->procedureAtLine(6), QString());
    }

    // The engine thread creates globals while the document is edited and
    // its parse cycle runs: no parse reads the workspace during the run
    // (the thread sanitizer build watches for it), and the marks come once
    // the engine is idle.
    void editingWhileTheEngineCreatesGlobals() {
        SourceWindow window;
        SourceDocument* doc = window.primaryDocument();
        doc->updateLexer();
        doc->setText("x = 1 +;\n");
        CommandAction* bridge = CommandAction::instance();
        bridge->executeCommand(
            "for i(1, 1000, 1); ok = varput(i, \"made\" $+ ftos(i, \"%*.*lf\", 1, 0)); endfor;",
            false, false);
        int edits = 0;
        while (bridge->state() != CommandAction::ModeIdle && edits < 2000) {
            doc->insertAt("y = 2;\n", 1, 0);
            emit doc->readyToUpdate(true);
            QCoreApplication::processEvents();
            ++edits;
        }
        QTRY_COMPARE_WITH_TIMEOUT(bridge->state(), CommandAction::ModeIdle, 20000);
        emit doc->readyToUpdate(true);
        QVERIFY(doc->hasParseResult());
        QCOMPARE(doc->markersAtLine(0), 1u << SourceDocument::AnalysisErrorMarker);
        QVERIFY(editor_test::runInMain("if varget(\"made1000\") /= 1000; end; endif;"));
    }

    // Engine columns count bytes of the default encoding; the marks land on
    // the editor's characters in UTF-8 and in Latin-1 alike.
    void marksAfterNonAsciiText() {
        for (const char* codec : {"UTF-8", "ISO-8859-1"}) {
            P::instance().setDefaultTextCodec(QTextCodec::codecForName(codec));
            SourceDocument doc;
            doc.updateLexer();
            analyse(doc, "s = \"\xc3\xa9t\xc3\xa9\"; x = 1 +;\n");
            QVERIFY2(indicatorColumns(doc, SourceDocument::ErrorIndicator, 0) == range(18, 1),
                     codec);
            // The reader blanks the string to one space per character.
            QCOMPARE(doc.reader()->cleanedLine(0), QString("s =      ; x = 1 +;"));
        }
        P::instance().setDefaultTextCodec(QTextCodec::codecForName("UTF-8"));
    }

    // The lines a translated file begins with: the scan ends and the parse
    // with it, the directive word marked, as the statement grammar has no
    // word for it.
    void srcfileLinesAreParsed() {
        SourceDocument doc;
        doc.updateLexer();
        analyse(doc, "#srcfile(a.src)\n#SRCFILE(x)\n#srcfile()\nx = 1;\n");
        QVERIFY(doc.hasParseResult());
        QCOMPARE(indicatorColumns(doc, SourceDocument::ErrorIndicator, 0), range(0, 8));
    }

    void otherLexersAreNotParsed() {
        SourceDocument doc;
        doc.setFileName("notes.txt");
        doc.updateLexer();
        doc.setText("x = 1 +;\n");
        doc.parseDocument(true);
        QVERIFY(!doc.hasParseResult());
    }
};

ORVIK_QT_TEST(AnalysisTest)

#include "analysis_test.moc"
