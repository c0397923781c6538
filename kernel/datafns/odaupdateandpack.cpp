// odaupdateandpack(filename, x, varname): odaupdate that closes at once the
// space the change frees or needs by moving the variables behind the
// updated one.
#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"
#include "error_numbers.h"

ORVIK_ARCHIVE_HANDLER(intrinsic_odaupdateandpack) {
    if (int err = archive_check_operands(ctx, stack, top, 3, 0))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* args = &stack[top - 2];
    if (type_code(&args[0]) != STRING || type_code(&args[2]) != STRING)
        return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
    ArchiveFile a;
    int st = archive_open(a, &args[0], true);
    if (st == 0) st = archive_update_variable(ws, a, &args[1], archive_text(&args[2]), true);
    if (st < 0) return archive_raise(a, ws, stack, hash, top, -st);
    a.close();
    archive_release_args(ws, args, 3);
    archive_set_status(&args[0], st);
    return top - 2;
}
