// The "Project Folders" tree: the project folders the user added, each a
// top-level row browsed lazily, optionally below a first row for the
// working directory. It remembers its folders, expansions and two switches
// between runs, follows the editor's active file, can hide all but source
// files, keeps itself current while files change on disk, and feeds the
// locate index of its filter field from background scans. What the user
// does with a file goes out as request signals.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QTreeView>

#include "projectview/projectviewfilter.h"
#include "projectview/scanrequest.h"

class FileTreeItem;
class FileTreeModel;
class LocateTreeModel;
class ProjectViewWorker;
class QFileSystemWatcher;

class ProjectView : public QTreeView {
    Q_OBJECT

  public:
    explicit ProjectView(QWidget* parent = nullptr);
    ~ProjectView() override;

    ProjectViewFilter* locateFilter() const { return m_filter.data(); }
    QStringList projectDirectories() const;
    void applyPreferences();

    bool syncWithEditor() const { return m_syncWithEditor; }
    bool filterSourceFiles() const { return m_filterSourceFiles; }
    QStringList nameFilters() const { return m_nameFilters; }
    // The extensions of the file filter for the preference's text: the
    // store's default, which predates the import catalogue, gets the
    // catalogue's extensions after the source extensions.
    static QStringList filterExtensions(const QString& preference);
    FileTreeModel* fileTreeModel() const { return m_model; }
    LocateTreeModel* locateTreeModel() const { return m_locateModel; }
    QStringList watchedDirectories() const;
    // A scan runs, or waits behind the one that runs.
    bool isScanning() const { return m_worker != nullptr; }

    QString currentPath() const;
    QString itemPath(const QModelIndex& index) const;

  signals:
    void fileRemoved(QString path);
    void fileAdded(QString path);
    void fileRenamed(QString oldFile, QString newFile);
    void fileDeleted(QString file);
    void directoriesChanged();
    void requestFileOpen(QString file);
    void requestFileRun(QString file);
    void requestFileImport(QString file);
    void requestGraphOpen(QString file);
    void requestFileAddToRunList(QString file);
    void requestSetWorkingDirectory(QString path);

  public slots:
    bool addPath(const QString& path);
    bool addPath(const QStringList& paths);
    bool removePath(const QString& path);
    bool selectItem(const QString& path);
    // An empty folder asks for one with a dialog.
    bool openFolder(const QString& folder = QString());

  private slots:
    void cleanup();
    void handleFilterAction(QString file, ProjectViewFilter::CompleteAction action);
    void updateLocateProjectPaths();
    void showContextMenu(const QPoint& pos);
    void handleCurrentWorkingDirectoryUpdated(const QString& path);
    void handleItemExpanded(const QModelIndex& index);
    void handleItemCollapsed(const QModelIndex& index);
    void handleDoubleClicked();
    void openSelected();
    void runSelected();
    void importSelected();
    void plotSelected();
    void addSelectedToRunList();
    void removeSelectedDir();
    void findInSelected();
    void deleteSelected();
    void renameSelected();
    void setWorkingDirectoryToSelected();
    void refreshSelected(bool update = true);
    void queueWatcherDirectory(const QString& path);
    void processQueuedWatcherDirectories();
    void handleItemRefreshed(FileTreeItem* item);
    void auditWatchedDirs();
    void refreshAll();
    void updateLocateSourcePaths();
    void updateLocateCurrentWorkingDir();
    void toggleSync();
    void toggleFilter();

  protected:
    bool event(QEvent* event) override;

  private:
    FileTreeItem* findItem(const QString& path, FileTreeItem* parent, bool directoriesOnly,
                           bool skipWorkingDirRow);
    FileTreeItem* findProjectItem(const QString& path);
    FileTreeItem* findCurrentWorkingDirItem(const QString& path, bool directoriesOnly);
    QString currentWorkingDirPath() const;
    bool isInCurrentWorkingDir(const QModelIndex& index) const;
    void expandItem(FileTreeItem* item);
    void removeItem(const QModelIndex& index);
    void restoreExpandedPaths(QStringList paths);
    QStringList expandedPathsUnder(const QString& prefix) const;
    void restoreExpandedUnder(const QString& prefix);
    void refreshIndex(const QModelIndex& index);
    void applyNameFilters();
    void saveSettings();
    void restoreSettings();
    void startAuditTimer();
    void requestScan(const QStringList& directories, int kind);
    void startWorker(const ScanRequest& request);
    void stopWorker();
    bool touchesSourceFeed(const QString& directory) const;
    void showCritical(const QString& text);

    FileTreeModel* m_model = nullptr;
    LocateTreeModel* m_locateModel = nullptr;
    QStringList m_nameFilters;
    QPointer<ProjectViewFilter> m_filter;
    bool m_syncWithEditor = true;
    bool m_filterSourceFiles = false;
    ProjectViewWorker* m_worker = nullptr;
    QList<ScanRequest> m_pendingRequests;
    QSet<QString> m_expandedPaths;
    QTimer m_refreshTimer;
    QStringList m_queuedDirectories;
    bool m_showCurrentWorkingDir = false;
    QFileSystemWatcher* m_watcher = nullptr;
    QSet<QString> m_sourceDirectories;
    QTimer m_auditTimer;
};
