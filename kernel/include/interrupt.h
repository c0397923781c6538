// Interrupts: flags that the executer loop, the compiler, the translator and
// the printing code poll between steps to stop running code. Every read and
// write takes the interrupt mutex; nothing is cancelled asynchronously.
#pragma once

#include <atomic>
#include <cstdint>

struct WorkspaceHandle_struct;
struct ProgramHandle_struct;
struct WorkspaceInfo_struct;
struct ProgramInfo_struct;
struct ExecContext_struct;

// One record per interrupted thread, in a process-wide doubly linked list.
struct InterruptRecord_struct {
    InterruptRecord_struct* prev;
    InterruptRecord_struct* next;
    uint64_t thread_id;
    int64_t time_stamp; // seconds since the epoch when the record was made
};

// Reasons of a run's termination word.
constexpr int RUN_ENDED_ERROR = 5;
constexpr int RUN_ENDED_END = 6;
constexpr int RUN_ENDED_STOP = 7;

void raise_global_interrupt(); // sets the pending and the stop flag
void clear_interrupt_flags();  // clears both
void raise_workspace_handle_interrupt(WorkspaceHandle_struct* wh);
void raise_program_interrupt(ProgramHandle_struct* ph);
void clear_workspace_handle_interrupt(WorkspaceHandle_struct* wh, int clear_global);
void clear_program_interrupt(ProgramHandle_struct* ph, int clear_global);

void set_run_interrupt(ExecContext_struct* ctx, int reason);
int get_run_interrupt(ExecContext_struct* ctx);
void clear_run_interrupt(ExecContext_struct* ctx);

// -2 before engine_initialize (or after engine_shutdown), -1 out of memory;
// 0 for a new record; the earlier time stamp when the thread has one already.
int64_t add_thread_interrupt(uint64_t thread_id);
// Thread id 0 removes every record. 0, or 1 when the list held records but
// none of that thread.
int remove_thread_interrupt(uint64_t thread_id);
int clear_interrupt_records();

int interrupt_pending(ExecContext_struct* ctx); // the run's word OR the pending flag
// The pending flag that every interrupt raises, for the polls of the
// executer's hot paths (a backward jump): one load; a set flag is then
// confirmed with check_interrupt.
extern std::atomic<int> g_interrupt_pending;
inline bool interrupt_flag_raised() {
    return g_interrupt_pending.load(std::memory_order_relaxed) != 0;
}
int global_interrupt_pending();
int get_stop_flag();
// With 0 the number of records; else that thread's time stamp, 0 without a record.
int64_t thread_interrupt_time(uint64_t thread_id);

// The reason to stop: 1 stop flag, 2 workspace flag, 3 program flag, the
// run's termination word (when a context is given and the word is set), 4 a
// record of the thread, else 0. wi and pi may be null.
int check_interrupt(WorkspaceInfo_struct* wi, ProgramInfo_struct* pi, ExecContext_struct* ctx,
                    uint64_t thread_id);
int check_handle_interrupt(WorkspaceHandle_struct* wh, ProgramHandle_struct* ph,
                           uint64_t thread_id);

// The calling thread's id as the interrupt records keep it.
uint64_t current_thread_id();
