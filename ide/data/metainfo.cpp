// The engine's headers come first: they use a word that Qt defines as a macro.
#include "df_metadata.h"
#include "enorvik.h"
#include "value.h"

#include "common/idehelpers.h"
#include "data/metainfo.h"
#include "data/symbolview.h"

uint32_t MetaInfo::key() const {
    return record ? record->key : 0;
}

int64_t MetaInfo::columnCount() const {
    return record ? int64_t(record->columns) : 0;
}

ColumnMeta MetaInfo::column(int64_t i) const {
    // The header promises an invalid column for i out of range, and this test delivers it before
    // ids is read, so loops and callers need no bounds check of their own.
    if (!record || !record->ids || i < 0 || i >= columnCount()) return ColumnMeta();
    return ColumnMeta(record->ids[i], workspace);
}

QStringList MetaInfo::columnNames() const {
    QStringList names;
    for (int64_t i = 0; i < columnCount(); ++i) {
        const ColumnMeta c = column(i);
        if (c.isValid()) names << c.name();
    }
    return names;
}

bool MetaInfo::hasColumn(const QString& name) const {
    for (int64_t i = 0; i < columnCount(); ++i) {
        const ColumnMeta c = column(i);
        if (c.isValid() && c.name() == name) return true;
    }
    return false;
}

// Only the low 32 bits choose the record, so a key of 0x100000000 clears it just as 0 does. The
// workspace is stored as given, null included; the main workspace only stands in for the lookup.
void MetaInfo::setKey(uint64_t key, WorkspaceHandle_struct* workspace_) {
    workspace = workspace_;
    record = nullptr;
    const uint32_t low = uint32_t(key);
    if (low == 0) return;
    WorkspaceHandle_struct* handle = workspace ? workspace : mainWorkspace();
    if (handle) record = metainfo_lookup(handle->info, low);
}

void MetaInfo::fromValue(const SymbolView* view, WorkspaceHandle_struct* workspace_) {
    if (view && view->type == MAT && view->descriptor && view->isDataframe) {
        const int64_t key = truncate_to_int64(view->descriptor->inl.d);
        // A negative number cannot be a key and becomes 0, which drops the record but still stores
        // the workspace.
        setKey(key < 0 ? 0 : uint64_t(key), workspace_);
    } else {
        // clear also nulls the workspace, so the assignment has to follow it.
        clear();
        workspace = workspace_;
    }
}

void MetaInfo::clear() {
    record = nullptr;
    workspace = nullptr;
}
