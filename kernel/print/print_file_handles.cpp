// Closing the run's output file: its pending line is written through the
// file-handle table (files.h) before the slot is released.
#include "executer.h"
#include "files.h"
#include "print/print_internal.h"

int output_file_close(WorkspaceInfo* ws, ExecContext* ctx) {
    if (!ctx || !ctx->output_handle) return 1;
    const int handle = int(ctx->output_handle);
    // A thread task that turns off its caller's output file only stops
    // writing to it: the file stays open for the caller and the other tasks.
    if (output_handle_lent(ctx)) {
        // An `end` of another task may have closed it already.
        if (file_handle_slot_kind(ws, handle) == int(SLOT_DESCRIPTOR))
            output_file_flush_pending(ctx);
        ctx->output_handle = 0;
        ctx->output_pending = 0;
        return 1;
    }
    bool failed = false;
    if (ctx->output_pending > 0 && ctx->output_pending <= OUTPUT_LINE_MAX) {
        const int64_t n = ctx->output_pending;
        failed = file_handle_write(ws, handle, ctx->output_line, n) != n;
    }
    if (file_handle_close(ws, ctx, handle) != 0) failed = true;
    ctx->output_handle = 0;
    ctx->output_pending = 0;
    if (failed) print_post_error(ctx, ERR_AUX_CLOSE);
    return 1;
}
