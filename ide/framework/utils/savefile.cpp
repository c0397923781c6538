/*
 * Redirects a QFile to a temporary file and renames that over the target on commit. The order is
 * open, write, then commit or rollback; m_finalized is false only between a successful open and
 * one of those two, and the destructor rolls back what was left unfinished. A failed commit
 * deletes the temporary file and leaves the target as it was.
 */
#include "framework/utils/savefile.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/utils/fileutils.h"
#include "framework/utils/qtcassert.h"

namespace Utils {

QFile::Permissions SaveFile::m_umask;

SaveFile::SaveFile(const QString& fileName) : m_finalFileName(fileName) {}

SaveFile::~SaveFile() {
    if (!m_finalized) {
        softAssert("\"m_finalized\" in file ZUvir/src/qtc/utils/savefile, line 48");
        rollback();
    }
    delete m_tempFile;
}

bool SaveFile::open(OpenMode flags) {
    if (m_finalFileName.isEmpty()) {
        softAssert("\"!m_finalFileName.isEmpty()\" in file ZUvir/src/qtc/utils/savefile, line 53");
        return false;
    }
    // A target that cannot be written is refused before anything is made.
    QFile target(m_finalFileName);
    // ReadWrite tests for write access without truncating the target.
    if (target.exists() && !target.open(QIODevice::ReadWrite)) {
        setErrorString(target.errorString());
        return false;
    }
    target.close();

    delete m_tempFile;
    // Made in the target's directory, since rename works only within one file system.
    m_tempFile = new QTemporaryFile(m_finalFileName);
    m_tempFile->setAutoRemove(false);
    if (!m_tempFile->open()) {
        setErrorString(m_tempFile->errorString());
        return false;
    }
    // From here on this QFile stands for the temporary file, so what the caller writes goes there.
    setFileName(m_tempFile->fileName());
    if (!QFile::open(flags)) {
        m_tempFile->close();
        QFile::remove(m_tempFile->fileName());
        return false;
    }
    m_finalized = false;

    if (target.exists()) {
        setPermissions(target.permissions());
    } else {
        readUmask();
        // With a umask of 022, readUmask yields WriteGroup and WriteOther (0x0022), so 0x6066
        // becomes 0x6044.
        setPermissions(QFile::Permissions(0x6066) & ~m_umask);
    }
    return true;
}

namespace {

// Makes the rename itself durable: the directory entry reaches the disk.
void syncDirectoryOf(const QString& path) {
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The rename has already been done, so a failure here does not make commit fail.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool SaveFile::commit() {
    if (m_finalized || !m_tempFile) {
        softAssert("\"!m_finalized && m_tempFile\" in file ZUvir/src/qtc/utils/savefile, line 99");
        return false;
    }
    // Set before the first step that can fail, so the destructor does not roll back again after a
    // failed commit.
    m_finalized = true;
    const QString tempName = m_tempFile->fileName();
    if (!flush()) {
        close();
        QFile::remove(tempName);
        return false;
    }
    // The data must be on disk before the rename; otherwise a crash could leave the target's name
    // on incomplete content.
    if (::fdatasync(handle()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        close();
        m_tempFile->close();
        QFile::remove(tempName);
        // Set after close, which resets the error text; errno was read earlier because later calls
        // may change it.
        setErrorString(reason);
        return false;
    }
    close();
    m_tempFile->close();
    if (error() != NoError) {
        QFile::remove(tempName);
        return false;
    }

    // Saving through a link replaces the file it points to and keeps the link.
    const QString finalName = FileUtils::followSymlinks(FileName::fromText(m_finalFileName)).text();
    // Empty means a link cycle or an overlong chain, reported as ELOOP.
    if (finalName.isEmpty()) {
        QFile::remove(tempName);
        setErrorString(QString::fromLocal8Bit(std::strerror(ELOOP)));
        return false;
    }
    // One rename replaces the target atomically: there is no moment without
    // a file under its name, and no backup file to clean up.
    if (std::rename(QFile::encodeName(tempName).constData(),
                    QFile::encodeName(finalName).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(tempName);
        setErrorString(reason);
        return false;
    }
    syncDirectoryOf(finalName);
    return true;
}

void SaveFile::rollback() {
    close();
    if (m_tempFile) QFile::remove(m_tempFile->fileName());
    m_finalized = true;
}

void SaveFile::readUmask() {
    static const QFile::Permissions mask = [] {
        // umask can be read only by setting it, so the old value is put straight back.
        const mode_t current = ::umask(0);
        ::umask(current);
        QFile::Permissions p;
        if (current & S_IRUSR) p |= QFile::ReadOwner | QFile::ReadUser;
        if (current & S_IWUSR) p |= QFile::WriteOwner | QFile::WriteUser;
        if (current & S_IXUSR) p |= QFile::ExeOwner | QFile::ExeUser;
        if (current & S_IRGRP) p |= QFile::ReadGroup;
        if (current & S_IWGRP) p |= QFile::WriteGroup;
        if (current & S_IXGRP) p |= QFile::ExeGroup;
        if (current & S_IROTH) p |= QFile::ReadOther;
        if (current & S_IWOTH) p |= QFile::WriteOther;
        if (current & S_IXOTH) p |= QFile::ExeOther;
        return p;
    }();
    m_umask = mask;
}

} // namespace Utils
