// The package manager that the IDE's installation wizard and ovpkg share:
// finds the package and home directories through the engine, keeps the list
// of installed packages, installs, lists, describes and removes them, and
// rebuilds their library index files in a private engine workspace.
#pragma once

#include <QDir>
#include <QList>
#include <QObject>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

#include "package.h"

struct formatted_error;

namespace ovpkg {

class ManagerData;

class Manager : public QObject {
    Q_OBJECT

  public:
    using OutputHook = void (*)(const char* text);
    using FormattedErrorHook = void (*)(const formatted_error* record);

    // Reads PACKAGEDIR from the configuration through a temporary workspace
    // (a leading "~" is the user's home; a relative value is made absolute
    // here, before any rebuild moves the working directory), the size limit
    // of archives, the home directory from the engine, and scans the
    // installed packages.
    explicit Manager(QObject* parent = nullptr);
    Manager(const Manager& other);
    Manager& operator=(const Manager& other);
    ~Manager() override;

    QString packageDirectory() const;
    // The lines of the killed installs that the first scan undid, before
    // anyone could be connected to info; each is given once.
    QStringList takeMendedInstalls();
    void setPackageDirectory(const QString& path);
    void rescan();
    void list();
    // The installed package of that name (letter case ignored), else an
    // invalid record carrying the name and version "0.0.0".
    Package findPackage(const QString& name) const;
    QList<Package> packageInfo(const QStringList& names) const;
    bool remove(const QString& name);
    bool remove(const QStringList& names);
    // Installs one archive; with build set, its library is built as the
    // install's last step, and a package whose library does not build is
    // taken out again. The package's name, or empty (also after an archive
    // without metadata, extracted below the home directory).
    QString installPackage(const QString& archivePath, bool build);
    // Installs and builds each archive in turn; the names installed.
    QStringList install(const QStringList& archivePaths);
    // How many archives of the last install did not install: an archive
    // without metadata that was extracted counts as installed.
    int failedInstalls() const;
    bool buildPackageLibraries(const QStringList& names);
    bool buildPackageLibrary(const QString& name);
    // The package directory, a package's directory or a subdirectory of it,
    // created when missing; the system's temporary directory when it cannot be.
    QDir makePackageDir(const QString& name = QString(), const QString& subdirectory = QString());

    // The engine's hooks of the calling thread, for the output of rebuilds.
    static void setOutputHook(OutputHook hook);
    static void setErrorHook(OutputHook hook);
    static void setFormattedErrorHook(FormattedErrorHook hook);

  signals:
    void info(const QString& info);
    void error(const QString& error);
    void warning(const QString& warning);
    void readError(const QString& error);
    void writeError(const QString& error);

  private:
    bool requirePackageDirectory();
    // makePackageDir without the fallback: false (reported) when a folder
    // on the way cannot be made.
    bool enterPackageDir(const QString& name, const QString& subdirectory, QDir& dir);
    // Enters (making it when missing) the folder part of dir; the error
    // names the folder it was to be made in as shown, else dir.
    bool enterDir(QDir& dir, const QString& part, const QString& shown = QString());
    // Before a package is moved into place: its lib and src folders and its
    // library index file in the staged folder, every listed source present.
    bool writeLibraryIndex(const Package& package, const QString& staged,
                           const QString& destination);
    // buildPackageLibraries, taking each package's lock (lock set) or within
    // the install that holds it.
    bool buildLibraries(const QStringList& names, bool lock);
    // The package's sources that name files inside its src directory, as
    // absolute paths; the others are reported and left out.
    QStringList sourcePaths(const Package& package, const QDir& src);

    QSharedDataPointer<ManagerData> d;
};

// Offers no search yet: the front ends know the class by name.
class Search : public QObject {
    Q_OBJECT

  public:
    explicit Search(QObject* parent = nullptr);
};

} // namespace ovpkg
