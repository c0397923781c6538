// The scan behind the locate field: walks the folders of one request from
// the global thread pool, breadth first (each level's folders listed on a
// few threads, taken in order), and collects the full paths of the files
// below them for one locate feed. Bounded by a number of files and a
// time limit (both preferences); entered folders are remembered by device
// and inode, so links that loop end.
#pragma once

#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <vector>

#include "editor/abstractworker.h"
#include "projectview/scanrequest.h"

class ProjectView;

class ProjectViewWorker : public AbstractWorker {
    Q_OBJECT

  public:
    // On the GUI thread: copies the request, the view's name filters and
    // source-file switch, and the limits from the preferences.
    ProjectViewWorker(ProjectView* view, const ScanRequest& request);
    // For callers without a view (the benchmark): the same, with the filter
    // given directly; events go to `receiver`.
    ProjectViewWorker(QObject* receiver, const ScanRequest& request, bool filterSourceFiles,
                      const QStringList& nameFilters);
    ~ProjectViewWorker() override;

    void doWork() override;

    int kind() const { return m_kind; }
    // The result, in walk order; read after the finished event.
    std::vector<QString>& files() { return m_files; }

    // The request's folders less those inside another one (by path
    // components: "/p2" stays beside "/p"), each kept once.
    static QStringList scanRoots(const QStringList& directories);

  private:
    void collectFiles(const QStringList& roots, int cap);

    QStringList m_directories;
    int m_kind = 0;
    bool m_filterSourceFiles = false;
    QStringList m_nameFilters;
    QSet<QString> m_extensions;
    int m_maxItems = 0;
    int m_timeout = 0;
    std::vector<QString> m_files;
};
