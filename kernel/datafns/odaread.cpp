// odaread(filename, varname): the stored matrix, string, string array or
// N-dimensional array of that name, or a scalar error code.
#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"

ORVIK_ARCHIVE_HANDLER(intrinsic_odaread) {
    if (int err = archive_name_operands(ctx, stack, top))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* args = &stack[top - 1];
    ArchiveFile a;
    archiveVarEntry e;
    const int st = archive_locate(a, &args[0], archive_text(&args[1]), &e);
    return archive_read_found(ws, stack, hash, top, a, e, st);
}
