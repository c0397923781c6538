// The command registry with real actions: shortcuts that follow the context,
// the proxy action's mirroring, attributes, key sequences and presentation
// mode.
#include <QtWidgets/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "framework/actionmanager/actionmanager.h"
#include "framework/icore.h"
#include "framework/utils/fadingindicator_p.h"
#include "framework/utils/proxyaction.h"
#include "qttest.h"
#include "shell/mainwindow.h"

using Core::ActionManager;
using Core::Context;
using Core::Id;

namespace {

// The main window with an editor widget in the context "Ctx.E" and a plain
// widget without any context.
struct Window {
    MainWindow window{{"orvik"}};
    // Both edits start without a parent; the layout in the constructor hands them to the window's
    // central widget, which deletes them, so nothing here does.
    QLineEdit* editor = new QLineEdit;
    QLineEdit* plain = new QLineEdit;
    Core::IContext editorContext;

    Window() {
        auto* layout = static_cast<QVBoxLayout*>(window.centralWidget()->layout());
        layout->addWidget(editor);
        layout->addWidget(plain);
        editorContext.setWidget(editor);
        editorContext.setContext(Context(Id("Ctx.E")));
        Core::ICore::addContextObject(&editorContext);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // The body runs before the members are destroyed, so the context object is taken out while it
    // and the window still exist.
    ~Window() { Core::ICore::removeContextObject(&editorContext); }
    // Focuses the widget and makes its context object (none for the plain
    // widget) the main window's active one: the focus alone changes no
    // context.
    void focus(QWidget* w) {
        w->setFocus();
        // Focus may arrive later than setFocus() returns, hence the polling. A failure returns
        // from this helper alone, and the calling test goes on.
        QTRY_COMPARE(QApplication::focusWidget(), w);
        // An empty list leaves the global context, in which an action registered with an empty
        // Context() is the match.
        window.updateContextObject(w == editor ? QList<Core::IContext*>{&editorContext}
                                               : QList<Core::IContext*>{});
    }
};

} // namespace

class ActionManagerTest : public QObject {
    Q_OBJECT

  private slots:
    // Two actions share one command id. The command's proxy owns the key and passes the trigger to
    // the action that the current context selects, so the same Ctrl+K reaches a in the editor and
    // b in the plain widget.
    void shortcutFollowsTheContext() {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QAction a("A in editor"), b("B everywhere");
        QSignalSpy firedA(&a, &QAction::triggered), firedB(&b, &QAction::triggered);
        QSignalSpy added(ActionManager::instance(), &ActionManager::commandAdded);
        Core::Command* cmd = ActionManager::registerAction(&a, "Test.Cmd", Context(Id("Ctx.E")));
        QCOMPARE(ActionManager::registerAction(&b, "Test.Cmd", Context()), cmd);
        // The signal comes with each registration, not with each new command: two calls, one
        // command, count 2.
        QCOMPARE(added.count(), 2);
        QCOMPARE(added.at(0).at(0).value<Id>(), Id("Test.Cmd"));
        cmd->setDefaultKeySequence(QKeySequence("Ctrl+K"));
        QCOMPARE(cmd->action()->objectName(), QString("Test.Cmd"));
        QCOMPARE(cmd->action()->shortcutContext(), Qt::ApplicationShortcut);
        // A QAction's shortcut can fire once the action belongs to a widget; the main window is
        // that widget here.
        QVERIFY(w.window.actions().contains(cmd->action()));

        w.focus(w.editor);
        QTest::keyClick(w.editor, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(firedA.count(), 1);
        QCOMPARE(firedB.count(), 0);

        w.focus(w.plain);
        QTest::keyClick(w.plain, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(firedA.count(), 1);
        QCOMPARE(firedB.count(), 1);
        QVERIFY(cmd->isActive());

        QSignalSpy listChanged(ActionManager::instance(), &ActionManager::commandListChanged);
        QSignalSpy activeChanged(cmd, &Core::Command::activeStateChanged);
        // The plain widget is still active, and the one action left is bound to Ctx.E, so no
        // action matches: the command turns inactive and the proxy is disabled.
        ActionManager::unregisterAction(&b, "Test.Cmd");
        QCOMPARE(listChanged.count(), 1);
        QVERIFY(!cmd->isActive());
        QCOMPARE(activeChanged.count(), 1);
        QVERIFY(!cmd->action()->isEnabled());
        QTest::keyClick(w.plain, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(firedA.count() + firedB.count(), 2);

        // Back in the editor the command works again.
        w.focus(w.editor);
        QTest::keyClick(w.editor, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(firedA.count(), 2);

        // With its last action the command leaves the registry, and cmd is not touched from here
        // on.
        ActionManager::unregisterAction(&a, "Test.Cmd");
        QCOMPARE(ActionManager::command("Test.Cmd"), nullptr);
        QCOMPARE(listChanged.count(), 2);
        ActionManager::unregisterAction(&a, "Test.Cmd"); // no command: nothing
        QCOMPARE(listChanged.count(), 2);
    }

    // The order of ids in the current context decides, not the order of registration: with {Ctx.Y,
    // Ctx.X} y is chosen, with {Ctx.X, Ctx.Y} x is, although x was registered first both times.
    void firstContextIdWins() {
        Window w;
        QAction x("X"), y("Y"), y2("Y2");
        ActionManager::registerAction(&x, "Test.Order", Context(Id("Ctx.X")));
        Core::Command* cmd = ActionManager::registerAction(&y, "Test.Order", Context(Id("Ctx.Y")));
        auto* proxy = static_cast<Utils::ProxyAction*>(cmd->action());
        ActionManager::setContext(Context(Id("Ctx.Y"), Id("Ctx.X")));
        QCOMPARE(proxy->action(), &y);
        ActionManager::setContext(Context(Id("Ctx.X"), Id("Ctx.Y")));
        QCOMPARE(proxy->action(), &x);
        // The same context again replaces the earlier action.
        ActionManager::registerAction(&y2, "Test.Order", Context(Id("Ctx.Y")));
        ActionManager::setContext(Context(Id("Ctx.Y")));
        QCOMPARE(proxy->action(), &y2);
        // A destroyed action is skipped, then dropped by the next removal.
        {
            QAction gone("gone");
            ActionManager::registerAction(&gone, "Test.Order", Context(Id("Ctx.Z")));
        }
        ActionManager::setContext(Context(Id("Ctx.Z"), Id("Ctx.X")));
        QCOMPARE(proxy->action(), &x);
        // The command reports the context last set, in full and in order: Ctx.Z stays although
        // nothing answers to it, and Ctx.Y is absent although y2 is registered for it.
        QCOMPARE(cmd->context().ids(), QList<Id>({Id("Ctx.Z"), Id("Ctx.X")}));
    }

    void presentationFromFirstAction() {
        Window w;
        QAction first("&Run"), second("Other");
        first.setToolTip("Runs");
        first.setCheckable(true);
        // With this role Qt may move a menu entry by its text on macOS; registering resets it to
        // NoRole on the real actions.
        first.setMenuRole(QAction::TextHeuristicRole);
        second.setMenuRole(QAction::TextHeuristicRole);
        Core::Command* cmd = ActionManager::registerAction(&first, "Test.Run", Context(Id("C1")));
        ActionManager::registerAction(&second, "Test.Run", Context(Id("C2")));
        QCOMPARE(first.menuRole(), QAction::NoRole);
        QCOMPARE(second.menuRole(), QAction::NoRole);
        QAction* proxy = cmd->action();
        // In C2 the proxy mirrors second: not checkable, like it, yet still with the text of
        // first.
        ActionManager::setContext(Context(Id("C2")));
        QCOMPARE(proxy->text(), QString("&Run"));
        QVERIFY(!proxy->isCheckable());
        QCOMPARE(cmd->description(), QString("Run"));
        cmd->setDescription("Run the program");
        QCOMPARE(cmd->description(), QString("Run the program"));

        // With UpdateText the current action's text is followed, after the
        // event loop has run.
        cmd->setAttribute(Core::Command::CA_UpdateText);
        // Setting the attribute takes over the text at once. A later setText() reaches the proxy
        // through the event loop, so the next comparison still sees Other and the polling one sees
        // Renamed.
        QCOMPARE(proxy->text(), QString("Other"));
        second.setText("Renamed");
        QCOMPARE(proxy->text(), QString("Other"));
        QTRY_COMPARE(proxy->text(), QString("Renamed"));

        // With Hide and no action the proxy goes.
        cmd->setAttribute(Core::Command::CA_Hide);
        ActionManager::setContext(Context(Id("None")));
        QVERIFY(!proxy->isVisible());
        QVERIFY(!proxy->isEnabled());
        QVERIFY(cmd->hasAttribute(Core::Command::CA_Hide));
        cmd->setAttribute(Core::Command::CA_NonConfigurable);
        QVERIFY(cmd->hasAttribute(Core::Command::CA_NonConfigurable));

        QAction bare;
        Core::Command* unnamed = ActionManager::registerAction(&bare, "Test.Unnamed");
        QCOMPARE(unnamed->description(), QString("Test.Unnamed"));
    }

    void keySequences() {
        Window w;
        QAction a("Open");
        // A doubled ampersand stands for a literal one. It is collapsed when the key is appended
        // and left alone when the tooltip is shown without a key, as the last check has it.
        a.setToolTip("Open && read");
        Core::Command* cmd = ActionManager::registerAction(&a, "Test.Keys");
        QSignalSpy keys(cmd, &Core::Command::keySequenceChanged);
        cmd->setDefaultKeySequence(QKeySequence("Ctrl+O"));
        QCOMPARE(keys.count(), 1);
        QCOMPARE(cmd->keySequence(), QKeySequence("Ctrl+O"));
        QCOMPARE(
            cmd->action()->toolTip(),
            QString("Open & read <span style=\"color: gray; font-size: small\">Ctrl+O</span>"));
        cmd->setKeySequence(QKeySequence("Ctrl+P"));
        // With a key set explicitly, a new default changes neither the current sequence nor the
        // signal count: 2 is Ctrl+O plus Ctrl+P.
        cmd->setDefaultKeySequence(QKeySequence("Ctrl+R"));
        QCOMPARE(keys.count(), 2);
        QCOMPARE(cmd->keySequence(), QKeySequence("Ctrl+P"));
        QCOMPARE(cmd->defaultKeySequence(), QKeySequence("Ctrl+R"));
        QCOMPARE(cmd->stringWithAppendedShortcut("Go"),
                 QString("Go <span style=\"color: gray; font-size: small\">Ctrl+P</span>"));
        // An empty sequence is a choice of its own: the tooltip loses its key part and does not
        // fall back to the default Ctrl+R.
        cmd->setKeySequence(QKeySequence());
        QCOMPARE(cmd->action()->toolTip(), QString("Open && read"));
    }

    void numberAccelerators_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("3") << 3 << "&3 | Edit";
        QTest::newRow("9") << 9 << "&9 | Edit";
        // A mnemonic is one character, so 9 is the last number with a prefix and 10 leaves the
        // text as it is.
        QTest::newRow("10") << 10 << "Edit";
        QTest::newRow("-1") << -1 << "&-1 | Edit";
    }
    void numberAccelerators() {
        QFETCH(int, number);
        QFETCH(QString, text);
        QCOMPARE(ActionManager::withNumberAccelerator("Edit", number), text);
    }

    void scriptableFlags() {
        Window w;
        QAction s("s"), t("t");
        Core::Command* cmd =
            ActionManager::registerAction(&s, "Test.Script", Context(Id("S")), true);
        ActionManager::registerAction(&t, "Test.Script", Context(Id("T")), false);
        QVERIFY(cmd->isScriptable());
        ActionManager::setContext(Context(Id("T")));
        QVERIFY(!cmd->isScriptable(Context(Id("T"))));
        // Given a context, any of its ids may supply the scriptable action, not just the first:
        // {T} gives false, {T, S} gives true, and an id without an action gives false.
        QVERIFY(cmd->isScriptable(Context(Id("T"), Id("S"))));
        QVERIFY(!cmd->isScriptable(Context(Id("Nowhere"))));
    }

    void presentationModeShowsTheShortcut() {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QAction a("Save");
        Core::Command* cmd = ActionManager::registerAction(&a, "Test.Present");
        cmd->setDefaultKeySequence(QKeySequence("Ctrl+S"));
        // The mode belongs to the manager, not to this window, so it has to be turned off again
        // below.
        ActionManager::setPresentationModeEnabled(true);
        QVERIFY(ActionManager::isPresentationModeEnabled());
        w.focus(w.plain);
        QTest::keyClick(w.plain, Qt::Key_S, Qt::ControlModifier);
        const auto shown = w.window.findChildren<Utils::Internal::FadingIndicatorPrivate*>();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.front()->label()->text(), QString("Ctrl+S"));
        QCOMPARE(shown.front()->label()->font().pixelSize(), 45);
        ActionManager::setPresentationModeEnabled(false);
        // Deleted by hand rather than left to fade, so that the final search can find nothing but
        // an indicator made by the second key click.
        delete shown.front();
        QTest::keyClick(w.plain, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(w.window.findChildren<Utils::Internal::FadingIndicatorPrivate*>().isEmpty());
    }
};

ORVIK_QT_TEST(ActionManagerTest)
#include "actionmanager_test.moc"
