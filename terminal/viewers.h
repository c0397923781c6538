// The terminal's variable viewers: one page of a value, a one-line menu of
// single-letter commands, the answer read from standard input. A viewer
// returns 0 when the user goes back ("b" or Enter) and -1 on "q". The
// display settings hold for every viewer for the life of the process.
#pragma once

#include <cstdint>

#include "value.h"
#include "workspace.h"

struct ExecContext_struct;

// Most leading indices that the plane choice of an array takes: arrays of
// more dimensions are shown at their first plane beyond these.
constexpr int VIEWER_PLANE_INDICES = 20;

int view_matrix(const ValueDescriptor* v, const char* name, uint32_t type, int numeric);
int view_sparse_matrix(const ValueDescriptor* v, const char* name);
int view_array(const ValueDescriptor* v, const char* name, double* planes, int numeric);
int view_string_array(const ValueDescriptor* v, const char* name);
void view_string(const ValueDescriptor* v, const char* name);
// A structure (or the target of a structure pointer, shown with a star):
// its members listed, each opened by its number.
int view_struct(WorkspaceInfo* ws, const ValueDescriptor* v, const char* name, int numeric);
int view_struct_pointer(WorkspaceInfo* ws, const ValueDescriptor* v, const char* name, int numeric);
// Every name of text (split at white space), locals of the running
// procedure first, then globals, in the viewer of its type.
void view_variables(WorkspaceInfo* ws, ExecContext_struct* ctx, ValueDescriptor* stack,
                    const char* text, int numeric);
void view_variable(WorkspaceInfo* ws, ExecContext_struct* ctx, ValueDescriptor* stack,
                   const char* name, int numeric);
// An element of a string array as the viewer shows it (a process-wide
// buffer that the next call overwrites).
const char* quote_string_for_display(const char* text, int limit, uint64_t length);
