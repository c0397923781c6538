// Column metadata of the results of dataframe index reads.
#pragma once

#include "indexing.h"

// A new metainfo for the columns that block R2 selects from the dataframe
// value, in selection order: 0 with *key and *derived set, 0 with *derived
// false when the value's record is missing, or 30.
int derive_selection_metainfo(WorkspaceInfo* ws, const ValueDescriptor* value, const int64_t* R2,
                              uint32_t* key, bool* derived);
