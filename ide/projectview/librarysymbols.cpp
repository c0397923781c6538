// The engine's library records, copied out of a structure-list snapshot; the
// engine's paths and names are UTF-8.
#include "library.h"
#include "lib_descriptor.h"
// The engine's headers use the word that Qt defines as a macro: they come
// before the Qt ones.
#include "projectview/librarysymbols.h"

#include <QtCore/QSet>

#include <algorithm>

namespace {

// The index entry's file as a path, or empty when the number is out of range.
QString fileOf(const pLibd& d, int32_t file) {
    if (file < 0 || file >= d.file_count) return {};
    return QString::fromUtf8(d.files[file].path);
}

} // namespace

LibrarySymbolMap librarySymbolMap(const StructDefListRecord* record) {
    LibrarySymbolMap map;
    if (!record) return map;
    const pLibd& d = record->libraries;
    QStringList libraries;
    for (int32_t i = 0; i < d.active_count; ++i) {
        libraries << QString::fromUtf8(d.active[i]);
        map.insert(libraries.last(), {});
    }
    // A file belongs to the library whose index lists it.
    QHash<int32_t, QString> libraryOfFile;
    for (int32_t i = 0; i < d.file_count; ++i) {
        const int32_t library = d.files[i].library;
        if (library < 0 || library >= libraries.size()) continue;
        libraryOfFile.insert(i, libraries[library]);
        map[libraries[library]].insert(fileOf(d, i), {});
    }
    const auto add = [&](const LibraryIndexEntry& e, bool definition) {
        const auto library = libraryOfFile.constFind(e.file);
        if (library == libraryOfFile.constEnd()) return;
        // A structure definition of kind 5 is listed by its type name.
        const char* name = definition && e.kind == 5 ? e.type_name : e.name;
        map[*library][fileOf(d, e.file)].append(
            {QString::fromUtf8(name), int(uint8_t(e.kind)), int(e.line)});
    };
    for (int32_t i = 0; i < d.symbol_count; ++i) add(d.symbols[i], false);
    for (int32_t i = 0; i < d.def_count; ++i) add(d.defs[i], true);
    return map;
}

QStringList libraryCompletions(const StructDefListRecord* record) {
    QStringList names;
    if (!record) return names;
    const pLibd& d = record->libraries;
    QSet<QString> seen;
    const auto add = [&](const char* name) {
        const QString text = QString::fromUtf8(name);
        if (text.isEmpty() || seen.contains(text)) return;
        seen.insert(text);
        names << text;
    };
    for (int32_t i = 0; i < d.symbol_count; ++i) add(d.symbols[i].name);
    for (int32_t i = 0; i < d.def_count; ++i)
        add(d.defs[i].kind == 5 ? d.defs[i].type_name : d.defs[i].name);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}
