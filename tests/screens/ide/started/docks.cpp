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
#include <QtWidgets/QTabBar>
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
constexpr int kConsoleLines = 5;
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

// The console's text: the lines and columns its view shows.
int consoleLines(OVPGMDockWidget* console) {
    auto* text = qobject_cast<QsciScintillaBase*>(console->widget());
    return text ? int(text->SendScintilla(B::SCI_LINESONSCREEN)) : 0;
}

int consoleColumns(OVPGMDockWidget* console) {
    auto* text = qobject_cast<QsciScintillaBase*>(console->widget());
    return text ? text->viewport()->width() / std::max(1, text->fontMetrics().averageCharWidth())
                : 0;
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

// The Command Window behind a tab comes to front with a click on its tab,
// as a person brings it.
void raiseConsole(MainWindow& window, EditorWindow* editor) {
    OVPGMDockWidget* console = editor->pgmDock();
    if (shown(console)) return;
    for (QTabBar* bar : editor->innerWindow()->findChildren<QTabBar*>())
        for (int i = 0; bar->isVisible() && i < bar->count(); ++i)
            if (bar->tabText(i) == console->windowTitle()) {
                screentest::click(&window, bar->mapTo(&window, bar->tabRect(i).center()));
                started::waitFor([&] { return shown(console); }, 3000);
                started::settle(300);
                return;
            }
}

// Every dock of the Edit mode inside the page at a usable size, the console
// (brought to front where the docks share its tab strip) wide and high
// enough and the editor its share.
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
    raiseConsole(window, editor);
    OVPGMDockWidget* console = editor->pgmDock();
    screentest::expect(shown(console) && console->width() >= kConsoleColumns * column,
                       QStringLiteral("%1: the Command Window is %2, narrower than %3 columns")
                           .arg(at, size(console))
                           .arg(kConsoleColumns));
    screentest::expect(consoleLines(console) >= kConsoleLines,
                       QStringLiteral("%1: the Command Window shows %2 lines, not %3")
                           .arg(at)
                           .arg(consoleLines(console))
                           .arg(kConsoleLines));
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

// The Command Window's room in lines and columns of its own text.
void expectConsoleRoom(MainWindow& window, EditorWindow* editor, const QString& when) {
    OVPGMDockWidget* console = editor->pgmDock();
    raiseConsole(window, editor);
    const int columns = consoleColumns(console);
    const int lines = consoleLines(console);
    screentest::expect(shown(console) && columns >= kConsoleColumns && lines >= kConsoleLines,
                       QStringLiteral("%1 at %2 dpi: the Command Window is %3, %4 columns and %5 "
                                      "lines of its text")
                           .arg(when)
                           .arg(started::dpi())
                           .arg(size(console))
                           .arg(columns)
                           .arg(lines));
    screentest::shot(&window, QStringLiteral("docks_order_") +
                                  when.section(QLatin1Char(' '), 0, 0) + started::dpiSuffix());
}

} // namespace

// The docks in another order: the Bookmarks and the Profiler shown from the
// View menu at the first start; after the restart that brings them back,
// Ctrl+Shift+F opens the Source Browser beside them.
void dockOrder(MainWindow& window, const QString& phase) {
    waitForRestore();
    auto* editor = findRegisteredObject<EditorWindow>();
    started::switchMode(window, 2);
    if (phase == QLatin1String("first")) {
        for (const char* entry : {"Bookmarks", "Profiler"})
            screentest::expect(
                started::pickMenuEntry(&window, QStringLiteral("v"), QString::fromLatin1(entry)),
                QStringLiteral("View > ") + QString::fromLatin1(entry));
        started::settle(500);
        expectConsoleRoom(window, editor, QStringLiteral("profiler shown"));
    } else {
        expectConsoleRoom(window, editor, QStringLiteral("restored"));
        screentest::keys(&window, QStringLiteral("ctrl+shift+f"));
        auto* browser =
            editor->innerWindow()->findChild<QDockWidget*>(QStringLiteral("srcBrowserDock"));
        started::waitFor([&] { return browser && shown(browser); }, 5000);
        started::settle(800);
        screentest::expect(browser && shown(browser),
                           QStringLiteral("Ctrl+Shift+F shows the Source Browser"));

        expectConsoleRoom(window, editor, QStringLiteral("browser added"));
    }
    quit(window);
}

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
