/*
 * Implements a command as one lasting proxy action that stands in for whichever registered action
 * fits the current context. Override actions are filed by context id; adding or removing one, or
 * changing the context, runs the same selection again and hands the winner to the proxy. A change
 * in the proxy recomputes the active state, and activeStateChanged is emitted only when that state
 * flips, which is what menu containers listen to for their updates.
 */
#include "framework/actionmanager/command_p.h"

#include "framework/utils/proxyaction.h"
#include "framework/utils/stringutils.h"

namespace Core::Internal {

Action::Action(Id id) : m_id(id), m_action(new Utils::ProxyAction(this)) {
    m_action->showShortcutInToolTip(true);
    connect(m_action, &QAction::changed, this, &Action::updateActiveState);
}

// Takes effect only while no key was set. If Ctrl+K was set first, a default of Ctrl+J is merely
// recorded and Ctrl+K stays.
void Action::setDefaultKeySequence(const QKeySequence& key) {
    if (!m_isKeyInitialized) setKeySequence(key);
    m_defaultKey = key;
}

void Action::setKeySequence(const QKeySequence& key) {
    m_isKeyInitialized = true;
    m_action->setShortcut(key);
    emit keySequenceChanged();
}

QKeySequence Action::keySequence() const {
    return m_action->shortcut();
}

QString Action::description() const {
    if (!m_defaultText.isEmpty()) return m_defaultText;
    const QString text = Utils::removeAccelerators(m_action->text());
    if (!text.isEmpty()) return text;
    return m_id.toString();
}

QAction* Action::action() const {
    return m_action;
}

QString Action::stringWithAppendedShortcut(const QString& str) const {
    return Utils::ProxyAction::stringWithAppendedShortcut(str, keySequence());
}

void Action::setAttribute(CommandAttribute attribute) {
    m_attributes |= attribute;
    // The proxy action knows the first three bits under the same values.
    if (attribute & (CA_Hide | CA_UpdateText | CA_UpdateIcon))
        m_action->setAttribute(Utils::ProxyAction::Attribute(int(attribute)));
}

void Action::removeAttribute(CommandAttribute attribute) {
    m_attributes &= ~CommandAttributes(attribute);
    if (attribute & (CA_Hide | CA_UpdateText | CA_UpdateIcon))
        m_action->removeAttribute(Utils::ProxyAction::Attribute(int(attribute)));
}

// The order of the ids is the priority: for context A, B, C with actions under B and C, the one
// under B wins. Without a match the proxy gets null.
void Action::setCurrentContext(const Context& context) {
    m_context = context;
    QAction* current = nullptr;
    for (Id id : context) {
        const auto found = m_contextActionMap.constFind(id);
        if (found != m_contextActionMap.constEnd() && found.value()) {
            current = found.value();
            break;
        }
    }
    m_action->setAction(current);
    updateActiveState();
}

void Action::addOverrideAction(QAction* action, const Context& context, bool scriptable) {
    // Under TextHeuristicRole Qt on macOS may move an entry to the application menu because of its
    // text; NoRole keeps it in place.
    if (action->menuRole() == QAction::TextHeuristicRole) action->setMenuRole(QAction::NoRole);
    if (isEmpty()) m_action->initialize(action);
    if (context.isEmpty()) {
        m_contextActionMap.insert(Id("Global Context"), action);
    } else {
        for (Id id : context) m_contextActionMap.insert(id, action);
    }
    m_scriptableMap[action] = scriptable;
    setCurrentContext(m_context);
}

void Action::removeOverrideAction(QAction* action) {
    for (auto it = m_contextActionMap.begin(); it != m_contextActionMap.end();) {
        // Also clears out entries whose action is already null. erase returns the next iterator,
        // so only the other branch advances.
        if (!it.value() || it.value() == action)
            it = m_contextActionMap.erase(it);
        else
            ++it;
    }
    m_scriptableMap.remove(action);
    setCurrentContext(m_context);
}

// Separators never count as active, so they cannot keep a menu enabled.
void Action::updateActiveState() {
    setActive(m_action->isEnabled() && m_action->isVisible() && !m_action->isSeparator());
}

void Action::setActive(bool state) {
    if (state == m_active) return;
    m_active = state;
    emit activeStateChanged();
}

bool Action::isScriptable() const {
    for (bool flag : m_scriptableMap)
        if (flag) return true;
    return false;
}

// For the current context the action behind the proxy decides; for another, one scriptable action
// under its ids is enough.
bool Action::isScriptable(const Context& context) const {
    if (context == m_context) {
        const auto found = m_scriptableMap.constFind(m_action->action());
        if (found != m_scriptableMap.constEnd()) return found.value();
    }
    for (Id id : context) {
        const auto action = m_contextActionMap.constFind(id);
        if (action == m_contextActionMap.constEnd() || !action.value()) continue;
        if (m_scriptableMap.value(action.value(), false)) return true;
    }
    return false;
}

} // namespace Core::Internal
