// odagettypes(filename): the type number of every stored variable, in
// directory order, as a column.
#include <cstdlib>

#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"
#include "error_numbers.h"

ORVIK_ARCHIVE_HANDLER(intrinsic_odagettypes) {
    ArchiveFile a;
    if (std::optional<int> done = archive_list_start(ws, ctx, stack, hash, top, a)) return *done;
    ValueDescriptor* file = &stack[top];
    auto* types = static_cast<double*>(malloc(8 * a.dir.size()));
    if (!types) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    for (size_t i = 0; i < a.dir.size(); ++i) types[i] = archive_kind_type(a.dir[i].kind);
    value_set_matrix(file, types, int64_t(a.dir.size()), 1);
    return top;
}
