// The graph callbacks of the engine built into the IDE: the plot commands
// hand their records to these on the engine thread, and each waits until
// the graphics page has handled the request on the GUI thread. The names
// and argument lists are those the terminal programs define for the same
// places.
#pragma once

extern "C" {
int gui_getPlotDefaults(void* graph, const char* profile, int option);
int gui_requestNewGraphTab(void);
int gui_requestCloseAllGraphs(void);
int gui_requestAddCurves(void* graph);
int gui_requestGraph(void* graph);
int gui_similarGraphCount(void* graph);
int gui_requestAddAnnotation(void* annotation);
// The size arrives as (height, width), the order of the plot-save command.
int gui_requestSaveGraph(const char* file, int unit, int dpi, double height, double width);
int gui_showOldGraphic(const char* file, const char* viewer);
}
