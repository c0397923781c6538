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
#include <iterator>
#include <set>
#include <utility>

#include "preferences/preferencesdata.h"
#include "projectview/parallelfor.h"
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

namespace {

// What the listing of one folder found.
struct FolderListing {
    QString prefix; // the folder's path with a separator at the end
    bool opened = false;
    bool cancelled = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<QString> files;   // in listing order
    std::vector<QString> folders; // names, sorted ignoring case
};

} // namespace

void ProjectViewWorker::collectFiles(const QStringList& roots, int cap) {
    std::set<std::pair<dev_t, ino_t>> entered;
    const QChar separator = QDir::separator();
    // File names are decoded as the file system's names are; UTF-8 (and
    // ASCII) straight, without the locale codec's per-call cost.
    const bool utf8Names = QTextCodec::codecForLocale()->mibEnum() == 106;
    auto decode = [utf8Names](const char* name) {
        return utf8Names ? QString::fromUtf8(name) : QFile::decodeName(name);
    };
    const auto list = [&](const QString& base, FolderListing& out) {
        if (isCancelled()) {
            out.cancelled = true;
            return;
        }
        const QByteArray encoded = QFile::encodeName(base);
        // One lookup of the path: the folder is opened, then asked for its
        // identity, and read through the same descriptor.
        const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        DIR* dir = ::fstat(fd, &st) == 0 ? ::fdopendir(fd) : nullptr;
        if (!dir) {
            ::close(fd);
            return;
        }
        out.opened = true;
        out.device = st.st_dev;
        out.inode = st.st_ino;
        // After a root the separator is already there: "/etc", not "//etc".
        out.prefix = base.endsWith(separator) ? base : base + separator;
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
                out.folders.push_back(QFile::decodeName(name));
            } else if (isFile) {
                const QString fileName = decode(name);
                if (m_filterSourceFiles) {
                    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
                    if (!m_extensions.contains(dot < 0 ? fileName : fileName.mid(dot + 1)))
                        continue;
                }
                QString path;
                path.reserve(out.prefix.size() + fileName.size());
                path += out.prefix;
                path += fileName;
                out.files.push_back(std::move(path));
            }
        }
        ::closedir(dir);
        std::sort(out.folders.begin(), out.folders.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
    };
    // Breadth first, a level at a time: the folders of a level are listed
    // on a few threads, then taken in order, so that the files, the folders
    // entered and the cap come out as in a walk of one folder after another.
    std::vector<QString> level;
    for (const QString& root : roots)
        level.push_back(QDir::toNativeSeparators(QFileInfo(root).absoluteFilePath()));
    while (!level.empty()) {
        std::vector<FolderListing> listings(level.size());
        const std::size_t end = std::find(level.begin(), level.end(), QString()) - level.begin();
        parallelFor(end, locateThreads(), [&](std::size_t i) { list(level[i], listings[i]); });
        std::vector<QString> next;
        for (std::size_t i = 0; i < level.size(); ++i) {
            if (cap > 0 && m_files.size() >= size_t(cap)) return;
            // An empty path ends the walk.
            if (i == end) return;
            FolderListing& listing = listings[i];
            if (listing.cancelled) return;
            if (!listing.opened || !entered.insert({listing.device, listing.inode}).second)
                continue;
            if (!listing.folders.empty() && isCancelled()) return;
            std::move(listing.files.begin(), listing.files.end(), std::back_inserter(m_files));
            for (const QString& folder : listing.folders) next.push_back(listing.prefix + folder);
        }
        level.swap(next);
    }
}
