// Least forms of the services named in reset_services.h: the areas that own
// files, plots, the database layer, structure definitions and the source-file
// list replace them with the real ones.
#include "reset_services.h"


void close_all_files(WorkspaceInfo*, ExecContext*) {}

int intrinsic_plotclearlayout(WorkspaceInfo*, int top) {
    return top;
}

void plot_canvas_size_reset(WorkspaceInfo*) {}

extern "C" int _dbClearAll(void*, int) {
    return 0;
}
