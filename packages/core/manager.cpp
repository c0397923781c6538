// The engine's headers come before Qt's: one of their records has a member
// named like a Qt keyword macro.
#include "enorvik.h"
#include "config.h"
#include "errors.h"
#include "hooks.h"

#include "manager.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QSharedData>

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "entry_rules.h"
#include "install.h"
#include "package_lock.h"

namespace ovpkg {

class ManagerData : public QSharedData {
  public:
    QString home;
    QString packageDirectory;
    QList<Package> packages;
    // Packages removed since the last scan: the list keeps them until the
    // next rescan, but they share no library any more.
    QStringList removed;
    quint64 sizeLimit = Install::DEFAULT_SIZE_LIMIT;
    int failedInstalls = 0; // of the last install
    QStringList mended;     // undone killed installs, not yet told
};

namespace {

QString lcoName(const QString& name) {
    return name + QStringLiteral(".lco");
}

// The quoted words of the lib statement carry no escapes: a path with a
// quotation mark, a backslash or a control character cannot be passed
// through them unchanged.
bool quotable(const QString& path) {
    for (const QChar c : path)
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c.unicode() < 0x20 ||
            c.unicode() == 0x7f)
            return false;
    return true;
}

// The configuration's package_size_limit, in megabytes: the largest total
// that an archive may unpack to. The engine itself does not read the key.
quint64 configuredSizeLimit() {
    quint64 limit = Install::DEFAULT_SIZE_LIMIT;
    FILE* file = std::fopen(config_file_path().c_str(), "r");
    if (!file) return limit;
    std::string line;
    while (config_read_line(line, file)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        const size_t end = line.find_first_of(" \t=", start);
        if (strcasecmp(line.substr(start, end - start).c_str(), "package_size_limit") != 0)
            continue;
        const size_t at = end == std::string::npos ? end : line.find_first_not_of(" \t=", end);
        const char* value = at == std::string::npos ? "" : line.c_str() + at;
        char* stop = nullptr;
        errno = 0;
        const unsigned long long megabytes = std::strtoull(value, &stop, 10);
        if (stop != value && errno == 0 && megabytes > 0 && megabytes < (1ull << 44))
            limit = quint64(megabytes) << 20;
    }
    std::fclose(file);
    return limit;
}

// Error records that the engine reports while a library is rebuilt: the
// rebuild's statements report a source that does not compile, or is not
// there, only through them.
thread_local int t_buildErrors = 0;
thread_local FmtErrorHookFn t_forwardErrors = nullptr;

void countBuildError(const formatted_error* record) {
    if (record && record->kind == ERROR_KIND_ERROR) ++t_buildErrors;
    if (t_forwardErrors) t_forwardErrors(record);
}

class BuildErrorCounter {
  public:
    BuildErrorCounter() {
        t_forwardErrors = get_fmt_error_hook();
        t_buildErrors = 0;
        set_fmt_error_hook(countBuildError);
    }
    ~BuildErrorCounter() { set_fmt_error_hook(t_forwardErrors); }
    BuildErrorCounter(const BuildErrorCounter&) = delete;
    BuildErrorCounter& operator=(const BuildErrorCounter&) = delete;
    int count() const { return t_buildErrors; }
};

// Restores the process's working directory on every way out of a rebuild.
class WorkingDirectoryGuard {
  public:
    WorkingDirectoryGuard() : saved_(QDir::currentPath()) {}
    ~WorkingDirectoryGuard() { QDir::setCurrent(saved_); }
    WorkingDirectoryGuard(const WorkingDirectoryGuard&) = delete;
    WorkingDirectoryGuard& operator=(const WorkingDirectoryGuard&) = delete;

  private:
    QString saved_;
};

} // namespace

Manager::Manager(QObject* parent) : QObject(parent), d(new ManagerData) {
    if (WorkspaceHandle_struct* wh = ORVIK_NewWorkspace("__ovpkg__")) {
        const char* configured = wh->info ? wh->info->package_dir : nullptr;
        QString directory = configured ? QString::fromUtf8(configured) : QString();
        // "~" is the user's home, so that a configuration shared by all
        // users gives each a package directory of their own.
        if (directory == QLatin1String("~") || directory.startsWith(QLatin1String("~/")))
            directory.replace(0, 1, QDir::homePath());
        if (!directory.isEmpty() && QDir::isRelativePath(directory))
            directory = QFileInfo(directory).absoluteFilePath();
        setPackageDirectory(directory);
        ORVIK_FreeWorkspace(wh);
        d->sizeLimit = configuredSizeLimit();
    }
    char home[2048];
    std::memset(home, 0, sizeof home);
    get_home_dir(home);
    d->home = QDir::toNativeSeparators(QString::fromLocal8Bit(home));
}

Manager::Manager(const Manager& other) : QObject(nullptr), d(other.d) {}

Manager& Manager::operator=(const Manager& other) {
    d = other.d;
    return *this;
}

Manager::~Manager() = default;

QStringList Manager::takeMendedInstalls() {
    const QStringList lines = d->mended;
    d->mended.clear();
    return lines;
}

QString Manager::packageDirectory() const {
    return d->packageDirectory;
}

void Manager::setPackageDirectory(const QString& path) {
    d->packageDirectory = QDir::toNativeSeparators(path);
    emit info(QStringLiteral("Package path located: %1").arg(d->packageDirectory));
    rescan();
}

QDir Manager::makePackageDir(const QString& name, const QString& subdirectory) {
    QDir dir;
    return enterPackageDir(name, subdirectory, dir) ? dir : QDir::temp();
}

bool Manager::enterPackageDir(const QString& name, const QString& subdirectory, QDir& dir) {
    dir = QDir(d->packageDirectory);
    if (!dir.exists()) dir.mkpath(QStringLiteral("."));
    if (!name.isEmpty() && !enterDir(dir, name)) return false;
    return subdirectory.isEmpty() || enterDir(dir, subdirectory);
}

bool Manager::enterDir(QDir& dir, const QString& part, const QString& shown) {
    if (dir.cd(part)) return true;
    if (dir.mkdir(part) && dir.cd(part)) return true;
    emit error(
        QStringLiteral("Could not create directory '%1' in '%2'")
            .arg(QDir::toNativeSeparators(part), shown.isEmpty() ? dir.absolutePath() : shown));
    return false;
}

void Manager::rescan() {
    d->packages.clear();
    d->removed.clear();
    // Without a package directory there are no installed packages; the
    // working directory is not scanned in its place.
    if (d->packageDirectory.isEmpty()) return;
    const QDir dir = makePackageDir();
    // An install that was killed before it was whole is undone first, so
    // that the scan finds the version that was there before it.
    Install::mendInterrupted(dir.absolutePath(), d->home, [this](const QString& text) {
        if (isSignalConnected(QMetaMethod::fromSignal(&Manager::info)))
            emit info(text);
        else
            d->mended.append(text);
    });
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& entry : entries) {
        const QString json =
            QDir(dir.absoluteFilePath(entry)).absoluteFilePath(QStringLiteral("package.json"));
        if (!QFileInfo::exists(json)) {
            emit warning(
                QStringLiteral("File package.json is missing from ORVIK packages directory: %1")
                    .arg(entry));
            continue;
        }
        const Package package = Package::fromFile(json);
        // The record's name addresses the package's directory later on (for
        // removal above all), so it must name exactly one directory.
        if (!package.isValid() || !isUsablePackageName(package.name())) {
            emit warning(
                QStringLiteral("Found invalid package in ORVIK packages directory: %1").arg(entry));
            continue;
        }
        d->packages.append(package);
    }
}

void Manager::list() {
    emit info(QStringLiteral("Found %1 installed packages").arg(d->packages.size()));
    for (const Package& package : d->packages)
        emit info(QStringLiteral("\t%1 : %2").arg(package.name(), package.version()));
}

Package Manager::findPackage(const QString& name) const {
    for (const Package& package : d->packages)
        if (package.name().compare(name, Qt::CaseInsensitive) == 0) return package;
    Package missing(name, QStringLiteral("0.0.0"));
    missing.invalidate();
    return missing;
}

QList<Package> Manager::packageInfo(const QStringList& names) const {
    QList<Package> records;
    for (const QString& name : names) records.append(findPackage(name));
    return records;
}

bool Manager::requirePackageDirectory() {
    if (!d->packageDirectory.isEmpty()) return true;
    emit error(QStringLiteral("No package directory is configured"));
    return false;
}

bool Manager::remove(const QString& name) {
    if (!requirePackageDirectory()) return false;
    Package package = findPackage(name);
    if (!package.isValid()) {
        emit error(QStringLiteral("Package '%1' not found").arg(name));
        return false;
    }
    // Installs, removals and rebuilds of one package follow each other. An
    // install that ran while this removal waited may have replaced the
    // package: the dynamic libraries to remove are those of the version
    // whose folder goes.
    PackageLock lock;
    if (!lock.acquire(d->packageDirectory, package.name())) {
        emit error(
            QStringLiteral("The lock file '%1' of the package '%2' is not a file of the "
                           "user's own")
                .arg(PackageLock::pathFor(d->packageDirectory, package.name()), package.name()));
        return false;
    }
    const Package current =
        Package::fromFile(QDir(QDir(d->packageDirectory).absoluteFilePath(package.name()))
                              .absoluteFilePath(QStringLiteral("package.json")));
    if (current.isValid() && current.name() == package.name()) package = current;
    const QString recorded = package.name();
    const QString root = QDir::cleanPath(QDir(d->packageDirectory).absolutePath());
    const QString expected = QDir(root).absoluteFilePath(recorded);
    const QDir dir = makePackageDir(recorded);
    // Only the package's own directory is removed: never the package
    // directory itself, nothing beside it, and not the temporary directory
    // that a failed directory creation hands back.
    const bool own = isUsablePackageName(recorded) &&
                     QDir::cleanPath(dir.absolutePath()) == QDir::cleanPath(expected);
    // A directory that is not fully gone fails the removal (an error, so
    // that ovpkg says so); its dynamic libraries are removed all the same.
    const bool removed = own && QDir(dir).removeRecursively();
    if (!removed)
        emit error(QStringLiteral("Could not fully remove package '%1' directory: %2")
                       .arg(recorded, own ? dir.absolutePath() : expected));
    else
        emit info(QStringLiteral("Successfully removed directory for package %1").arg(recorded));
    if (removed) d->removed.append(recorded);

    QDir dlib(d->home);
    if (!dlib.cd(QStringLiteral("dlib"))) {
        emit error(
            QStringLiteral("ORVIK Home is either incorrectly specified or corrupt. Could not "
                           "'cd' to 'dlib' directory: %1")
                .arg(dlib.absolutePath()));
        return false;
    }
    for (const QString& file : package.dlibs()) {
        // A library that another installed package also lists (installed
        // before such clashes were refused) stays for that package.
        QString sharer;
        for (const Package& other : d->packages)
            if (other.name() != recorded && !d->removed.contains(other.name()) &&
                other.dlibs().contains(file)) {
                sharer = other.name();
                break;
            }
        if (!sharer.isEmpty()) {
            emit info(QStringLiteral("[2/2] Keeping dlibrary '%1' of package '%2': package "
                                     "'%3' lists it too")
                          .arg(file, recorded, sharer));
            continue;
        }
        // A dynamic library is named by its file name alone; anything that
        // could reach outside dlib is not deleted.
        const bool plain = isPlainFileName(file);
        if (plain && dlib.remove(file))
            emit info(
                QStringLiteral("[2/2] Successfully removed dlibrary for package %1").arg(recorded));
        else
            emit warning(
                QStringLiteral("[2/2] Could not find dlibrary '%1' for package '%2'. Ignoring")
                    .arg(file, recorded));
    }
    return removed;
}

bool Manager::remove(const QStringList& names) {
    bool result = true;
    for (const QString& name : names) {
        if (!result) break;
        result = remove(name);
    }
    return result;
}

QStringList Manager::sourcePaths(const Package& package, const QDir& src) {
    QStringList paths;
    for (const QString& source : package.sources()) {
        const SanitizedPath sanitized = sanitizeEntryPath(source);
        const bool relative = !source.startsWith(QLatin1Char('/')) &&
                              !source.startsWith(QLatin1Char('\\')) && sanitized.safe;
        const ContainedPath contained = containEntry(src, source);
        if (!relative || !contained.inside ||
            QDir::cleanPath(contained.destination) == QDir::cleanPath(src.absolutePath())) {
            emit warning(QStringLiteral(
                             "Source '%1' of package '%2' lies outside its src directory. Ignoring")
                             .arg(source, package.name()));
            continue;
        }
        paths.append(contained.destination);
    }
    return paths;
}

bool Manager::writeLibraryIndex(const Package& package, const QString& staged,
                                const QString& destination) {
    // The index names the sources where they will be once the package is in
    // place; its lib and src folders are made in the staged package, so
    // that a file of the archive standing in their place refuses the package.
    QDir lib(staged);
    QDir src(staged);
    const QString shown = QDir(destination).absolutePath();
    if (!enterDir(lib, QStringLiteral("lib"), shown) ||
        !enterDir(src, QStringLiteral("src"), shown))
        return false;
    const QString name = package.name();
    const QDir finalSrc(QDir(destination).absoluteFilePath(QStringLiteral("src")));
    const QStringList paths = sourcePaths(package, finalSrc);
    for (const QString& path : paths) {
        const QString relative = finalSrc.relativeFilePath(path);
        if (!QFileInfo(src.absoluteFilePath(relative)).isFile()) {
            emit error(QStringLiteral("Source '%1' of package '%2' is missing from its src "
                                      "directory")
                           .arg(relative, name));
            return false;
        }
    }
    QFile index(lib.absoluteFilePath(lcoName(name)));
    const QString indexPath =
        QDir(destination).absoluteFilePath(QStringLiteral("lib/") + lcoName(name));
    if (!index.open(QIODevice::WriteOnly | QIODevice::Text)) {
        emit error(QStringLiteral("Could not open/create file '%1'").arg(indexPath));
        return false;
    }
    index.resize(0);
    index.write(QStringLiteral("/*\n** Package: %1\n** Version: %2\n** Author: %3\n** "
                               "Description: %4\n*/\n\n")
                    .arg(name, package.version(), package.author(), package.description())
                    .toUtf8());
    for (const QString& path : paths) index.write(QStringLiteral("%1\n").arg(path).toLocal8Bit());
    if (!index.flush()) {
        emit error(QStringLiteral("Could not open/create file '%1'").arg(indexPath));
        return false;
    }
    return true;
}

QString Manager::installPackage(const QString& archivePath, bool build) {
    if (!requirePackageDirectory()) return QString();
    QDir packages;
    if (!enterPackageDir(QString(), QString(), packages)) return QString();
    Install installer(packages.absolutePath(), QDir(d->home).absolutePath(), nullptr);
    installer.setSizeLimit(d->sizeLimit);
    installer.setPrepareHook(
        [this](const Package& package, const QString& staged, const QString& destination) {
            return writeLibraryIndex(package, staged, destination);
        });
    // The scan and the library build are the install's last steps: when one
    // fails, the installer takes the package out again.
    installer.setPlacedHook([this, build](const Package& placed) {
        rescan();
        if (!findPackage(placed.name()).isValid()) {
            emit error(QStringLiteral("Could not locate installed package %1").arg(placed.name()));
            return false;
        }
        return !build || buildLibraries(QStringList{placed.name()}, false);
    });
    connect(&installer, &Install::info, this, &Manager::info);
    connect(&installer, &Install::error, this, &Manager::error);
    const QString name = installer.install(archivePath);
    if (installer.status() != Install::Success) {
        ++d->failedInstalls;
        // A package taken out again is no longer listed.
        rescan();
    }
    return name;
}

QStringList Manager::install(const QStringList& archivePaths) {
    d->failedInstalls = 0;
    if (!requirePackageDirectory()) {
        d->failedInstalls = archivePaths.size();
        return QStringList();
    }
    // Each package is built as part of its own install, so that one whose
    // library does not build is not left installed, nor keeps the others
    // from being installed and built.
    QStringList installed;
    for (const QString& path : archivePaths) {
        if (Install::stopRequested()) {
            ++d->failedInstalls;
            continue;
        }
        const QString name = installPackage(path, true);
        if (!name.isEmpty()) installed.append(name);
    }
    return installed;
}

int Manager::failedInstalls() const {
    return d->failedInstalls;
}

bool Manager::buildPackageLibraries(const QStringList& names) {
    if (names.isEmpty()) return true;
    if (!requirePackageDirectory()) return false;
    return buildLibraries(names, true);
}

bool Manager::buildLibraries(const QStringList& names, bool lock) {
    WorkspaceHandle_struct* wh = ORVIK_NewWorkspace("__ovpkg");
    if (!wh) {
        emit error(QStringLiteral("Could not create workspace"));
        return false;
    }
    const WorkingDirectoryGuard cwd;
    for (const QString& name : names) {
        const Package package = findPackage(name);
        emit info(QStringLiteral("Building package %1...").arg(name));
        if (!package.isValid()) {
            emit error(QStringLiteral("Could not locate installed package %1").arg(name));
            ORVIK_FreeWorkspace(wh);
            return false;
        }
        const QString recorded = package.name();
        // A rebuild waits for the install or removal of its package at work;
        // within an install, the install holds the lock.
        PackageLock held;
        if (lock && !held.acquire(d->packageDirectory, recorded)) {
            ORVIK_FreeWorkspace(wh);
            emit error(QStringLiteral("The lock file '%1' of the package '%2' is not a file of "
                                      "the user's own")
                           .arg(PackageLock::pathFor(d->packageDirectory, recorded), recorded));
            return false;
        }
        // A lib or src that cannot be a folder stops the rebuild: nothing of
        // it is written anywhere else.
        QDir lib;
        QDir src;
        if (!enterPackageDir(recorded, QStringLiteral("lib"), lib) ||
            !enterPackageDir(recorded, QStringLiteral("src"), src)) {
            ORVIK_FreeWorkspace(wh);
            emit error(
                QStringLiteral("Could not refresh (compile) library for package '%1'").arg(name));
            return false;
        }
        QDir::setCurrent(src.absolutePath());
        Install::removeEndedBuildFiles(lib.absolutePath());

        const QString index = lib.absoluteFilePath(lcoName(recorded));
        QString command =
            QStringLiteral("print \"Resetting source paths\";resetsourcepaths();sysstate(22,0);");
        bool compilable = quotable(index);
        QString missing;
        for (const QString& path : sourcePaths(package, src)) {
            compilable = compilable && quotable(path);
            if (missing.isEmpty() && !QFileInfo(path).isFile())
                missing = src.relativeFilePath(path);
            command += QStringLiteral("lib \"%1\" \"%2\" -leavepath;").arg(index, path);
        }
        if (compilable && !missing.isEmpty()) {
            ORVIK_FreeWorkspace(wh);
            emit error(QStringLiteral("Source '%1' of package '%2' is missing from its src "
                                      "directory")
                           .arg(missing, recorded));
            return false;
        }
        ProgramHandle_struct* ph =
            compilable ? ORVIK_CompileString(wh, command.toLocal8Bit().constData(), 0, 0) : nullptr;
        if (!ph) {
            ORVIK_FreeWorkspace(wh);
            emit error(
                QStringLiteral("Could not refresh (compile) library for package '%1'").arg(name));
            return false;
        }
        bool failures = false;
        int result = 0;
        {
            const BuildErrorCounter errors;
            result = ORVIK_Execute(ph);
            failures = errors.count() > 0;
        }
        if (result != 0 || failures) {
            ORVIK_FreeProgram(ph);
            ORVIK_FreeWorkspace(wh);
            emit error(
                result != 0
                    ? QStringLiteral("Could not refresh (execute) library for package '%1'")
                          .arg(name)
                    : QStringLiteral("Could not refresh library for package '%1': the engine "
                                     "reported errors in its sources")
                          .arg(name));
            return false;
        }
        ORVIK_FreeProgram(ph);
        // Each lib statement of the rebuild kept the index as it was before
        // it; once the whole rebuild stands, those steps are no backup of
        // anything the package needs.
        QFile::remove(index + QStringLiteral(".BAK"));
        emit info(QStringLiteral("Successfully built package %1").arg(name));
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ORVIK_FreeWorkspace(wh);
    return true;
}

bool Manager::buildPackageLibrary(const QString& name) {
    return buildPackageLibraries(QStringList{name});
}

void Manager::setOutputHook(OutputHook hook) {
    set_output_hook(hook);
}
void Manager::setErrorHook(OutputHook hook) {
    set_error_hook(hook);
}
void Manager::setFormattedErrorHook(FormattedErrorHook hook) {
    set_fmt_error_hook(hook);
}

Search::Search(QObject* parent) : QObject(parent) {}

} // namespace ovpkg
