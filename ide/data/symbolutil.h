// The IDE's shared toolbox for engine values in the user interface: type
// names, size texts, symbol summaries, name rules, string escaping, column
// colours, the missing-value text, lookups that turn a name into a
// SymbolView, string-array views of text tables and completion entries.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMultiMap>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <cstdint>

#include "engine/workspaceaccess.h"

struct ArgEntry_s;
struct StructDefListRecord;
struct WorkspaceHandle_struct;
class SymbolView;

// Name, display type, size text and scope ("Local", "Global" or empty).
struct SymbolInfo {
    QString name;
    QString type;
    QString size;
    QString scope;
};

// One symbol of a library source file: its kind is the engine type code of
// the index (5 keyword, 8 procedure, 9 function, 40 structure definition, or
// a data type) and count the number the index records after it.
struct LibrarySymbol {
    QString name;
    int kind = 0;
    int count = 0;
};

// Library path -> source file path -> the file's symbols.
using LibrarySymbolMap = QHash<QString, QHash<QString, QList<LibrarySymbol>>>;

// A view over a copy of one argument-list entry, owned by the view.
SymbolView* makeSymbolView(const char* name, const ArgEntry_s* entry,
                           WorkspaceHandle_struct* workspace);

class SymbolUtil : public QObject {
    Q_OBJECT

  public:
    static QString typeName(int typeCode);
    static bool isStructType(int typeCode);
    static SymbolInfo memberInfo(const WorkspaceAccess::StructMember& member);
    static SymbolInfo symbolInfo(const SymbolView* view);
    // Name, value text, size text and type text; empty for a view without
    // data that is no structure.
    static QStringList symbolRow(const SymbolView* view);
    static QStringList symbolRow(const QString& name);
    // The main workspace's text for a missing value, read on every call.
    static QString missingValueText();
    static QColor columnTypeColor(int columnType);
    // Text ready to stand between double quotes in generated Orvik code.
    static QString escapeString(const QString& text);

    // A name for a new variable from free text; text becomes the
    // intermediate form (trimmed, other characters made "_").
    static QString validSymbolName(QString& text);
    static QString validColumnName(const QString& text);
    static QString validIdentifier(const QString& text);

    // Wraps a heap block (engine_malloc) as a value the view owns.
    static SymbolView* rawSymbolView(const char* name, void* data, int64_t rows, int64_t cols,
                                     int typeCode);
    // String arrays of texts; null for an empty table. Rows shorter than the
    // first row are filled with empty texts.
    static SymbolView* stringArrayView(const char* name, const QList<QStringList>& table);
    static SymbolView* stringListView(const char* name, const QStringList& list);
    // Views of a global (or member path) of the main workspace, and of a
    // name as the user means it (a local of the debugged procedure first);
    // never null; a view without value while the engine is not idle.
    static SymbolView* globalSymbolView(const QString& name);
    static SymbolView* symbolView(const QString& name);
    static QString structTypeName(int symbolIndex);
    static void showSymbolTooltip(const QString& name, const QPoint& globalPos);

    // The names, in small letters, that no view of the user's variables
    // lists: the temporaries of the data page's own statements and the
    // active libraries' symbols (their constants, say).
    static QSet<QString> internalNames();

    static QString completionEntry(const QString& name, int typeCode);
    static QStringList structDefinitionCompletions(const QMultiMap<QString, QString>& variables,
                                                   StructDefListRecord* definitions);
    static QStringList libraryCompletions(StructDefListRecord* libraries);
    static LibrarySymbolMap librarySymbolMap(StructDefListRecord* libraries);

  private:
    SymbolUtil() : QObject(nullptr) {}
};
