// Dataframe column metadata as the engine core sees it: the reference-counted
// column-list record of a dataframe value and the record of each column.
#pragma once

#include <cstddef>
#include <cstdint>

#include "value.h"
#include "workspace.h"

struct metainfoRecord;
struct columnMetadata;

// For a dataframe value: destroys its metadata record if no reference holds
// it, and clears the dataframe bit.
void value_drop_metadata(WorkspaceInfo* ws, ValueDescriptor* v);
// Releases the value's reference to its column-list record; clears the flag.
void value_release_metadata(WorkspaceInfo* ws, ValueDescriptor* v);
// Empties the workspace's metadata tables.
void metadata_tables_clear(WorkspaceInfo* ws);
void metainfo_retain(WorkspaceInfo* ws, uint32_t key);
void metainfo_release(WorkspaceInfo* ws, uint32_t key);

// Text of element (r, c) of a dataframe value through its column's metadata:
// null when the column has no labels or dates to show.
const char* dataframe_element_text(WorkspaceInfo* ws, const ValueDescriptor* v, int64_t r,
                                   int64_t c, char* buf, size_t size);
