// The newcomer's tour of the IDE, as a person new to it takes it with a
// fresh home: "tour first" starts, types into the console, opens a file
// with edit, sets a bookmark (New Bookmark) and a breakpoint (a click in the
// margin), replaces a word with Replace All of the find drawer and saves,
// debugs the file to its breakpoint and on to its end, imports a CSV file and
// opens the Transform tab of its dataframe, plots in the Graphics mode and
// re-plots with Graph Settings open beside the graph, reads the Help mode,
// profiles a program of known cost, chooses a larger font with Tools >
// Change Font, opens and accepts the Preferences and opens the package
// manager; "tour again", after the restart, finds the file open with its
// marks on their lines and the chosen font. A picture of every step goes to
// build/screens.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <cmath>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QTableView>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidgetItemIterator>
#include <QtWidgets/QTreeWidget>

#include "common/idehelpers.h"
#include "debugger/debugpage.h"
#include "editor/sourcedocument.h"
#include "data/orviktablemodel.h"
#include "data/symboltreewidget.h"
#include "editorpage/editorwindow.h"
#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "engine/commandpage.h"
#include "finddrawer/ovfindwindow.h"
#include "graphicspage/gfxpage.h"
#include "graphicspage/graphsettingswidget.h"
#include "pages/ovdockwidget.h"
#include "pages/ovpgmdockwidget.h"
#include "pages/ovtabwidget.h"
#include "profiler/profiledata.h"
#include "profiler/profilerroles.h"
#include "profiler/profilerwidget.h"
#include "scenarios.h"
#include "screentest.h"
#include "shell/mainwindow.h"
#include "started.h"
#include "symbolwindow/matrixeditor.h"
#include "symbolwindow/orviksymbolwindow.h"

namespace scenarios {

namespace {

using B = QsciScintillaBase;

// The title is escaped because it can hold characters that mean something in a pattern: the
// brackets in "Import Data [/tmp/people.csv]" would otherwise form a character class. The anchors
// keep "Import Data" from also matching that longer title, which matters because handlers for both
// are queued at the same time.
QRegularExpression exactly(const QString& title) {
    return QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(title) +
                              QStringLiteral("$"));
}

// Settles first so that pending events are drawn before the picture is taken. The name joins
// prefix, step and suffix, so step "start" at 144 dpi gives tour_start_dpi144 and runs at
// different resolutions keep separate pictures. A step name should stay unique across both phases.
void shot(QWidget* window, const QString& step) {
    started::settle(200);
    screentest::shot(window, QStringLiteral("tour_") + step + started::dpiSuffix());
}

// The path is built anew from the current directory at each call, so the directory must stay the
// same during the run, and the phase after the restart has to run from the same one. It must also
// be where the console resolves the bare name in "edit tour.ov".
QString tourFile() {
    return QDir::currentPath() + QStringLiteral("/tour.ov");
}

// Zero-based lines of the marks of the file.
QList<int> bookmarkLines(EditorWindow* editor) {
    // Files are compared as QFileInfo rather than as strings, so two spellings of the path to the
    // same file still match. Callers compare the result with a one-element list, so a second mark
    // in the file fails their check just as a missing one does.
    QList<int> lines;
    for (const Bookmark& mark : editor->bookmarkManager().marks(QString()))
        if (QFileInfo(mark.file) == QFileInfo(tourFile())) lines << mark.line;
    return lines;
}

QList<int> breakpointLines(DebugPage* page) {
    // Filters by file as bookmarkLines does, so breakpoints in other files do not disturb the
    // comparison with the expected list.
    QList<int> lines;
    for (const Breakpoint& mark : page->breakpoints().marks(QString()))
        if (QFileInfo(mark.file) == QFileInfo(tourFile())) lines << mark.line;
    return lines;
}

// Turns the zero-based lines into the numbers a person sees: {2} becomes "3" and {1, 3} becomes
// "2,4". An empty list gives an empty text in the check's message.
QString listText(const QList<int>& lines) {
    QStringList parts;
    for (int line : lines) parts << QString::number(line + 1);
    return parts.join(QLatin1Char(','));
}

// Margin 1 of the zero-based line, where a click sets a breakpoint.
QPoint marginPoint(QWidget* window, SourceDocument* doc, int line) {
    // The point is worked out from Scintilla's own layout, so it holds for any font or resolution.
    // The y that comes back is relative to the visible text area, so the line has to be scrolled
    // into view for a click there to reach it.
    const long pos = long(doc->SendScintilla(B::SCI_POSITIONFROMLINE, line));
    // Scintilla takes the position as the second argument of this message and ignores the first,
    // hence the 0UL.
    const int y = int(doc->SendScintilla(B::SCI_POINTYFROMPOSITION, 0UL, pos));
    const int h = int(doc->SendScintilla(B::SCI_TEXTHEIGHT, line));
    // Steps over the whole of margin 0 and half of margin 1: widths of 40 and 16 pixels give x =
    // 48, the middle of the margin that takes the click.
    const int x = int(doc->SendScintilla(B::SCI_GETMARGINWIDTHN, 0)) +
                  int(doc->SendScintilla(B::SCI_GETMARGINWIDTHN, 1)) / 2;
    // Half the line's height moves the point from the top edge of the line to its middle, so
    // rounding cannot put the click on the line above. mapTo needs the window to be an ancestor of
    // the viewport.
    return doc->viewport()->mapTo(window, QPoint(x, y + h / 2));
}

void type(const QString& text) {
    // The text goes to whatever has the keyboard focus, so the caller must focus the field first.
    // The call blocks until xdotool ends, and this program handles no events meanwhile; the typed
    // keys take effect once the event loop runs again, which is why callers wait for the result
    // afterwards.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                  QStringLiteral("15"), text});
}

void clickCentre(QWidget* window, QWidget* widget) {
    // The widget must lie inside the window, since mapTo translates through the chain of parents.
    // A widget covered at its centre would not get the click.
    screentest::click(window, widget->mapTo(window, widget->rect().center()));
}

QString consoleText(MainWindow& window) {
    // Joins the text of all program output widgets under the window, so a check does not depend on
    // which one received the output. Earlier output counts too, so an expected text should be one
    // that nothing before it has printed.
    QString text;
    for (OVProgramOutput* console : window.findChildren<OVProgramOutput*>())
        text += console->text();
    return text;
}

void startAndConsole(MainWindow& window) {
    screentest::expect(window.isVisible() && window.windowTitle() == QStringLiteral("ORVIK 26.1"),
                       QStringLiteral("the main window shows, titled ") + window.windowTitle());
    shot(&window, QStringLiteral("start"));
    // The command spells out 6 * 7 and never the result, so finding "42" proves that the program
    // ran: an echo of the typed line could not satisfy the check.
    started::typeCommand(window, QStringLiteral("answer = 6 * 7; print answer;"));
    screentest::expect(
        started::waitFor([&] { return consoleText(window).contains(QStringLiteral("42")); }),
        QStringLiteral("the console prints 42"));
    shot(&window, QStringLiteral("console"));
}

// The file through edit, its marks, Replace All and Save.
SourceDocument* editWithMarks(MainWindow& window, EditorWindow* editor, DebugPage* page) {
    // The values are chosen so that the last line proves the whole run: alpha is 1, beta 2, gamma
    // 3 and then 6, and the print gives 1 + 6 = 7, which debugToBreakpoint looks for. Changing a
    // line here also changes the marks, the saved text and that result expected further on.
    screentest::writeFile(tourFile(), "alpha = 1;\n"             // 1
                                      "beta = alpha + 1;\n"      // 2
                                      "gamma = beta + alpha;\n"  // 3
                                      "gamma = gamma * 2;\n"     // 4
                                      "print alpha + gamma;\n"); // 5
    started::typeCommand(window, QStringLiteral("edit tour.ov"));
    SourceDocument* doc = nullptr;
    // The condition stores the document as it finds it, so the result of the wait is not needed:
    // doc stays null when the time runs out, and the check after it reports that.
    started::waitFor([&] { return (doc = editor->findSourceDocument(tourFile())) != nullptr; });
    screentest::expect(doc, QStringLiteral("edit tour.ov opens the file"));
    // The null return also makes tour skip the debugging step, which needs this file and its
    // breakpoint.
    if (!doc) return nullptr;
    // The document can exist before the mode has changed. The margin click needs the editor laid
    // out on the screen, because its point is computed from the current geometry.
    started::waitFor([] { return started::currentModeName() == QLatin1String("Edit"); }, 5000);
    started::settle(500);

    // A breakpoint on line 2 by a click in the margin.
    screentest::click(&window, marginPoint(&window, doc, 1));
    screentest::expect(
        started::waitFor([&] { return breakpointLines(page) == QList<int>{1}; }, 5000),
        QStringLiteral("the margin click sets a breakpoint on line 2, the "
                       "breakpoints are on lines ") +
            listText(breakpointLines(page)));
    // A bookmark on line 3, where Replace All's first match starts (more
    // follow on lines 4 and 5), with New Bookmark.
    QAction* add = editor->findChild<QAction*>(QStringLiteral("addBookmarkAction"));
    screentest::expect(add, QStringLiteral("the editor has its Add Bookmark command"));
    if (add) {
        started::onWindow(exactly(QStringLiteral("New Bookmark")), [](QWidget* dialog) {
            auto* spin = dialog->findChild<QAbstractSpinBox*>();
            if (spin) clickCentre(dialog, spin);
            screentest::keys(dialog, QStringLiteral("ctrl+a 3 Return"));
        });
        // Triggering the action directly would block here inside the modal dialog. The zero timer
        // puts it off until waitForHandlers runs the event loop, so this function is already
        // waiting when the dialog opens.
        QTimer::singleShot(0, add, &QAction::trigger);
        started::waitForHandlers();
    }
    screentest::expect(
        started::waitFor([&] { return bookmarkLines(editor) == QList<int>{2}; }, 5000),
        QStringLiteral("New Bookmark sets a bookmark on line 3, the bookmarks "
                       "are on lines ") +
            listText(bookmarkLines(editor)));

    // Replace All of gamma (lines 3 to 5) with delta in the find drawer.
    clickCentre(&window, doc->viewport());
    // The click before this gives the text the focus, and Ctrl+Home puts the caret at the start of
    // the file before the drawer opens, so the search does not depend on where that click left the
    // caret.
    screentest::keys(&window, QStringLiteral("ctrl+Home ctrl+f"));
    QLineEdit* find = nullptr;
    started::waitFor(
        [&] {
            // More than one field can carry this object name, so visibility decides which one is
            // meant; the replace field and its button are picked in the same way.
            for (QLineEdit* e : window.findChildren<QLineEdit*>(QStringLiteral("findField")))
                if (e->isVisible()) find = e;
            return find != nullptr;
        },
        5000);
    screentest::expect(find, QStringLiteral("Ctrl+F opens the find drawer"));
    if (find) {
        QLineEdit* replace = nullptr;
        for (QLineEdit* e : window.findChildren<QLineEdit*>(QStringLiteral("replaceField")))
            if (e->isVisible()) replace = e;
        QPushButton* all = nullptr;
        // Mnemonic marks are taken out before comparing, so a label such as "Replace &All" still
        // matches and a change of its shortcut letter does not break the step.
        for (QPushButton* b : window.findChildren<QPushButton*>())
            if (b->isVisible() &&
                QString(b->text()).remove(QLatin1Char('&')) == QLatin1String("Replace All"))
                all = b;
        clickCentre(&window, find);
        // Selects whatever the field already holds, so that the search term is exactly "gamma" and
        // not an addition to older text.
        screentest::keys(&window, QStringLiteral("ctrl+a"));
        type(QStringLiteral("gamma"));
        if (replace && all) {
            clickCentre(&window, replace);
            type(QStringLiteral("delta"));
            shot(&window, QStringLiteral("replace"));
            clickCentre(&window, all);
            screentest::expect(
                started::waitFor([&] { return !doc->text().contains(QStringLiteral("gamma")); },
                                 5000),
                QStringLiteral("Replace All replaces every gamma"));
        } else {
            screentest::expect(false, QStringLiteral("the find drawer has its Replace All row"));
        }
        screentest::keys(&window, QStringLiteral("Escape"));
    }
    clickCentre(&window, doc->viewport());
    screentest::keys(&window, QStringLiteral("ctrl+s"));
    QByteArray saved;
    // The key press returns before the file is written, so the file on disk is read again until
    // the new third line appears. A file that cannot be opened reads as empty and the loop goes
    // on; the last content read is kept for the message of the check below.
    started::waitFor(
        [&] {
            QFile file(tourFile());
            saved = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return saved.contains("delta = beta + alpha;");
        },
        5000);
    screentest::expect(saved == "alpha = 1;\nbeta = alpha + 1;\ndelta = beta + alpha;\n"
                                "delta = delta * 2;\nprint alpha + delta;\n",
                       QStringLiteral("Ctrl+S saves the replaced text: ") +
                           QString::fromUtf8(saved));
    screentest::expect(bookmarkLines(editor) == QList<int>{2} &&
                           breakpointLines(page) == QList<int>{1},
                       QStringLiteral("after Replace All and Save the bookmark is on line %1 and "
                                      "the breakpoint on %2")
                           .arg(listText(bookmarkLines(editor)), listText(breakpointLines(page))));
    shot(&window, QStringLiteral("editor"));
    return doc;
}

void debugToBreakpoint(MainWindow& window, EditorWindow* editor, DebugPage* page) {
    started::debugCurrentFile(window, editor, page);
    // Paused at the first statement; Continue (F6) stops at the breakpoint
    // on line 2, and again runs the program to its end.
    QTreeWidget* stack = page->callStackTree();
    screentest::keys(&window, QStringLiteral("F6"));
    // The number of rows is tested before row 0 is read, because the stack can be empty while the
    // program runs between two stops. Column 3 of the top frame holds the line as a person counts
    // it, so it is compared with "2" and not with the zero-based 1.
    screentest::expect(started::waitFor([&] {
                           return page->isPaused() && stack->topLevelItemCount() > 0 &&
                                  stack->topLevelItem(0)->text(3) == QLatin1String("2");
                       }),
                       QStringLiteral("Continue (F6) stops at the breakpoint on line 2"));
    shot(&window, QStringLiteral("debugger"));
    screentest::keys(&window, QStringLiteral("F6"));
    // The end of the run is seen by the mode alone; the printed result can reach the console a
    // little later, so it has a wait of its own.
    screentest::expect(started::waitFor([&] { return page->mode() == DebugStateNone; }),
                       QStringLiteral("Continue (F6) runs the program to its end"));
    screentest::expect(
        started::waitFor([&] { return consoleText(window).contains(QStringLiteral("7.0000000")); },
                         5000),
        QStringLiteral("the program prints alpha + delta, 7"));
}

void dataImportAndTransform(MainWindow& window) {
    const QString csv = QDir::currentPath() + QStringLiteral("/people.csv");
    screentest::writeFile(csv, "name,weight,height\nada,61.5,172\nbob,80,181\ncy,72,169\n");
    started::switchMode(window, 3);
    // Both handlers are queued before the menu entry is picked, since the file chooser and the
    // import dialog follow each other while this code waits. The path is captured by value because
    // a handler runs later, from a timer, and could outlive this function's variables if the wait
    // timed out.
    started::onWindow(exactly(QStringLiteral("Import Data")), [csv](QWidget* chooser) {
        // type() sends its keys to the focused window, so the chooser is given the focus first,
        // and --sync waits until it has it. Otherwise the path could be typed into the main
        // window.
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                           QString::number(chooser->winId())});
        type(csv);
        screentest::keys(chooser, QStringLiteral("Return"));
    });
    started::onWindow(
        exactly(QStringLiteral("Import Data [%1]").arg(csv)),
        [](QWidget* dialog) {
            shot(dialog, QStringLiteral("import"));
            QPushButton* import = nullptr;
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->isVisible() &&
                    QString(b->text()).remove(QLatin1Char('&')) == QLatin1String("Import"))
                    import = b;
            screentest::expect(import,
                               QStringLiteral("the Import Data dialog has its Import button"));
            // Without the button the dialog is still closed, so that its modal loop ends and the
            // tour can go on after the failed check.
            if (import)
                clickCentre(dialog, import);
            else
                started::closeWithEscape(dialog);
        },
        &started::importPreviewRead);
    screentest::expect(
        started::pickMenuEntry(&window, QStringLiteral("f"), QStringLiteral("Import Data")),
        QStringLiteral("File > Import Data"));
    started::waitForHandlers();
    // The import opens the dataframe in the data page (or a double click on
    // it in the Symbols tree does).
    auto* data = window.findChild<MatrixEditor*>();
    OrvikSymbolWindow* symbol = nullptr;
    // Takes a symbol window that is visible, since windows may exist without being shown. If none
    // appears within ten seconds, the dataframe is opened by hand from the Symbols tree.
    started::waitFor(
        [&] {
            for (OrvikSymbolWindow* w : data->symbolWindows())
                if (w->isVisible()) symbol = w;
            return symbol != nullptr;
        },
        10000);
    if (!symbol) symbol = started::openSymbol(window, QStringLiteral("people"));
    screentest::expect(symbol, QStringLiteral("the dataframe people opens in the data page"));
    if (!symbol) return;
    QWidget* panel = symbol->managePanel();
    if (!started::openManagePanel(window, symbol)) return;
    auto* tabs = panel->findChild<QTabWidget*>();
    if (!tabs) return;
    // The Transform tab is found by its place as the last one, not by its name: with three tabs
    // the index is 2. A tab added after it would be the one clicked here.
    const int transform = tabs->count() - 1;
    screentest::click(&window,
                      tabs->tabBar()->mapTo(&window, tabs->tabBar()->tabRect(transform).center()));
    started::waitFor([&] { return tabs->currentIndex() == transform; }, 3000);
    started::settle();
    const QStringList problems = started::layoutProblems(panel);
    // Each problem becomes a failed check of its own, so one run reports them all; an empty list
    // adds no check.
    for (const QString& problem : problems)
        screentest::expect(false, QStringLiteral("the Transform tab: ") + problem);
    shot(&window, QStringLiteral("transform"));
}

// The texts of the Graph Settings tree's rows, field and value.
QStringList settingTexts(QTreeWidget* tree) {
    // Walks the whole tree, nested rows included, in a fixed order, and gives texts such as
    // "Width=2". The order matters, because two such lists are compared to see whether the tree
    // has changed.
    QStringList texts;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        texts << (*it)->text(0) + QLatin1Char('=') + (*it)->text(1);
    return texts;
}

// Graph Settings opened from the View menu beside the plot reads whole (its
// tabs' names, a value column of a value's width), and a re-plot from the
// console into the same tab, while the dock is open, brings the new graph's
// rows into it at once.
void graphSettingsReplot(MainWindow& window) {
    // Relies on graphicsAndHelp having drawn a first plot and switched to the Graphics mode, as
    // the click, the tree's rows and the final count of tabs all start from that one graph.
    auto* gfx = findRegisteredObject<GfxPage>();
    screentest::expect(gfx, QStringLiteral("the Graphics mode has its page"));
    if (!gfx) return;
    screentest::expect(
        started::pickMenuEntry(&window, QStringLiteral("v"), QStringLiteral("Graph Settings")),
        QStringLiteral("View > Graph Settings"));
    QDockWidget* dock = gfx->settingsDock();
    screentest::expect(started::waitFor([&] { return dock->isVisible(); }, 5000),
                       QStringLiteral("Graph Settings shows"));
    // A click into the graph selects it, and its rows fill the tree.
    QTreeWidget* tree = gfx->graphSettingsTree();
    if (QWidget* graph = gfx->activeWidget()) clickCentre(&window, graph);
    started::waitFor([&] { return tree->topLevelItemCount() > 0; }, 5000);
    started::settle(500);
    // Widths are measured in average characters of the tree's font, so the same limits hold at any
    // resolution: with 8 pixels to a character the dock needs 320 and the Value column 128.
    const int column = tree->fontMetrics().averageCharWidth();
    screentest::expect(
        dock->width() >= 40 * column,
        QStringLiteral("at %1 dpi Graph Settings is %2 pixels wide, not %3 characters")
            .arg(started::dpi())
            .arg(dock->width())
            .arg(40));
    screentest::expect(tree->columnWidth(1) >= 16 * column,
                       QStringLiteral("at %1 dpi the Value column is %2 pixels wide")
                           .arg(started::dpi())
                           .arg(tree->columnWidth(1)));
    // A tab is whole when its rectangle lies entirely inside the bar. QTabBar shows its scroll
    // buttons, which are child tool buttons, when the tabs do not fit, so a visible one also means
    // that names are out of sight.
    for (QTabBar* bar : dock->findChildren<QTabBar*>()) {
        if (!bar->isVisible()) continue;
        for (int i = 0; i < bar->count(); ++i)
            screentest::expect(bar->rect().contains(bar->tabRect(i)),
                               QStringLiteral("at %1 dpi the tab \"%2\" is cut")
                                   .arg(started::dpi())
                                   .arg(bar->tabText(i)));
        for (QToolButton* arrow : bar->findChildren<QToolButton*>())
            screentest::expect(!arrow->isVisible(),
                               QStringLiteral("the settings' tabs show scroll arrows"));
    }
    // Taken before the re-plot so that there is something to compare with; the check that it is
    // not empty keeps the later difference from being merely the first filling of the tree.
    const QStringList before = settingTexts(tree);
    screentest::expect(!before.isEmpty(), QStringLiteral("Graph Elements shows the plot's rows"));
    shot(&window, QStringLiteral("graph_settings"));
    // The re-plot from the console into the same tab, of a curve with a
    // legend of its own.
    started::typeCommand(window,
                         QStringLiteral("struct plotControl p; p = plotGetDefaults(\"xy\"); "
                                        "plotSetLegend(&p, \"Replotted\"); "
                                        "plotXY(p, seqa(1, 1, 20), seqa(1, 1, 20)^3);"));
    // Typing the command took the window to the Command mode, so the Graphics mode has to be
    // brought back to see the dock.
    started::switchMode(window, 5);
    // Both conditions are needed: a changed list alone could be a tree caught while it is
    // refilled, while the legend's name shows that the rows belong to the new graph.
    const bool follows = started::waitFor(
        [&] {
            const QString texts = settingTexts(tree).join(QLatin1Char(' '));
            return settingTexts(tree) != before && texts.contains(QStringLiteral("Replotted"));
        },
        10000);
    screentest::expect(follows, QStringLiteral("after the re-plot Graph Elements shows: ") +
                                    settingTexts(tree).join(QLatin1Char(' ')));
    // The page keeps one tab, the re-plot in the place of the first graph.
    int tabs = 0;
    // Tabs are added up over all groups, so a re-plot that landed in a second group would be
    // counted as well.
    for (OVTabWidget* group : gfx->tabGroups()) tabs += group->count();
    screentest::expect(tabs == 1, QStringLiteral("the re-plot reuses the tab: %1 tabs").arg(tabs));
    shot(&window, QStringLiteral("graph_settings_replot"));
}

void graphicsAndHelp(MainWindow& window) {
    started::typeCommand(window, QStringLiteral("plotXY(seqa(1, 1, 10), seqa(1, 1, 10)^2);"));
    started::switchMode(window, 5);
    screentest::expect(
        started::waitFor(
            [&] { return screentest::visibleTexts(&window).contains(QStringLiteral("Graph 1")); }),
        QStringLiteral("the Graphics mode shows the plot in its tab Graph 1"));
    shot(&window, QStringLiteral("graphics"));
    graphSettingsReplot(window);
    screentest::expect(started::switchMode(window, 6),
                       QStringLiteral("Ctrl+6 shows the Help mode"));
    shot(&window, QStringLiteral("help"));
}

void preferencesAndPackages(MainWindow& window) {
    started::onWindow(exactly(QStringLiteral("Preferences")), [](QWidget* dialog) {
        shot(dialog, QStringLiteral("preferences"));
        // Accepting may delete the dialog while this handler is still waiting, and a plain pointer
        // would then dangle. The QPointer turns null on deletion, so the condition covers a dialog
        // that was destroyed as well as one that was merely hidden.
        QPointer<QWidget> d(dialog);
        screentest::keys(dialog, QStringLiteral("Return"));
        screentest::expect(started::waitFor([&] { return !d || !d->isVisible(); }, 5000),
                           QStringLiteral("Return accepts the Preferences"));
    });
    screentest::expect(
        started::pickMenuEntry(&window, QStringLiteral("t"), QStringLiteral("Preferences")),
        QStringLiteral("Tools > Preferences"));
    started::waitForHandlers();
    // Conda is not installed in the fresh home: declining its installer
    // leaves the installed packages' list.
    started::onWindow(exactly(QStringLiteral("Install Package Manager")),
                      [](QWidget* dialog) { started::closeWithEscape(dialog); });
    // The dialog is closed after its picture so that a modal loop, if it runs one, ends and
    // waitForHandlers can return to the tour.
    started::onWindow(exactly(QStringLiteral("Installed Packages")), [](QWidget* dialog) {
        shot(dialog, QStringLiteral("packages"));
        started::closeWithEscape(dialog);
    });
    screentest::expect(
        started::pickMenuEntry(&window, QStringLiteral("t"), QStringLiteral("Package Manager")),
        QStringLiteral("Tools > Package Manager"));
    started::waitForHandlers();
}

QString profiledFile() {
    return QDir::currentPath() + QStringLiteral("/costs.ov");
}

// Profile Current File on a program of known cost: a loop whose first line
// builds and sums two long vectors, its second adds one. The Hot Spots put
// the costly line first, each line ran once per pass, and the lines with
// the row of no line add up to the run.
void profileKnownCost(MainWindow& window, EditorWindow* editor) {
    constexpr int kPasses = 200;
    screentest::writeFile(profiledFile(),
                          QStringLiteral("t = 0;\n"
                                         "for i(1, %1, 1);\n"
                                         "    x = sumc(seqa(1, 1, 200000) .* seqa(1, 1, 200000));\n"
                                         "    t = t + 1;\n"
                                         "endfor;\n"
                                         "print t;\n")
                              .arg(kPasses)
                              .toUtf8());
    started::typeCommand(window, QStringLiteral("edit costs.ov"));
    started::waitFor([&] { return editor->findSourceDocument(profiledFile()) != nullptr; });
    started::waitFor([] { return started::currentModeName() == QLatin1String("Edit"); }, 5000);
    auto* profiler = window.findChild<ProfilerWidget*>();
    screentest::expect(profiler, QStringLiteral("the Edit mode has its profiler"));
    if (!profiler) return;
    // Profile Current File with its key, Ctrl+Shift+R, pressed in the file.
    SourceDocument* costs = editor->findSourceDocument(profiledFile());
    screentest::expect(costs, QStringLiteral("edit costs.ov opens the file"));
    if (!costs) return;
    clickCentre(&window, costs->viewport());
    started::settle(200);
    screentest::keys(&window, QStringLiteral("ctrl+shift+r"));
    QAbstractItemModel* model = profiler->hotSpots()->model();
    // Searches by line number because the rows are ranked by cost, not by line. The answer is
    // valid only until the model is refilled or sorted again, so rows are looked up anew after the
    // wait; -1 means that the line has no row.
    const auto rowOf = [&](int line) {
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data(LineNumberRole).toInt() == line) return r;
        return -1;
    };
    // A profiler that has not started yet is not running either, so the end of the run is
    // recognised by the rows of both lines being there too.
    screentest::expect(
        started::waitFor([&] { return !profiler->isRunning() && rowOf(3) >= 0 && rowOf(4) >= 0; },
                         60000),
        QStringLiteral("the Hot Spots show lines 3 and 4 of the profiled program"));
    started::settle(500);
    const int costly = rowOf(3);
    const int cheap = rowOf(4);
    if (costly < 0 || cheap < 0) return;
    // The sort key gives the number behind the displayed text, free of units and rounding. Column
    // 3 is read as milliseconds, and column 4 further down as the number of runs.
    const double costlyMs = model->index(costly, 3).data(SortKeyRole).toDouble();
    const double cheapMs = model->index(cheap, 3).data(SortKeyRole).toDouble();
    // Both the times and the order are checked: 400 ms against 0.5 ms passes the factor of ten,
    // since 400 > 5, and the costly line must also stand in a smaller row number. The wide factor
    // leaves room for a slow or busy machine.
    screentest::expect(costlyMs > 10 * cheapMs && costly < cheap,
                       QStringLiteral("the costly line 3 (%1 ms, row %2) ranks above the cheap "
                                      "line 4 (%3 ms, row %4)")
                           .arg(costlyMs)
                           .arg(costly)
                           .arg(cheapMs)
                           .arg(cheap));
    for (int row : {costly, cheap})
        screentest::expect(model->index(row, 4).data(SortKeyRole).toInt() == kPasses,
                           QStringLiteral("line %1 ran %2 times, not %3")
                               .arg(model->index(row, 0).data(LineNumberRole).toInt())
                               .arg(model->index(row, 4).data(SortKeyRole).toInt())
                               .arg(kPasses));
    // The Profiler, come up beside the console, leaves it a console's width.
    QDockWidget* console = editor->pgmDock();
    const int columns = console->widget() ? console->widget()->fontMetrics().averageCharWidth() : 0;
    screentest::expect(
        console->isVisible() && console->width() >= 40 * columns,
        QStringLiteral("at %1 dpi beside the Profiler the Command Window is %2 pixels wide")
            .arg(started::dpi())
            .arg(console->width()));
    const ProfileData& data = profiler->data();
    double lines = 0;
    for (const ProfileLine& line : data.lineList) lines += line.self_ms;
    const double whole = lines + data.unattributed_ms;
    // The duration must be above zero, or an empty profile would pass with 0 = 0. The sum may
    // differ by two per cent either way: a run of 500 ms allows 10 ms.
    screentest::expect(data.duration_ms > 0 &&
                           std::abs(whole - data.duration_ms) <= 0.02 * data.duration_ms,
                       QStringLiteral("the lines (%1 ms) and the time of no line (%2 ms) add up to "
                                      "the run's %3 ms")
                           .arg(lines)
                           .arg(data.unattributed_ms)
                           .arg(data.duration_ms));
    shot(&window, QStringLiteral("profile"));
}

// Tools > Change Font's larger size reaches the console, and comes back
// after the restart.
constexpr int kTourFontSize = 13;

void changeFont(MainWindow& window) {
    // The pattern has no anchors, so any title containing "Font" matches; the cast then makes sure
    // that the window really is a Qt font dialog before it is used as one.
    started::onWindow(QRegularExpression(QStringLiteral("Font")), [](QWidget* w) {
        auto* dialog = qobject_cast<QFontDialog*>(w);
        if (!dialog) return;
        shot(dialog, QStringLiteral("change_font"));
        // Starts from the font the dialog already shows and changes just its size, so the family
        // and style stay as they were.
        QFont font = dialog->currentFont();
        font.setPointSize(kTourFontSize);
        dialog->setCurrentFont(font);
        screentest::keys(dialog, QStringLiteral("Return"));
    });
    screentest::expect(
        started::pickMenuEntry(&window, QStringLiteral("t"), QStringLiteral("Change Font")),
        QStringLiteral("Tools > Change Font"));
    screentest::expect(started::waitForHandlers(), QStringLiteral("the font dialog showed"));
    screentest::expect(
        started::waitFor([] { return started::consoleFontSize() == kTourFontSize; }, 5000),
        QStringLiteral("the console shows the chosen font size, not %1")
            .arg(started::consoleFontSize()));
}

void waitForRestore() {
    // The editor may not be registered yet when the tour begins, so it is looked up afresh on each
    // try and tested for null. Without this wait the second phase could read the marks before the
    // session has brought them back.
    started::waitFor([] {
        auto* editor = findRegisteredObject<EditorWindow>();
        return editor && editor->sessionRestored();
    });
    started::settle(500);
}

} // namespace

// Any phase other than "first" is taken as the one after the restart. That phase creates nothing
// itself: the open file, its marks and the font must have been left by a first phase run with the
// same home and directory.
void tour(MainWindow& window, const QString& phase) {
    waitForRestore();
    auto* editor = findRegisteredObject<EditorWindow>();
    auto* page = qobject_cast<DebugPage*>(editor->debuggerPage());
    if (phase == QLatin1String("first")) {
        startAndConsole(window);
        // Debugging is tied to the file having opened; the steps after it use data of their own
        // and run in either case.
        if (editWithMarks(window, editor, page)) debugToBreakpoint(window, editor, page);
        dataImportAndTransform(window);
        graphicsAndHelp(window);
        profileKnownCost(window, editor);
        changeFont(window);
        preferencesAndPackages(window);
    } else {
        // After the restart: the file open again, its marks where they were.
        started::switchMode(window, 2);
        screentest::expect(editor->findSourceDocument(tourFile()),
                           QStringLiteral("tour.ov is open again after the restart"));
        // Bookmarks are waited for and breakpoints then read once, so the latter must be in place
        // by the time the bookmarks are.
        screentest::expect(
            started::waitFor([&] { return bookmarkLines(editor) == QList<int>{2}; }, 5000) &&
                breakpointLines(page) == QList<int>{1},
            QStringLiteral("after the restart the bookmark is on line %1 and the "
                           "breakpoint on %2")
                .arg(listText(bookmarkLines(editor)), listText(breakpointLines(page))));
        screentest::expect(started::consoleFontSize() == kTourFontSize,
                           QStringLiteral("after the restart the console's font size is %1, not %2")
                               .arg(started::consoleFontSize())
                               .arg(kTourFontSize));
        shot(&window, QStringLiteral("restarted"));
    }
    // Reached in both phases, also after failed checks, because the steps return early instead of
    // leaving the tour; the IDE's event loop would otherwise keep running.
    quit(window);
}

} // namespace scenarios
