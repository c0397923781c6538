// odaupdateandpack(filename, x, varname): odaupdate that closes at once the
// space the change frees or needs by moving the variables behind the
// updated one.
#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"

ORVIK_ARCHIVE_HANDLER(intrinsic_odaupdateandpack) {
    return archive_change_handler(ws, ctx, stack, hash, top,
                                  [ws](ArchiveFile& a, ValueDescriptor* x, const char* name) {
                                      return archive_update_variable(ws, a, x, name, true);
                                  });
}
