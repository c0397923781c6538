// Running source text inside a run: the text is compiled on the spot and
// its code runs in the caller's run context on the caller's operand stack,
// seeing the running procedure's locals unless it is compiled at global
// scope. The `eval` intrinsic and code that the executer called out to (a
// foreign function) use it.
#pragma once

#include <cstdint>

#include "conc.h"
#include "exec_context.h"
#include "value.h"

struct WorkspaceHandle_struct;
struct ProgramInfo_struct;
struct cpd;

// Longest text run_text compiles.
constexpr size_t RUN_TEXT_MAX = 81870;

// Compiles text (global_scope 0: in the scope of the running procedure, when
// one runs) and runs it with the executer loop in ctx over stack. *status is
// the stack top on entry and the run's final top on return. 0; 6 (text too
// long), 30, 511 (did not compile), 530 (interrupted), 493 (the run failed),
// 540 or 539 (end or stop ran); or minus the status word.
int run_text(const char* text, WorkspaceHandle_struct* wh, ProgramInfo_struct* program,
             ExecContext* ctx, cpd* record, ValueDescriptor* stack, int* status, int global_scope);
// run_text with the run that the calling thread's keys hold (the executer
// loop and the foreign-function call set them); 493 when the thread has no
// current run.
int run_text_in_current_context(const char* text, int global_scope);
int run_text_in_procedure_scope(const char* text);
int run_text_at_global_scope(const char* text);

// eval(text [, trap [, global]]): runs text; the result is 0, or the error
// number of a failed compile when trap is 0.
int op_eval(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
            int top);
