/*
 * Walks a folder tree one folder per call, with the pending folders on a stack rather than by
 * recursion. start() sets the root, then each next() pops a folder, pushes its subfolders and
 * hands back the full paths of its files that pass the filters. The constructor turns the request
 * into those filters: name patterns, skipped extensions and a size limit. The stack and the set of
 * walked folders last between calls, so start() must come before the first next().
 */
#include "search/searchfolderwalk.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "search/searchrequest.h"
#include "search/sourcesearchthread.h"

SearchFolderWalk::SearchFolderWalk(const SearchRequest& request)
    : m_subfolders(request.searchSubdirs) {
    const QStringList patterns = QString(request.filePatterns)
                                     .remove(QLatin1Char(' '))
                                     .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // No pattern, or the pattern *, takes every name (as a folder listing
    // by patterns does).
    m_anyName = patterns.isEmpty() || patterns.contains(QStringLiteral("*"));
    // A plain *.ext pattern becomes a suffix test, the rest stay wildcards: "*.tar.gz" gives
    // ".tar.gz", while "*.c?" and "test*.h" go to QRegExp.
    for (const QString& pattern : patterns) {
        const QString rest = pattern.mid(2);
        const bool suffixOnly =
            pattern.startsWith(QLatin1String("*.")) && !rest.isEmpty() &&
            !rest.contains(QLatin1Char('*')) && !rest.contains(QLatin1Char('?')) &&
            !rest.contains(QLatin1Char('[')) && !rest.contains(QLatin1Char('\\'));
        if (suffixOnly)
            m_suffixPatterns << QLatin1Char('.') + rest;
        else
            m_wildcards << QRegExp(pattern, Qt::CaseInsensitive, QRegExp::Wildcard);
    }
    if (request.ignoreBinaries) {
        for (const QString& extension : binaryFileExtensions()) {
            const QString asked = QLatin1String("*.") + extension;
            // An extension asked for by its own pattern stays searchable: "*.png" keeps png out of
            // the skipped set, but "*" or "a*.png" does not.
            if (!patterns.contains(asked, Qt::CaseInsensitive)) m_skipped.insert(extension);
        }
    }
    // 0 means no limit. Widening before the multiplication keeps 2048 MB, which is 2147483648
    // bytes, from overflowing 32 bits.
    m_sizeLimit = request.maxFileSizeMB > 0 ? qint64(request.maxFileSizeMB) * 1048576 : 0;
}

void SearchFolderWalk::start(const QString& root) {
    m_stack = QStringList{QDir::cleanPath(root)};
    m_walked.clear();
}

bool SearchFolderWalk::takesName(const QString& name) const {
    // Tested before m_anyName, so that the pattern * does not bring skipped extensions back.
    if (!m_skipped.isEmpty()) {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0 && m_skipped.contains(name.mid(dot + 1).toLower())) return false;
    }
    if (m_anyName) return true;
    for (const QString& suffix : m_suffixPatterns)
        if (name.endsWith(suffix, Qt::CaseInsensitive)) return true;
    for (const QRegExp& wildcard : m_wildcards)
        if (wildcard.exactMatch(name)) return true;
    return false;
}

// False means the stack has run out. True may come with an empty list, so callers must not take
// that for the end.
bool SearchFolderWalk::next(QString* folder, QVector<QString>* files) {
    files->clear();
    while (!m_stack.isEmpty()) {
        const QString path = m_stack.takeLast();
        if (path.isEmpty()) continue;
        const QByteArray native = QFile::encodeName(path);
        struct stat info {};
        // A folder that went, or one already walked through another road.
        if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
        // stat follows links, so device and inode name the real folder, and a link back to a
        // parent cannot make the walk endless.
        if (!m_walked.emplace(info.st_dev, info.st_ino).second) continue;
        DIR* dir = ::opendir(native.constData());
        *folder = path;
        // A folder that cannot be opened is still reported, without files.
        if (!dir) return true;
        const int fd = ::dirfd(dir);
        const QString base = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
        QStringList names;
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
            unsigned char type = entry->d_type;
            bool link = type == DT_LNK;
            // Some file systems leave the type unknown; it is then read without following links,
            // so that links still reach the test below.
            if (type == DT_UNKNOWN) {
                struct stat entryInfo {};
                if (::fstatat(fd, name, &entryInfo, AT_SYMLINK_NOFOLLOW) != 0) continue;
                link = S_ISLNK(entryInfo.st_mode);
                type = S_ISDIR(entryInfo.st_mode)   ? DT_DIR
                       : S_ISREG(entryInfo.st_mode) ? DT_REG
                                                    : 0;
            }
            if (link) {
                // Links to folders are entered; links to files are not
                // searched.
                struct stat target {};
                if (::fstatat(fd, name, &target, 0) != 0 || !S_ISDIR(target.st_mode)) continue;
                type = DT_DIR;
            }
            if (type == DT_DIR) {
                // Dot folders are not entered, though dot files in a walked folder can match.
                if (m_subfolders && name[0] != '.') m_stack << base + QFile::decodeName(name);
                continue;
            }
            if (type != DT_REG) continue;
            const QString fileName = QFile::decodeName(name);
            if (!takesName(fileName)) continue;
            if (m_sizeLimit > 0) {
                struct stat fileInfo {};
                if (::fstatat(fd, name, &fileInfo, AT_SYMLINK_NOFOLLOW) != 0 ||
                    fileInfo.st_size > m_sizeLimit)
                    continue;
            }
            names << fileName;
        }
        ::closedir(dir);
        // readdir gives no fixed order. Only files are sorted; the subfolder pushed last is walked
        // first.
        std::sort(names.begin(), names.end());
        files->reserve(names.size());
        for (const QString& name : names) *files << base + name;
        return true;
    }
    return false;
}
