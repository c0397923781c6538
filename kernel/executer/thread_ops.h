// Thread tasks: thread blocks and threadfor loops run as tasks on a pool,
// each on a private copy of the executer's context and operand stack, and
// are joined back into the running frame.
#pragma once

#include <cstdint>

#include "conc.h"
#include "conc_pool.h"
#include "exec_context.h"
#include "hooks.h"
#include "value.h"
#include "workspace.h"

struct WorkspaceHandle_struct;
struct ProgramInfo_struct;

struct ThreadTask_struct {
    HostHookSet hooks; // the creating thread's, installed on the worker
    WorkspaceHandle_struct* workspace;
    ProgramInfo_struct* info;
    ExecContext* context; // the task's private copy
    void* program_record; // always null: a worker runs without it
    const char* code_base;
    const char* code_position; // the first word of the body
    ValueDescriptor* stack;    // the task's private operand stack
    tbbAddressHash* hash;      // the parent's, shared
    // The frame's slots base+1 ... top as the task received them: the join
    // merges only what the task itself changed.
    ValueDescriptor* start_slots;
    int32_t start_base;
    int32_t start_count;
    uint32_t code_length;
    int32_t stack_top;
    int32_t result;         // the executer's result for the task (0 success)
    int32_t start_capacity; // the slots start_slots has room for
    ThreadTask_struct* next_spare; // in the run's spare tasks
};
using ThreadTask = ThreadTask_struct;

// The tasks of one executer run and the pool they run on. The task array
// and the tasks that a join collects (up to a limit, with their context,
// loop table, stack and slot copies) are kept between joins while the run
// has a pool, so that a loop that runs again reuses them and allocates
// nothing.
struct ThreadRun {
    tbbPool pool;
    ThreadTask** tasks;
    int32_t count;
    int32_t capacity; // entries of tasks
    ThreadTask* spares;
    int32_t spare_count;
};

// The context copy of a task, made into reuse (a copy that
// exec_context_recycle readied, its block and loop table reused) or, when
// reuse is null, into a new block; null when out of memory, reuse then
// released.
ExecContext* exec_context_copy_into(ExecContext* reuse, const ExecContext* parent);
// Frees what a finished copy's run left beside its own loop table, which
// stays for exec_context_copy_into.
void exec_context_recycle(ExecContext* ctx);

// The private copy of the running stack: slots 1 ... top shared by value (the
// data blocks are the parent's), slot 0's count word holding top so that
// unwinding in the task stops there. The block is the workspace's stack
// capacity plus 12 slots, fresh and zero-filled or one that an earlier task
// left (its slots above top are then what that task left there). Null when
// out of memory.
ValueDescriptor* task_stack_copy(WorkspaceInfo* ws, const ValueDescriptor* stack, int top);
// Gives a stack copy back for later tasks; null is ignored.
void task_stack_release(ValueDescriptor* stack);
ThreadTask* thread_task_create(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info,
                               const ExecContext* ctx, const char* code_base, uint32_t code_length,
                               const char* code_position, const ValueDescriptor* stack,
                               tbbAddressHash* hash, int top);
void thread_task_free(ThreadTask* task); // null is ignored
// The pool's task body: runs the executer over the task's copies.
ThreadTask* worker_thread_entry(ThreadTask* task);

// Starts a task at code_position: the stack top, or -1 (error 30 posted when
// out of memory; nothing posted when values are left on the stack).
int op_threadbegin(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info, ExecContext* ctx,
                   const char* code_base, uint32_t code_length, const char* code_position,
                   const ValueDescriptor* stack, tbbAddressHash* hash, int top, ThreadRun* run);
// Waits for every task, merges the frame slots each changed (base+1 ...
// top - privates), frees the private slots of threadfor tasks and the tasks.
// status non-zero makes the join fail after collecting. *status_out: the
// first non-zero task result. The stack top, or -1.
int op_threadjoin(int status, int* status_out, WorkspaceInfo* ws, ExecContext* ctx,
                  ValueDescriptor* stack, tbbAddressHash* hash, int top, ThreadRun* run,
                  int privates = 0);
// The threadfor head: splits the iterations into one contiguous chunk per
// task, runs them and joins them; *pc continues behind the loop.
int op_threadfor(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info, ExecContext* ctx,
                 const char* code_base, uint32_t code_length, const char** pc,
                 ValueDescriptor* stack, tbbAddressHash* hash, int top, ThreadRun* run,
                 int thread_count);
// The threadfor thread count: sysstate's pool size (the engine's count when
// unset), capped by the pool's cap and the workspace's thread limit.
int threadfor_thread_count(WorkspaceInfo* ws);
// The threadfor affinity setting of sysstate.
bool threadfor_affinity(WorkspaceInfo* ws);
// Iterations of task i (from 1) of t tasks over n iterations: n / t, one
// more while i <= n mod t.
int64_t threadfor_chunk(int64_t n, int64_t t, int64_t i);
// Joins what a run leaves running when it ends, and frees the pool.
void thread_run_finish(ExecContext* ctx, ThreadRun* run);

// The executer loop's thread words: THREADBEGIN starts its block's body as a
// task and goes on behind the block; THREADJOIN joins the run's tasks;
// THREADFOR runs a whole threadfor loop.
int op_threadbegin_word(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info,
                        ExecContext* ctx, const char* code_base, uint32_t code_length,
                        const char** pc, ValueDescriptor* stack, tbbAddressHash* hash, int top,
                        ThreadRun* run);
int op_threadjoin_word(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info,
                       ExecContext* ctx, const char* code_base, uint32_t code_length,
                       const char** pc, ValueDescriptor* stack, tbbAddressHash* hash, int top,
                       ThreadRun* run);
int op_threadfor_word(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info, ExecContext* ctx,
                      const char* code_base, uint32_t code_length, const char** pc,
                      ValueDescriptor* stack, tbbAddressHash* hash, int top, ThreadRun* run);
