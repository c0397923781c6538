// The workspace's two plot settings (the layout cell of the next graph and
// the canvas size) and the lock under which they are written and copied.
#pragma once

#include <mutex>

#include "workspace.h"

namespace plot {

// One lock for the plot settings of every workspace: the copies are a few
// doubles, so threads never wait on each other for long.
std::mutex& settings_lock();

// The reset values: a grid layout of one full-canvas cell; no canvas size.
void reset_layout(WorkspaceInfo* ws);
void reset_canvas(WorkspaceInfo* ws);
void store_layout(WorkspaceInfo* ws, const PlotLayoutSetting& s);
void store_canvas(WorkspaceInfo* ws, const CanvasSizeSetting& s);
void read_settings(WorkspaceInfo* ws, PlotLayoutSetting* layout, CanvasSizeSetting* canvas);

} // namespace plot
