// Least forms of the services named in reset_services.h: the areas that own
// files, plots, printing, the call-stack report and the
// interrupt state replace them with the real ones.
#include "reset_services.h"

#include "interrupt.h"
#include "print.h"

int intrinsic_plotclearlayout(WorkspaceInfo*, int top) {
    return top;
}

void plot_canvas_size_reset(WorkspaceInfo*) {}

void report_active_call(WorkspaceInfo*, ExecContext*, int) {}

// The output-file writer posts its own failures (153).
int close_output_file(WorkspaceInfo* ws, ExecContext* ctx) {
    output_file_close(ws, ctx);
    return 0;
}

void set_workspace_interrupt(ExecContext* ctx, int value) {
    set_run_interrupt(ctx, value);
}
