/*
 * Keeps tooltips in step with a command's shortcut, for a button bound by command id and for a
 * plain QAction. Both set the text at once and rebuild it whenever the command emits
 * keySequenceChanged, starting from a base text without the shortcut.
 */
#include "framework/actionmanager/commandbutton.h"

#include <QtWidgets/QAction>

#include "framework/actionmanager/actionmanager.h"
#include "framework/actionmanager/command.h"
#include "framework/utils/proxyaction.h"

namespace Core {

CommandButton::CommandButton(QWidget* parent) : QToolButton(parent) {}

CommandButton::CommandButton(Id id, QWidget* parent) : QToolButton(parent) {
    setCommandId(id);
}

void CommandButton::setCommandId(Id id) {
    // The old command is disconnected first; otherwise its key changes would go on refreshing this
    // button after the switch.
    if (m_command)
        disconnect(m_command.data(), &Command::keySequenceChanged, this,
                   &CommandButton::updateToolTip);
    m_command = ActionManager::command(id);
    // A base that is already set survives a change of command.
    if (m_toolTipBase.isEmpty() && m_command) m_toolTipBase = m_command->description();
    updateToolTip();
    if (m_command)
        connect(m_command.data(), &Command::keySequenceChanged, this,
                &CommandButton::updateToolTip);
}

void CommandButton::setToolTipBase(const QString& toolTipBase) {
    m_toolTipBase = toolTipBase;
    updateToolTip();
}

void CommandButton::updateToolTip() {
    if (m_command)
        setToolTip(Utils::ProxyAction::stringWithAppendedShortcut(m_toolTipBase,
                                                                  m_command->keySequence()));
}

void Command::augmentActionWithShortcutToolTip(QAction* action) const {
    action->setToolTip(stringWithAppendedShortcut(action->text()));
    const auto update = [this, action] {
        action->setToolTip(stringWithAppendedShortcut(action->text()));
    };
    connect(this, &Command::keySequenceChanged, action, update);
    // setToolTip itself makes the action emit changed, which runs update again; that second run
    // sets the same text, which QAction ignores, so the loop ends.
    connect(action, &QAction::changed, this, update);
}

QToolButton* Command::toolButtonWithAppendedShortcut(QAction* action, Command* cmd) {
    auto* button = new QToolButton;
    button->setDefaultAction(action);
    if (cmd) cmd->augmentActionWithShortcutToolTip(action);
    return button;
}

} // namespace Core
