// One request to the project scan worker: the folders to walk and the locate
// feed the result fills. The other fields are carried with fixed values.
#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

struct ScanRequest {
    enum Kind { ProjectKind = 1, SourceKind = 2, WorkingDirKind = 3 };

    QStringList directories;
    int64_t reserved64 = 0;
    int reservedIndex = -1;
    int kind = ProjectKind;
    int reservedDepth = 8;
    QSet<QString> reservedNames;
};
