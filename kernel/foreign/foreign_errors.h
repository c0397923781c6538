// The error report that the foreign-call handlers share.
#pragma once

#include "errors.h"
#include "exec_context.h"

// Posts number with name as its detail at the running statement's position;
// the handlers' result for it.
inline int foreign_error(ExecContext* ctx, int number, const char* name) {
    post_runtime_error(ctx, nullptr, number, name, ctx->file_id, ctx->line, ctx->src_file,
                       ctx->src_line, &ctx->error_counter);
    return ERROR_ALREADY_POSTED;
}
