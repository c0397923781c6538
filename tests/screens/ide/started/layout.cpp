// The dock layout over a restart: the first run shows the Error Output and
// the Source Browser beside the Command Window of the editor page (three
// docks in its bottom strip) and the Breakpoints dock, chooses a larger font
// with Tools > Change Font, visits every mode and writes where each visible
// dock lies; the second run, with the same home, finds every mode as it was
// left, each dock of a usable size, the chosen font, and no settings value
// that Qt could not read.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QScopeGuard>
#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTreeWidget>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include "common/idehelpers.h"
#include "editorpage/editorwindow.h"
#include "engine/commandpage.h"
#include "engine/ovprogramoutput.h"
#include "framework/modemanager.h"
#include "scenarios.h"
#include "screentest.h"
#include "shell/mainwindow.h"
#include "started.h"

namespace scenarios {

namespace {

constexpr int kModes = 6; // Command, Edit, Data, Debug, Graphics, Help
constexpr int kTolerance = 4;
// The least a dock needs to show a few lines of its list or console.
constexpr int kUsableWidth = 200;
constexpr int kUsableHeight = 90;

using Layout = QMap<QString, QRect>; // "mode/dock" -> rectangle in the window

// Tools > Change Font's choice, which the restart must keep.
constexpr int kChosenFontSize = 14;

void waitForRestore() {
    started::waitFor([] {
        auto* editor = findRegisteredObject<EditorWindow>();
        return editor && editor->sessionRestored();
    });
    started::settle(500);
}

// The visible docks of every mode, with a picture of each mode.
Layout record(MainWindow& window, const QString& picture) {
    Layout layout;
    for (int n = 1; n <= kModes; ++n) {
        screentest::expect(started::switchMode(window, n),
                           QStringLiteral("Ctrl+%1 switches to mode %1").arg(n));
        const QString mode = started::currentModeName();
        for (QDockWidget* dock : window.findChildren<QDockWidget*>()) {
            // A dock behind the tab of another is not shown.
            if (!dock->isVisible() || dock->isFloating() || dock->visibleRegion().isEmpty())
                continue;
            layout.insert(mode + QLatin1Char('/') + dock->objectName(),
                          QRect(dock->mapTo(&window, QPoint(0, 0)), dock->size()));
        }
        screentest::shot(&window, picture + QLatin1Char('_') + mode.toLower());
    }
    // The Edit mode as it is left: the Debug mode shows its docks in the
    // same inner window, and the IDE keeps the layout the user saw last.
    started::switchMode(window, 2);
    for (auto it = layout.begin(); it != layout.end();)
        it = it.key().startsWith(QLatin1String("Edit/")) ? layout.erase(it) : std::next(it);
    for (QDockWidget* dock : window.findChildren<QDockWidget*>())
        if (dock->isVisible() && !dock->isFloating() && !dock->visibleRegion().isEmpty())
            layout.insert(QStringLiteral("Edit/") + dock->objectName(),
                          QRect(dock->mapTo(&window, QPoint(0, 0)), dock->size()));
    return layout;
}

void write(const Layout& layout, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return;
    QTextStream out(&file);
    for (auto it = layout.cbegin(); it != layout.cend(); ++it)
        out << it.key() << ' ' << it->x() << ' ' << it->y() << ' ' << it->width() << ' '
            << it->height() << '\n';
}

Layout read(const QString& path) {
    Layout layout;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return layout;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char(' '));
        if (f.size() == 5)
            layout.insert(f[0], QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()));
    }
    return layout;
}

bool near(const QRect& a, const QRect& b) {
    return std::abs(a.x() - b.x()) <= kTolerance && std::abs(a.y() - b.y()) <= kTolerance &&
           std::abs(a.width() - b.width()) <= kTolerance &&
           std::abs(a.height() - b.height()) <= kTolerance;
}

QString text(const QRect& r) {
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

void expectUsable(const Layout& layout, const QString& when) {
    for (auto it = layout.cbegin(); it != layout.cend(); ++it)
        screentest::expect(it->width() >= kUsableWidth && it->height() >= kUsableHeight,
                           QStringLiteral("%1: %2 is %3, smaller than %4x%5")
                               .arg(when, it.key(), text(*it))
                               .arg(kUsableWidth)
                               .arg(kUsableHeight));
}

// The Source Browser's result list beside its search form: shares the
// strip with the other docks, not a sliver at the dock's edge.
// A click on the tab of the dock with this title, where one shows: the
// title of the dock that was in front of that tab strip, else empty.
QString clickTab(MainWindow& window, const QString& title) {
    for (QTabBar* bar : window.findChildren<QTabBar*>())
        for (int i = 0; bar->isVisible() && i < bar->count(); ++i)
            if (bar->tabText(i) == title) {
                const QString front = bar->tabText(bar->currentIndex());
                if (i == bar->currentIndex()) return QString();
                screentest::click(&window, bar->mapTo(&window, bar->tabRect(i).center()));
                started::settle(500);
                return front;
            }
    return QString();
}

void expectResultsUsable(MainWindow& window, const QString& when) {
    started::switchMode(window, 2);
    auto* dock = window.findChild<QDockWidget*>(QStringLiteral("srcBrowserDock"));
    // Behind a tab, it comes to front for the look, and goes back after it.
    const QString front = dock ? clickTab(window, dock->windowTitle()) : QString();
    const auto back = qScopeGuard([&] {
        if (!front.isEmpty()) clickTab(window, front);
    });
    auto* results = dock ? dock->findChild<QTreeWidget*>() : nullptr;
    screentest::expect(results && results->isVisible(),
                       when + QStringLiteral(": the Source Browser shows its result list"));
    if (results)
        screentest::expect(results->width() >= kUsableWidth,
                           QStringLiteral("%1: the Source Browser's result list is %2 pixels wide")
                               .arg(when)
                               .arg(results->width()));
}

int unreadValues() {
    int count = 0;
    for (const QString& message : started::loggedMessages())
        count += message.startsWith(QLatin1String("QVariant::load: unknown user type"));
    return count;
}

} // namespace

void layoutArrange(MainWindow& window, const QString& file) {
    waitForRestore();
    // A document open, so that the session the editor keeps has an entry.
    screentest::writeFile(QDir::currentPath() + QStringLiteral("/kept.ov"), "x = 1;\nprint x;\n");
    findRegisteredObject<EditorWindow>()->open(QDir::currentPath() + QStringLiteral("/kept.ov"));
    started::switchMode(window, 2);
    screentest::expect(
        started::pickMenuEntry(&window, QStringLiteral("v"), QStringLiteral("Error Output")),
        QStringLiteral("View > Error Output"));
    screentest::expect(
        started::pickMenuEntry(&window, QStringLiteral("v"), QStringLiteral("Source Browser")),
        QStringLiteral("View > Source Browser"));
    // The Breakpoints dock opened in the Edit mode, and a larger font.
    screentest::expect(
        started::pickMenuEntry(&window, QStringLiteral("v"), QStringLiteral("Breakpoints")),
        QStringLiteral("View > Breakpoints"));
    started::changeConsoleFontSize(&window, kChosenFontSize);
    const Layout layout = record(window, QStringLiteral("layout_left"));
    screentest::expect(layout.contains(QStringLiteral("Edit/dbgBreakpointDock")),
                       QStringLiteral("the Edit mode shows the Breakpoints dock"));
    // The console's forty characters of the larger font leave the strip no
    // room for the Source Browser beside it: it is in front or behind a tab.
    auto* browser = window.findChild<QDockWidget*>(QStringLiteral("srcBrowserDock"));
    screentest::expect(browser && !browser->isHidden() && !browser->isFloating() &&
                           layout.contains(QStringLiteral("Edit/winPageErrorDock")) &&
                           layout.contains(QStringLiteral("Edit/pgmDock")),
                       QStringLiteral("the Edit mode holds the three docks of its bottom strip"));
    expectUsable(layout, QStringLiteral("as arranged"));
    expectResultsUsable(window, QStringLiteral("as arranged"));
    write(layout, file);
    // The IDE's log lines go to its log, not to the terminal it started from.
    const QStringList logLines =
        started::loggedMessages().filter(QStringLiteral("CommandAction::Initialization"));
    screentest::expect(logLines.isEmpty(),
                       QStringLiteral("the start printed \"%1\"").arg(logLines.join(' ')));
    screentest::expect(unreadValues() == 0,
                       QStringLiteral("%1 settings values Qt could not read").arg(unreadValues()));
    quit(window);
}

void layoutCheck(MainWindow& window, const QString& file) {
    waitForRestore();
    const Layout before = read(file);
    screentest::expect(!before.isEmpty(), QStringLiteral("the first run wrote its layout"));
    const Layout after = record(window, QStringLiteral("layout_restarted"));
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key())) {
            screentest::expect(false, it.key() + QStringLiteral(" is gone after the restart"));
            continue;
        }
        screentest::expect(near(*it, after.value(it.key())),
                           QStringLiteral("%1 was %2, after the restart %3")
                               .arg(it.key(), text(*it), text(after.value(it.key()))));
    }
    screentest::expect(started::consoleFontSize() == kChosenFontSize,
                       QStringLiteral("the console's font size after the restart is %1, not %2")
                           .arg(started::consoleFontSize())
                           .arg(kChosenFontSize));
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        screentest::expect(before.contains(it.key()),
                           it.key() + QStringLiteral(" shows after the restart, not before"));
    expectUsable(after, QStringLiteral("after the restart"));
    expectResultsUsable(window, QStringLiteral("after the restart"));
    screentest::expect(
        unreadValues() == 0,
        QStringLiteral("%1 settings values Qt could not read at the start").arg(unreadValues()));
    auto* editor = findRegisteredObject<EditorWindow>();
    screentest::expect(
        editor && editor->findSourceDocument(QDir::currentPath() + QStringLiteral("/kept.ov")),
        QStringLiteral("the document left open comes back"));
    quit(window);
}

void quit(MainWindow& window) {
    screentest::keys(&window, QStringLiteral("ctrl+q"));
}

bool run(const QString& name, const QString& argument, MainWindow& window) {
    if (name == QLatin1String("layout-arrange"))
        layoutArrange(window, argument);
    else if (name == QLatin1String("layout-check"))
        layoutCheck(window, argument);
    else if (name == QLatin1String("dialogs"))
        dialogs(window);
    else if (name == QLatin1String("console-focus"))
        consoleFocus(window, argument);
    else if (name == QLatin1String("import-open"))
        importOpen(window);
    else if (name == QLatin1String("notices"))
        notices(window);
    else if (name == QLatin1String("menus"))
        menus(window);
    else if (name == QLatin1String("tour"))
        tour(window, argument);
    else if (name == QLatin1String("docks"))
        docks(window, argument);
    else if (name == QLatin1String("dock-order"))
        dockOrder(window, argument);
    else if (name == QLatin1String("profile-room"))
        profileRoom(window);
    else if (name == QLatin1String("profile-modes"))
        profileModes(window);
    else if (name == QLatin1String("font-room"))
        fontRoom(window);
    else if (name == QLatin1String("console-find"))
        consoleFind(window);
    else if (name == QLatin1String("placeholders"))
        placeholders(window);
    else if (name == QLatin1String("conda-missing"))
        condaMissing(window);
    else if (name == QLatin1String("transform-pending"))
        transformPending(window);
    else if (name == QLatin1String("graphics"))
        graphics(window, argument);
    else if (name == QLatin1String("marks"))
        marks(window, argument);
    else if (name == QLatin1String("files"))
        files(window);
    else {
        QApplication::exit(2);
        return false;
    }
    return true;
}

} // namespace scenarios
