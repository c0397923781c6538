#include "framework/modemanager.h"

#include <QtCore/QMap>
#include <QtCore/QVector>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>

#include <climits>
#include <cmath>

#include "common/idehelpers.h"
#include "framework/actionmanager/actionmanager.h"
#include "framework/actionmanager/command.h"
#include "framework/fancyactionbar.h"
#include "framework/fancytabwidget.h"
#include "framework/icore.h"
#include "framework/imode.h"
#include "framework/utils/qtcassert.h"

namespace Core {

struct ModeManagerPrivate {
    MainWindow* m_mainWindow;
    Internal::FancyTabWidget* m_modeStack;
    Internal::FancyActionBar* m_actionBar;
    // Action priorities; a null action is the selector's placeholder above all.
    QMultiMap<QAction*, int> m_actions;
    QVector<IMode*> m_modes;
    QVector<Command*> m_modeCommands;
    Context m_addedContexts;
    int m_oldCurrent = -1;
    bool m_modeSelectorVisible = true;
};

// Both stay null while no manager exists (before the main window makes it,
// after it is gone, and in tools and tests without a main window); the
// class-level functions then do nothing and answer the empty value.
namespace {
ModeManager* m_instance = nullptr;
ModeManagerPrivate* d = nullptr;

int indexOf(Id id) {
    if (!d) return -1;
    for (int i = 0; i < d->m_modes.count(); ++i)
        if (d->m_modes.at(i)->id() == id) return i;
    return -1;
}
} // namespace

ModeManager::ModeManager(MainWindow* mainWindow, Internal::FancyTabWidget* modeStack) {
    m_instance = this;
    d = new ModeManagerPrivate{mainWindow, modeStack, nullptr, {}, {}, {}, {}, -1, true};
    d->m_actionBar = new Internal::FancyActionBar(modeStack);
    d->m_modeStack->addCornerWidget(d->m_actionBar);
    d->m_modeStack->setSelectionWidgetVisible(d->m_modeSelectorVisible);

    connect(d->m_modeStack, &Internal::FancyTabWidget::currentAboutToShow, this,
            &ModeManager::currentTabAboutToChange);
    connect(d->m_modeStack, &Internal::FancyTabWidget::currentChanged, this,
            &ModeManager::currentTabChanged);
    connect(d->m_modeStack, &Internal::FancyTabWidget::menuTriggered, this,
            &ModeManager::showModeMenu);
}

ModeManager::~ModeManager() {
    delete d;
    d = nullptr;
    m_instance = nullptr;
}

ModeManager* ModeManager::instance() {
    return m_instance;
}

Internal::FancyActionBar* ModeManager::actionBar() {
    return d ? d->m_actionBar : nullptr;
}

Id ModeManager::currentMode() {
    if (!d) return Id();
    const int currentIndex = d->m_modeStack->currentIndex();
    if (currentIndex < 0 || currentIndex >= d->m_modes.size()) return Id();
    return d->m_modes.at(currentIndex)->id();
}

IMode* ModeManager::currentModeObject() {
    if (!d) return nullptr;
    const int currentIndex = d->m_modeStack->currentIndex();
    if (currentIndex < 0 || currentIndex >= d->m_modes.size()) return nullptr;
    return d->m_modes.at(currentIndex);
}

IMode* ModeManager::modeForId(Id id) {
    const int index = indexOf(id);
    return index >= 0 ? d->m_modes.at(index) : nullptr;
}

int ModeManager::indexOfMode(Id id) {
    return indexOf(id);
}

void ModeManager::activateMode(Id id) {
    const int index = indexOf(id);
    if (index >= 0 && d->m_modeStack->currentIndex() != index)
        d->m_modeStack->setCurrentIndex(index);
}

void ModeManager::activateModeSilently(Id id) {
    const int index = indexOf(id);
    if (index < 0 || d->m_modeStack->currentIndex() == index) return;
    const bool blocked = d->m_modeStack->blockSignals(true);
    d->m_modeStack->setCurrentIndex(index);
    d->m_modeStack->blockSignals(blocked);
}

void ModeManager::addMode(QObject* obj) {
    auto* mode = qobject_cast<IMode*>(obj);
    if (!mode) return;
    ICore::addContextObject(mode);

    int index = 0;
    for (const IMode* m : qAsConst(d->m_modes))
        if (m->priority() > mode->priority()) ++index;

    registerObject(mode->widget());
    d->m_modes.insert(index, mode);
    d->m_modeStack->insertTab(index, mode->widget(), mode->icon(), mode->displayName(),
                              mode->menu() != nullptr);
    d->m_modeStack->setTabEnabled(index, mode->isEnabled());

    const Id actionId = mode->id().withPrefix("ORVIK.Mode.");
    auto* action = new QAction(tr("Switch to <b>%1</b> mode").arg(mode->displayName()), this);
    Command* cmd = ActionManager::registerAction(action, actionId, Context(Id("Global Context")));
    d->m_modeCommands.insert(index, cmd);
    connect(cmd, &Command::keySequenceChanged, this, &ModeManager::updateModeToolTip);
    for (int i = 0; i < d->m_modeCommands.size(); ++i) {
        Command* currentCmd = d->m_modeCommands.at(i);
        // A shortcut the user changed stays; one at its default follows
        // the mode's new position.
        const bool currentlyHasDefaultSequence =
            currentCmd->keySequence() == currentCmd->defaultKeySequence();
        currentCmd->setDefaultKeySequence(
            QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1), QKeySequence::NativeText));
        if (currentlyHasDefaultSequence)
            currentCmd->setKeySequence(currentCmd->defaultKeySequence());
    }

    const Id id = mode->id();
    connect(action, &QAction::triggered, [id] { ModeManager::activateMode(id); });
    connect(mode, &IMode::enabledStateChanged, m_instance, &ModeManager::modeEnabledStateChanged);
}

void ModeManager::removeMode(QObject* obj) {
    auto* mode = qobject_cast<IMode*>(obj);
    if (!mode || !d) return;
    const int index = d->m_modes.indexOf(mode);
    if (index < 0) return;
    d->m_modes.remove(index);
    d->m_modeCommands.remove(index);
    d->m_modeStack->removeTab(index);
    ICore::removeContextObject(mode);
}

void ModeManager::updateModeToolTip() {
    auto* cmd = qobject_cast<Command*>(sender());
    if (!cmd) return;
    const int index = d->m_modeCommands.indexOf(cmd);
    if (index >= 0) d->m_modeStack->setTabToolTip(index, cmd->action()->toolTip());
}

void ModeManager::modeEnabledStateChanged() {
    auto* mode = qobject_cast<IMode*>(sender());
    if (!mode) {
        Utils::softAssert("\"mode\" in file ZUvir/src/qtc/modemanager, line 235");
        return;
    }
    const int index = d->m_modes.indexOf(mode);
    if (index < 0) {
        Utils::softAssert("\"index >= 0\" in file ZUvir/src/qtc/modemanager, line 237");
        return;
    }
    d->m_modeStack->setTabEnabled(index, mode->isEnabled());
    // Away from a disabled current mode, to the first enabled other one.
    if (mode->id() == currentMode() && !mode->isEnabled()) {
        for (const IMode* other : qAsConst(d->m_modes)) {
            if (other != mode && other->isEnabled()) {
                activateMode(other->id());
                break;
            }
        }
    }
}

void ModeManager::addAction(QAction* action, int priority) {
    if (!d) return;
    int index = 0;
    for (auto it = d->m_actions.cbegin(); it != d->m_actions.cend(); ++it)
        if (it.value() > priority) ++index;
    d->m_actions.insert(action, priority);
    d->m_actionBar->insertAction(index, action);
}

void ModeManager::addSelectorAction(QAction* action) {
    if (!d) return;
    d->m_actions.insert(nullptr, INT_MAX);
    d->m_actionBar->addSelectorAction(action);
}

void ModeManager::currentTabAboutToChange(int index) {
    if (index >= 0 && index < d->m_modes.size()) {
        if (IMode* mode = d->m_modes.at(index)) emit currentModeAboutToChange(mode->id());
    }
}

void ModeManager::currentTabChanged(int index) {
    if (index < 0 || index >= d->m_modes.size()) return;
    IMode* mode = d->m_modes.at(index);
    ICore::updateAdditionalContexts(d->m_addedContexts, mode->context(), ICore::Low);
    d->m_addedContexts = mode->context();
    IMode* oldMode = d->m_oldCurrent >= 0 && d->m_oldCurrent < d->m_modes.size()
                         ? d->m_modes.at(d->m_oldCurrent)
                         : nullptr;
    d->m_oldCurrent = index;
    emit currentModeChanged(mode->id(), oldMode ? oldMode->id() : Id());
}

void ModeManager::showModeMenu(int index, QMouseEvent* event) {
    QMenu* menu = d->m_modes.at(index)->menu();
    if (!menu) {
        Utils::softAssert(
            "\"m_modes.at(index)->menu()\" in file ZUvir/src/qtc/modemanager, line 91");
        return;
    }
    const QPointF pos = event->screenPos();
    menu->popup(QPoint(int(std::lround(pos.x())), int(std::lround(pos.y()))));
}

void ModeManager::setModeSelectorVisible(bool visible) {
    d->m_modeSelectorVisible = visible;
    d->m_modeStack->setSelectionWidgetVisible(visible);
}

bool ModeManager::isModeSelectorVisible() {
    return d && d->m_modeSelectorVisible;
}

void ModeManager::focusCurrentMode() {
    if (!d) return;
    IMode* mode = currentModeObject();
    if (!mode) {
        Utils::softAssert("\"mode\" in file ZUvir/src/qtc/modemanager, line 322");
        return;
    }
    QWidget* widget = mode->widget();
    if (!widget) return;
    QWidget* focusWidget = widget->focusWidget();
    (focusWidget ? focusWidget : widget)->setFocus(Qt::OtherFocusReason);
}

Id ModeManager::nextModeId(Id id) {
    if (!d || d->m_modes.isEmpty()) return Id();
    const int index = indexOf(id.isValid() ? id : currentMode());
    if (index < 0) return Id();
    return d->m_modes.at((index + 1) % d->m_modes.size())->id();
}

Id ModeManager::previousModeId(Id id) {
    if (!d || d->m_modes.isEmpty()) return Id();
    const int index = indexOf(id.isValid() ? id : currentMode());
    if (index < 0) return Id();
    return d->m_modes.at((index + d->m_modes.size() - 1) % d->m_modes.size())->id();
}

} // namespace Core
