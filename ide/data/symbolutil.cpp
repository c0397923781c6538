// The engine's headers come first: they use a word that Qt defines as a macro.
#include "enorvik.h"
#include "enorvik_args.h"
#include "lib_descriptor.h"
#include "value.h"

#include "common/idehelpers.h"
#include "data/localsymbolprovider.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "engine/workspaceaccess.h"
#include "pages/librarysymbolsource.h"
#include "preferences/preferencesdata.h"

#include <QtCore/QSet>
#include <QtWidgets/QToolTip>

#include <cstring>
#include <memory>

namespace {

struct StringEntry {
    int64_t offset;
    int64_t size;
};

QString sizeText(int64_t rows, int64_t cols) {
    return QString::number(rows) + QLatin1Char('x') + QString::number(cols);
}

QString dimensionsText(const double* sizes, int64_t count) {
    QStringList parts;
    for (int64_t d = 0; d < count; ++d) parts << QString::number(sizes[d], 'g', 6);
    return parts.join(QLatin1Char('x'));
}

bool asciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
bool asciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
bool asciiWord(QChar c) {
    return asciiLetter(c) || asciiDigit(c) || c == QLatin1Char('_');
}
bool asciiSpace(QChar c) {
    return c == QLatin1Char(' ') || (c.unicode() >= 9 && c.unicode() <= 13);
}

// Every character outside the kept set becomes "_".
template <class Keep> QString replaceOthers(QString text, Keep keep) {
    for (QChar& c : text)
        if (!keep(c)) c = QLatin1Char('_');
    return text;
}

} // namespace

SymbolView* makeSymbolView(const char* name, const ArgEntry_s* entry,
                           WorkspaceHandle_struct* workspace) {
    return new SymbolView(QString::fromLatin1(name ? name : ""), entry, workspace);
}

QString SymbolUtil::typeName(int typeCode) {
    switch (typeCode) {
    case 5:
        return QStringLiteral("Keyword");
    case 6:
        return QStringLiteral("Matrix");
    case 8:
        return QStringLiteral("Proc");
    case 9:
        return QStringLiteral("Fn");
    case 13:
        return QStringLiteral("String");
    case 15:
        return QStringLiteral("String Array");
    case 16:
        return QStringLiteral("Scalar");
    case 17:
        return QStringLiteral("Array");
    case 19:
        return QStringLiteral("Struct");
    case 23:
        return QStringLiteral("Struct Pointer");
    case 38:
        return QStringLiteral("Sparse Matrix");
    case 40:
        return QStringLiteral("Struct Definition");
    case 200:
        return QStringLiteral("Empty");
    default:
        return QStringLiteral("Other");
    }
}

bool SymbolUtil::isStructType(int typeCode) {
    return (typeCode & ~4) == 19;
}

SymbolInfo SymbolUtil::memberInfo(const WorkspaceAccess::StructMember& member) {
    SymbolInfo info;
    info.name = member.name;
    info.type = typeName(int(member.type));
    if (!member.value) return info;
    const ValueDescriptor& v = *member.value;
    switch (member.type) {
    case MAT:
        if (v.type & tw::DATAFRAME) info.type = QStringLiteral("Dataframe");
        info.size = sizeText(v.rows, v.cols);
        break;
    case STRARRAY:
    case SPARSEMAT:
        info.size = sizeText(v.rows, v.cols);
        break;
    case GSTRUCT:
    case PGSTRUCT:
        if (v.rows > 1 || v.cols > 1) info.size = sizeText(v.rows, v.cols);
        break;
    case STRING:
        info.size = QString::number(v.cols);
        break;
    case ARRAY:
        if (v.data) info.size = dimensionsText(static_cast<const double*>(v.data), v.rows);
        break;
    default:
        break;
    }
    return info;
}

SymbolInfo SymbolUtil::symbolInfo(const SymbolView* view) {
    SymbolInfo info;
    if (!view) return info;
    info.name = view->name;
    if (!view->descriptor) return info;
    info.type = typeName(int(view->type));
    info.scope = view->isLocal ? QStringLiteral("Local") : QStringLiteral("Global");
    if (!view->data && !isStructType(int(view->type))) return info;
    switch (view->type) {
    case MAT:
        if (view->isDataframe) info.type = QStringLiteral("Dataframe");
        info.size = sizeText(view->rows, view->cols);
        break;
    case STRARRAY:
        info.size = sizeText(view->rows, view->cols);
        break;
    case SPARSEMAT:
        info.size = sizeText(view->sourceRows, view->sourceCols);
        break;
    case GSTRUCT:
        if (view->rows != 1 || view->cols != 1) info.size = sizeText(view->rows, view->cols);
        break;
    case STRING:
        info.size = QString::number(view->descriptor->cols);
        break;
    case ARRAY:
        info.size = dimensionsText(static_cast<const double*>(view->data), view->dimensionCount);
        break;
    default:
        break;
    }
    return info;
}

QStringList SymbolUtil::symbolRow(const SymbolView* view) {
    if (!view || (!view->data && !isStructType(int(view->type)))) return QStringList();
    const SymbolInfo info = symbolInfo(view);
    return {view->name, view->valueText(), info.size, info.type};
}

QStringList SymbolUtil::symbolRow(const QString& name) {
    std::unique_ptr<SymbolView> view(symbolView(name));
    return symbolRow(view.get());
}

QString SymbolUtil::missingValueText() {
    return WorkspaceAccess::missingValueText();
}

QColor SymbolUtil::columnTypeColor(int columnType) {
    switch (columnType) {
    case 0:
        return QColor(QStringLiteral("#FFFF99"));
    case 1:
        return QColor(QStringLiteral("#FFFFFF"));
    case 2:
        return QColor(QStringLiteral("#FB9A5C"));
    case 3:
        return QColor(QStringLiteral("#dbfabd"));
    default:
        return QColor(QStringLiteral("#969696"));
    }
}

QString SymbolUtil::escapeString(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return escaped;
}

QString SymbolUtil::validSymbolName(QString& text) {
    text = replaceOthers(text.simplified(), [](QChar c) { return asciiWord(c) || asciiSpace(c); });
    QString name;
    for (const QChar c : qAsConst(text)) {
        if (name.size() >= 32) break;
        if (name.isEmpty() ? asciiLetter(c) : asciiWord(c)) name += c;
    }
    return name;
}

QString SymbolUtil::validColumnName(const QString& text) {
    return replaceOthers(text.trimmed(),
                         [](QChar c) { return asciiWord(c) || c == QLatin1Char(' '); });
}

QString SymbolUtil::validIdentifier(const QString& text) {
    QString identifier = replaceOthers(text, asciiWord);
    if (!identifier.isEmpty() && asciiDigit(identifier.front()))
        identifier.prepend(QLatin1Char('_'));
    return identifier;
}

SymbolView* SymbolUtil::rawSymbolView(const char* name, void* data, int64_t rows, int64_t cols,
                                      int typeCode) {
    auto* descriptor = new ValueDescriptor{};
    descriptor->type = uint32_t(typeCode) & 127;
    descriptor->count = uint64_t(rows * cols);
    descriptor->data = data;
    descriptor->rows = rows;
    descriptor->cols = cols;
    return new SymbolView(QString::fromLatin1(name ? name : ""), descriptor, true, false, false);
}

SymbolView* SymbolUtil::stringArrayView(const char* name, const QList<QStringList>& table) {
    if (table.isEmpty() || table.first().isEmpty()) return nullptr;
    const int64_t rows = table.size();
    const int64_t cols = table.first().size();
    const PreferencesData& prefs = PreferencesData::instance();
    QList<QByteArray> texts;
    int64_t textBytes = 0;
    for (const QStringList& row : table)
        for (int64_t c = 0; c < cols; ++c) {
            // A short row is filled with empty texts, never read past.
            texts << (c < row.size() ? prefs.encode(row.at(int(c))) : QByteArray());
            textBytes += texts.last().size() + 1;
        }
    const int64_t entryBytes = rows * cols * int64_t(sizeof(StringEntry));
    char* block = static_cast<char*>(engine_malloc(size_t(entryBytes + textBytes)));
    if (!block) return nullptr;
    auto* entries = reinterpret_cast<StringEntry*>(block);
    char* area = block + entryBytes;
    int64_t offset = 0;
    for (int64_t i = 0; i < rows * cols; ++i) {
        const QByteArray& text = texts.at(int(i));
        entries[i] = {offset, text.size() + 1};
        std::memcpy(area + offset, text.constData(), size_t(text.size()));
        area[offset + text.size()] = '\0';
        offset += text.size() + 1;
    }
    return rawSymbolView(name, block, rows, cols, STRARRAY);
}

SymbolView* SymbolUtil::stringListView(const char* name, const QStringList& list) {
    if (list.isEmpty()) return nullptr;
    return stringArrayView(name, {list});
}

SymbolView* SymbolUtil::globalSymbolView(const QString& name) {
    // While a program runs the access finds nothing: the view is empty.
    WorkspaceAccess access;
    bool isLocal = false;
    bool asScalar = false;
    ValueDescriptor* descriptor = access.findValue(name.toLatin1(), true, &isLocal, &asScalar);
    return new SymbolView(name, descriptor, false, isLocal, asScalar);
}

SymbolView* SymbolUtil::symbolView(const QString& name) {
    QString path = name;
    path.replace(QLatin1String("->"), QLatin1String("."));
    for (QObject* object : registeredObjects()) {
        if (auto* provider = qobject_cast<LocalSymbolProvider*>(object)) {
            if (SymbolView* local = provider->localSymbolView(path)) return local;
            break;
        }
    }
    return globalSymbolView(path);
}

QString SymbolUtil::structTypeName(int symbolIndex) {
    return WorkspaceAccess().structTypeName(symbolIndex);
}

void SymbolUtil::showSymbolTooltip(const QString& name, const QPoint& globalPos) {
    std::unique_ptr<SymbolView> view(symbolView(name));
    QToolTip::showText(globalPos, view->toolTipHtml());
}

QSet<QString> SymbolUtil::internalNames() {
    QSet<QString> names{QStringLiteral("__new_col"), QStringLiteral("__loc"),
                        QStringLiteral("__scale")};
    for (const QString& entry : LibrarySymbolSource::names())
        names.insert(entry.section(QLatin1Char('?'), 0, 0).trimmed().toLower());
    return names;
}

QString SymbolUtil::completionEntry(const QString& name, int typeCode) {
    const int icon = typeCode == 8 || typeCode == 9 ? 4 : typeCode == 40 ? 6 : 5;
    return QStringLiteral("%1?%2").arg(name).arg(icon);
}

QStringList SymbolUtil::structDefinitionCompletions(const QMultiMap<QString, QString>& variables,
                                                    StructDefListRecord* definitions) {
    StructDefListRecord* own = nullptr;
    if (!definitions) definitions = own = WorkspaceAccess().structDefinitions();
    // Each stored variable gets the member entries of its type once, and
    // the type's own entry follows every occurrence of the type. (Pairing
    // every occurrence with every variable of the type would grow with the
    // square of the variables and list each member entry again and again.)
    QStringList entries;
    QHash<QString, QStringList> membersOfType;
    QSet<QString> unknownTypes;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        const QString& type = it.key();
        auto known = membersOfType.constFind(type);
        if (known == membersOfType.cend() && !unknownTypes.contains(type)) {
            char** paths =
                definitions ? struct_def_member_names(definitions, type.toLocal8Bit().constData())
                            : nullptr;
            if (paths) {
                QStringList members;
                for (char** p = paths; *p; ++p) members << QString::fromLatin1(*p).trimmed();
                string_list_free(paths);
                known = membersOfType.insert(type, members);
            } else {
                unknownTypes.insert(type);
            }
        }
        if (known != membersOfType.cend()) {
            const QString variable = it.value().trimmed();
            for (const QString& member : *known)
                entries << variable + member + QStringLiteral("?5");
        }
        entries << QStringLiteral("%1?%2").arg(type).arg(6);
    }
    if (own) struct_def_list_record_free(own);
    return entries;
}

QStringList SymbolUtil::libraryCompletions(StructDefListRecord* libraries) {
    QStringList entries;
    if (!libraries) return entries;
    const pLibd& desc = libraries->libraries;
    char** parameters = proc_argument_texts(&desc);
    for (int32_t i = 0; i < desc.symbol_count; ++i) {
        const LibraryIndexEntry& e = desc.symbols[i];
        const QString name = QString::fromLocal8Bit(e.name, int(strnlen(e.name, sizeof e.name)));
        if (parameters && parameters[i])
            entries << QStringLiteral("%1?%2 (%3)")
                           .arg(name)
                           .arg(4)
                           .arg(QString::fromLocal8Bit(parameters[i]));
        else
            entries << completionEntry(name, e.kind);
    }
    if (parameters) string_array_free(parameters, desc.symbol_count);
    for (int32_t i = 0; i < desc.def_count; ++i) {
        const LibraryIndexEntry& e = desc.defs[i];
        entries << completionEntry(
            QString::fromLocal8Bit(e.name, int(strnlen(e.name, sizeof e.name))), e.kind);
    }
    return entries;
}

LibrarySymbolMap SymbolUtil::librarySymbolMap(StructDefListRecord* libraries) {
    LibrarySymbolMap map;
    if (!libraries) return map;
    const pLibd& desc = libraries->libraries;
    const auto symbol = [](const LibraryIndexEntry& e) {
        LibrarySymbol s;
        s.name = QString::fromLocal8Bit(e.name, int(strnlen(e.name, sizeof e.name)));
        s.kind = e.kind;
        s.count = e.line;
        return s;
    };
    QHash<int, QList<int>> filesOfLibrary, symbolsOfFile, defsOfFile;
    for (int32_t f = 0; f < desc.file_count; ++f) filesOfLibrary[desc.files[f].library] << f;
    for (int32_t i = 0; i < desc.symbol_count; ++i) symbolsOfFile[desc.symbols[i].file] << i;
    for (int32_t i = 0; i < desc.def_count; ++i) defsOfFile[desc.defs[i].file] << i;
    for (int32_t l = 0; l < desc.active_count; ++l) {
        const auto files = filesOfLibrary.constFind(l);
        if (files == filesOfLibrary.cend() || files->isEmpty()) continue;
        QHash<QString, QList<LibrarySymbol>>& library = map[QString::fromLocal8Bit(desc.active[l])];
        for (const int f : *files) {
            QList<LibrarySymbol>& list = library[QString::fromLocal8Bit(desc.files[f].path)];
            for (const int i : symbolsOfFile.value(f)) list << symbol(desc.symbols[i]);
            for (const int i : defsOfFile.value(f)) list << symbol(desc.defs[i]);
        }
    }
    return map;
}
