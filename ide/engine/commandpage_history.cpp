// The command page's history: the History dock's tree and filter, the
// recall of earlier commands into the console, the history menu and the
// stored form of the list.
#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "common/idehelpers.h"
#include "engine/commandaction.h"
#include "engine/commandhistoryfilter.h"
#include "engine/commandpage.h"
#include "engine/ovprogramoutput.h"
#include "pages/editorpageaccess.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "preferences/preferencesdata.h"

namespace {

// Ages in seconds. The first three give the lower limits of the age groups; the fourth, 28 days,
// falls between 30 and 7, so an entry stored without a time comes into "Last Month".
constexpr qint64 kArchivedAge = 2678400;  // 31 days
constexpr qint64 kLastMonthAge = 2592000; // 30 days
constexpr qint64 kLastWeekAge = 604800;   // 7 days
constexpr qint64 kOldEntryAge = 2419200;  // 28 days: entries stored without fields
// Only the last of the stored strings are loaded, and the next save writes what the tree holds, so
// the earlier ones leave the store then.
constexpr int kStoredEntriesLoaded = 5000;

struct StoredEntry {
    QString command;
    qint64 time = 0;
    qint64 process = 0;
};

// "command|time|pid", split at the last two "|" (the command may hold "|"
// itself). False when the string has fewer than two "|" or its process
// field is no integer; a time field that is no integer counts as 0.
bool splitStoredEntry(const QString& text, StoredEntry* entry) {
    // "? 1|2|1700000000|4321" gives the command "? 1|2", the time 1700000000 and the process 4321.
    const int last = text.lastIndexOf(QLatin1Char('|'));
    // A bar at position 0 has nothing before it; without the test lastIndexOf would get -1, which
    // stands for the last character, and find the same bar again.
    const int before = last > 0 ? text.lastIndexOf(QLatin1Char('|'), last - 1) : -1;
    if (before < 0) return false;
    bool ok = false;
    const qint64 process = text.mid(last + 1).toLongLong(&ok);
    if (!ok) return false;
    entry->command = text.left(before);
    entry->time = text.mid(before + 1, last - before - 1).toLongLong();
    entry->process = process;
    return true;
}

QString dateTimeText(qint64 time) {
    return QDateTime::fromSecsSinceEpoch(time).toString();
}

// An entry: its tool tip, with the date in local time, is made when it is
// asked for, since loading thousands of entries would spend most of its
// time formatting dates nobody looks at.
class HistoryEntryItem : public QTreeWidgetItem {
  public:
    using QTreeWidgetItem::QTreeWidgetItem;

    QVariant data(int column, int role) const override {
        if (role != Qt::ToolTipRole || column != 0) return QTreeWidgetItem::data(column, role);
        const QString command =
            QTreeWidgetItem::data(0, CommandPage::HistoryCommandRole).toString();
        const qint64 time = QTreeWidgetItem::data(0, CommandPage::HistoryTimeRole)
                                .toString()
                                .section(QLatin1Char('|'), 0, 0)
                                .toLongLong();
        return QString(QStringLiteral("<pre>") + dateTimeText(time) + QStringLiteral("\n\n") +
                       command + QStringLiteral("</pre>"));
    }
};

// The group's number is what placeHistoryEntry compares: a lower time limit in the view by age,
// the process id in the view by process. Entries hold a "time|process" string in the same role.
QTreeWidgetItem* makeGroup(const QString& text, qint64 number) {
    auto* group = new QTreeWidgetItem(QStringList(text));
    group->setData(0, CommandPage::HistoryTimeRole, number);
    group->setFirstColumnSpanned(true);
    return group;
}

} // namespace

// Builds the dock with the tree above the filter field. setHistoryViewMode(0) is called only when
// both exist, because the rebuild it starts uses them; it leaves the four empty age groups that
// loadHistory fills.
void CommandPage::setupHistory() {
    m_historyDock = new OVDockWidget(tr("History"), innerWindow());
    m_historyDock->setObjectName(QStringLiteral("cmdHistoryDock"));
    m_historyDock->setMinimumWidth(200);

    m_historyTree = new QTreeWidget;
    m_historyTree->setObjectName(QStringLiteral("cmdHistoryTree"));
    m_historyTree->setHeaderHidden(true);
    m_historyTree->setAlternatingRowColors(true);
    m_historyTree->setIndentation(10);
    m_historyTree->setUniformRowHeights(true);
    m_historyTree->setStyleSheet(
        QStringLiteral("QTreeWidget { font-family: '%1'; font-size: inherit; }")
            .arg(PreferencesData::defaultEditorFont(10).family()));
    m_historyTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_historyTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_historyTree, &QWidget::customContextMenuRequested, this,
            &CommandPage::showHistoryContextMenu);
    connect(m_historyTree, &QTreeWidget::itemDoubleClicked, this, &CommandPage::historyListRun);

    m_historyFilter = new CommandHistoryFilter(this);
    m_historyFilter->setObjectName(QStringLiteral("cmdHistoryFilter"));
    m_historyFilter->setTree(m_historyTree);

    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_historyTree);
    layout->addWidget(m_historyFilter);
    m_historyDock->setWidget(box);
    innerWindow()->addDockWidget(Qt::LeftDockWidgetArea, m_historyDock);

    auto* focusFilter = new QAction(this);
    focusFilter->setShortcut(QKeySequence(int(Qt::CTRL) | int(Qt::Key_K)));
    connect(focusFilter, &QAction::triggered, m_historyFilter,
            &CommandHistoryFilter::setFocusFromShortcut);
    innerWindow()->addAction(focusFilter);

    setHistoryViewMode(0);

    m_historyMenu = new QMenu(tr("Command History"));
    const auto add = [this](const QString& text, const char* icon, void (CommandPage::*slot)()) {
        QAction* action = m_historyMenu->addAction(QIcon(QString::fromLatin1(icon)), text);
        connect(action, &QAction::triggered, this, slot);
    };
    add(tr("&Copy"), ":/images/copy.png", &CommandPage::copyHistoryItemsToClipboard);
    add(tr("&Delete"), ":/images/minus.png", &CommandPage::deleteSelectedHistoryItems);
    add(tr("Clear &Window"), ":/images/clearwindow.png", &CommandPage::deleteAllHistoryItems);
    add(tr("&Send to File"), ":/images/sendtofile.png", &CommandPage::sendSelectedToNewFile);
    m_historyMenu->addSeparator();
    add(tr("Toggle &View Mode"), ":/images/toggle.png", &CommandPage::historyListToggleView);
}

// A new clock does not regroup the tree; it counts from the next rebuild or load on. An empty
// function brings the system's clock back.
void CommandPage::setHistoryClock(std::function<QDateTime()> clock) {
    m_clock = std::move(clock);
}

QDateTime CommandPage::historyNow() const {
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

// Works on the given list of groups, not on the tree, so callers can pass groups they have taken
// out of it; a group appended here shows only once the caller adds it to the tree.
QTreeWidgetItem* CommandPage::placeHistoryEntry(QList<QTreeWidgetItem*>* groups,
                                                const QString& command, qint64 time,
                                                qint64 process) {
    // -1 stands for the running process.
    if (process == -1) process = QCoreApplication::applicationPid();
    static const QRegularExpression lineBreak(QStringLiteral("\\R"));
    // The tree shows the first line only; the whole command stays in its role, from where it is
    // run, filtered, copied and stored.
    const QRegularExpressionMatch firstBreak = lineBreak.match(command);
    QString text = command;
    if (firstBreak.hasMatch())
        text = command.left(firstBreak.capturedStart()) + QStringLiteral("... [continued]");
    auto* entry = new HistoryEntryItem(QStringList(text));
    entry->setFirstColumnSpanned(true);
    entry->setData(0, HistoryTimeRole, QStringLiteral("%1|%2").arg(time).arg(process));
    entry->setData(0, HistoryCommandRole, command);

    QTreeWidgetItem* group = nullptr;
    const int count = int(groups->size());
    if (m_historyViewMode == 0) {
        // From the newest limit back, the first one earlier than the entry's time takes the entry.
        // One that is ten days old fails midnight and the 7-day limit and lands in "Last Month",
        // whose limit is 30 days back. An entry of exactly midnight goes to "Last Week", as the
        // comparison is strict.
        for (int g = count - 1; g >= 0 && !group; --g) {
            QTreeWidgetItem* candidate = groups->at(g);
            if (candidate->data(0, HistoryTimeRole).toLongLong() < time) group = candidate;
        }
        if (!group && count > 0) group = groups->at(0); // "Archived"
    } else {
        // The search ends at the group of the process or at the first group with a smaller number;
        // in the second case, or when no group is left, the entry opens a new one at the end.
        for (int g = count - 1; g >= 0; --g) {
            QTreeWidgetItem* candidate = groups->at(g);
            const qint64 number = candidate->data(0, HistoryTimeRole).toLongLong();
            if (number == process) {
                group = candidate;
                break;
            }
            if (number < process) break;
        }
    }
    if (!group) {
        // Titled with the time of the entry that opens it and numbered with its process. The view
        // by age has its groups from the rebuild on and does not come here.
        group = makeGroup(dateTimeText(time), process);
        groups->append(group);
    }
    group->addChild(entry);
    return entry;
}

QTreeWidgetItem* CommandPage::addHistoryEntry(const QString& command, qint64 time, qint64 process,
                                              bool select) {
    QList<QTreeWidgetItem*> groups;
    for (int g = 0; g < m_historyTree->topLevelItemCount(); ++g)
        groups << m_historyTree->topLevelItem(g);
    const int before = int(groups.size());
    QTreeWidgetItem* entry = placeHistoryEntry(&groups, command, time, process);
    if (groups.size() > before) m_historyTree->addTopLevelItem(groups.last());

    // The recall list and the filter follow only when select is set; without it the entry is in
    // the tree, but Up does not find it until the list is rebuilt.
    if (select) {
        m_historyTree->clearSelection();
        m_historyTree->setCurrentItem(entry);
        m_historyTree->scrollToBottom();
        rebuildHistoryList();
        if (!m_historyFilter->text().isEmpty())
            m_historyFilter->applyFilter(m_historyFilter->text());
    }
    return entry;
}

// The strings have the form that splitStoredEntry reads; both the settings and rebuildHistoryTree
// rely on that. Groups are not stored, and entries hidden by the filter are included.
QStringList CommandPage::historyEntries() const {
    QStringList out;
    for (int g = 0; g < m_historyTree->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = m_historyTree->topLevelItem(g);
        for (int e = 0; e < group->childCount(); ++e) {
            const QTreeWidgetItem* entry = group->child(e);
            out << historyItemCommand(entry) + QLatin1Char('|') +
                       entry->data(0, HistoryTimeRole).toString();
        }
    }
    return out;
}

void CommandPage::rebuildHistoryTree() {
    // Must be read before the clear, which deletes the items that hold the entries.
    const QStringList entries = historyEntries();
    m_historyTree->clear();
    if (m_historyViewMode == 0) {
        const QDateTime now = historyNow();
        const qint64 seconds = now.toSecsSinceEpoch();
        const qint64 midnight = QDateTime(now.date(), QTime(0, 0)).toSecsSinceEpoch();
        // placeHistoryEntry searches these groups from the last to the first, so their limits must
        // ascend; "Archived" has to be the first, since it also takes whatever is older than its
        // limit.
        m_historyTree->addTopLevelItem(makeGroup(tr("Archived"), seconds - kArchivedAge));
        m_historyTree->addTopLevelItem(makeGroup(tr("Last Month"), seconds - kLastMonthAge));
        m_historyTree->addTopLevelItem(makeGroup(tr("Last Week"), seconds - kLastWeekAge));
        m_historyTree->addTopLevelItem(makeGroup(tr("Today"), midnight));
    }
    // The entries go into groups outside the tree, which then takes them
    // in one step: thousands of rows without a model signal each.
    QList<QTreeWidgetItem*> groups = m_historyTree->invisibleRootItem()->takeChildren();
    QTreeWidgetItem* last = nullptr;
    for (const QString& text : entries) {
        StoredEntry entry;
        if (text.isEmpty() || !splitStoredEntry(text, &entry)) continue;
        last = placeHistoryEntry(&groups, entry.command, entry.time, entry.process);
    }
    m_historyTree->addTopLevelItems(groups);
    // Possible only now: an item outside the tree cannot become its current one.
    if (last) m_historyTree->setCurrentItem(last);
    finishHistoryRebuild();
}

void CommandPage::finishHistoryRebuild() {
    m_historyTree->scrollToBottom();
    rebuildHistoryList();
    // The rebuilt items are new and not yet filtered, so a text still in the field is applied
    // again.
    if (!m_historyFilter->text().isEmpty()) m_historyFilter->applyFilter(m_historyFilter->text());
}

// Adds to the groups already in the tree, so setHistoryViewMode must have made them before; with
// nothing stored they are put back unchanged.
void CommandPage::loadHistory(const QStringList& stored) {
    const qint64 oldTime = historyNow().toSecsSinceEpoch() - kOldEntryAge;
    QList<QTreeWidgetItem*> groups = m_historyTree->invisibleRootItem()->takeChildren();
    QTreeWidgetItem* last = nullptr;
    for (int i = std::max(0, int(stored.size()) - kStoredEntriesLoaded); i < stored.size(); ++i) {
        const QString& text = stored.at(i);
        if (text.isEmpty()) continue;
        StoredEntry entry;
        // A string that does not split is kept whole as the command, dated 28 days back with
        // process 0, rather than dropped.
        if (!splitStoredEntry(text, &entry)) entry = StoredEntry{text, oldTime, 0};
        last = placeHistoryEntry(&groups, entry.command, entry.time, entry.process);
    }
    m_historyTree->addTopLevelItems(groups);
    if (last) m_historyTree->setCurrentItem(last);
    m_historyTree->scrollToBottom();
    rebuildHistoryList();
}

void CommandPage::setHistoryViewMode(int mode) {
    m_historyViewMode = mode;
    rebuildHistoryTree();
}

void CommandPage::historyListToggleView() {
    setHistoryViewMode(m_historyViewMode == 0 ? 1 : 0);
}

// The list follows the tree from top to bottom, so in the view by process its order may differ
// from that of time. A change of the tree's entries must be followed by this call, or Up recalls
// from the old list.
void CommandPage::rebuildHistoryList() {
    m_commandHistory.clear();
    for (int g = 0; g < m_historyTree->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = m_historyTree->topLevelItem(g);
        for (int e = 0; e < group->childCount(); ++e)
            m_commandHistory << historyItemCommand(group->child(e));
    }
    resetHistoryNavigation();
}

void CommandPage::resetHistoryNavigation() {
    // One past the last entry means that nothing is recalled, and the next Up takes the last
    // command. With three entries both become 3.
    m_historyIndex = int(m_commandHistory.size());
    m_prefixSearchIndex = int(m_commandHistory.size());
}

QString CommandPage::historyItemCommand(const QTreeWidgetItem* item) {
    return item ? item->data(0, HistoryCommandRole).toString() : QString();
}

// With three commands and the index at 3, Up gives entries 2, 1 and 0 and then an empty string,
// with the index left at 0. Down from there gives 1 and 2, then the saved input with the index
// back at 3.
QString CommandPage::stepHistory(bool older) {
    const int n = int(m_commandHistory.size());
    // With nothing to recall Up leaves the input as it was.
    if (n == 0) return m_savedInput;
    int i = std::min(m_historyIndex, n);
    if (i > 0) {
        if (i >= n - 1 && !older) {
            if (i == n - 1) m_historyIndex = n;
            return m_savedInput;
        }
        i = older ? i - 1 : i + 1;
        m_historyIndex = i;
        return m_commandHistory.at(i);
    }
    if (older) return QString();
    if (n <= 1) {
        if (n == 1) m_historyIndex = 1;
        return m_savedInput;
    }
    m_historyIndex = 1;
    return m_commandHistory.at(1);
}

void CommandPage::recallHistory(bool older) {
    QString r = stepHistory(older);
    // A final line break would put the caret on an empty line below the command.
    if (r.endsWith(QLatin1Char('\n'))) r.chop(1);
    m_console->clearInputLine();
    m_console->append(r);
    m_console->markInputLines();
    m_console->gotoEnd();
    m_console->redrawMarkers();
}

QString CommandPage::findHistoryByPrefix(const QString& prefix, bool older) {
    const int n = int(m_commandHistory.size());
    m_prefixSearchIndex = std::min(n - 1, m_prefixSearchIndex);
    // A new prefix starts again from the last command; the same one goes on where the previous
    // match left the index. With "list", "use a", "list b" and the prefix "li" PageUp finds "list
    // b" and leaves the index at 1, then passes "use a" and finds "list". Case counts here, unlike
    // in the filter.
    if (prefix != m_lastPrefix) m_prefixSearchIndex = n - 1;
    for (int j = m_prefixSearchIndex; older ? j >= 0 : j < n; j += older ? -1 : 1) {
        if (j < 0 || !m_commandHistory.at(j).startsWith(prefix)) continue;
        if (older && j > 0) m_prefixSearchIndex = j - 1;
        if (!older && j < n - 1) m_prefixSearchIndex = j + 1;
        return m_commandHistory.at(j);
    }
    return QString();
}

void CommandPage::recallHistoryByPrefix(bool older) {
    int line = 0, index = 0;
    m_console->getCursorPosition(&line, &index);
    const QString prefix = m_console->inputText(true);
    const QString r = findHistoryByPrefix(prefix, older);
    if (r.isEmpty()) return;
    m_lastPrefix = prefix;
    m_console->clearInputLine();
    m_console->append(r);
    m_console->markInputLines();
    // The caret returns to where it stood, not to the end as in recallHistory, so that the next
    // press can search for the same prefix.
    m_console->setCursorPosition(line, index);
}

void CommandPage::historyListRun(QTreeWidgetItem* item, int) {
    // An item without a parent is a group, not a command.
    if (!item || !item->parent()) return;
    CommandAction::instance()->executeCommand(historyItemCommand(item), false, false);
}

void CommandPage::copyHistoryItemsToClipboard() {
    const QList<QTreeWidgetItem*> selected = m_historyTree->selectedItems();
    QString text;
    for (int i = 0; i < selected.size(); ++i) {
        text += historyItemCommand(selected.at(i));
        // Commands a and b give "a; \nb\n"; one that already ends with a semicolon gets no second.
        if (i + 1 < selected.size() && !text.endsWith(QLatin1Char(';')))
            text += QStringLiteral("; ");
        text += QLatin1Char('\n');
    }
    QGuiApplication::clipboard()->setText(text);
}

void CommandPage::sendSelectedToNewFile() {
    const QList<QTreeWidgetItem*> selected = m_historyTree->selectedItems();
    if (selected.isEmpty()) return;
    QString text;
    for (int i = 0; i < selected.size(); ++i) {
        text += historyItemCommand(selected.at(i));
        // A semicolon is added after the last command too: a and b give "a;\nb;".
        if (!text.endsWith(QLatin1Char(';'))) text += QLatin1Char(';');
        if (i + 1 < selected.size()) text += QLatin1Char('\n');
    }
    // Without the editor page the selection stays where it is: there is no
    // document to send it to.
    if (auto* editor = dynamic_cast<EditorPageAccess*>(registeredObjectNamed("EditorWindow")))
        editor->newDocumentWithText(text);
}

void CommandPage::historyListCopy() {
    const QList<QTreeWidgetItem*> selected = m_historyTree->selectedItems();
    QString text;
    for (int i = 0; i < selected.size(); ++i) {
        if (!selected.at(i)->parent()) continue;
        text += historyItemCommand(selected.at(i));
        if (i + 1 < selected.size()) text += QStringLiteral("; ");
        text += QLatin1Char('\n');
    }
    m_historyIndex = int(m_commandHistory.size());
    int line = 0, index = 0;
    m_console->getCursorPosition(&line, &index);
    if (line < m_console->inputStartLine()) m_console->gotoEnd();
    m_console->insert(text);
    m_savedInput = text;
}

void CommandPage::searchHistoryInConsole(bool up) {
    const QList<QTreeWidgetItem*> selected = m_historyTree->selectedItems();
    if (selected.isEmpty()) return;
    const QString command = historyItemCommand(selected.first());
    if (command.isEmpty()) return;
    int line = 0, index = 0;
    m_console->getCursorPosition(&line, &index);
    if (up)
        m_console->findFirst(command, false, false, false, true, false, line,
                             std::max(0, index - int(command.toUtf8().size())), true);
    else
        m_console->findFirst(command, false, false, false, true, true, line, index, true);
}

void CommandPage::historyListSearchUp() {
    searchHistoryInConsole(true);
}

void CommandPage::historyListSearchDown() {
    searchHistoryInConsole(false);
}

void CommandPage::deleteSelectedHistoryItems() {
    for (int g = 0; g < m_historyTree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = m_historyTree->topLevelItem(g);
        // A selected group loses all its entries, those the filter hides too, but stays in the
        // tree itself, so the age groups keep their places.
        if (group->isSelected()) {
            qDeleteAll(group->takeChildren());
            continue;
        }
        for (int e = group->childCount() - 1; e >= 0; --e)
            if (group->child(e)->isSelected()) delete group->takeChild(e);
    }
    rebuildHistoryList();
}

void CommandPage::deleteAllHistoryItems() {
    // The rebuild then finds no entries: it puts the empty age groups back in the view by age and
    // empties the recall list.
    m_historyTree->clear();
    rebuildHistoryTree();
}

void CommandPage::showHistoryContextMenu(const QPoint& point) {
    QTreeWidgetItem* current = m_historyTree->currentItem();
    if (!current) return;
    // No menu opens while the current entry lies in a folded group, where it is out of sight.
    for (QTreeWidgetItem* up = current->parent(); up; up = up->parent())
        if (!up->isExpanded()) return;
    m_historyMenu->popup(m_historyTree->viewport()->mapToGlobal(point));
}
