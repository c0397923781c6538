// The file icons that the project tree and the locate list share: a folder,
// and a file by the text after the last "." of its name.
#pragma once

#include <QtCore/QString>
#include <QtGui/QIcon>

class ProjectFileIcons {
  public:
    enum IconId {
        DirectoryIcon = 0,
        PlainFileIcon = 1,
        SourceFileIcon = 2,
        ImportIcon = 3,
        GraphIcon = 4
    };

    // The icon of a file named `name`: its lower-cased last extension (the
    // whole name without a dot) decides.
    static IconId idForFileName(const QString& name);
    static QIcon icon(IconId id);
};
