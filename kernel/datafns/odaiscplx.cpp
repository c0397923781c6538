// odaiscplx(filename, varname): 1 when a stored array, matrix or sparse
// matrix is complex, else 0.
#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"

ORVIK_ARCHIVE_HANDLER(intrinsic_odaiscplx) {
    return archive_entry_query(ws, ctx, stack, hash, top, [](const archiveVarEntry& e, int64_t) {
        const bool numeric = e.kind == ARCHIVE_KIND_ARRAY || e.kind == ARCHIVE_KIND_MATRIX ||
                             e.kind == ARCHIVE_KIND_SPARSE;
        return numeric ? double(e.isComplex) : 0.0;
    });
}
