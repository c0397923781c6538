// odagetstructtype(filename, varname): the name of the structure definition
// a stored structure variable was written with.
#include "datafns/archive_handler.h"
#include "datafns/archive_struct.h"
#include "datafns/datafns_intrinsics.h"
#include "error_numbers.h"

// Finds the variable, reads its structure head and returns the name of the definition its value
// refers to. Negative statuses raise an error, while positive ones come back as an error code in
// the lower slot.
ORVIK_ARCHIVE_HANDLER(intrinsic_odagetstructtype) {
    if (int err = archive_name_operands(ctx, stack, top))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* args = &stack[top - 1];
    ArchiveFile a;
    archiveVarEntry e;
    ArchiveStructHead h;
    int st = archive_locate(a, &args[0], archive_text(&args[1]), &e);
    // Tested before the head is read, so data of another kind is not parsed as a structure.
    if (st == 0 && e.kind != ARCHIVE_KIND_STRUCT) st = ARCHIVE_BAD_TYPE;
    if (st == 0) st = archive_read_struct_head(a, e, &h);
    if (st < 0) return archive_raise(a, ws, stack, hash, top, -st);
    a.close();
    archive_release_args(ws, args, 2);
    if (st) {
        archive_set_error_code(&args[0], st);
        return top - 1;
    }
    const char* name = h.defs.defs[h.value.defId].name;
    if (value_set_string_copy(&args[0], name))
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    return top - 1;
}
