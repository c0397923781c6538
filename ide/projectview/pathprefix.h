// Whether one path lies in another, by whole path components: "/p2" does not
// lie in "/p", "/p/a" does, and every path lies in "/".
#pragma once

#include <QtCore/QDir>
#include <QtCore/QString>

inline bool isSameOrInsidePath(const QString& path, const QString& folder) {
    if (folder.isEmpty() || !path.startsWith(folder)) return false;
    if (path.size() == folder.size() || folder.endsWith(QDir::separator())) return true;
    return path.at(folder.size()) == QDir::separator();
}
