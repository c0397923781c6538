// Services of other areas that the global symbol table calls when a workspace
// is reset or a cross-reference file is rewritten. The least forms in
// reset_services.cpp stand in until those areas provide them.
#pragma once

#include "exec_context.h"
#include "workspace.h"

// Closes every open file handle slot from 4 up; ctx is null at a reset.
void close_all_files(WorkspaceInfo* ws, ExecContext* ctx);
// Resets the workspace's plot layout, and its canvas-size setting.
int intrinsic_plotclearlayout(WorkspaceInfo* ws, int top);
void plot_canvas_size_reset(WorkspaceInfo* ws);
// Drops all connections and queries of a database handle.
extern "C" int _dbClearAll(void* database, int flags);
