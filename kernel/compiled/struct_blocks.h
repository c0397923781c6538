// The structure block that compiled program files and structure files share:
// a value's member slot array, each slot's data field holding the absolute
// file offset of that member's data, followed by the members' data (nested
// structures recursively, sparse members as sparse records).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "strucsup.h"

// Appends the block of value (which is left untouched) to out; *at receives
// the block's offset. False when memory runs out or the file would pass 4 GiB.
bool struct_block_append(std::vector<uint8_t>* out, const ValueDescriptor& value, uint64_t* at);
// Reads the block whose offset value's data field holds, checking every slot
// against defs (def_count entries, indexed by the definition ids the file
// carries) and every offset and size against the size bytes of file. 0 with
// value's data replaced by a block of its own, else the error number with
// value's data null.
int struct_block_read(WorkspaceInfo_struct* ws, const uint8_t* file, size_t size,
                      StructDefinition* defs, uint32_t def_count, ValueDescriptor* value);
