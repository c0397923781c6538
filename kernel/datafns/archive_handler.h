// What the archive handlers share beyond the frame: ending with an engine
// error after the archive is closed, and releasing the argument slots.
#pragma once

#include "datafns/archive_access.h"
#include "errors.h"

// Closes the archive, then raises err (a positive engine error number).
inline int archive_raise(ArchiveFile& a, WorkspaceInfo* ws, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top, int err) {
    a.close();
    return raise_error(ws, stack, hash, top, err);
}

// Releases the n argument slots from first on.
inline void archive_release_args(WorkspaceInfo* ws, ValueDescriptor* first, int n) {
    for (int i = 0; i < n; ++i) value_release_typed(ws, &first[i]);
}
