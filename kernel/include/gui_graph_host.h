// The host callbacks by name that a program hosting the engine defines for
// its own graphics (the terminal programs forward them to the graphics
// library, the IDE to its graphics page), and the graph host table that
// forwards the engine's graph commands to them.
#pragma once

#include "graph_host.h"

extern "C" {
int gui_getPlotDefaults(void* graph, const char* profile, int option);
int gui_requestNewGraphTab(void);
int gui_requestCloseAllGraphs(void);
int gui_requestAddCurves(void* graph);
int gui_requestGraph(void* graph);
int gui_similarGraphCount(void* graph);
int gui_requestAddAnnotation(void* annotation);
// The size arrives as (second element, first element) of the plot-save
// command's size: height, then width.
int gui_requestSaveGraph(const char* file, int unit, int dpi, double second, double first);
int gui_showOldGraphic(const char* file, const char* viewer);
int gui_dosWinOpen(void);
void gui_dosWinCloseAll(void);
}

// The table whose operations are the callbacks above; map_result is left
// null (every nonzero status raised) for the program to set.
inline GraphHostTable gui_graph_host_table() {
    GraphHostTable table{};
    table.show_graph = [](qwtGraph* g) { return gui_requestGraph(g); };
    table.add_curves = [](qwtGraph* g) { return gui_requestAddCurves(g); };
    table.similar_curve_count = [](qwtGraph* g) { return gui_similarGraphCount(g); };
    table.add_annotation = [](plotAnnotation* a) { return gui_requestAddAnnotation(a); };
    table.save_graph = [](const char* file, int units, int dpi, double second, double first) {
        return gui_requestSaveGraph(file, units, dpi, second, first);
    };
    table.apply_preferences = [](qwtGraph* g, const char* profile, int offset) {
        return gui_getPlotDefaults(g, profile, offset);
    };
    table.open_window = gui_requestNewGraphTab;
    table.close_all = gui_requestCloseAllGraphs;
    table.show_old_graphic = gui_showOldGraphic;
    table.dos_win_open = [](const char*, const double*) { return gui_dosWinOpen(); };
    table.dos_win_close_all = gui_dosWinCloseAll;
    return table;
}
