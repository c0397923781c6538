// Tool buttons and actions whose tooltips show a command's key sequence.
#include <QtWidgets/QAction>
#include <QtWidgets/QToolButton>

#include "framework/actionmanager/actionmanager.h"
#include "framework/actionmanager/commandbutton.h"
#include "qttest.h"
#include "shell/mainwindow.h"

using Core::ActionManager;

namespace {

// The text goes in as it is, so callers write the base the way it should look after ampersands are
// handled.
QString tip(const QString& text, const QString& keys) {
    return text + " <span style=\"color: gray; font-size: small\">" + keys + "</span>";
}

} // namespace

class CommandButtonTest : public QObject {
    Q_OBJECT

  private slots:
    void followsTheKeySequence() {
        MainWindow window({"orvik"});
        QAction run("&Run"), stop("Stop");
        Core::Command* runCmd = ActionManager::registerAction(&run, "T.Run");
        runCmd->setDefaultKeySequence(QKeySequence("F5"));
        Core::Command* stopCmd = ActionManager::registerAction(&stop, "T.Stop");
        stopCmd->setDefaultKeySequence(QKeySequence("F8"));

        Core::CommandButton button(Core::Id("T.Run"));
        // The base is taken from the command, with the mnemonic removed.
        QCOMPARE(button.toolTipBase(), QString("Run"));
        QCOMPARE(button.toolTip(), tip("Run", "F5"));
        runCmd->setKeySequence(QKeySequence("F6"));
        QCOMPARE(button.toolTip(), tip("Run", "F6"));
        // Writing through the property system must rebuild the tooltip too; the key stays F6.
        button.setProperty("toolTipBase", "Start");
        QCOMPARE(button.toolTip(), tip("Start", "F6"));

        // A base set first stays; the old command no longer reaches it.
        button.setCommandId("T.Stop");
        QCOMPARE(button.toolTip(), tip("Start", "F8"));
        runCmd->setKeySequence(QKeySequence("F7"));
        QCOMPARE(button.toolTip(), tip("Start", "F8"));
    }

    void augmentedActions() {
        MainWindow window({"orvik"});
        QAction target("Save && Close");
        Core::Command* cmd = ActionManager::registerAction(&target, "T.Save");
        cmd->setDefaultKeySequence(QKeySequence("Ctrl+S"));
        // The text differs from target's by the leading mnemonic, which shows whose text is used:
        // the tooltip keeps the single & and turns && into &.
        QAction shown("&Save && Close");
        cmd->augmentActionWithShortcutToolTip(&shown);
        QCOMPARE(shown.toolTip(), tip("&Save & Close", "Ctrl+S"));
        cmd->setKeySequence(QKeySequence("Ctrl+W"));
        QCOMPARE(shown.toolTip(), tip("&Save & Close", "Ctrl+W"));
        // The text is read again on a change and combined with the current key, Ctrl+W.
        shown.setText("Other");
        QCOMPARE(shown.toolTip(), tip("Other", "Ctrl+W"));

        QAction plain("Plain");
        plain.setToolTip("Own tip");
        // A null command leaves the action's own tooltip. With a command the base is the action's
        // text, Plain, and Own tip is not used. Neither button is given a parent, so the test
        // deletes both.
        QToolButton* bare = Core::Command::toolButtonWithAppendedShortcut(&plain, nullptr);
        QCOMPARE(bare->defaultAction(), &plain);
        QCOMPARE(bare->toolTip(), QString("Own tip"));
        delete bare;
        QToolButton* with = Core::Command::toolButtonWithAppendedShortcut(&plain, cmd);
        QCOMPARE(with->toolTip(), tip("Plain", "Ctrl+W"));
        delete with;
    }
};

ORVIK_QT_TEST(CommandButtonTest)
#include "commandbutton_test.moc"
