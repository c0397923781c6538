// The command registry: which registered action a command's proxy follows
// in a context, its text, shortcut and description, and the containers that
// fill menus with commands in groups.
#include <memory>

#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolButton>

#include "framework/actionmanager/actioncontainer.h"
#include "framework/actionmanager/actionmanager.h"
#include "framework/actionmanager/command.h"
#include "framework/actionmanager/commandbutton.h"
#include "qttest.h"

using Core::ActionContainer;
using Core::ActionManager;
using Core::Command;
using Core::Context;
using Core::Id;

namespace {

// Triggers the command's proxy and says which of the actions fired.
QString firedBy(Command* cmd, const QList<QAction*>& actions) {
    // The texts of the fired actions are joined in firing order, so "A" proves both that A fired
    // and that B stayed silent, while an empty string means that no listed action was reached.
    // Actions that may already be deleted must not be passed in, as their text is read.
    QString fired;
    QList<QMetaObject::Connection> links;
    for (QAction* a : actions)
        links << QObject::connect(a, &QAction::triggered, [&fired, a] { fired += a->text(); });
    cmd->action()->trigger();
    // The lambdas hold a reference to the local string, so the connections have to go before the
    // return. A later trigger of the same action, such as the next call in a test, would otherwise
    // write to a dead variable.
    for (const auto& link : links) QObject::disconnect(link);
    return fired;
}

} // namespace

// The test functions that use the registry create their own manager on the stack, then work
// through static calls that act on it. The manager is declared before the local actions, so C++
// destroys those actions first and the manager last.
class ActionManagerTest : public QObject {
    Q_OBJECT

  private slots:
    // A is registered for the edit context and B with an empty Context, which behaves as the
    // global one. The order of ids passed to setContext ranks them: (edit, global) picks A,
    // (global, edit) picks B, although both actions match in either case.
    void contextPicksTheAction() {
        ActionManager manager;
        const Id global("Global Context");
        const Id edit("Test.Context.E");
        QAction a("A");
        QAction b("B");
        Command* cmd = ActionManager::registerAction(&a, "Test.Cmd.Pick", Context(edit));
        // Registering a second action under a known id returns the existing command, so pointers
        // to a command stay valid while further actions join it.
        QCOMPARE(ActionManager::registerAction(&b, "Test.Cmd.Pick", Context()), cmd);
        ActionManager::setContext(Context(edit, global));
        QVERIFY(cmd->isActive());
        QCOMPARE(firedBy(cmd, {&a, &b}), QStringLiteral("A"));
        ActionManager::setContext(Context(global, edit));
        QCOMPARE(firedBy(cmd, {&a, &b}), QStringLiteral("B"));
        ActionManager::setContext(Context(global));
        QCOMPARE(firedBy(cmd, {&a, &b}), QStringLiteral("B"));

        // A is still registered for the edit context, so the command outlives this call. With only
        // the global context set nothing matches any more: the command is inactive, and triggering
        // its disabled proxy emits nothing.
        ActionManager::unregisterAction(&b, "Test.Cmd.Pick");
        ActionManager::setContext(Context(global));
        QVERIFY(!cmd->isActive());
        QVERIFY(!cmd->action()->isEnabled());
        QCOMPARE(firedBy(cmd, {&a, &b}), QString());
    }

    void sameContextReplaces() {
        ActionManager manager;
        const Id e("Test.Context.Same");
        QAction first("First");
        QAction second("Second");
        Command* cmd = ActionManager::registerAction(&first, "Test.Cmd.Same", Context(e));
        // A command keeps one action per context id. This second registration for the same id
        // takes the place of the first, so the trigger below reaches "Second" alone and not both.
        ActionManager::registerAction(&second, "Test.Cmd.Same", Context(e));
        ActionManager::setContext(Context(e));
        QCOMPARE(firedBy(cmd, {&first, &second}), QStringLiteral("Second"));
    }

    void firstActionGivesTextAndIcon() {
        ActionManager manager;
        QAction first("&Run");
        QAction second("Other");
        // The two actions get different context ids so that both stay registered; under one id the
        // second would replace the first and there would be nothing to switch between.
        Command* cmd = ActionManager::registerAction(&first, "Test.Cmd.Text", Context(Id("X1")));
        ActionManager::registerAction(&second, "Test.Cmd.Text", Context(Id("X2")));
        ActionManager::setContext(Context(Id("X2")));
        // The context now selects the second action, yet the proxy keeps the text of the action
        // registered first. Following the current action's text has to be asked for with
        // CA_UpdateText.
        QCOMPARE(cmd->action()->text(), QStringLiteral("&Run"));
        // The description falls back to the proxy's text without its
        // accelerator mark.
        QCOMPARE(cmd->description(), QStringLiteral("Run"));
        cmd->setAttribute(Command::CA_UpdateText);
        // Leaving X2 and coming back makes the proxy switch actions again after the attribute was
        // set, and that switch is what brings in the text "Other".
        ActionManager::setContext(Context(Id("X1")));
        ActionManager::setContext(Context(Id("X2")));
        QCOMPARE(cmd->action()->text(), QStringLiteral("Other"));
        // An action with no text leaves nothing to derive a description from, so the command's id
        // is the last fallback.
        QAction bare;
        Command* plain = ActionManager::registerAction(&bare, "Test.Cmd.Bare");
        QCOMPARE(plain->description(), QStringLiteral("Test.Cmd.Bare"));
    }

    // The prefix is left out above a limit, not outside a range: 3 becomes "&3 | Edit" and 10
    // leaves the text alone, but -1 is still given a prefix.
    void numberAccelerator_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("3") << 3 << QStringLiteral("&3 | Edit");
        QTest::newRow("10") << 10 << QStringLiteral("Edit");
        QTest::newRow("-1") << -1 << QStringLiteral("&-1 | Edit");
    }
    void numberAccelerator() {
        QFETCH(int, number);
        QFETCH(QString, text);
        QCOMPARE(ActionManager::withNumberAccelerator(QStringLiteral("Edit"), number), text);
    }

    void defaultKeySequence() {
        ActionManager manager;
        QAction a("A");
        Command* cmd = ActionManager::registerAction(&a, "Test.Cmd.Keys");
        // The spy is attached after registration, so the count of one belongs to the change of the
        // default alone. With no shortcut chosen yet, setting the default F5 also makes F5 the
        // current shortcut.
        QSignalSpy changed(cmd, &Command::keySequenceChanged);
        cmd->setDefaultKeySequence(QKeySequence(QStringLiteral("F5")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(cmd->keySequence(), QKeySequence(QStringLiteral("F5")));
        cmd->setKeySequence(QKeySequence(QStringLiteral("F6")));
        // A new default replaces the current shortcut only while that one has not been changed
        // from the old default. Here the current key is F6 and the old default F5, so F6 stays and
        // F7 is stored as the default only.
        cmd->setDefaultKeySequence(QKeySequence(QStringLiteral("F7")));
        QCOMPARE(cmd->keySequence(), QKeySequence(QStringLiteral("F6")));
        QCOMPARE(cmd->defaultKeySequence(), QKeySequence(QStringLiteral("F7")));
    }

    void lastUnregisterRemovesTheCommand() {
        ActionManager manager;
        QAction a("A");
        ActionManager::registerAction(&a, "Test.Cmd.Gone");
        // Attached after the registration, so that the one signal counted below comes from the
        // removal of the command.
        QSignalSpy list(&manager, &ActionManager::commandListChanged);
        ActionManager::unregisterAction(&a, "Test.Cmd.Gone");
        QVERIFY(!ActionManager::command("Test.Cmd.Gone"));
        QCOMPARE(list.count(), 1);
        // Unknown ids: null answers, and nothing happens.
        QVERIFY(!ActionManager::command("Test.Cmd.Never"));
        QVERIFY(!ActionManager::actionContainer("Test.Menu.Never"));
        ActionManager::unregisterAction(&a, "Test.Cmd.Never");
    }

    void heuristicRoleDropped() {
        ActionManager manager;
        QAction a("About");
        // With this role Qt may move an entry on macOS to the application menu because of its
        // text, and "About" is such a text. Registration changes the role on the caller's own
        // action, not just on the proxy.
        a.setMenuRole(QAction::TextHeuristicRole);
        ActionManager::registerAction(&a, "Test.Cmd.Role");
        QCOMPARE(a.menuRole(), QAction::NoRole);
    }

    void deletedActionIsSkipped() {
        ActionManager manager;
        const Id e("Test.Context.Del");
        // This action lives on the heap so that it can be deleted while still registered, without
        // a call to unregisterAction.
        auto* gone = new QAction("Gone");
        QAction kept("Kept");
        Command* cmd = ActionManager::registerAction(gone, "Test.Cmd.Del", Context(e));
        ActionManager::registerAction(&kept, "Test.Cmd.Del");
        delete gone;
        // The deleted action's context comes first and would win if its entry still counted. The
        // lookup has to pass over it and go on to the global context, where the kept action is
        // registered.
        ActionManager::setContext(Context(e, Id("Global Context")));
        QCOMPARE(firedBy(cmd, {&kept}), QStringLiteral("Kept"));
    }
};

class ActionContainerTest : public QObject {
    Q_OBJECT

  private slots:
    // Groups decide the order, not the calls: "three" is added before "two" but comes out last.
    // "plain" names no group and lands in the second, after "two", because a command is appended
    // at the end of its group.
    void groupsOrderTheMenu() {
        ActionManager manager;
        ActionContainer* menu = ActionManager::createMenu("Test.Menu.Groups");
        QAction one("one");
        QAction three("three");
        QAction two("two");
        QAction plain("plain");
        menu->addAction(ActionManager::registerAction(&one, "Test.G.One"),
                        "ORVIK.Group.Default.One");
        menu->addAction(ActionManager::registerAction(&three, "Test.G.Three"),
                        "ORVIK.Group.Default.Three");
        menu->addAction(ActionManager::registerAction(&two, "Test.G.Two"),
                        "ORVIK.Group.Default.Two");
        // The invalid group is the second group.
        menu->addAction(ActionManager::registerAction(&plain, "Test.G.Plain"));
        QStringList texts;
        for (QAction* a : menu->menu()->actions()) texts << a->text();
        QCOMPARE(texts, QStringList({"one", "two", "plain", "three"}));

        // Missing groups add nothing.
        QAction stray("stray");
        // The command itself is registered as usual; just the menu refuses it, so the count stays
        // at four.
        menu->addAction(ActionManager::registerAction(&stray, "Test.G.Stray"), "Test.NoGroup");
        QCOMPARE(menu->menu()->actions().size(), 4);
        QVERIFY(!menu->insertLocation("Test.NoGroup"));

        // Null commands and commands without action change nothing.
        menu->addAction(nullptr);
        QCOMPARE(menu->menu()->actions().size(), 4);

        // After clear the groups stay.
        menu->clear();
        QVERIFY(menu->menu()->actions().isEmpty());
        // Clearing the menu does not unregister its commands, so they can be looked up by id and
        // added again. "one" now goes to the third group and "two" to the first, which gives two,
        // one and shows that the group order survived.
        menu->addAction(ActionManager::command("Test.G.One"), "ORVIK.Group.Default.Three");
        menu->addAction(ActionManager::command("Test.G.Two"), "ORVIK.Group.Default.One");
        texts.clear();
        for (QAction* a : menu->menu()->actions()) texts << a->text();
        QCOMPARE(texts, QStringList({"two", "one"}));
    }

    // Separators are commands with generated ids made of the container's id, ".Separator." and a
    // number. The counter is shared between containers, so two separators added in a row get
    // consecutive numbers even in different menus.
    void separatorsAreNumberedAcrossContainers() {
        ActionManager manager;
        Command* first = ActionManager::createMenu("Test.Menu.SepA")->addSeparator();
        Command* second = ActionManager::createMenu("Test.Menu.SepB")->addSeparator();
        const QString a = first->id().toString();
        const QString b = second->id().toString();
        QVERIFY2(a.startsWith(QStringLiteral("Test.Menu.SepA.Separator.")), qPrintable(a));
        QVERIFY2(b.startsWith(QStringLiteral("Test.Menu.SepB.Separator.")), qPrintable(b));
        // The number is the part after the last dot: if the first id ends in 4, the second has to
        // end in 5. Comparing the two keeps the test independent of where the numbering starts.
        QCOMPARE(b.section('.', -1).toInt(), a.section('.', -1).toInt() + 1);
    }

    void menuBarIsNoSubmenu() {
        // The menu bar goes to no window here: freed after the manager.
        std::unique_ptr<QMenuBar> menuBar;
        ActionManager manager;
        ActionContainer* menu = ActionManager::createMenu("Test.Menu.Host");
        ActionContainer* bar = ActionManager::createMenuBar("Test.Bar");
        // The unique_ptr takes over the menu bar that the container created, and nothing else in
        // the test may delete it.
        menuBar.reset(bar->menuBar());
        menu->addMenu(bar);
        QVERIFY(menu->menu()->actions().isEmpty());
    }

    void inactiveSubmenu() {
        // Declared before the manager, and so destroyed after it, for the manager and its
        // containers may still use the menu bar while they are torn down.
        std::unique_ptr<QMenuBar> menuBar;
        ActionManager manager;
        ActionContainer* bar = ActionManager::createMenuBar("Test.Bar.Sub");
        menuBar.reset(bar->menuBar());
        ActionContainer* sub = ActionManager::createMenu("Test.Menu.Sub");
        ActionContainer* hidden = ActionManager::createMenu("Test.Menu.Hidden");
        // A submenu without usable entries is greyed out unless told otherwise. This one has to
        // vanish from the bar instead, so the two submenus show both behaviours under the same
        // contexts.
        hidden->setOnAllDisabledBehavior(ActionContainer::Hide);
        sub->menu()->setTitle("Sub");
        hidden->menu()->setTitle("Hidden");
        bar->addMenu(sub);
        bar->addMenu(hidden);
        QAction a("a");
        QAction b("b");
        // Both actions belong to the context "Test.Off", so they are active when that id is set
        // and inactive under "Test.On". The names read the other way round.
        sub->addAction(ActionManager::registerAction(&a, "Test.Sub.A", Context(Id("Test.Off"))));
        hidden->addAction(ActionManager::registerAction(&b, "Test.Sub.B", Context(Id("Test.Off"))));
        ActionManager::setContext(Context(Id("Test.On")));
        // The submenu's state need not change within setContext. QTRY_VERIFY keeps the event loop
        // running and repeats the check until it holds or times out.
        QTRY_VERIFY(!sub->menu()->menuAction()->isEnabled());
        QTRY_VERIFY(!hidden->menu()->menuAction()->isVisible());
        // Being without usable entries disables the submenu but does not carry over to the menu
        // bar itself.
        QVERIFY(bar->menuBar()->isEnabled());
        ActionManager::setContext(Context(Id("Test.Off")));
        QTRY_VERIFY(sub->menu()->menuAction()->isEnabled());
        QTRY_VERIFY(hidden->menu()->menuAction()->isVisible());
    }

    void foreignActionsCount() {
        std::unique_ptr<QMenuBar> menuBar;
        ActionManager manager;
        ActionContainer* bar = ActionManager::createMenuBar("Test.Bar.Foreign");
        menuBar.reset(bar->menuBar());
        ActionContainer* sub = ActionManager::createMenu("Test.Menu.Foreign");
        bar->addMenu(sub);
        // A separator is an enabled QAction as well. The menu still has to be disabled below, so
        // separators must not count as usable entries.
        sub->menu()->addSeparator();
        // This entry goes straight into the QMenu, past the command registry. It starts disabled
        // so that at first neither it nor the inactive command keeps the menu enabled.
        QAction* foreign = sub->menu()->addAction("foreign");
        foreign->setEnabled(false);
        QAction a("a");
        sub->addAction(ActionManager::registerAction(&a, "Test.Foreign.A", Context(Id("T.Off"))));
        ActionManager::setContext(Context(Id("T.On")));
        QTRY_VERIFY(!sub->menu()->menuAction()->isEnabled());
        // The command's next change of state has the menu looked at again.
        foreign->setEnabled(true);
        // The command is switched on and off again and ends inactive under "T.On". The foreign
        // action is then the one usable entry left, and it alone has to keep the menu enabled.
        ActionManager::setContext(Context(Id("T.Off")));
        ActionManager::setContext(Context(Id("T.On")));
        QTRY_VERIFY(sub->menu()->menuAction()->isEnabled());
    }
};

// A button finds its command by id, builds its tooltip from a base text and the shortcut, and
// rebuilds it when the command's shortcut changes.
class CommandButtonTest : public QObject {
    Q_OBJECT

  private slots:
    void tooltipFollowsTheShortcut() {
        ActionManager manager;
        QAction run("&Run");
        Command* cmd = ActionManager::registerAction(&run, "Test.Btn.Run");
        cmd->setDescription(QStringLiteral("Run"));
        cmd->setDefaultKeySequence(QKeySequence(QStringLiteral("F5")));
        Core::CommandButton button;
        button.setCommandId("Test.Btn.Run");
        // The tooltip holds markup around the shortcut, so the test checks its start and the key's
        // name rather than the whole string.
        QVERIFY(button.toolTip().startsWith(QStringLiteral("Run <")));
        QVERIFY(button.toolTip().contains(QStringLiteral("F5")));
        cmd->setKeySequence(QKeySequence(QStringLiteral("F6")));
        QVERIFY(button.toolTip().contains(QStringLiteral("F6")));
        QVERIFY(!button.toolTip().contains(QStringLiteral("F5")));

        // A second id stops the first command's updates.
        QAction other("Other");
        ActionManager::registerAction(&other, "Test.Btn.Other")->setDescription("Other");
        button.setCommandId("Test.Btn.Other");
        const QString tip = button.toolTip();
        // The button now shows the other command. If it were still connected to the first one,
        // this change would rebuild the tooltip and the comparison with the saved text would fail.
        cmd->setKeySequence(QKeySequence(QStringLiteral("F7")));
        QCOMPARE(button.toolTip(), tip);
    }

    void baseSetFirstStays() {
        ActionManager manager;
        QAction run("Run");
        Command* cmd = ActionManager::registerAction(&run, "Test.Btn.Base");
        cmd->setDescription(QStringLiteral("Run"));
        cmd->setDefaultKeySequence(QKeySequence(QStringLiteral("F5")));
        Core::CommandButton button;
        // The base has to be set before the command id for this case: the command's description
        // "Run" fills in the base only when there is none yet.
        button.setToolTipBase(QStringLiteral("Mine"));
        button.setCommandId("Test.Btn.Base");
        QVERIFY(button.toolTip().startsWith(QStringLiteral("Mine <")));
    }

    void ampersands() {
        ActionManager manager;
        // In Qt action texts "&&" stands for a literal ampersand and a single "&" marks the
        // accelerator. The action's tooltip turns "&&" into "&" but keeps the single mark, giving
        // "Save & &Close". The button below takes its text from the description, where "&Run" has
        // already become "Run".
        QAction saveAs("Save && &Close");
        Command* cmd = ActionManager::registerAction(&saveAs, "Test.Btn.Amp");
        cmd->setDefaultKeySequence(QKeySequence(QStringLiteral("Ctrl+W")));
        cmd->augmentActionWithShortcutToolTip(&saveAs);
        QVERIFY2(saveAs.toolTip().startsWith(QStringLiteral("Save & &Close <")),
                 qPrintable(saveAs.toolTip()));
        QAction run("&Run");
        ActionManager::registerAction(&run, "Test.Btn.Mark")
            ->setDefaultKeySequence(QKeySequence(QStringLiteral("F5")));
        Core::CommandButton button;
        button.setCommandId("Test.Btn.Mark");
        QVERIFY2(button.toolTip().startsWith(QStringLiteral("Run <")),
                 qPrintable(button.toolTip()));

        QAction plain("Plain");
        plain.setToolTip(QStringLiteral("Plain tip"));
        // Without a shortcut there is nothing to append, so the action's own tooltip is passed on
        // unchanged. The button has no parent, which leaves its deletion to the caller.
        QToolButton* tool = Command::toolButtonWithAppendedShortcut(&plain, nullptr);
        QCOMPARE(tool->toolTip(), QStringLiteral("Plain tip"));
        delete tool;
    }
};

ORVIK_QT_TEST(ActionManagerTest)
ORVIK_QT_TEST(ActionContainerTest)
ORVIK_QT_TEST(CommandButtonTest)

#include "actionmanager_test.moc"
