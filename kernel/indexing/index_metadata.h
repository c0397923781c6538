// Column metadata of the results of dataframe index reads.
#pragma once

#include "indexing.h"

// The metainfo of the columns that block R2 selects from the dataframe value,
// in selection order: the one an equal selection of the same source derived
// before (through the workspace's selection cache), else a new one that the
// cache then keeps. 0 with *key and *derived set, 0 with *derived false when
// the value's record is missing, or 30.
int derive_selection_metainfo(WorkspaceInfo* ws, const ValueDescriptor* value, const int64_t* R2,
                              uint32_t* key, bool* derived);
