// Where a run is: the break line, the active-call report and its short and
// full listings, and the call-stack snapshot that a debugger reads (every
// active call level with its procedure, position, argument and local names)
// with the lookup of a variable or structure member by name in one level.
#pragma once

#include <cstdint>

#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// One call level of a snapshot. Frame 0 is the main program.
struct CallStackFrame {
    char* name; // "main" for frame 0, else the procedure's name
    char* file; // source file name; null when the file id has no name
    int32_t line;
    int32_t argument_count; // frame 0: 0
    int32_t local_count;    // frame 0: the global symbol count minus 1
    int32_t return_count;   // frame 0: 0
    char** argument_names;  // argument_count texts
    char** local_names;     // local_count texts (frame 0: the global names in name order)
    const CallFrame* frame; // the executer frame described; null for frame 0
};

// Built for its caller by call_stack_snapshot, freed by call_stack_snapshot_free.
struct CallStackSnapshot {
    WorkspaceInfo* ws;
    ExecContext* ctx;
    ValueDescriptor* stack; // the operand stack the locals live on
    int32_t frame_count;    // call depth + 1
    CallStackFrame* frames;
};

// "\n<Break in line %d>, %s, tid=[%lx]\n", or "\n<Break> tid=[%lx]\n" without
// a current line, through the output hook (decimal ids unless hex_tid).
void print_break_message(const ExecContext* ctx);

// The short list: the running call with the current position, then one line
// per active level with its call site, each through the output hook.
void print_active_calls(WorkspaceInfo* ws, const ExecContext* ctx);
// The full listing with the values of every argument, local and global,
// through the output hook; nothing when the snapshot cannot be built.
void print_call_stack(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack);

// The snapshot of every active call level, or null when memory runs out.
CallStackSnapshot* call_stack_snapshot(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack);
// Frees a snapshot and everything it holds (null is ignored); 0.
int call_stack_snapshot_free(CallStackSnapshot* snapshot);

// The value that text (a name, optionally followed by a member path such
// as s[2,1].a.b) names in frame frame_index of the snapshot, or null. *scalar
// is set when the value is a structure member of type SCALAR, whose type word
// is not meaningful.
ValueDescriptor* debug_variable_lookup(CallStackSnapshot* snapshot, int frame_index,
                                       const char* text, int* scalar);
// 1-based position of name in the local table of the procedure that frame
// runs (32 characters compared ignoring case), or -1; -1 at call depth 0.
int find_local_by_name(WorkspaceInfo* ws, const ExecContext* ctx, const CallFrame* frame,
                       const char* name);
// The member that the path after the variable name in text (".a", "[r,c].a.b")
// names in the structure value, or null; *scalar as for debug_variable_lookup.
ValueDescriptor* struct_member_by_path(const char* text, ValueDescriptor* value, int* scalar);
// The value a structure pointer points to (a global or a stack slot); any
// other value is its own target. Null when the pointer names nothing.
ValueDescriptor* struct_pointer_target(ValueDescriptor* value, WorkspaceInfo* ws,
                                       ValueDescriptor* stack);
