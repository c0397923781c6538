// Paths and whole-file operations: Utils::FileName (a path compared with the
// host's case sensitivity), tree removal and copy, link resolution and the
// whole-file reader with its messages.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <functional>

class QDebug;
class QTextStream;
class QWidget;

namespace Utils {

class FileName {
  public:
    FileName() = default;
    static FileName fromText(const QString& text) { return FileName(text); }
    static FileName fromFileInfo(const QFileInfo& info) {
        return FileName(info.absoluteFilePath());
    }
    static FileName fromLatin1(const QByteArray& bytes);
    static FileName fromUtf8(const char* text, int length = -1);
    // Cleaned, with a leading "~/" taken as the home directory.
    static FileName fromTypedPath(const QString& text);

    const QString& text() const { return m_text; }
    QString toString() const { return m_text; }
    QFileInfo fileInfo() const { return QFileInfo(m_text); }
    QString toNativeText() const { return QDir::toNativeSeparators(m_text); }
    bool isEmpty() const { return m_text.isEmpty(); }
    bool exists() const;

    // The last n + 1 components with the separators between them.
    QString lastComponents(int n) const;
    FileName parentDirectory() const;
    bool isInside(const FileName& parent) const;
    bool isInside(const QDir& dir) const;
    FileName pathInside(const FileName& parent) const;
    bool endsWith(const QString& s) const;

    FileName& append(const QString& s);
    FileName& append(QChar c);
    FileName plus(const QString& s) const;
    FileName& appendComponent(const QString& s);

    bool operator==(const FileName& other) const;
    bool operator!=(const FileName& other) const { return !(*this == other); }
    bool operator<(const FileName& other) const;
    bool operator<=(const FileName& other) const { return !(other < *this); }
    bool operator>(const FileName& other) const { return other < *this; }
    bool operator>=(const FileName& other) const { return !(*this < other); }

  private:
    explicit FileName(const QString& text) : m_text(text) {}
    QString m_text;
};

uint qHash(const FileName& name);
QDebug operator<<(QDebug debug, const FileName& name);
QTextStream& operator<<(QTextStream& stream, const FileName& name);

class FileUtils {
  public:
    using CopyFunction = std::function<bool(const QFileInfo&, const QFileInfo&, QString*)>;

    // Refuses the root and the home directory (also when named through a
    // link); links inside the tree are removed as links, never followed.
    static bool removeTree(const FileName& path, QString* error = nullptr);
    static bool copyTree(const FileName& source, const FileName& target, QString* error = nullptr,
                         const CopyFunction& copy = CopyFunction());
    static bool isTreeNewerThan(const FileName& path, const QDateTime& timeStamp);
    // At most 14 links in a row; a longer chain (or a cycle) gives the empty path.
    static FileName followSymlinks(const FileName& path);
    static FileName canonicalOrSame(const FileName& path);
    static bool makeUserWritable(const FileName& path);
    static FileName commonParentDir(const FileName& start, const FileName& file);
    static QString homeRelativeNativePath(const FileName& path);
    static bool isRelative(const QString& path) { return !path.startsWith('/'); }
    static FileName resolvePathAgainst(const QString& baseDir, const QString& fileName);
    static QString withDefaultSuffix(const QString& path, const QString& suffix);
    static QString toSafeFileName(const QString& text);
    static QString toSafeIdentifierName(const QString& text);
};

class FileContentReader {
  public:
    // Only ReadOnly and Text may be asked for.
    bool readAll(const QString& fileName, QIODevice::OpenMode mode);
    bool readAll(const QString& fileName, QIODevice::OpenMode mode, QString* errorString);
    bool readAll(const QString& fileName, QIODevice::OpenMode mode, QWidget* parent);
    static QByteArray readResource(const QString& fileName);

    const QByteArray& data() const { return m_data; }
    const QString& errorString() const { return m_errorString; }

  private:
    QByteArray m_data;
    QString m_errorString;
};

} // namespace Utils

// Paths travel by value in queued signals.
Q_DECLARE_METATYPE(Utils::FileName)
