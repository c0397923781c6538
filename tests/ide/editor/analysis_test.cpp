// The code analysis of a source document: margin messages and indicators
// for syntax errors, locals without use and globals read inside procedures.
#include "editor/sourcedocument.h"
#include "editor/sourcewindow.h"
#include "editor_env.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"

static const bool environmentReady = editor_test::prepareEnvironment();

namespace {

// The analysis messages of every line, as "line:marker:text".
QStringList messages(SourceDocument* doc) {
    QStringList all;
    for (int line = 0; line < doc->lines(); ++line)
        for (const MarkerMessage& m : doc->analysisMessages(line))
            all << QStringLiteral("%1:%2:%3").arg(line).arg(m.marker).arg(m.text);
    return all;
}

bool indicatorAt(SourceDocument* doc, int indicator, int position) {
    return doc->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                              static_cast<unsigned long>(indicator), long(position)) != 0;
}

void analyze(SourceDocument* doc, const QString& text) {
    doc->updateLexer();
    doc->setText(text);
    doc->parseDocument(true);
    doc->analyzeCode();
}

} // namespace

class AnalysisTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        editor_test::installTheme();
    }

    // A procedure that takes extra arguments and passes them on parses
    // cleanly, and its "..." is never a local without use.
    void extraArgumentsAreNoError() {
        for (const char* text : {"proc (1) = f(a, ...);\n  retp(g(a, ...));\nendp;\n",
                                 "proc (1) = f(...);\n  retp(1);\nendp;\n"}) {
            SourceWindow window;
            SourceDocument* doc = window.primaryDocument();
            analyze(doc, QString::fromLatin1(text));
            QCOMPARE(messages(doc), QStringList());
        }
    }

    // A local declared and never referenced: indicator 30 on its
    // declaration, marker 8 on its line and "Unused variable"; a second
    // declaration of a used local does not make it unused again. A global
    // read inside a procedure is marked unless a call follows it; syntax
    // errors are shown with their number and an upper-case first letter.
    void unusedLocalsGlobalsAndErrors() {
        PreferencesData::instance().setValue(PreferencesData::SrcHighlightGlobals, true);
        const QString text = "gg = 1;\n"
                             "proc (1) = f(x);\n"
                             "  local uu, ww;\n"
                             "  ww = gg + x + f(1);\n"
                             "  retp(ww);\n"
                             "endp;\n"
                             "proc (0) = k();\n"
                             "  local zz;\n"
                             "  zz = 1;\n"
                             "  local zz;\n"
                             "endp;\n"
                             "y = = 3;\n";
        SourceWindow window;
        SourceDocument* doc = window.primaryDocument();
        analyze(doc, text);
        QCOMPARE(messages(doc),
                 QStringList({"2:8:Unused variable", "3:-1:Global variable 'gg' in proc",
                              "11:9:<b>G0008</b>: Syntax error, unexpected '='"}));
        QVERIFY(indicatorAt(doc, 30, text.indexOf("uu,")));
        QVERIFY(!indicatorAt(doc, 30, text.indexOf("ww;")));
        QCOMPARE(doc->markersAtLine(2) & (1 << 8), 1 << 8);
        QVERIFY(indicatorAt(doc, 29, text.indexOf("gg +")));
        QVERIFY(!indicatorAt(doc, 29, text.indexOf("f(1)")));
        PreferencesData::instance().setValue(PreferencesData::SrcHighlightGlobals, false);
    }
};

ORVIK_QT_TEST(AnalysisTest)
#include "analysis_test.moc"
