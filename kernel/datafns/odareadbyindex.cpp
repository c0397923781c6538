// odareadbyindex(filename, varind): the stored variable at directory
// position varind (from 1), read as odaread reads it.
#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"

// Opens the archive, fetches the entry at the given position and leaves the result, failures
// included, to archive_read_found.
ORVIK_ARCHIVE_HANDLER(intrinsic_odareadbyindex) {
    double index;
    if (int err = archive_index_operands(ctx, stack, top, &index))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* args = &stack[top - 1];
    ArchiveFile a;
    archiveVarEntry e;
    int st = archive_open(a, &args[0], false);
    if (st == 0 && a.record.varCount == 0) st = ARCHIVE_NO_VARIABLES;
    const int64_t position = truncate_to_int64(index);
    if (st == 0) st = archive_read_entry(a, position > 0 ? position - 1 : -1, &e);
    // Only the directory entry has been fetched so far; the file must stand at the variable's data
    // before archive_read_found takes over.
    if (st == 0 && !archive_seek(a.fd, a.data_at(e))) st = ARCHIVE_SHORT_READ;
    return archive_read_found(ws, stack, hash, top, a, e, st);
}
