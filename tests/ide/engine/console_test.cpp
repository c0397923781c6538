// The console's input region under real mouse and key events: a click into
// earlier output puts the caret back into the input region without moving
// the view, Ctrl+V draws the prompt markers again where the prompts are,
// and the user's own edits are remembered only inside the input region.
#include <QtGui/QClipboard>
#include <QtWidgets/QApplication>

#include <memory>

#include "engine/commandaction.h"
#include "engine/orvikthread.h"
#include "engine/ovprogramoutput.h"
#include "qsci/qscilexerorvik.h"
#include "qttest.h"

namespace {

struct Caret {
    int line = 0;
    int index = 0;
    bool operator==(const Caret& o) const { return line == o.line && index == o.index; }
};

Caret caretOf(OVProgramOutput& console) {
    Caret c;
    console.getCursorPosition(&c.line, &c.index);
    return c;
}

char* toString(const Caret& c) {
    return QTest::toString(QStringLiteral("(%1, %2)").arg(c.line).arg(c.index));
}

// A point inside the character at line and index of the console's text.
QPoint pointAt(OVProgramOutput& console, int line, int index) {
    const long pos = console.positionFromLineIndex(line, index);
    const int x = int(console.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos));
    const int y = int(console.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos));
    const int h = int(console.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL, 0L));
    return {x + 2, y + h / 2};
}

bool promptMarked(OVProgramOutput& console, int line) {
    return console.markersAtLine(line) & (1u << OVProgramOutput::PromptMarker);
}

} // namespace

Q_DECLARE_METATYPE(Caret)

class ConsoleTest : public QObject {
    Q_OBJECT

    CommandAction* bridge = nullptr;

    // A shown console with `outputLines` lines of output, a prompt after
    // them and "abc" typed at the prompt.
    std::unique_ptr<OVProgramOutput> consoleWithInput(int outputLines) {
        auto console = std::make_unique<OVProgramOutput>();
        console->resize(500, 300);
        console->show();
        if (!QTest::qWaitForWindowExposed(console.get())) return nullptr;
        QString output;
        for (int i = 0; i < outputLines; ++i) output += QStringLiteral("output line %1\n").arg(i);
        console->writeText(output);
        console->addPromptMarker(-1);
        typeKeys(*console, QStringLiteral("abc"));
        return console;
    }

    // The console takes note of the user's edits once the widget is done
    // with them.
    static void typeKeys(OVProgramOutput& console, const QString& keys) {
        QTest::keyClicks(&console, keys);
        QCoreApplication::processEvents();
    }

    void click(OVProgramOutput& console, int line, int index,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(console.viewport(), Qt::LeftButton, modifiers,
                          pointAt(console, line, index));
    }

  private slots:
    void initTestCase() { bridge = CommandAction::instance(); }

    void cleanup() { bridge->setState(CommandAction::ModeIdle); }

    // What a program prints keeps the default colour, however much it looks
    // like code; what is typed at the prompt, and a command echoed there,
    // take the language's colours.
    void onlyInputIsColoured() {
        auto console = consoleWithInput(0);
        QVERIFY(console);
        auto styleAt = [&](int line, int index) {
            const long pos = console->positionFromLineIndex(line, index);
            return int(console->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos));
        };
        typeKeys(*console, QStringLiteral(" = 12;"));
        const int prompt = console->lines() - 1;
        QVERIFY(console->text(prompt).startsWith(QStringLiteral("abc = 12;")));
        // As the bridge starts a command: the output goes below the input.
        console->gotoEnd();
        console->append(QStringLiteral("\n"));
        console->gotoEnd();
        console->writeText(QStringLiteral("print \"x\" /* 1984 (C) */ 42;\n"));
        console->addPromptMarker(-1);
        console->echoCommand(QStringLiteral("print 7;"));
        console->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        const int output = prompt + 1;
        QCOMPARE(console->text(output), QStringLiteral("print \"x\" /* 1984 (C) */ 42;\n"));
        for (int i = 0; i < console->text(output).size() - 1; ++i)
            QVERIFY2(styleAt(output, i) == QsciLexerORVIK::Default, qPrintable(QString::number(i)));
        // Typed: the number is a number; echoed: the keyword is a keyword.
        QCOMPARE(styleAt(prompt, 6), int(QsciLexerORVIK::Number));
        const int echoed = console->lines() - 2;
        QCOMPARE(console->text(echoed), QStringLiteral("print 7;\n"));
        QCOMPARE(styleAt(echoed, 0), int(QsciLexerORVIK::Keyword));
    }

    // What the IDE writes through its own output guard while idle (the
    // package installer's and the library tool's messages) is output, from
    // its first line on: the empty prompt it is written at gives way to it,
    // no line of it carries the prompt marker or the language's colours,
    // also once the markers are drawn again, and one prompt follows it.
    // Twice in a row, as an installation run again from its wizard writes it.
    void guardedOutputIsNoInput() {
        auto console = std::make_unique<OVProgramOutput>();
        console->resize(500, 300);
        console->show();
        QVERIFY(QTest::qWaitForWindowExposed(console.get()));
        bridge->setConsole(console.get());
        console->writeText(QStringLiteral("banner\n"));
        console->addPromptMarker(-1);
        const int firstPrompt = console->lines() - 1;
        const QString messages[] = {QStringLiteral("ovpkg [error]: Could not open 'a.zip'\n"),
                                    QStringLiteral("ovpkg [info]: Building package if...\n")};
        for (int run = 0; run < 2; ++run) {
            const int start = console->lines() - 1;
            {
                EngineOutputGuard guard(false);
                for (const QString& m : messages) consoleOutputHook(m.toUtf8().constData());
            }
            // A paste of nothing at the prompt draws the markers again where
            // the console keeps its prompts, as every Ctrl+V does.
            QApplication::clipboard()->setText(QString());
            console->gotoEnd();
            QTest::keyClick(console.get(), Qt::Key_V, Qt::ControlModifier);
            console->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
            QCOMPARE(start, firstPrompt + 2 * run);
            for (int i = 0; i < 2; ++i) {
                const int line = start + i;
                QCOMPARE(console->text(line), messages[i]);
                QVERIFY2(!promptMarked(*console, line), qPrintable(console->text(line)));
                QVERIFY(!console->isInputLine(line));
                for (int k = 0; k < messages[i].size() - 1; ++k) {
                    const long pos = console->positionFromLineIndex(line, k);
                    QCOMPARE(int(console->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos)),
                             int(QsciLexerORVIK::Default));
                }
            }
            const int prompt = console->lines() - 1;
            QCOMPARE(prompt, start + 2);
            QVERIFY(promptMarked(*console, prompt));
            QCOMPARE(console->inputStartLine(), prompt);
        }
        QVERIFY(promptMarked(*console, 0) == false);
        bridge->setConsole(nullptr);
    }

    // A command of several lines is input on each of its lines: typed (a
    // line break at the prompt, then more), echoed, or recalled from the
    // history, its later lines take the language's colours too, while what
    // the program prints after it keeps the default colour, also after an
    // empty last line.
    void continuationLinesOfACommandAreInput() {
        auto console = consoleWithInput(0);
        QVERIFY(console);
        auto styleAt = [&](int line, int index) {
            const long pos = console->positionFromLineIndex(line, index);
            return int(console->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos));
        };
        auto colourise = [&] {
            console->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        };
        const int prompt = console->lines() - 1;
        typeKeys(*console, QStringLiteral(" = 1;"));
        QTest::keyClick(console.get(), Qt::Key_Return);
        typeKeys(*console, QStringLiteral("print 12;"));
        QTest::keyClick(console.get(), Qt::Key_Return);
        QCoreApplication::processEvents();
        colourise();
        QCOMPARE(console->text(prompt + 1), QStringLiteral("print 12;\n"));
        QCOMPARE(styleAt(prompt + 1, 0), int(QsciLexerORVIK::Keyword));
        QCOMPARE(styleAt(prompt + 1, 6), int(QsciLexerORVIK::Number));

        // As the bridge runs it: the output below the input, whose last
        // line is empty.
        bridge->setState(CommandAction::ModeRunning);
        console->gotoEnd();
        console->append(QStringLiteral("\n"));
        console->gotoEnd();
        console->writeText(QStringLiteral("print 42;\n"));
        bridge->setState(CommandAction::ModeIdle);
        console->addPromptMarker(-1);
        colourise();
        const int output = prompt + 3;
        QCOMPARE(console->text(output), QStringLiteral("print 42;\n"));
        for (int i = 0; i < 8; ++i)
            QVERIFY2(styleAt(output, i) == QsciLexerORVIK::Default, qPrintable(QString::number(i)));
        QCOMPARE(styleAt(prompt + 1, 0), int(QsciLexerORVIK::Keyword));

        // Echoed: both lines of the command are coloured.
        const int echoed = console->lines() - 1;
        console->echoCommand(QStringLiteral("a = 1;\nprint 7;"));
        colourise();
        QCOMPARE(console->text(echoed + 1), QStringLiteral("print 7;\n"));
        QCOMPARE(styleAt(echoed + 1, 0), int(QsciLexerORVIK::Keyword));

        // Put back at the prompt as the history's recall does.
        console->addPromptMarker(-1);
        const int recalled = console->lines() - 1;
        console->clearInputLine();
        console->append(QStringLiteral("b = 2;\nprint 8;"));
        console->markInputLines();
        colourise();
        QCOMPARE(console->text(recalled + 1), QStringLiteral("print 8;"));
        QCOMPARE(styleAt(recalled + 1, 0), int(QsciLexerORVIK::Keyword));
        // A full restyle (as after a change of preferences) keeps them.
        console->recolor(0, -1);
        colourise();
        QCOMPARE(styleAt(prompt + 1, 0), int(QsciLexerORVIK::Keyword));
        QCOMPARE(styleAt(echoed + 1, 0), int(QsciLexerORVIK::Keyword));
        QCOMPARE(styleAt(output, 0), int(QsciLexerORVIK::Default));
    }

    // The prompt on screen: the caret goes back behind the typed text and
    // the view stays as it was.
    void aClickInEarlierOutputPutsTheCaretBack() {
        auto console = consoleWithInput(5);
        QVERIFY(console);
        QCOMPARE(caretOf(*console), (Caret{5, 3}));
        const int first = console->firstVisibleLine();
        click(*console, 2, 4);
        QCOMPARE(caretOf(*console), (Caret{5, 3}));
        QCOMPARE(console->firstVisibleLine(), first);
        QCOMPARE(console->text(5), QStringLiteral("abc"));

        // A click inside the input region is where the caret stays, and
        // where it comes back to after the next click into the output.
        click(*console, 5, 1);
        QCOMPARE(caretOf(*console), (Caret{5, 1}));
        click(*console, 0, 0);
        QCOMPARE(caretOf(*console), (Caret{5, 1}));
    }

    // Scrolled back far from the prompt, a click keeps the lines the user
    // reads in view instead of jumping to the prompt at the end.
    void aClickFarAboveThePromptKeepsTheView() {
        auto console = consoleWithInput(300);
        QVERIFY(console);
        console->setFirstVisibleLine(40);
        QCOMPARE(console->firstVisibleLine(), 40);
        click(*console, 42, 3);
        QCOMPARE(caretOf(*console), (Caret{300, 3}));
        const int first = console->firstVisibleLine();
        const int last = first + console->linesOnScreen() - 1;
        QVERIFY2(first <= 44 && 44 <= last, qPrintable(QString::number(first)));
        QVERIFY(last < 300);
    }

    // With Shift the click selects: the selection stays as made.
    void aClickThatSelectsLeavesTheCaret() {
        auto console = consoleWithInput(5);
        QVERIFY(console);
        click(*console, 2, 4, Qt::ShiftModifier);
        QVERIFY(console->hasSelectedText());
        QCOMPARE(caretOf(*console), (Caret{2, 4}));
    }

    // While a line is awaited the input region is the rest of the prompt's
    // line: a click on an earlier line, or on the prompt text before the
    // input, puts the caret back behind what was typed.
    void aClickWhileALineIsAwaited() {
        auto console = consoleWithInput(5);
        QVERIFY(console);
        console->gotoEnd();
        console->writeText(QStringLiteral("\nName? "));
        bridge->setState(CommandAction::ModeWaitLine);
        console->setInputStart();
        QCOMPARE(caretOf(*console), (Caret{6, 6}));
        typeKeys(*console, QStringLiteral("bo"));
        for (const Caret& target : {Caret{2, 1}, Caret{6, 2}, Caret{5, 1}}) {
            click(*console, target.line, target.index);
            QCOMPARE(caretOf(*console), (Caret{6, 8}));
        }
    }

    // Ctrl+V runs the widget's own paste binding, which moves the prompt
    // marker down with the pasted lines; the console draws it again on the
    // prompt's line. Undo was available before the paste and stays so, so
    // that no change of undo availability redraws the markers instead.
    void ctrlVRedrawsThePromptMarkers() {
        auto console = consoleWithInput(1);
        QVERIFY(console);
        console->viewport()->repaint();
        QCoreApplication::processEvents();
        QVERIFY(console->isUndoAvailable());
        QSignalSpy undo(console.get(), &QsciScintillaExt::undoAvailable);
        QSignalSpy redo(console.get(), &QsciScintillaExt::redoAvailable);
        QCOMPARE(console->promptLines(), QSet<int>{1});
        QVERIFY(promptMarked(*console, 1));
        QApplication::clipboard()->setText(QStringLiteral("p\nq\n"));
        console->QsciScintilla::setCursorPosition(1, 0);
        QSignalSpy shortcuts(console.get(), &QsciScintillaExt::SCN_SHORTCUTEXECUTED);
        QTest::keyClick(console.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(console->text(), QStringLiteral("output line 0\np\nq\nabc"));
        QCOMPARE(shortcuts.count(), 1);
        QCOMPARE(shortcuts.first(), (QVariantList{86, 2}));
        QVERIFY(promptMarked(*console, 1));
        QVERIFY(!promptMarked(*console, 3));
        QCOMPARE(undo.count() + redo.count(), 0);

        // A typed character is no key binding of the widget.
        QTest::keyClick(console.get(), Qt::Key_X);
        QCOMPARE(shortcuts.count(), 1);
    }

    // Undo becoming available (the first edit after the history was
    // emptied) draws the markers again: a marker off the prompt lines goes.
    void undoAvailabilityRedrawsTheMarkers() {
        auto console = consoleWithInput(2);
        QVERIFY(console);
        console->resetUndoHistory(true);
        console->viewport()->repaint();
        QCoreApplication::processEvents();
        console->markerAdd(0, OVProgramOutput::PromptMarker);
        QSignalSpy undo(console.get(), &QsciScintillaExt::undoAvailable);
        QTest::keyClick(console.get(), Qt::Key_D);
        console->viewport()->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(undo.count(), 1);
        QVERIFY(!promptMarked(*console, 0));
        QVERIFY(promptMarked(*console, 2));
    }

    // The user's edits: one inside the input region is remembered, one in
    // earlier output is not, none while a program runs; while waiting the
    // last character gets the default style again.
    void userModifications_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("index");
        QTest::addColumn<Caret>("restored");
        QTest::addColumn<int>("lastStyle");
        QTest::newRow("idle, in the input")
            << int(CommandAction::ModeIdle) << 1 << 1 << Caret{1, 2} << 5;
        QTest::newRow("idle, in earlier output")
            << int(CommandAction::ModeIdle) << 0 << 2 << Caret{1, 3} << 5;
        QTest::newRow("running") << int(CommandAction::ModeRunning) << 1 << 1 << Caret{1, 3} << 5;
        QTest::newRow("waiting for a line, in the input")
            << int(CommandAction::ModeWaitLine) << 1 << 1 << Caret{1, 2} << 0;
        QTest::newRow("waiting for a key, off the input line")
            << int(CommandAction::ModeWaitKey) << 0 << 2 << Caret{1, 3} << 0;
    }

    void userModifications() {
        QFETCH(int, mode);
        QFETCH(int, line);
        QFETCH(int, index);
        QFETCH(Caret, restored);
        QFETCH(int, lastStyle);
        // Not shown: no painting restyles the text behind the test's back.
        OVProgramOutput console;
        console.writeText(QStringLiteral("out\n"));
        console.addPromptMarker(-1);
        typeKeys(console, QStringLiteral("abc"));
        QCOMPARE(caretOf(console), (Caret{1, 3}));
        bridge->setState(mode);
        console.SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, console.length() - 1);
        console.SendScintilla(QsciScintillaBase::SCI_SETSTYLING, 1UL, 5L);

        console.QsciScintilla::setCursorPosition(line, index);
        typeKeys(console, QStringLiteral("z"));
        const long last = console.length() - 1;
        QCOMPARE(int(console.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, last)), lastStyle);
        console.QsciScintilla::setCursorPosition(0, 0);
        console.restoreCaret();
        QCOMPARE(caretOf(console), restored);
    }

    // The remembered caret may lie on a line that a clear removed: it comes
    // back within the text.
    void aRestoredCaretStaysInTheText() {
        OVProgramOutput console;
        console.writeText(QStringLiteral("one\ntwo\n"));
        console.addPromptMarker(-1);
        typeKeys(console, QStringLiteral("long input"));
        console.clear();
        console.restoreCaret();
        QCOMPARE(caretOf(console), (Caret{0, 0}));
    }

    // Output that cursor addressing puts above earlier commands, with line
    // breaks, pushes them down: their prompt markers go with them, also
    // once the markers are drawn again, and no output line takes one.
    void outputAddressedAboveKeepsThePromptsOnTheirCommands() {
        OVProgramOutput console;
        console.resize(500, 300);
        console.show();
        QVERIFY(QTest::qWaitForWindowExposed(&console));
        console.writeText(QStringLiteral("banner 0\nbanner 1\n"));
        console.addPromptMarker(-1);
        console.echoCommand(QStringLiteral("print 1;"));
        console.writeText(QStringLiteral("1.0\n"));
        console.addPromptMarker(-1);
        console.echoCommand(QStringLiteral("print 2;\nprint 3;"));
        // Row 2, column 3: after "ba" of the second line.
        console.handleEscapeSequence(QStringLiteral("2;3H"));
        console.writeText(QStringLiteral("Q\nR\n"));
        console.gotoEnd();
        console.addPromptMarker(-1);
        console.redrawMarkers();
        const QStringList expected = {"banner 0", "baQ",      "R",        "nner 1", "print 1;",
                                      "1.0",      "print 2;", "print 3;", ""};
        QCOMPARE(console.text().split('\n'), expected);
        QCOMPARE(console.promptLines(), (QSet<int>{4, 6, 8}));
        for (int line = 0; line < console.lines(); ++line)
            QVERIFY2(promptMarked(console, line) == (line == 4 || line == 6 || line == 8),
                     qPrintable(QString::number(line)));
        // The command's second line is still input, the output is not.
        QVERIFY(console.isInputLine(7));
        QVERIFY(!console.isInputLine(5));
        QVERIFY(!console.isInputLine(3));
    }

    // Every place a program can address, on every line of the text and at
    // a line's start, middle and end, with none to three line breaks in
    // what it writes there: after the markers are drawn again, exactly the
    // lines that begin with a command carry a prompt marker, and the first
    // lines of the commands stay input.
    void addressedOutputAnywhereKeepsThePrompts() {
        OVProgramOutput console;
        console.resize(500, 400);
        console.show();
        QVERIFY(QTest::qWaitForWindowExposed(&console));
        for (int row = 1; row <= 7; ++row)
            for (int column : {1, 3, 9})
                for (int breaks = 0; breaks <= 3; ++breaks) {
                    console.clear();
                    console.writeText(QStringLiteral("banner\n"));
                    console.addPromptMarker(-1);
                    console.echoCommand(QStringLiteral("cmd 1;"));
                    console.writeText(QStringLiteral("out 1\n"));
                    console.addPromptMarker(-1);
                    console.echoCommand(QStringLiteral("cmd 2;"));
                    console.setFirstVisibleLine(0);
                    console.handleEscapeSequence(QStringLiteral("%1;%2H").arg(row).arg(column));
                    console.writeText(QStringLiteral("x") + QString(breaks, '\n'));
                    console.gotoEnd();
                    console.addPromptMarker(-1);
                    console.redrawMarkers();
                    const QString where = QStringLiteral("row %1, column %2, %3 breaks")
                                              .arg(row)
                                              .arg(column)
                                              .arg(breaks);
                    const QStringList text = console.text().split('\n');
                    for (int line = 0; line < console.lines(); ++line) {
                        // A command's line keeps its start "cm" wherever it is split.
                        const bool command = text.value(line).contains(QLatin1String("cm"));
                        const bool prompt = line == console.lines() - 1;
                        QVERIFY2(promptMarked(console, line) == (command || prompt),
                                 qPrintable(where + QStringLiteral(", line %1: ").arg(line) +
                                            text.value(line)));
                    }
                }
    }

    // locate counts its row from the first visible line, row 1 being that
    // line: a row of 0 or less addresses the lines above it, and a column of
    // 0 or less the line's start; a line short of the column is padded with
    // blanks. Only a line before the text's first is held at the first.
    void locateCountsRowsFromTheFirstVisibleLine() {
        OVProgramOutput console;
        console.resize(500, 300);
        console.show();
        QVERIFY(QTest::qWaitForWindowExposed(&console));
        QString output;
        for (int i = 0; i < 60; ++i) output += QStringLiteral("line %1\n").arg(i);
        console.writeText(output);
        console.setFirstVisibleLine(20);
        QCoreApplication::processEvents();
        const int first = console.firstVisibleLine();
        QVERIFY(first > 5);
        struct Case {
            int row, column;
            Caret at;
        };
        const Case cases[] = {{1, 1, {first, 0}},      {3, 4, {first + 2, 3}},
                              {0, 1, {first - 1, 0}},  {-4, 2, {first - 5, 1}},
                              {0, 0, {first - 1, 0}},  {2, -3, {first + 1, 0}},
                              {-first - 7, 1, {0, 0}}, {1, 12, {first, 11}}};
        for (const Case& c : cases) {
            console.setFirstVisibleLine(first);
            console.locate(c.row, c.column);
            QCOMPARE(caretOf(console), c.at);
        }
        // The last case padded line `first` ("line 20") to eleven characters.
        QCOMPARE(console.text(first), QStringLiteral("line %1    \n").arg(first));
    }
};

ORVIK_QT_TEST(ConsoleTest)

#include "console_test.moc"
