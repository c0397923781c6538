// The find drawer on a real editor: search as you type, next and previous
// with wrap-around, the options, a multi-line selection as the range, the
// painted matches, the replace operations and the messages they post.
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "../editor/editor_env.h"
#include "editorbase/abstractqsciscintilla.h"
#include "finddrawer/ovfindwindow.h"
#include "pages/globalstatus.h"
#include "qttest.h"

// Runs during static initialization, ahead of the tests; initTestCase() checks the result, since a
// QVERIFY can't be used at this point.
static const bool environmentReady = editor_test::prepareEnvironment();

namespace {

using B = QsciScintillaBase;

// A half-open range of Scintilla positions. These count bytes, not characters, which matters once
// a text is not plain ASCII.
struct Span {
    long start;
    long end;
    bool operator==(const Span& o) const { return start == o.start && end == o.end; }
};

// QCOMPARE finds this overload by argument-dependent lookup and prints both spans when they
// differ. QTest frees the returned buffer, so it has to come from QTest::toString().
char* toString(const Span& span) {
    return QTest::toString(QStringLiteral("[%1, %2)").arg(span.start).arg(span.end));
}

// One drawer window around an editor holding `text`, shown, with the status
// messages it posts collected.
struct Drawer {
    // Declared before the window because the window's constructor receives this pointer.
    AbstractQsciScintilla* editor = new AbstractQsciScintilla;
    OVFindWindow window;
    QLineEdit* find;
    QLineEdit* replace;
    QStringList messages;
    QList<int> timeouts;
    bool exposed = false;

    // With findOnly the window has no replace row, so the lookup below leaves `replace` null.
    explicit Drawer(const QString& text, bool findOnly = false) : window(editor, findOnly) {
        editor->setText(text);
        find = window.findChild<QLineEdit*>(QStringLiteral("findField"));
        replace = window.findChild<QLineEdit*>(QStringLiteral("replaceField"));
        // The handler is global and captures this object. With several drawers alive, the one
        // built last collects the messages, so a test must read an earlier drawer's messages
        // before it builds the next.
        setGlobalStatusHandler([this](const QString& message, int timeout) {
            messages << message;
            timeouts << timeout;
        });
        window.resize(700, 400);
        window.show();
        window.activateWindow();
        exposed = QTest::qWaitForWindowExposed(&window);
    }
    // Removes the handler that points at this object; a message posted later would otherwise reach
    // a destroyed drawer.
    ~Drawer() { setGlobalStatusHandler(nullptr); }

    // Opens the drawer and lets the window lay it out, as the event loop would.
    void open() {
        window.showFind();
        // The height is set only once events are processed, so this polls. The limit of 20 lies
        // below both maximum heights, 30 for one row and 58 for two.
        QTRY_VERIFY(drawer()->height() > 20);
    }
    QWidget* drawer() const { return window.findChild<QWidget*>(QStringLiteral("findDrawer")); }
    Span selection() const {
        return {editor->SendScintilla(B::SCI_GETSELECTIONSTART),
                editor->SendScintilla(B::SCI_GETSELECTIONEND)};
    }
    // Asks for one indicator at one position. In the tests below, indicator 33 marks matches and
    // 34 marks the range that a search is limited to.
    bool painted(int indicator, long pos) const {
        return editor->SendScintilla(B::SCI_INDICATORVALUEAT, indicator, pos) != 0;
    }
    // Sends one key event per character, so the search runs after each of them and the text is
    // added to what the field holds. Tests that want a single search for the whole text call
    // setText() on the field instead.
    void typeFind(const QString& text) { QTest::keyClicks(find, text); }
    // Finds a check box by its exact label and returns null if there is none, so a renamed label
    // breaks the tests that click it.
    QCheckBox* box(const char* text) const {
        for (QCheckBox* b : window.findChildren<QCheckBox*>())
            if (b->text() == QLatin1String(text)) return b;
        return nullptr;
    }
    QPushButton* button(const char* text) const {
        for (QPushButton* b : window.findChildren<QPushButton*>())
            if (b->text() == QLatin1String(text)) return b;
        return nullptr;
    }
    // Reads the active color group, so the result does not depend on whether the window has the
    // focus at that moment.
    QColor findColor() const { return find->palette().color(QPalette::Active, QPalette::Text); }
};

} // namespace

class FindWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // A failure here makes Qt Test skip all the test functions, so none of them runs in a
        // half-prepared environment.
        QVERIFY(environmentReady);
        editor_test::installTheme();
    }

    void layoutByRows() {
        Drawer full(QStringLiteral("x"));
        QVERIFY(full.drawer()->isHidden());
        QCOMPARE(full.drawer()->maximumHeight(), 58);
        QVERIFY(full.replace);
        QStringList tips;
        for (QPushButton* b : full.window.findChildren<QPushButton*>()) {
            tips << b->toolTip();
            // Buttons without text are 25 wide, except those whose maximum width is 30; they must
            // all have an icon, as nothing else would identify them.
            if (b->text().isEmpty() && b->maximumWidth() != 30) QCOMPARE(b->width(), 25);
            if (b->text().isEmpty()) QVERIFY(!b->icon().isNull());
        }
        // findChildren() returns the buttons in the order of the child lists, so this pins their
        // order as well as their texts.
        QCOMPARE(tips, (QStringList{"Hide search drawer", "Find previous instance",
                                    "Find next instance (F3)", "Replace and find previous instance",
                                    "Replace and find next instance", "Replace current instance",
                                    "Replace all instances of text"}));
        QCOMPARE(full.box("Whole Word")->toolTip(), QStringLiteral("Match the entire word"));
        QCOMPARE(full.box("Match Case")->toolTip(), QStringLiteral("Match exact case"));

        Drawer findOnly(QStringLiteral("ab ab"), true);
        QCOMPARE(findOnly.drawer()->maximumHeight(), 30);
        QVERIFY(!findOnly.replace);
        // Three buttons remain without the replace row: hide, previous and next.
        QCOMPARE(findOnly.window.findChildren<QPushButton*>().size(), 3);
        findOnly.open();
        findOnly.typeFind(QStringLiteral("ab"));
        QCOMPARE(findOnly.selection(), (Span{0, 2}));
        QTest::keyClick(findOnly.find, Qt::Key_Return);
        QCOMPARE(findOnly.selection(), (Span{3, 5}));
    }

    void searchAsYouType() {
        // Offsets: "abc" 4, "abd" 10, "ab" 15.
        Drawer d(QStringLiteral("x = abc + abd;\nab = 1;\n"));
        d.open();
        QVERIFY(d.find->hasFocus());
        d.typeFind(QStringLiteral("a"));
        QCOMPARE(d.selection(), (Span{4, 5}));
        d.typeFind(QStringLiteral("b"));
        QCOMPARE(d.selection(), (Span{4, 6}));
        d.typeFind(QStringLiteral("d"));
        // "abd" does not fit at 4, so the selection moves on to the next place that matches.
        QCOMPARE(d.selection(), (Span{10, 13}));
        QTest::keyClick(d.find, Qt::Key_Backspace);
        // The shorter text is searched for from the start of the current match. Starting from the
        // top would have gone back to 4.
        QCOMPARE(d.selection(), (Span{10, 12}));
        QCOMPARE(d.findColor(), d.window.palette().color(QPalette::Active, QPalette::Text));

        // Clearing keeps the caret; the next search starts there.
        d.find->selectAll();
        QTest::keyClick(d.find, Qt::Key_Backspace);
        // The caret stays at 12, the end of the match that was selected. The next search for "ab"
        // therefore finds 15 and not 4.
        QCOMPARE(d.selection(), (Span{12, 12}));
        QCOMPARE(d.editor->searchState().status, AbstractQsciScintilla::SearchState::Idle);
        d.typeFind(QStringLiteral("ab"));
        QCOMPARE(d.selection(), (Span{15, 17}));

        QVERIFY(d.messages.isEmpty());
        d.typeFind(QStringLiteral("z"));
        // A failed search drops the selection and leaves the caret at 17, where the last match
        // ended. The text turns red and one message is posted, with the whole find text in it.
        QCOMPARE(d.selection(), (Span{17, 17}));
        QCOMPARE(d.findColor(), QColor(Qt::red));
        QCOMPARE(d.messages, QStringList{"\"abz\" not found."});
        QCOMPARE(d.timeouts, QList<int>{4000});
    }

    void nextPreviousAndWrap() {
        Drawer d(QStringLiteral("x = abc + abd;\nab = 1;\n"));
        d.open();
        d.typeFind(QStringLiteral("ab"));
        QCOMPARE(d.selection(), (Span{4, 6}));
        // The matches start at 4, 10 and 15. After each change of direction the step must leave
        // the selected match: going back from 4 wraps to 15.
        const QList<QPair<const char*, Span>> steps = {
            {"next", {10, 12}}, {"next", {15, 17}},   {"next", {4, 6}}, // wraps forward
            {"prev", {15, 17}}, {"prev", {10, 12}},   {"prev", {4, 6}}, // not the same match
            {"next", {10, 12}}, {"Return", {15, 17}}, {"Shift+Return", {10, 12}},
        };
        for (const auto& step : steps) {
            // Held as a QByteArray so that == compares the characters; on two const char pointers
            // it would compare addresses.
            const QByteArray what = step.first;
            if (what == "next")
                QVERIFY(d.window.findNextAction());
            else if (what == "prev")
                QVERIFY(d.window.findPrevAction());
            else
                QTest::keyClick(d.find, Qt::Key_Return,
                                what == "Return" ? Qt::NoModifier : Qt::ShiftModifier);
            QCOMPARE(d.selection(), step.second);
        }
        // Without wrap the last match is the end.
        QVERIFY(d.window.findNextAction(false));
        QVERIFY(!d.window.findNextAction(false));
        QVERIFY(d.messages.isEmpty());
    }

    void optionsRestartTheSearch() {
        Drawer d(QStringLiteral("Ab ab AB abc ab"));
        d.open();
        d.typeFind(QStringLiteral("ab"));
        QCOMPARE(d.selection(), (Span{0, 2}));
        QTest::mouseClick(d.box("Match Case"), Qt::LeftButton);
        // F3 runs the search again from the caret with Match Case, then moves on.
        QVERIFY(d.window.findNextAction());
        // The words start at 0, 3, 6, 9 and 13. With Match Case the search from the caret finds 3,
        // and the move to the next match gives 9, the start of "abc".
        QCOMPARE(d.selection(), (Span{9, 11}));
        QTest::mouseClick(d.box("Whole Word"), Qt::LeftButton);
        QVERIFY(d.window.findNextAction());
        // Whole Word rules out "abc" at 9. The search from there finds 13, and the next match
        // after it wraps around to 3.
        QCOMPARE(d.selection(), (Span{3, 5}));
        QVERIFY(d.window.findNextAction());
        QCOMPARE(d.selection(), (Span{13, 15}));
    }

    void multiLineSelectionIsTheRange() {
        // Lines at 0, 3, 9, 12: matches 0 | 3 6 | 9 | 12.
        Drawer d(QStringLiteral("ab\nab ab\nab\nab\n"));
        d.find->setText(QStringLiteral("ab"));
        d.editor->setSelection(1, 0, 3, 0);
        d.open();
        // Opening the drawer turns the selection into the range and leaves just the caret, at the
        // range's end. The find text set before stays, because a selection over several lines does
        // not replace it.
        QCOMPARE(d.selection(), (Span{12, 12}));
        QCOMPARE(d.find->text(), QStringLiteral("ab"));
        // The range is painted without gaps, line breaks at 8 and 11 included; 12 is its excluded
        // end.
        for (long pos : {3L, 8L, 11L}) QVERIFY(d.painted(34, pos));
        for (long pos : {0L, 12L}) QVERIFY(!d.painted(34, pos));
        // After 9 comes 3: wrapping stays inside the range and passes over the matches at 0 and
        // 12.
        for (Span expected : {Span{6, 8}, Span{9, 11}, Span{3, 5}}) {
            QVERIFY(d.window.findNextAction());
            QCOMPARE(d.selection(), expected);
        }
        // Matches are painted with a delay, so the first check polls. The checks after it, above
        // all the negative ones, mean something only once that painting has happened.
        QTRY_VERIFY(d.painted(33, 9));
        QVERIFY(d.painted(33, 3));
        QVERIFY(!d.painted(33, 0));
        QVERIFY(!d.painted(33, 12));

        QTest::keyClicks(d.replace, QStringLiteral("X"));
        d.window.replaceAllAction();
        // Only the three matches inside the range change; the first and the last line keep their
        // "ab".
        QCOMPARE(d.editor->text(), QStringLiteral("ab\nX X\nX\nab\n"));
        QCOMPARE(d.messages.last(), QStringLiteral("Replaced 3 occurrences."));

        QTest::keyClick(d.find, Qt::Key_Escape);
        QVERIFY(d.drawer()->isHidden());
        // Closing the drawer also removes the paint of the range.
        QVERIFY(!d.painted(34, 3));
        QVERIFY(d.editor->hasFocus());
    }

    void paintingFollowsTheView() {
        QStringList lines;
        // 300 lines are more than the view holds, so there are matches that painting has not
        // reached yet.
        for (int i = 0; i < 300; ++i) lines << QStringLiteral("y%1 = foo(%1) + bar;").arg(i);
        Drawer d(lines.join(QLatin1Char('\n')));
        d.open();
        d.typeFind(QStringLiteral("foo"));
        // Looks up the column for each line, since the line number before "foo" has one to three
        // digits and shifts it.
        const auto fooOnLine = [&](int line) {
            return long(d.editor->positionFromLineIndex(line, lines[line].indexOf("foo")));
        };
        QTRY_VERIFY(d.painted(33, fooOnLine(1)));
        // "foo" covers offsets 0 to 2 of the match; offset 3 is the bracket after it and has to
        // stay unpainted.
        QVERIFY(d.painted(33, fooOnLine(0) + 2));
        QVERIFY(!d.painted(33, fooOnLine(0) + 3));
        QVERIFY(!d.painted(33, fooOnLine(250)));
        d.editor->setFirstVisibleLine(245);
        QTRY_VERIFY(d.painted(33, fooOnLine(250)));
        QVERIFY(d.painted(33, fooOnLine(1))); // what was painted stays
        // Painting leaves the search where it was: the next match is on line 1.
        QCOMPARE(d.selection(), (Span{fooOnLine(0), fooOnLine(0) + 3}));
        QVERIFY(d.window.findNextAction());
        QCOMPARE(d.selection(), (Span{fooOnLine(1), fooOnLine(1) + 3}));
        // A new search text clears the paint.
        d.typeFind(QStringLiteral("("));
        QVERIFY(!d.painted(33, fooOnLine(0)));
    }

    void replaceAllIsOneUndoStep() {
        QStringList lines{"a = 1;"};
        // None of these 80 lines contains an "a", so the two matches are on the first and the last
        // line, both far from the caret.
        for (int i = 0; i < 80; ++i) lines << QStringLiteral("b%1 = 2;").arg(i);
        lines << QStringLiteral("c = a;");
        const QString text = lines.join(QLatin1Char('\n'));
        Drawer d(text);
        d.editor->setFirstVisibleLine(20);
        d.editor->setCursorPosition(30, 2);
        d.open();
        // Opening the drawer with the caret in a word puts that word into the find field.
        // Selecting it first makes the typed "a" replace it instead of being added to it.
        d.find->selectAll();
        d.typeFind(QStringLiteral("a"));
        // Typing the find text moved the caret to a match, so caret and view are put back here.
        // The checks below then show that replacing all keeps both.
        d.editor->setCursorPosition(30, 2);
        d.editor->setFirstVisibleLine(20);
        QTest::keyClicks(d.replace, QStringLiteral("aa"));
        QTest::mouseClick(d.button("Replace All"), Qt::LeftButton);
        QCOMPARE(d.messages, QStringList{"Replaced 2 occurrences."});
        QString doubled = text;
        // Builds the expected text independently of the editor.
        doubled.replace(QLatin1Char('a'), QStringLiteral("aa"));
        QCOMPARE(d.editor->text(), doubled);
        int line = 0, index = 0;
        d.editor->getCursorPosition(&line, &index);
        QCOMPARE(line, 30);
        QCOMPARE(index, 2);
        QCOMPARE(d.editor->firstVisibleLine(), 20);
        // A single undo has to bring back both replacements.
        d.editor->undo();
        QCOMPARE(d.editor->text(), text);

        d.find->setText(QStringLiteral("nowhere"));
        d.window.replaceAllAction();
        QCOMPARE(d.messages.last(), QStringLiteral("Replaced 0 occurrences."));
        QCOMPARE(d.editor->text(), text);
    }

    void replaceAllKeepsMarksOnTheirLines() {
        // Matches on lines 1 to 5, marks on lines 0 to 6 (before, inside and
        // after the replaced span), two kinds on line 3.
        Drawer d(QStringLiteral("x\nab\nab ab\nab\n\nab\nx\n"));
        const QList<QPair<int, int>> marks{{0, 1}, {1, 2}, {2, 1}, {3, 1}, {3, 2}, {4, 2}, {6, 1}};
        for (const auto& [line, marker] : marks) d.editor->markerAdd(line, marker);
        QList<long> masks;
        for (int line = 0; line < d.editor->lines(); ++line)
            masks << d.editor->SendScintilla(B::SCI_MARKERGET, line);
        const auto masksNow = [&] {
            QList<long> now;
            for (int line = 0; line < d.editor->lines(); ++line)
                now << d.editor->SendScintilla(B::SCI_MARKERGET, line);
            return now;
        };
        d.open();
        d.typeFind(QStringLiteral("ab"));
        QTest::keyClicks(d.replace, QStringLiteral("abc"));
        d.window.replaceAllAction();
        QCOMPARE(d.editor->text(), QStringLiteral("x\nabc\nabc abc\nabc\n\nabc\nx\n"));
        QCOMPARE(d.messages.last(), QStringLiteral("Replaced 5 occurrences."));
        // When Scintilla deletes lines, it gathers their marks on the line that remains. Replacing
        // the whole span at once would lose their places unless they are set again, and the masks
        // would show it.
        QCOMPARE(masksNow(), masks);
        d.editor->undo();
        QCOMPARE(d.editor->text(), QStringLiteral("x\nab\nab ab\nab\n\nab\nx\n"));
        // Scintilla's undo history holds text but no marks, so the masks are compared again after
        // undo and after redo.
        QCOMPARE(masksNow(), masks);
        d.editor->redo();
        QCOMPARE(d.editor->text(), QStringLiteral("x\nabc\nabc abc\nabc\n\nabc\nx\n"));
        QCOMPARE(masksNow(), masks);
    }

    void replaceAllOptionsAndBounds() {
        // Whole words and case, matches next to each other, a replacement
        // holding the find text, and a text longer than the first match's.
        struct Case {
            const char* text;
            const char* find;
            const char* with;
            bool matchCase;
            bool wholeWord;
            const char* result;
            int count;
        };
        // In the first case each "a" becomes "aa" just once, which gives six letters and a count
        // of 3: inserted text is not searched again. With Match Case, "ab" is found alone and
        // inside "abc", so 2; with Whole Word it is found as "Ab", "ab" and "AB", so 3. The empty
        // replacement deletes its matches. In the last case each accented letter takes two bytes
        // in UTF-8, so positions counted in characters would go wrong.
        const Case cases[] = {
            {"aaa", "a", "aa", false, false, "aaaaaa", 3},
            {"Ab ab AB abc", "ab", "x", true, false, "Ab x AB xc", 2},
            {"Ab ab AB abc", "ab", "x", false, true, "x x x abc", 3},
            {"a.b a", "a", "", false, false, ".b ", 2},
            {"\u00e9t\u00e9 \u00e9", "\u00e9", "ee", false, false, "eetee ee", 3},
        };
        for (const Case& c : cases) {
            // A new drawer for each case starts with both boxes unchecked, so a click can only
            // switch an option on.
            Drawer d(QString::fromUtf8(c.text));
            d.open();
            if (c.matchCase) QTest::mouseClick(d.box("Match Case"), Qt::LeftButton);
            if (c.wholeWord) QTest::mouseClick(d.box("Whole Word"), Qt::LeftButton);
            d.find->setText(QString::fromUtf8(c.find));
            d.replace->setText(QString::fromUtf8(c.with));
            d.window.replaceAllAction();
            QCOMPARE(d.editor->text(), QString::fromUtf8(c.result));
            QCOMPARE(d.messages.last(), QStringLiteral("Replaced %1 occurrences.").arg(c.count));
            d.editor->undo();
            QCOMPARE(d.editor->text(), QString::fromUtf8(c.text));
        }
    }

    void replaceNextAndCurrent() {
        Drawer d(QStringLiteral("ab AB ab"));
        d.open();
        d.typeFind(QStringLiteral("ab"));
        QTest::keyClicks(d.replace, QStringLiteral("X"));
        d.editor->setCursorPosition(0, 0); // no selection
        // The first press finds and selects a match; the next replaces it.
        d.window.replaceNextAction();
        QCOMPARE(d.editor->text(), QStringLiteral("ab AB ab"));
        // Without a selected match the call replaces nothing; it only selects the match it would
        // replace next.
        QCOMPARE(d.selection(), (Span{0, 2}));
        QTest::keyClick(d.replace, Qt::Key_Return);
        QCOMPARE(d.editor->text(), QStringLiteral("X AB ab"));
        // Replacing "ab" by "X" shortens the text by one, so "AB" moves from 3 to 2 and is
        // selected for the next replacement.
        QCOMPARE(d.selection(), (Span{2, 4}));
        // Without Match Case "AB" equals the find text.
        d.window.replaceCurrentAction();
        QCOMPARE(d.editor->text(), QStringLiteral("X X ab"));
        // A selection that is not the find text is left alone.
        d.editor->setSelection(0, 0, 0, 1);
        d.window.replaceCurrentAction();
        QCOMPARE(d.editor->text(), QStringLiteral("X X ab"));
        QTest::mouseClick(d.box("Match Case"), Qt::LeftButton);
        d.window.findNextAction();
        // "X X ab" has one match left, at 4.
        QCOMPARE(d.selection(), (Span{4, 6}));
        d.window.replacePrevAction();
        // The selected match is replaced before the search goes backwards, so this works even
        // though no other match remains.
        QCOMPARE(d.editor->text(), QStringLiteral("X X X"));
    }

    void badInputIsHarmless() {
        // The braces matter: with round brackets this line would declare a function and not an
        // object.
        Drawer empty{QString()};
        empty.open();
        empty.typeFind(QStringLiteral("a"));
        QVERIFY(!empty.window.findNextAction());
        QVERIFY(!empty.window.findPrevAction());
        empty.window.replaceAllAction();
        // Has to come before the next drawer is built, because that one takes over the message
        // handler.
        QCOMPARE(empty.messages.last(), QStringLiteral("Replaced 0 occurrences."));

        Drawer d(QStringLiteral("one\ntwo\n"));
        d.open();
        // A line break in the find text is searched for like any character.
        d.find->setText(QStringLiteral("one\ntwo"));
        // Three letters, the line break and three letters make seven positions.
        QCOMPARE(d.selection(), (Span{0, 7}));
        QVERIFY(d.window.findNextAction());
        // The only match is also the next one: the search wraps around to it and still reports
        // success.
        QCOMPARE(d.selection(), (Span{0, 7}));

        // A range far below the view paints nothing and does not crash.
        QStringList lines;
        for (int i = 0; i < 300; ++i) lines << QStringLiteral("v%1 = 1;").arg(i);
        Drawer far(lines.join(QLatin1Char('\n')));
        far.find->setText(QStringLiteral("= 1"));
        far.editor->setSelection(250, 0, 260, 0);
        far.open();
        far.editor->setFirstVisibleLine(0);
        QVERIFY(far.window.findNextAction());
        // Finding a match scrolled the view to the range, so it is moved back to leave the range
        // outside it while painting runs.
        far.editor->setFirstVisibleLine(0);
        // Something that must not happen can't be polled for, so this waits long enough for
        // delayed painting to run.
        QTest::qWait(50);
        // Index 3 on "v1 = 1;" is where "= 1" starts: a match in view but outside the range.
        QVERIFY(!far.painted(33, far.editor->positionFromLineIndex(1, 3)));
    }

    void escapeAndFocus() {
        Drawer d(QStringLiteral("alpha beta alpha"));
        d.editor->setCursorPosition(0, 12); // inside the second "alpha"
        d.open();
        // The word around the caret becomes the find text, and the occurrence the caret is in gets
        // selected, not the first one at 0.
        QCOMPARE(d.find->text(), QStringLiteral("alpha"));
        QCOMPARE(d.selection(), (Span{11, 16}));
        QVERIFY(d.window.hasDrawerFocus());
        QTest::keyClick(d.find, Qt::Key_Escape);
        QVERIFY(d.drawer()->isHidden());
        QVERIFY(!d.window.hasDrawerFocus());
        QVERIFY(!d.painted(33, 0));
        // Escape with the drawer hidden gives the editor the focus and hides
        // the search-in-files browser, once; with the drawer open it does not.
        static int hidden = 0;
        hidden = 0;
        OVFindWindow::setFileSearchHider([] { ++hidden; });
        d.window.hideFindAction();
        QVERIFY(d.drawer()->isHidden());
        QVERIFY(d.editor->hasFocus());
        QCOMPARE(hidden, 1);
        d.open();
        // The drawer is open this time, so Escape closes just the drawer and the count stays at 1.
        QTest::keyClick(d.find, Qt::Key_Escape);
        QCOMPARE(hidden, 1);
        // The hider belongs to the class and not to one window, so it would stay in place for
        // later windows. The call after it shows that hiding works with no hider set.
        OVFindWindow::setFileSearchHider(nullptr);
        d.window.hideFindAction();
        QCOMPARE(hidden, 1);
    }
};

ORVIK_QT_TEST(FindWindowTest)

#include "findwindow_test.moc"
