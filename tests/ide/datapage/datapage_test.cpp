// The data page over the engine's main workspace through the real bridge:
// how a name finds its window (blanks, tab titles, the "*" marker, floating
// windows, member and element paths, names without a value), double clicks
// in the Symbols tree, floating sizes and flags, the refresh after a
// command, silenced models while the engine is busy, and deletion, which is
// refused while the engine is not idle.
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include <sys/stat.h>
#include <unistd.h>

#include "../symbolwindow/symwin_fixture.h"
#include "common/idehelpers.h"
#include "symbolwindow/datamode.h"
#include "symbolwindow/matrixeditor.h"
#include "symbolwindow/orviksymbolwindow.h"
#include "data/orviktablemodel.h"
#include "data/orviktableview.h"
#include "data/symboltreewidget.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovtabwidget.h"
#include "framework/modemanager.h"
#include "qttest.h"
#include "standin/standinwindow.h"

namespace {

const char* const fixtureCode = "x = { 1 2 3 };"
                                "m = { 1 2, 3 4 };"
                                "v3 = { 1, 2, 3 };"
                                "big = ones(100, 10);"
                                "d = 5;"
                                "struct leaf { scalar v; matrix w; };"
                                "struct leaf s;"
                                "s.v = 7; s.w = { 1 2 };"
                                "proc (1) = twice(a); retp(2 * a); endp;";

// Records every modal widget that shows up while it lives and closes it:
// message boxes with their title and text, anything else by its class.
struct ModalWatch {
    QTimer timer;
    QStringList seen;
    ModalWatch() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                seen << box->windowTitle() + "|" + box->text();
            else
                seen << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        });
        timer.start(20);
    }
};

QTreeWidgetItem* treeItem(MatrixEditor& page, const QString& name) {
    return page.symbolTree()->findItemByName(name);
}

QStringList menuTexts(MatrixEditor& page) {
    emit page.symbolTreeMenu()->aboutToShow();
    QStringList texts;
    for (QAction* a : page.symbolTreeMenu()->actions())
        if (!a->isSeparator()) texts << a->text();
    return texts;
}

} // namespace

class DataPageTest : public QObject {
    Q_OBJECT

    QString dir;
    std::unique_ptr<MainWindow> window;
    MatrixEditor* page = nullptr;

    QList<OrvikSymbolWindow*> tabbed() const {
        QList<OrvikSymbolWindow*> out = page->symbolWindows();
        for (OrvikSymbolWindow* w : page->floatingSymbolWindows()) out.removeAll(w);
        return out;
    }
    QStringList tabTitles() const {
        QStringList out;
        for (OVTabWidget* g : page->tabGroups())
            for (int i = 0; i < g->count(); ++i) out << g->tabText(i);
        return out;
    }

  private slots:
    // The stand-in main window with the data page and its mode, over an
    // engine with the standard library.
    void initTestCase() {
        dir = orvik_qttest::scratchPath(QStringLiteral("page.%1")).arg(getpid());
        QDir(dir).removeRecursively();
        QDir().mkpath(dir + "/home");
        QDir().mkpath(dir + "/cfg");
        symwin::writeFile(dir + "/home/liborvik.so", "not a library\n");
        chmod(QFile::encodeName(dir + "/home/liborvik.so").constData(), 0755);
        symwin::writeFile(
            dir + "/cfg/orvik.cfg",
            QStringLiteral("src_path = %1\ntmp_path = %1\nerr_path = %1\nuser_lib = off\n"
                           "lib_path = %2\nautoload = on\nautodelete = off\n")
                .arg(dir, QCoreApplication::applicationDirPath() + "/lib")
                .toUtf8());
        qputenv("ORVIK26_CFG", QFile::encodeName(dir + "/cfg"));
        qputenv("ORVIKHOME26", QFile::encodeName(dir + "/home"));
        qputenv("TMPDIR", QFile::encodeName(dir));
        MainWindow::addPageMaker([](MainWindow* w, Core::ModeManager* modes) {
            w->insertPage(Core::Id("Data"), new MatrixEditor(w));
            modes->addMode(new DataMode(modes));
        });
        window = std::make_unique<MainWindow>(QStringList{"orvik"});
        window->initializeIde();
        window->resize(1000, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        page = findRegisteredObject<MatrixEditor>();
        QVERIFY(page);
        QVERIFY(symwin::idle());
        QVERIFY(symwin::run(QString::fromLatin1(fixtureCode)));
        Core::ModeManager::activateMode(Core::Id("Data"));
    }

    void cleanupTestCase() {
        CommandAction::instance()->shutdown();
        window.reset();
        QDir(dir).removeRecursively();
    }

    void cleanup() {
        CommandAction::instance()->setState(CommandAction::ModeIdle);
        for (OrvikSymbolWindow* w : page->symbolWindows()) {
            w->setWindowModified(false);
            emit w->symbolModified(false);
        }
        page->closeAllWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(page->symbolWindows().isEmpty());
    }

    // The page's identity, its placeholder and its mode.
    void pageAndMode() {
        QCOMPARE(page->pageId(), Core::Id("Data"));
        QCOMPARE(page->pageActionIds(), (QVector<int>{48, 47}));
        auto* label = qobject_cast<QLabel*>(page->innerWindow()->centralWidget());
        QVERIFY(label);
        QCOMPARE(label->text(),
                 QStringLiteral(
                     "<html><body style=\"color:#909090; font-size:14px\"><div "
                     "align='center'><div style=\"font-size:20px\">Open a "
                     "symbol</div><table><tr><td><hr/><div style=\"margin-top: 5px\">&bull; "
                     "Select item from Symbols widget</div><div style=\"margin-top: "
                     "5px\">&bull; (Ctrl+E) in an editor to open a floating symbol</div><br/><div "
                     "style=\"margin-top: 5px\">Can't find 'Symbols' widget? Select from View "
                     "menu</div></td></tr></table></div></body></html>"));
        QVERIFY(page->findChild<QDockWidget*>(QStringLiteral("symbolDock")));

        DataMode mode;
        QCOMPARE(mode.objectName(), QStringLiteral("DataMode"));
        QCOMPARE(mode.displayName(), QStringLiteral("Data"));
        QCOMPARE(mode.priority(), 85);
        QCOMPARE(mode.id(), Core::Id("Data"));
        QCOMPARE(mode.context(), Core::Context(Core::Id("Core.DataMode")));
        QCOMPARE(mode.widget(), static_cast<QWidget*>(page));
        QVERIFY(Core::ModeManager::modeForId(Core::Id("Data")));
    }

    // Blanks go, tab titles compare without case, the "*" marker makes a
    // title a different one, floating windows match the exact name.
    void tabAndFloatingLookup() {
        page->openSymbol(QStringLiteral(" x "), false);
        QCOMPARE(tabTitles(), QStringList{"x"});
        QVERIFY(page->innerWindow()->centralWidget() != nullptr);
        page->openSymbol(QStringLiteral("m"), false);
        QCOMPARE(tabTitles(), (QStringList{"x", "m"}));
        page->openSymbol(QStringLiteral("X"), false);
        QCOMPARE(tabTitles(), (QStringList{"x", "m"}));
        QCOMPARE(page->tabGroups().first()->currentIndex(), 0);

        // A modified tab no longer answers to its bare name.
        emit tabbed().first()->symbolModified(true);
        QCOMPARE(tabTitles(), (QStringList{"x*", "m"}));
        page->openSymbol(QStringLiteral("x"), false);
        // The new tab goes beside the current one.
        QCOMPARE(tabTitles(), (QStringList{"x*", "x", "m"}));

        page->openSymbol(QStringLiteral("d"));
        QCOMPARE(page->floatingSymbolWindows().size(), 1);
        page->openSymbol(QStringLiteral("d"));
        QCOMPARE(page->floatingSymbolWindows().size(), 1);
        // Another case finds no floating window: the engine's names ignore
        // case, so a second window of the symbol opens.
        page->openSymbol(QStringLiteral("D"));
        QCOMPARE(page->floatingSymbolWindows().size(), 2);

        // The floating form of a tabbed name floats that tab.
        OrvikSymbolWindow* mWindow = tabbed().at(2);
        page->openSymbol(QStringLiteral("m"));
        QVERIFY(page->floatingSymbolWindows().contains(mWindow));
        QCOMPARE(tabTitles(), (QStringList{"x*", "x"}));
    }

    void memberAndElementPaths() {
        page->openSymbol(QStringLiteral("s.w"), false);
        QCOMPARE(tabbed().size(), 1);
        OrvikSymbolWindow* win = tabbed().first();
        QVERIFY(win->isStruct());
        QCOMPARE(win->model()->symbolView()->name, QStringLiteral("s.w"));
        QCOMPARE(win->model()->columnCount(), 2);

        page->openSymbol(QStringLiteral("m[1,2]"));
        QCOMPARE(page->floatingSymbolWindows().size(), 1);
        OrvikSymbolWindow* element = page->floatingSymbolWindows().first();
        QVERIFY(!element->isStruct());
        QCOMPARE(element->model()->rowCount(), 2);
        QCOMPARE(element->model()->columnCount(), 2);

        // The tab on s.w (not the structure's first member, s.v) still shows
        // s.w, with its title, after two commands and a deletion.
        QVERIFY(symwin::run(QStringLiteral("x = x;")));
        QVERIFY(symwin::run(QStringLiteral("gone2 = 1;")));
        page->symbolTree()->setCurrentItem(treeItem(*page, QStringLiteral("gone2")));
        QVERIFY(QMetaObject::invokeMethod(page, "deleteSymbol"));
        QCOMPARE(win->model()->symbolView()->name, QStringLiteral("s.w"));
        QCOMPARE(win->model()->columnCount(), 2);
        QCOMPARE(tabTitles(), QStringList{"s.w"});
    }

    void namesWithoutValue() {
        ModalWatch watch;
        page->openSymbol(QStringLiteral("nosuch"), false);
        page->openSymbol(QStringLiteral("twice"));
        QCOMPARE(watch.seen, (QStringList{"ORVIK 26.1|Could not open symbol nosuch",
                                          "ORVIK 26.1|Could not open symbol twice"}));
        QVERIFY(page->symbolWindows().isEmpty());
    }

    void doubleClicks() {
        SymbolTreeWidget* tree = page->symbolTree();
        tree->expandAll();
        const auto doubleClick = [&](const QString& name) {
            QTreeWidgetItem* item = treeItem(*page, name);
            QVERIFY2(item, qPrintable(name));
            // A double click also folds a row: every row is unfolded first.
            tree->expandAll();
            tree->scrollToItem(item);
            const QPoint at = tree->visualItemRect(item).center();
            // A press first: the view opens only the row it was pressed on.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        };
        QVERIFY(tree->isVisible());
        doubleClick(QStringLiteral("s"));
        QVERIFY(page->symbolWindows().isEmpty());
        doubleClick(QStringLiteral("s.v"));
        QCOMPARE(tabbed().size(), 1);
        doubleClick(QStringLiteral("x"));
        QCOMPARE(tabbed().size(), 2);
        QCOMPARE(tabTitles().last(), QStringLiteral("x"));
        QVERIFY(page->floatingSymbolWindows().isEmpty());
    }

    // 3 x 1: two default sections wide, 3 + 5 rows high; 100 x 10: six
    // widths of column 0, 15 rows; a structure 700 x 400.
    void floatingSizesAndFlags() {
        page->openSymbol(QStringLiteral("v3"));
        page->openSymbol(QStringLiteral("big"));
        page->openSymbol(QStringLiteral("s"));
        const QList<OrvikSymbolWindow*> wins = page->floatingSymbolWindows();
        QCOMPARE(wins.size(), 3);
        OrvikTableView* narrow = wins[0]->tableView();
        QCOMPARE(wins[0]->size(),
                 QSize(qMax(2 * narrow->horizontalHeader()->defaultSectionSize(), 480),
                       qMax(8 * narrow->rowHeight(0), 300)));
        OrvikTableView* wide = wins[1]->tableView();
        QCOMPARE(wins[1]->size(),
                 QSize(qMax(6 * wide->columnWidth(0), 480), qMax(15 * wide->rowHeight(0), 300)));
        QCOMPARE(wins[2]->size(), QSize(700, 400));
        for (OrvikSymbolWindow* w : wins) {
            QCOMPARE(int(w->windowFlags()), 0x0A00F00B);
            QVERIFY(w->isVisible());
        }
        QVERIFY(wins[2]->navigateDock()->isVisibleTo(wins[2]));
        QVERIFY(!wins[0]->navigateDock()->isVisibleTo(wins[0]));
    }

    // The window's own toggle moves it between a tab and a tool window.
    void floatingToggle() {
        page->openSymbol(QStringLiteral("x"), false);
        OrvikSymbolWindow* win = tabbed().first();
        QVERIFY(QMetaObject::invokeMethod(win, "toggleFloating"));
        QCOMPARE(page->floatingSymbolWindows(), QList<OrvikSymbolWindow*>{win});
        QVERIFY(tabTitles().isEmpty());
        QVERIFY(win->isWindow());
        QVERIFY(qobject_cast<QLabel*>(page->innerWindow()->centralWidget()));

        emit win->symbolModified(true);
        QVERIFY(QMetaObject::invokeMethod(win, "toggleFloating"));
        QVERIFY(page->floatingSymbolWindows().isEmpty());
        QVERIFY(!win->isWindow());
        QCOMPARE(int(win->windowFlags() & Qt::Tool), 0);
        // The title comes back from the model, the marker from the window.
        win->setWindowModified(true);
        QVERIFY(QMetaObject::invokeMethod(win, "toggleFloating"));
        QVERIFY(QMetaObject::invokeMethod(win, "toggleFloating"));
        QCOMPARE(tabTitles(), QStringList{"x*"});

        // A closed floating window leaves the list.
        QVERIFY(QMetaObject::invokeMethod(win, "toggleFloating"));
        QPointer<OrvikSymbolWindow> guard(win);
        win->close();
        QVERIFY(page->floatingSymbolWindows().isEmpty());
        QTRY_VERIFY(!guard);
    }

    // "&Edit Symbol" asks for the name, completing any part of it without
    // case; an empty answer opens nothing.
    void askForName() {
        QStringList seen;
        const auto answer = [&](const QString& text) {
            QTimer::singleShot(50, [&, text] {
                auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
                if (!dialog) return;
                seen << dialog->windowTitle() + "|" + dialog->labelText();
                auto* line = dialog->findChild<QLineEdit*>();
                QCompleter* completer = line ? line->completer() : nullptr;
                if (completer) {
                    completer->setCompletionPrefix(QStringLiteral("EIG"));
                    QStringList found;
                    for (int i = 0; completer->setCurrentRow(i); ++i)
                        found << completer->currentCompletion();
                    seen << found.join(',');
                }
                dialog->setTextValue(text);
                dialog->accept();
            });
        };
        QVERIFY(symwin::run(QStringLiteral("weight = 1; height = 2;")));
        page->populateSymbolTree();
        answer(QString());
        page->openSymbol();
        QVERIFY(page->symbolWindows().isEmpty());
        answer(QStringLiteral("x"));
        QVERIFY(QMetaObject::invokeMethod(page, "openSymbol"));
        QCOMPARE(page->floatingSymbolWindows().size(), 1);
        QCOMPARE(page->floatingSymbolWindows().first()->model()->symbolName(), QStringLiteral("x"));
        QCOMPARE(seen, (QStringList{"Open Symbol|Symbol Name:", "height,weight",
                                    "Open Symbol|Symbol Name:", "height,weight"}));
    }

    // Floating windows follow the focus into a detached page window.
    void floatingFollowsFocus() {
        page->openSymbol(QStringLiteral("x"));
        OrvikSymbolWindow* win = page->floatingSymbolWindows().first();
        QCOMPARE(win->parentWidget(), static_cast<QWidget*>(window.get()));
        OPMainWindow detached;
        auto* line = new QLineEdit;
        detached.setCentralWidget(line);
        detached.show();
        QVERIFY(QTest::qWaitForWindowExposed(&detached));
        QApplication::setActiveWindow(&detached);
        line->setFocus();
        QTRY_COMPARE(win->parentWidget(), static_cast<QWidget*>(&detached));
        QCOMPARE(int(win->windowFlags()), 0x0A00F00B);
        QVERIFY(win->isVisible());
        // A plain top-level window takes no floating window.
        QWidget other;
        auto* otherLine = new QLineEdit(&other);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QApplication::setActiveWindow(&other);
        otherLine->setFocus();
        QTest::qWait(0);
        QCOMPARE(win->parentWidget(), static_cast<QWidget*>(&detached));
        QApplication::setActiveWindow(window.get());
        page->symbolTree()->setFocus();
        QTRY_COMPARE(win->parentWidget(), static_cast<QWidget*>(window.get()));
    }

    // After a command the bridge refreshes the tree and every window.
    void refreshAfterCommand() {
        page->openSymbol(QStringLiteral("x"), false);
        page->openSymbol(QStringLiteral("m"));
        QVERIFY(symwin::run(QStringLiteral("x = { 1 2 3 4 5 }; m = 9; fresh = 1;")));
        QCOMPARE(tabbed().first()->model()->columnCount(), 5);
        QCOMPARE(page->floatingSymbolWindows().first()->model()->rowCount(), 1);
        QCOMPARE(page->floatingSymbolWindows().first()->model()->columnCount(), 1);
        QVERIFY(treeItem(*page, QStringLiteral("fresh")));
        QVERIFY(page->property("symbolNames").toStringList() == page->symbolNames());
        QVERIFY(symwin::run(QStringLiteral("x = { 1 2 3 }; m = { 1 2, 3 4 }; clear fresh;")));
    }

    // While the engine is not idle every model is silent; at idle all are
    // live again. The tree selects the row of the window in focus.
    void silencedWhileBusy() {
        page->openSymbol(QStringLiteral("x"), false);
        page->openSymbol(QStringLiteral("m"));
        CommandAction::instance()->setState(CommandAction::ModeRunning);
        for (OrvikSymbolWindow* w : page->symbolWindows()) QVERIFY(w->model()->signalsBlocked());
        CommandAction::instance()->setState(CommandAction::ModeIdle);
        for (OrvikSymbolWindow* w : page->symbolWindows()) QVERIFY(!w->model()->signalsBlocked());

        page->setActiveWidget(page->floatingSymbolWindows().first());
        QCOMPARE(page->symbolTree()->selectedItems(),
                 QList<QTreeWidgetItem*>{treeItem(*page, "m")});
    }

    void importWhileBusy() {
        CommandAction::instance()->setState(CommandAction::ModeRunning);
        ModalWatch watch;
        page->importFile();
        QCOMPARE(watch.seen,
                 QStringList{
                     "ORVIK 26.1|Data import is unavailable during program run or debug session"});
    }

    // The tree's menu deletes a top-level symbol from the workspace; while
    // the engine is busy it offers no "&Delete" and the slot does nothing.
    void deleteSymbol() {
        QVERIFY(symwin::run(QStringLiteral("gone = 3; kept = 4;")));
        SymbolTreeWidget* tree = page->symbolTree();

        tree->setCurrentItem(treeItem(*page, QStringLiteral("kept")));
        CommandAction::instance()->setState(CommandAction::ModeRunning);
        QVERIFY(!menuTexts(*page).contains(QStringLiteral("&Delete")));
        QVERIFY(QMetaObject::invokeMethod(page, "deleteSymbol"));
        CommandAction::instance()->setState(CommandAction::ModeIdle);
        QVERIFY(symwin::view(QStringLiteral("kept"))->type != SymbolView::NoValueType);
        QVERIFY(treeItem(*page, QStringLiteral("kept")));

        // Members have no "&Delete".
        tree->setCurrentItem(treeItem(*page, QStringLiteral("s.v")));
        QCOMPARE(menuTexts(*page), QStringList{"&Edit"});

        tree->setCurrentItem(treeItem(*page, QStringLiteral("gone")));
        QCOMPARE(menuTexts(*page), (QStringList{"&Edit", "&Delete"}));
        QAction* remove = page->symbolTreeMenu()->actions().at(2);
        QCOMPARE(remove->text(), QStringLiteral("&Delete"));
        remove->trigger();
        QCOMPARE(symwin::view(QStringLiteral("gone"))->type, SymbolView::NoValueType);
        QVERIFY(!treeItem(*page, QStringLiteral("gone")));
        QVERIFY(symwin::view(QStringLiteral("kept"))->type != SymbolView::NoValueType);
        QVERIFY(symwin::run(QStringLiteral("clear kept;")));
    }
};

ORVIK_QT_TEST(DataPageTest)

#include "datapage_test.moc"
