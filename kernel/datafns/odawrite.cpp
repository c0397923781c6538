// odawrite(filename, x, varname): adds x to an archive as a new variable; a
// stored name, compared without regard to case, is refused.
#include "datafns/archive_handler.h"
#include "datafns/datafns_intrinsics.h"

ORVIK_ARCHIVE_HANDLER(intrinsic_odawrite) {
    return archive_change_handler(ws, ctx, stack, hash, top,
                                  [ws](ArchiveFile& a, ValueDescriptor* x, const char* name) {
                                      return archive_add_variable(ws, a, x, name);
                                  });
}
