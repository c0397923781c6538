// The rules that decide, for one archive entry, whether it is written and
// under which name. They work on names only and touch no file.
#pragma once

#include <QDir>
#include <QRegularExpression>
#include <QString>

namespace ovpkg {

struct SanitizedPath {
    QString path; // the normalised name
    bool safe = false;
};

// Backslashes become "/", leading "/" are dropped; an empty name or one with
// a ".." part is unsafe. "." parts, empty parts and a trailing "/" stay.
SanitizedPath sanitizeEntryPath(const QString& storedName);

struct ContainedPath {
    QString destination; // where the entry is written, native separators
    bool inside = false;
};

// The entry's destination below the target and whether it stays there once
// "." and ".." are resolved lexically (no symbolic link is followed).
ContainedPath containEntry(const QDir& target, const QString& entryName);

// Accepts files whose base name (up to the first ".") carries no platform
// tag, or a tag for this system (linux or any, no architecture or 64);
// cuts every tag from an accepted name. A tag is "-" + system word +
// optional architecture, and counts only at the end of the base name or
// before another "-".
class PlatformFilter {
  public:
    PlatformFilter();
    // True when the file suits this platform; destination then loses its tags.
    bool accept(QString& destination) const;

  private:
    QRegularExpression tag_;
};

// The one rule for package names, which every step of an install, the scan
// of installed packages and removal apply: a name that some later step
// could not handle is refused before anything is written. A usable name is
// one visible directory name (not empty, no separator, no leading "." that
// would hide it from the scan) that the engine takes as part of a path
// (no control character or line break, and none of "\"[]*<>|+=;,?:), and that leaves room
// for the ".lco" of its library index within a file name's 255 bytes.
bool isUsablePackageName(const QString& name);

// A plain file name: not empty, no separator, not "." or "..".
bool isPlainFileName(const QString& name);

} // namespace ovpkg
