/*
 * Shows the project folders as a tree, on request with the working directory as row 0, keeps it in
 * step with the disk and feeds the locate list. Folder changes are queued and handled together
 * when a timer fires. A refresh replaces rows, so expansions and the current row are remembered as
 * paths and looked up again afterwards. File scans run one at a time on the thread pool:
 * startWorker disables the view, event() hands the finished list to the locate model and starts
 * the next waiting request. Settings are read at construction and saved when the application
 * quits.
 */
#include "projectview/projectview.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QSettings>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QScrollBar>
#include <QtCore/QThreadPool>

#include <algorithm>

#include "canvasbase/iconfactory.h"
#include "common/idehelpers.h"
#include "common/textcolorproxymodel.h"
#include "framework/version.h"
#include "import/importfiletypes.h"
#include "pages/pagehost.h"
#include "pages/sourcesearchaccess.h"
#include "preferences/preferencesdata.h"
#include "projectview/filetreemodel.h"
#include "projectview/locatetreemodel.h"
#include "projectview/ovlibutil.h"
#include "projectview/pathprefix.h"
#include "projectview/projectviewcompleter.h"
#include "projectview/projectviewworker.h"

namespace {

// For "Directories" the key is "26/x64/Projects/Directories".
QString settingsKey(const char* name) {
    return QStringLiteral("26/x64/Projects/") + QLatin1String(name);
}

QString messageTitle() {
    return QStringLiteral("ORVIK %1.%2").arg(orvik::VERSION_MAJOR).arg(orvik::VERSION_MINOR);
}

// A preference that is missing or not a number counts as 0. For the audit delay this means no
// audit, for the refresh delay a refresh as soon as the event loop runs again.
int intPreference(PreferencesData::PreferenceProperty key) {
    bool ok = false;
    const int value = PreferencesData::instance().value(key).toInt(&ok);
    return ok ? value : 0;
}

// A folder's path is the beginning of its subfolders' paths and sorts before them: "/p" comes
// before "/p/a". Restoring expansions and handling the watcher queue both rely on this.
void sortIgnoringCase(QStringList& list) {
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

bool insideAny(const QString& path, const QStringList& folders) {
    return std::any_of(folders.begin(), folders.end(),
                       [&](const QString& folder) { return isSameOrInsidePath(path, folder); });
}

} // namespace

ProjectView::ProjectView(QWidget* parent) : QTreeView(parent) {
    // Both timers fire once per start, and starting one again begins its delay anew, so a burst of
    // events ends in a single call.
    m_refreshTimer.setSingleShot(true);
    m_auditTimer.setSingleShot(true);

    m_model = new FileTreeModel(this);
    setModel(m_model);
    setIndentation(10);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWindowTitle(tr("Project View"));
    setIconSize(QSize(16, 16));
    header()->hide();
    header()->setStretchLastSection(true);
    setAllColumnsShowFocus(true);

    connect(&m_refreshTimer, &QTimer::timeout, this, &ProjectView::processQueuedWatcherDirectories);
    connect(&m_auditTimer, &QTimer::timeout, this, &ProjectView::auditWatchedDirs);
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &ProjectView::queueWatcherDirectory);
    connect(m_model, &FileTreeModel::itemRefreshed, this, &ProjectView::handleItemRefreshed);
    // Adding or removing a file passes through directoriesChanged, which is what asks for a new
    // scan of the project folders.
    connect(this, &ProjectView::fileAdded, this, &ProjectView::directoriesChanged);
    connect(this, &ProjectView::fileRemoved, this, &ProjectView::directoriesChanged);
    connect(this, &ProjectView::directoriesChanged, this, &ProjectView::updateLocateProjectPaths);
    connect(this, &QAbstractItemView::doubleClicked, this, &ProjectView::handleDoubleClicked);
    connect(this, &QTreeView::expanded, this, &ProjectView::handleItemExpanded);
    connect(this, &QTreeView::collapsed, this, &ProjectView::handleItemCollapsed);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &ProjectView::showContextMenu);

    m_filter = new ProjectViewFilter;
    connect(m_filter.data(), &ProjectViewFilter::openFile, this, &ProjectView::handleFilterAction);
    auto* proxy = new TextColorProxyModel(m_filter->completer());
    // The locate model belongs to the proxy and the proxy to the filter's completer. All of them
    // go with the filter, so m_locateModel must not be used once the filter is deleted.
    m_locateModel = new LocateTreeModel(proxy);
    proxy->setSourceModel(m_locateModel);
    m_filter->completer()->setModel(proxy);

    // Needs the tree model, the filter and the locate model, since it refreshes the tree and
    // starts the first scans. The library tool's signal is connected only afterwards: refreshAll
    // has by then read the tool's paths itself.
    restoreSettings();

    connect(OVLibUtil::instance(), &OVLibUtil::libraryPathsUpdated, this,
            &ProjectView::updateLocateSourcePaths);
    if (PageHost* host = PageHost::registered())
        host->followWorkingDirectory(
            this, [this](const QString& path) { handleCurrentWorkingDirectoryUpdated(path); });
    // Settings are saved while the tree still holds its folders and expansions; the destructor
    // does not save them.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ProjectView::cleanup);
}

ProjectView::~ProjectView() {
    m_refreshTimer.blockSignals(true);
    if (m_refreshTimer.isActive()) m_refreshTimer.stop();
    // A scan still running deletes itself when its walk returns; the filter
    // has no parent and goes with the view.
    if (m_worker) {
        // startWorker has put up a wait cursor for the running scan. Whoever stops the scan early
        // must take it down, or it would stay for the whole application.
        stopWorker();
        QApplication::restoreOverrideCursor();
    }
    delete m_filter.data();
}

// Lookups -------------------------------------------------------------------

FileTreeItem* ProjectView::findItem(const QString& path, FileTreeItem* parent, bool directoriesOnly,
                                    bool skipWorkingDirRow) {
    // Goes down only into folders that hold the path and fills those not yet loaded on its way. A
    // search for /p/a/b.src loads /p and /p/a but leaves a sibling /p/z alone, so a mere lookup
    // can add rows to the tree.
    FileTreeItem* within = parent ? parent : m_model->rootItem();
    // Row 0 can be skipped only in a search from the root, and only while it is the working
    // directory; otherwise it is an ordinary row.
    const int first = !parent && skipWorkingDirRow && m_showCurrentWorkingDir ? 1 : 0;
    for (int row = first; row < within->childCount(); ++row) {
        FileTreeItem* child = within->child(row);
        const bool isFile = child->flags() & FileTreeItem::FileItemFlag;
        if (isFile && directoriesOnly) continue;
        if (child->path() == path) return child;
        if (isFile || !isSameOrInsidePath(path, child->path())) continue;
        if (!child->isPopulated()) m_model->refreshItem(child->index());
        // A folder that holds the path without leading to it does not end the search. The next
        // rows are tried as well, because top-level folders may overlap.
        if (FileTreeItem* found = findItem(path, child, directoriesOnly, false)) return found;
    }
    return nullptr;
}

// Searches the project folders alone. The working directory may lie inside one of them, and its
// row must not count as a project folder.
FileTreeItem* ProjectView::findProjectItem(const QString& path) {
    return findItem(path, nullptr, true, true);
}

// The counterpart of findProjectItem: looks at row 0 and below it, and finds nothing while the
// working directory is not shown.
FileTreeItem* ProjectView::findCurrentWorkingDirItem(const QString& path, bool directoriesOnly) {
    if (!m_showCurrentWorkingDir || m_model->rootItem()->childCount() == 0) return nullptr;
    FileTreeItem* row0 = m_model->topLevelItem(0);
    if (row0->path() == path) return row0;
    if (isSameOrInsidePath(path, row0->path())) return findItem(path, row0, directoriesOnly, false);
    return nullptr;
}

QString ProjectView::itemPath(const QModelIndex& index) const {
    if (!index.isValid()) return QString();
    return m_model->itemForIndex(index)->path();
}

QString ProjectView::currentPath() const {
    return itemPath(currentIndex());
}

QString ProjectView::currentWorkingDirPath() const {
    if (!m_showCurrentWorkingDir || m_model->rootItem()->childCount() == 0) return QString();
    return m_model->topLevelItem(0)->path();
}

// Climbs to the top-level ancestor, since only that row tells the branches apart; the same folder
// may be shown in both.
bool ProjectView::isInCurrentWorkingDir(const QModelIndex& index) const {
    if (!m_showCurrentWorkingDir || !index.isValid()) return false;
    QModelIndex top = index;
    while (top.parent().isValid()) top = top.parent();
    return top.row() == 0;
}

QStringList ProjectView::projectDirectories() const {
    QStringList dirs;
    const FileTreeItem* root = m_model->rootItem();
    // The working directory's row is left out, so it is neither scanned nor saved as a project
    // folder.
    for (int row = m_showCurrentWorkingDir ? 1 : 0; row < root->childCount(); ++row)
        dirs << root->child(row)->path();
    return dirs;
}

QStringList ProjectView::watchedDirectories() const {
    return m_watcher->directories();
}

// Folders --------------------------------------------------------------------

bool ProjectView::addPath(const QString& path) {
    return addPath(QStringList{path});
}

bool ProjectView::addPath(const QStringList& paths) {
    // Each path stands for itself: good ones are added even when others are refused, and one
    // refusal makes the result false. A path given twice is refused the second time, as the first
    // has already become a row.
    bool result = true;
    FileTreeItem* last = nullptr;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // A folder already shown, or inside one, is refused too.
        if (path.isEmpty() || !info.isDir() || findProjectItem(nativeFilePath(path))) {
            result = false;
            continue;
        }
        last = m_model->appendTopLevelPath(nativeFilePath(path));
    }
    // Sent once after the loop, so several folders cost one scan. It is sent even when nothing was
    // added.
    emit directoriesChanged();
    if (last) {
        setFocus(Qt::OtherFocusReason);
        setCurrentIndex(last->index());
    }
    return result;
}

bool ProjectView::openFolder(const QString& folder) {
    QString chosen = folder;
    if (chosen.isEmpty()) {
        chosen = QFileDialog::getExistingDirectory(this, tr("Select Project Directory"),
                                                   QDir::currentPath(), QFileDialog::ShowDirsOnly);
        if (chosen.isEmpty()) return false;
    }
    const bool added = addPath(chosen);
    if (!added) showCritical(tr("Can not add invalid or duplicate directory."));
    return added;
}

bool ProjectView::removePath(const QString& path) {
    // A persistent index follows its row when rows above it disappear and turns invalid when its
    // own row goes.
    const QPersistentModelIndex previous = currentIndex();
    FileTreeItem* target = findItem(path, nullptr, false, false);
    // removeSelectedDir works on the current row, so the path has to be selected first. An unknown
    // path ends here with nothing changed.
    if (!selectItem(path)) return false;
    removeSelectedDir();
    if (previous.isValid() && (!target || previous != QPersistentModelIndex(target->index())))
        setCurrentIndex(previous);
    return true;
}

bool ProjectView::selectItem(const QString& path) {
    if (currentIndex().isValid() && currentPath() == path) return true;
    FileTreeItem* item = findItem(path, nullptr, false, false);
    if (!item) return false;
    setCurrentIndex(item->index());
    scrollTo(item->index());
    return true;
}

void ProjectView::removeItem(const QModelIndex& index) {
    if (index.isValid()) m_model->removeItemRow(index.row(), index.parent());
}

void ProjectView::handleCurrentWorkingDirectoryUpdated(const QString& path) {
    if (!m_showCurrentWorkingDir || m_model->rootItem()->childCount() == 0) return;
    FileTreeItem* row0 = m_model->topLevelItem(0);
    // The same directory again costs neither a refresh nor a scan.
    if (row0->path() == path) return;
    // Row 0 is kept and gets a new path. This comes before the refresh, which reads the children
    // and looks up the remembered expansions by the item's path.
    row0->setPath(path);
    const QModelIndex index = row0->index();
    emit m_model->dataChanged(index, index);
    refreshIndex(index);
    expandItem(row0);
    updateLocateCurrentWorkingDir();
}

// Expansions -------------------------------------------------------------------

void ProjectView::handleItemExpanded(const QModelIndex& index) {
    // The set holds paths and not indexes, so it outlives a refresh that replaces the rows, and it
    // is what saveSettings writes.
    if (index.isValid()) m_expandedPaths.insert(itemPath(index));
}

void ProjectView::handleItemCollapsed(const QModelIndex& index) {
    // Only the folder itself is forgotten. Expanded subfolders keep their entries and are open
    // again when the folder is reopened after a refresh.
    if (index.isValid()) m_expandedPaths.remove(itemPath(index));
}

void ProjectView::expandItem(FileTreeItem* item) {
    if (!item) return;
    // The children are loaded first, so that there are rows to show when the folder opens.
    if (!item->isPopulated()) m_model->refreshItem(item->index());
    expand(item->index());
}

void ProjectView::restoreExpandedPaths(QStringList paths) {
    if (paths.isEmpty()) return;
    // Parents before their subfolders.
    sortIgnoringCase(paths);
    for (const QString& path : paths) {
        // The same path may be shown under the working directory and in a project folder; both
        // rows are opened. Paths found in neither place are passed over.
        if (FileTreeItem* item = findCurrentWorkingDirItem(path, true)) expandItem(item);
        if (FileTreeItem* item = findProjectItem(path)) expandItem(item);
    }
}

QStringList ProjectView::expandedPathsUnder(const QString& prefix) const {
    // Returns a copy on purpose. Expanding rows inserts into m_expandedPaths through
    // handleItemExpanded, which must not happen while that set is being walked. An empty prefix
    // selects every path.
    QStringList paths;
    for (const QString& path : m_expandedPaths)
        if (prefix.isEmpty() || isSameOrInsidePath(path, prefix)) paths << path;
    return paths;
}

void ProjectView::restoreExpandedUnder(const QString& prefix) {
    if (!prefix.isEmpty()) restoreExpandedPaths(expandedPathsUnder(prefix));
}

// Refreshing ---------------------------------------------------------------------

void ProjectView::refreshIndex(const QModelIndex& index) {
    if (!index.isValid()) return;
    const int scroll = verticalScrollBar()->value();
    // Path and parent are taken before the refresh, which may replace the row behind the index;
    // afterwards the row is found again by its path.
    const QString path = itemPath(index);
    const QModelIndex parentIndex = index.parent();
    FileTreeItem* parentItem = parentIndex.isValid() ? m_model->itemForIndex(parentIndex) : nullptr;
    m_model->refreshItem(index);
    restoreExpandedUnder(path);
    // The search stays under the old parent, so that a path shown in two branches is selected in
    // the one it came from.
    if (FileTreeItem* item = findItem(path, parentItem, false, false))
        setCurrentIndex(item->index());
    // Last, because making a row current may scroll the view.
    verticalScrollBar()->setValue(scroll);
}

void ProjectView::refreshAll() {
    const int scroll = verticalScrollBar()->value();
    const QString current = currentPath();
    m_model->refreshAll();
    restoreExpandedPaths(m_expandedPaths.values());
    if (!current.isEmpty())
        if (FileTreeItem* item = findItem(current, nullptr, false, false))
            setCurrentIndex(item->index());
    verticalScrollBar()->setValue(scroll);
    // At most one of these requests starts at once; startWorker queues the rest and event() runs
    // them in this order.
    updateLocateSourcePaths();
    updateLocateCurrentWorkingDir();
    updateLocateProjectPaths();
}

QStringList ProjectView::filterExtensions(const QString& preference) {
    // The untouched default stands for the complete built-in lists of source, import and graph
    // extensions. Any other text is taken literally: "src, dec ,,o" gives src, dec and o.
    if (preference ==
        PreferencesData::defaultValue(PreferencesData::SrcProjectViewFilters).toString())
        return PreferencesData::sourceFileExtensions + ImportFileTypes::extensions() +
               QStringList{QStringLiteral("plot"), QStringLiteral("ocg")};
    QStringList extensions;
    for (const QString& part : preference.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString ext = part.trimmed();
        if (!ext.isEmpty()) extensions << ext;
    }
    return extensions;
}

void ProjectView::applyNameFilters() {
    m_nameFilters.clear();
    const QStringList extensions = filterExtensions(
        PreferencesData::instance().value(PreferencesData::SrcProjectViewFilters).toString());
    for (const QString& ext : extensions) m_nameFilters << QStringLiteral("*.%1").arg(ext);
    // The patterns, such as "*.src", are prepared even with the filter off; the model then gets an
    // empty list instead.
    m_model->setNameFilters(m_filterSourceFiles ? m_nameFilters : QStringList());
    refreshAll();
}

void ProjectView::toggleFilter() {
    m_filterSourceFiles = !m_filterSourceFiles;
    applyNameFilters();
}

void ProjectView::toggleSync() {
    m_syncWithEditor = !m_syncWithEditor;
}

void ProjectView::applyPreferences() {
    m_showCurrentWorkingDir = PreferencesData::instance()
                                  .value(PreferencesData::SrcProjectViewShowCurrentWorkingDir)
                                  .toBool();
    // The flag and the model change together, because row 0 is read as the working directory
    // wherever the flag is set. applyNameFilters then refreshes the tree, and only after that does
    // row 0 get its path.
    m_model->setShowCurrentWorkingDir(m_showCurrentWorkingDir);
    applyNameFilters();
    handleCurrentWorkingDirectoryUpdated(QDir::currentPath());
}

// Settings -------------------------------------------------------------------------

void ProjectView::restoreSettings() {
    QSettings settings;
    m_syncWithEditor = settings.value(settingsKey("SyncWithEditor"), true).toBool();
    m_filterSourceFiles = settings.value(settingsKey("FilterSourceFiles"), false).toBool();
    // Filters and the working directory's row are set before the folders are added. The expansions
    // come last, since they can only be found once their folders are in the tree.
    applyPreferences();
    addPath(settings.value(settingsKey("Directories")).toStringList());
    restoreExpandedPaths(settings.value(settingsKey("ExpandedPaths")).toStringList());
}

void ProjectView::saveSettings() {
    QSettings settings;
    settings.setValue(settingsKey("SyncWithEditor"), m_syncWithEditor);
    settings.setValue(settingsKey("FilterSourceFiles"), m_filterSourceFiles);
    settings.setValue(settingsKey("ExpandedPaths"), QStringList(m_expandedPaths.values()));
    // Stores top-level project folders only; the working directory is shown anew from the
    // preferences at the next start.
    settings.setValue(settingsKey("Directories"), projectDirectories());
    settings.sync();
}

void ProjectView::cleanup() {
    // A scan still under way is dropped with its result, and what startWorker disabled is enabled
    // again.
    if (m_worker) {
        stopWorker();
        QApplication::restoreOverrideCursor();
        setEnabled(true);
        if (m_filter) m_filter->setEnabled(true);
    }
    // Waiting requests are dropped, so no further scan starts while the application is quitting.
    m_pendingRequests.clear();
    saveSettings();
}

// File actions ---------------------------------------------------------------------

void ProjectView::handleFilterAction(QString file, ProjectViewFilter::CompleteAction action) {
    // The one place where the locate field, the context menu, double clicks and the Enter keys
    // turn an action into a signal; the work itself is done by whoever is connected.
    switch (action) {
    case ProjectViewFilter::OpenAction:
        emit requestFileOpen(file);
        break;
    case ProjectViewFilter::PlotAction:
        emit requestGraphOpen(file);
        break;
    case ProjectViewFilter::ImportAction:
        emit requestFileImport(file);
        break;
    case ProjectViewFilter::RunAction:
        emit requestFileRun(file);
        // A compiled program is not kept in the run list.
        if (!file.endsWith(QLatin1String(".ocg"), Qt::CaseInsensitive))
            emit requestFileAddToRunList(file);
        break;
    }
}

void ProjectView::handleDoubleClicked() {
    const QString path = currentPath();
    // Folders are left to the tree's own handling. Enter without Ctrl comes here too.
    if (path.isEmpty() || QFileInfo(path).isDir()) return;
    handleFilterAction(path, ProjectViewFilter::actionForFile(path));
}

void ProjectView::openSelected() {
    const QString path = currentPath();
    if (path.isEmpty() || QFileInfo(path).isDir()) return;
    handleFilterAction(path, ProjectViewFilter::OpenAction);
}

void ProjectView::plotSelected() {
    const QString path = currentPath();
    if (!path.isEmpty()) handleFilterAction(path, ProjectViewFilter::PlotAction);
}

void ProjectView::importSelected() {
    const QString path = currentPath();
    if (!path.isEmpty()) handleFilterAction(path, ProjectViewFilter::ImportAction);
}

void ProjectView::runSelected() {
    const QString path = currentPath();
    if (!path.isEmpty()) handleFilterAction(path, ProjectViewFilter::RunAction);
}

void ProjectView::addSelectedToRunList() {
    const QString path = currentPath();
    if (!path.isEmpty()) emit requestFileAddToRunList(path);
}

void ProjectView::setWorkingDirectoryToSelected() {
    const QString path = currentPath();
    if (!path.isEmpty()) emit requestSetWorkingDirectory(path);
}

void ProjectView::findInSelected() {
    const QString path = currentPath();
    if (path.isEmpty()) return;
    // Without a registered search the command does nothing.
    if (SourceSearchAccess* search = SourceSearchAccess::instance()) search->searchFolder(path);
}

void ProjectView::refreshSelected(bool update) {
    const QModelIndex index = currentIndex();
    // Determined before the refresh, after which the index may no longer stand for the same row.
    const bool inWorkingDir = isInCurrentWorkingDir(index);
    refreshIndex(index);
    if (!update) return;
    // Only the list of the branch that was refreshed is scanned again; with update false the tree
    // alone is renewed.
    if (inWorkingDir)
        updateLocateCurrentWorkingDir();
    else
        updateLocateProjectPaths();
}

void ProjectView::removeSelectedDir() {
    const QModelIndex index = currentIndex();
    if (!index.isValid()) return;
    // The working directory's row belongs to the preference and cannot be closed by hand.
    if (m_showCurrentWorkingDir && !index.parent().isValid() && index.row() == 0) return;
    // Read before the row goes, because the signal needs it. Closing a folder changes the tree
    // alone and deletes nothing on disk.
    const QString path = itemPath(index);
    removeItem(index);
    emit fileRemoved(path);
}

void ProjectView::showCritical(const QString& text) {
    QMessageBox::critical(this, messageTitle(), text, QMessageBox::Ok);
}

void ProjectView::deleteSelected() {
    const QString path = currentPath();
    if (path.isEmpty()) return;
    if (!QFileInfo::exists(path)) {
        showCritical(tr("%1 does not exist").arg(path));
        return;
    }
    const auto answer = QMessageBox::warning(
        this, messageTitle(),
        tr("The following file will be deleted permanently:\n\n%1\n\nThis action can not be "
           "undone. Are you sure?")
            .arg(path),
        QMessageBox::No | QMessageBox::Yes);
    if (answer != QMessageBox::Yes) return;
    // Only files are deleted. For a folder the test stops before QFile::remove is tried, and the
    // user gets the same message as for a failed deletion.
    if (QFileInfo(path).isDir() || !QFile::remove(path)) {
        showCritical(tr("%1 could not be deleted.").arg(path));
        return;
    }
    // Sent only after the file is gone. The row itself is not removed here; it goes when the
    // watcher reports the change in its folder.
    emit fileDeleted(path);
}

void ProjectView::renameSelected() {
    const QString path = currentPath();
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    if (!info.exists()) {
        showCritical(tr("%1 does not exist").arg(path));
        return;
    }
    const QString name = QInputDialog::getText(this, tr("Rename file"), tr("New name"),
                                               QLineEdit::Normal, info.fileName());
    if (name.isEmpty()) return;
    // The slash is tested beside the native separator because Windows accepts both. Without this a
    // new name could move the file to another folder.
    if (name.contains(QDir::separator()) || name.contains(QLatin1Char('/'))) {
        showCritical(tr("New file name cannot contain directory separators"));
        return;
    }
    // The file stays in its folder: /p/a.src renamed to b.src becomes /p/b.src.
    const QString target = QDir::toNativeSeparators(info.absolutePath() + QLatin1Char('/') + name);
    if (QFileInfo::exists(target) && target != path) {
        showCritical(tr("Cannot perform rename. Target file %1 exists").arg(target));
        return;
    }
    if (!QFile::rename(path, target)) {
        showCritical(tr("Rename operation failed for %1.").arg(path));
        return;
    }
    emit fileRenamed(path, target);
}

void ProjectView::showContextMenu(const QPoint& pos) {
    auto* menu = new QMenu(tr("File"));
    // The slot may be a member function or a lambda, and an icon of 0 adds the entry without a
    // picture.
    auto add = [this, menu](const QString& text, int icon, auto slot) {
        QAction* action =
            icon ? menu->addAction(IconFactory::icon(icon), text) : menu->addAction(text);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // A current row inside a collapsed folder is one the user cannot see. The menu then offers
    // only Add Folder, so that no command such as Delete acts on an unseen file.
    const QModelIndex current = currentIndex();
    bool hidden = !current.isValid();
    for (QModelIndex p = current.parent(); !hidden && p.isValid(); p = p.parent())
        hidden = !isExpanded(p);
    if (hidden) {
        add(tr("&Add Folder"), 76, [this] { openFolder(); });
    } else {
        const QString path = currentPath();
        const QFileInfo info(path);
        if (info.exists() && !info.isDir()) {
            // The file's default action decides which entry carries the Enter key. Data files and
            // graphs get a separate Edit File that opens them as text, and a file whose default is
            // to run needs no entry beyond Run below.
            switch (ProjectViewFilter::actionForFile(path)) {
            case ProjectViewFilter::OpenAction:
                add(tr("&Open File\tEnter"), 11, &ProjectView::openSelected);
                break;
            case ProjectViewFilter::ImportAction:
                add(tr("&Import Data\tEnter"), 13, &ProjectView::importSelected);
                menu->addSeparator();
                add(tr("&Edit File"), 74, &ProjectView::openSelected);
                menu->addSeparator();
                break;
            case ProjectViewFilter::PlotAction:
                add(tr("&Open Graph\tEnter"), 100, &ProjectView::plotSelected);
                menu->addSeparator();
                add(tr("&Edit File"), 74, &ProjectView::openSelected);
                menu->addSeparator();
                break;
            case ProjectViewFilter::RunAction:
                break;
            }
            add(tr("&Run\tCtrl+Enter"), 8, &ProjectView::runSelected);
            add(tr("&Add to Run List"), 55, &ProjectView::addSelectedToRunList);
            add(tr("&Delete File...\tDel"), 54, &ProjectView::deleteSelected);
            add(tr("Rename..."), 101, &ProjectView::renameSelected);
        } else {
            // Reached for folders and also for paths that no longer exist. Close Folder is offered
            // for top-level project folders, not for the working directory.
            const bool topLevel = !current.parent().isValid();
            if (topLevel && !(m_showCurrentWorkingDir && current.row() == 0)) {
                add(tr("&Close Folder\tDel"), 0, &ProjectView::removeSelectedDir);
                menu->addSeparator();
            }
            // Wrapped in a lambda so that the default argument applies; connected directly, the
            // slot would receive the action's checked state as its update flag.
            add(tr("R&efresh"), 44, [this] { refreshSelected(); });
            add(tr("&Find in Folder"), 102, &ProjectView::findInSelected);
            add(tr("&Set to Working Directory"), 0, &ProjectView::setWorkingDirectoryToSelected);
        }
        menu->addSeparator();
        QAction* sync = add(tr("&Synchronize with Editor"), 66, &ProjectView::toggleSync);
        sync->setCheckable(true);
        // Showing the state does not toggle it: the slot hangs on triggered, which setChecked does
        // not send.
        sync->setChecked(m_syncWithEditor);
        sync->setIconVisibleInMenu(true);
        QAction* filter = add(tr("Filter &ORVIK files"), 67, &ProjectView::toggleFilter);
        filter->setCheckable(true);
        filter->setChecked(m_filterSourceFiles);
        filter->setIconVisibleInMenu(true);
        menu->addSeparator();
        add(tr("&Add Folder"), 76, [this] { openFolder(); });
    }
    menu->exec(viewport()->mapToGlobal(pos));
    menu->deleteLater();
}

// Watching and feeding ----------------------------------------------------------------

void ProjectView::handleItemRefreshed(FileTreeItem* item) {
    if (!item || item->path().isEmpty()) return;
    // Every folder the tree loads is watched from then on. The audit started below drops those
    // that are no longer needed.
    if (QFileInfo(item->path()).isDir()) m_watcher->addPath(item->path());
    startAuditTimer();
}

void ProjectView::startAuditTimer() {
    const int delay = intPreference(PreferencesData::SrcProjectViewWatcherAuditDelay);
    // Each start begins the delay anew, so the audit waits until refreshes have ceased for that
    // long. A delay below 1 turns audits off.
    if (delay >= 1) m_auditTimer.start(delay);
}

void ProjectView::auditWatchedDirs() {
    QStringList unused;
    for (const QString& dir : m_watcher->directories()) {
        // The library and source folders stay watched although they need not have a row, because
        // their changes concern the source list.
        if (m_sourceDirectories.contains(dir)) continue;
        FileTreeItem* item = findItem(dir, nullptr, true, false);
        // A folder with no row, or with one whose children are not loaded, shows nothing that a
        // change could alter.
        if (!item || !item->isPopulated()) unused << dir;
    }
    // Called only with something to remove, as QFileSystemWatcher warns about an empty list.
    if (!unused.isEmpty()) m_watcher->removePaths(unused);
}

void ProjectView::queueWatcherDirectory(const QString& path) {
    m_queuedDirectories << path;
    // Every report restarts the delay, so many changes in quick succession are handled as one
    // batch.
    m_refreshTimer.start(intPreference(PreferencesData::SrcProjectViewWatcherRefreshDelay));
}

bool ProjectView::touchesSourceFeed(const QString& directory) const {
    // A change in a source folder or below one may add or remove files of
    // the source feed.
    for (const QString& source : m_sourceDirectories)
        if (isSameOrInsidePath(directory, source)) return true;
    return false;
}

void ProjectView::processQueuedWatcherDirectories() {
    QStringList queued;
    // The queue is emptied before the work begins; reports that arrive later collect in a fresh
    // one for the next timer run.
    queued.swap(m_queuedDirectories);
    // Parents come first, so a refreshed folder covers its subfolders: of /p/a and /p only /p is
    // refreshed, and insideAny skips /p/a.
    sortIgnoringCase(queued);
    const QString current = currentPath();
    FileTreeItem* top = nullptr;
    if (currentIndex().isValid()) {
        QModelIndex t = currentIndex();
        while (t.parent().isValid()) t = t.parent();
        // Remembers the top-level branch of the current row, so that the search after the refresh
        // does not land on the same path in another branch.
        top = m_model->itemForIndex(t);
    }
    const int scroll = verticalScrollBar()->value();
    QStringList workingDirRefreshed;
    QStringList projectRefreshed;
    bool sourceTouched = false;
    for (const QString& dir : queued) {
        // The two branches keep separate lists, since one folder can be shown in both and then
        // needs a refresh in each.
        if (m_showCurrentWorkingDir && !insideAny(dir, workingDirRefreshed)) {
            if (FileTreeItem* item = findCurrentWorkingDirItem(dir, true)) {
                workingDirRefreshed << dir;
                m_model->refreshItem(item->index());
            }
        }
        if (!insideAny(dir, projectRefreshed)) {
            if (FileTreeItem* item = findProjectItem(dir)) {
                projectRefreshed << dir;
                m_model->refreshItem(item->index());
            }
        }
        if (!sourceTouched) sourceTouched = touchesSourceFeed(dir);
    }
    QStringList refreshed = workingDirRefreshed + projectRefreshed;
    // restoreExpandedUnder serves both branches in one call, so a folder from both lists is needed
    // once only.
    refreshed.removeDuplicates();
    for (const QString& dir : refreshed) restoreExpandedUnder(dir);
    if (!current.isEmpty())
        if (FileTreeItem* item = findItem(current, top, false, false))
            setCurrentIndex(item->index());
    verticalScrollBar()->setValue(scroll);
    // Only the lists whose folders were touched are scanned again.
    if (sourceTouched) updateLocateSourcePaths();
    if (m_showCurrentWorkingDir && !workingDirRefreshed.isEmpty()) updateLocateCurrentWorkingDir();
    if (!projectRefreshed.isEmpty()) updateLocateProjectPaths();
}

void ProjectView::updateLocateProjectPaths() {
    QStringList dirs = projectDirectories();
    dirs.removeDuplicates();
    requestScan(dirs, ScanRequest::ProjectKind);
}

void ProjectView::updateLocateSourcePaths() {
    OVLibUtil* tool = OVLibUtil::instance();
    QStringList dirs;
    if (!tool->libraryDirectory().isEmpty()) dirs << tool->libraryDirectory();
    dirs << tool->libraryPaths() << tool->sourcePaths();
    // Empty parts of the engine's path lists name no folder.
    dirs.removeAll(QString());
    // Set before the audit timer starts: auditWatchedDirs spares the folders in this set, and
    // touchesSourceFeed tests changes against it.
    m_sourceDirectories = QSet<QString>(dirs.begin(), dirs.end());
    QStringList existing;
    // Only folders that exist and are not yet watched go to the watcher, while the scan below gets
    // the whole list.
    for (const QString& dir : dirs)
        if (QFileInfo(dir).isDir() && !m_watcher->directories().contains(dir)) existing << dir;
    if (!existing.isEmpty()) m_watcher->addPaths(existing);
    startAuditTimer();
    requestScan(dirs, ScanRequest::SourceKind);
}

void ProjectView::updateLocateCurrentWorkingDir() {
    const QString dir = currentWorkingDirPath();
    if (!m_showCurrentWorkingDir || dir.isEmpty()) return;
    requestScan(QStringList{dir}, ScanRequest::WorkingDirKind);
}

void ProjectView::requestScan(const QStringList& directories, int kind) {
    ScanRequest request;
    request.directories = directories;
    request.kind = kind;
    startWorker(request);
}

void ProjectView::startWorker(const ScanRequest& request) {
    // One scan at a time: a request that comes during a scan waits in line, and event() starts the
    // waiting ones first come, first served.
    if (m_worker) {
        m_pendingRequests << request;
        return;
    }
    m_worker = new ProjectViewWorker(this, request);
    if (m_filter) m_filter->setEnabled(false);
    setEnabled(false);
    // Taken down again wherever a scan ends: in event(), cleanup and the destructor. Each set must
    // meet exactly one restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QThreadPool::globalInstance()->start(m_worker, 1);
}

void ProjectView::stopWorker() {
    if (!m_worker) return;
    // The scan is told that nobody wants it any more, and the pointer is cleared at once, which
    // lets startWorker begin another.
    m_worker->dispose();
    m_worker = nullptr;
}

bool ProjectView::event(QEvent* event) {
    if (event->type() == QEvent::Type(AbstractWorker::WorkerFinishedEvent)) {
        // A scan stopped by cleanup may still have its finished event on the way; with no worker
        // left it is ignored.
        if (m_worker) {
            // A reference to the worker's own vector, whose contents the model takes over. This
            // has to happen before stopWorker gives the worker up.
            std::vector<QString>& files = m_worker->files();
            switch (m_worker->kind()) {
            case ScanRequest::ProjectKind:
                m_locateModel->setProjectFiles(files);
                break;
            case ScanRequest::SourceKind:
                m_locateModel->setSourceFiles(files);
                break;
            case ScanRequest::WorkingDirKind:
                m_locateModel->setWorkingDirFiles(files);
                break;
            default:
                break;
            }
            // The worker must be cleared before the next request starts, or startWorker would only
            // put it back in line. The next scan disables the view and sets the cursor again by
            // itself.
            stopWorker();
            setEnabled(true);
            if (m_filter) m_filter->setEnabled(true);
            QApplication::restoreOverrideCursor();
            if (!m_pendingRequests.isEmpty()) startWorker(m_pendingRequests.takeFirst());
        }
    } else if (event->type() == QEvent::KeyPress && currentIndex().isValid()) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (key->modifiers() & Qt::ControlModifier)
                runSelected();
            else
                handleDoubleClicked();
            break;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            // On a top-level row the key closes the folder in the tree; below that it asks to
            // delete the file from disk.
            if (!currentIndex().parent().isValid())
                removeSelectedDir();
            else
                deleteSelected();
            break;
        default:
            break;
        }
    }
    // The base class sees every event, the handled keys and the finished scan included.
    return QTreeView::event(event);
}
