// The terminal debugger's breakpoints and run control: the debugged run is
// carried out word by word with the stepping executer, and after every word
// the run control decides whether it stops (at a breakpoint, at the target
// of the command, on an interrupt, or at the program's end).
#pragma once

#include <cstdint>
#include <string>

#include "exec_context.h"
#include "value.h"

struct WorkspaceHandle_struct;
struct ProgramHandle_struct;
struct cpd;

// What one debugging owns: the program, its context, operand stack and
// freed-address table, the code position and the stack top.
struct DebugSession {
    WorkspaceHandle_struct* workspace;
    ProgramHandle_struct* program;
    ExecContext* ctx;
    ValueDescriptor* stack;
    tbbAddressHash* hash;
    int32_t interrupt_word;
    int32_t top;
    const char* pc;
};

// Results of the run commands: 0 stopped at a line (or nothing ran), -1 the
// program finished, -2 it stopped on an engine error, -3 interrupted or quit.
enum DebugResult { DEBUG_STOPPED = 0, DEBUG_DONE = -1, DEBUG_ABORT = -2, DEBUG_QUIT = -3 };

int debug_start_run(DebugSession& s);
int debug_end_run(DebugSession& s);
bool debug_run_active();
long debug_lines_executed();

// The commands. A location names a file (or none: the current file), a line
// (0: any line) and a period; stop selects "g" (true) or "j" (false).
int debug_cmd_step_into(DebugSession& s, int count);
int debug_cmd_step_over(DebugSession& s, int count);
int debug_cmd_step_out(DebugSession& s);
int debug_cmd_run_to_end(DebugSession& s);
int debug_cmd_run_to_location(DebugSession& s, const char* file, int line, int period, bool stop);
int debug_cmd_run_to_proc(DebugSession& s, const char* name, int period, bool stop);
int debug_cmd_run_to_count(DebugSession& s, long count, bool stop);

uint32_t debug_current_line(const ExecContext* ctx);
std::string debug_current_file_name(const ExecContext* ctx);
std::string debug_current_proc_name(const ExecContext* ctx);

// Breakpoints: positions from 0, or -1.
int debug_line_bp_add(const char* file, int line, int period, const ExecContext* ctx);
int debug_line_bp_remove(const char* file, int line, const ExecContext* ctx);
void debug_line_bp_clear();
int debug_line_bp_count();
int debug_proc_bp_add(const char* name, int period, WorkspaceInfo* ws);
int debug_proc_bp_remove(const char* name);
void debug_proc_bp_clear();
int debug_proc_bp_count();
// "lb": both tables, or "No breakpoints".
void debug_list_breakpoints(const ExecContext* ctx);
// Whether name is a global procedure, function or keyword.
bool debug_is_procedure(WorkspaceInfo* ws, const char* name);
// A name along the source path (a name with "/" as it stands): the
// normalised path, or empty.
std::string debug_resolve_file(WorkspaceInfo* ws, const char* name);
