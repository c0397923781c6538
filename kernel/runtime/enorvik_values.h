// What the parts of the embedding interface share inside the runtime: the
// guard of a handle's lock, the retirement of freed handle shells, the
// checks of handles, and the word counts and blocks of exchanged values.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "enorvik.h"

// Holds a handle lock for reading or writing for the life of the guard.
class HandleLock {
  public:
    HandleLock(RWLock_struct* lock, bool write) : lock_(lock) {
        if (lock_) write ? rwlock_write_lock(lock_) : rwlock_read_lock(lock_);
    }
    ~HandleLock() { release(); }
    void release() {
        if (lock_) rwlock_unlock(lock_);
        lock_ = nullptr;
    }
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;

  private:
    RWLock_struct* lock_;
};

inline RWLock_struct* lock_of(WorkspaceHandle_struct* wh) {
    return wh ? &wh->lock : nullptr;
}
inline RWLock_struct* lock_of(ProgramHandle_struct* ph) {
    return ph ? &ph->lock : nullptr;
}

// A freed handle keeps its shell (stamped FREED_MAGIC, its lock still
// usable), so that a second free or a late call reads the stamp and is
// refused instead of touching released memory. The shells stay reachable
// from a process-wide list.
void retire_handle_shell(void* shell);

// Whether a handle may be used: its magic number, read under its lock. A
// program's workspace must be live too.
inline bool workspace_live(const WorkspaceHandle_struct* wh) {
    return wh && wh->magic == WORKSPACE_MAGIC && wh->info;
}
inline bool program_live(const ProgramHandle_struct* ph) {
    return ph && ph->magic == PROGRAM_MAGIC && ph->info;
}

// Runs the program from an empty operand stack of the workspace's size
// (its slots 1 .. *top hold what the run left); *stack is null, with error 30
// stored, when none could be made. The caller holds the handles' locks and
// frees the stack.
int run_on_new_stack(ProgramHandle_struct* ph, ValueDescriptor** stack, uint32_t* top,
                     FILE* profile);

// Stores n as the thread's error; logs it when log is set.
inline int embed_fail(int n, bool log = false, const char* text = nullptr) {
    if (log) engine_log(n, text);
    set_thread_error(n);
    return n;
}

inline bool checked_mul(uint64_t a, uint64_t b, uint64_t* out) {
    return !__builtin_mul_overflow(a, b, out);
}

// Words of a matrix's block: (1 + complex) x rows x cols; false when the
// count does not fit 64 bits or its bytes do not fit memory.
inline bool matrix_word_count(uint64_t rows, uint64_t cols, uint32_t complex, uint64_t* words) {
    uint64_t n = 0;
    return checked_mul(rows, cols, &n) && checked_mul(n, complex ? 2 : 1, words) &&
           *words <= SIZE_MAX / 8;
}

// Words of an array's block: (1 + complex) x elements + dims, in 64 bits.
inline bool array_word_count(uint64_t dims, uint64_t elements, uint32_t complex, uint64_t* words) {
    uint64_t n = 0;
    return checked_mul(elements, complex ? 2 : 1, &n) && !__builtin_add_overflow(n, dims, words) &&
           *words <= SIZE_MAX / 8;
}

// A block of words 8-byte words; null when it cannot be had (or is empty).
inline void* alloc_words(uint64_t words) {
    if (words == 0 || words > SIZE_MAX / 8) return nullptr;
    return malloc(size_t(words) * 8);
}

inline void* copy_words(const void* src, uint64_t words) {
    void* block = alloc_words(words);
    if (block) memcpy(block, src, size_t(words) * 8);
    return block;
}
