// Least forms of the services named in reset_services.h: the areas that own
// files, plots, the database layer, printing, the call-stack report and the
// interrupt state replace them with the real ones.
#include "reset_services.h"

void close_all_files(WorkspaceInfo*, ExecContext*) {}

int intrinsic_plotclearlayout(WorkspaceInfo*, int top) {
    return top;
}

void plot_canvas_size_reset(WorkspaceInfo*) {}

extern "C" int _dbClearAll(void*, int) {
    return 0;
}

void report_active_call(WorkspaceInfo*, ExecContext*, int) {}

// No output file can be open until the output statement exists.
int close_output_file(WorkspaceInfo*, ExecContext*) {
    return 0;
}

int lprint_write(WorkspaceInfo*, ExecContext*, const char*, int, int) {
    return 1;
}

void set_workspace_interrupt(ExecContext*, int) {}
