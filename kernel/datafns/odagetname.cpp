// odagetname(filename, varind): the name of the variable at directory
// position varind (from 1).
#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"
#include "error_numbers.h"

// Fetches one directory entry by position and puts its name in the lower operand slot, or an error
// code there when opening or reading fails.
ORVIK_ARCHIVE_HANDLER(intrinsic_odagetname) {
    double index;
    if (int err = archive_index_operands(ctx, stack, top, &index))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* args = &stack[top - 1];
    ArchiveFile a;
    archiveVarEntry e;
    const int64_t position = truncate_to_int64(index);
    int st = archive_open(a, &args[0], false);
    // Position 1 becomes entry 0; zero and negative positions are all passed on as -1.
    if (st == 0) st = archive_read_entry(a, position > 0 ? position - 1 : -1, &e);
    a.close();
    archive_release_args(ws, args, 2);
    if (st) {
        archive_set_error_code(&args[0], st);
        return top - 1;
    }
    if (value_set_string_copy(&args[0], e.varName))
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    return top - 1;
}
