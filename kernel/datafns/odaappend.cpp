// odaappend(filename, x, varname): grows a stored variable by x without
// reading it; a name the archive does not hold is written as odawrite
// writes it.
#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"

ORVIK_ARCHIVE_HANDLER(intrinsic_odaappend) {
    return archive_change_handler(ws, ctx, stack, hash, top,
                                  [ws](ArchiveFile& a, ValueDescriptor* x, const char* name) {
                                      return archive_append_variable(ws, a, x, name);
                                  });
}
