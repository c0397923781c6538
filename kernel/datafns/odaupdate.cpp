// odaupdate(filename, x, varname): replaces the data of a stored variable by x,
// in place when the old space is large enough, else behind the data area.
// The variable keeps its name and directory position.
#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"

ORVIK_ARCHIVE_HANDLER(intrinsic_odaupdate) {
    return archive_change_handler(ws, ctx, stack, hash, top,
                                  [ws](ArchiveFile& a, ValueDescriptor* x, const char* name) {
                                      return archive_update_variable(ws, a, x, name, false);
                                  });
}
