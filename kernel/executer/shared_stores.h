// Globals that thread tasks share. While tasks are outstanding (made and not
// yet collected by a join), every task and the code that started them read
// and write the same global records. A store that replaces a global's value
// (a whole assignment, an element store into a string or string array,
// which rebuilds the array) then takes one lock and publishes the new value
// word by word between two steps of a sequence count; a push of a global
// reads the value in one consistent piece. A global that a store replaced
// in this period is pushed as a copy of its own, so that no task holds a
// block that a later store frees; the block the global held before its
// first replacement may still be held by a task that pushed it earlier,
// and is kept until the last task is collected.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "exec_context.h"
#include "globals.h"
#include "value.h"
#include "workspace.h"

namespace shared_stores {

extern std::atomic<int64_t> g_outstanding;
extern std::atomic<uint64_t> g_sequence;
std::atomic<uint8_t>& mark_of(const GlobalSymbolRecord* rec);

// Whether thread tasks are outstanding anywhere in the process.
[[gnu::always_inline]] inline bool active() {
    return g_outstanding.load(std::memory_order_relaxed) != 0;
}

// A task was made; n tasks were collected by the run whose context, stack
// and top are given (at zero the kept blocks are freed, or handed to a slot
// of that stack that borrows them, and the marks of replaced globals are
// cleared).
void task_added();
void tasks_collected(int64_t n, const ExecContext* ctx, ValueDescriptor* stack, int top);

// The global record whose value v is, or null when v is no global's value.
GlobalSymbolRecord* record_of(WorkspaceInfo* ws, const ValueDescriptor* v);

// Runs store on a working copy of rec under the store lock and publishes
// the result: store(GlobalSymbolRecord* working) returns what the caller
// returns. On the global's first replacement in the period the working
// copy owns nothing, so that the store does not free the old value, which
// is kept until the period ends.
template <typename F> auto replace(WorkspaceInfo* ws, GlobalSymbolRecord* rec, F&& store);
// As replace, for a store that changes the value where it lies (an element
// store into a sparse matrix): on the first replacement the working copy
// is a copy of the value of its own, so that the old value stays as it was;
// when that copy cannot be made, no_memory() is returned instead.
template <typename F, typename G>
auto change(WorkspaceInfo* ws, GlobalSymbolRecord* rec, F&& store, G&& no_memory);

// Fills *out with global rec's value as a push reads it while tasks are
// outstanding: the value itself (borrowed) when no store replaced it in
// this period, else a copy of its own (owned). False when out of memory.
bool read_for_push(WorkspaceInfo* ws, const GlobalSymbolRecord* rec, ValueDescriptor* out);

// The store lock, held across a whole store into a global (its checks of
// the global's kind included) while tasks are outstanding; it may be taken
// again by the same thread.
void lock_stores();
void unlock_stores();
class StoreLock {
  public:
    StoreLock() : held_(active()) {
        if (held_) lock_stores();
    }
    ~StoreLock() {
        if (held_) unlock_stores();
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

  private:
    bool held_;
};

// Whether v, a global's value, was replaced since the tasks began (or is
// being replaced): a reader that would borrow its block takes a copy
// through read_for_push instead. False while no tasks are outstanding.
bool replaced_now(const ValueDescriptor* v);
[[gnu::always_inline]] inline bool replaced(const ValueDescriptor* v) {
    return active() && replaced_now(v);
}

// The push's quick read while tasks are outstanding: v, a global's value,
// copied into *out when no store replaced it in this period and none ran
// meanwhile (true); false when the push must read through read_for_push.
// (Each word is read whole, and in order after the count.)
[[gnu::always_inline]] inline bool read_unreplaced(const ValueDescriptor* v, ValueDescriptor* out) {
    const auto* rec = reinterpret_cast<const GlobalSymbolRecord*>(
        reinterpret_cast<const char*>(v) - offsetof(GlobalSymbolRecord, value));
    const uint64_t s1 = g_sequence.load(std::memory_order_acquire);
    if ((s1 & 1) || mark_of(rec).load(std::memory_order_acquire)) return false;
    std::atomic_signal_fence(std::memory_order_acq_rel);
    *out = *v;
    std::atomic_signal_fence(std::memory_order_acq_rel);
    return g_sequence.load(std::memory_order_acquire) == s1;
}

// ---- What replace stands on.
struct Replacement {
    WorkspaceInfo* ws;
    GlobalSymbolRecord* rec;
    GlobalSymbolRecord working;
    ValueDescriptor old;
    bool first;
    ValueDescriptor before;
    SymbolKind kind_before;
    bool copy_first;
    bool copy_failed;
};
void begin_replacement(Replacement* r);
void end_replacement(Replacement* r);

template <typename F> auto replace(WorkspaceInfo* ws, GlobalSymbolRecord* rec, F&& store) {
    Replacement r{ws, rec, {}, {}, false, {}, 0, false, false};
    begin_replacement(&r);
    auto result = store(&r.working);
    end_replacement(&r);
    return result;
}

template <typename F, typename G>
auto change(WorkspaceInfo* ws, GlobalSymbolRecord* rec, F&& store, G&& no_memory) {
    Replacement r{ws, rec, {}, {}, false, {}, 0, true, false};
    begin_replacement(&r);
    if (r.copy_failed) {
        end_replacement(&r);
        return no_memory();
    }
    auto result = store(&r.working);
    end_replacement(&r);
    return result;
}

} // namespace shared_stores
