// Window support over three real windows: entry ids that follow positions,
// titles without the program's suffix, activation and full screen.
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>

#include "framework/actionmanager/actionmanager.h"
#include "framework/icore.h"
#include "framework/windowsupport.h"
#include "qttest.h"
#include "shell/mainwindow.h"

using Core::Context;
using Core::Id;
using Core::Internal::WindowList;

// Registers windows with the core, plain widgets and in one test the main window itself, and
// checks that the window list's entries and the full-screen action follow their titles,
// visibility, activation and state. A test builds its MainWindow first, so that it outlives the
// windows declared after it, then the Window menu with its list group, and only then registers
// windows. Entries are read back through WindowList's static functions in order of registration.
class WindowSupportTest : public QObject {
    Q_OBJECT

  private slots:
    void entriesFollowPositions() {
        MainWindow main({"orvik"});
        Core::ActionContainer* menu = Core::ActionManager::createMenu("ORVIK.Menu.Window");
        menu->appendGroup("ORVIK.Group.Window.List");
        auto* first = new QWidget;
        auto* second = new QWidget;
        QWidget third;
        // The first two live on the heap because the test deletes them itself; third goes at the
        // end of the scope, before main.
        for (QWidget* w : {first, second, &third})
            Core::ICore::registerWindow(w, Context(Id("Win")));
        QCOMPARE(WindowList::windowActionIds(),
                 QList<Id>({Id("QtCreator.Window.1"), Id("QtCreator.Window.2"),
                            Id("QtCreator.Window.3")}));
        // Titles are taken as they change; the suffix goes only in its own case.
        first->setWindowTitle("First - ORVIK 26.1");
        second->setWindowTitle("  Second   - orvik 26.1 ");
        third.setWindowTitle("Third");
        QStringList texts;
        for (QAction* a : WindowList::windowActions()) texts << a->text();
        // Blanks at the ends are trimmed, while the three inside the second title stay as they
        // are.
        QCOMPARE(texts, QStringList({"First", "Second   - orvik 26.1", "Third"}));
        QCOMPARE(menu->menu()->actions().size(), 3);

        // Removing the first window removes the last entry; the others move up.
        delete first;
        // Ids belong to positions, not windows: the second window now answers to
        // QtCreator.Window.1, and it is number 3 that disappears, from the action manager too.
        QCOMPARE(WindowList::windowActionIds(),
                 QList<Id>({Id("QtCreator.Window.1"), Id("QtCreator.Window.2")}));
        texts.clear();
        for (QAction* a : WindowList::windowActions()) texts << a->text();
        QCOMPARE(texts, QStringList({"Second   - orvik 26.1", "Third"}));
        QCOMPARE(Core::ActionManager::command("QtCreator.Window.3"), nullptr);
        delete second;
    }

    void activationAndVisibility() {
        MainWindow main({"orvik"});
        Core::ActionManager::createMenu("ORVIK.Menu.Window")
            ->appendGroup("ORVIK.Group.Window.List");
        QWidget a, b;
        a.setWindowTitle("A");
        b.setWindowTitle("B");
        Core::ICore::registerWindow(&a, Context(Id("WinA")));
        Core::ICore::registerWindow(&b, Context(Id("WinB")));
        QAction* entryA = WindowList::windowActions().at(0);
        QAction* entryB = WindowList::windowActions().at(1);
        QVERIFY(!entryA->isVisible());
        a.show();
        b.show();
        QVERIFY(entryA->isVisible());
        QApplication::setActiveWindow(&b);
        // Activation may arrive through the event loop, so this polls; once B's entry is checked,
        // A's can be tested at once.
        QTRY_VERIFY(entryB->isChecked());
        QVERIFY(!entryA->isChecked());
        // Choosing an entry raises and activates its window.
        entryA->trigger();
        QTRY_COMPARE(QApplication::activeWindow(), &a);
        QTRY_VERIFY(entryA->isChecked());
        QVERIFY(!entryB->isChecked());
        // Hiding a window keeps its entry in the list: the same action turns visible again with
        // the window.
        b.hide();
        QVERIFY(!entryB->isVisible());
        b.show();
        QVERIFY(entryB->isVisible());
    }

    // The main window's own entry restores it from the minimised state.
    void mainWindowEntryRestores() {
        MainWindow main({"orvik"});
        Core::ActionManager::createMenu("ORVIK.Menu.Window")
            ->appendGroup("ORVIK.Group.Window.List");
        Core::ICore::registerWindow(&main, Context(Id("WinMain")));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Both flags are set so that the entry has to clear the minimised one and keep the other,
        // which the exact comparison below confirms.
        main.setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
        QAction* entry = WindowList::windowActions().at(0);
        QVERIFY(entry->isVisible());
        entry->trigger();
        QCOMPARE(main.windowState(), Qt::WindowStates(Qt::WindowMaximized));
        QTRY_COMPARE(QApplication::activeWindow(), &main);
    }

    void fullScreenTwice() {
        MainWindow main({"orvik"});
        Core::ActionManager::createMenu("ORVIK.Menu.Window")
            ->appendGroup("ORVIK.Group.Window.List");
        QWidget w;
        Core::ICore::registerWindow(&w, Context(Id("WinF")));
        w.show();
        // Registration leaves the support object among the window's children, which is where the
        // test finds it.
        auto* support = w.findChild<Core::Internal::WindowSupport*>();
        QVERIFY(support);
        QAction* action = support->fullScreenAction();
        w.setWindowState(Qt::WindowMaximized);
        support->toggleFullScreen();
        QVERIFY(w.windowState() & Qt::WindowFullScreen);
        // Full screen is added to the maximised flag and does not replace it, so the second toggle
        // lands on maximised and not on the normal state.
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        QVERIFY(action->isChecked());
        support->toggleFullScreen();
        QCOMPARE(w.windowState(), Qt::WindowStates(Qt::WindowMaximized));
        QVERIFY(!action->isChecked());
        // A state change from elsewhere is followed too.
        w.setWindowState(Qt::WindowFullScreen);
        // setWindowState sends its change event before it returns, so no wait is needed.
        QVERIFY(action->isChecked());
        QVERIFY(Core::ActionManager::command("ORVIK.ToggleFullScreen"));
    }
};

ORVIK_QT_TEST(WindowSupportTest)
#include "windowsupport_test.moc"
