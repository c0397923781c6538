// The IDE's handle of one dataframe column: the column's metadata record in
// a workspace's column table, looked up by the column's id.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

#include <cstdint>

struct columnMetadata;
struct WorkspaceHandle_struct;

class ColumnMeta {
  public:
    ColumnMeta() = default;
    // Looks the id up in the workspace's column table (null: the main
    // workspace); id 0 or an unknown id gives an invalid handle.
    ColumnMeta(uint32_t id, WorkspaceHandle_struct* workspace);

    bool isValid() const { return record != nullptr; }
    uint32_t id() const;
    QString name() const;
    // 0 string, 1 number, 2 category, 3 date; -1 without a record.
    int type() const;
    // A date column's own format, empty for the engine's default.
    QString dateFormat() const;
    // The labels of a string or category column by key; empty for other
    // columns and when the table cannot be listed.
    QHash<int, QString> labels() const;
    // The label of the key, or the key's decimal text when the table has no
    // such key; empty for columns without labels.
    QString labelText(int key) const;

    columnMetadata* record = nullptr;
    uint32_t columnId = 0;
    WorkspaceHandle_struct* workspace = nullptr;
};
