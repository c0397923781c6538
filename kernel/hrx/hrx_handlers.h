// The old plotting layer's handler list: X(opcode, handler, argument class).
#pragma once

#include "hrx/hrx_intrinsics.h"

// Applies a macro supplied by the includer to each handler of the old plotting layer, so that one
// list can serve several expansions. The third argument goes with the handler's signature in
// hrx_intrinsics.h: the WithContext functions take the address hash before top, while the
// Statement one has no hash parameter. Entries carry no separators, so X must bring its own.
#define ORVIK_HRX_HANDLERS(X)                                                                      \
    X(GRAPHSEV3, intrinsic_graphsev3, WithContext)                                                 \
    X(INTERNAL_PLOTSURFACE2D, intrinsic_plotsurface2d, WithContext)                                \
    X(GRAPHGPG, intrinsic_graphgpg, WithContext)                                                   \
    X(DOSWINOPEN, intrinsic_doswinopen, WithContext)                                               \
    X(DOSWINCLOSEALL, intrinsic_doswincloseall, WithContext)                                       \
    X(SHOWHRX, intrinsic_showhrx, WithContext)                                                     \
    X(WINGETACTIVE, intrinsic_wingetactive, WithContext)                                           \
    X(WINSETACTIVE, intrinsic_winsetactive, WithContext)                                           \
    X(WINREFRESH, intrinsic_winrefresh, WithContext)                                               \
    X(WINOPENHRX, intrinsic_winopenhrx, WithContext)                                               \
    X(VPSYM, statement_plotsym, Statement)
