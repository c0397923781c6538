// odawrite32(filename, x, varname): the same operation as odawrite under the
// name that older programs use.
#include "datafns/datafns_intrinsics.h"

ORVIK_ARCHIVE_HANDLER(intrinsic_odawrite32) {
    return intrinsic_odawrite(ws, ctx, stack, hash, top);
}
