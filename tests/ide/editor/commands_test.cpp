// The editing commands of a source document: re-indenting, block comments
// and the statement F4 runs with the caret in it.
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include "editor/sourcedocument.h"
#include "editor_env.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"

// A namespace-scope initialiser runs before main(), so the home directory is redirected before an
// application object exists; the same call in initTestCase() would come after that point.
static const bool environmentReady = editor_test::prepareEnvironment();

namespace {

using P = PreferencesData;

// A negative lineFrom, the default, stands for "no selection"; both tests that fetch a Selection
// look at that field alone. The members follow the argument order of setSelection().
struct Selection {
    int lineFrom = -1, indexFrom = 0, lineTo = 0, indexTo = 0;
};

} // namespace

// QTest's data columns store values as QVariant, which needs the type registered. The macro has to
// stand at global scope, hence outside the unnamed namespace.
Q_DECLARE_METATYPE(Selection)

class CommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        editor_test::installTheme();
        // The expected texts are indented with four blanks a level, so both values are fixed here
        // and not left to the defaults.
        P::instance().setValue(P::SrcUseTabs, false);
        P::instance().setValue(P::SrcTabSize, 4);
    }

    void formatting_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Selection>("selection");
        QTest::addColumn<QString>("formatted");
        // Statements sharing a line are split at their semicolons: one line becomes three, and the
        // body moves in one level.
        QTest::newRow("one-line block")
            << "if x; y = 1; endif;" << Selection() << "if x;\n    y = 1;\nendif;";
        // ELSEIF and ELSE step back to the level of their IF while what follows them is indented
        // again. The keywords count in upper case too and keep their spelling.
        QTest::newRow("else and elseif, upper case")
            << "IF a;\nb = 1;\nELSEIF c;\nd = 2;\nELSE;\ne = 3;\nENDIF;\n"
            << Selection()
            << "IF a;\n    b = 1;\nELSEIF c;\n    d = 2;\nELSE;\n    e = 3;\nENDIF;\n";
        QTest::newRow("continued statement")
            << "x = 1 +\n2 +\n3;\ny = 4;" << Selection() << "x = 1 +\n    2 +\n    3;\ny = 4;";
        QTest::newRow("comment after the last semicolon")
            << "proc f;\nx = 1; // set x\nendp;" << Selection()
            << "proc f;\n    x = 1; // set x\nendp;";
        // Hash lines stay at column 0 and open no level: "x = 1;" gets its four blanks from proc,
        // not from #ifdef.
        QTest::newRow("hash lines") << "proc f;\n#ifdef X\nx = 1;\n#endif\nendp;" << Selection()
                                    << "proc f;\n#ifdef X\n    x = 1;\n#endif\nendp;";
        QTest::newRow("semicolon in a string")
            << "s = \"a;b\"; t = 2;" << Selection() << "s = \"a;b\";\nt = 2;";
        QTest::newRow("nested loops")
            << "do while a;\nfor i(1,2,1);\nb = i;\nendfor;\nendo;" << Selection()
            << "do while a;\n    for i(1,2,1);\n        b = i;\n    endfor;\nendo;";
        QTest::newRow("selected lines take the level above")
            << "proc f;\nx = 1;\ny = 2;\nendp;" << Selection{1, 0, 2, 3}
            << "proc f;\n    x = 1;\n    y = 2;\nendp;";
    }

    void formatting() {
        QFETCH(QString, text);
        QFETCH(Selection, selection);
        QFETCH(QString, formatted);
        SourceDocument doc;
        doc.updateLexer();
        doc.setText(text);
        // The history starts empty, so the undo further down can only take back what formatText()
        // did.
        doc.emptyUndoBuffer();
        if (selection.lineFrom >= 0)
            doc.setSelection(selection.lineFrom, selection.indexFrom, selection.lineTo,
                             selection.indexTo);
        // Attached after setText(), so that it counts only the requests made while formatting: one
        // for the whole run, however many lines change.
        QSignalSpy markers(&doc, &AbstractQsciScintilla::requestMarginMarkers);
        doc.formatText();
        QCOMPARE(doc.text(), formatted);
        QCOMPARE(markers.count(), 1);
        // One undo step takes it all back.
        doc.undo();
        // A single undo has to restore the text, so all the edits of one formatting must form one
        // undo action.
        QCOMPARE(doc.text(), text);
    }

    void formattingChangesNothingWhenThereIsNothingToChange() {
        SourceDocument doc;
        doc.updateLexer();
        doc.setText("proc f;\n    x = 1;\nendp;");
        doc.emptyUndoBuffer();
        doc.formatText();
        // Comparing the text would not be enough here: replacing it with an identical one would
        // still leave an undo step.
        QVERIFY(!doc.isUndoAvailable());
        doc.setText("if x; y = 1; endif;");
        doc.emptyUndoBuffer();
        // This is the text that the "one-line block" row splits into three lines, so its staying
        // whole is due to the read-only state.
        doc.setReadOnly(true);
        doc.formatText();
        QCOMPARE(doc.text(), QString("if x; y = 1; endif;"));
    }

    void blockComments_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Selection>("selection");
        QTest::addColumn<QString>("toggled");
        // The blank line neither counts as an unmarked line nor gets a mark, and the blanks before
        // "//b" stay.
        QTest::newRow("commented lines lose their marks")
            << "//a = 1;\n\n  //b = 2;\n"
            << Selection{0, 0, 2, 10} << "a = 1;\n\n  b = 2;\n";
        // "b = 2;" has no mark, so the toggle adds marks, and the line already marked ends up with
        // four slashes.
        QTest::newRow("one line without marks: all get them")
            << "//a = 1;\n\nb = 2;\n"
            << Selection{0, 0, 2, 6} << "////a = 1;\n\n//b = 2;\n";
        // Columns 4 to 7 cover just "abc"; a selection within one line gets inline markers instead
        // of a line mark.
        QTest::newRow("inside a line")
            << "x = abc + 1;" << Selection{0, 4, 0, 7} << "x = /*abc*/ + 1;";
        QTest::newRow("the caret's line") << "a = 1;\nb = 2;" << Selection() << "//a = 1;\nb = 2;";
    }

    void blockComments() {
        QFETCH(QString, text);
        QFETCH(Selection, selection);
        QFETCH(QString, toggled);
        SourceDocument doc;
        doc.updateLexer();
        doc.setText(text);
        if (selection.lineFrom >= 0)
            doc.setSelection(selection.lineFrom, selection.indexFrom, selection.lineTo,
                             selection.indexTo);
        else
            doc.setCursorPosition(0, 2);
        doc.toggleBlockComment();
        QCOMPARE(doc.text(), toggled);
        if (selection.lineFrom < 0) {
            // Without a selection the caret moves to the next line.
            QCOMPARE(doc.currentLine(), 1);
            return;
        }
        // Again on the same selection, the inline markers go.
        if (QTest::currentDataTag() == QByteArray("inside a line")) {
            // The selection is not set again, so this also checks that the first toggle left one
            // from which the markers can be found.
            doc.toggleBlockComment();
            QCOMPARE(doc.text(), text);
        }
    }

    void theStatementAtTheCaret_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("nextLine");
        QTest::addColumn<int>("nextIndex");
        QTest::newRow("second of two") << "a = 1; b = 2;\nc = 3;" << 0 << 8 << "b = 2;" << 1 << 0;
        // The blank at index 6 is skipped, which puts the next position on the "b" at 7.
        QTest::newRow("first of two") << "a = 1; b = 2;\nc = 3;" << 0 << 1 << "a = 1;" << 0 << 7;
        // A hash line has no semicolon; the end of the line closes the statement.
        QTest::newRow("hash line alone")
            << "#define N 10\nx = N;" << 0 << 3 << "#define N 10" << 1 << 0;
        QTest::newRow("semicolon in a string")
            << "print \"a;b\"; y = 1;" << 0 << 2 << "print \"a;b\";" << 0 << 13;
        // A trailing comment is passed over as well, so the caret would not stop in front of it.
        QTest::newRow("comment after the statement")
            << "x = 1; // note\ny = 2;" << 0 << 1 << "x = 1;" << 1 << 0;
        // The caret is on the second line, but the statement starts on the first. With no
        // statement left after it, the position stays behind the semicolon, at index 4.
        QTest::newRow("across lines") << "x = 1 +\n  2;\n" << 1 << 2 << "x = 1 + 2;" << 1 << 4;
    }

    void theStatementAtTheCaret() {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, index);
        QFETCH(QString, statement);
        QFETCH(int, nextLine);
        QFETCH(int, nextIndex);
        SourceDocument doc;
        doc.updateLexer();
        doc.setText(text);
        int start = 0;
        int end = 0;
        doc.statementAt(doc.positionFromLineIndex(line, index), &start, &end);
        // simplified() turns the line break and indentation of a statement across lines into one
        // blank; it also trims the ends, so blanks around the range go unnoticed.
        QCOMPARE(doc.text(start, end).simplified(), statement);
        int l = 0;
        int i = 0;
        doc.lineIndexFromPosition(doc.positionAfterStatement(end), &l, &i);
        QCOMPARE(l, nextLine);
        QCOMPARE(i, nextIndex);
    }

    void theContextMenuNamesWhatF4Runs() {
        SourceDocument doc;
        doc.setText("a = 1;\n");
        doc.buildContextMenu();
        QStringList texts;
        // Action texts may carry the shortcut after a tab, which section() cuts off. Separators
        // are left out so that first() and last() are real entries.
        for (QAction* a : doc.contextMenu()->actions())
            if (!a->isSeparator()) texts << a->text().section('\t', 0, 0);
        QVERIFY(texts.contains("&Run Current Line"));
        QVERIFY(texts.contains("&Format Text"));
        QCOMPARE(texts.first(), QString("U&ndo"));
        QCOMPARE(texts.last(), QString("&Open function definition"));
        doc.selectAll();
        // The menu is built anew because the Run and Format entries are worded by whether text is
        // selected.
        doc.buildContextMenu();
        texts.clear();
        for (QAction* a : doc.contextMenu()->actions()) texts << a->text().section('\t', 0, 0);
        QVERIFY(texts.contains("&Run Selected Text"));
        QVERIFY(texts.contains("&Format Selected Text"));
    }

    // Each entry of the context menu with its image; "&Delete" and
    // "Find &Usages" have none.
    void theContextMenuEntriesCarryTheirImages() {
        // The order matters, since entries are compared with the menu by index. An empty image
        // name means that the action must have no icon.
        const QList<QPair<QString, QString>> entries = {
            {"U&ndo", "undo"},
            {"&Redo", "redo"},
            {"Cu&t", "cut"},
            {"&Copy", "copy"},
            {"&Paste", "paste"},
            {"&Delete", ""},
            {"Select &All", "selectall"},
            {"Find &Usages", ""},
            {"&Run Current Line", "runselectedtext"},
            {"&Format Text", "beautifycode"},
            {"&Toggle Block Comment", "commentcode"},
            {"&Help on Selected Text", "f1help"},
            {"&Inline Help on Selected Text", "inlinehelp"},
            {"&Open function definition", "gotodefinition"},
        };
        SourceDocument doc;
        doc.setText("a = 1;\n");
        doc.buildContextMenu();
        QList<QAction*> actions;
        for (QAction* a : doc.contextMenu()->actions())
            if (!a->isSeparator()) actions << a;
        // Checked before the loop, since a failed QCOMPARE returns and so keeps at(i) within both
        // lists.
        QCOMPARE(actions.size(), entries.size());
        for (int i = 0; i < entries.size(); ++i) {
            const auto& [text, image] = entries.at(i);
            QCOMPARE(actions.at(i)->text().section('\t', 0, 0), text);
            if (image.isEmpty()) {
                QVERIFY2(actions.at(i)->icon().isNull(), qPrintable(text));
                continue;
            }
            const QImage want = QIcon(":/images/" + image + ".png").pixmap(16).toImage();
            // Two null images compare equal, so without this check an image missing from the
            // resources would match an action without an icon.
            QVERIFY2(!want.isNull(), qPrintable(image));
            // QIcon has no comparison by content, so both icons are rendered at 16 pixels and
            // compared as images.
            QVERIFY2(actions.at(i)->icon().pixmap(16).toImage() == want, qPrintable(text));
        }
    }
};

ORVIK_QT_TEST(CommandsTest)

#include "commands_test.moc"
