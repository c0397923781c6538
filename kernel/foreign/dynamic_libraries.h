// The process-wide state of foreign calls: the run-time procedure library
// opened at engine start, the list of libraries that `dlibrary` opened and the
// cache of functions resolved by `dllcall` sites. Everything here except
// open_default_dll and close_all_dynamic_libraries expects the caller to hold
// dll_mutex().
#pragma once

#include <cstdint>

// One library opened by `dlibrary`.
struct dlibraryEntry {
    void* handle;
    char path[1024];
};
static_assert(sizeof(dlibraryEntry) == 1032);

// One resolved function, valid for a call site that holds the same stamp.
struct dllCacheEntry {
    uint64_t seconds;
    uint64_t microseconds;
    void* address;
};
static_assert(sizeof(dllCacheEntry) == 24);

// Opens "<engine home>liborvik.so" lazily; a failure goes to the engine log
// and the engine goes on without it. Takes the mutex.
void open_default_dll();
// At engine shutdown, unless `no_dlclose` is on: clears the cache and closes
// the default library and every listed library. Takes the mutex.
void close_all_dynamic_libraries();
// The engine-log message of platforms without dynamic libraries; -1.
int dll_not_supported(const char* name);

void* default_dll_handle();
const char* default_dll_path(); // empty until open_default_dll ran

// The address cached for site, or null when the site is beyond the cache or
// its stamp is not the entry's.
void* dll_cache_get(int32_t site, uint64_t seconds, uint64_t microseconds);
// Appends an entry for address and gives its slot and stamp; the outputs stay
// unchanged when the clock or memory fails.
void dll_cache_add(int32_t* site, uint64_t* seconds, uint64_t* microseconds, void* address);
void dll_cache_clear();

// A library may say how many parameters its functions take, so that a call
// with fewer arguments is refused instead of handing the function whatever
// the registers and the stack hold: an exported array named
// "orvik_parameter_counts" of these records, ended by a record with a null
// name.
struct dllParameterCount {
    const char* name;
    int32_t count;
};
// The parameter count that the library which defines function declares for
// name, or -1 when it declares none (remembered per function until the
// cache is cleared).
int32_t dll_declared_parameters(void* function, const char* name);

int32_t dll_list_count();
const dlibraryEntry* dll_list_entry(int32_t i);
// Appends an opened library: 0, or 30 when the list cannot grow.
int dll_list_add(void* handle, const char* path);
// Empties the list (the handles are the caller's to close first).
void dll_list_reset();
