#include "projectview/projectviewworker.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTextCodec>
#include <QtCore/QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

#include "preferences/preferencesdata.h"
#include "projectview/pathprefix.h"
#include "projectview/projectview.h"

namespace {

int intPreference(PreferencesData::PreferenceProperty key) {
    bool ok = false;
    const int value = PreferencesData::instance().value(key).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

ProjectViewWorker::ProjectViewWorker(ProjectView* view, const ScanRequest& request)
    : ProjectViewWorker(view, request, view->filterSourceFiles(), view->nameFilters()) {}

ProjectViewWorker::ProjectViewWorker(QObject* receiver, const ScanRequest& request,
                                     bool filterSourceFiles, const QStringList& nameFilters)
    : AbstractWorker(receiver), m_directories(request.directories), m_kind(request.kind),
      m_filterSourceFiles(filterSourceFiles), m_nameFilters(nameFilters) {
    // Read here, on the GUI thread, as the store takes no lock.
    m_maxItems = intPreference(PreferencesData::SrcProjectViewLocateMaxItems);
    m_timeout = intPreference(PreferencesData::SrcProjectViewLocateTimeout);
}

ProjectViewWorker::~ProjectViewWorker() = default;

QStringList ProjectViewWorker::scanRoots(const QStringList& directories) {
    QStringList roots;
    for (int i = 0; i < directories.size(); ++i) {
        const QString& dir = directories[i];
        bool inside = false;
        for (int j = 0; j < directories.size() && !inside; ++j) {
            if (i == j) continue;
            const QString& other = directories[j];
            // Of two equal entries the first stays.
            inside = other == dir ? j < i : isSameOrInsidePath(dir, other);
        }
        if (!inside) roots << dir;
    }
    return roots;
}

void ProjectViewWorker::doWork() {
    const QStringList roots = scanRoots(m_directories);
    m_extensions.clear();
    for (const QString& filter : m_nameFilters) m_extensions.insert(filter.mid(2));
    if (m_maxItems > 0)
        m_files.reserve(size_t(m_maxItems));
    else
        m_files.reserve(10000);
    if (m_timeout > 0) {
        // The limit runs in the GUI thread's loop; a partial list is still
        // delivered. Both calls are tied to the worker and end with it.
        const int timeout = m_timeout;
        QMetaObject::invokeMethod(
            this,
            [this, timeout] { QTimer::singleShot(timeout, this, [this] { requestCancel(true); }); },
            Qt::QueuedConnection);
    }
    collectFiles(roots, m_maxItems > 0 ? m_maxItems : 0);
}

void ProjectViewWorker::collectFiles(const QStringList& roots, int cap) {
    QStringList queue;
    queue.reserve(5000);
    queue << roots;
    std::set<std::pair<dev_t, ino_t>> entered;
    const QChar separator = QDir::separator();
    std::vector<QString> folders;
    // File names are decoded as the file system's names are; UTF-8 (and
    // ASCII) straight, without the locale codec's per-call cost.
    const bool utf8Names = QTextCodec::codecForLocale()->mibEnum() == 106;
    auto decode = [utf8Names](const char* name) {
        return utf8Names ? QString::fromUtf8(name) : QFile::decodeName(name);
    };
    int next = 0;
    while (next < queue.size()) {
        if (cap > 0 && m_files.size() >= size_t(cap)) return;
        const bool isRoot = next < roots.size();
        const QString path = queue.at(next++);
        // Folders found by the walk are already absolute and native.
        const QString base =
            isRoot ? QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) : path;
        if (base.isEmpty()) return;
        const QByteArray encoded = QFile::encodeName(base);
        // One lookup of the path: the folder is opened, then asked for its
        // identity, and read through the same descriptor.
        const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !entered.insert({st.st_dev, st.st_ino}).second) {
            ::close(fd);
            continue;
        }
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            continue;
        }
        // After a root the separator is already there: "/etc", not "//etc".
        const QString prefix = base.endsWith(separator) ? base : base + separator;
        folders.clear();
        const size_t firstFile = m_files.size();
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.') continue; // hidden, "." and ".."
            bool isDir = entry->d_type == DT_DIR;
            bool isFile = entry->d_type == DT_REG;
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
                // Links are followed, as the listing of a folder does.
                struct stat target {};
                if (::fstatat(fd, name, &target, 0) != 0) continue;
                isDir = S_ISDIR(target.st_mode);
                isFile = S_ISREG(target.st_mode);
            }
            if (isDir) {
                folders.push_back(QFile::decodeName(name));
            } else if (isFile) {
                const QString fileName = decode(name);
                if (m_filterSourceFiles) {
                    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
                    if (!m_extensions.contains(dot < 0 ? fileName : fileName.mid(dot + 1)))
                        continue;
                }
                QString path;
                path.reserve(prefix.size() + fileName.size());
                path += prefix;
                path += fileName;
                m_files.push_back(std::move(path));
            }
        }
        ::closedir(dir);
        std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        for (const QString& folder : folders) {
            if (isCancelled()) {
                // This folder's files are left out, as its walk did not end.
                m_files.resize(firstFile);
                return;
            }
            queue << prefix + folder;
        }
    }
}
