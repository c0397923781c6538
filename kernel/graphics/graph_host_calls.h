// The graph commands' side of the host table: one call per host operation
// (-726 when no table is installed) and the status mapping every command
// applies to what the host answers.
#pragma once

#include "graph_host.h"

namespace graph_host {

int show_graph(qwtGraph* graph);
int add_curves(qwtGraph* graph);
int similar_curve_count(qwtGraph* graph);
int add_annotation(plotAnnotation* annotation);
// width and height as the user gave them; the host receives the height first.
int save_graph(const char* file, int units, int dpi, double width, double height);
int apply_preferences(qwtGraph* graph, const char* profile);
int open_window();
int close_all();
int show_old_graphic(const char* file, const char* viewer);
int dos_win_open(const char* title, const double* data);
void dos_win_close_all();

// 0 when the command carries on (the host's own mapping may have posted a
// warning), else the engine error number to raise.
int map_status(ExecContext_struct* ctx, int status);

} // namespace graph_host
