// Automatic completion after the parse pause: a list opens for a typed
// word, not after a deletion, not in the cycle after a choice from a list
// (or a find-and-replace), and not without a completion source.
#include <QtWidgets/QApplication>

#include "editor_env.h"
#include "editorbase/abstractqsciscintilla.h"
#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "preferences/preferencesdata.h"
#include "qsci/qscilexerorvik.h"
#include "qttest.h"

static const bool environmentReady = editor_test::prepareEnvironment();

namespace {

// An editor that opens lists by itself, as the console does.
class AutoEditor : public AbstractQsciScintilla {
  public:
    AutoEditor() {
        setLexer(new QsciLexerORVIK(this));
        setAutoCompletionThreshold(2);
        connect(this, &AbstractQsciScintilla::readyToUpdate, this, &AutoEditor::showAutocomplete);
    }
    bool autocompleteManual() override { return false; }
    using AbstractQsciScintilla::cancelAutocomplete;
};

using P = PreferencesData;

} // namespace

class CompletionTest : public QObject {
    Q_OBJECT

    // Types `keys` and reports whether a list is open after the next cycle.
    bool listAfter(AutoEditor& editor, const QList<int>& keys) {
        QSignalSpy cycle(&editor, SIGNAL(readyToUpdate(bool)));
        for (int key : keys) QTest::keyClick(editor.viewport(), Qt::Key(key));
        if (!cycle.wait(1500)) return false;
        const bool open = editor.isListActive();
        if (open) editor.cancelList();
        return open;
    }

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        editor_test::installTheme();
        CommandAction::instance()->startingUp = false;
    }

    void listsOpenAfterThePause() {
        P::instance().setValue(P::SrcAutocompleteSource, int(QsciScintilla::AcsDocument));
        AutoEditor editor;
        editor.setText(QStringLiteral("alphabet = 1;\n"));
        editor.resize(400, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.setFocus();
        editor.setCursorPosition(1, 0);
        QVERIFY(listAfter(editor, {Qt::Key_A, Qt::Key_L}));
        // A deletion opens nothing; typing again does.
        QVERIFY(!listAfter(editor, {Qt::Key_Backspace}));
        QVERIFY(listAfter(editor, {Qt::Key_L}));
        // After a choice from a list (or a replacement) the next cycle opens
        // nothing; the one after it may again.
        editor.cancelAutocomplete();
        QVERIFY(!listAfter(editor, {Qt::Key_P}));
        QVERIFY(listAfter(editor, {Qt::Key_H}));
        // Too short a word for the threshold.
        QVERIFY(!listAfter(editor, {Qt::Key_Space, Qt::Key_A}));

        P::instance().setValue(P::SrcAutocompleteSource, 0);
        QVERIFY(!listAfter(editor, {Qt::Key_L}));
    }
};

ORVIK_QT_TEST(CompletionTest)

#include "completion_test.moc"
