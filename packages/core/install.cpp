#include "install.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <stdio.h>
#include <zip.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>

#include "entry_rules.h"
#include "paths.h"
#include "package.h"
#include "package_lock.h"

namespace ovpkg {

namespace {

// Metadata entries are read whole, so they must stay below this size as the
// archive's directory states it.
constexpr zip_uint64_t METADATA_LIMIT = 10485760;
constexpr qint64 COPY_BUFFER = 16384;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

int archiveErrorCode(zip_t* archive) {
    return zip_error_code_zip(zip_get_error(archive));
}

// The code of a failed read: the entry's own error, else the archive's.
int readErrorCode(zip_t* archive, zip_file_t* entry) {
    const int code = entry ? zip_error_code_zip(zip_file_get_error(entry)) : 0;
    return code ? code : archiveErrorCode(archive);
}

// Reads an open entry up to its end, keeping at most limit bytes. False when
// the data cannot be read (damaged or lying about its sizes).
bool readWhole(zip_file_t* entry, zip_uint64_t limit, QByteArray& out) {
    out.clear();
    char buffer[COPY_BUFFER];
    while (zip_uint64_t(out.size()) < limit) {
        const zip_uint64_t want = std::min<zip_uint64_t>(COPY_BUFFER, limit - out.size());
        const zip_int64_t n = zip_fread(entry, buffer, want);
        if (n < 0) return false;
        if (n == 0) break;
        out.append(buffer, int(n));
    }
    return true;
}

bool endsWithSeparator(const QString& path) {
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}

// Entries that archivers of other systems add beside the content do not
// count when deciding whether the archive sits inside one folder.
bool isCountedEntry(const QString& name) {
    return !name.isEmpty() && !name.endsWith(QLatin1Char('/')) &&
           name != QLatin1String("__MACOSX") && !name.startsWith(QLatin1String("__MACOSX/")) &&
           name != QLatin1String(".DS_Store") && !name.endsWith(QLatin1String("/.DS_Store"));
}

QString slashes(QString name) {
    return name.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Moves a file into place, replacing what is there; across file systems by
// a copy beside the destination that is then renamed over it.
bool moveFile(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::rename(source.constData(), target.constData()) == 0) return true;
    if (errno != EXDEV) return false;
    const QString part = to + QStringLiteral(".ovpkg-part");
    QFile::remove(part);
    if (!QFile::copy(from, part)) return false;
    if (::rename(QFile::encodeName(part).constData(), target.constData()) != 0) {
        QFile::remove(part);
        return false;
    }
    QFile::remove(from);
    return true;
}

// Puts the staged package folder in the place of its destination: a new
// package by one rename, a replaced one by exchanging the two folders (the
// old one is then left in the staging folder, which is removed after).
bool swapIntoPlace(const QString& staged, const QString& destination, bool replacing) {
    const QByteArray from = QFile::encodeName(staged);
    const QByteArray to = QFile::encodeName(destination);
    if (!replacing) return ::rename(from.constData(), to.constData()) == 0;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the exchange: the old folder steps aside first.
    const QByteArray aside = from + ".old";
    if (::rename(to.constData(), aside.constData()) != 0) return false;
    if (::rename(from.constData(), to.constData()) != 0) {
        ::rename(aside.constData(), to.constData());
        return false;
    }
    return ::rename(aside.constData(), from.constData()) == 0;
}

// A path that cannot receive a file: some folder on the way from root to
// it exists as something other than a folder, or it is a folder itself.
// Empty when the way is clear, else the path in the way.
QString blockedPath(const QString& root, const QString& path) {
    for (QString at = QFileInfo(path).path(); at.size() > root.size(); at = QFileInfo(at).path()) {
        const QFileInfo info(at);
        if (info.exists() && !info.isDir()) return at;
    }
    return QString();
}

// Every staging folder holds this file, locked by the install that made it
// for as long as it runs: a folder whose lock can be taken was left by a
// killed install.
const char STAGE_LOCK[] = ".owner";

// The record of an install's moves into place, in its staging folder,
// written before each step it records and removed when the install is final
// (its library built): a staging folder left with one is an install that
// was killed before it was whole, which the next install or scan undoes.
// One line a step, its fields percent-encoded and separated by spaces:
//   package ROOT REPLACING DEVICE INODE   (the staged folder, before the move)
//   folder PATH                           (a folder made on the way)
//   file DESTINATION KEPT|- SOURCE        (before the file steps aside and moves)
const char PLACED_JOURNAL[] = "placed";

QByteArray field(const QString& text) {
    return text.isEmpty() ? QByteArray("-") : QUrl::toPercentEncoding(text);
}
QString unfield(const QByteArray& text) {
    return text == "-" ? QString() : QUrl::fromPercentEncoding(text);
}

bool sameFile(const QString& path, dev_t device, ino_t inode) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_dev == device &&
           st.st_ino == inode;
}

// Undoes the recorded steps of a staging folder's journal, last first, as
// the install itself would have: every step is undone only where it was
// made, so that a journal whose last step was cut short, or that was
// undone halfway already, comes out right. The name of the package put
// back or taken out, else empty.
QString undoJournal(const QString& stage) {
    QFile journal(QDir(stage).absoluteFilePath(QLatin1String(PLACED_JOURNAL)));
    if (!journal.open(QIODevice::ReadOnly)) return QString();
    const QList<QByteArray> lines = journal.readAll().split('\n');
    journal.close();
    const QString stagedRoot = QDir(stage).absoluteFilePath(QStringLiteral("package"));
    QString name;
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QList<QByteArray> f = it->split(' ');
        if (f.value(0) == "folder" && f.size() == 2) {
            QDir().rmdir(unfield(f[1]));
        } else if (f.value(0) == "file" && f.size() == 4) {
            const QString destination = unfield(f[1]), kept = unfield(f[2]);
            if (!kept.isEmpty()) {
                if (QFileInfo::exists(kept) || QFileInfo(kept).isSymLink()) {
                    QFile::remove(destination);
                    moveFile(kept, destination);
                }
            } else if (!QFileInfo::exists(unfield(f[3])) && !QFileInfo(unfield(f[3])).isSymLink()) {
                QFile::remove(destination);
            }
        } else if (f.value(0) == "package" && f.size() == 5) {
            const QString root = unfield(f[1]);
            const bool replacing = f[2] == "1";
            const dev_t device = dev_t(f[3].toULongLong());
            const ino_t inode = ino_t(f[4].toULongLong());
            name = QFileInfo(root).fileName();
            // The staged folder is in the package's place: the move was made.
            if (sameFile(root, device, inode)) {
                if (replacing)
                    swapIntoPlace(stagedRoot, root, true);
                else
                    ::rename(QFile::encodeName(root).constData(),
                             QFile::encodeName(stagedRoot).constData());
            }
        }
    }
    QFile::remove(journal.fileName());
    return name;
}

// Whether a file of a package's lib folder is a library build's unfinished
// file ("NAME.lco.<pid>-<n>.tmp", or a backup's "NAME.lco.BAK.<pid>-<n>.tmp")
// whose process no longer runs.
bool endedBuildFile(const QString& path) {
    static const QRegularExpression shape(
        QStringLiteral("\\.lco(\\.BAK)?\\.(\\d{1,9})-\\d+\\.tmp$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = shape.match(path);
    return match.hasMatch() &&
           left_by_ended_run(QFile::encodeName(path).constData(), match.captured(2).toLong(), 0);
}

// Removes the staging folders in parent that no running install holds,
// first undoing what a killed one had moved into place. A folder without
// its lock file is left alone: it may be one that another install has just
// made and not yet locked. A killed install of another package than held
// (whose lock the caller has) is undone only under that package's lock,
// and left for later while an install of it runs.
void removeStaleStages(const QString& parent, const QString& packageDirectory, const QString& held,
                       const std::function<void(const QString&)>& report) {
    const QDir dir(parent);
    const QStringList stages = dir.entryList(QStringList{QStringLiteral(".ovpkg-*")},
                                             QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : stages) {
        const QString path = dir.absoluteFilePath(name);
        const QByteArray lock = QFile::encodeName(QDir(path).absoluteFilePath(STAGE_LOCK));
        const int fd = ::open(lock.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        const QString journal = QDir(path).absoluteFilePath(QLatin1String(PLACED_JOURNAL));
        PackageLock packageLock;
        if (QFileInfo::exists(journal)) {
            QString package;
            QFile file(journal);
            if (file.open(QIODevice::ReadOnly)) {
                const QList<QByteArray> f = file.readLine().trimmed().split(' ');
                if (f.value(0) == "package" && f.size() == 5)
                    package = QFileInfo(unfield(f[1])).fileName();
            }
            if (!package.isEmpty() && package != held &&
                !packageLock.tryAcquire(packageDirectory, package)) {
                ::close(fd);
                continue;
            }
            const QString undone = undoJournal(path);
            if (report && !undone.isEmpty())
                report(QStringLiteral("The install of the package '%1' did not finish: the "
                                      "package was put back as it was before")
                           .arg(undone));
        }
        QDir(path).removeRecursively();
        ::close(fd);
    }
}

// The lock of a staging folder, held until the install returns.
struct StageLock {
    int fd = -1;
    ~StageLock() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

namespace {
std::atomic<int> g_stopRequested{0};
} // namespace

void Install::requestStop(int reason) {
    g_stopRequested.store(reason ? reason : 1);
}

int Install::stopRequested() {
    return g_stopRequested.load();
}

void Install::mendInterrupted(const QString& packageDirectory, const QString& homeDirectory,
                              const std::function<void(const QString&)>& report) {
    if (!packageDirectory.isEmpty()) {
        const QString packages = QDir(packageDirectory).absolutePath();
        removeStaleStages(packages, packages, QString(), report);
        PackageLock::removeStale(packages);
    }
    if (!homeDirectory.isEmpty())
        removeStaleStages(QDir(homeDirectory).absolutePath(), QString(), QString(), report);
}

void Install::removeEndedBuildFiles(const QString& libDirectory) {
    const QDir lib(libDirectory);
    const QStringList names =
        lib.entryList(QStringList{QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const QString path = lib.absoluteFilePath(name);
        if (endedBuildFile(path)) QFile::remove(path);
    }
}

Install::Install(const QString& packageDirectory, const QString& homeDirectory, QObject* parent)
    : QObject(parent), packageDirectory_(QDir::toNativeSeparators(packageDirectory)),
      homeDirectory_(homeDirectory) {}

QString Install::install(const QString& path) {
    if (!QFileInfo::exists(path)) {
        emit error(
            QStringLiteral("Package '%1' does not exist.").arg(QDir::toNativeSeparators(path)));
        status_ = NotFound;
        return QString();
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("zip")) return installArchive(QDir::toNativeSeparators(path));
    if (suffix == QLatin1String("json")) {
        status_ = Idle;
        return QString();
    }
    emit error(QStringLiteral("Package '%1' is not a zip archive: only .zip packages can be "
                              "installed")
                   .arg(QDir::toNativeSeparators(path)));
    status_ = UnsupportedFile;
    return QString();
}

QString Install::installArchive(const QString& path) {
    auto fail = [this](InstallStatus status, const QString& text) {
        emit error(text);
        status_ = status;
        return QString();
    };

    // 1. Open.
    int openError = 0;
    Archive archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &openError));
    if (!archive)
        return fail(OpenFailed, QStringLiteral("Could not get open package '%1'").arg(path));
    zip_t* za = archive.get();
    const zip_int64_t count = std::max<zip_int64_t>(zip_get_num_entries(za, 0), 0);

    // 2. First reading: the metadata.
    QByteArray metadata;
    // A package.json that was read, even an empty one: the archive then has
    // metadata, and empty metadata is invalid rather than absent.
    bool metadataFound = false;
    QByteArray legacyXml;
    QString nestedName;
    QByteArray nestedStored;
    zip_uint64_t nestedSize = 0;
    QSet<QString> rootFiles;
    QSet<QString> rootDirs;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return fail(ReadError,
                        QStringLiteral("Could not get file information in package %1").arg(path));
        const QString stored = QString::fromUtf8(st.name);
        const SanitizedPath entry = sanitizeEntryPath(stored);
        if (!entry.safe) {
            emit info(QStringLiteral("Skipping unsafe archive entry: '%1'").arg(slashes(stored)));
            continue;
        }
        const QString& name = entry.path;
        emit info(QStringLiteral("Processing file %1").arg(name));
        if (isCountedEntry(name)) {
            const int slash = name.indexOf(QLatin1Char('/'));
            if (slash < 0)
                rootFiles.insert(name);
            else
                rootDirs.insert(name.left(slash));
        }
        const zip_uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        if (name == QLatin1String("package.json")) {
            if (size >= METADATA_LIMIT)
                return fail(
                    ReadError,
                    QStringLiteral("Package metadata file is too large (%1 bytes)").arg(size));
            Entry file(zip_fopen_index(za, zip_uint64_t(i), 0));
            if (!file || !readWhole(file.get(), METADATA_LIMIT, metadata))
                return fail(ReadError,
                            QStringLiteral("There was an error reading the package json metadata "
                                           "from '%1': %2")
                                .arg(path, QString::number(readErrorCode(za, file.get()))));
            nestedName.clear();
            nestedStored.clear();
            metadataFound = true;
            break;
        }
        if (name.endsWith(QLatin1String("/package.json")) && name.count(QLatin1Char('/')) == 1) {
            nestedName = name;
            const char* raw = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_RAW);
            nestedStored = raw ? QByteArray(raw) : QByteArray();
            nestedSize = size;
        } else if (name.endsWith(QLatin1String(".xml")) && size < METADATA_LIMIT) {
            Entry file(zip_fopen_index(za, zip_uint64_t(i), 0));
            if (!file || !readWhole(file.get(), METADATA_LIMIT, legacyXml))
                return fail(ReadError,
                            QStringLiteral("There was an error reading the package XML metadata "
                                           "from '%1': %2")
                                .arg(path, QString::number(readErrorCode(za, file.get()))));
        }
    }

    // 3. A package inside one top-level folder: its prefix is cut from every path.
    QString prefix;
    const QSet<QString> rootNames = rootFiles + rootDirs;
    if (metadata.isEmpty() && legacyXml.isEmpty() && !nestedName.isEmpty() &&
        rootNames.size() == 1) {
        const QString top = nestedName.section(QLatin1Char('/'), 0, 0);
        if (rootNames.contains(top)) {
            if (nestedSize >= METADATA_LIMIT)
                return fail(ReadError,
                            QStringLiteral("Package metadata file is too large (%1 bytes)")
                                .arg(nestedSize));
            const zip_int64_t index = zip_name_locate(za, nestedStored.constData(), ZIP_FL_ENC_RAW);
            Entry file(index >= 0 ? zip_fopen_index(za, zip_uint64_t(index), 0) : nullptr);
            if (file) {
                if (!readWhole(file.get(), METADATA_LIMIT, metadata))
                    return fail(ReadError,
                                QStringLiteral("There was an error reading the package json "
                                               "metadata from '%1': %2")
                                    .arg(path, QString::number(readErrorCode(za, file.get()))));
                prefix = top + QLatin1Char('/');
                metadataFound = true;
                emit info(QStringLiteral("Detected nested package structure. Stripping prefix '%1' "
                                         "from paths.")
                              .arg(prefix));
            }
        }
    }

    // 4. Legacy metadata.
    bool legacy = false;
    if (metadata.isEmpty() && !legacyXml.isEmpty()) {
        emit info(QStringLiteral(
            "Found possible legacy package metadata (XML) file. Converting to new package"));
        metadata = convertLegacyXml(legacyXml);
        legacy = true;
    }

    // 5. The package record.
    const Package package = Package::fromJson(metadata);

    // The archive's stated sizes bound what it may write: the configured
    // limit first, the free space of the staging folder below.
    quint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            total = st.size > ~quint64(0) - total ? ~quint64(0) : total + st.size;
    }
    if (total > sizeLimit_)
        return fail(ReadError,
                    QStringLiteral("The package '%1' unpacks to %2 bytes, more than the limit "
                                   "of %3 bytes")
                        .arg(path, QString::number(total), QString::number(sizeLimit_)));

    const QString home = QDir::toNativeSeparators(QDir(homeDirectory_).absolutePath());
    const bool noMetadata = metadata.isEmpty() && !metadataFound;
    // Held from the first look at the installed package to the return, the
    // caller's build included, and let go after the staging folder is gone.
    PackageLock packageLock;
    bool replacing = false;
    QString root; // where the entries land once moved into place
    if (noMetadata) {
        // 6. No metadata: everything goes below the home directory.
        emit info(QStringLiteral("Package contains no metadata. You will not be able to remove "
                                 "this package using ovpkg. Performing extraction only to ORVIK "
                                 "installation directory"));
        root = home;
    } else {
        // 7. The package's own directory.
        if (metadataFound && metadata.isEmpty())
            return fail(ReadError,
                        QStringLiteral("The package '%1' has an empty package.json").arg(path));
        if (!package.isValid())
            return fail(ReadError,
                        QStringLiteral("The package '%1' metadata is invalid").arg(path));
        const QString name = package.name();
        if (!isUsablePackageName(name))
            return fail(
                NameError,
                QStringLiteral("The package name '%1' contains invalid characters").arg(name));
        const QDir packages(packageDirectory_);
        PackageLock::removeStale(packages.absolutePath());
        if (!packageLock.acquire(packages.absolutePath(), name))
            return fail(WriteError,
                        QStringLiteral("The lock file '%1' of the package '%2' is not a file of "
                                       "the user's own")
                            .arg(PackageLock::pathFor(packages.absolutePath(), name), name));
        root = QDir::toNativeSeparators(packages.absoluteFilePath(name));
        const QFileInfo existingDir(root);
        replacing = existingDir.isDir();
        if (!replacing) {
            if (existingDir.exists() || !packages.exists())
                return fail(WriteError,
                            tr("Could not create directory '%1' in '%2'")
                                .arg(name, QDir::toNativeSeparators(packages.absolutePath())));
            emit info(QStringLiteral("Installing package '%1 <%2>' at '%3'")
                          .arg(name, package.version(), root));
        } else {
            const QString existingPath = QDir::toNativeSeparators(
                QDir(root).absoluteFilePath(QStringLiteral("package.json")));
            const Package existing = Package::fromFile(existingPath);
            if (!existing.isValid())
                return fail(NameError,
                            tr("Could not open existing package json file for inspection: '%1'")
                                .arg(existingPath));
            if (existing.name() != name)
                return fail(NameError,
                            tr("Package name conflict. Attempting to replace existing "
                               "package '%1' with new package '%2', but the names differ")
                                .arg(existing.name(), name));
            emit info(
                QStringLiteral("Replacing existing package '%1 <%2>' with new version '%3' at '%4'")
                    .arg(existing.name(), existing.version(), package.version(), root));
        }
    }

    // The staging folder: hidden, so that no scan of the package directory
    // takes it for a package, and on the file system of its destination, so
    // that moving it into place is a rename. It is removed on every way out.
    const QString stageParent = noMetadata ? home : QDir(packageDirectory_).absolutePath();
    const auto report = [this](const QString& text) { emit info(text); };
    removeStaleStages(stageParent, QDir(packageDirectory_).absolutePath(),
                      noMetadata ? QString() : package.name(), report);
    // The lock outlives the folder: it is let go only after the folder is
    // removed, so that no sweep of another install or scan takes the folder
    // for a killed install's while this one removes it.
    StageLock stageLock;
    const QTemporaryDir stage(QDir(stageParent).absoluteFilePath(QStringLiteral(".ovpkg-XXXXXX")));
    if (stage.isValid()) {
        // Locked under another name first, so that no sweep ever finds the
        // lock file unlocked.
        const QByteArray lock = QFile::encodeName(stage.filePath(QLatin1String(STAGE_LOCK)));
        const QByteArray fresh = lock + ".new";
        stageLock.fd = ::open(fresh.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (stageLock.fd >= 0 && (::flock(stageLock.fd, LOCK_EX | LOCK_NB) != 0 ||
                                  ::rename(fresh.constData(), lock.constData()) != 0)) {
            ::close(stageLock.fd);
            stageLock.fd = -1;
        }
    }
    if (!stage.isValid() || stageLock.fd < 0)
        return fail(WriteError,
                    QStringLiteral("Could not create a staging folder in '%1' for the package "
                                   "'%2'")
                        .arg(QDir::toNativeSeparators(stageParent), path));
    const qint64 free = QStorageInfo(stage.path()).bytesAvailable();
    if (free >= 0 && total > quint64(free))
        return fail(WriteError,
                    QStringLiteral("The package '%1' unpacks to %2 bytes, more than the %3 bytes "
                                   "free in '%4'")
                        .arg(path, QString::number(total), QString::number(free),
                             QDir::toNativeSeparators(stageParent)));
    const QString stagedRoot = QDir::toNativeSeparators(stage.filePath(QStringLiteral("package")));
    const QString stagedDlib = QDir::toNativeSeparators(stage.filePath(QStringLiteral("dlib")));
    const QString homeDlib =
        QDir::toNativeSeparators(QDir(home).absoluteFilePath(QStringLiteral("dlib")));
    if (replacing) {
        // A replacement keeps the old version's files that the new archive
        // lacks: the staged package starts as a copy of the installed one.
        std::error_code ec;
        std::filesystem::copy(
            QFile::encodeName(root).constData(), QFile::encodeName(stagedRoot).constData(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
            ec);
        if (ec)
            return fail(WriteError,
                        QStringLiteral("Could not copy the installed package '%1' "
                                       "for its replacement: %2")
                            .arg(package.name(), QString::fromLocal8Bit(ec.message().c_str())));
        // What a killed build of the installed version left in its lib
        // folder goes with this install.
        removeEndedBuildFiles(QDir(stagedRoot).absoluteFilePath(QStringLiteral("lib")));
    } else if (!QDir().mkpath(stagedRoot)) {
        return fail(WriteError, QStringLiteral("Could not create a staging folder in '%1' for "
                                               "the package '%2'")
                                    .arg(QDir::toNativeSeparators(stageParent), path));
    }
    // The staged place of a destination below root.
    auto staged = [&](const QString& destination) {
        return stagedRoot + destination.mid(root.size());
    };

    // 8. Converted legacy metadata is written before any entry.
    if (!noMetadata && legacy) {
        const QString jsonPath = QDir(root).absoluteFilePath(QStringLiteral("package.json"));
        QFile out(staged(QDir::toNativeSeparators(jsonPath)));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
            return fail(WriteError, QStringLiteral("Could not open file for writing: %1. Please "
                                                   "check permissions. Aborting.")
                                        .arg(jsonPath));
        if (!out.resize(0) || out.write(metadata) != metadata.size() || !out.flush())
            return fail(WriteError,
                        QStringLiteral("Write error saving package metadata. Disk may be full."));
    }

    // 9. Second reading: extraction in archive order, into the staging folder.
    const PlatformFilter filter;
    const QStringList dlibs = package.dlibs();
    // The dynamic libraries that other installed packages list: one file of
    // the shared dlib cannot belong to two packages, since the removal of
    // either would take it from the other.
    QHash<QString, QString> dlibOwners;
    if (!noMetadata) {
        const QDir packages(packageDirectory_);
        for (const QString& folder : packages.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (folder == package.name()) continue;
            const Package other =
                Package::fromFile(QDir(packages.absoluteFilePath(folder))
                                      .absoluteFilePath(QStringLiteral("package.json")));
            if (!other.isValid() || other.name() == package.name()) continue;
            for (const QString& file : other.dlibs())
                if (dlibs.contains(file) && !dlibOwners.contains(file))
                    dlibOwners.insert(file, other.name());
        }
    }
    const QDir target(root);
    QSet<QString> written; // the destinations of the archive's files
    int extracted = 0;
    const QString stopped = QStringLiteral("The install of '%1' was stopped").arg(path);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (stopRequested()) return fail(WriteError, stopped);
        Entry file(zip_fopen_index(za, zip_uint64_t(i), 0));
        if (!file)
            return fail(ReadError,
                        QStringLiteral("There was an error reading data from the package '%1': %2")
                            .arg(path, QString::number(archiveErrorCode(za))));
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return fail(ReadError,
                        QStringLiteral("Could not get file information in package %1").arg(path));
        const QString stored = QString::fromUtf8(st.name);
        const SanitizedPath entry = sanitizeEntryPath(stored);
        if (!entry.safe) {
            emit info(QStringLiteral("Skipping unsafe archive entry: '%1'").arg(slashes(stored)));
            continue;
        }
        QString name = entry.path;
        if (!prefix.isEmpty()) {
            if (!name.startsWith(prefix)) continue;
            name.remove(0, prefix.size());
        }
        int lead = 0;
        while (lead < name.size() && name.at(lead) == QLatin1Char('/')) ++lead;
        name.remove(0, lead);
        if (name.isEmpty()) continue;

        const ContainedPath contained = containEntry(target, name);
        if (!contained.inside) {
            emit info(QStringLiteral("Skipping entry that resolves outside target directory: '%1'")
                          .arg(name));
            continue;
        }
        QString destination = contained.destination;
        if (!filter.accept(destination)) {
            emit info(
                QStringLiteral(
                    "Skipping file %1. Does not meet criteria for this platform/architecture.")
                    .arg(name));
            continue;
        }

        // Where the file ends up (destination) and where it is written now.
        const QString fileName = QFileInfo(destination).fileName();
        QString stagedPath;
        QString blocked; // a path in the way of the destination, outside the staging folder
        if (!fileName.isEmpty() && dlibs.contains(fileName)) {
            if (dlibOwners.contains(fileName))
                return fail(WriteError,
                            QStringLiteral("The dynamic library '%1' of the package '%2' belongs "
                                           "to the installed package '%3'")
                                .arg(fileName, package.name(), dlibOwners.value(fileName)));
            destination = QDir::toNativeSeparators(QDir(homeDlib).absoluteFilePath(fileName));
            stagedPath = QDir::toNativeSeparators(QDir(stagedDlib).absoluteFilePath(fileName));
            if (QFileInfo(homeDlib).exists() && !QFileInfo(homeDlib).isDir()) blocked = homeDlib;
        } else {
            stagedPath = staged(destination);
            if (noMetadata) blocked = blockedPath(root, destination);
        }
        const QString directory = QFileInfo(stagedPath).path();
        if (!QFileInfo::exists(directory)) QDir().mkpath(directory);
        if (!blocked.isEmpty() || !QFileInfo(directory).isDir())
            return fail(
                WriteError,
                QStringLiteral("There was an error for the package '%1': Could not "
                               "create directory '%2'")
                    .arg(path, QDir::toNativeSeparators(
                                   blocked.isEmpty() ? QFileInfo(destination).absolutePath()
                                                     : QFileInfo(blocked).absoluteFilePath())));
        if (endsWithSeparator(destination)) continue;
        if (QFileInfo(stagedPath).isDir() || QFileInfo(destination).isDir())
            return fail(WriteError,
                        QStringLiteral("Cannot overwrite existing directory with file."));
        // Two entries for one file would leave only the second: the archive
        // is refused instead.
        const QString key = QDir::cleanPath(destination);
        if (written.contains(key))
            return fail(ReadError, QStringLiteral("The package '%1' holds the file '%2' more "
                                                  "than once")
                                       .arg(path, name));
        written.insert(key);

        QFile out(stagedPath);
        if (!out.open(QIODevice::WriteOnly))
            return fail(WriteError, QStringLiteral("Could not open file for writing: %1. Please "
                                                   "check permissions. Aborting.")
                                        .arg(destination));
        emit info(QStringLiteral("Extracting '%1'")
                      .arg(QDir::toNativeSeparators(QFileInfo(destination).absoluteFilePath())));
        const QString writeFailure =
            QStringLiteral("Write error extracting '%1'. Disk may be full.").arg(name);
        if (!out.resize(0)) return fail(WriteError, writeFailure);
        // An entry never writes more than its header declares.
        const zip_uint64_t declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        zip_uint64_t copied = 0;
        char buffer[COPY_BUFFER];
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0)
                return fail(
                    ReadError,
                    QStringLiteral("There was an error reading data from the package '%1': %2")
                        .arg(path, QString::number(readErrorCode(za, file.get()))));
            if (n == 0) break;
            copied += zip_uint64_t(n);
            if (copied > declared)
                return fail(ReadError,
                            QStringLiteral("The file '%1' of the package '%2' holds more data "
                                           "than the %3 bytes its header declares")
                                .arg(name, path, QString::number(declared)));
            if (out.write(buffer, n) != n) return fail(WriteError, writeFailure);
        }
        if (!out.flush()) return fail(WriteError, writeFailure);
        ++extracted;
    }
    archive.reset();

    // The staged package must carry the metadata it was installed by, and
    // pass the caller's own checks, before anything is moved into place.
    if (!noMetadata) {
        const Package stagedPackage =
            Package::fromFile(QDir(stagedRoot).absoluteFilePath(QStringLiteral("package.json")));
        if (!stagedPackage.isValid() || stagedPackage.name() != package.name())
            return fail(ReadError,
                        QStringLiteral("The package '%1' metadata is invalid").arg(path));
        if (prepare_ && !prepare_(package, stagedRoot, root)) {
            status_ = WriteError;
            return QString();
        }
    }

    // Into place: the package folder in one step, then the dynamic
    // libraries; without metadata every staged file and folder below home.
    // Each step is recorded, so that a failure of a later one (a move, or
    // the caller's work on the placed package) puts everything back: files
    // that a move replaces are kept in the staging folder until the end.
    const QString moveFailure =
        QStringLiteral("Could not move the files of the package '%1' into place").arg(path);
    if (stopRequested()) return fail(WriteError, stopped);
    QFile journal(stage.filePath(QLatin1String(PLACED_JOURNAL)));
    if (!journal.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(WriteError, moveFailure);
    auto record = [&journal](const QByteArray& line) {
        return journal.write(line + '\n') == line.size() + 1;
    };
    if (!noMetadata) {
        struct stat st;
        if (::lstat(QFile::encodeName(stagedRoot).constData(), &st) != 0 ||
            !record("package " + field(root) + (replacing ? " 1 " : " 0 ") +
                    QByteArray::number(qulonglong(st.st_dev)) + ' ' +
                    QByteArray::number(qulonglong(st.st_ino))))
            return fail(WriteError, moveFailure);
    }
    if (!noMetadata && !swapIntoPlace(stagedRoot, root, replacing))
        return fail(WriteError, moveFailure);
    const QString kept = QDir::toNativeSeparators(stage.filePath(QStringLiteral("replaced")));
    struct Placed {
        QString destination;
        QString keptCopy; // the file it replaced, or empty
        bool folder = false;
    };
    QList<Placed> placed;
    auto undo = [&]() {
        for (auto it = placed.crbegin(); it != placed.crend(); ++it) {
            if (it->folder) {
                QDir().rmdir(it->destination);
                continue;
            }
            QFile::remove(it->destination);
            if (!it->keptCopy.isEmpty()) moveFile(it->keptCopy, it->destination);
        }
        if (noMetadata) return;
        if (replacing)
            swapIntoPlace(stagedRoot, root, true);
        else
            ::rename(QFile::encodeName(root).constData(),
                     QFile::encodeName(stagedRoot).constData());
    };
    auto failPlaced = [&](InstallStatus status, const QString& text) {
        undo();
        journal.remove();
        return fail(status, text);
    };
    const QString from = noMetadata ? stagedRoot : stagedDlib;
    const QString into = noMetadata ? root : homeDlib;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = source.mid(from.size());
        const QString destination = into + relative;
        // The folders on the way that do not exist yet are made, and
        // recorded for their removal.
        QStringList missing;
        const QString folder = it.fileInfo().isDir() && !it.fileInfo().isSymLink()
                                   ? destination
                                   : QFileInfo(destination).path();
        for (QString at = folder; at.size() >= into.size() && !QFileInfo::exists(at);
             at = QFileInfo(at).path())
            missing.prepend(at);
        for (const QString& made : missing) {
            if (!record("folder " + field(made)) || !QDir().mkpath(made))
                return failPlaced(WriteError, moveFailure);
            placed.append(Placed{made, QString(), true});
        }
        if (folder == destination) continue;
        Placed file{destination, QString(), false};
        const bool replaces = QFileInfo(destination).isFile() || QFileInfo(destination).isSymLink();
        if (replaces) file.keptCopy = kept + relative;
        if (!record("file " + field(destination) + ' ' + field(file.keptCopy) + ' ' +
                    field(source)))
            return failPlaced(WriteError, moveFailure);
        if (replaces) {
            if (!QDir().mkpath(QFileInfo(file.keptCopy).path()) ||
                !moveFile(destination, file.keptCopy))
                return failPlaced(WriteError, moveFailure);
        }
        placed.append(file);
        if (!moveFile(source, destination)) return failPlaced(WriteError, moveFailure);
    }

    // The caller's steps on the package in its place (its library build):
    // a failure there removes the package again, and a replaced version
    // comes back.
    if (!noMetadata && ((placed_ && !placed_(package)) || stopRequested())) {
        undo();
        journal.remove();
        emit info(replacing
                      ? QStringLiteral("The package '%1' was put back as it was before")
                            .arg(package.name())
                      : QStringLiteral("The package '%1' was removed again").arg(package.name()));
        status_ = WriteError;
        return QString();
    }

    // 10. Finish: without its journal, the install is final.
    if (stopRequested() && noMetadata) {
        undo();
        journal.remove();
        return fail(WriteError, stopped);
    }
    journal.remove();
    if (noMetadata)
        emit info(QStringLiteral("Archive extracted '%1' successfully").arg(path));
    else
        emit info(QStringLiteral("Package '%1' installed successfully (%2 files)")
                      .arg(package.name(), QString::number(extracted)));
    status_ = Success;
    return noMetadata ? QString() : package.name();
}

QByteArray Install::convertLegacyXml(const QByteArray& xml) {
    Package package;
    package.setDescription(QStringLiteral("Auto-generated package from legacy XML application"));
    QStringList sources;
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        if (reader.name() == QLatin1String("name")) {
            // A text cut short by a reader error names nothing.
            const QString text = reader.readElementText();
            if (!reader.hasError()) package.setName(text);
        } else if (reader.name() == QLatin1String("source")) {
            const QString text = reader.readElementText();
            if (!reader.hasError()) sources.append(text);
        }
    }
    package.setSources(sources);
    if (reader.hasError())
        emit error(QStringLiteral("XML Parse Error: %1").arg(reader.errorString()));
    return package.toJson();
}

} // namespace ovpkg
