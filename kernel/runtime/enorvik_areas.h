// The one place where workspace creation and release reach the areas that
// keep their own parts of the workspace record (global symbols, structure
// definitions, source files, file handles, libraries, dataframe metadata,
// databases, the printer).
#pragma once

struct WorkspaceInfo_struct;

// After the configuration file is read (the table sizes come from it): 0, or
// 30 when memory runs out, with nothing left allocated.
int workspace_areas_init(WorkspaceInfo_struct* ws);
// Releases what workspace_areas_init made: first clears the workspace as the
// `new` statement does (every global value, the structure definitions, the
// file list), then frees the tables themselves. Safe on a partly made
// workspace.
void workspace_areas_free(WorkspaceInfo_struct* ws);
// Printer output still pending when the workspace goes: a line end and a
// form feed, so that the last page is complete.
void workspace_printer_finish(WorkspaceInfo_struct* ws);
