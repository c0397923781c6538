// The IDE's handle of a dataframe value's column list: the metainfo record
// that the value's inline word keys in a workspace's metadata tables.
#pragma once

#include <QtCore/QStringList>

#include <cstdint>

#include "data/columnmeta.h"

struct metainfoRecord;
struct WorkspaceHandle_struct;
class SymbolView;

class MetaInfo {
  public:
    bool isValid() const { return record != nullptr; }
    uint32_t key() const;
    int64_t columnCount() const;
    // The i-th column; invalid without a record, for i out of range and for
    // a column without record.
    ColumnMeta column(int64_t i) const;
    // The names of the valid columns, in order.
    QStringList columnNames() const;
    bool hasColumn(const QString& name) const;
    // Key 0 clears the record; otherwise the key's entry in the workspace's
    // metainfo table (null workspace: the main one), null when absent.
    void setKey(uint64_t key, WorkspaceHandle_struct* workspace);
    // The record of a dataframe matrix view, else none.
    void fromValue(const SymbolView* view, WorkspaceHandle_struct* workspace);
    void clear();

    metainfoRecord* record = nullptr;
    WorkspaceHandle_struct* workspace = nullptr;
};
