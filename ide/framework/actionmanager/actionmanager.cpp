/*
 * Maps ids to commands and to menu containers, and moves every command to the new context when the
 * active one changes. The public functions are static and work on two file-level pointers, so an
 * ActionManager must be made before anything is registered or looked up. Registering an action
 * finds or makes the command for its id and adds the action to it as an override; unregistering
 * the last one deletes the command. Presentation mode connects the proxy actions to a popup that
 * shows the shortcut of the action just triggered.
 */
#include "framework/actionmanager/actionmanager.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDesktopWidget>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenuBar>

#include "framework/actionmanager/actioncontainer_p.h"
#include "framework/actionmanager/actionmanager_p.h"
#include "framework/actionmanager/command_p.h"
#include "framework/icore.h"
#include "framework/utils/fadingindicator.h"
#include "framework/utils/proxyaction.h"
#include "framework/utils/qtcassert.h"

namespace Core {

namespace {
ActionManager* m_instance = nullptr;
Internal::ActionManagerPrivate* d = nullptr;
} // namespace

// The initializers save the current registry before the body replaces it. Managers must therefore
// go in the reverse order of their making, or the destructor would restore pointers to one already
// gone.
ActionManager::ActionManager(QObject* parent)
    : QObject(parent), m_previous(m_instance), m_previousPrivate(d) {
    m_instance = this;
    d = new Internal::ActionManagerPrivate;
    qRegisterMetaType<Core::Id>("Core::Id");
}

ActionManager::~ActionManager() {
    delete d;
    d = m_previousPrivate;
    m_instance = m_previous;
}

ActionManager* ActionManager::instance() {
    return m_instance;
}

Command* ActionManager::registerAction(QAction* action, Id id, const Context& context,
                                       bool scriptable) {
    Internal::Action* command = d->overridableAction(id);
    command->addOverrideAction(action, context, scriptable);
    // Sent on every registration, also when the command already existed and only gained an
    // override.
    emit m_instance->commandListChanged();
    emit m_instance->commandAdded(id);
    return command;
}

void ActionManager::unregisterAction(QAction* action, Id id) {
    // A window destroyed with the main window outlives the registry by a moment.
    if (!d) return;
    Internal::Action* command = d->m_idCmdMap.value(id, nullptr);
    if (!command) return;
    command->removeOverrideAction(action);
    // With the last override gone the command goes too. Its destroyed signal makes the containers
    // holding it drop it from their groups.
    if (command->isEmpty()) {
        if (QMainWindow* window = ICore::mainWindow()) window->removeAction(command->action());
        delete command->action();
        d->m_idCmdMap.remove(id);
        delete command;
    }
    emit m_instance->commandListChanged();
}

Command* ActionManager::command(Id id) {
    return d->m_idCmdMap.value(id, nullptr);
}

QList<Command*> ActionManager::commands() {
    QList<Command*> result;
    for (Internal::Action* command : qAsConst(d->m_idCmdMap)) result << command;
    return result;
}

ActionContainer* ActionManager::createMenu(Id id) {
    if (ActionContainer* existing = d->m_idContainerMap.value(id, nullptr)) return existing;
    auto* menu = new Internal::MenuActionContainer(id);
    d->m_idContainerMap.insert(id, menu);
    // A container deleted elsewhere must leave the map, or later lookups would return a dangling
    // pointer.
    connect(menu, &QObject::destroyed, d, &Internal::ActionManagerPrivate::containerDestroyed);
    return menu;
}

ActionContainer* ActionManager::createMenuBar(Id id) {
    if (ActionContainer* existing = d->m_idContainerMap.value(id, nullptr)) return existing;
    auto* bar = new QMenuBar;
    bar->setObjectName(id.toString());
    auto* container = new Internal::MenuBarActionContainer(id);
    container->setMenuBar(bar);
    d->m_idContainerMap.insert(id, container);
    connect(container, &QObject::destroyed, d, &Internal::ActionManagerPrivate::containerDestroyed);
    return container;
}

ActionContainer* ActionManager::actionContainer(Id id) {
    return d->m_idContainerMap.value(id, nullptr);
}

void ActionManager::setContext(const Context& context) {
    d->setContext(context);
}

void ActionManager::setPresentationModeEnabled(bool enabled) {
    // Does more than save work: connecting a proxy twice would run actionTriggered twice per use.
    if (enabled == d->m_presentationModeEnabled) return;
    for (Internal::Action* command : qAsConst(d->m_idCmdMap)) {
        QAction* proxy = command->action();
        if (!proxy) continue;
        if (enabled)
            connect(proxy, &QAction::triggered, d,
                    &Internal::ActionManagerPrivate::actionTriggered);
        else
            disconnect(proxy, &QAction::triggered, d,
                       &Internal::ActionManagerPrivate::actionTriggered);
    }
    d->m_presentationModeEnabled = enabled;
}

bool ActionManager::isPresentationModeEnabled() {
    return d->m_presentationModeEnabled;
}

// Turns 3 and main.cpp into "&3 | main.cpp", so pressing 3 picks the entry. Above 9 the text is
// returned unchanged, as an accelerator is a single key.
QString ActionManager::withNumberAccelerator(const QString& text, int number) {
    if (number > 9) return text;
    return QStringLiteral("&%1 | %2").arg(number).arg(text);
}

namespace Internal {

// The disconnects come first because containerDestroyed would erase from the map while qDeleteAll
// is walking it. Containers go before commands, so dying commands no longer have containers to
// notify.
ActionManagerPrivate::~ActionManagerPrivate() {
    for (ActionContainerPrivate* container : qAsConst(m_idContainerMap))
        disconnect(container, &QObject::destroyed, this, &ActionManagerPrivate::containerDestroyed);
    qDeleteAll(m_idContainerMap);
    qDeleteAll(m_idCmdMap);
}

void ActionManagerPrivate::containerDestroyed() {
    // The sender is no longer a container here, only a QObject.
    QObject* gone = sender();
    for (auto it = m_idContainerMap.begin(); it != m_idContainerMap.end(); ++it) {
        // Compared by address only; erasing invalidates the iterator, hence the immediate return.
        if (static_cast<QObject*>(it.value()) == gone) {
            m_idContainerMap.erase(it);
            return;
        }
    }
}

Action* ActionManagerPrivate::overridableAction(Id id) {
    Action* command = m_idCmdMap.value(id, nullptr);
    if (command) return command;
    command = new Action(id);
    m_idCmdMap.insert(id, command);
    QAction* proxy = command->action();
    // Qt handles an action's shortcut only if the action belongs to a widget, so the main window
    // holds the proxy even when no menu shows it.
    if (QMainWindow* window = ICore::mainWindow()) window->addAction(proxy);
    proxy->setObjectName(id.toString());
    proxy->setShortcutContext(Qt::ApplicationShortcut);
    // A command made late starts in the active context and, below, in the active presentation mode
    // instead of waiting for the next change.
    command->setCurrentContext(m_context);
    if (m_presentationModeEnabled)
        connect(proxy, &QAction::triggered, this, &ActionManagerPrivate::actionTriggered);
    return command;
}

void ActionManagerPrivate::setContext(const Context& context) {
    // Every command follows every change, even when the list is the same.
    m_context = context;
    for (Action* command : qAsConst(m_idCmdMap)) command->setCurrentContext(m_context);
}

// One shared id is enough; an empty context on either side gives false.
bool ActionManagerPrivate::hasContext(const Context& context) const {
    for (Id id : m_context)
        if (context.contains(id)) return true;
    return false;
}

void ActionManagerPrivate::actionTriggered() {
    auto* action = qobject_cast<QAction*>(sender());
    if (action) showShortcutPopup(action->shortcut().toString(QKeySequence::PortableText));
}

// Needs some widget to show the text on: the active window, else the first top-level widget, else
// the desktop.
void ActionManagerPrivate::showShortcutPopup(const QString& shortcut) {
    if (shortcut.isEmpty() || !m_presentationModeEnabled) return;
    QWidget* window = QApplication::activeWindow();
    if (!window) {
        const QWidgetList topLevels = QApplication::topLevelWidgets();
        if (!topLevels.isEmpty()) window = topLevels.front();
    }
    if (!window) {
        QDesktopWidget* desktop = QApplication::desktop();
        if (!desktop) {
            Utils::softAssert(
                "\"QApplication::desktop()\" in file ZUvir/src/qtc/actionmanager/actionmanager, "
                "line 441");
            return;
        }
        // The desktop widget is the screen's own widget in this Qt.
        window = desktop;
    }
    Utils::FadingIndicator::showText(window, shortcut, Utils::FadingIndicator::LargeText);
}

} // namespace Internal
} // namespace Core
