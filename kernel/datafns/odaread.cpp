// odaread(filename, varname): the stored matrix, string, string array or
// N-dimensional array of that name, or a scalar error code.
#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"
#include "error_numbers.h"

ORVIK_ARCHIVE_HANDLER(intrinsic_odaread) {
    if (int err = archive_name_operands(ctx, stack, top))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* args = &stack[top - 1];
    ArchiveFile a;
    archiveVarEntry e;
    int st = archive_locate(a, &args[0], archive_text(&args[1]), &e);
    if (st == 0 && (e.kind == ARCHIVE_KIND_SPARSE || e.kind == ARCHIVE_KIND_STRUCT))
        st = -ERR_INVALID_ARGUMENT;
    if (st == 0) st = archive_read_value(ws, a, e, &args[0], 0);
    if (st < 0) return archive_raise(a, ws, stack, hash, top, -st);
    a.close();
    if (st == 0) {
        value_release_typed(ws, &args[1]);
        return top - 1;
    }
    archive_release_args(ws, args, 2);
    archive_set_error_code(&args[0], st);
    return top - 1;
}
