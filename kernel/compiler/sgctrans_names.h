// The name reader for callers without a compiled-program record.
#pragma once

#include <cstdint>

#include "workspace.h"

// What read_name_ctx posts through: the workspace (its source-file list),
// the log file, the statement's position and its error counter.
struct NameReadContext {
    WorkspaceInfo* ws;
    const char* log;
    uint32_t file_id;
    uint32_t line;
    uint32_t* counter;
};
// compiler_read_name for callers without a compiled-program record: 1 with
// the name read; 0 when no name starts at the cursor (nothing posted) or the
// name is longer than max_len (error 91 posted when post_too_long is set; the
// counter is raised either way).
int read_name_ctx(const NameReadContext& ctx, char** cursor, char* buffer, int max_len,
                  int post_too_long);
