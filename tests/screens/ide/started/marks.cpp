// Bookmarks of a new document, as a person sets them: "marks first" makes a
// document with Ctrl+N, types twelve lines, sets bookmarks on lines 9 and 2
// with Add New of the Bookmarks list's menu, and finds them in the margin,
// with F2 and in the Bookmarks list (a double click there moves the caret);
// File > Save As... takes them along to the file. "marks again", after a restart with
// the same home, finds them listed under the file's name, reaches line 9
// with a double click, sets a breakpoint on that line with a click in the
// margin and debugs to it: the bookmark, the breakpoint and the debugger's
// arrow all show in that line's margin.
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

#include <cstdlib>

#include "common/idehelpers.h"
#include "debugger/debugpage.h"
#include "editor/margintree.h"
#include "editor/sourcedocument.h"
#include "editorpage/editorwindow.h"
#include "scenarios.h"
#include "screentest.h"
#include "shell/mainwindow.h"
#include "started.h"

namespace scenarios {

namespace {

using B = QsciScintillaBase;

// The colours of the margin's pictures.
const QColor kBookmarkBlue(40, 110, 200);
// A pixel can count for at most one of the three colours: each pair lies at least 110 apart in
// some channel, while pixelsOf accepts less than 24 either way. A new mark's colour has to keep
// that distance, or one mark would be counted as another.
const QColor kBreakpointRed(200, 50, 45);
const QColor kArrowAmber(230, 160, 20);

// An absolute path under the working directory, so both phases must start in the same directory
// for the second to find what the first saved.
QString markedFile() {
    return QDir::currentPath() + QStringLiteral("/marked.ov");
}

// Escaped and anchored at both ends, so that a title such as "Save As" matches as plain text and
// as a whole, not as a part of a longer title.
QRegularExpression exactly(const QString& title) {
    return QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(title) +
                              QStringLiteral("$"));
}

// The keys go to whichever widget has the focus, so the caller sets that first. The call returns
// when xdotool has ended; the IDE may still have keys to handle then, so callers wait for the
// effect of the text.
void type(const QString& text) {
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                  QStringLiteral("15"), text});
}

// The widget must be a descendant of the window, as mapTo requires; the click is given in the
// window's coordinates.
void clickCentre(QWidget* window, QWidget* widget) {
    screentest::click(window, widget->mapTo(window, widget->rect().center()));
}

// Nothing may be clicked or counted before the editor has its session back, since documents and
// bookmarks of the earlier run would still be on their way. A missing editor counts as not
// restored yet.
void waitForRestore() {
    started::waitFor([] {
        auto* editor = findRegisteredObject<EditorWindow>();
        return editor && editor->sessionRestored();
    });
    started::settle(500);
}

int caretLine(SourceDocument* doc) {
    int line = -1, index = -1;
    doc->getCursorPosition(&line, &index);
    return line;
}

// The symbol margin's strip of the zero-based line, in the window.
QRect marginRow(QWidget* window, SourceDocument* doc, int line) {
    // Scintilla takes the position as the second parameter of SCI_POINTYFROMPOSITION and ignores
    // the first, hence the 0UL. The y is relative to the visible text area, so the line has to be
    // scrolled into view for the strip to be of use.
    const long pos = long(doc->SendScintilla(B::SCI_POSITIONFROMLINE, line));
    const int y = int(doc->SendScintilla(B::SCI_POINTYFROMPOSITION, 0UL, pos));
    const int h = int(doc->SendScintilla(B::SCI_TEXTHEIGHT, line));
    // Margin 1 holds the symbols and starts where margin 0 ends. With margins of 30 and 16 pixels
    // the strip covers x 30 to 45.
    const int x = int(doc->SendScintilla(B::SCI_GETMARGINWIDTHN, 0));
    const int w = int(doc->SendScintilla(B::SCI_GETMARGINWIDTHN, 1));
    return QRect(doc->viewport()->mapTo(window, QPoint(x, y)), QSize(w, h));
}

// The pixels of the colour in the rectangle of the picture.
int pixelsOf(const QImage& image, const QRect& area, const QColor& colour) {
    int n = 0;
    // QRect's bottom and right are the last row and column inside it, so the loops include them: a
    // strip at y 40 of height 18 is read from 40 to 57.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            // The drawn colour may differ a little from the nominal one, at a smoothed edge for
            // example. For the bookmark's red of 40, values from 17 to 63 pass, and green and blue
            // must pass as well.
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 24 &&
                std::abs(c.green() - colour.green()) < 24 &&
                std::abs(c.blue() - colour.blue()) < 24)
                ++n;
        }
    return n;
}

// At least a third of a 16-pixel picture's column in the colour.
constexpr int kMarkPixels = 30;

// Checks all three colours on one zero-based line, those in the list as present and the rest as
// absent. The picture must be taken after the last change to the view, because the strip is
// computed from the document as it is now.
void expectMarks(QWidget* window, SourceDocument* doc, const QImage& shot, int line,
                 const QList<QColor>& shown, const QString& when) {
    // The picture holds the window's frame too.
    const QRect row =
        marginRow(window, doc, line)
            .translated(window->geometry().topLeft() - window->frameGeometry().topLeft());
    // The strip was moved by the frame's size: with a left border of 4 and a title bar of 24
    // pixels, a strip at 30,100 in the window is looked for at 34,124 in the picture.
    for (const QColor& colour : {kBookmarkBlue, kBreakpointRed, kArrowAmber}) {
        const int n = pixelsOf(shot, row, colour);
        const bool wanted = shown.contains(colour);
        // The two limits differ on purpose of the check: a wanted mark may be partly covered by
        // another and needs only kMarkPixels, but a single pixel of an unwanted colour fails.
        screentest::expect(wanted ? n >= kMarkPixels : n == 0,
                           QStringLiteral("%1 at %2 dpi: the margin of line %3 shows %4 pixels of "
                                          "%5, %6")
                               .arg(when)
                               .arg(started::dpi())
                               .arg(line + 1)
                               .arg(n)
                               .arg(colour.name(), wanted ? QStringLiteral("wanted")
                                                          : QStringLiteral("none wanted")));
    }
}

// The rows of the Bookmarks list as "file:line".
QStringList bookmarkRows(EditorWindow* editor) {
    // Read from the model in row order, with the one-based line of column 1. Callers compare the
    // whole list, so an extra row, a duplicate or another order fails too.
    QStringList rows;
    QAbstractItemModel* model = editor->bookmarkManager().tree()->model();
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->index(r, 0).data().toString() + QLatin1Char(':') +
                    model->index(r, 1).data().toString();
    return rows;
}

// Brings the list to the front where needed and returns its dock, or null when the inner window
// has none.
QDockWidget* showBookmarks(MainWindow& window, EditorWindow* editor) {
    auto* dock = editor->innerWindow()->findChild<QDockWidget*>(QStringLiteral("srcBookmarkDock"));
    // A dock behind another's tab can still count as visible; only its empty visible region tells
    // that nothing of it shows. The menu is used just when the list is not on screen already.
    if (dock && dock->isVisible() && !dock->visibleRegion().isEmpty()) return dock;
    screentest::expect(
        started::pickMenuEntry(&window, QStringLiteral("v"), QStringLiteral("Bookmarks")),
        QStringLiteral("View > Bookmarks"));
    started::waitFor([&] { return dock && dock->isVisible() && !dock->visibleRegion().isEmpty(); },
                     5000);
    started::settle(300);
    return dock;
}

// A double click on the list's row of the one-based line.
void doubleClickRow(MainWindow& window, EditorWindow* editor, int line) {
    MarginTree* tree = editor->bookmarkManager().tree();
    QAbstractItemModel* model = tree->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        // Column 1 holds the line as text; a row whose text is no number converts to 0 and so
        // matches no one-based line.
        if (model->index(r, 1).data().toInt() != line) continue;
        const QRect rect = tree->visualRect(model->index(r, 0));
        const QPoint at = tree->viewport()->mapTo(&window, rect.center());
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"), QString::number(window.x() + at.x()),
                           QString::number(window.y() + at.y())});
        screentest::click(&window, at);
        started::settle(100);
        // xdotool clicks where the pointer stands, so the pointer has to be on the row by now. The
        // two presses come 80 ms apart, close enough to count as a double click.
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                           QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
        started::settle(300);
        return;
    }
    screentest::expect(false, QStringLiteral("the Bookmarks list has a row of line %1").arg(line));
}

// Add New of the Bookmarks list's context menu, then the line in the New
// Bookmark dialog; a click in the document gives it the keys again.
void addBookmark(MainWindow& window, EditorWindow* editor, SourceDocument* doc, int line) {
    // Registered before the menu is opened, since the dialog appears only as a result of the
    // menu's key further down. The line is captured by value, as the handler runs later.
    started::onWindow(exactly(QStringLiteral("New Bookmark")), [line](QWidget* dialog) {
        if (auto* spin = dialog->findChild<QAbstractSpinBox*>()) clickCentre(dialog, spin);
        // Ctrl+A selects the number the dialog proposes, so that the typed one replaces it instead
        // of being added to its digits.
        screentest::keys(dialog, QStringLiteral("ctrl+a ") + QString::number(line) +
                                     QStringLiteral(" Return"));
    });
    showBookmarks(window, editor);
    QWidget* list = editor->bookmarkManager().tree()->viewport();
    // Button 3 near the lower edge, 4 pixels above it, which is below the rows as long as the list
    // is short.
    screentest::click(&window, list->mapTo(&window, QPoint(list->width() / 2, list->height() - 4)),
                      3);
    QMenu* menu = started::waitForPopup();
    screentest::expect(menu, QStringLiteral("a right click in the Bookmarks list opens its menu"));
    if (!menu) return;
    started::settle(200);
    screentest::keys(menu, QStringLiteral("a"));
    // The dialog must have been filled in and accepted before the click in the document, which
    // would otherwise come while it is still open.
    started::waitForHandlers();
    clickCentre(&window, doc->viewport());
    started::settle(200);
}

void first(MainWindow& window, EditorWindow* editor) {
    started::switchMode(window, 2);
    screentest::keys(&window, QStringLiteral("ctrl+n"));
    SourceDocument* doc = nullptr;
    // Waits for the focus too, not just for the document: the text typed next goes to the widget
    // that has it.
    started::waitFor([&] {
        doc = editor->activeDocument(true);
        return doc && doc->hasFocus();
    });
    screentest::expect(doc, QStringLiteral("Ctrl+N opens a new document"));
    if (!doc) return;
    // Taken before Save As changes the path; the list is later expected to show this first name.
    const QString name = doc->filePath().toString();
    for (int i = 1; i <= 12; ++i) {
        type(QStringLiteral("v%1 = %1;").arg(i));
        screentest::keys(&window, QStringLiteral("Return"));
    }
    started::waitFor([&] { return doc->lines() >= 12; }, 10000);
    // Set in descending order, while the list is expected to read 2 and then 9, so the check also
    // covers its sorting by line.
    addBookmark(window, editor, doc, 9);
    addBookmark(window, editor, doc, 2);
    started::settle(300);
    QImage shot = screentest::shot(&window, QStringLiteral("marks_unsaved") + started::dpiSuffix());
    expectMarks(&window, doc, shot, 1, {kBookmarkBlue}, QStringLiteral("unsaved"));
    expectMarks(&window, doc, shot, 8, {kBookmarkBlue}, QStringLiteral("unsaved"));
    expectMarks(&window, doc, shot, 4, {}, QStringLiteral("unsaved"));

    // F2 from the top: line 2, then line 9.
    screentest::keys(&window, QStringLiteral("ctrl+Home F2"));
    screentest::expect(
        started::waitFor([&] { return caretLine(doc) == 1; }, 3000),
        QStringLiteral("F2 from the top goes to line 2, not %1").arg(caretLine(doc) + 1));
    screentest::keys(&window, QStringLiteral("F2"));
    screentest::expect(started::waitFor([&] { return caretLine(doc) == 8; }, 3000),
                       QStringLiteral("F2 again goes to line 9, not %1").arg(caretLine(doc) + 1));

    const QString shown = QFileInfo(name).fileName();
    showBookmarks(window, editor);
    screentest::expect(bookmarkRows(editor) == QStringList({shown + ":2", shown + ":9"}),
                       QStringLiteral("the Bookmarks list reads ") +
                           bookmarkRows(editor).join(QStringLiteral(", ")));
    doubleClickRow(window, editor, 2);
    screentest::expect(started::waitFor([&] { return caretLine(doc) == 1; }, 3000),
                       QStringLiteral("a double click on the row of line 2 moves the caret "
                                      "there, not to %1")
                           .arg(caretLine(doc) + 1));

    // Registered ahead of the menu entry that opens the dialog. Of several visible line edits the
    // last one found is used, and Ctrl+A makes the typed path replace the proposed name.
    started::onWindow(exactly(QStringLiteral("Save As")), [](QWidget* dialog) {
        QLineEdit* field = nullptr;
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
            if (edit->isVisible()) field = edit;
        if (field) clickCentre(dialog, field);
        screentest::keys(dialog, QStringLiteral("ctrl+a"));
        type(markedFile());
        screentest::keys(dialog, QStringLiteral("Return"));
    });
    screentest::expect(
        started::pickMenuEntry(&window, QStringLiteral("f"), QStringLiteral("Save As...")),
        QStringLiteral("File > Save As..."));
    started::waitForHandlers();
    screentest::expect(started::waitFor([] { return QFileInfo::exists(markedFile()); }, 5000),
                       QStringLiteral("Save As writes marked.ov"));
    started::settle(500);
    // Same lines under the new name: the bookmarks have to follow the document to its file, with
    // no row left under the old name.
    screentest::expect(bookmarkRows(editor) == QStringList({"marked.ov:2", "marked.ov:9"}),
                       QStringLiteral("after Save As the Bookmarks list reads ") +
                           bookmarkRows(editor).join(QStringLiteral(", ")));
    shot = screentest::shot(&window, QStringLiteral("marks_saved") + started::dpiSuffix());
    expectMarks(&window, doc, shot, 1, {kBookmarkBlue}, QStringLiteral("saved"));
    expectMarks(&window, doc, shot, 8, {kBookmarkBlue}, QStringLiteral("saved"));
}

void again(MainWindow& window, EditorWindow* editor) {
    // Null when the editor's debugger page is of another type. The checks of the list still run
    // then, and the function returns before the debugging part.
    auto* page = qobject_cast<DebugPage*>(editor->debuggerPage());
    started::switchMode(window, 2);
    showBookmarks(window, editor);
    screentest::expect(bookmarkRows(editor) == QStringList({"marked.ov:2", "marked.ov:9"}),
                       QStringLiteral("after the restart the Bookmarks list reads ") +
                           bookmarkRows(editor).join(QStringLiteral(", ")));
    // Closed first, so that the double click opens it.
    if (SourceDocument* open = editor->findSourceDocument(markedFile())) {
        // The click gives this document the focus, so that Ctrl+W closes it and not another. The
        // wait matters as well: a document still open could satisfy the next check without being
        // opened by the double click.
        clickCentre(&window, open->viewport());
        screentest::keys(&window, QStringLiteral("ctrl+w"));
        started::waitFor([&] { return !editor->findDocument(markedFile()); }, 5000);
    }
    doubleClickRow(window, editor, 9);
    SourceDocument* doc = nullptr;
    screentest::expect(started::waitFor([&] {
                           doc = editor->findSourceDocument(markedFile());
                           return doc && caretLine(doc) == 8;
                       }),
                       QStringLiteral("a double click on the row of line 9 opens marked.ov "
                                      "there"));
    if (!doc || !page) return;
    started::settle(300);
    // A breakpoint on line 9 by a click in its margin.
    screentest::click(&window, marginRow(&window, doc, 8).center());
    // The click is handled later than it is sent; the picture is taken only after the breakpoint
    // has reached the page's list.
    started::waitFor([&] { return !page->breakpoints().marks(QString()).isEmpty(); }, 5000);
    started::settle(300);
    QImage shot = screentest::shot(&window, QStringLiteral("marks_both") + started::dpiSuffix());
    expectMarks(&window, doc, shot, 8, {kBookmarkBlue, kBreakpointRed},
                QStringLiteral("bookmark and breakpoint"));
    expectMarks(&window, doc, shot, 1, {kBookmarkBlue}, QStringLiteral("bookmark and breakpoint"));

    // Paused at the first statement; Continue (F6) stops at line 9.
    started::debugCurrentFile(window, editor, page);
    QTreeWidget* stack = page->callStackTree();
    screentest::keys(&window, QStringLiteral("F6"));
    // The row count is tested before row 0 is read, because topLevelItem returns null for an empty
    // tree. Column 3 of the top frame is compared as one-based text, "9".
    screentest::expect(started::waitFor([&] {
                           return page->isPaused() && stack->topLevelItemCount() > 0 &&
                                  stack->topLevelItem(0)->text(3) == QLatin1String("9");
                       }),
                       QStringLiteral("Continue (F6) stops at the breakpoint on line 9"));
    started::settle(500);
    shot = screentest::shot(&window, QStringLiteral("marks_stopped") + started::dpiSuffix());
    expectMarks(&window, doc, shot, 8, {kBookmarkBlue, kBreakpointRed, kArrowAmber},
                QStringLiteral("stopped"));
    screentest::keys(&window, QStringLiteral("F6"));
    started::waitFor([&] { return page->mode() == DebugStateNone; });
    started::switchMode(window, 2);
}

} // namespace

// Any phase but "first" runs the second part, which relies on the file and the bookmarks that the
// first part left. Quitting stays here, so the IDE is also told to end when a part returns early.
void marks(MainWindow& window, const QString& phase) {
    waitForRestore();
    auto* editor = findRegisteredObject<EditorWindow>();
    if (phase == QLatin1String("first"))
        first(window, editor);
    else
        again(window, editor);
    quit(window);
}

} // namespace scenarios
