/*
 * Keeps a page's documents in one or more tab groups and holds m_groups and the splitter in the
 * same order, so a group's neighbours can be looked up in either. Signals of the groups come in
 * through the connections made in newGroup and end in closing, moving or activating a tab. The
 * menu and split actions do not take a tab as argument: they work on m_contextGroup and
 * m_contextTab, which have to be set first. m_activeWidget follows the current tab and decides
 * where new tabs go and what cycling and closing act on. While no tab is open, the inner window
 * shows the placeholder, if one is set, in place of the splitter.
 */
#include "pages/tabbedpage.h"

#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QShortcut>
#include <QtWidgets/QSplitter>

#include "canvasbase/iconfactory.h"
#include "pages/opmainwindow.h"
#include "pages/ovtabbar.h"
#include "pages/ovtabwidget.h"

namespace {
// The icons of the tab menu's group entries.
constexpr int HorizontalSplitIconId = 14;
constexpr int VerticalSplitIconId = 15;
constexpr int CloseGroupIconId = 96;
} // namespace

TabbedPage::TabbedPage(QMainWindow* parent) : OrvikPage(parent) {
    m_splitter = new QSplitter(Qt::Vertical);
    // Keeps a group from being dragged down to zero size, where its tabs would be out of reach.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    innerWindow()->setCentralWidget(m_splitter);
    auto* next = new QShortcut(QKeySequence(int(Qt::CTRL) | int(Qt::Key_QuoteLeft)), innerWindow());
    next->setContext(Qt::WindowShortcut);
    connect(next, &QShortcut::activated, this, &TabbedPage::cycleActiveDocStack);
    auto* previous = new QShortcut(
        QKeySequence(int(Qt::CTRL) | int(Qt::SHIFT) | int(Qt::Key_QuoteLeft)), innerWindow());
    previous->setContext(Qt::WindowShortcut);
    connect(previous, &QShortcut::activated, this, &TabbedPage::reverseCycleActiveDocStack);
}

TabbedPage::~TabbedPage() {
    // Of the splitter and the empty page, the one not shown in the inner
    // window has been taken out of it and has no parent.
    if (m_emptyPageWidget && innerWindow()->centralWidget() != m_emptyPageWidget)
        delete m_emptyPageWidget;
    if (m_splitter && !m_splitter->parent()) delete m_splitter;
}

bool TabbedPage::anyTabs() const {
    for (OVTabWidget* group : m_groups)
        if (group->count() > 0) return true;
    return false;
}

// The group is made without a parent; the splitter takes ownership when tabAddGroup puts it in.
OVTabWidget* TabbedPage::newGroup() {
    auto* group = new OVTabWidget;
    connect(group, &OVTabWidget::requestRemoval, this, &TabbedPage::tabRemoveTab);
    connect(group, &OVTabWidget::tabContextMenuRequested, this, &TabbedPage::showTabContextMenu);
    connect(group, &OVTabWidget::tabDragEnd, this, &TabbedPage::tabHandleDragEnd);
    connect(group, &OVTabWidget::requestTabDeleteCheck, this, &TabbedPage::tabDeleteCheck);
    connect(group, &OVTabWidget::currentTabChanged, this, &TabbedPage::notifyTabChanged);
    connect(group, &OVTabWidget::tabDeleted, this, [this] { updateEmptyPageWidget(true); });
    return group;
}

// Without insertTab the group goes to the end, otherwise right behind insertTab. A group that is
// not in the list gives -1, which puts the new one first in both the list and the splitter.
void TabbedPage::tabAddGroup(OVTabWidget* insertTab) {
    OVTabWidget* group = newGroup();
    const int at = insertTab ? m_groups.indexOf(insertTab) : -1;
    if (!insertTab) {
        m_groups.append(group);
        m_splitter->addWidget(group);
    } else {
        m_groups.insert(at + 1, group);
        m_splitter->insertWidget(at < 0 ? 0 : m_splitter->indexOf(insertTab) + 1, group);
    }
    // Shares the splitter's length evenly: at a height of 900 with three groups each gets 300.
    // Sizes the user had set by hand are lost.
    const int extent =
        m_splitter->orientation() == Qt::Vertical ? m_splitter->height() : m_splitter->width();
    QList<int> sizes;
    for (int i = 0; i < m_splitter->count(); ++i) sizes << extent / m_splitter->count();
    m_splitter->setSizes(sizes);
}

int TabbedPage::addTab(QWidget* widget, OVTabWidget* group, int index) {
    // Has to come before the insertion: once a tab exists, updateEmptyPageWidget returns early and
    // the splitter would stay out of the window.
    updateEmptyPageWidget(false);
    if (m_groups.isEmpty()) tabAddGroup();
    if (group) {
        if (index < 0) index = group->count();
    } else if (!m_activeWidget) {
        group = m_groups.first();
        index = group->count();
    } else {
        // A new tab opens right behind the active one, in the same group; with the active tab at
        // index 2 it is inserted at 3.
        const auto [activeGroup, activeIndex] = findTabGroup(m_activeWidget);
        if (activeGroup) {
            group = activeGroup;
            index = activeIndex + 1;
        } else {
            group = m_groups.first();
        }
    }
    // The label is a placeholder built from the requested index, so the first tab of an empty
    // group reads "Tab 0".
    const int at = group->insertTab(index, widget, QStringLiteral("Tab %1").arg(index));
    group->setCurrentIndex(at);
    m_activeWidget = widget;
    return at;
}

QPair<OVTabWidget*, int> TabbedPage::findTabGroup(QWidget* widget) const {
    for (OVTabWidget* group : m_groups) {
        const int index = group->indexOf(widget);
        if (index >= 0) return {group, index};
    }
    return {nullptr, -1};
}

// Compares the text as shown on the tab, ignoring case, so a "*" marker counts as part of the
// title. The first match in group order wins.
QPair<OVTabWidget*, int> TabbedPage::findTabByTitle(const QString& title) const {
    for (OVTabWidget* group : m_groups)
        for (int i = 0; i < group->count(); ++i)
            if (group->tabText(i).compare(title, Qt::CaseInsensitive) == 0) return {group, i};
    return {nullptr, -1};
}

QString TabbedPage::tabText(QWidget* widget) const {
    const auto [group, index] = findTabGroup(widget);
    return group ? group->tabText(index) : QString();
}

void TabbedPage::setTabText(QWidget* widget, const QString& text) {
    const auto [group, index] = findTabGroup(widget);
    if (group) group->setTabText(index, text);
}

void TabbedPage::setTabModified(QWidget* widget, bool modified) {
    const auto [group, index] = findTabGroup(widget);
    if (!group) return;
    QString title = group->tabText(index);
    // The marker is kept nowhere but in the title, so the title tells whether there is anything to
    // do. Setting "a.c" modified twice gives "a.c*", not "a.c**", and chop is reached only when a
    // "*" is there to remove.
    if (title.endsWith(QLatin1Char('*')) == modified) return;
    if (modified)
        title += QLatin1Char('*');
    else
        title.chop(1);
    group->setTabText(index, title);
}

void TabbedPage::setEmptyPageWidget(QWidget* widget) {
    m_emptyPageWidget = widget;
    updateEmptyPageWidget(true);
}

// Swaps the central widget between placeholder and splitter. With no placeholder set, or with a
// tab open in some group, everything stays as it is.
void TabbedPage::updateEmptyPageWidget(bool preferEmptyWidget) {
    if (!m_emptyPageWidget || anyTabs()) return;
    QWidget* target = preferEmptyWidget ? m_emptyPageWidget : static_cast<QWidget*>(m_splitter);
    QWidget* current = innerWindow()->centralWidget();
    if (target == current) return;
    const QSize size = current ? current->size() : QSize();
    if (current) {
        // QMainWindow deletes the old central widget when a new one is set. Taking it out first
        // keeps it alive for the next swap, and leaves it without a parent, which the destructor
        // relies on.
        innerWindow()->takeCentralWidget();
        current->hide();
    }
    if (size.isValid()) target->resize(size);
    innerWindow()->setCentralWidget(target);
    target->show();
}

// The group leaves the list and the splitter at once, so counts and neighbours are right
// immediately. The object itself lives on until the event loop runs, because the caller may have
// been reached from one of the group's own signals.
void TabbedPage::removeGroupLater(OVTabWidget* group) {
    m_groups.removeAll(group);
    group->hide();
    group->setParent(nullptr);
    group->deleteLater();
}

void TabbedPage::activateFirstTab() {
    // Cleared first because the old pointer may be the page just closed; with no tab left it stays
    // null.
    m_activeWidget = nullptr;
    for (OVTabWidget* group : qAsConst(m_groups))
        if (group->count() > 0) {
            setActiveWidget(group->currentWidget());
            return;
        }
}

// Returns false only when canCloseWidget refuses, and then nothing has changed. An index without a
// page counts as closed.
bool TabbedPage::tabRemoveTab(OVTabWidget* tabWidget, int tabIndex) {
    QWidget* widget = tabWidget->widget(tabIndex);
    if (!widget) {
        tabWidget->removeTab(tabIndex);
        return true;
    }
    if (!canCloseWidget(widget)) return false;
    tabWidget->removeTab(tabIndex);
    // Receivers get a page that is in no group any more but still alive; deletion waits for the
    // event loop.
    emit tabClosed(widget);
    widget->deleteLater();
    // The last remaining group is kept even when empty, so later tabs have a place to go.
    if (tabWidget->count() == 0 && m_groups.size() >= 2) removeGroupLater(tabWidget);
    activateFirstTab();
    return true;
}

void TabbedPage::closeSpecificWindow(QWidget* widget) {
    const auto [group, index] = findTabGroup(widget);
    if (group) tabRemoveTab(group, index);
}

void TabbedPage::closeActiveWindow() {
    const auto [group, index] = findTabGroup(m_activeWidget);
    if (group) tabRemoveTab(group, index);
}

// Closes what the page allows and leaves refused tabs open. g moves on only past a group that
// stays; when a group is removed, the next one slides into its position.
void TabbedPage::closeAllWindows() {
    int g = 0;
    while (g < m_groups.size()) {
        OVTabWidget* group = m_groups.at(g);
        if (group->count() == 0) {
            if (m_groups.size() > 1) {
                removeGroupLater(group);
                continue;
            }
            break;
        }
        int index = 0;
        bool refused = false;
        while (index < group->count()) {
            // Has to be worked out before the call, since afterwards the group may already be out
            // of m_groups.
            const bool wasLast = group->count() == 1 && m_groups.size() >= 2;
            if (tabRemoveTab(group, index)) {
                if (wasLast) break; // the group went with its last tab
            } else {
                refused = true;
                // Steps over the refused tab. With A, B, C and B refused: A closes at 0, B is
                // refused at 0, C closes at 1, and the loop ends with one tab left.
                ++index;
            }
        }
        if (refused || m_groups.contains(group)) {
            if (!refused && m_groups.size() == 1) break;
            ++g;
        }
    }
}

void TabbedPage::tabCloseGroupExceptActive() {
    if (!m_contextGroup) return;
    // Remembered as a widget, because its index shifts as tabs before it close. The tab kept is
    // the one the context points to, which need not be the active one.
    QWidget* kept = m_contextGroup->widget(m_contextTab);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    OVTabWidget* group = m_contextGroup;
    int index = 0;
    while (index < group->count()) {
        if (group->widget(index) == kept) {
            ++index;
            continue;
        }
        QCoreApplication::processEvents();
        // The first refusal ends the whole operation; the remaining tabs stay open.
        if (!tabRemoveTab(group, index)) break;
    }
    QApplication::restoreOverrideCursor();
}

void TabbedPage::showTabContextMenu(OVTabWidget* group, int index, const QPoint& position) {
    m_contextGroup = group;
    m_contextTab = index;
    delete m_tabMenu;
    m_tabMenu = new QMenu(tr("Tab Menu"), this);
    // Neighbours are taken by splitter position, the same way tabMoveGroup finds its target.
    const int s = m_splitter->indexOf(group);
    const int n = m_splitter->count();
    bool moves = false;
    if (s > 0) {
        m_tabMenu->addAction(tr("Move To Previous Group"), this, &TabbedPage::tabMovePreviousGroup);
        moves = true;
    }
    if (s < n - 1) {
        m_tabMenu->addAction(tr("Move To Next Group"), this, &TabbedPage::tabMoveNextGroup);
        moves = true;
    }
    if (moves) m_tabMenu->addSeparator();
    const bool several = group->count() >= 2;
    const QIcon horizontal = IconFactory::icon(HorizontalSplitIconId);
    const QIcon vertical = IconFactory::icon(VerticalSplitIconId);
    if (n == 1 && several) {
        QAction* h = m_tabMenu->addAction(horizontal, tr("New Horizontal Tab Group"), this,
                                          &TabbedPage::tabCreateHorizontalGroup);
        QAction* v = m_tabMenu->addAction(vertical, tr("New Vertical Tab Group"), this,
                                          &TabbedPage::tabCreateVerticalGroup);
        h->setIconVisibleInMenu(true);
        v->setIconVisibleInMenu(true);
        m_tabMenu->addSeparator();
    } else if (several) {
        // One splitter has one orientation for all its groups, so with several groups only the
        // direction already in use is offered. Stacked groups count as horizontal ones.
        const bool stacked = m_splitter->orientation() == Qt::Vertical;
        m_tabMenu->addAction(stacked ? horizontal : vertical,
                             stacked ? tr("New Horizontal Tab Group")
                                     : tr("New Vertical Tab Group"),
                             this, &TabbedPage::tabInsertGroup);
        m_tabMenu->addSeparator();
    }
    if (several)
        m_tabMenu->addAction(IconFactory::icon(CloseGroupIconId), tr("Close Group Except Current"),
                             this, &TabbedPage::tabCloseGroupExceptActive);
    // The menu takes ownership of these actions and is deleted the next time a context menu opens,
    // so an override has to make new ones on each call.
    const QList<QAction*> extra = extraTabMenuActions();
    for (QAction* action : extra) {
        action->setParent(m_tabMenu);
        m_tabMenu->addAction(action);
    }
    // popup returns at once; the chosen action runs later and finds its tab through the stored
    // context.
    if (!m_tabMenu->actions().isEmpty()) m_tabMenu->popup(group->mapToGlobal(position));
}

void TabbedPage::tabMovePreviousGroup() {
    tabMoveGroup(false);
}

void TabbedPage::tabMoveNextGroup() {
    tabMoveGroup(true);
}

void TabbedPage::tabMoveGroup(bool next) {
    if (!m_contextGroup) return;
    QWidget* widget = m_contextGroup->widget(m_contextTab);
    if (!widget) return;
    const int s = m_splitter->indexOf(m_contextGroup) + (next ? 1 : -1);
    if (s < 0 || s >= m_splitter->count()) return;
    auto* target = qobject_cast<OVTabWidget*>(m_splitter->widget(s));
    if (!target) return;
    // Title and tool tip belong to the tab, not the page, so they are read before removeTab drops
    // them.
    const QString title = m_contextGroup->tabText(m_contextTab);
    const QString tip = m_contextGroup->tabToolTip(m_contextTab);
    m_contextGroup->removeTab(m_contextTab);
    const int at = target->addTab(widget, title);
    target->setTabToolTip(at, tip);
    target->setCurrentIndex(at);
    m_activeWidget = widget;
    if (m_contextGroup->count() == 0) {
        m_groups.removeAll(m_contextGroup);
        // The page already belongs to the target, so it outlives the group. Clearing the context
        // makes a further tabMoveGroup return early instead of using the deleted group.
        delete m_contextGroup;
        m_contextGroup = nullptr;
    }
}

void TabbedPage::tabCreateGroup(Qt::Orientation orientation) {
    m_splitter->setOrientation(orientation);
    // With a single group, the appended one is its next neighbour, so tabMoveNextGroup carries the
    // context tab into it.
    tabAddGroup();
    tabMoveNextGroup();
}

// The names describe the dividing line, Qt's value the direction of layout: a vertical split puts
// the groups side by side, which is Qt::Horizontal.
void TabbedPage::tabCreateVerticalGroup() {
    tabCreateGroup(Qt::Horizontal);
}

void TabbedPage::tabCreateHorizontalGroup() {
    tabCreateGroup(Qt::Vertical);
}

// The new group goes right behind the context group, so that the move to the next group lands in
// it. The orientation stays.
void TabbedPage::tabInsertGroup() {
    tabAddGroup(m_contextGroup);
    tabMoveNextGroup();
}

// Points the context at the active tab, as opening the menu on it would, because the group
// operations read only the context.
void TabbedPage::tabInsertGroupOnActive() {
    const auto [group, index] = findTabGroup(m_activeWidget);
    if (group) {
        m_contextGroup = group;
        m_contextTab = index;
    }
    tabInsertGroup();
}

void TabbedPage::splitDocumentHorizontal() {
    const auto [group, index] = findTabGroup(m_activeWidget);
    if (group) {
        m_contextGroup = group;
        m_contextTab = index;
    }
    tabCreateHorizontalGroup();
}

void TabbedPage::splitDocumentVertical() {
    const auto [group, index] = findTabGroup(m_activeWidget);
    if (group) {
        m_contextGroup = group;
        m_contextTab = index;
    }
    tabCreateVerticalGroup();
}

// Merges all groups into the first by moving tab 0 of the second group again and again.
// tabMoveGroup appends and deletes an emptied group, so the third becomes the second and the order
// holds: [A, B], [C, D], [E] ends as A, B, C, D, E.
void TabbedPage::removeSplit() {
    if (m_groups.size() < 2) return;
    // Each move makes the moved tab active, so the tab active before is put back at the end.
    QWidget* remembered = m_activeWidget;
    while (m_groups.size() > 1) {
        auto* second = qobject_cast<OVTabWidget*>(m_splitter->widget(1));
        if (!second) break;
        if (second->count() == 0) {
            m_groups.removeAll(second);
            delete second;
            continue;
        }
        m_contextGroup = second;
        m_contextTab = 0;
        tabMoveGroup(false);
    }
    const auto [group, index] = findTabGroup(remembered);
    if (group) {
        group->setCurrentIndex(index);
        m_activeWidget = remembered;
    }
}

void TabbedPage::tabHandleDragEnd(OVTabWidget* source, int sourceIndex, OVTabWidget* target,
                                  int targetIndex) {
    // Groups with the same parent sit in the same splitter; a tab from another page's group is
    // turned away.
    if (!source || !target || source->parent() != target->parent()) return;
    if (source == target && (sourceIndex == targetIndex || targetIndex < 0)) return;
    QWidget* widget = source->widget(sourceIndex);
    if (!widget) return;
    const QString title = source->tabText(sourceIndex);
    const QString tip = source->tabToolTip(sourceIndex);
    source->removeTab(sourceIndex);
    // Dropped beside the tabs, the tab goes to the position of the target's current one.
    if (targetIndex < 0) targetIndex = target->currentIndex();
    // The index applies to the tabs left after removal, so within one group the tab ends up at the
    // index it was dropped on: A, B, C with 0 dragged to 2 gives B, C, A. A source emptied here
    // stays until tabDeleteCheck runs.
    const int at = target->insertTab(targetIndex, widget, title);
    target->setTabToolTip(at, tip);
    m_activeWidget = widget;
    target->setCurrentIndex(at);
}

void TabbedPage::tabDeleteCheck() {
    // Works on a copy because removeGroupLater changes m_groups. The size is read from the live
    // list, so of three empty groups two go and the last stays.
    const QList<OVTabWidget*> groups = m_groups;
    for (OVTabWidget* group : groups) {
        if (group->count() == 0 && m_groups.size() > 1)
            removeGroupLater(group);
        else
            group->updateTabListMenu();
    }
}

void TabbedPage::cycleActiveDocStack() {
    const auto [group, index] = findTabGroup(m_activeWidget);
    // Wraps at the end: with three tabs, index 2 goes to 0. A group that was found holds at least
    // the active tab, so the divisor is not zero.
    if (group) group->setCurrentIndex((index + 1) % group->count());
}

void TabbedPage::reverseCycleActiveDocStack() {
    const auto [group, index] = findTabGroup(m_activeWidget);
    // Adding the count first keeps the left side from going negative: with three tabs, index 0
    // gives 2.
    if (group) group->setCurrentIndex((index + group->count() - 1) % group->count());
}

// Only records the widget and does not bring its tab to the front. addTab and the moves write
// m_activeWidget directly, so an override is not called for those assignments.
void TabbedPage::setActiveWidget(QWidget* widget) {
    m_activeWidget = widget;
}

void TabbedPage::notifyTabChanged(OVTabWidget* group, int index) {
    // Comes before the signal, so that receivers already see the new activeWidget(). An index
    // without a page makes it null.
    setActiveWidget(group->widget(index));
    emit childTabChanged(group, index);
}
