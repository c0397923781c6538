/*
 * Handles paths as text and does file system work on top of that. Path comparisons follow the case
 * rule of the host system, and hashing agrees with them. The tree operations recurse over
 * directories; copying and the age check carry a set of canonical directories already entered, so
 * links cannot make them loop. Failures come back as a false result, with a translated message
 * where the caller passed a string for it. The content reader keeps its data and error text in
 * members, and its overloads differ in how they report the error.
 */
#include "framework/utils/fileutils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegExp>
#include <QtCore/QSet>
#include <QtCore/QTextStream>
#include <QtWidgets/QMessageBox>

#include <cstring>
#include <new>

#include "framework/utils/hostosinfo.h"
#include "framework/utils/qtcassert.h"

namespace Utils {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("Utils::FileUtils", text);
}

// System is needed for links to missing targets, which QDir leaves out otherwise. Anything not
// listed would stay behind in removeTree() and make the final rmdir fail.
const QDir::Filters allEntries =
    QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

} // namespace

// --- FileName ---

FileName FileName::fromLatin1(const QByteArray& bytes) {
    if (bytes.isNull()) return FileName();
    // The text ends at the first zero byte, so a padded buffer holding "ab" and two zero bytes
    // gives "ab".
    return FileName(QString::fromLatin1(bytes.constData(),
                                        int(qstrnlen(bytes.constData(), uint(bytes.size())))));
}

FileName FileName::fromUtf8(const char* text, int length) {
    return FileName(QString::fromUtf8(text, length));
}

FileName FileName::fromTypedPath(const QString& text) {
    QString clean = QDir::cleanPath(text);
    // Cleaning came first, so "~//x" is already "~/x" here. mid(1) keeps the slash: with the home
    // directory /home/u the result is "/home/u/x".
    if (clean.startsWith(QLatin1String("~/"))) clean = QDir::homePath() + clean.mid(1);
    return FileName(clean);
}

bool FileName::exists() const {
    return !m_text.isEmpty() && QFileInfo::exists(m_text);
}

QString FileName::lastComponents(int n) const {
    // A negative count asks for the whole path.
    if (n < 0) return m_text;
    int i = m_text.lastIndexOf('/');
    if (n == 0 || i < 0) return m_text.mid(i + 1);
    int component = i + 1;
    // Step back over the run of separators before the last component.
    while (i > 0 && m_text[i - 1] == '/') --i;
    // For "/a/b/c.txt" and n = 1, i starts at 4. One step moves it to 2 and component to 3, and
    // the slash at 0 confirms the separator, so the result is "b/c.txt". With n = 0 the function
    // has already returned "c.txt".
    for (int step = 0; step < n; ++step) {
        i = m_text.lastIndexOf('/', i - 1);
        if (i < 0) return m_text;
        component = i + 1;
        while (i > 0 && m_text[i - 1] == '/') --i;
    }
    // A separator must lie before the one found last for it to separate.
    if (i > 0 && m_text.lastIndexOf('/', i - 1) >= 0) return m_text.mid(component);
    return m_text;
}

FileName FileName::parentDirectory() const {
    // An empty name marks the end of the way up, which commonParentDir() relies on to stop its
    // loop.
    if (m_text.isEmpty() || QDir(m_text).isRoot()) return FileName();
    const QString parent = QDir::cleanPath(m_text + QLatin1String("/.."));
    // cleanPath() cannot resolve the step up from a path such as "..": "../.." comes back
    // unchanged, and no parent name can be given.
    if (parent == m_text + QLatin1String("/..")) {
        softAssert("\"parent != path\" in file ZUvir/src/qtc/utils/fileutils, line 644");
        return FileName();
    }
    return FileName(parent);
}

// A comparison of text only: links and ".." are not resolved, so both paths should be clean and of
// the same kind. A path is not inside itself.
bool FileName::isInside(const FileName& parent) const {
    const Qt::CaseSensitivity cs = HostOsInfo::pathCaseSensitivity();
    if (parent.m_text.isEmpty() || !m_text.startsWith(parent.m_text, cs) ||
        parent.m_text.size() >= m_text.size())
        return false;
    if (parent.m_text.endsWith('/')) return true;
    // The prefix has to end at a separator. "/a/bc" starts with "/a/b", but the character at index
    // 4 is 'c', so it is not inside.
    return m_text.at(parent.m_text.size()) == '/';
}

bool FileName::isInside(const QDir& dir) const {
    return isInside(FileName(dir.absolutePath()));
}

FileName FileName::pathInside(const FileName& parent) const {
    if (!isInside(parent)) return FileName();
    // Skips the separator too, unless the parent already ends with one. For "/a/b/c.txt" in "/a"
    // that is 2 + 1 = 3, giving "b/c.txt"; in "/" it is 1, giving "a/b/c.txt".
    const int skip = parent.m_text.size() + (parent.m_text.endsWith('/') ? 0 : 1);
    return FileName(m_text.mid(skip));
}

bool FileName::endsWith(const QString& s) const {
    return m_text.endsWith(s, HostOsInfo::pathCaseSensitivity());
}

FileName& FileName::append(const QString& s) {
    m_text.append(s);
    return *this;
}

FileName& FileName::append(QChar c) {
    m_text.append(c);
    return *this;
}

FileName FileName::plus(const QString& s) const {
    return FileName(m_text + s);
}

FileName& FileName::appendComponent(const QString& s) {
    if (s.isEmpty()) return *this;
    // An empty path gets no slash, so a relative component does not turn into an absolute one.
    if (!m_text.isEmpty() && !m_text.endsWith('/')) m_text.append('/');
    m_text.append(s);
    return *this;
}

bool FileName::operator==(const FileName& other) const {
    return m_text.compare(other.m_text, HostOsInfo::pathCaseSensitivity()) == 0;
}

bool FileName::operator<(const FileName& other) const {
    return m_text.compare(other.m_text, HostOsInfo::pathCaseSensitivity()) < 0;
}

uint qHash(const FileName& name) {
    // Names that compare equal have to hash alike. Where case is ignored, "A.h" and "a.h" are
    // therefore both hashed as "A.H", or a QHash or QSet would hold them as two keys.
    if (HostOsInfo::pathCaseSensitivity() == Qt::CaseInsensitive)
        return ::qHash(name.text().toUpper());
    return ::qHash(name.text());
}

QDebug operator<<(QDebug debug, const FileName& name) {
    return debug << name.text();
}

QTextStream& operator<<(QTextStream& stream, const FileName& name) {
    return stream << name.text();
}

// --- FileUtils ---

bool FileUtils::removeTree(const FileName& path, QString* error) {
    const QFileInfo info = path.fileInfo();
    // exists() follows links and is false for one with a missing target, so isSymLink() keeps such
    // a link from being passed over. A path that is not there counts as removed.
    if (!info.exists() && !info.isSymLink()) return true;
    // Refuse before anything is changed; a link to the home directory is
    // refused like the directory itself.
    if (info.isDir()) {
        const QString canonical = info.canonicalFilePath();
        if (QDir(canonical).isRoot()) {
            if (error) *error = tr("Refusing to remove root directory.");
            return false;
        }
        if (canonical == QDir(QDir::homePath()).canonicalPath()) {
            if (error) *error = tr("Refusing to remove your home directory.");
            return false;
        }
    }
    if (info.isSymLink() || !info.isDir()) {
        // A link goes as a link: its target, and the target's permissions,
        // stay as they are.
        if (!info.isSymLink()) makeUserWritable(path);
        if (!QFile::remove(path.text())) {
            if (error) *error = tr("Failed to remove file \"%1\".").arg(path.toNativeText());
            return false;
        }
        return true;
    }
    // On Unix, deleting entries needs write permission on the directory that holds them.
    makeUserWritable(path);
    const QDir dir(path.text());
    for (const QString& entry : dir.entryList(allEntries)) {
        // Stops at the first failure. Entries removed before it stay removed, and error describes
        // the one that failed.
        if (!removeTree(FileName::fromText(path.text() + '/' + entry), error)) return false;
    }
    if (!QDir::root().rmdir(path.text())) {
        if (error) *error = tr("Failed to remove directory \"%1\".").arg(path.toNativeText());
        return false;
    }
    return true;
}

namespace {

bool copyTreeWalk(const FileName& source, const FileName& target, QString* error,
                  const FileUtils::CopyFunction& copy, QSet<QString>& entered) {
    const QFileInfo info = source.fileInfo();
    if (info.isDir()) {
        // A directory reached again through a link is not entered twice, so
        // a link cycle ends.
        const QString canonical = info.canonicalFilePath();
        if (entered.contains(canonical)) return true;
        entered.insert(canonical);
        // An existing target directory is reused, so the source is merged into it.
        if (!target.exists()) {
            QDir parent(target.text());
            parent.cdUp();
            // mkdir() makes a single level, so the parent of the topmost target has to exist
            // already.
            if (!parent.mkdir(target.lastComponents(0))) {
                if (error)
                    *error = tr("Failed to create directory \"%1\".").arg(target.toNativeText());
                return false;
            }
        }
        for (const QString& entry : QDir(source.text()).entryList(allEntries)) {
            if (!copyTreeWalk(FileName::fromText(source.text() + '/' + entry),
                              FileName::fromText(target.text() + '/' + entry), error, copy,
                              entered))
                return false;
        }
        return true;
    }
    // The callback replaces the copying of files only; directories are still created by this walk.
    if (copy) return copy(info, target.fileInfo(), error);
    // QFile::copy() does not overwrite, so an existing target file makes the walk fail here.
    if (!QFile::copy(source.text(), target.text())) {
        if (error)
            *error = tr("Could not copy file \"%1\" to \"%2\".")
                         .arg(source.toNativeText(), target.toNativeText());
        return false;
    }
    return true;
}

bool newerWalk(const FileName& path, const QDateTime& timeStamp, QSet<QString>& entered) {
    const QFileInfo info = path.fileInfo();
    // A missing path counts as newer, and so does a link whose target is gone.
    if (!info.exists()) return true;
    // An equal time counts as newer too. The walk ends at the first hit, without looking at the
    // remaining entries.
    if (info.lastModified() >= timeStamp) return true;
    if (!info.isDir()) return false;
    const QString canonical = info.canonicalFilePath();
    if (entered.contains(canonical)) return false;
    entered.insert(canonical);
    // Hidden and system entries are not listed here, unlike in the copy and removal walks, so a
    // change in a hidden file alone does not count.
    for (const QString& entry :
         QDir(path.text()).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
        if (newerWalk(FileName::fromText(path.text() + '/' + entry), timeStamp, entered))
            return true;
    }
    return false;
}

} // namespace

bool FileUtils::copyTree(const FileName& source, const FileName& target, QString* error,
                         const CopyFunction& copy) {
    QSet<QString> entered;
    return copyTreeWalk(source, target, error, copy, entered);
}

bool FileUtils::isTreeNewerThan(const FileName& path, const QDateTime& timeStamp) {
    QSet<QString> entered;
    return newerWalk(path, timeStamp, entered);
}

FileName FileUtils::followSymlinks(const FileName& path) {
    QFileInfo info = path.fileInfo();
    for (int followed = 0; info.isSymLink(); ++followed) {
        // Up to 14 links are followed. If the path is still a link after that, the result is
        // empty, which also ends a cycle of links.
        if (followed == 14) return FileName();
        info.setFile(info.dir(), info.symLinkTarget());
    }
    return FileName::fromText(info.filePath());
}

FileName FileUtils::canonicalOrSame(const FileName& path) {
    const QString canonical = path.fileInfo().canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist; the path as given is then
    // returned.
    return canonical.isEmpty() ? path : FileName::fromText(canonical);
}

bool FileUtils::makeUserWritable(const FileName& path) {
    QFile file(path.text());
    // Adds one bit to the current permissions, so the others are kept.
    return file.setPermissions(file.permissions() | QFile::WriteUser);
}

// Climbs from start until file lies inside. From "/p/src/app" with "/p/lib/x.cpp" it passes
// "/p/src" and stops at "/p". Without a common parent the result is empty.
FileName FileUtils::commonParentDir(const FileName& start, const FileName& file) {
    FileName dir = start;
    while (!dir.isEmpty() && !file.isInside(dir)) dir = dir.parentDirectory();
    return canonicalOrSame(dir);
}

QString FileUtils::homeRelativeNativePath(const FileName& path) {
    const FileName home = FileName::fromText(QDir::cleanPath(QDir::homePath()));
    // The home directory itself is not inside itself, so it is returned in full and not as "~".
    if (path.isInside(home))
        return QLatin1Char('~') + QDir::separator() +
               QDir::toNativeSeparators(path.pathInside(home).text());
    return path.toNativeText();
}

FileName FileUtils::resolvePathAgainst(const QString& baseDir, const QString& fileName) {
    if (fileName.isEmpty()) return FileName();
    if (!isRelative(fileName)) return FileName::fromText(QDir::cleanPath(fileName));
    // With the base "/p/src", "../a.h" becomes "/p/a.h". Only the text is cleaned; the file need
    // not exist.
    return FileName::fromText(QDir::cleanPath(baseDir + '/' + fileName));
}

QString FileUtils::withDefaultSuffix(const QString& path, const QString& suffix) {
    // Only the last component is searched for a dot: "/a.b/file" with "txt" becomes
    // "/a.b/file.txt", while "notes.md" is left alone. The suffix may come with or without its own
    // dot.
    if (path.isEmpty() || suffix.isEmpty() || QFileInfo(path).fileName().contains('.')) return path;
    return suffix.startsWith('.') ? path + suffix : path + '.' + suffix;
}

QString FileUtils::toSafeFileName(const QString& text) {
    QString result = text;
    // "my-file (2)" becomes "my_file__2_", then "my_file_2_" once runs are merged, and "my_file_2"
    // after trimming. Text with nothing left, such as "--", ends as "unknown".
    result.replace(QRegExp(QLatin1String("\\W")), QLatin1String("_"));
    result.replace(QRegExp(QLatin1String("_+")), QLatin1String("_"));
    result.remove(QRegExp(QLatin1String("^_*")));
    result.remove(QRegExp(QLatin1String("_+$")));
    if (result.isEmpty()) result = QLatin1String("unknown");
    return result;
}

QString FileUtils::toSafeIdentifierName(const QString& text) {
    static const QRegExp unsafe(QLatin1String("[^a-zA-Z0-9_.-]"));
    QString result = text;
    // \W spares letters beyond ASCII, so those are replaced first. Dots and hyphens pass this step
    // but not the next: "naïve-1.x" becomes "na_ve-1.x" and then "na_ve_1_x".
    result.replace(unsafe, QLatin1String("_"));
    return toSafeFileName(result);
}

// --- FileContentReader ---

bool FileContentReader::readAll(const QString& fileName, QIODevice::OpenMode mode) {
    // Text is the one flag a caller can usefully add; a writing mode is refused before the file is
    // opened.
    if (mode & ~(QIODevice::ReadOnly | QIODevice::Text)) {
        softAssert("\"!(mode & ~(QIODevice::ReadOnly | QIODevice::Text))\" in file "
                   "ZUvir/src/qtc/utils/fileutils, line 371");
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | mode)) {
        m_errorString = tr("Cannot open %1 for reading: %2")
                            .arg(QDir::toNativeSeparators(fileName), file.errorString());
        return false;
    }
    m_data = file.readAll();
    // readAll() has no way to report an error itself and may return part of the file, so the error
    // state decides. m_data can hold that part after a failure.
    if (file.error() != QFile::NoError) {
        m_errorString =
            tr("Cannot read %1: %2").arg(QDir::toNativeSeparators(fileName), file.errorString());
        return false;
    }
    return true;
}

bool FileContentReader::readAll(const QString& fileName, QIODevice::OpenMode mode,
                                QString* errorString) {
    const bool ok = readAll(fileName, mode);
    if (!ok && errorString) *errorString = m_errorString;
    return ok;
}

bool FileContentReader::readAll(const QString& fileName, QIODevice::OpenMode mode,
                                QWidget* parent) {
    const bool ok = readAll(fileName, mode);
    if (!ok) QMessageBox::critical(parent, tr("File Error"), m_errorString);
    return ok;
}

QByteArray FileContentReader::readResource(const QString& fileName) {
    // Qt resource paths start with ':'. A wrong path or a missing resource is treated as a
    // programming error: it raises the soft assertion and yields an empty array.
    if (!fileName.startsWith(QLatin1Char(':'))) {
        softAssert("\"fileName.startsWith(QLatin1Char(':'))\" in file "
                   "ZUvir/src/qtc/utils/fileutils, line 362");
        return QByteArray();
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        softAssert("\"ok\" in file ZUvir/src/qtc/utils/fileutils, line 365");
        return QByteArray();
    }
    return file.readAll();
}

} // namespace Utils
