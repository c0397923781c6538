// The active libraries of a workspace as the IDE shows them: for each library
// index file, its source files, and for each source file the symbols it
// declares; and the completion words made from those symbols.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

struct StructDefListRecord;

// One symbol of a library source file: its name first, then the kind byte of
// its index entry and the line the index gives for it.
struct LibrarySymbol {
    QString name;
    int kind = 0;
    int line = 0;

    bool operator==(const LibrarySymbol& other) const {
        return name == other.name && kind == other.kind && line == other.line;
    }
};

using LibrarySymbolList = QList<LibrarySymbol>;
// Library index file -> source file -> its symbols.
using LibrarySymbolMap = QHash<QString, QHash<QString, LibrarySymbolList>>;

// The snapshot's libraries, each with its source files (an empty library
// keeps its entry); paths as the engine normalised them.
LibrarySymbolMap librarySymbolMap(const StructDefListRecord* record);
// The distinct symbol names of the snapshot, sorted ignoring case.
QStringList libraryCompletions(const StructDefListRecord* record);
