// The output-file road of outf: the text goes through the output file's line
// writer with the wrap check on; a failed write closes the output file and
// posts the disk-full error, so that later output does not fail silently.
#include "console.h"
#include "print.h"

int outf_output_file_write(WorkspaceInfo* ws, ExecContext_struct* ctx, const char* text,
                           int length) {
    if (!ctx || !ctx->output_handle) return 1;
    if (output_file_write(ws, ctx, ctx->output_handle, text, 1, length)) return 1;
    output_write_failed(ctx);
    return 0;
}
