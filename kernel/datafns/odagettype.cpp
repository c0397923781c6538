// odagettype(filename, varname): the type number of a stored variable: 6
// matrix, 13 string, 15 string array, 21 array, 38 sparse, 17 structure.
#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"

ORVIK_ARCHIVE_HANDLER(intrinsic_odagettype) {
    return archive_entry_query(ws, ctx, stack, hash, top, [](const archiveVarEntry& e, int64_t) {
        return double(archive_kind_type(e.kind));
    });
}
