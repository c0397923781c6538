// The default dynamic library, the `dlibrary` list and the call-site cache:
// process-wide, shared by every workspace and thread, under dll_mutex().
#include "foreign/dynamic_libraries.h"
#include "foreign/foreign.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <unordered_map>

#include "enorvik.h"
#include "engine_global.h"
#include "error_numbers.h"
#include "errors.h"
#include "globals.h"

namespace {
constexpr int32_t CACHE_STEP = 50;
constexpr int32_t LIST_STEP = 10;

void* g_default_handle = nullptr;
char g_default_path[1100] = "";

dllCacheEntry* g_cache = nullptr;
int32_t g_cache_capacity = 0;
int32_t g_cache_last = -1;
// The newest stamp handed out. Stamps only grow, so that an entry made right
// after a clear never carries the stamp of the entry its slot held before
// (two entries in one millisecond would otherwise look alike to a stale site).
uint64_t g_last_seconds = 0;
uint64_t g_last_microseconds = 0;

dlibraryEntry* g_list = nullptr;
int32_t g_list_capacity = 0;
int32_t g_list_last = -1;

// The declared parameter counts found so far, by function address; emptied
// with the cache, as a library closed since may have left its addresses to
// another.
std::unordered_map<const void*, int32_t>* g_declared = nullptr;

// The count that the table of function's own library gives for name: the
// table must lie in the same object as the function (a library's lookup
// also reaches the libraries it depends on), else -1.
int32_t find_declared(void* function, const char* name) {
    Dl_info where{};
    if (!dladdr(function, &where) || !where.dli_fname || !where.dli_fname[0]) return -1;
    void* handle = dlopen(where.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return -1;
    int32_t count = -1;
    const auto* table =
        static_cast<const dllParameterCount*>(dlsym(handle, "orvik_parameter_counts"));
    Dl_info owner{};
    if (table && dladdr(table, &owner) && owner.dli_fbase == where.dli_fbase)
        for (; table->name; ++table)
            if (std::strcmp(table->name, name) == 0) {
                count = table->count;
                break;
            }
    dlclose(handle);
    return count;
}
} // namespace

int32_t dll_declared_parameters(void* function, const char* name) {
    if (g_declared) {
        const auto found = g_declared->find(function);
        if (found != g_declared->end()) return found->second;
    }
    const int32_t count = find_declared(function, name);
    try {
        if (!g_declared) g_declared = new std::unordered_map<const void*, int32_t>;
        (*g_declared)[function] = count;
    } catch (const std::bad_alloc&) {
        // Not remembered: found again at the next call.
    }
    return count;
}

void open_default_dll() {
    char home[1100];
    get_home_dir(home);
    std::string path = std::string(home) + "liborvik.so";
    EngineLock lock(dll_mutex());
    std::snprintf(g_default_path, sizeof g_default_path, "%s", path.c_str());
    g_default_handle = dlopen(path.c_str(), RTLD_LAZY);
    if (!g_default_handle) {
        engine_logf("ERROR: Opening default dynamic library %s\n", path.c_str());
        const char* why = dlerror();
        engine_logf("%s\n", why ? why : "");
        return;
    }
    // The library's spreadsheet books are released through its cleanup
    // entry: handing it out here makes it a number that
    // registercleanuphandler accepts.
    if (void* cleanup = dlsym(g_default_handle, "__xlsDoCleanup"))
        cleanup_handler_handle(reinterpret_cast<void (*)(void*)>(cleanup));
}

void close_all_dynamic_libraries() {
    if (process_settings().no_dlclose) return;
    EngineLock lock(dll_mutex());
    dll_cache_clear();
    if (g_default_handle) dlclose(g_default_handle);
    g_default_handle = nullptr;
    for (int32_t i = 0; i <= g_list_last; ++i)
        if (g_list[i].handle) dlclose(g_list[i].handle);
    dll_list_reset();
}

int dll_not_supported(const char* name) {
    engine_logf("ERROR: Dynamically linked library function %s not yet supported on this "
                "platform.\n",
                name ? name : "");
    return -1;
}

void* default_dll_handle() {
    return g_default_handle;
}
const char* default_dll_path() {
    return g_default_path;
}

void* dll_cache_get(int32_t site, uint64_t seconds, uint64_t microseconds) {
    if (site < 0 || site > g_cache_last) return nullptr;
    const dllCacheEntry& e = g_cache[site];
    if (e.seconds != seconds || e.microseconds != microseconds) return nullptr;
    return e.address;
}

void dll_cache_add(int32_t* site, uint64_t* seconds, uint64_t* microseconds, void* address) {
    timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return;
    uint64_t s = uint64_t(now.tv_sec);
    uint64_t us = uint64_t(now.tv_nsec / 1000000) * 1000;
    if (s < g_last_seconds || (s == g_last_seconds && us <= g_last_microseconds)) {
        s = g_last_seconds;
        us = g_last_microseconds + 1;
    }
    if (g_cache_last + 1 >= g_cache_capacity) {
        const int32_t capacity = g_cache_capacity + CACHE_STEP;
        void* grown = std::realloc(g_cache, size_t(capacity) * sizeof(dllCacheEntry));
        if (!grown) return;
        g_cache = static_cast<dllCacheEntry*>(grown);
        g_cache_capacity = capacity;
    }
    g_last_seconds = s;
    g_last_microseconds = us;
    g_cache[++g_cache_last] = {s, us, address};
    *site = g_cache_last;
    *seconds = s;
    *microseconds = us;
}

void dll_cache_forget() {
    EngineLock lock(dll_mutex());
    dll_cache_clear();
}

void dll_cache_clear() {
    std::free(g_cache);
    g_cache = nullptr;
    g_cache_capacity = 0;
    g_cache_last = -1;
    delete g_declared;
    g_declared = nullptr;
}

int32_t dll_list_count() {
    return g_list_last + 1;
}

const dlibraryEntry* dll_list_entry(int32_t i) {
    return i >= 0 && i <= g_list_last ? &g_list[i] : nullptr;
}

int dll_list_add(void* handle, const char* path) {
    if (g_list_last + 1 >= g_list_capacity) {
        const int32_t capacity = g_list_capacity + LIST_STEP;
        void* grown = std::realloc(g_list, size_t(capacity) * sizeof(dlibraryEntry));
        if (!grown) return ERR_NO_MEMORY;
        g_list = static_cast<dlibraryEntry*>(grown);
        g_list_capacity = capacity;
    }
    dlibraryEntry& e = g_list[++g_list_last];
    e.handle = handle;
    std::snprintf(e.path, sizeof e.path, "%s", path);
    return 0;
}

void dll_list_reset() {
    std::free(g_list);
    g_list = nullptr;
    g_list_capacity = 0;
    g_list_last = -1;
}
