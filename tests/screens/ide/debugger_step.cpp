// The debugger as a person sees it, in the IDE's main window on a real X
// server: a breakpoint set by a click in the editor's margin, Debug, then
// F8, F9 and F10 step through two procedures in the Debug mode;
// the current line carries the arrow and its background, the breakpoint its
// image, and the Call Stack dock lists the innermost call first.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTextCodec>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTreeWidget>

#include "common/idehelpers.h"
#include "editor_debug_fixture.h"
#include "debugger/debugmode.h"
#include "debugger/debugpage.h"
#include "editor/sourcedocument.h"
#include "editorpage/editmode.h"
#include "editorpage/editorwindow.h"
#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "framework/modemanager.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "pages/orvikpage.h"
#include "pages/ovdockwidget.h"
#include "preferences/preferencesdata.h"
#include "screentest.h"
#include "shell/mainwindow.h"

#undef slots
#include "uidebug/ide_session.h"
#define slots Q_SLOTS

using B = QsciScintillaBase;
using P = PreferencesData;

namespace {

const QColor kLineColour(0xff, 0xa0, 0x40);  // the debugger's current line
const QColor kCaretColour(0x20, 0x40, 0xe0); // the editor's caret line

// The window rectangle of a zero-based line between two x positions of the
// document's viewport.
QRect lineRect(QWidget* window, SourceDocument* doc, int line, int x1, int x2) {
    const long pos = long(doc->SendScintilla(B::SCI_POSITIONFROMLINE, line));
    const int y = int(doc->SendScintilla(B::SCI_POINTYFROMPOSITION, 0UL, pos));
    const int h = int(doc->SendScintilla(B::SCI_TEXTHEIGHT, line));
    return QRect(doc->viewport()->mapTo(window, QPoint(x1, y)), QSize(x2 - x1, h));
}

// Margin 1, where the breakpoint and the arrow are drawn.
QRect marginRect(QWidget* window, SourceDocument* doc, int line) {
    const int x = int(doc->SendScintilla(B::SCI_GETMARGINWIDTHN, 0));
    const int w = int(doc->SendScintilla(B::SCI_GETMARGINWIDTHN, 1));
    return lineRect(window, doc, line, x, x + w);
}

// Pixels of the area unlike the colour: an image drawn there.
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

bool waitForLine(DebugPage& page, int line) {
    return QTest::qWaitFor(
        [&] {
            return page.mode() == DebugStatePaused &&
                   ide_session_current_line(CommandAction::instance()->ideSession()) == line;
        },
        20000);
}

} // namespace

int main(int argc, char** argv) {
    const QString work = editor_debug_screens::prepare("debugger-screens");
    QApplication app(argc, argv);
    // The program's pages: the editor page with its debugger and the Edit
    // and Debug modes.
    editor_debug_screens::setUpPages(kLineColour);
    P& prefs = P::instance();
    prefs.setValue(P::SrcLineHighlight, true);
    prefs.setValue(P::SrcColorCurrentLine, kCaretColour.name());
    CommandAction* bridge = CommandAction::instance();

    QDir::setCurrent(work);
    const QString path = work + "/steps.ov";
    screentest::writeFile(path, "proc (1) = inner(x);\n" // 1
                                "    local y;\n"         // 2
                                "    y = x * 2;\n"       // 3
                                "    retp(y + 1);\n"     // 4
                                "endp;\n"                // 5
                                "proc (1) = outer(a);\n" // 6
                                "    local b;\n"         // 7
                                "    b = inner(a);\n"    // 8
                                "    retp(b);\n"         // 9
                                "endp;\n"                // 10
                                "g = 5;\n"               // 11
                                "h = outer(g);\n"        // 12
                                "k = h + 1;\n");         // 13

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

    // A real click in margin 1 on line 4 sets its breakpoint.
    screentest::click(window, marginRect(window, doc, 3).center());
    const bool set =
        QTest::qWaitFor([&] { return page.breakpoints().model()->rowCount() == 1; }, 5000);
    screentest::expect(set && page.breakpoints().item(0).line == 3,
                       "the margin click sets the breakpoint of line 4");

    // The editor page's Debug command on the active file. (Its key, Ctrl+D,
    // is taken by the editor component's duplicate-line key while an editor
    // has the focus.)
    editor->debugActiveFile();
    screentest::expect(waitForLine(page, 11), "Debug pauses at the first statement");
    // F9 over the assignment, F8 into outer and into inner.
    screentest::keys(window, "F9");
    screentest::expect(waitForLine(page, 12), "F9 steps over to line 12");
    screentest::keys(window, "F8");
    screentest::expect(waitForLine(page, 8), "F8 steps into outer");
    screentest::keys(window, "F8");
    screentest::expect(waitForLine(page, 3), "F8 steps into inner");
    // The editor page's status bar names the procedure the debugger stopped in.
    QLabel* proc = editor->procedureLabel();
    screentest::expect(QTest::qWaitFor([&] { return proc->text() == "Proc: inner"; }, 5000),
                       "the status bar shows Proc: inner, not " + proc->text());

    const QImage paused = screentest::shot(window, "debugger_paused");
    // The current line: the debugger's colour under the caret line's at
    // alpha 80, past the end of the text.
    const int x0 = int(doc->SendScintilla(B::SCI_GETMARGINWIDTHN, 0)) +
                   int(doc->SendScintilla(B::SCI_GETMARGINWIDTHN, 1)) +
                   int(doc->SendScintilla(B::SCI_GETMARGINWIDTHN, 2)) +
                   int(doc->SendScintilla(B::SCI_GETMARGINWIDTHN, 3));
    const QRect current = lineRect(window, doc, 2, x0 + 300, x0 + 500);
    const auto blend = [](int under, int over) { return (over * 80 + under * (255 - 80)) / 255; };
    const QColor blended(blend(kLineColour.red(), kCaretColour.red()),
                         blend(kLineColour.green(), kCaretColour.green()),
                         blend(kLineColour.blue(), kCaretColour.blue()));
    screentest::expectRegion(paused, current.adjusted(0, 1, 0, -1), blended, 8, 0.95);
    // Line 2 carries no marker: the editor's plain background there.
    const QColor plain = paused.pixelColor(lineRect(window, doc, 1, x0 + 400, x0 + 401).center());
    screentest::expect(pixelsUnlike(paused, current, plain) > current.width() * 2,
                       "the current line stands out from its neighbours");
    const QColor marginBack = paused.pixelColor(marginRect(window, doc, 9).center());
    screentest::expect(pixelsUnlike(paused, marginRect(window, doc, 2), marginBack) > 20,
                       "the arrow in margin 1 on line 3");
    screentest::expect(pixelsUnlike(paused, marginRect(window, doc, 3), marginBack) > 20,
                       "the breakpoint image in margin 1 on line 4");
    screentest::expect(pixelsUnlike(paused, marginRect(window, doc, 1), marginBack) == 0,
                       "no image in margin 1 on line 2");
    // The Call Stack dock, visible, its first row the innermost call.
    QTreeWidget* stack = page.callStackTree();
    screentest::expect(page.callStackDock()->isVisible(), "the Call Stack dock is shown");
    screentest::expect(page.localWatchDock()->isVisible(), "the Local/Watch dock is shown");
    const QRect row0 = stack->visualItemRect(stack->topLevelItem(0));
    const QRect row1 = stack->visualItemRect(stack->topLevelItem(1));
    screentest::expect(stack->topLevelItem(0)->text(1) == "(1) = inner(x)" &&
                           row0.top() < row1.top(),
                       "the innermost call is the first row");
    const QRect row0OnWindow(stack->viewport()->mapTo(window, row0.topLeft()), row0.size());
    const QColor rowBack = paused.pixelColor(row0OnWindow.topLeft() + QPoint(1, 1));
    screentest::expect(pixelsUnlike(paused, row0OnWindow, rowBack) > 20,
                       "the first row's texts are drawn");

    QTreeWidget* locals = page.localsTree();
    screentest::expect(locals->topLevelItemCount() == 1 &&
                           locals->topLevelItem(0)->text(0) == "x" &&
                           locals->topLevelItem(0)->text(1) == "5",
                       "the locals list inner's argument x = 5");

    // F9 onto the breakpoint's line, then F10 out of inner.
    screentest::keys(window, "F9");
    screentest::expect(waitForLine(page, 4), "F9 steps over to line 4");
    screentest::keys(window, "F10");
    screentest::expect(waitForLine(page, 8), "F10 steps out to outer");
    screentest::expect(QTest::qWaitFor([&] { return proc->text() == "Proc: outer"; }, 5000),
                       "the status bar shows Proc: outer, not " + proc->text());
    const QImage out = screentest::shot(window, "debugger_stepped_out");
    const QRect inOuter = lineRect(window, doc, 7, x0 + 300, x0 + 500);
    screentest::expectRegion(out, inOuter.adjusted(0, 1, 0, -1), blended, 8, 0.95);
    screentest::expect(pixelsUnlike(out, lineRect(window, doc, 2, x0 + 300, x0 + 500), plain) == 0,
                       "line 3 is no longer marked");
    screentest::expect(pixelsUnlike(out, marginRect(window, doc, 2), marginBack) == 0,
                       "the arrow left line 3");
    screentest::expect(stack->topLevelItemCount() == 2 &&
                           stack->topLevelItem(0)->text(1) == "(1) = outer(a)",
                       "the Call Stack lists outer first");

    page.debugGo();
    screentest::expect(QTest::qWaitFor([&] { return page.mode() == DebugStateNone; }, 20000),
                       "the program runs to its end");
    const int status = screentest::finish();
    bridge->shutdown();
    return status;
}
