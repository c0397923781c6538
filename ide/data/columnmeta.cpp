// The engine's headers come first: they use a word that Qt defines as a macro.
#include "df_metadata.h"
#include "enorvik.h"

#include "common/idehelpers.h"
#include "data/columnmeta.h"
#include "preferences/preferencesdata.h"

#include <cstdlib>

namespace {

// A null workspace stands for the main one. The result is still null when there is no main
// workspace either.
WorkspaceInfo* workspaceInfo(WorkspaceHandle_struct* workspace) {
    if (!workspace) workspace = mainWorkspace();
    return workspace ? workspace->info : nullptr;
}

// What extra points to depends on the column type: a labelTable for string and category columns, a
// format text for date columns. The type must therefore be tested before the cast.
tbbIntStrHash labelHash(const columnMetadata* record) {
    if (!record || (record->type != COLUMN_STRING && record->type != COLUMN_CATEGORY) ||
        !record->extra)
        return nullptr;
    return static_cast<labelTable*>(record->extra)->labels;
}

} // namespace

ColumnMeta::ColumnMeta(uint32_t id, WorkspaceHandle_struct* workspace)
    : columnId(id), workspace(workspace) {
    // Id 0 skips the lookup and leaves record null. columnId keeps the requested id even when
    // nothing is found, while id() then gives 0.
    if (id != 0) record = column_lookup(workspaceInfo(workspace), id);
}

uint32_t ColumnMeta::id() const {
    return record ? record->id : 0;
}

QString ColumnMeta::name() const {
    return record && record->name ? QString::fromUtf8(record->name) : QString();
}

int ColumnMeta::type() const {
    return record ? int(record->type) : -1;
}

QString ColumnMeta::dateFormat() const {
    if (!record || record->type != COLUMN_DATE || !record->extra) return QString();
    return PreferencesData::instance().decode(static_cast<const char*>(record->extra));
}

QHash<int, QString> ColumnMeta::labels() const {
    QHash<int, QString> result;
    tbbIntStrHash hash = labelHash(record);
    if (!hash) return result;
    int32_t* keys = nullptr;
    char** texts = nullptr;
    long n = 0;
    if (tbbIntStrHashPairs(hash, &keys, &texts, &n, 0) != 0) return result;
    const PreferencesData& prefs = PreferencesData::instance();
    for (long i = 0; i < n; ++i) {
        // Each text is decoded into a QString of its own before it is freed. The two arrays are
        // freed last, because the loop still reads keys and text pointers from them.
        result.insert(keys[i], prefs.decode(texts[i]));
        std::free(texts[i]);
    }
    std::free(keys);
    std::free(texts);
    return result;
}

QString ColumnMeta::labelText(int key) const {
    tbbIntStrHash hash = labelHash(record);
    if (!hash) return QString();
    const char* text = tbbIntStrHashValue(hash, key);
    // With no entry for key 7 the result is "7", so a value without a label still shows.
    return text ? PreferencesData::instance().decode(text) : QString::number(key);
}
