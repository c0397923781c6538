// Services of other areas that the engine core calls: at a workspace reset,
// when a cross-reference file is rewritten and when the end statement stops a
// run. The least forms in reset_services.cpp stand in until those areas
// provide them.
#pragma once

#include "exec_context.h"
#include "workspace.h"

// Closes every open file handle slot from 4 up; ctx is null at a reset.
void close_all_files(WorkspaceInfo* ws, ExecContext* ctx);
// Resets the workspace's plot layout, and its canvas-size setting.
int intrinsic_plotclearlayout(WorkspaceInfo* ws, int top);
void plot_canvas_size_reset(WorkspaceInfo* ws);

// Posts the active procedure call and the traceback as formatted errors, with
// the break line first when with_break_line is set.
void report_active_call(WorkspaceInfo* ws, ExecContext* ctx, int with_break_line);
// Writes the pending output and closes the run's output file; 0, or 153.
int close_output_file(WorkspaceInfo* ws, ExecContext* ctx);
// Stores the run's interrupt state (6 after the end statement).
void set_workspace_interrupt(ExecContext* ctx, int value);
