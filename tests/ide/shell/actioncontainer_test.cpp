// Menus and menu bars built from containers with real commands: group order,
// separators, the deferred update and the Disable, Hide and Show policies.
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "framework/actionmanager/actioncontainer_p.h"
#include "framework/actionmanager/actionmanager.h"
#include "qttest.h"
#include "shell/mainwindow.h"

using Core::ActionContainer;
using Core::ActionManager;
using Core::Context;
using Core::Id;

namespace {

// A menu container that counts its evaluations.
class CountingMenu : public Core::Internal::MenuActionContainer {
  public:
    using MenuActionContainer::MenuActionContainer;
    // Counts every call, including those where the base finds nothing to change, and passes the
    // base result on untouched, so counting does not alter the behaviour under test.
    bool updateInternal() override {
        ++updates;
        return MenuActionContainer::updateInternal();
    }
    int updates = 0;
};

// Separators appear as "--" and the order is that of the widget's action list, so one comparison
// checks both content and place. Hidden actions are listed too.
QStringList textsOf(const QWidget* widget) {
    QStringList texts;
    for (const QAction* a : widget->actions()) texts << (a->isSeparator() ? "--" : a->text());
    return texts;
}

// The event loop's zero-delay timers run.
void settle() {
    // Queued events go first, since they may start timers. The wait then runs the event loop long
    // enough for zero-delay timers to fire, and the last call handles whatever those timers
    // posted.
    QCoreApplication::sendPostedEvents();
    QTest::qWait(1);
    QCoreApplication::processEvents();
}

} // namespace

// Each slot creates its MainWindow before it uses ActionManager. Actions on the stack are declared
// after the window, so they are destroyed before it.
class ActionContainerTest : public QObject {
    Q_OBJECT

  private slots:
    void groupsDecideThePlace() {
        MainWindow window({"orvik"});
        ActionContainer* menu = ActionManager::createMenu("Test.Menu.File");
        // A second creation under a known id returns the existing container, not a new one.
        QCOMPARE(ActionManager::createMenu("Test.Menu.File"), menu);
        QCOMPARE(ActionManager::actionContainer("Test.Menu.File"), menu);
        QCOMPARE(menu->menu()->objectName(), QString("Test.Menu.File"));
        QAction one("One"), three("Three"), two("Two"), end("End");
        menu->addAction(ActionManager::registerAction(&one, "T.One"), "ORVIK.Group.Default.One");
        menu->addAction(ActionManager::registerAction(&three, "T.Three"),
                        "ORVIK.Group.Default.Three");
        // The invalid group means the second one: between One and Three.
        menu->addAction(ActionManager::registerAction(&two, "T.Two"));
        // Three was added before Two, so this order can only come from the groups, not from the
        // order of the calls.
        QCOMPARE(textsOf(menu->menu()), QStringList({"One", "Two", "Three"}));
        // Within a group, entries keep their order of arrival: End goes behind Three.
        menu->addAction(ActionManager::registerAction(&end, "T.End"), "ORVIK.Group.Default.Three");
        QCOMPARE(textsOf(menu->menu()), QStringList({"One", "Two", "Three", "End"}));

        // A group of its own before Three; unknown anchors change nothing.
        menu->insertGroup("ORVIK.Group.Default.Three", "Test.Group.Mine");
        menu->insertGroup("Test.Group.Unknown", "Test.Group.Lost");
        QAction mine("Mine");
        menu->addAction(ActionManager::registerAction(&mine, "T.Mine"), "Test.Group.Mine");
        QCOMPARE(textsOf(menu->menu()), QStringList({"One", "Two", "Mine", "Three", "End"}));
        // With no anchor to stand before, Test.Group.Lost never came into being. Adding to it, or
        // adding a null command, leaves the five entries as they are.
        QCOMPARE(menu->insertLocation("Test.Group.Lost"), nullptr);
        menu->addAction(ActionManager::command("T.One"), "Test.Group.Lost");
        menu->addAction(nullptr);
        QCOMPARE(textsOf(menu->menu()).size(), 5);

        // A menu bar takes no place in a menu.
        ActionContainer* bar = ActionManager::createMenuBar("Test.MenuBar");
        QCOMPARE(bar->menuBar()->objectName(), QString("Test.MenuBar"));
        menu->addMenu(bar);
        QCOMPARE(textsOf(menu->menu()).size(), 5);
        // The other direction works: the bar shows the menu through the menu's own menuAction.
        bar->addMenu(menu);
        QCOMPARE(bar->menuBar()->actions(), QList<QAction*>({menu->menu()->menuAction()}));
        delete bar->menuBar();
    }

    void separatorsNumberedAcrossContainers() {
        MainWindow window({"orvik"});
        ActionContainer* a = ActionManager::createMenu("Test.A");
        ActionContainer* b = ActionManager::createMenu("Test.B");
        QAction* sep = nullptr;
        Core::Command* first = a->addSeparator(Context(Id("Global Context")), Id(), &sep);
        Core::Command* second = b->addSeparator();
        QCOMPARE(first->id(), Id("Test.A.Separator.1"));
        // The number continues across containers: this is the first separator in Test.B, yet it
        // gets 2 because Test.A took 1.
        QCOMPARE(second->id(), Id("Test.B.Separator.2"));
        QVERIFY(sep && sep->isSeparator());
        // The container, not its QMenu, is the parent and so deletes the separator action.
        QCOMPARE(sep->parent(), a);
        QVERIFY(a->menu()->actions().front()->isSeparator());
    }

    void oneUpdatePerPass() {
        MainWindow window({"orvik"});
        CountingMenu menu("Test.Counting");
        settle();
        // Construction alone asks for one evaluation, even with no entries.
        QCOMPARE(menu.updates, 1);
        QList<QAction*> actions;
        for (int i = 0; i < 10; ++i) {
            // The container is the parent, so the actions live as long as it does. The suffix
            // gives each of the ten commands its own id.
            actions << new QAction(QString("a%1").arg(i), &menu);
            menu.addAction(
                ActionManager::registerAction(actions.back(), Id("T.Count").withSuffix(i)));
        }
        // Still 1 after ten additions: they only request an update, and the event loop has not run
        // since. The next pass covers all ten at once.
        QCOMPARE(menu.updates, 1);
        settle();
        QCOMPARE(menu.updates, 2);
        // Ten commands turning active in one pass: one more evaluation.
        ActionManager::setContext(Context(Id("Global Context")));
        settle();
        QCOMPARE(menu.updates, 3);
    }

    void policies() {
        MainWindow window({"orvik"});
        ActionContainer* top = ActionManager::createMenu("Test.Top");
        ActionContainer* sub = ActionManager::createMenu("Test.Sub");
        QAction inEditor("Only in the editor");
        // The command is active only in Ctx.E. Under the global context alone, the submenu is left
        // with a disabled command and a separator, and a separator does not count as usable.
        sub->addAction(ActionManager::registerAction(&inEditor, "T.Sub", Context(Id("Ctx.E"))));
        sub->addSeparator();
        top->addMenu(sub);
        ActionManager::setContext(Context(Id("Global Context")));
        settle();
        // The policy acts on this action, the one that stands for the submenu in its parent.
        QAction* entry = sub->menu()->menuAction();
        QVERIFY(!entry->isEnabled());
        QVERIFY(entry->isVisible());
        ActionManager::setContext(Context(Id("Ctx.E"), Id("Global Context")));
        settle();
        QVERIFY(entry->isEnabled());

        sub->setOnAllDisabledBehavior(ActionContainer::Hide);
        ActionManager::setContext(Context(Id("Global Context")));
        settle();
        QVERIFY(!entry->isVisible());

        // Actions put into the menu directly count too. The command turning
        // active and back within one pass makes the menu look again.
        const auto recheck = [] {
            // The last context leaves T.Sub inactive, so after the pass only the directly added
            // action decides the result.
            ActionManager::setContext(Context(Id("Ctx.E")));
            ActionManager::setContext(Context(Id("Nothing")));
            settle();
        };
        sub->setOnAllDisabledBehavior(ActionContainer::Disable);
        // Hide left the entry invisible, so the test shows it again by hand before checking
        // Disable.
        entry->setVisible(true);
        QAction* foreign = sub->menu()->addAction("Foreign");
        foreign->setEnabled(false);
        recheck();
        QVERIFY(!entry->isEnabled());
        foreign->setEnabled(true);
        recheck();
        QVERIFY(entry->isEnabled());

        // A menu bar with the default Show is never touched.
        ActionContainer* bar = ActionManager::createMenuBar("Test.Bar");
        QCOMPARE(bar->onAllDisabledBehavior(), ActionContainer::Show);
        settle();
        QVERIFY(bar->menuBar()->isEnabled());
        bar->setOnAllDisabledBehavior(ActionContainer::Disable);
        // The submenu's entry is enabled at this point thanks to Foreign, which gives the bar one
        // usable entry. Once cleared, the bar has none and is disabled.
        bar->addMenu(sub);
        settle();
        QVERIFY(bar->menuBar()->isEnabled());
        bar->clear();
        settle();
        QVERIFY(!bar->menuBar()->isEnabled());
        delete bar->menuBar();
    }

    void clearKeepsTheGroups() {
        MainWindow window({"orvik"});
        ActionContainer* menu = ActionManager::createMenu("Test.Clear");
        QAction a("A"), b("B"), c("C");
        menu->addAction(ActionManager::registerAction(&a, "T.CA"), "ORVIK.Group.Default.Three");
        menu->addAction(ActionManager::registerAction(&b, "T.CB"), "ORVIK.Group.Default.One");
        menu->clear();
        QVERIFY(menu->menu()->actions().isEmpty());
        // Clearing removed the entry but not the registration, so the command can be looked up and
        // added again. A goes in first and C second; the result C, A shows that group One still
        // precedes group Three.
        menu->addAction(ActionManager::command("T.CA"), "ORVIK.Group.Default.Three");
        menu->addAction(ActionManager::registerAction(&c, "T.CC"), "ORVIK.Group.Default.One");
        QCOMPARE(textsOf(menu->menu()), QStringList({"C", "A"}));
    }

    // A menu destroyed by someone else: its container takes no entries and
    // counts as having nothing usable.
    void destroyedMenuIsHarmless() {
        MainWindow window({"orvik"});
        // The cast is needed to call updateInternal directly, without waiting for the deferred
        // update.
        auto* menu = static_cast<Core::Internal::MenuActionContainer*>(
            ActionManager::createMenu("Test.Gone"));
        // Only the QMenu goes; the container lives on and reports a null menu from here.
        delete menu->menu();
        QAction a("A");
        menu->addAction(ActionManager::registerAction(&a, "T.Gone"));
        menu->clear();
        QVERIFY(!menu->updateInternal());
        QCOMPARE(menu->menu(), nullptr);
        // A container deleted by someone else leaves the registry.
        delete menu;
        // The lookup must give null here, not a pointer to the deleted container.
        QCOMPARE(ActionManager::actionContainer("Test.Gone"), nullptr);
    }
};

// The class has Q_OBJECT but is defined in a .cpp file, so the generated moc code has to be
// included after it.
ORVIK_QT_TEST(ActionContainerTest)
#include "actioncontainer_test.moc"
