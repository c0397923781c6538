// odagettypes(filename): the type number of every stored variable, in
// directory order, as a column.
#include <cstdlib>

#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"
#include "error_numbers.h"

ORVIK_ARCHIVE_HANDLER(intrinsic_odagettypes) {
    if (int err = archive_check_operands(ctx, stack, top, 1, -1))
        return raise_error(ws, stack, hash, top, err);
    ValueDescriptor* file = &stack[top];
    if (type_code(file) != STRING) return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
    ArchiveFile a;
    int st = archive_open(a, file, false);
    if (st == 0) st = archive_read_directory(a);
    if (st < 0) return archive_raise(a, ws, stack, hash, top, -st);
    a.close();
    value_release_typed(ws, file);
    if (st) {
        archive_set_error_code(file, st);
        return top;
    }
    auto* types = static_cast<double*>(malloc(8 * a.dir.size()));
    if (!types) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    for (size_t i = 0; i < a.dir.size(); ++i) types[i] = archive_kind_type(a.dir[i].kind);
    value_set_matrix(file, types, int64_t(a.dir.size()), 1);
    return top;
}
