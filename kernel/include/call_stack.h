// Where a run is: the break line, the active-call report and its short and
// full listings, and the call-stack snapshot that a debugger reads (every
// active call level with its procedure, position, argument and local names)
// with the lookup of a variable or structure member by name in one level.
#pragma once

#include <cstdint>

#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// Where a debugged run made a call: the calling frame and the line it was
// on. The compiler marks the calling line again behind every call, so that
// the run knows where it stands once the call has returned; that marker
// resumes the line, it is not another pass of it.
struct DebugCallSite {
    const CallFrame* frame;
    uint32_t line;
    uint32_t file_id;
};

// The calls of a debugged run not yet returned, innermost last, and the
// site of the call that returned since the last line began (when returned
// is set). Plain data, zero-initialised when empty; the sites are malloc'd
// and freed by debug_call_sites_free.
struct DebugCallSites {
    DebugCallSite* sites;
    int32_t count;
    int32_t capacity;
    int32_t returned;
    DebugCallSite resumed;
};

// The site of the next word: where the context stands before it runs.
inline DebugCallSite debug_call_site(const ExecContext* ctx) {
    return DebugCallSite{ctx->frame, ctx->line, ctx->file_id};
}
// Keeps the sites up to date after a word run from before: a call that
// entered a frame is remembered, a return to the calling frame marks its site
// as returned. A site that finds no room is not remembered: its line then
// counts again behind the call.
void debug_call_sites_track(DebugCallSites* calls, const ExecContext* ctx, uint32_t word,
                            const DebugCallSite& before);
// Whether the line just reached is the calling line again behind a call that
// has returned; clears the returned mark.
bool debug_call_sites_resumes(DebugCallSites* calls, const ExecContext* ctx);
// Forgets every site (a new run); the room is kept.
void debug_call_sites_clear(DebugCallSites* calls);
// Frees the room and empties the record.
void debug_call_sites_free(DebugCallSites* calls);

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
