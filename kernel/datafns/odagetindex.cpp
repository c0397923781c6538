// odagetindex(filename, varname): the directory position (from 1) of the
// first variable of that name, compared without regard to case.
#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"

ORVIK_ARCHIVE_HANDLER(intrinsic_odagetindex) {
    if (int err = archive_name_operands(ctx, stack, top))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* args = &stack[top - 1];
    ArchiveFile a;
    archiveVarEntry e;
    int64_t k = -1;
    const int st = archive_locate(a, &args[0], archive_text(&args[1]), &e, &k);
    if (st < 0) return archive_raise(a, ws, stack, hash, top, -st);
    a.close();
    archive_release_args(ws, args, 2);
    if (st)
        archive_set_error_code(&args[0], st);
    else
        value_set_scalar(&args[0], double(k + 1));
    return top - 1;
}
