// odapack(filename): moves every variable down over the unused space before
// it, so that the data lies without gaps, and cuts the file behind the
// directory. An archive without gaps is left untouched.
#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"
#include "error_numbers.h"

ORVIK_ARCHIVE_HANDLER(intrinsic_odapack) {
    if (int err = archive_check_operands(ctx, stack, top, 1, 0))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* file = &stack[top];
    if (type_code(file) != STRING) return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
    ArchiveFile a;
    int st = archive_open(a, file, true);
    if (st == 0) st = archive_pack(a);
    if (st < 0) return archive_raise(a, ws, stack, hash, top, -st);
    a.close();
    value_release_typed(ws, file);
    archive_set_status(file, st);
    return top;
}
