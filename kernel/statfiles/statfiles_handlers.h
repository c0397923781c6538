// The statistics-file area's handler list: X(opcode, handler, argument
// class) for the intrinsics over the rs_orvik_ layer.
#pragma once

#include "statfiles/statfiles.h"

// Expands to X(...) entries with no separators between them, so the X supplied at the point of use
// must provide its own punctuation. RSREADM and RSREADSA share one handler and need
// WithContextOpcode because intrinsic_rsread picks numbers or texts from its extra opcode
// argument.
#define ORVIK_STATFILES_HANDLERS(X)                                                                \
    X(RSOPEN, intrinsic_rsopen, WithContext)                                                       \
    X(RSHEADERS, intrinsic_rsheaders, WithContext)                                                 \
    X(RSREADM, intrinsic_rsread, WithContextOpcode)                                                \
    X(RSREADSA, intrinsic_rsread, WithContextOpcode)                                               \
    X(RSREADMS, intrinsic_rsreadms, WithContext)                                                   \
    X(RSLOOKUPF, intrinsic_rslookupf, WithContext)                                                 \
    X(RSLOOKUPINDICESF, intrinsic_rslookupindicesf, WithContext)
