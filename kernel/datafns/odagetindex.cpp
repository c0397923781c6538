// odagetindex(filename, varname): the directory position (from 1) of the
// first variable of that name, compared without regard to case.
#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"

ORVIK_ARCHIVE_HANDLER(intrinsic_odagetindex) {
    return archive_entry_query(ws, ctx, stack, hash, top,
                               [](const archiveVarEntry&, int64_t k) { return double(k + 1); });
}
