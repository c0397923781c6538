// odagettype(filename, varname): the type number of a stored variable: 6
// matrix, 13 string, 15 string array, 21 array, 38 sparse, 17 structure.
#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"

ORVIK_ARCHIVE_HANDLER(intrinsic_odagettype) {
    if (int err = archive_name_operands(ctx, stack, top))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* args = &stack[top - 1];
    ArchiveFile a;
    archiveVarEntry e;
    const int st = archive_locate(a, &args[0], archive_text(&args[1]), &e);
    if (st < 0) return archive_raise(a, ws, stack, hash, top, -st);
    a.close();
    archive_release_args(ws, args, 2);
    if (st)
        archive_set_error_code(&args[0], st);
    else
        value_set_scalar(&args[0], double(archive_kind_type(e.kind)));
    return top - 1;
}
