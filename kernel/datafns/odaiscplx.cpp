// odaiscplx(filename, varname): 1 when a stored array, matrix or sparse
// matrix is complex, else 0.
#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"

ORVIK_ARCHIVE_HANDLER(intrinsic_odaiscplx) {
    if (int err = archive_name_operands(ctx, stack, top))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* args = &stack[top - 1];
    ArchiveFile a;
    archiveVarEntry e;
    const int st = archive_locate(a, &args[0], archive_text(&args[1]), &e);
    if (st < 0) return archive_raise(a, ws, stack, hash, top, -st);
    a.close();
    archive_release_args(ws, args, 2);
    if (st) {
        archive_set_error_code(&args[0], st);
        return top - 1;
    }
    const bool numeric = e.kind == ARCHIVE_KIND_ARRAY || e.kind == ARCHIVE_KIND_MATRIX ||
                         e.kind == ARCHIVE_KIND_SPARSE;
    value_set_scalar(&args[0], numeric ? double(e.isComplex) : 0.0);
    return top - 1;
}
