// Installation of one package from a zip archive.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

#include "package.h"

namespace ovpkg {

// Reads the archive twice: the first reading finds the metadata (a root
// package.json, one inside a single top-level folder, or legacy XML), the
// second extracts every safe entry that suits this platform into the
// package's directory (the home directory when there is no metadata), with
// the files the metadata lists as dynamic libraries going to <home>/dlib.
// Every step is one line on info, every failure one line on error.
//
// Nothing is written in place until the whole archive is: the entries go to
// a hidden folder beside their target (in the package directory, or in the
// home directory without metadata), are checked there, and are moved into
// place last. A failure at any step, the caller's steps on the placed
// package included, leaves the installation as it was.
class Install : public QObject {
    Q_OBJECT

  public:
    enum InstallStatus : quint32 {
        Idle = 0,
        Success = 1,
        NotFound = 2,
        UnsupportedFile = 3,
        OpenFailed = 4,
        ReadError = 6,
        WriteError = 7,
        NameError = 8,
    };

    // Runs on the staged package before it is moved into place: the
    // record, the staged folder and the folder it becomes. False refuses the
    // package (the hook has reported why).
    using PrepareHook = std::function<bool(const Package& package, const QString& staged,
                                           const QString& destination)>;

    // Runs on the package once it is in its place, before the installation
    // is final: false removes it again (a replaced version comes back), and
    // the hook has reported why.
    using PlacedHook = std::function<bool(const Package& package)>;

    // The largest total uncompressed size that an archive may state, unless
    // the configuration sets another.
    static constexpr quint64 DEFAULT_SIZE_LIMIT = quint64(4) << 30;

    Install(const QString& packageDirectory, const QString& homeDirectory,
            QObject* parent = nullptr);

    void setPrepareHook(PrepareHook hook) { prepare_ = std::move(hook); }
    void setPlacedHook(PlacedHook hook) { placed_ = std::move(hook); }
    void setSizeLimit(quint64 bytes) { sizeLimit_ = bytes; }

    // Installs a ".zip" path (suffix in any case); a ".json" path does
    // nothing (status Idle), any other suffix is refused. The installed
    // package's name, or empty.
    QString install(const QString& path);
    // The package's name; empty on failure and after an extraction without
    // metadata.
    QString installArchive(const QString& path);
    InstallStatus status() const { return status_; }

    // Asks every install of the process to stop at its next step, and to
    // leave the installation as it was (a caught signal, say: reason is its
    // number); an install that is already final is kept.
    static void requestStop(int reason);
    // The reason given, or 0.
    static int stopRequested();
    // Undoes what installs that were killed had moved into place (a
    // replaced version comes back, a new package goes) and removes their
    // staging folders, in the package and the home directory; report gets
    // a line for each package put back.
    static void mendInterrupted(const QString& packageDirectory, const QString& homeDirectory,
                                const std::function<void(const QString&)>& report = {});
    // Removes the unfinished files that killed library builds left in a
    // package's lib folder.
    static void removeEndedBuildFiles(const QString& libDirectory);

    // Legacy XML metadata to package.json text: the last "name" element names
    // the package, every "source" element adds a source. Empty when no name
    // was read. A reader error is reported on error; what was read stands.
    QByteArray convertLegacyXml(const QByteArray& xml);

  signals:
    void info(const QString& info);
    void error(const QString& error);

  private:
    QString packageDirectory_;
    QString homeDirectory_;
    InstallStatus status_ = Idle;
    PrepareHook prepare_;
    PlacedHook placed_;
    quint64 sizeLimit_ = DEFAULT_SIZE_LIMIT;
};

} // namespace ovpkg
