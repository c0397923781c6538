// The Edit and Debug menus of the Edit mode as a person opens them, with
// Alt+E and Alt+D: their entries in order, nothing more; the Window menu of
// one tab and the end of the View menu; the same Debug menu in the Debug mode
// while a file is debugged; the File menus of the Data and Graphics modes and
// the Help mode's Help menu; and the keyboard focus moving between the
// editor, the console and the menu bar without changing the main window's
// published context.
#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtWidgets/QAction>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "common/idehelpers.h"
#include "debugger/debugpage.h"
#include "editor/sourcedocument.h"
#include "editorbase/abstractqsciscintilla.h"
#include "editorpage/editorwindow.h"
#include "data/orviktablemodel.h"
#include "engine/commandaction.h"
#include "engine/commandpage.h"
#include "engine/ovprogramoutput.h"
#include "finddrawer/ovfindwindow.h"
#include "data/transformationoperations.h"
#include "filters/symbolfilter.h"
#include "filters/symbolfilterdatafilter.h"
#include "data/symbolfiltermodel.h"
#include "filters/symbolfilterengine.h"
#include "filters/symbolfilterview.h"
#include "filters/symboltransformations.h"
#include "filters/transformationformwidget.h"
#include "filters/transformationlistview.h"
#include "symbolwindow/orviksymbolwindow.h"
#include "framework/icore.h"
#include "packages/enhancederrordialog.h"
#include "pages/ovpgmdockwidget.h"
#include "preferences/preferencesdata.h"
#include "scenarios.h"
#include "screentest.h"
#include "shell/mainwindow.h"
#include "started.h"

namespace scenarios {

namespace {

// The entries of a menu: "-" for a separator, else the text without its
// mnemonic marks and without the key hint behind a tab.
QStringList entries(const QMenu* menu) {
    QStringList items;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            items << QStringLiteral("-");
            continue;
        }
        QString text = action->text();
        text.remove(QLatin1Char('&'));
        items << text.section(QLatin1Char('\t'), 0, 0);
    }
    return items;
}

// Opens the menu bar's menu with Alt+KEY and reads its entries; closes it
// with Escape.
QStringList openedMenu(MainWindow& window, const QString& key) {
    screentest::keys(&window, QStringLiteral("alt+") + key);
    QMenu* menu = started::waitForPopup();
    if (!menu) return {QStringLiteral("(no menu opened with Alt+") + key + QLatin1Char(')')};
    started::settle(200);
    const QStringList items = entries(menu);
    screentest::keys(menu, QStringLiteral("Escape"));
    started::waitFor([] { return QApplication::activePopupWidget() == nullptr; }, 3000);
    started::settle(200);
    return items;
}

QStringList menuTitles(const QMainWindow& window) {
    QStringList titles;
    for (QAction* action : window.menuBar()->actions()) titles << action->text();
    return titles;
}

void expectList(const QStringList& actual, const QStringList& expected, const QString& what) {
    screentest::expect(actual == expected,
                       what + QStringLiteral(": ") + actual.join(QStringLiteral(" | ")) +
                           QStringLiteral(" instead of ") + expected.join(QStringLiteral(" | ")));
}

} // namespace

void menus(MainWindow& window) {
    started::waitFor([] {
        auto* editor = findRegisteredObject<EditorWindow>();
        return editor && editor->sessionRestored();
    });
    started::settle(500);
    screentest::expect(started::switchMode(window, 2),
                       QStringLiteral("Ctrl+2 shows the Edit mode"));

    const QStringList edit = {
        QStringLiteral("Undo"), QStringLiteral("Redo"),      QStringLiteral("-"),
        QStringLiteral("Cut"),  QStringLiteral("Copy"),      QStringLiteral("Paste"),
        QStringLiteral("Find"), QStringLiteral("Find Next"), QStringLiteral("Advanced Search")};
    expectList(openedMenu(window, QStringLiteral("e")),
               edit + QStringList{QStringLiteral("-"), QStringLiteral("Go to Line..."),
                                  QStringLiteral("Select Encoding...")},
               QStringLiteral("the Edit mode's Edit menu"));
    const QStringList debug = {QStringLiteral("Continue (F6)"),
                               QStringLiteral("-"),
                               QStringLiteral("Clear Breakpoints"),
                               QStringLiteral("Examine Variable"),
                               QStringLiteral("-"),
                               QStringLiteral("Step In (F8)"),
                               QStringLiteral("Step Over (F9)"),
                               QStringLiteral("Step Out (F10)"),
                               QStringLiteral("-"),
                               QStringLiteral("Run To Cursor"),
                               QStringLiteral("-"),
                               QStringLiteral("Profile Main File")};
    expectList(openedMenu(window, QStringLiteral("d")), debug,
               QStringLiteral("the Edit mode's Debug menu"));

    const QString file = QDir::currentPath() + QStringLiteral("/menus.ov");
    screentest::writeFile(file, "a = 1;\nb = 2;\nprint a + b;\n");
    auto* editor = findRegisteredObject<EditorWindow>();
    auto* page = qobject_cast<DebugPage*>(editor ? editor->debuggerPage() : nullptr);
    if (!editor || !page) {
        screentest::expect(false, QStringLiteral("the editor page and its debugger"));
        quit(window);
        return;
    }
    editor->open(file);
    started::waitFor([&] { return editor->findSourceDocument(file) != nullptr; });
    if (SourceDocument* doc = editor->findSourceDocument(file)) doc->setFocus();
    started::settle(300);

    // The Window menu of one tab in one tab group: the buffer split entries
    // of the active editor and the four navigation entries; the View menu
    // ends with Reset to Factory Layout.
    const QStringList windowMenu = openedMenu(window, QStringLiteral("w"));
    expectList(windowMenu,
               {QStringLiteral("Split File Buffer Horizontally"),
                QStringLiteral("Split File Buffer Vertically"), QStringLiteral("-"),
                QStringLiteral("-"), QStringLiteral("Go Back"), QStringLiteral("Go Forward"),
                QStringLiteral("Previous Open Document"), QStringLiteral("Next Open Document")},
               QStringLiteral("the Edit mode's Window menu with one tab"));
    const QStringList view = openedMenu(window, QStringLiteral("v"));
    screentest::expect(view.size() >= 2 && view.at(view.size() - 2) == QLatin1String("-") &&
                           view.last() == QLatin1String("Reset to Factory Layout"),
                       QStringLiteral("the View menu ends with Reset to Factory Layout: ") +
                           view.join(QStringLiteral(" | ")));

    // The keyboard focus in the editor, in the console, on the menu bar and
    // back: the published context stays what it was.
    const Core::Context before = window.currentContext();
    editor->setFocus();
    started::settle(200);
    for (OVProgramOutput* console : window.findChildren<OVProgramOutput*>())
        if (console->isVisible()) {
            console->setFocus();
            started::settle(200);
        }
    screentest::keys(&window, QStringLiteral("alt+e"));
    if (QMenu* menu = started::waitForPopup()) screentest::keys(menu, QStringLiteral("Escape"));
    started::settle(200);
    screentest::expect(window.currentContext().ids() == before.ids(),
                       QStringLiteral("the focus moving changes the published context"));

    // The Debug mode, while a file is debugged.
    started::debugCurrentFile(window, editor, page);
    screentest::expect(started::currentModeName() == QLatin1String("Debug"),
                       QStringLiteral("debugging the file shows the Debug mode"));
    // The Debug mode shows the editor page, whose menu bar it gets.
    expectList(menuTitles(window),
               {QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&Debug"),
                QStringLiteral("&Tools"), QStringLiteral("&View"), QStringLiteral("&Window"),
                QStringLiteral("&Help")},
               QStringLiteral("the menus of the Debug mode"));
    expectList(openedMenu(window, QStringLiteral("d")), debug,
               QStringLiteral("the Debug mode's Debug menu"));
    // Continue (F6) runs the program to its end.
    screentest::keys(&window, QStringLiteral("F6"));
    screentest::expect(started::waitFor([&] { return page->mode() == DebugStateNone; }),
                       QStringLiteral("F6 runs the debugged program to its end"));

    // The File menus of the data page (no Print) and the graphics page (its
    // graph entries between two separators), and the help page's Help menu
    // without Go to Help.
    const QStringList opening = {QStringLiteral("New"),
                                 QStringLiteral("Open"),
                                 QStringLiteral("Open Project Folder"),
                                 QStringLiteral("Open Graph"),
                                 QStringLiteral("Import Data"),
                                 QStringLiteral("-")};
    const QStringList closing = {QStringLiteral("-"), QStringLiteral("Recent Files"),
                                 QStringLiteral("-"), QStringLiteral("Exit")};
    screentest::expect(started::switchMode(window, 3),
                       QStringLiteral("Ctrl+3 shows the Data mode"));
    expectList(
        openedMenu(window, QStringLiteral("f")),
        opening +
            QStringList{QStringLiteral("Close"), QStringLiteral("Close All"), QStringLiteral("-")} +
            closing,
        QStringLiteral("the Data mode's File menu"));
    screentest::expect(started::switchMode(window, 5),
                       QStringLiteral("Ctrl+5 shows the Graphics mode"));
    expectList(openedMenu(window, QStringLiteral("f")),
               opening +
                   QStringList{QStringLiteral("Close"), QStringLiteral("Close All"),
                               QStringLiteral("Save Graph"), QStringLiteral("Export Graph"),
                               QStringLiteral("-"), QStringLiteral("Print")} +
                   closing,
               QStringLiteral("the Graphics mode's File menu"));
    screentest::expect(started::switchMode(window, 6),
                       QStringLiteral("Ctrl+6 shows the Help mode"));
    expectList(openedMenu(window, QStringLiteral("h")),
               {QStringLiteral("Check for Updates"), QStringLiteral("About ORVIK")},
               QStringLiteral("the Help mode's Help menu"));
    started::switchMode(window, 2);
    quit(window);
}

namespace {

// The find field of the console's drawer, shown.
QLineEdit* shownFindField(OVFindWindow* drawer) {
    for (QLineEdit* field : drawer->findChildren<QLineEdit*>())
        if (field->isVisible()) return field;
    return nullptr;
}

// A search in the console's drawer: Ctrl+F (or the Edit menu's Find) with
// the focus in the console opens it with the focus in its field, the word
// typed is found in the console's text, and Escape closes the drawer with
// the focus back in the console.
void searchConsole(MainWindow& window, OVFindWindow* drawer, OVProgramOutput* console,
                   bool fromMenu, const QString& at, const QString& picture) {
    const QPoint inside = console->viewport()->mapTo(&window, QPoint(40, 10));
    screentest::click(&window, inside);
    started::settle(200);
    screentest::expect(QApplication::focusWidget() == console,
                       at + QStringLiteral(": a click puts the focus in the console"));
    if (fromMenu)
        screentest::expect(
            started::pickMenuEntry(&window, QStringLiteral("e"), QStringLiteral("Find")),
            at + QStringLiteral(": Edit > Find"));
    else
        screentest::keys(&window, QStringLiteral("ctrl+f"));
    QLineEdit* field = nullptr;
    started::waitFor([&] { return (field = shownFindField(drawer)) != nullptr; }, 3000);
    screentest::expect(field != nullptr, at + QStringLiteral(": the find drawer opens"));
    if (!field) return;
    screentest::expect(QApplication::focusWidget() == field,
                       at + QStringLiteral(": the find field has the focus"));
    screentest::shot(&window, picture + started::dpiSuffix());
    field->selectAll();
    screentest::keys(&window, QStringLiteral("m a r k e r"));
    screentest::keys(&window, QStringLiteral("Return"));
    started::settle(200);
    screentest::expect(console->selectedText() == QStringLiteral("marker"),
                       at + QStringLiteral(": the search selects \"%1\" in the console")
                                .arg(console->selectedText()));
    screentest::keys(&window, QStringLiteral("Escape"));
    started::settle(200);
    screentest::expect(!shownFindField(drawer) && QApplication::focusWidget() == console,
                       at + QStringLiteral(": Escape closes the drawer, the focus in the console"));
}

} // namespace

// The console's find drawer on the Command page and, moved with the
// console, in the Command Window of the Edit, Data, Debug and Graphics
// modes.
void consoleFind(MainWindow& window) {
    started::switchMode(window, 1);
    started::settle(500);
    auto* page = findRegisteredObject<CommandPage>();
    OVProgramOutput* console = page ? page->console() : nullptr;
    // The find window that holds the console.
    OVFindWindow* drawer = nullptr;
    for (QWidget* w = console ? console->parentWidget() : nullptr; w && !drawer;
         w = w->parentWidget())
        drawer = qobject_cast<OVFindWindow*>(w);
    screentest::expect(drawer && console && drawer->editor() == console,
                       QStringLiteral("the Command page's console has its find drawer"));
    if (!drawer || !console) {
        quit(window);
        return;
    }
    started::typeCommand(window, QStringLiteral("print \"one marker\";"));
    searchConsole(window, drawer, console, false, QStringLiteral("the Command page, Ctrl+F"),
                  QStringLiteral("console_find_command"));
    searchConsole(window, drawer, console, true, QStringLiteral("the Command page, Edit > Find"),
                  QStringLiteral("console_find_menu"));

    // Every mode with a Command Window: the drawer, with the console, is
    // what its program-output dock holds, and Ctrl+F opens it there.
    const struct {
        int mode;
        const char* name;
    } modes[] = {{2, "Edit"}, {3, "Data"}, {4, "Debug"}, {5, "Graphics"}};
    for (const auto& mode : modes) {
        started::switchMode(window, mode.mode);
        started::settle(500);
        const QString at = QStringLiteral("the %1 mode").arg(QLatin1String(mode.name));
        QDockWidget* dock = nullptr;
        for (QWidget* w = drawer->parentWidget(); w && !dock; w = w->parentWidget())
            dock = qobject_cast<QDockWidget*>(w);
        screentest::expect(dock && dock->isVisible() && console->isVisible(),
                           at + QStringLiteral(": the console with its drawer shows"));
        if (dock && dock->isVisible() && console->isVisible())
            searchConsole(window, drawer, console, false, at + QStringLiteral(", Ctrl+F"),
                          QStringLiteral("console_find_%1").arg(mode.mode));
    }
    quit(window);
}

// The placeholder pages of the Edit, Data and Graphics modes (no document,
// symbol or graph open): their text as large as the text around it, at
// every scale, rather than a fixed number of pixels.
void placeholders(MainWindow& window) {
    const struct {
        int mode;
        const char* title;
    } pages[] = {{2, "Open a document"}, {3, "Open a symbol"}, {5, "Open a graph"}};
    for (const auto& page : pages) {
        started::switchMode(window, page.mode);
        started::settle(500);
        const QString at = QStringLiteral("\"%1\" at %2 dpi")
                               .arg(QString::fromLatin1(page.title))
                               .arg(started::dpi());
        QLabel* label = nullptr;
        for (QLabel* candidate : window.findChildren<QLabel*>())
            if (candidate->isVisible() && candidate->text().contains(QLatin1String(page.title)))
                label = candidate;
        screentest::expect(label != nullptr, at + QStringLiteral(": the placeholder shows"));
        if (!label) continue;
        screentest::shot(&window, QStringLiteral("placeholder_mode%1").arg(page.mode) +
                                      started::dpiSuffix());
        // The height of its last line of body text against the label's own
        // font, the one of the window's texts.
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setHtml(label->text());
        document.setTextWidth(label->width());
        document.documentLayout();
        QTextBlock last = document.lastBlock();
        while (last.isValid() && last.text().trimmed().isEmpty()) last = last.previous();
        const double line = last.isValid() && last.layout()->lineCount() > 0
                                ? last.layout()->lineAt(0).height()
                                : 0;
        const double font = label->fontMetrics().height();
        screentest::expect(line >= 0.9 * font,
                           QStringLiteral("%1: a line of its text is %2 px high beside the "
                                          "window's %3 px")
                               .arg(at)
                               .arg(line)
                               .arg(font));
    }
    quit(window);
}

// The Package Manager with a conda folder that holds no conda (Tools >
// Package Manager, then its "+"): every failure is reported as conda not
// installed, with the way to install it, never as a failure of unknown kind
// with advice about the cache and the internet.
void condaMissing(MainWindow& window) {
    const QString folder = QDir::currentPath() + QStringLiteral("/noconda");
    QDir().mkpath(folder);
    PreferencesData::instance().setValue(PreferencesData::OptCondaHome, folder);
    QStringList titles;
    QStringList steps;
    bool plusClicked = false;
    int quietTicks = 0;
    QTimer answerer;
    answerer.setInterval(50);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (auto* report = qobject_cast<EnhancedErrorDialog*>(modal)) {
            quietTicks = 0;
            if (titles.isEmpty())
                screentest::shot(report,
                                 QStringLiteral("conda_missing_report") + started::dpiSuffix());
            titles << report->windowTitle();
            steps << report->formatTroubleshootingSteps();
            report->accept();
            return;
        }
        if (modal->windowTitle() == QLatin1String("Installed Packages")) {
            if (++quietTicks < 20) return;
            quietTicks = 0;
            if (!plusClicked) {
                plusClicked = true;
                for (QAction* action : modal->findChildren<QAction*>())
                    if (action->text() == QLatin1String("&Install Package")) {
                        QTimer::singleShot(0, action, &QAction::trigger);
                        return;
                    }
            }
            modal->close();
            return;
        }
        // The repository dialog of "+", once its reports are answered.
        if (++quietTicks >= 20) {
            quietTicks = 0;
            modal->close();
        }
    });
    answerer.start();
    screentest::expect(
        started::pickMenuEntry(&window, QStringLiteral("t"), QStringLiteral("Package Manager")),
        QStringLiteral("Tools > Package Manager"));
    started::waitFor([] { return QApplication::activeModalWidget() == nullptr; }, 30000);
    answerer.stop();
    screentest::expect(plusClicked, QStringLiteral("the Installed Packages' \"+\" was used"));
    screentest::expect(!titles.isEmpty(), QStringLiteral("a failure report shows"));
    for (const QString& title : titles)
        screentest::expect(title == QLatin1String("Conda Not Installed"),
                           QStringLiteral("a report reads \"%1\"").arg(title));
    for (const QString& text : steps)
        screentest::expect(text.contains(QLatin1String("Install Package Manager")) &&
                               !text.contains(QLatin1String("internet")),
                           QStringLiteral("the report's steps: %1").arg(text));
    quit(window);
}

// The Data mode's Transform tab as a person fills it: three new columns of
// age, each name typed into the field after a click into the proposed one,
// each added with Add Transformation. The names come out as typed, and the
// Pending Transformations list shows two entries whole (each is two
// statements) without a sideways scroll bar.
void transformPending(MainWindow& window) {
    namespace ops = TransformationOperations;
    started::typeCommand(window, QStringLiteral("people = asdf(31 | 45 | 27 | 52, \"age\");"));
    OrvikSymbolWindow* symbol = started::openSymbol(window, QStringLiteral("people"));
    screentest::expect(symbol, QStringLiteral("people opens in the Data mode"));
    if (!symbol || !started::openManagePanel(window, symbol)) {
        quit(window);
        return;
    }
    QWidget* panel = symbol->managePanel();
    auto* tabs = panel->findChild<QTabWidget*>();
    SymbolTransformations* transforms = symbol->filterEngine()->transformations();
    const int last = tabs->count() - 1;
    screentest::click(&window,
                      tabs->tabBar()->mapTo(&window, tabs->tabBar()->tabRect(last).center()));
    started::waitFor([&] { return tabs->currentIndex() == last; }, 3000);
    started::settle();
    TransformationFormWidget* form = transforms->form();
    const auto centre = [&](QWidget* w) { return w->mapTo(&window, w->rect().center()); };
    const struct {
        int operation;
        const char* keys;
        const char* name;
    } steps[] = {{ops::AbsoluteValue, "a g e underscore a", "age_a"},
                 {ops::Exponential, "a g e underscore e", "age_e"},
                 {ops::Standardize, "a g e underscore z", "age_z"}};
    for (const auto& step : steps) {
        form->sourceBox()->setCurrentIndex(form->sourceBox()->findText(QStringLiteral("age")));
        form->operationBox()->setCurrentIndex(form->operationBox()->findData(step.operation));
        // The form in view inside the tab's scroll area, as a person scrolls to it.
        if (auto* scroll = transforms->findChild<QScrollArea*>(QStringLiteral("transformScroll")))
            scroll->ensureWidgetVisible(form->createNewButton());
        started::settle(200);
        screentest::click(&window, centre(form->createNewButton()));
        started::settle(200);
        // A click in the middle of the proposed name, then the name typed.
        QLineEdit* field = form->outputNameField();
        screentest::click(&window,
                          field->mapTo(&window, QPoint(field->width() / 3, field->height() / 2)));
        started::settle(200);
        screentest::keys(&window, QString::fromLatin1(step.keys));
        started::settle(200);
        screentest::expect(field->text() == QLatin1String(step.name),
                           QStringLiteral("the typed name reads \"%1\", not \"%2\"")
                               .arg(field->text(), QLatin1String(step.name)));
        if (auto* scroll = transforms->findChild<QScrollArea*>(QStringLiteral("transformScroll")))
            scroll->ensureWidgetVisible(form->addUpdateBox());
        started::settle(200);
        screentest::click(&window, centre(form->addUpdateBox()));
        started::settle(300);
    }
    TransformationListView* list = transforms->pendingList();
    screentest::expect(list->model()->rowCount() == 3,
                       QStringLiteral("%1 transformations pending").arg(list->model()->rowCount()));
    if (auto* scroll = transforms->findChild<QScrollArea*>(QStringLiteral("transformScroll")))
        scroll->ensureWidgetVisible(list);
    started::settle(300);
    screentest::shot(&window, QStringLiteral("transform_pending") + started::dpiSuffix());
    screentest::expect(!list->horizontalScrollBar()->isVisible(),
                       QStringLiteral("the pending list scrolls sideways"));
    for (int row = 0; row < 2 && row < list->model()->rowCount(); ++row) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        screentest::expect(rect.top() >= 0 && rect.bottom() < list->viewport()->height(),
                           QStringLiteral("entry %1 (%2 to %3 px) is not whole in a list %4 px "
                                          "high")
                               .arg(row + 1)
                               .arg(rect.top())
                               .arg(rect.bottom())
                               .arg(list->viewport()->height()));
    }
    // The code of the pending list, scrolled to as a person scrolls the tab:
    // several whole lines of it in view.
    auto* preview = transforms->findChild<AbstractQsciScintilla*>();
    auto* scroll = transforms->findChild<QScrollArea*>(QStringLiteral("transformScroll"));
    if (preview && scroll) {
        // The editor answers for its caret, which ensureWidgetVisible would
        // bring in view alone: the whole box is scrolled to.
        const QPoint centre = preview->mapTo(scroll->widget(), preview->rect().center());
        scroll->ensureVisible(centre.x(), centre.y(), 0, preview->height() / 2 + 1);
        started::settle(300);
        screentest::shot(&window, QStringLiteral("transform_preview") + started::dpiSuffix());
        const QRect shown(preview->mapTo(scroll->viewport(), QPoint(0, 0)), preview->size());
        const int lines =
            int(preview->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN, 0UL, 0L));
        screentest::expect(scroll->viewport()->rect().contains(shown) && lines >= 4,
                           QStringLiteral("the code preview (%1 px high at %4, %2 lines) lies "
                                          "whole in the tab (%3 px high)")
                               .arg(preview->height())
                               .arg(lines)
                               .arg(scroll->viewport()->height())
                               .arg(shown.top()));
    }
    // Every tab of the panel fits its width in a window of 1200 px: none
    // scrolls sideways, nor asks more width than it has.
    for (int tab = 0; tab < tabs->count(); ++tab) {
        screentest::click(&window,
                          tabs->tabBar()->mapTo(&window, tabs->tabBar()->tabRect(tab).center()));
        started::waitFor([&] { return tabs->currentIndex() == tab; }, 3000);
        started::settle(300);
        QWidget* page = tabs->widget(tab);
        const QString name = tabs->tabText(tab).remove(QLatin1Char('&'));
        screentest::expect(page->minimumSizeHint().width() <= page->width(),
                           QStringLiteral("the %1 tab asks %2 px, has %3")
                               .arg(name)
                               .arg(page->minimumSizeHint().width())
                               .arg(page->width()));
        for (QScrollArea* area : page->findChildren<QScrollArea*>())
            if (area->isVisible())
                screentest::expect(!area->horizontalScrollBar()->isVisible() &&
                                       area->widget()->width() <= area->viewport()->width(),
                                   QStringLiteral("the %1 tab scrolls sideways (%2 px in %3)")
                                       .arg(name)
                                       .arg(area->widget()->width())
                                       .arg(area->viewport()->width()));
    }
    // The operations with parameters put their editors and labels into the
    // form ("N (periods, -=lead +=lag):" is the widest): chosen in turn, the
    // Transform tab still fits them without a sideways scroll bar, and the
    // whole of each parameter editor lies inside the tab.
    screentest::click(&window,
                      tabs->tabBar()->mapTo(&window, tabs->tabBar()->tabRect(last).center()));
    started::waitFor([&] { return tabs->currentIndex() == last; }, 3000);
    started::settle(300);
    for (const int operation : {int(ops::Lag), int(ops::ReplaceText), int(ops::ReplaceMissing),
                                int(ops::MovingAverage)}) {
        form->sourceBox()->setCurrentIndex(form->sourceBox()->findText(QStringLiteral("age")));
        form->operationBox()->setCurrentIndex(form->operationBox()->findData(operation));
        started::settle(300);
        const QString label = form->operationBox()->currentText();
        if (!scroll) break;
        screentest::expect(
            !scroll->horizontalScrollBar()->isVisible() &&
                scroll->widget()->width() <= scroll->viewport()->width(),
            QStringLiteral("with %1 the Transform tab scrolls sideways (%2 px in %3)")
                .arg(label)
                .arg(scroll->widget()->width())
                .arg(scroll->viewport()->width()));
        for (QWidget* editor : form->findChildren<QWidget*>()) {
            if (!editor->isVisible() ||
                !(qobject_cast<QAbstractSpinBox*>(editor) || qobject_cast<QComboBox*>(editor) ||
                  qobject_cast<QLineEdit*>(editor)))
                continue;
            const QRect shown(editor->mapTo(scroll->viewport(), QPoint(0, 0)), editor->size());
            screentest::expect(shown.right() < scroll->viewport()->width(),
                               QStringLiteral("with %1 an editor ends at %2 px, the tab at %3")
                                   .arg(label)
                                   .arg(shown.right())
                                   .arg(scroll->viewport()->width()));
        }
    }
    if (scroll) scroll->ensureWidgetVisible(form->operationBox());
    started::settle(200);
    screentest::shot(&window, QStringLiteral("transform_parameters") + started::dpiSuffix());
    quit(window);
}

// A click on the Data page's console, on its prompt line and above it, while
// a column of the Variables table is selected: the keys typed then go to the
// console, never to the table (a space there unchecks the column).
void consoleFocus(MainWindow& window, const QString& phase) {
    started::typeCommand(
        window, QStringLiteral("kf = asdf(31 ~ 4 | 45 ~ 5 | 27 ~ 6, \"age\" $| \"size\");"));
    OrvikSymbolWindow* symbol = started::openSymbol(window, QStringLiteral("kf"));
    screentest::expect(symbol, QStringLiteral("kf opens in the Data mode"));
    if (!symbol || !started::openManagePanel(window, symbol)) {
        quit(window);
        return;
    }
    SymbolFilterView* variables = symbol->filterEngine()->symbolFilter()->filterView();
    OVProgramOutput* console = nullptr;
    for (OVProgramOutput* c : window.findChildren<OVProgramOutput*>())
        if (c->isVisible() && !c->visibleRegion().isEmpty()) console = c;
    screentest::expect(console && variables, QStringLiteral("the console and the Variables table"));
    if (!console || !variables) {
        quit(window);
        return;
    }
    const QString at = QStringLiteral("%1 dpi, %2").arg(started::dpi()).arg(phase);
    if (phase == QLatin1String("converted")) {
        // The age column made a string column through its Type cell and the
        // Convert Type dialog, as a person converts it.
        started::onWindow(
            QRegularExpression(QStringLiteral("^Convert Type$")), [](QWidget* dialog) {
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    if (button->text() == QLatin1String("&Apply Conversion"))
                        screentest::click(dialog, button->mapTo(dialog, button->rect().center()));
            });
        const QRect type =
            variables->visualRect(variables->model()->index(0, SymbolFilterModel::TypeColumn));
        screentest::click(&window, variables->viewport()->mapTo(&window, type.center()));
        started::settle(500);
        screentest::keys(&window, QStringLiteral("Up Return"));
        screentest::expect(started::waitForHandlers(20000),
                           at + QStringLiteral(": the Convert Type dialog was answered"));
        started::waitFor(
            [] { return CommandAction::instance()->state() == CommandAction::ModeIdle; });
        started::settle(800);
        const int type0 = symbol->model()->columnType(0);
        screentest::expect(
            type0 == StringColumn,
            at + QStringLiteral(": age is of type %1 after the conversion").arg(type0));
    }
    const auto checked = [&] {
        const QModelIndex cell = variables->model()->index(1, SymbolFilterModel::EnabledColumn);
        return variables->model()->data(cell, Qt::CheckStateRole).toInt() == Qt::Checked;
    };
    const auto selectRow = [&] {
        const QModelIndex cell = variables->model()->index(1, SymbolFilterModel::NameColumn);
        const QRect r = variables->visualRect(cell);
        screentest::click(&window, variables->viewport()->mapTo(&window, r.center()));
        started::settle(300);
    };
    const auto focusName = [] {
        QWidget* w = QApplication::focusWidget();
        return w ? QStringLiteral("%1 %2").arg(w->metaObject()->className(), w->objectName())
                 : QStringLiteral("none");
    };
    // Where the last line's text lies in the console, and its margin.
    const auto promptPoint = [&](int dx, int lines) {
        const int line = console->lines() - 1;
        const long position =
            console->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, (unsigned long)line);
        const int x =
            int(console->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position));
        const int y =
            int(console->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position));
        const int height = int(console->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
        return console->viewport()->mapTo(&window, QPoint(x + dx, y + height / 2 + lines * height));
    };
    // The prompt's marker left of the text, the line's start and the blank
    // right of it, the blank below it (where the viewport has room), and a
    // line of the output above.
    const struct {
        const char* name;
        int dx;
        int lines;
    } places[] = {{"the prompt's marker", -6, 0},
                  {"the prompt line's start", 2, 0},
                  {"right of the prompt line", 200, 0},
                  {"below the prompt line", 2, 1},
                  {"the output above", 0, 0}};
    for (const auto& place : places) {
        selectRow();
        screentest::expect(
            QApplication::focusWidget() == variables,
            at + QStringLiteral(": the Variables table has the focus (%1)").arg(focusName()));
        QPoint point = promptPoint(place.dx, place.lines);
        if (place.lines > 0 &&
            !console->viewport()->rect().contains(console->viewport()->mapFrom(&window, point)))
            continue;
        if (QLatin1String(place.name) == QLatin1String("the output above"))
            point = console->viewport()->mapTo(&window, QPoint(console->viewport()->width() / 2,
                                                               console->viewport()->height() / 4));
        screentest::click(&window, point);
        started::settle(300);
        const QString focus = focusName();
        screentest::keys(&window, QStringLiteral("space"));
        started::settle(300);
        fprintf(stderr, "%s: a click on %s at %d,%d gives the focus to %s; checked %d\n",
                qPrintable(at), place.name, point.x(), point.y(), qPrintable(focus), checked());
        screentest::expect(checked(), at + QStringLiteral(": after a click on %1 (focus %2), a "
                                                          "space unchecked the column")
                                               .arg(QLatin1String(place.name), focus));
        if (!checked()) {
            // Checked again for the next place.
            selectRow();
            screentest::keys(&window, QStringLiteral("space"));
            started::settle(300);
        }
        screentest::keys(&window, QStringLiteral("BackSpace"));
    }
    screentest::shot(&window, QStringLiteral("console_focus_") + phase + started::dpiSuffix());
    quit(window);
}

} // namespace scenarios
