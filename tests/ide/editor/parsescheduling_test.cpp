// Parse scheduling with real timers and real key events: one announced
// cycle 500 ms after the last request, the text-changed flag of the whole
// period, the size limit, the split view's shared record, and the user
// modifications that the editor reports.
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <Qsci/qscilexerpython.h>

// The engine's headers use the word that Qt defines as a macro.
#undef slots
#include "scan.h"
// The Qt word is put back after the engine's header, because the includes and the slot section of
// the class below rely on it.
#define slots Q_SLOTS

#include "editor_env.h"
#include "editorbase/abstractqsciscintilla.h"
#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "qsci/qscilexerorvik.h"
#include "qttest.h"

// Measures when an editor asks for a parse and when the resulting cycle is announced. Key events
// and text changes emit updatingParser at once and restart a timer; when the timer runs out,
// readyToUpdate tells whether the text changed since the previous cycle. Signal spies count both,
// and the waits are chosen around the 500 ms pause. The bridge's startingUp flag is shared by all
// tests and suppresses requests while it is true, so a test that sets it must clear it again.
static const bool environmentReady = editor_test::prepareEnvironment();

namespace {

// An editor on the language lexer, shown and focused, so that key events
// reach it as a user's would.
struct ShownEditor {
    AbstractQsciScintilla editor;
    // The lexer gets the editor as its parent and so goes with it. Passing false leaves the editor
    // without one, for the case where no request may be made.
    explicit ShownEditor(bool withLexer = true) {
        if (withLexer) editor.setLexer(new QsciLexerORVIK(&editor));
        editor.resize(500, 300);
        editor.show();
        editor.activateWindow();
        editor.setFocus();
    }
};

// Only Latin-1 characters can be typed this way; toLatin1 turns others into 0.
void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) QTest::keyClick(widget, c.toLatin1());
}

// Waits for the cycle that setText or an earlier request started.
void settle(AbstractQsciScintilla& editor) {
    // Without this wait, a cycle still pending from the set-up would be counted by the spy that a
    // test creates next. The 700 ms outlast the pause, and running out of time is not an error.
    QSignalSpy cycle(&editor, SIGNAL(readyToUpdate(bool)));
    cycle.wait(700);
}

} // namespace

class ParseSchedulingTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        editor_test::installTheme();
        // Requests are suppressed while this is true, so the timing tests need it off.
        CommandAction::instance()->startingUp = false;
    }

    void typingAnnouncesOneCycleAfterTheLastKey() {
        ShownEditor shown;
        AbstractQsciScintilla& editor = shown.editor;
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QElapsedTimer sinceLastKey;
        // The -1 tells a receiver that never ran from one that found no errors.
        int tokens = -1;
        int errors = -1;
        QList<bool> cycles;
        qint64 delay = -1;
        // The receiver parses the text, as the source tab does.
        connect(&editor, &AbstractQsciScintilla::readyToUpdate, &editor, [&](bool changed) {
            cycles << changed;
            delay = sinceLastKey.elapsed();
            const QByteArray text = editor.text().toUtf8();
            ScanResult* result =
                scan_and_parse(nullptr, nullptr, "<buffer>", text.constData(), text.size());
            // A failed check returns from the lambda only; the checks on the counts after the loop
            // then see the -1.
            QVERIFY(result);
            tokens = result->token_count;
            errors = result->error_count;
            // The result belongs to the caller, so the counts are copied out before it is freed.
            free_parse_result(result);
        });
        QSignalSpy scheduled(&editor, &AbstractQsciScintilla::updatingParser);
        // Fifteen keys, one every 100 ms, for 1.5 s.
        const QString typed = QStringLiteral("x = 1 + 2*y; z;");
        // The gap of 100 ms is shorter than the pause, so each key must push the cycle back and
        // none may come during the loop.
        for (QChar c : typed) {
            QTest::keyClick(editor.viewport(), c.toLatin1());
            sinceLastKey.start();
            QTest::qWait(100);
            QCOMPARE(cycles.size(), 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(cycles.size(), 1, 1000);
        QCOMPARE(cycles.first(), true);
        // Qt's coarse timers may fire up to 5% early.
        QVERIFY2(delay >= 470 && delay < 700, qPrintable(QString::number(delay)));
        // At least one request for each of the fifteen keys. It is a lower bound, since one key
        // may ask more than once.
        QVERIFY(scheduled.count() >= 15);
        QCOMPARE(editor.text(), typed);
        QVERIFY(tokens > 5);
        QCOMPARE(errors, 0);
        // Longer than another whole pause, so a second cycle would show up.
        QTest::qWait(600);
        QCOMPARE(cycles.size(), 1);
    }

    void caretMovesAloneGiveFalse() {
        ShownEditor shown;
        AbstractQsciScintilla& editor = shown.editor;
        editor.setText(QStringLiteral("a = 1;\nb = 2;\n"));
        // Setting the text starts a cycle of its own, with the flag true; it has to pass before
        // caret moves are judged alone.
        settle(editor);
        QSignalSpy cycle(&editor, SIGNAL(readyToUpdate(bool)));
        QTest::keyClick(editor.viewport(), Qt::Key_Down);
        QTest::keyClick(editor.viewport(), Qt::Key_Right);
        QVERIFY(cycle.wait(1000));
        QCOMPARE(cycle.count(), 1);
        QCOMPARE(cycle.at(0).at(0).toBool(), false);

        // A caret move, then typing within the pause: the period changed the text.
        QTest::keyClick(editor.viewport(), Qt::Key_Right);
        QTest::qWait(200);
        QTest::keyClick(editor.viewport(), 'z');
        QVERIFY(cycle.wait(1000));
        // The key comes 200 ms into the pause, so the move and the key share one cycle. The total
        // is 2, and the flag covers the whole period, not just its first request.
        QCOMPARE(cycle.count(), 2);
        QCOMPARE(cycle.at(1).at(0).toBool(), true);
    }

    void sizeLimit_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("scheduled");
        // The limit is inclusive: 2097152 bytes are still parsed and one more is not. Zero and
        // negative values switch the check off.
        QTest::newRow("exactly the limit") << 2097152 << 2097152 << true;
        QTest::newRow("one byte above") << 2097152 << 2097153 << false;
        QTest::newRow("no limit") << 0 << 2097153 << true;
        QTest::newRow("negative: no limit") << -1 << 2097153 << true;
        QTest::newRow("small limit") << 10 << 11 << false;
    }

    void sizeLimit() {
        QFETCH(int, limit);
        QFETCH(int, length);
        QFETCH(bool, scheduled);
        AbstractQsciScintilla editor;
        editor.setLexer(new QsciLexerORVIK(&editor));
        // The limit has to be in place before the text, because setting the text is what makes the
        // request.
        editor.setParseSizeLimit(limit);
        QSignalSpy requests(&editor, &AbstractQsciScintilla::updatingParser);
        // Multi-byte text: the limit counts bytes of the UTF-8 text.
        QString text(length / 2, QChar(0x00e9));
        // Each "é" takes two bytes, so an odd length needs one single-byte letter: 11 is five of
        // them and an "a". At 2097153 bytes the text has only 1048577 characters, so a limit that
        // counted characters would let it through.
        if (length % 2) text += QLatin1Char('a');
        editor.setText(text);
        QCOMPARE(editor.length(), length);
        QCOMPARE(requests.count() > 0, scheduled);
    }

    void nothingWithoutTheLanguageLexerOrWhileRestoring() {
        {
            ShownEditor shown(false);
            QSignalSpy requests(&shown.editor, &AbstractQsciScintilla::updatingParser);
            typeText(shown.editor.viewport(), QStringLiteral("ab"));
            // Having some lexer is not enough: another language's makes no request either.
            shown.editor.setLexer(new QsciLexerPython(&shown.editor));
            typeText(shown.editor.viewport(), QStringLiteral("cd"));
            QCOMPARE(requests.count(), 0);
        }
        ShownEditor shown;
        QSignalSpy requests(&shown.editor, &AbstractQsciScintilla::updatingParser);
        CommandAction::instance()->startingUp = true;
        typeText(shown.editor.viewport(), QStringLiteral("ab"));
        // Cleared before the check, since a failed QCOMPARE leaves the function at once and the
        // flag would stay set for the later tests.
        CommandAction::instance()->startingUp = false;
        QCOMPARE(requests.count(), 0);
        typeText(shown.editor.viewport(), QStringLiteral("c"));
        QVERIFY(requests.count() >= 1);
    }

    void splitViewSharesTheTimer() {
        ShownEditor shown;
        AbstractQsciScintilla& primary = shown.editor;
        // Being built on the primary makes this view share its parse record. It is declared after
        // the primary and so is destroyed before it.
        AbstractQsciScintilla split(&primary, nullptr);
        split.setDocument(primary.document());
        split.setLexer(new QsciLexerORVIK(&split));
        split.resize(300, 200);
        split.show();
        QVERIFY(QTest::qWaitForWindowExposed(&split));
        settle(primary);
        QSignalSpy cycles(&primary, SIGNAL(readyToUpdate(bool)));
        QSignalSpy splitCycles(&split, SIGNAL(readyToUpdate(bool)));
        QSignalSpy splitRequests(&split, &AbstractQsciScintilla::updatingParser);
        primary.insert(QStringLiteral("a = 1;"));
        QTest::qWait(300);
        // A caret move in the split view restarts the shared timer.
        split.activateWindow();
        split.setFocus();
        QTest::keyClick(split.viewport(), Qt::Key_End);
        // The request is signalled by the view where it arose, while the cycle is announced by the
        // primary alone.
        QTRY_VERIFY(splitRequests.count() > 0);
        QElapsedTimer sinceRestart;
        sinceRestart.start();
        QVERIFY(cycles.wait(1000));
        // Without the restart the cycle would come about 200 ms from here, as 300 of the 500 ms
        // had passed. The bound is lower than in the typing test because this clock starts a
        // little after the timer does.
        QVERIFY2(sinceRestart.elapsed() >= 440,
                 qPrintable(QString::number(sinceRestart.elapsed())));
        QCOMPARE(cycles.count(), 1);
        // The last request was a mere caret move in the other view, yet the flag is true, because
        // the insertion fell in the same period.
        QCOMPARE(cycles.at(0).at(0).toBool(), true);
        QCOMPARE(splitCycles.count(), 0);
    }

    void lastViewStopsTheTimer() {
        AbstractQsciScintilla primary;
        primary.setLexer(new QsciLexerORVIK(&primary));
        auto* split = new AbstractQsciScintilla(&primary, nullptr);
        QSignalSpy cycles(&primary, SIGNAL(readyToUpdate(bool)));
        // The split view goes; the record stays with the primary.
        delete split;
        // The text is set after the split view has gone, so a cycle proves that the shared timer
        // outlived that view.
        primary.setText(QStringLiteral("x = 1;"));
        QVERIFY(cycles.wait(1000));
        QCOMPARE(cycles.count(), 1);
    }

    void destroyedEditorAnnouncesNothing() {
        int cycles = 0;
        auto* editor = new AbstractQsciScintilla;
        editor->setLexer(new QsciLexerORVIK(editor));
        connect(editor, &AbstractQsciScintilla::readyToUpdate, qApp, [&cycles] { ++cycles; });
        editor->setText(QStringLiteral("x = 1;"));
        // The request is still pending at this point; the 700 ms wait is long enough for its cycle
        // to have fired.
        delete editor;
        QTest::qWait(700);
        QCOMPARE(cycles, 0);
    }

    void userModificationsOnly() {
        ShownEditor shown;
        AbstractQsciScintilla& editor = shown.editor;
        editor.setText(QStringLiteral("abc"));
        QSignalSpy modifications(&editor, &AbstractQsciScintilla::userModification);
        QTest::keyClick(editor.viewport(), Qt::Key_End);
        QTest::keyClick(editor.viewport(), 'd');
        // The End key only moves the caret and the text was set before the spy existed, so the
        // letter alone counts.
        QCOMPARE(modifications.count(), 1);
        const int insert = modifications.at(0).at(0).toInt();
        // The mask keeps three bits of the type: the insertion has 0x10 and 0x01, the deletion
        // below 0x10 and 0x02. Other bits may vary.
        QCOMPARE(insert & 0x13, 0x11);
        QCOMPARE(editor.lastModificationType(), insert);
        QTest::keyClick(editor.viewport(), Qt::Key_Backspace);
        QCOMPARE(modifications.count(), 2);
        QCOMPARE(editor.lastModificationType() & 0x13, 0x12);
        editor.undo();
        editor.undo();
        editor.redo();
        // The undos bring back "abcd", then "abc", and the redo gives "abcd" again. The text
        // changes three times without being reported as a user's edit.
        QCOMPARE(modifications.count(), 2);
        QCOMPARE(editor.text(), QStringLiteral("abcd"));
    }

    void undoHistoryWrappers() {
        AbstractQsciScintilla editor;
        QVERIFY(editor.undoCollection());
        editor.insert(QStringLiteral("loaded"));
        QVERIFY(editor.isUndoAvailable());
        editor.emptyUndoBuffer();
        QVERIFY(!editor.isUndoAvailable());
        // False turns collection off, so the text inserted next cannot be undone; true turns it on
        // again for later edits.
        editor.resetUndoHistory(false);
        QVERIFY(!editor.undoCollection());
        editor.insert(QStringLiteral(" output"));
        QVERIFY(!editor.isUndoAvailable());
        editor.resetUndoHistory(true);
        QVERIFY(editor.undoCollection());
        editor.insert(QStringLiteral("!"));
        QVERIFY(editor.isUndoAvailable());
        editor.setCodePage(0);
        // Read back from Scintilla itself, which shows that the wrapper's value reached it.
        QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETCODEPAGE), 0L);
        editor.setCodePage(65001);
        QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETCODEPAGE), 65001L);
    }
};

ORVIK_QT_TEST(ParseSchedulingTest)

#include "parsescheduling_test.moc"
