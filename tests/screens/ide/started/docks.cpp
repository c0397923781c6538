// Room for the work beside the docks, at the default window size: "docks
// first" debugs a file in the Debug mode as it comes at a fresh start and
// counts the code lines and Locals rows it shows, then switches on, in the
// Edit mode, the Bookmarks and Breakpoints docks at the sides and the Error
// Output, the Source Browser and the Profiler in the bottom strip, as a
// person does from the View menu; "docks again", after a restart with the
// same home, finds the same. Each time every dock lies inside the window at a
// usable size, the Command Window keeps a console's width and the editor
// its share of the page. "dock-order" brings the docks in another order:
// the Bookmarks and the Profiler at the first start, the Source Browser
// with Ctrl+Shift+F into the layout restored from them, and a restart after
// it; each time the Command Window keeps a line of work.
#include <QtCore/QDir>
#include <QtCore/QPair>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <cstdlib>

#include "common/idehelpers.h"
#include "debugger/debugpage.h"
#include "editor/sourcedocument.h"
#include "editorpage/editorwindow.h"
#include "engine/ovprogramoutput.h"
#include "pages/opmainwindow.h"
#include "pages/ovpgmdockwidget.h"
#include "profiler/profilerwidget.h"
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

// The tabs of each side strip's tab group show their titles whole (the
// bar's size hint holds every tab at its whole title) where the page has the
// room: widening the strip by what its titles lack leaves the central
// widget its share of the page.
void expectWholeTabTitles(QMainWindow* inner, const QString& at) {
    QWidget* central = inner->centralWidget();
    const QRect middle(central->mapTo(inner, QPoint(0, 0)), central->size());
    for (QTabBar* bar : inner->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible() || bar->count() < 2) continue;
        const QRect rect(bar->mapTo(inner, QPoint(0, 0)), bar->size());
        if (rect.right() >= middle.left() && rect.left() <= middle.right()) continue;
        QStringList titles;
        for (int i = 0; i < bar->count(); ++i) titles << bar->tabText(i);
        const int lack = bar->sizeHint().width() - bar->width();
        const bool room = central->width() - lack >= kEditorWidthShare * inner->width();
        screentest::expect(lack <= 0 || !room,
                           QStringLiteral("%1: the tabs %2 are cut in a strip %3 px wide that "
                                          "needs %4 px, beside an editor of %5 in a page of %6")
                               .arg(at, titles.join(QStringLiteral(", ")))
                               .arg(bar->width())
                               .arg(bar->sizeHint().width())
                               .arg(size(central), size(inner)));
    }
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

// Every dock shown in the Edit mode lies inside the page at a usable size;
// their titles.
QStringList expectDocksInside(EditorWindow* editor, const QString& at) {
    OPMainWindow* inner = editor->innerWindow();
    const QRect page(QPoint(0, 0), inner->size());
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
    return names;
}

// Every dock of the Edit mode inside the page at a usable size, the console
// wide enough and the editor its share.
void expectRoom(MainWindow& window, EditorWindow* editor, const QString& when) {
    started::switchMode(window, 2);
    started::settle(500);
    OPMainWindow* inner = editor->innerWindow();
    const QString at = QStringLiteral("%1 at %2 dpi").arg(when).arg(started::dpi());
    const int column = inner->fontMetrics().averageCharWidth();
    const QStringList names = expectDocksInside(editor, at);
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

// A line of work typed into the Edit mode's console, as a person types it,
// left unsent: forty characters, the last a wide glyph.
const QString kWorkLine = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCW");

OVProgramOutput* editConsole(EditorWindow* editor) {
    return editor->pgmDock()->findChild<OVProgramOutput*>();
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

void typeWorkLine(MainWindow& window, EditorWindow* editor) {
    raiseConsole(window, editor);
    OVProgramOutput* text = editConsole(editor);
    screentest::expect(text && shown(editor->pgmDock()),
                       QStringLiteral("the Edit mode shows the Command Window"));
    if (!text) return;
    screentest::click(&window, text->viewport()->mapTo(&window, text->viewport()->rect().center()));
    started::settle(200);
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                  QStringLiteral("15"), kWorkLine});
    started::waitFor([&] { return text->text().endsWith(kWorkLine); }, 5000);
    started::settle(300);
}

// The Command Window (brought to front where it shares a tab strip) shows
// the typed line whole on one line of its view, and five lines of its text;
// the picture shows the line's last glyph drawn at its place.
void expectConsoleRoom(MainWindow& window, EditorWindow* editor, const QString& when,
                       const QString& picture) {
    const QString at = QStringLiteral("%1 at %2 dpi").arg(when).arg(started::dpi());
    raiseConsole(window, editor);
    OVPGMDockWidget* console = editor->pgmDock();
    OVProgramOutput* text = editConsole(editor);
    if (!text || !shown(console)) {
        screentest::expect(false, at + QStringLiteral(": the Command Window is not in front"));
        return;
    }
    const long end = text->SendScintilla(B::SCI_GETLENGTH);
    const long start = end - kWorkLine.size();
    const long last = text->SendScintilla(B::SCI_POSITIONBEFORE, end);
    const auto xAt = [&](long pos) {
        return int(text->SendScintilla(B::SCI_POINTXFROMPOSITION, 0, pos));
    };
    const auto yAt = [&](long pos) {
        return int(text->SendScintilla(B::SCI_POINTYFROMPOSITION, 0, pos));
    };
    const int width = text->viewport()->width();
    const int lines = int(text->SendScintilla(B::SCI_LINESONSCREEN));
    const bool typed = text->text().endsWith(kWorkLine);
    const bool unscrolled = text->SendScintilla(B::SCI_GETXOFFSET) == 0;
    screentest::expect(typed && unscrolled && xAt(end) <= width && yAt(start) == yAt(end),
                       QStringLiteral("%1: the Command Window (%2, its text %3 px wide) does not "
                                      "show %4 characters on a line (they run from x %5 to %6)")
                           .arg(at, size(console))
                           .arg(width)
                           .arg(kWorkLine.size())
                           .arg(xAt(start))
                           .arg(xAt(end)));
    screentest::expect(lines >= kConsoleLines,
                       QStringLiteral("%1: the Command Window (%2) shows %3 lines, not %4")
                           .arg(at, size(console))
                           .arg(lines)
                           .arg(kConsoleLines));
    const QImage image = screentest::shot(&window, picture + started::dpiSuffix());
    // The last glyph's cell, in the picture's pixels: some of them differ
    // from the console's background.
    const int lineHeight = int(text->SendScintilla(B::SCI_TEXTHEIGHT, 0));
    // The picture is of the window's frame.
    const QPoint origin = text->viewport()->mapToGlobal(QPoint(xAt(last), yAt(last))) -
                          window.frameGeometry().topLeft();
    const QRect pixels(origin, QSize(std::max(1, xAt(end) - xAt(last)), lineHeight));
    const long style = text->SendScintilla(B::SCI_GETSTYLEAT, last);
    const long back = text->SendScintilla(B::SCI_STYLEGETBACK, style);
    const QColor background(int(back & 0xff), int((back >> 8) & 0xff), int((back >> 16) & 0xff));
    int drawn = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (!image.valid(x, y)) continue;
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                120)
                ++drawn;
        }
    screentest::expect(typed && drawn >= 3,
                       QStringLiteral("%1: %2 shows no glyph where the line's last character "
                                      "lies (%3 pixels drawn at %4,%5)")
                           .arg(at, picture + started::dpiSuffix())
                           .arg(drawn)
                           .arg(pixels.x())
                           .arg(pixels.y()));
}

// Writes NAME, a loop of a few hundred milliseconds to profile, in the
// working folder and opens it in the editor; its path.
QString openProfiledFile(MainWindow& window, EditorWindow* editor, const QString& name) {
    const QString file = QDir::currentPath() + QLatin1Char('/') + name;
    screentest::writeFile(file, "t = 0;\nfor i(1, 50, 1);\n    t = t + sumc(seqa(1, 1, 1000));\n"
                                "endfor;\nprint t;\n");
    started::typeCommand(window, QStringLiteral("edit ") + name);
    started::waitFor([&] { return editor->findSourceDocument(file) != nullptr; });
    started::settle(500);
    return file;
}

// Profiles DOC from a click into it (Ctrl+Shift+R) and waits until the Hot
// Spots show the profile.
void profileFile(MainWindow& window, SourceDocument* doc, ProfilerWidget* profiler,
                 const QString& at) {
    screentest::click(&window, doc->viewport()->mapTo(&window, doc->viewport()->rect().center()));
    started::settle(200);
    screentest::keys(&window, QStringLiteral("ctrl+shift+r"));
    screentest::expect(
        started::waitFor(
            [&] { return !profiler->isRunning() && profiler->hotSpots()->model()->rowCount() > 0; },
            60000),
        at + QStringLiteral("the Hot Spots show the profile"));
    started::settle(1000);
}

} // namespace

// The docks in another order: the Bookmarks and the Profiler from the View
// menu at the first start; after the restart that brings them back,
// Ctrl+Shift+F opens the Source Browser beside them; the start after that
// restores all three.
void dockOrder(MainWindow& window, const QString& phase) {
    waitForRestore();
    auto* editor = findRegisteredObject<EditorWindow>();
    started::switchMode(window, 2);
    started::settle(500);
    const QString first = QStringLiteral("the Bookmarks and the Profiler shown");
    const QString restored = QStringLiteral("the Bookmarks and the Profiler restored");
    const QString added = QStringLiteral("Ctrl+Shift+F after the restart");
    const QString last = QStringLiteral("the Source Browser restored");
    if (phase == QLatin1String("first")) {
        for (const char* entry : {"Bookmarks", "Profiler"})
            screentest::expect(
                started::pickMenuEntry(&window, QStringLiteral("v"), QString::fromLatin1(entry)),
                QStringLiteral("View > ") + QString::fromLatin1(entry));
        started::settle(500);
        typeWorkLine(window, editor);
        expectDocksInside(editor, first);
        expectConsoleRoom(window, editor, first, QStringLiteral("docks_order_first"));
    } else if (phase == QLatin1String("again")) {
        auto* profiler =
            editor->innerWindow()->findChild<QDockWidget*>(QStringLiteral("profilerDock"));
        screentest::expect(profiler && shown(profiler) &&
                               editor->innerWindow()->dockWidgetArea(profiler) ==
                                   Qt::BottomDockWidgetArea,
                           restored + QStringLiteral(": the Profiler is in the bottom strip"));
        typeWorkLine(window, editor);
        expectConsoleRoom(window, editor, restored, QStringLiteral("docks_order_restored"));
        screentest::keys(&window, QStringLiteral("ctrl+shift+f"));
        auto* browser =
            editor->innerWindow()->findChild<QDockWidget*>(QStringLiteral("srcBrowserDock"));
        started::waitFor([&] { return browser && shown(browser); }, 5000);
        started::settle(800);
        screentest::expect(browser && shown(browser),
                           added + QStringLiteral(": the Source Browser shows"));
        screentest::shot(&window, QStringLiteral("docks_order_added") + started::dpiSuffix());
        expectDocksInside(editor, added);
        expectConsoleRoom(window, editor, added, QStringLiteral("docks_order_browser"));
    } else {
        typeWorkLine(window, editor);
        expectDocksInside(editor, last);
        expectConsoleRoom(window, editor, last, QStringLiteral("docks_order_last"));
    }
    quit(window);
}

// The width of the left strip's docks (they are as wide as the strip).
int leftWidth(OPMainWindow* inner) {
    int width = 0;
    for (QDockWidget* dock :
         inner->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (shown(dock) && inner->dockWidgetArea(dock) == Qt::LeftDockWidgetArea)
            width = std::max(width, dock->width());
    return width;
}

// A first profile with the Source Browser open: the Profiler comes into the
// bottom strip beside the Source Browser or behind a tab of it, never over
// it, and the left strip keeps its width (or a list's thirty characters
// where the strip across needed some of it).
void profileRoom(MainWindow& window) {
    waitForRestore();
    auto* editor = findRegisteredObject<EditorWindow>();
    started::switchMode(window, 2);
    started::settle(500);
    OPMainWindow* inner = editor->innerWindow();
    const QString at = QStringLiteral("a first profile at %1 dpi").arg(started::dpi());
    const QString file = openProfiledFile(window, editor, QStringLiteral("zoom1.ov"));
    screentest::keys(&window, QStringLiteral("ctrl+shift+f"));
    auto* browser = inner->findChild<QDockWidget*>(QStringLiteral("srcBrowserDock"));
    started::waitFor([&] { return browser && shown(browser); }, 5000);
    started::settle(800);
    screentest::expect(browser && shown(browser),
                       at + QStringLiteral(": the Source Browser shows"));
    const int leftBefore = leftWidth(inner);
    screentest::shot(&window, QStringLiteral("profile_room_before") + started::dpiSuffix());

    SourceDocument* doc = editor->findSourceDocument(file);
    auto* profiler = window.findChild<ProfilerWidget*>();
    auto* profilerDock = inner->findChild<QDockWidget*>(QStringLiteral("profilerDock"));
    if (!doc || !profiler || !profilerDock || !browser) {
        screentest::expect(false, at + QStringLiteral(": the file, the Profiler and its dock"));
        quit(window);
        return;
    }
    profileFile(window, doc, profiler, at + QStringLiteral(": "));
    screentest::shot(&window, QStringLiteral("profile_room_after") + started::dpiSuffix());

    // Shown side by side, or one in front of the other's tab: never one
    // drawn over the other.
    const QRect profilerRect(profilerDock->mapTo(inner, QPoint(0, 0)), profilerDock->size());
    const QRect browserRect(browser->mapTo(inner, QPoint(0, 0)), browser->size());
    screentest::expect(shown(profilerDock), at + QStringLiteral(": the Profiler shows"));
    const bool tabbed = inner->tabifiedDockWidgets(profilerDock).contains(browser);
    screentest::expect(
        tabbed ? browser->visibleRegion().isEmpty() || profilerDock->visibleRegion().isEmpty()
               : !profilerRect.intersects(browserRect),
        QStringLiteral("%1: the Profiler (%2x%3 at %4,%5) lies over the Source Browser (%6x%7 at "
                       "%8,%9)")
            .arg(at)
            .arg(profilerRect.width())
            .arg(profilerRect.height())
            .arg(profilerRect.x())
            .arg(profilerRect.y())
            .arg(browserRect.width())
            .arg(browserRect.height())
            .arg(browserRect.x())
            .arg(browserRect.y()));
    const int column = inner->fontMetrics().averageCharWidth();
    const int leftAfter = leftWidth(inner);
    screentest::expect(leftAfter >= std::min(leftBefore, 30 * column) - 2,
                       QStringLiteral("%1: the left strip went from %2 to %3 px")
                           .arg(at)
                           .arg(leftBefore)
                           .arg(leftAfter));
    expectDocksInside(editor, at);
    quit(window);
}

// Every dock a window shows lies inside it, none over another and none
// over a tab strip of the window's docks: what is wrong, for each.
QStringList overlaps(QMainWindow* inner, const QString& at) {
    QStringList faults;
    const QRect page(QPoint(0, 0), inner->size());
    QList<QPair<QString, QRect>> docks;
    for (QDockWidget* dock :
         inner->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (shown(dock))
            docks.append(
                {dock->windowTitle(), QRect(dock->mapTo(inner, QPoint(0, 0)), dock->size())});
    const auto text = [](const QString& name, const QRect& r) {
        return QStringLiteral("%1 (%2x%3 at %4,%5)")
            .arg(name)
            .arg(r.width())
            .arg(r.height())
            .arg(r.x())
            .arg(r.y());
    };
    for (int i = 0; i < docks.size(); ++i) {
        if (!page.contains(docks[i].second))
            faults << QStringLiteral("%1: %2 is cut by the page's edge (%3x%4)")
                          .arg(at, text(docks[i].first, docks[i].second))
                          .arg(page.width())
                          .arg(page.height());
        for (int j = i + 1; j < docks.size(); ++j)
            if (docks[i].second.intersects(docks[j].second))
                faults << QStringLiteral("%1: %2 lies over %3")
                              .arg(at, text(docks[i].first, docks[i].second),
                                   text(docks[j].first, docks[j].second));
    }
    for (QTabBar* bar : inner->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible() || bar->count() < 2) continue;
        const QRect rect(bar->mapTo(inner, QPoint(0, 0)), bar->size());
        QStringList tabs;
        for (int i = 0; i < bar->count(); ++i) tabs << bar->tabText(i);
        const QString name = QStringLiteral("the tabs ") + tabs.join(QStringLiteral(", "));
        if (!page.contains(rect))
            faults << QStringLiteral("%1: %2 are cut by the page's edge").arg(at, text(name, rect));
        for (const auto& dock : docks)
            if (dock.second.intersects(rect))
                faults << QStringLiteral("%1: %2 lies over %3")
                              .arg(at, text(dock.first, dock.second), text(name, rect));
    }
    return faults;
}

// A profile of a program in the Edit mode, then every mode in turn: in each,
// every window of docks on the screen (the pages' own and the main
// window's) shows each dock inside it, none over another or over a tab
// strip; a picture of each mode.
void profileModes(MainWindow& window) {
    waitForRestore();
    auto* editor = findRegisteredObject<EditorWindow>();
    started::switchMode(window, 2);
    started::settle(500);
    const QString file = openProfiledFile(window, editor, QStringLiteral("modes1.ov"));
    SourceDocument* doc = editor->findSourceDocument(file);
    auto* profiler = window.findChild<ProfilerWidget*>();
    if (!doc || !profiler) {
        screentest::expect(false, QStringLiteral("the file and the Profiler"));
        quit(window);
        return;
    }
    profileFile(window, doc, profiler, QString());
    constexpr int kModes = 6; // Command, Edit, Data, Debug, Graphics, Help
    // Each mode twice: the way there from the Edit mode, and back from the
    // modes after it.
    for (int round = 0; round < 2; ++round)
        for (int n = 1; n <= kModes; ++n) {
            screentest::expect(started::switchMode(window, n),
                               QStringLiteral("Ctrl+%1 switches the mode").arg(n));
            started::settle(800);
            const QString at = QStringLiteral("after a profile at %1 dpi, the %2 mode")
                                   .arg(started::dpi())
                                   .arg(started::currentModeName());
            QList<QMainWindow*> windows{&window};
            for (QMainWindow* inner : window.findChildren<QMainWindow*>())
                if (inner->isVisible() && !inner->visibleRegion().isEmpty()) windows << inner;
            for (QMainWindow* inner : windows)
                for (const QString& fault : overlaps(inner, at)) screentest::expect(false, fault);
            if (round == 0)
                screentest::shot(&window,
                                 QStringLiteral("profile_mode%1").arg(n) + started::dpiSuffix());
        }
    quit(window);
}

// A larger console font chosen through Tools > Change Font: the Edit and
// the Debug modes give the Command Window a line of forty characters and
// five lines of the new font, in the window as it is, with no dock shown
// anew.
void fontRoom(MainWindow& window) {
    waitForRestore();
    auto* editor = findRegisteredObject<EditorWindow>();
    // First the Debug mode of a fresh start, no document open, in the
    // console's own font: its five lines beside the placeholder page.
    started::switchMode(window, 4);
    started::settle(800);
    OVProgramOutput* console = editConsole(editor);
    const int freshLines = console ? int(console->SendScintilla(B::SCI_LINESONSCREEN)) : 0;
    screentest::expect(shown(editor->pgmDock()) && freshLines >= kConsoleLines,
                       QStringLiteral("the Debug mode of a fresh start at %1 dpi: the Command "
                                      "Window (%2) shows %3 lines, not %4")
                           .arg(started::dpi())
                           .arg(size(editor->pgmDock()))
                           .arg(freshLines)
                           .arg(kConsoleLines));
    screentest::shot(&window, QStringLiteral("font_room_fresh_debug") + started::dpiSuffix());
    writeRoomFile();
    editor->open(roomFile());
    started::waitFor([&] { return editor->findSourceDocument(roomFile()) != nullptr; });
    started::switchMode(window, 2);
    started::settle(500);
    constexpr int kLargerFont = 14;
    started::changeConsoleFontSize(&window, kLargerFont);
    started::settle(500);
    typeWorkLine(window, editor);
    expectConsoleRoom(window, editor, QStringLiteral("the Edit mode after Change Font"),
                      QStringLiteral("font_room_edit"));
    started::switchMode(window, 4);
    started::settle(800);
    expectConsoleRoom(window, editor, QStringLiteral("the Debug mode after Change Font"),
                      QStringLiteral("font_room_debug"));
    started::switchMode(window, 2);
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
             {"Bookmarks", "Breakpoints", "Error Output", "Source Browser", "Profiler"}) {
            screentest::expect(
                started::pickMenuEntry(&window, QStringLiteral("v"), QString::fromLatin1(entry)),
                QStringLiteral("View > ") + QString::fromLatin1(entry));
            // The Bookmarks join Project Folders and the Library Tool in the
            // left strip, beside an editor with room to give.
            if (qstrcmp(entry, "Bookmarks") == 0) {
                started::settle(500);
                expectWholeTabTitles(
                    editor->innerWindow(),
                    QStringLiteral("the Bookmarks shown at %1 dpi").arg(started::dpi()));
                screentest::shot(&window, QStringLiteral("docks_bookmarks") + started::dpiSuffix());
            }
        }
        expectRoom(window, editor, QStringLiteral("with five docks"));
        screentest::shot(&window, QStringLiteral("docks_crowded") + started::dpiSuffix());
    } else {
        expectRoom(window, editor, QStringLiteral("after the restart"));
        screentest::shot(&window, QStringLiteral("docks_restarted") + started::dpiSuffix());
    }
    quit(window);
}

} // namespace scenarios
