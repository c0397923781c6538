// Least forms of the services named in reset_services.h: the areas that own
// files, printing and the interrupt state replace them with the real
// ones. The active-call report lives in call_stack.cpp.
#include "reset_services.h"

#include "interrupt.h"
#include "print.h"

// The output-file writer posts its own failures (153).
int close_output_file(WorkspaceInfo* ws, ExecContext* ctx) {
    output_file_close(ws, ctx);
    return 0;
}

void set_workspace_interrupt(ExecContext* ctx, int value) {
    set_run_interrupt(ctx, value);
}
