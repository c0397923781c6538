// Room for the work beside the docks, at the default window size: "docks
// first" debugs a file in the Debug mode as it comes at a fresh start and
// counts the code lines and Locals rows it shows, then switches on, in the
// Edit mode, the Bookmarks and Breakpoints docks at the sides and the Error
// Output, the Source Browser and the Profiler in the bottom strip, as a
// person does from the View menu; "docks again", after a restart with the
// same home, finds the same. Each time every dock lies inside the window at a
// usable size, the Command Window keeps a console's width and the editor
// its share of the page.
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeWidget>

#include "common/idehelpers.h"
#include "debugger/debugpage.h"
#include "editor/sourcedocument.h"
#include "editorpage/editorwindow.h"
#include "pages/opmainwindow.h"
#include "pages/ovpgmdockwidget.h"
#include "scenarios.h"
#include "screentest.h"
#include "shell/mainwindow.h"
#include "started.h"

namespace scenarios {

namespace {

using B = QsciScintillaBase;

// What a person needs to work in each, in lines of its own text: the code
// of a paused program and its local variables, a console's width, and the
// editor's lines beside the docks.
constexpr int kDebugCodeLines = 10;
constexpr int kLocalsRows = 5;
constexpr int kConsoleColumns = 40;
// Five lines at the least: at 144 dpi the Source Browser's form, which is
// no lower than its fields, fills the strip above the console.
constexpr int kEditorLines = 5;
constexpr double kEditorWidthShare = 0.4;
// The least width of any dock of the strip, in average characters.
constexpr int kDockColumns = 24;

QString roomFile() {
    return QDir::currentPath() + QStringLiteral("/room.ov");
}

void writeRoomFile() {
    QByteArray text;
    for (int i = 1; i <= 40; ++i)
        text += "v" + QByteArray::number(i) + " = " + QByteArray::number(i) + ";\n";
    text += "print v40;\n";
    screentest::writeFile(roomFile(), text);
}

void waitForRestore() {
    started::waitFor([] {
        auto* editor = findRegisteredObject<EditorWindow>();
        return editor && editor->sessionRestored();
    });
    started::settle(500);
}

QString size(const QWidget* w) {
    return QStringLiteral("%1x%2").arg(w->width()).arg(w->height());
}

bool shown(QDockWidget* dock) {
    return dock->isVisible() && !dock->isFloating() && !dock->visibleRegion().isEmpty();
}

// The lines of the document's view that show text.
int linesOnScreen(SourceDocument* doc) {
    return int(doc->SendScintilla(B::SCI_LINESONSCREEN));
}

void debugRoom(MainWindow& window, EditorWindow* editor, DebugPage* page) {
    SourceDocument* doc = editor->findSourceDocument(roomFile());
    if (!doc) return;
    started::switchMode(window, 2);
    started::debugCurrentFile(window, editor, page);
    // Step Over (F9) once, so that the Locals list has rows to show.
    screentest::keys(&window, QStringLiteral("F9"));
    started::waitFor(
        [&] { return page->isPaused() && page->localsTree()->topLevelItemCount() > 0; }, 5000);
    started::settle(500);
    const int lines = linesOnScreen(doc);
    screentest::expect(
        lines >= kDebugCodeLines,
        QStringLiteral("at %1 dpi the Debug mode shows %2 lines of code (%3), not %4")
            .arg(started::dpi())
            .arg(lines)
            .arg(size(doc))
            .arg(kDebugCodeLines));
    QTreeWidget* locals = page->localsTree();
    const int row = locals->topLevelItemCount()
                        ? locals->visualItemRect(locals->topLevelItem(0)).height()
                        : locals->fontMetrics().height();
    const int rows = row > 0 ? locals->viewport()->height() / row : 0;
    screentest::expect(locals->isVisible() && !locals->visibleRegion().isEmpty() &&
                           rows >= kLocalsRows,
                       QStringLiteral("at %1 dpi the Locals list shows %2 rows (%3), not %4")
                           .arg(started::dpi())
                           .arg(rows)
                           .arg(size(locals))
                           .arg(kLocalsRows));
    screentest::shot(&window, QStringLiteral("docks_debug") + started::dpiSuffix());
    // Continue (F6) runs the program to its end.
    screentest::keys(&window, QStringLiteral("F6"));
    started::waitFor([&] { return page->mode() == DebugStateNone; });
    started::switchMode(window, 2);
}

// Every dock of the Edit mode inside the page at a usable size, the console
// wide enough and the editor its share.
void expectRoom(MainWindow& window, EditorWindow* editor, const QString& when) {
    started::switchMode(window, 2);
    started::settle(500);
    OPMainWindow* inner = editor->innerWindow();
    const QRect page(QPoint(0, 0), inner->size());
    const QString at = QStringLiteral("%1 at %2 dpi").arg(when).arg(started::dpi());
    const int column = inner->fontMetrics().averageCharWidth();
    QStringList names;
    for (QDockWidget* dock : inner->findChildren<QDockWidget*>()) {
        if (!shown(dock) || dock->parentWidget() != inner) continue;
        names << dock->windowTitle();
        const QRect rect(dock->mapTo(inner, QPoint(0, 0)), dock->size());
        screentest::expect(page.contains(rect),
                           QStringLiteral("%1: %2 (%3 at %4,%5) is cut by the page's edge (%6)")
                               .arg(at, dock->windowTitle(), size(dock))
                               .arg(rect.x())
                               .arg(rect.y())
                               .arg(size(inner)));
        screentest::expect(dock->width() >= kDockColumns * column && dock->height() >= 4 * column,
                           QStringLiteral("%1: %2 is %3").arg(at, dock->windowTitle(), size(dock)));
    }
    OVPGMDockWidget* console = editor->pgmDock();
    screentest::expect(shown(console) && console->width() >= kConsoleColumns * column,
                       QStringLiteral("%1: the Command Window is %2, narrower than %3 columns")
                           .arg(at, size(console))
                           .arg(kConsoleColumns));
    QWidget* central = inner->centralWidget();
    SourceDocument* doc = editor->findSourceDocument(roomFile());
    const int lines = doc ? linesOnScreen(doc) : 0;
    screentest::expect(central->width() >= kEditorWidthShare * inner->width() &&
                           lines >= kEditorLines,
                       QStringLiteral("%1: the editor is %2 of the page's %3, %4 lines of code")
                           .arg(at, size(central), size(inner))
                           .arg(lines));
    screentest::expect(!names.isEmpty(), at + QStringLiteral(": the page shows its docks"));
}

} // namespace

void docks(MainWindow& window, const QString& phase) {
    waitForRestore();
    auto* editor = findRegisteredObject<EditorWindow>();
    auto* page = qobject_cast<DebugPage*>(editor->debuggerPage());
    if (phase == QLatin1String("first")) {
        writeRoomFile();
        editor->open(roomFile());
        started::waitFor([&] { return editor->findSourceDocument(roomFile()) != nullptr; });
        debugRoom(window, editor, page);
        started::switchMode(window, 2);
        for (const char* entry :
             {"Bookmarks", "Breakpoints", "Error Output", "Source Browser", "Profiler"})
            screentest::expect(
                started::pickMenuEntry(&window, QStringLiteral("v"), QString::fromLatin1(entry)),
                QStringLiteral("View > ") + QString::fromLatin1(entry));
        expectRoom(window, editor, QStringLiteral("with five docks"));
        screentest::shot(&window, QStringLiteral("docks_crowded") + started::dpiSuffix());
    } else {
        expectRoom(window, editor, QStringLiteral("after the restart"));
        screentest::shot(&window, QStringLiteral("docks_restarted") + started::dpiSuffix());
    }
    quit(window);
}

} // namespace scenarios
