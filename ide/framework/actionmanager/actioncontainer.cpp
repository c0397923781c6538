/*
 * Keeps Qt menus and menu bars filled with commands and submenus in ordered groups, and greys out
 * or hides a menu with nothing usable in it. An added entry is recorded in its group, then
 * inserted into the widget ahead of the next filled group, through hooks that the menu and menu
 * bar classes implement. Such changes, and changes in a command's active state, request an update;
 * requests are merged into one pass run from the event loop. That pass looks through groups and
 * submenus for a usable entry and applies the container's policy.
 */
#include "framework/actionmanager/actioncontainer.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAction>

#include "framework/actionmanager/actioncontainer_p.h"
#include "framework/actionmanager/actionmanager.h"
#include "framework/actionmanager/command.h"
#include "framework/utils/qtcassert.h"

namespace Core {

Command* ActionContainer::addSeparator(Id group) {
    static const Context global(Id("Global Context"));
    return addSeparator(global, group, nullptr);
}

namespace Internal {

// Entries added without a group go to Two, leaving One and Three for what must come before or
// after. The update can be requested here although updateInternal is still pure virtual, because
// the timer fires only after construction.
ActionContainerPrivate::ActionContainerPrivate(Id id) : m_id(id) {
    appendGroup("ORVIK.Group.Default.One");
    appendGroup("ORVIK.Group.Default.Two");
    appendGroup("ORVIK.Group.Default.Three");
    scheduleUpdate();
}

void ActionContainerPrivate::appendGroup(Id group) {
    m_groups.append(Group(group));
}

// With groups A, B, inserting X before B gives A, X, B. An unknown before leaves the list
// unchanged.
void ActionContainerPrivate::insertGroup(Id before, Id group) {
    for (int i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i].id == before) {
            m_groups.insert(i, Group(group));
            return;
        }
    }
}

namespace {

QList<Group>::const_iterator findGroup(const QList<Group>& groups, Id id) {
    return std::find_if(groups.constBegin(), groups.constEnd(),
                        [id](const Group& g) { return g.id == id; });
}

} // namespace

QAction* ActionContainerPrivate::insertLocation(Id group) const {
    const auto it = findGroup(m_groups, group);
    if (it == m_groups.constEnd()) {
        Utils::softAssert("\"it != m_groups.constEnd()\" in file "
                          "ZUvir/src/qtc/actionmanager/actioncontainer, line 205");
        return nullptr;
    }
    return insertLocation(it);
}

// Finds the first item of the next filled group. With One = {a}, Two = {}, Three = {c}, a new
// entry for One or Two goes before c; one for Three gets null, which Qt takes as append.
QAction* ActionContainerPrivate::insertLocation(QList<Group>::const_iterator group) const {
    for (++group; group != m_groups.constEnd(); ++group) {
        if (group->items.isEmpty()) continue;
        QObject* item = group->items.first();
        if (auto* cmd = qobject_cast<Command*>(item)) return cmd->action();
        if (auto* container = qobject_cast<ActionContainer*>(item)) {
            // A submenu stands in its parent as its menuAction.
            if (container->menu()) return container->menu()->menuAction();
        }
        Utils::softAssert(
            "\"false\" in file ZUvir/src/qtc/actionmanager/actioncontainer, line 223");
        return nullptr;
    }
    return nullptr;
}

bool ActionContainerPrivate::canAddAction(Command* action) {
    return action && action->action();
}

void ActionContainerPrivate::addAction(Command* command, Id groupId) {
    if (!canAddAction(command)) return;
    const Id actualGroup = groupId.isValid() ? groupId : Id("ORVIK.Group.Default.Two");
    const auto groupIt = findGroup(m_groups, actualGroup);
    if (groupIt == m_groups.constEnd()) {
        Utils::softAssert("\"groupIt != m_groups.constEnd()\" in file "
                          "ZUvir/src/qtc/actionmanager/actioncontainer, line 237");
        return;
    }
    QAction* before = insertLocation(groupIt);
    // Write access may detach the QList and invalidate groupIt, so it is turned into an index here
    // and not used again.
    m_groups[int(groupIt - m_groups.constBegin())].items.append(command);
    connect(command, &Command::activeStateChanged, this, &ActionContainerPrivate::scheduleUpdate);
    connect(command, &QObject::destroyed, this, &ActionContainerPrivate::itemDestroyed);
    insertAction(before, command->action());
    scheduleUpdate();
}

void ActionContainerPrivate::addMenu(ActionContainer* menu, Id groupId) {
    // Relies on every container deriving from ActionContainerPrivate. A null menu stays null
    // through the cast and is rejected next, as are menu bars.
    auto* container = static_cast<ActionContainerPrivate*>(menu);
    if (!container || !container->canBeAddedToMenu()) return;
    const Id actualGroup = groupId.isValid() ? groupId : Id("ORVIK.Group.Default.Two");
    const auto groupIt = findGroup(m_groups, actualGroup);
    if (groupIt == m_groups.constEnd()) {
        Utils::softAssert("\"groupIt != m_groups.constEnd()\" in file "
                          "ZUvir/src/qtc/actionmanager/actioncontainer, line 257");
        return;
    }
    QAction* before = insertLocation(groupIt);
    m_groups[int(groupIt - m_groups.constBegin())].items.append(menu);
    connect(menu, &QObject::destroyed, this, &ActionContainerPrivate::itemDestroyed);
    if (container->menu()) insertMenu(before, container->menu());
    scheduleUpdate();
}

void ActionContainerPrivate::addMenu(ActionContainer* before, ActionContainer* menu, Id groupId) {
    auto* container = static_cast<ActionContainerPrivate*>(menu);
    if (!container || !container->canBeAddedToMenu()) return;
    const Id actualGroup = groupId.isValid() ? groupId : Id("ORVIK.Group.Default.Two");
    const auto groupIt = findGroup(m_groups, actualGroup);
    if (groupIt == m_groups.constEnd()) {
        Utils::softAssert("\"groupIt != m_groups.constEnd()\" in file "
                          "ZUvir/src/qtc/actionmanager/actioncontainer, line 275");
        return;
    }
    // The place is in front of a given menu rather than at the end of the group; null, when before
    // is missing or has no menu, means append.
    QAction* location = before && before->menu() ? before->menu()->menuAction() : nullptr;
    m_groups[int(groupIt - m_groups.constBegin())].items.append(menu);
    connect(menu, &QObject::destroyed, this, &ActionContainerPrivate::itemDestroyed);
    if (container->menu()) insertMenu(location, container->menu());
    scheduleUpdate();
}

Command* ActionContainerPrivate::addSeparator(const Context& context, Id group,
                                              QAction** outSeparator) {
    // One counter for every container of the process.
    static int separatorIdCount = 0;
    // The container is the parent and deletes the separator; outSeparator only lends it.
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    // Ids must differ, since registerAction would add a second action under a known id to the
    // existing command. The first separator gets 1, the next 2, even in another container.
    const Id sepId = id().withSuffix(".Separator.").withSuffix(++separatorIdCount);
    Command* cmd = ActionManager::registerAction(separator, sepId, context, false);
    addAction(cmd, group);
    if (outSeparator) *outSeparator = separator;
    return cmd;
}

// Commands and submenus are taken out but not deleted, and submenus are emptied as well. The
// connections are cut so that an item added again later is not connected twice.
void ActionContainerPrivate::clear() {
    for (Group& group : m_groups) {
        for (QObject* item : qAsConst(group.items)) {
            if (auto* command = qobject_cast<Command*>(item)) {
                removeAction(command->action());
                disconnect(command, &Command::activeStateChanged, this,
                           &ActionContainerPrivate::scheduleUpdate);
                disconnect(command, &QObject::destroyed, this,
                           &ActionContainerPrivate::itemDestroyed);
            } else if (auto* container = qobject_cast<ActionContainer*>(item)) {
                container->clear();
                disconnect(container, &QObject::destroyed, this,
                           &ActionContainerPrivate::itemDestroyed);
                if (container->menu()) removeMenu(container->menu());
            }
        }
        group.items.clear();
    }
    scheduleUpdate();
}

void ActionContainerPrivate::itemDestroyed() {
    // When destroyed arrives only the QObject part is left, so the item is matched by address and
    // must not be cast.
    QObject* gone = sender();
    for (Group& group : m_groups) {
        if (group.items.removeAll(gone) > 0) break;
    }
}

// Ten entries added in a row cause one pass, once control returns to the event loop. As the
// timer's context object is this container, deleting it cancels the pass.
void ActionContainerPrivate::scheduleUpdate() {
    if (m_updateRequested) return;
    m_updateRequested = true;
    QTimer::singleShot(0, this, &ActionContainerPrivate::update);
}

void ActionContainerPrivate::update() {
    updateInternal();
    // Cleared last, so requests raised by the pass itself are absorbed instead of starting
    // another.
    m_updateRequested = false;
}

// --- menus ---

MenuActionContainer::MenuActionContainer(Id id) : ActionContainerPrivate(id), m_menu(new QMenu) {
    m_menu->setObjectName(id.toString());
    setOnAllDisabledBehavior(Disable);
}

MenuActionContainer::~MenuActionContainer() {
    // Null if the menu was destroyed elsewhere, and deleting null does nothing.
    delete m_menu.data();
}

// A menu destroyed by someone else takes no entries and counts as empty.
void MenuActionContainer::insertAction(QAction* before, QAction* action) {
    if (m_menu) m_menu->insertAction(before, action);
}

void MenuActionContainer::insertMenu(QAction* before, QMenu* menu) {
    if (m_menu) m_menu->insertMenu(before, menu);
}

void MenuActionContainer::removeAction(QAction* action) {
    if (m_menu) m_menu->removeAction(action);
}

void MenuActionContainer::removeMenu(QMenu* menu) {
    if (m_menu) m_menu->removeAction(menu->menuAction());
}

bool MenuActionContainer::updateInternal() {
    // Under Show the menu action is left alone, so there is nothing to evaluate.
    if (onAllDisabledBehavior() == Show) return true;
    if (!m_menu) return false;
    // Grouped items are struck from this copy as they are visited. What is left when none was
    // usable was put into the QMenu directly, and an enabled entry there still counts.
    QList<QAction*> actions = m_menu->actions();
    bool hasItems = false;
    for (const Group& group : qAsConst(m_groups)) {
        for (QObject* item : group.items) {
            if (auto* container = qobject_cast<ActionContainerPrivate*>(item)) {
                if (container->menu()) actions.removeAll(container->menu()->menuAction());
                // A container listed in itself would otherwise recurse without end.
                if (container == this) continue;
                if (container->updateInternal()) {
                    hasItems = true;
                    break;
                }
            } else if (auto* command = qobject_cast<Command*>(item)) {
                actions.removeAll(command->action());
                if (command->isActive()) {
                    hasItems = true;
                    break;
                }
            } else {
                Utils::softAssert(
                    "\"false\" in file ZUvir/src/qtc/actionmanager/actioncontainer, line 452");
            }
        }
        if (hasItems) break;
    }
    if (!hasItems) {
        for (const QAction* action : qAsConst(actions)) {
            if (!action->isSeparator() && action->isEnabled()) {
                hasItems = true;
                break;
            }
        }
    }
    if (onAllDisabledBehavior() == Hide)
        m_menu->menuAction()->setVisible(hasItems);
    else if (onAllDisabledBehavior() == Disable)
        m_menu->menuAction()->setEnabled(hasItems);
    return hasItems;
}

// --- menu bars ---

MenuBarActionContainer::MenuBarActionContainer(Id id) : ActionContainerPrivate(id) {
    // A bar is left alone by default, whatever its entries.
    setOnAllDisabledBehavior(Show);
}

void MenuBarActionContainer::insertAction(QAction* before, QAction* action) {
    if (m_menuBar) m_menuBar->insertAction(before, action);
}

void MenuBarActionContainer::insertMenu(QAction* before, QMenu* menu) {
    if (m_menuBar) m_menuBar->insertMenu(before, menu);
}

void MenuBarActionContainer::removeAction(QAction* action) {
    if (m_menuBar) m_menuBar->removeAction(action);
}

void MenuBarActionContainer::removeMenu(QMenu* menu) {
    if (m_menuBar) m_menuBar->removeAction(menu->menuAction());
}

bool MenuBarActionContainer::updateInternal() {
    if (onAllDisabledBehavior() == Show) return true;
    if (!m_menuBar) return false;
    bool hasItems = false;
    for (const QAction* action : m_menuBar->actions()) {
        // Visibility decides here, not the enabled state: a bar with only greyed-out menus still
        // has items, one with only hidden menus has none.
        if (action->isVisible()) {
            hasItems = true;
            break;
        }
    }
    if (onAllDisabledBehavior() == Hide)
        m_menuBar->setVisible(hasItems);
    else if (onAllDisabledBehavior() == Disable)
        m_menuBar->setEnabled(hasItems);
    return hasItems;
}

} // namespace Internal
} // namespace Core
