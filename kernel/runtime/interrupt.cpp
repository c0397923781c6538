// Interrupts: the flags that running code polls between steps, set and read
// under the interrupt mutex.
#include "interrupt.h"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine_global.h"
#include "enorvik.h"
#include "exec_context.h"
#include "workspace.h"

std::atomic<int> g_interrupt_pending{0};

namespace {
// Changed under the interrupt mutex; the pending flag is atomic as well, so
// that the executer's poll reads it without taking the mutex.
std::atomic<int>& g_pending = g_interrupt_pending;
int g_stop = 0;
InterruptRecord_struct* g_records = nullptr;

InterruptRecord_struct* find_record(uint64_t thread_id) {
    for (InterruptRecord_struct* r = g_records; r; r = r->next)
        if (r->thread_id == thread_id) return r;
    return nullptr;
}

// Unlinks and frees the first record of the thread; 1 when it has none.
// Called with the interrupt mutex held.
int unlink_thread_interrupt(uint64_t thread_id) {
    InterruptRecord_struct* r = find_record(thread_id);
    if (!r) return 1;
    if (r->prev) {
        r->prev->next = r->next;
        if (r->next) r->next->prev = r->prev;
    } else if (r->next) {
        if (r == g_records) {
            g_records = r->next;
            g_records->prev = nullptr;
        } else {
            r->next->prev = nullptr;
        }
    } else {
        if (r != g_records)
            fprintf(stderr, "Internal interrupt list ERROR: [%lx]  ip=%p, intrlist=%p, tid=[%lx]\n",
                    static_cast<unsigned long>(current_thread_id()), static_cast<void*>(r),
                    static_cast<void*>(g_records), static_cast<unsigned long>(thread_id));
        // Either the list held only this record, or it is inconsistent: in
        // both cases it is reset to empty.
        g_records = nullptr;
        g_pending = 0;
    }
    free(r);
    return 0;
}

void free_all_records() {
    while (g_records) {
        InterruptRecord_struct* next = g_records->next;
        free(g_records);
        g_records = next;
    }
    g_pending = 0;
}

WorkspaceInfo_struct* live_info(WorkspaceHandle_struct* wh) {
    return wh && wh->magic == WORKSPACE_MAGIC ? wh->info : nullptr;
}

ProgramInfo_struct* live_info(ProgramHandle_struct* ph) {
    return ph && ph->magic == PROGRAM_MAGIC ? ph->info : nullptr;
}

// The run's termination word: the one its context points at (the executer
// gives every context it runs one; a context that never ran has none).
int* termination_word(ExecContext_struct* ctx) {
    return ctx ? ctx->interrupt_flag : nullptr;
}

int run_word(ExecContext_struct* ctx) {
    int* word = termination_word(ctx);
    return word ? *word : 0;
}
} // namespace

uint64_t current_thread_id() {
    return static_cast<uint64_t>(pthread_self());
}

void raise_global_interrupt() {
    EngineLock lock(interrupt_mutex());
    g_pending = 1;
    g_stop = 1;
}

void clear_interrupt_flags() {
    EngineLock lock(interrupt_mutex());
    g_stop = 0;
    g_pending = 0;
}

void raise_workspace_handle_interrupt(WorkspaceHandle_struct* wh) {
    EngineLock lock(interrupt_mutex());
    if (WorkspaceInfo_struct* wi = live_info(wh)) {
        wi->handle_interrupt = 1;
        g_pending = 1;
    }
}

void raise_program_interrupt(ProgramHandle_struct* ph) {
    EngineLock lock(interrupt_mutex());
    if (ProgramInfo_struct* pi = live_info(ph)) {
        pi->interrupt = 1;
        g_pending = 1;
    }
}

void clear_workspace_handle_interrupt(WorkspaceHandle_struct* wh, int clear_global) {
    EngineLock lock(interrupt_mutex());
    if (WorkspaceInfo_struct* wi = live_info(wh)) wi->handle_interrupt = 0;
    if (clear_global) g_pending = 0;
}

void clear_program_interrupt(ProgramHandle_struct* ph, int clear_global) {
    EngineLock lock(interrupt_mutex());
    if (ProgramInfo_struct* pi = live_info(ph)) pi->interrupt = 0;
    if (clear_global) g_pending = 0;
}

void set_run_interrupt(ExecContext_struct* ctx, int reason) {
    EngineLock lock(interrupt_mutex());
    if (int* word = termination_word(ctx)) std::atomic_ref<int>(*word).store(reason);
}

int get_run_interrupt(ExecContext_struct* ctx) {
    EngineLock lock(interrupt_mutex());
    return run_word(ctx);
}

void clear_run_interrupt(ExecContext_struct* ctx) {
    set_run_interrupt(ctx, 0);
}

int64_t add_thread_interrupt(uint64_t thread_id) {
    if (!engine_is_initialized()) return -2;
    EngineLock lock(interrupt_mutex());
    if (InterruptRecord_struct* r = find_record(thread_id)) return r->time_stamp;
    auto* r = static_cast<InterruptRecord_struct*>(calloc(1, sizeof(InterruptRecord_struct)));
    if (!r) return -1;
    r->thread_id = thread_id;
    r->time_stamp = static_cast<int64_t>(time(nullptr));
    if (!g_records) {
        g_records = r;
        g_pending = 1;
        return 0;
    }
    InterruptRecord_struct* last = g_records;
    while (last->next) last = last->next;
    last->next = r;
    r->prev = last;
    return 0;
}

int remove_thread_interrupt(uint64_t thread_id) {
    if (thread_id == 0) return clear_interrupt_records();
    EngineLock lock(interrupt_mutex());
    if (!g_records) return 0;
    return unlink_thread_interrupt(thread_id);
}

int clear_interrupt_records() {
    EngineLock lock(interrupt_mutex());
    free_all_records();
    return 0;
}

// The poll of every assignment: two atomic reads, no mutex. A set word is
// then examined under the mutex by check_interrupt.
int interrupt_pending(ExecContext_struct* ctx) {
    int* word = termination_word(ctx);
    const int run = word ? std::atomic_ref<int>(*word).load(std::memory_order_acquire) : 0;
    return run | g_pending.load(std::memory_order_acquire);
}

int global_interrupt_pending() {
    EngineLock lock(interrupt_mutex());
    return g_pending;
}

int get_stop_flag() {
    EngineLock lock(interrupt_mutex());
    return g_stop;
}

int64_t thread_interrupt_time(uint64_t thread_id) {
    EngineLock lock(interrupt_mutex());
    if (thread_id == 0) {
        int64_t n = 0;
        for (InterruptRecord_struct* r = g_records; r; r = r->next) ++n;
        return n;
    }
    InterruptRecord_struct* r = find_record(thread_id);
    return r ? r->time_stamp : 0;
}

int check_interrupt(WorkspaceInfo_struct* wi, ProgramInfo_struct* pi, ExecContext_struct* ctx,
                    uint64_t thread_id) {
    EngineLock lock(interrupt_mutex());
    if (g_stop) return 1;
    if (wi && wi->handle_interrupt) return 2;
    if (pi && pi->interrupt) return 3;
    if (int word = run_word(ctx)) return word;
    if (find_record(thread_id)) return 4;
    return 0;
}

int check_handle_interrupt(WorkspaceHandle_struct* wh, ProgramHandle_struct* ph,
                           uint64_t thread_id) {
    WorkspaceInfo_struct* wi = nullptr;
    ProgramInfo_struct* pi = nullptr;
    {
        EngineLock lock(interrupt_mutex());
        wi = live_info(wh);
        pi = live_info(ph);
    }
    return check_interrupt(wi, pi, nullptr, thread_id);
}
