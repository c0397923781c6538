// Every dialog and pane of the IDE at the default window size, on a screen
// of ORVIK_SCREEN_DPI dots per inch: each is opened as a person opens it
// (menus, keys, clicks) and checked by its widgets' geometry: no field cut
// by what holds it, squeezed below the size its text needs, or laid over
// another (started::layoutProblems), and a dialog's title whole in its
// title bar. The Preferences dialog shows each of its pages in turn; the
// data window its Variables, Filter and Transform tabs. A picture of each
// goes to build/screens.
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

#include <cmath>

#include "common/idehelpers.h"
#include "common/screenfit.h"
#include "data/orviktablemodel.h"
#include "data/symboltreewidget.h"
#include "editorpage/editorwindow.h"
#include "import/abstractfileimportdialog.h"
#include "preferences/orvikpreferences.h"
#include "scenarios.h"
#include "screentest.h"
#include "shell/mainwindow.h"
#include "started.h"
#include "symbolwindow/matrixeditor.h"
#include "symbolwindow/orviksymbolwindow.h"

namespace scenarios {

namespace {

QRegularExpression exactly(const QString& title) {
    return QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(title) +
                              QStringLiteral("$"));
}

QString pictureName(const QString& what) {
    QString name = what.toLower();
    name.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("_"));
    return QStringLiteral("dialogs_") + name + started::dpiSuffix();
}

// The widget's fields as a person sees them; the picture is of its window.
void expectFits(QWidget* root, const QString& what) {
    started::settle(200);
    const QStringList problems = started::layoutProblems(root);
    for (const QString& problem : problems)
        screentest::expect(
            false, QStringLiteral("%1 at %2 dpi: %3").arg(what).arg(started::dpi()).arg(problem));
    // The title bar shows the whole title beside the window manager's icon
    // and buttons.
    if (root->isWindow())
        screentest::expect(root->width() >= ScreenFit::titleWidth(root),
                           QStringLiteral("%1 at %2 dpi: the window is %3 pixels wide, its title "
                                          "\"%4\" needs %5")
                               .arg(what)
                               .arg(started::dpi())
                               .arg(root->width())
                               .arg(root->windowTitle())
                               .arg(ScreenFit::titleWidth(root)));
    screentest::shot(root->window(), pictureName(what));
}

// The visible tool button of the action with this text.
QToolButton* toolButtonFor(QWidget* window, const QString& text) {
    for (QToolButton* button : window->findChildren<QToolButton*>())
        if (button->isVisible() && button->defaultAction() &&
            QString(button->defaultAction()->text()).remove(QLatin1Char('&')) == text)
            return button;
    return nullptr;
}

void clickCentre(QWidget* window, QWidget* widget) {
    screentest::click(window, widget->mapTo(window, widget->rect().center()));
}

// Tools > Preferences: every page of the list, picked with a click.
void preferences(MainWindow& window) {
    started::onWindow(exactly(QStringLiteral("Preferences")), [](QWidget* dialog) {
        auto* prefs = qobject_cast<OrvikPreferences*>(dialog);
        screentest::expect(prefs, QStringLiteral("the Preferences window is the dialog"));
        if (prefs) {
            QListWidget* pages = prefs->pageList();
            for (int row = 0; row < pages->count(); ++row) {
                QListWidgetItem* item = pages->item(row);
                pages->scrollToItem(item);
                screentest::click(
                    dialog, pages->viewport()->mapTo(dialog, pages->visualItemRect(item).center()));
                started::waitFor([&] { return pages->currentRow() == row; }, 3000);
                expectFits(dialog, QStringLiteral("Preferences ") + item->text());
            }
        }
        started::closeWithEscape(dialog);
    });
    screentest::expect(
        started::pickMenuEntry(&window, QStringLiteral("t"), QStringLiteral("Preferences")),
        QStringLiteral("Tools > Preferences"));
    started::waitForHandlers();
}

// The package dialogs of the Tools menu.
void packages(MainWindow& window) {
    started::onWindow(exactly(QStringLiteral("ORVIK Application Installation")),
                      [](QWidget* wizard) {
                          expectFits(wizard, QStringLiteral("Install Application"));
                          started::closeWithEscape(wizard);
                      });
    screentest::expect(
        started::pickMenuEntry(&window, QStringLiteral("t"), QStringLiteral("Install Application")),
        QStringLiteral("Tools > Install Application"));
    started::waitForHandlers();
    // With a fresh home, where conda is not installed, the installed
    // packages' dialog offers to install it first; declined, the list stays.
    // Both open at their sizes for text of 96 dots per inch (640 x 480 and
    // 700 x 600) grown with the screen's text.
    const auto expectGrown = [](QWidget* dialog, QSize at96) {
        const double scale = std::max(1.0, std::floor(started::dpi() / 96.0 * 4.0 + 0.01) / 4.0);
        screentest::expect(dialog->width() >= int(at96.width() * scale) - 2 &&
                               dialog->height() >= int(at96.height() * scale) - 2,
                           QStringLiteral("%1 at %2 dpi is %3 x %4 pixels, not grown with the text")
                               .arg(dialog->windowTitle())
                               .arg(started::dpi())
                               .arg(dialog->width())
                               .arg(dialog->height()));
    };
    started::onWindow(exactly(QStringLiteral("Install Package Manager")),
                      [expectGrown](QWidget* dialog) {
                          expectFits(dialog, dialog->windowTitle());
                          expectGrown(dialog, QSize(640, 480));
                          started::closeWithEscape(dialog);
                      });
    started::onWindow(exactly(QStringLiteral("Installed Packages")),
                      [expectGrown](QWidget* dialog) {
                          expectFits(dialog, dialog->windowTitle());
                          expectGrown(dialog, QSize(700, 600));
                          started::closeWithEscape(dialog);
                      });
    screentest::expect(
        started::pickMenuEntry(&window, QStringLiteral("t"), QStringLiteral("Package Manager")),
        QStringLiteral("Tools > Package Manager"));
    started::waitForHandlers();
}

// The editor's New Bookmark dialog, from the Bookmarks dock's menu.
void newBookmark(MainWindow& window) {
    started::switchMode(window, 2);
    const QString file = QDir::currentPath() + QStringLiteral("/marks.ov");
    screentest::writeFile(file, "a = 1;\nb = 2;\nprint a + b;\n");
    auto* editor = findRegisteredObject<EditorWindow>();
    editor->open(file);
    started::waitFor([&] { return editor->findSourceDocument(file) != nullptr; });
    started::settle();
    QAction* add = nullptr;
    for (QAction* action : editor->findChildren<QAction*>(QStringLiteral("addBookmarkAction")))
        add = action;
    screentest::expect(add, QStringLiteral("the editor has its Add Bookmark command"));
    if (!add) return;
    started::onWindow(exactly(QStringLiteral("New Bookmark")), [](QWidget* dialog) {
        expectFits(dialog, QStringLiteral("New Bookmark"));
        started::closeWithEscape(dialog);
    });
    // The command opens the dialog and waits in its event loop.
    QTimer::singleShot(0, add, &QAction::trigger);
    started::waitForHandlers();
}

// File > Save As of the editor's file: the file dialog's fields and the
// columns of its list of the folder, each whole.
void saveAs(MainWindow& window) {
    started::switchMode(window, 2);
    started::onWindow(exactly(QStringLiteral("Save As")), [](QWidget* dialog) {
        started::settle(200);
        // The folder's box shortens a long path in its middle by design.
        for (const QString& problem : started::layoutProblems(dialog))
            if (!problem.contains(QLatin1String("lookInCombo is squeezed")))
                screentest::expect(
                    false,
                    QStringLiteral("Save As at %1 dpi: %2").arg(started::dpi()).arg(problem));
        screentest::shot(dialog, pictureName(QStringLiteral("Save As")));
        for (QTreeView* list : dialog->findChildren<QTreeView*>()) {
            if (!list->isVisible()) continue;
            QHeaderView* header = list->header();
            for (int c = 0; c < header->count(); ++c) {
                if (header->isSectionHidden(c)) continue;
                const int right = header->sectionViewportPosition(c) + header->sectionSize(c);
                screentest::expect(
                    right <= list->viewport()->width(),
                    QStringLiteral("Save As at %1 dpi: the column \"%2\" ends at %3 of "
                                   "the list's %4 pixels")
                        .arg(started::dpi())
                        .arg(header->model()->headerData(c, Qt::Horizontal).toString())
                        .arg(right)
                        .arg(list->viewport()->width()));
            }
        }
        started::closeWithEscape(dialog);
    });
    screentest::expect(
        started::pickMenuEntry(&window, QStringLiteral("f"), QStringLiteral("Save As...")),
        QStringLiteral("File > Save As"));
    started::waitForHandlers();
}

// Import Data of the Data mode: the file typed into the file dialog, then
// the import dialog of that file.
void importDialog(MainWindow& window) {
    const QString csv = QDir::currentPath() + QStringLiteral("/data.csv");
    screentest::writeFile(csv, "name,weight,height\nada,61.5,172\nbob,80,181\n");
    started::switchMode(window, 3);
    started::onWindow(exactly(QStringLiteral("Import Data")), [csv](QWidget* chooser) {
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                           QString::number(chooser->winId())});
        QProcess::execute(
            QStringLiteral("xdotool"),
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), csv});
        screentest::keys(chooser, QStringLiteral("Return"));
    });
    started::onWindow(
        exactly(QStringLiteral("Import Data [%1]").arg(csv)),
        [](QWidget* dialog) {
            expectFits(dialog, QStringLiteral("Import Data"));
            started::closeWithEscape(dialog);
        },
        &started::importPreviewRead);
    screentest::expect(
        started::pickMenuEntry(&window, QStringLiteral("f"), QStringLiteral("Import Data")),
        QStringLiteral("File > Import Data"));
    started::waitForHandlers();
}

// A dataframe made in the console, opened from the Symbols tree, its
// Manage panel's three tabs.
void dataframeTabs(MainWindow& window) {
    started::typeCommand(
        window, QStringLiteral(
                    "pdf = asdf(12 | -3 | 25 | 40, \"price\") ~ asdf(1 | 2 | 1 | 3, \"count\");"));
    OrvikSymbolWindow* symbol = started::openSymbol(window, QStringLiteral("pdf"));
    if (!symbol) return;
    QWidget* panel = symbol->managePanel();
    if (!started::openManagePanel(window, symbol)) return;
    auto* tabs = panel->findChild<QTabWidget*>();
    if (!tabs) return;
    for (int i = 0; i < tabs->count(); ++i) {
        QTabBar* bar = tabs->tabBar();
        screentest::click(&window, bar->mapTo(&window, bar->tabRect(i).center()));
        started::waitFor([&] { return tabs->currentIndex() == i; }, 3000);
        started::settle();
        expectFits(panel, QString(tabs->tabText(i)).remove(QLatin1Char('&')));
    }
}

// The Graphics mode's Graph Settings dock, from its tool button.
void graphSettings(MainWindow& window) {
    started::switchMode(window, 5);
    auto* dock = window.findChild<QDockWidget*>(QStringLiteral("graphSettings"));
    if (dock && !dock->isVisible()) {
        QToolButton* button = toolButtonFor(&window, QStringLiteral("Graph Settings"));
        screentest::expect(button, QStringLiteral("the Graphics mode has a Graph Settings button"));
        if (button) clickCentre(&window, button);
    }
    screentest::expect(dock && started::waitFor([&] { return dock->isVisible(); }),
                       QStringLiteral("the Graph Settings dock shows"));
    if (dock && dock->isVisible()) expectFits(dock, QStringLiteral("Graph Settings"));
}

} // namespace

// File > Import Data of the Data mode as a person goes through it: the file
// typed into the file dialog, the import dialog's Import button clicked.
// The new dataframe shows in the Symbols tree and opens in a tab of the page.
void importOpen(MainWindow& window) {
    started::waitFor([] {
        auto* editor = findRegisteredObject<EditorWindow>();
        return editor && editor->sessionRestored();
    });
    started::settle(500);
    const QString csv = QDir::currentPath() + QStringLiteral("/heights.csv");
    screentest::writeFile(csv, "name,weight,height\nada,61.5,172\nbob,80,181\ncy,70,175\n");
    started::switchMode(window, 3);
    auto* data = window.findChild<MatrixEditor*>();
    screentest::expect(data && data->symbolWindows().isEmpty(),
                       QStringLiteral("the Data page starts without a symbol open"));
    started::onWindow(exactly(QStringLiteral("Import Data")), [csv](QWidget* chooser) {
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                           QString::number(chooser->winId())});
        QProcess::execute(
            QStringLiteral("xdotool"),
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), csv});
        screentest::keys(chooser, QStringLiteral("Return"));
    });
    QString symbol;
    started::onWindow(
        exactly(QStringLiteral("Import Data [%1]").arg(csv)),
        [&symbol](QWidget* dialog) {
            symbol = qobject_cast<AbstractFileImportDialog*>(dialog)->importedSymbolName();
            QPushButton* import = nullptr;
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QLatin1String("&Import")) import = button;
            screentest::expect(import, QStringLiteral("the import dialog has an Import button"));
            if (import) clickCentre(dialog, import);
        },
        &started::importPreviewRead);
    screentest::expect(
        started::pickMenuEntry(&window, QStringLiteral("f"), QStringLiteral("Import Data")),
        QStringLiteral("File > Import Data"));
    started::waitForHandlers();
    screentest::expect(symbol == QLatin1String("heights"),
                       QStringLiteral("the import makes \"%1\"").arg(symbol));
    OrvikSymbolWindow* opened = nullptr;
    started::waitFor(
        [&] {
            for (OrvikSymbolWindow* win : data->symbolWindows())
                if (win->isVisible() && win->model()->symbolName() == symbol) opened = win;
            return opened != nullptr;
        },
        20000);
    started::settle(500);
    screentest::shot(&window, QStringLiteral("import_open") + started::dpiSuffix());
    screentest::expect(opened,
                       QStringLiteral("the imported %1 opens in the Data page").arg(symbol));
    screentest::expect(
        !data->symbolTree()->findItems(symbol, Qt::MatchExactly | Qt::MatchRecursive).isEmpty(),
        QStringLiteral("%1 shows in the Symbols tree").arg(symbol));
    if (opened) {
        screentest::expect(opened->model()->rowCount() == 3 && opened->model()->columnCount() == 3,
                           QStringLiteral("the opened table is %1x%2")
                               .arg(opened->model()->rowCount())
                               .arg(opened->model()->columnCount()));
        const QString header = opened->model()->headerData(1, Qt::Horizontal).toString();
        screentest::expect(header == QLatin1String("weight"),
                           QStringLiteral("the second column is \"%1\"").arg(header));
    }
    quit(window);
}

void dialogs(MainWindow& window) {
    started::waitFor([] {
        auto* editor = findRegisteredObject<EditorWindow>();
        return editor && editor->sessionRestored();
    });
    started::settle(500);
    preferences(window);
    packages(window);
    newBookmark(window);
    saveAs(window);
    importDialog(window);
    dataframeTabs(window);
    graphSettings(window);
    quit(window);
}

} // namespace scenarios
