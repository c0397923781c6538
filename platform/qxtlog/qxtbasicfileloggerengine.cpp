#include "qxtbasicfileloggerengine.h"

#include <QtCore/QTime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The log lies in a folder that other users write to (the temporary
// folder): a name planted there must not take the log elsewhere. The file
// is opened without following a link, and written only when it is a plain
// file of this user with no other name (a hard link); -1 otherwise.
int openOwnLogFile(const QString& fileName) {
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_nlink != 1) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

QxtBasicFileLoggerEngine::QxtBasicFileLoggerEngine(const QString& fileName) : m_file(fileName) {}

void QxtBasicFileLoggerEngine::writeFormatted(QxtLogger::LogLevel level,
                                              const QVariantList& messages) {
    if (m_refused) return;
    if (!m_file.isOpen()) {
        const int fd = openOwnLogFile(m_file.fileName());
        if (fd < 0 || !m_file.open(fd, QIODevice::WriteOnly | QIODevice::Append,
                                   QFileDevice::AutoCloseHandle)) {
            if (fd >= 0) ::close(fd);
            m_refused = true;
            return;
        }
    }
    QStringList parts;
    for (const QVariant& part : messages) parts << part.toString();
    QString level_name = QxtLogger::logLevelToString(level);
    level_name.chop(5); // "DebugLevel" is written as "Debug"
    const QString line = QStringLiteral("[%1] [%2] %3\n")
                             .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")),
                                  level_name, parts.join(QLatin1Char(' ')));
    m_file.write(line.toUtf8());
    m_file.flush();
}
