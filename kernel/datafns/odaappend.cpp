// odaappend(filename, x, varname): grows a stored variable by x without
// reading it; a name the archive does not hold is written as odawrite
// writes it.
#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"
#include "error_numbers.h"

ORVIK_ARCHIVE_HANDLER(intrinsic_odaappend) {
    if (int err = archive_check_operands(ctx, stack, top, 3, 0))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* args = &stack[top - 2];
    if (type_code(&args[0]) != STRING || type_code(&args[2]) != STRING)
        return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
    ArchiveFile a;
    int st = archive_open(a, &args[0], true);
    if (st == 0) st = archive_append_variable(ws, a, &args[1], archive_text(&args[2]));
    if (st < 0) return archive_raise(a, ws, stack, hash, top, -st);
    a.close();
    archive_release_args(ws, args, 3);
    archive_set_status(&args[0], st);
    return top - 2;
}
