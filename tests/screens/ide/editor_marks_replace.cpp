// Replace All in the real editor page, with a bookmark and a breakpoint on
// the line of the first match: a Ctrl+click and a click in the margin set
// them, the find drawer's fields take the typed words and its Replace All
// button a real click, Ctrl+S saves. The marks stay on their line in the
// margin, in the Bookmarks and Breakpoints docks and in the debugger, which
// stops at that line.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTextCodec>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "common/idehelpers.h"
#include "editor_debug_fixture.h"
#include "debugger/debugmode.h"
#include "debugger/debugpage.h"
#include "editor/sourcedocument.h"
#include "editor/sourcewindow.h"
#include "editorpage/editmode.h"
#include "editorpage/editorwindow.h"
#include "engine/commandaction.h"
#include "framework/modemanager.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "preferences/preferencesdata.h"
#include "screentest.h"
#include "shell/mainwindow.h"

#undef slots
#include "uidebug/ide_session.h"
#define slots Q_SLOTS

using B = QsciScintillaBase;
using P = PreferencesData;

namespace {

const QColor kLineColour(0xff, 0xa0, 0x40); // the debugger's current line

// Margin 1 of a zero-based line, where breakpoints, bookmarks and the
// debugger's arrow are drawn.
QRect marginRect(QWidget* window, SourceDocument* doc, int line) {
    const long pos = long(doc->SendScintilla(B::SCI_POSITIONFROMLINE, line));
    const int y = int(doc->SendScintilla(B::SCI_POINTYFROMPOSITION, 0UL, pos));
    const int h = int(doc->SendScintilla(B::SCI_TEXTHEIGHT, line));
    const int x = int(doc->SendScintilla(B::SCI_GETMARGINWIDTHN, 0));
    const int w = int(doc->SendScintilla(B::SCI_GETMARGINWIDTHN, 1));
    return QRect(doc->viewport()->mapTo(window, QPoint(x, y)), QSize(w, h));
}

int pixelsUnlike(const QImage& image, const QRect& area, const QColor& colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                     std::abs(c.blue() - colour.blue()) >
                 30;
        }
    return n;
}

// A real click with Ctrl held down.
void ctrlClick(QWidget* window, QPoint at) {
    QProcess::execute("xdotool", {"keydown", "ctrl", "mousemove", "--window",
                                  QString::number(window->winId()), QString::number(at.x()),
                                  QString::number(at.y()), "click", "1", "keyup", "ctrl"});
    QApplication::processEvents();
}

void clickWidget(QWidget* window, QWidget* widget) {
    screentest::click(window, widget->mapTo(window, widget->rect().center()));
}

// The zero-based lines of a marks model, in its rows' order.
template <class T> QList<int> lines(MarginManager<T>& marks) {
    QList<int> found;
    for (int row = 0; row < marks.model()->rowCount(); ++row) found << marks.item(row).line;
    return found;
}

// The line column of a dock's rows as a person reads it.
template <class T> QStringList shownLines(MarginManager<T>& marks) {
    QStringList shown;
    for (int row = 0; row < marks.model()->rowCount(); ++row)
        shown << marks.model()->index(row, 1).data().toString();
    return shown;
}

} // namespace

int main(int argc, char** argv) {
    const QString work = editor_debug_screens::prepare("editor-marks-screens");
    QApplication app(argc, argv);
    editor_debug_screens::setUpPages(kLineColour);
    CommandAction* bridge = CommandAction::instance();

    QDir::setCurrent(work);
    const QString path = work + "/tally.ov";
    // "tally" first starts line 5, then comes on lines 6 and 8.
    screentest::writeFile(path, "n = 0;\n"         // 1
                                "m = 1;\n"         // 2
                                "k = 2;\n"         // 3
                                "j = 3;\n"         // 4
                                "tally = 1;\n"     // 5
                                "j = tally + 1;\n" // 6
                                "m = m + 1;\n"     // 7
                                "n = tally + 1;\n" // 8
                                "k = k + 1;\n");   // 9

    MainWindow main(QStringList{"orvik"});
    main.initializeIde();
    EditorWindow* editor = findRegisteredObject<EditorWindow>();
    auto* found = editor ? qobject_cast<DebugPage*>(editor->debuggerPage()) : nullptr;
    if (!found) return 1;
    DebugPage& page = *found;
    main.resize(1400, 900);
    if (!screentest::showAndWait(&main)) return 1;
    if (!QTest::qWaitFor([&] { return editor->sessionRestored(); }, 10000)) return 1;
    editor->open(path);
    SourceDocument* doc = editor->findSourceDocument(path);
    if (!doc) return 1;
    doc->setEditorFont(PreferencesData::defaultEditorFont(12));
    QWidget* window = &main;
    MarginManager<Bookmark>& bookmarks = editor->bookmarkManager();
    MarginManager<Breakpoint>& breakpoints = page.breakpoints();

    // A click in the margin on line 5 sets its breakpoint, a Ctrl+click its
    // bookmark.
    screentest::click(window, marginRect(window, doc, 4).center());
    ctrlClick(window, marginRect(window, doc, 4).center());
    const bool set = QTest::qWaitFor(
        [&] { return breakpoints.model()->rowCount() == 1 && bookmarks.model()->rowCount() == 1; },
        5000);
    screentest::expect(set && lines(breakpoints) == QList<int>{4} &&
                           lines(bookmarks) == QList<int>{4},
                       "the clicks set the breakpoint and the bookmark of line 5");

    // The find drawer from the top of the file: find "tally", replace with
    // "count", Replace All.
    screentest::keys(window, "ctrl+Home");
    doc->sourceWindow()->showFind();
    QApplication::processEvents();
    auto* findField = doc->sourceWindow()->findChild<QLineEdit*>("findField");
    auto* replaceField = doc->sourceWindow()->findChild<QLineEdit*>("replaceField");
    QPushButton* replaceAll = nullptr;
    for (QPushButton* button : doc->sourceWindow()->findChildren<QPushButton*>())
        if (button->text() == "Replace All") replaceAll = button;
    if (!findField || !replaceField || !replaceAll) return 1;
    if (!QTest::qWaitFor([&] { return replaceAll->isVisible(); }, 5000)) return 1;
    clickWidget(window, findField);
    screentest::keys(window, "ctrl+a t a l l y");
    clickWidget(window, replaceField);
    screentest::keys(window, "ctrl+a c o u n t");
    clickWidget(window, replaceAll);
    screentest::expect(QTest::qWaitFor([&] { return !doc->text().contains("tally"); }, 5000),
                       "Replace All replaced every tally");
    screentest::expect(lines(bookmarks) == QList<int>{4} && lines(breakpoints) == QList<int>{4},
                       "after Replace All the marks stay on line 5");

    // Ctrl+S in the editor saves the file.
    clickWidget(window, doc->viewport());
    screentest::keys(window, "ctrl+s");
    screentest::expect(QTest::qWaitFor([&] { return !doc->isModified(); }, 5000),
                       "Ctrl+S saved the file");
    QFile saved(path);
    saved.open(QIODevice::ReadOnly);
    screentest::expect(saved.readAll().count("count") == 3, "the saved file holds three counts");
    QApplication::processEvents();
    screentest::expect(shownLines(bookmarks) == QStringList{"5"},
                       "the Bookmarks dock lists line 5, not " + shownLines(bookmarks).join(", "));
    screentest::expect(shownLines(breakpoints) == QStringList{"5"},
                       "the Breakpoints dock lists line 5, not " +
                           shownLines(breakpoints).join(", "));
    const QImage marked = screentest::shot(window, "editor_marks_replaced");
    const QColor marginBack = marked.pixelColor(marginRect(window, doc, 1).center());
    screentest::expect(pixelsUnlike(marked, marginRect(window, doc, 4), marginBack) > 20,
                       "the marks are drawn in the margin of line 5");
    screentest::expect(pixelsUnlike(marked, marginRect(window, doc, 7), marginBack) == 0,
                       "no mark in the margin of line 8");

    // Debug Current File pauses at the first statement; Continue stops at
    // the breakpoint of line 5.
    editor->debugActiveFile();
    const auto pausedAt = [&](int line) {
        return QTest::qWaitFor(
            [&] {
                return page.mode() == DebugStatePaused &&
                       ide_session_current_line(bridge->ideSession()) == line;
            },
            20000);
    };
    screentest::expect(pausedAt(1), "Debug pauses at the first statement");
    page.debugGo();
    screentest::expect(pausedAt(5), "Continue stops at the breakpoint of line 5");
    screentest::shot(window, "editor_marks_debug_stop");
    page.debugGo();
    screentest::expect(QTest::qWaitFor([&] { return page.mode() == DebugStateNone; }, 20000),
                       "the program runs to its end");
    // Ctrl+Z undoes the replacement in two steps, a deletion and an
    // insertion: the marks come back to line 5 in the docks too.
    clickWidget(window, doc->viewport());
    screentest::keys(window, "ctrl+z");
    screentest::expect(QTest::qWaitFor([&] { return doc->text().count("tally") == 3; }, 5000),
                       "Ctrl+Z brings the three tallies back");
    screentest::expect(lines(bookmarks) == QList<int>{4} && lines(breakpoints) == QList<int>{4},
                       "after the undo the marks stay on line 5");
    const int status = screentest::finish();
    bridge->shutdown();
    return status;
}
