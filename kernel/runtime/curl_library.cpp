// Opening libcurl at its first use and handing out its entry points.
#include "runtime/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace {
// The run-time name first; the development link as a fallback.
constexpr const char* LIBRARY_NAMES[] = {"libcurl.so.4", "libcurl.so"};

// The handle is non-null only when every entry point was found; open_library resets the whole
// record otherwise.
struct Loaded {
    void* handle = nullptr;
    CURLcode (*global_init)(long) = nullptr;
    void (*global_cleanup)() = nullptr;
    CurlLibrary api{};
    bool initialised = false;
};

// Guards g_loaded, so two threads making the first call cannot load or initialise the library
// twice.
std::mutex g_mutex;
Loaded g_loaded;

// The pointer type is deduced from out, so each field's declaration decides how its symbol is
// cast.
template <typename F> bool resolve(void* handle, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    return out != nullptr;
}

bool open_library(Loaded& l) {
    for (const char* name : LIBRARY_NAMES)
        if ((l.handle = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    if (!l.handle) return false;
    CurlLibrary& a = l.api;
    // The chain stops at the first missing symbol.
    bool ok = resolve(l.handle, "curl_global_init", l.global_init) &&
              resolve(l.handle, "curl_global_cleanup", l.global_cleanup) &&
              resolve(l.handle, "curl_easy_init", a.easy_init) &&
              resolve(l.handle, "curl_easy_setopt", a.easy_setopt) &&
              resolve(l.handle, "curl_easy_perform", a.easy_perform) &&
              resolve(l.handle, "curl_easy_getinfo", a.easy_getinfo) &&
              resolve(l.handle, "curl_easy_cleanup", a.easy_cleanup) &&
              resolve(l.handle, "curl_easy_strerror", a.easy_strerror) &&
              resolve(l.handle, "curl_slist_append", a.slist_append) &&
              resolve(l.handle, "curl_slist_free_all", a.slist_free_all) &&
              resolve(l.handle, "curl_easy_escape", a.easy_escape) &&
              resolve(l.handle, "curl_free", a.free);
    if (!ok) {
        dlclose(l.handle);
        // Clears the pointers into the closed library, so the next call starts afresh.
        l = Loaded{};
    }
    return ok;
}
} // namespace

const CurlLibrary* curl_library() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_loaded.handle && !open_library(g_loaded)) return nullptr;
    if (!g_loaded.initialised) {
        // On failure the library stays loaded, and the next call retries only the initialisation.
        if (g_loaded.global_init(CURL_GLOBAL_ALL) != CURLE_OK) return nullptr;
        g_loaded.initialised = true;
    }
    // Points into static storage, so callers must not free it.
    return &g_loaded.api;
}

// The library itself stays open; a later curl_library() only initialises it again.
void curl_library_release() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_loaded.initialised) return;
    g_loaded.global_cleanup();
    g_loaded.initialised = false;
}
