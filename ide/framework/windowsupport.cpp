/*
 * Gives a window its own command context, a full-screen command and an entry in the window menu.
 * WindowSupport watches the window's events and passes activation and visibility on to WindowList,
 * whose static lists are shared by all windows. A menu click runs the other way: the action's
 * position in its list picks the window to raise.
 */
#include "framework/windowsupport.h"

#include <QtCore/QEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>

#include "framework/actionmanager/actioncontainer.h"
#include "framework/actionmanager/actionmanager.h"
#include "framework/icore.h"
#include "framework/utils/qtcassert.h"

namespace Core::Internal {

// Index i means the same entry in all three lists, so they must grow and shrink together.
QList<QWidget*> WindowList::m_windows;
QList<QAction*> WindowList::m_windowActions;
QList<Id> WindowList::m_windowActionIds;

WindowSupport::WindowSupport(QWidget* window, const Context& context)
    : QObject(window), m_window(window) {
    m_window->installEventFilter(this);

    m_contextObject = new IContext(this);
    m_contextObject->setWidget(window);
    m_contextObject->setContext(context);
    ICore::addContextObject(m_contextObject);

    m_toggleFullScreenAction = new QAction(this);
    updateFullScreenAction();
    ActionManager::registerAction(m_toggleFullScreenAction, "ORVIK.ToggleFullScreen", context);
    connect(m_toggleFullScreenAction, &QAction::triggered, this, &WindowSupport::toggleFullScreen);

    WindowList::addWindow(window);

    connect(ICore::instance(), &ICore::coreAboutToClose, this, [this] { m_shutdown = true; });
}

WindowSupport::~WindowSupport() {
    // While the core closes, the registry and the list go anyway.
    if (m_shutdown) return;
    ActionManager::unregisterAction(m_toggleFullScreenAction, "ORVIK.ToggleFullScreen");
    ICore::removeContextObject(m_contextObject);
    // The window is this object's parent and may be in the middle of its own destruction here;
    // removeWindow only compares the pointer and never calls into it.
    WindowList::removeWindow(m_window);
}

// Only observes: it returns false for every event, so the window still handles each one itself.
bool WindowSupport::eventFilter(QObject* obj, QEvent* event) {
    if (obj != m_window) return false;
    switch (event->type()) {
    case QEvent::WindowStateChange:
        updateFullScreenAction();
        break;
    case QEvent::WindowActivate:
        WindowList::setActiveWindow(m_window);
        break;
    case QEvent::Hide:
        // A minimised window stays in the menu.
        WindowList::setWindowVisible(m_window, m_window->isMinimized());
        break;
    case QEvent::Show:
        WindowList::setWindowVisible(m_window, true);
        break;
    default:
        break;
    }
    return false;
}

void WindowSupport::toggleFullScreen() {
    // XOR flips just the full-screen bit, so a maximised window is maximised again afterwards. The
    // WindowStateChange event that follows updates the check mark.
    m_window->setWindowState(m_window->windowState() ^ Qt::WindowFullScreen);
}

void WindowSupport::updateFullScreenAction() {
    m_toggleFullScreenAction->setCheckable(true);
    m_toggleFullScreenAction->setChecked(m_window->isFullScreen());
}

void WindowList::addWindow(QWidget* window) {
    m_windows.append(window);
    // The size is read after the append, so the first window gets the suffix 1. Removal drops the
    // last id, so the ids in use stay 1 to n and a new one can't collide.
    const Id id = Id("QtCreator.Window.").withSuffix(m_windows.size());
    m_windowActionIds.append(id);
    auto* action = new QAction(window->windowTitle());
    m_windowActions.append(action);
    QObject::connect(action, &QAction::triggered, action, [action] { activateWindow(action); });
    action->setCheckable(true);
    action->setChecked(false);
    Command* cmd = ActionManager::registerAction(action, id, Context(Id("Global Context")));
    cmd->setAttribute(Command::CA_UpdateText);
    if (ActionContainer* menu = ActionManager::actionContainer("ORVIK.Menu.Window"))
        menu->addAction(cmd, "ORVIK.Group.Window.List");
    action->setVisible(window->isVisible() || window->isMinimized());
    QObject::connect(window, &QWidget::windowTitleChanged, action,
                     [window] { updateTitle(window); });
    // A window that is already active sends no new WindowActivate event, so its mark is set here.
    if (QApplication::activeWindow() == window) setActiveWindow(window);
}

void WindowList::removeWindow(QWidget* window) {
    const int index = m_windows.indexOf(window);
    if (index < 0) {
        Utils::softAssert("\"index >= 0\" in file ZUvir/src/qtc/windowsupport, line 208");
        return;
    }
    // Whichever window goes, the last action and id are dropped and later windows move down one
    // position. With windows A, B and C, removing A deletes the third action, and B and C put
    // their titles on the first and second. The action is unregistered while it still exists.
    ActionManager::unregisterAction(m_windowActions.last(), m_windowActionIds.last());
    delete m_windowActions.takeLast();
    m_windowActionIds.removeLast();
    m_windows.removeOne(window);
    for (int i = index; i < m_windows.size(); ++i) updateTitle(m_windows.at(i));
}

void WindowList::updateTitle(QWidget* window) {
    const int index = m_windows.indexOf(window);
    if (index < 0) {
        Utils::softAssert("\"index >= 0\" in file ZUvir/src/qtc/windowsupport, line 194");
        return;
    }
    if (index >= m_windowActions.size()) {
        Utils::softAssert(
            "\"index < m_windowActions.size()\" in file ZUvir/src/qtc/windowsupport, line 195");
        return;
    }
    QString title = window->windowTitle();
    const QString suffix = QStringLiteral("- ORVIK %1.%2").arg(26).arg(1);
    // For "main.e - ORVIK 26.1" this cuts the 12 characters of the suffix, and trimming drops the
    // space left after "main.e".
    if (title.endsWith(suffix, Qt::CaseSensitive)) title.chop(suffix.size());
    m_windowActions.at(index)->setText(title.trimmed());
}

// Sets every mark, so the previous window loses its own; a window that isn't listed clears them
// all.
void WindowList::setActiveWindow(QWidget* window) {
    for (int i = 0; i < m_windows.size() && i < m_windowActions.size(); ++i)
        m_windowActions.at(i)->setChecked(m_windows.at(i) == window);
}

void WindowList::setWindowVisible(QWidget* window, bool visible) {
    const int index = m_windows.indexOf(window);
    if (index < 0) {
        Utils::softAssert("\"index >= 0\" in file ZUvir/src/qtc/windowsupport, line 229");
        return;
    }
    if (index >= m_windowActions.size()) {
        Utils::softAssert(
            "\"index < m_windowActions.size()\" in file ZUvir/src/qtc/windowsupport, line 230");
        return;
    }
    m_windowActions.at(index)->setVisible(visible);
}

void WindowList::activateWindow(QAction* action) {
    const int index = m_windowActions.indexOf(action);
    if (index < 0) {
        Utils::softAssert("\"index >= 0\" in file ZUvir/src/qtc/windowsupport, line 186");
        return;
    }
    if (index >= m_windows.size()) {
        Utils::softAssert(
            "\"index < m_windows.size()\" in file ZUvir/src/qtc/windowsupport, line 187");
        return;
    }
    QWidget* window = m_windows.at(index);
    if (!window) return;
    // Raising and the comparison with the main window need the top-level widget, which may be an
    // ancestor of the listed one.
    window = window->window();
    if (window == ICore::mainWindow()) {
        ICore::raiseMainWindow();
        return;
    }
    window->raise();
    window->activateWindow();
}

} // namespace Core::Internal
