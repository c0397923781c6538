// The table of temporary files that a terminating signal removes. Threads add
// and drop entries under a mutex, so that a path is only written while its
// entry is claimed and only compared while no thread writes it. The signal
// handler takes no lock (it may interrupt the holder): it marks each ready
// entry dying, which a later drop leaves alone, and then removes its file.
#include "pending_files.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

constexpr int ENTRIES = 64;
constexpr size_t PATH_BYTES = 4096;

enum State : int { FREE, WRITING, READY, DYING };

struct Entry {
    std::atomic<int> state{FREE};
    char path[PATH_BYTES];
};
static_assert(std::atomic<int>::is_always_lock_free);

Entry g_entries[ENTRIES];
std::mutex g_mutex;

} // namespace

bool pending_file_add(const char* path) {
    const size_t n = std::strlen(path);
    if (n >= PATH_BYTES) return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    for (int pass = 0; pass < 2; ++pass) {
        for (Entry& e : g_entries) {
            if (e.state.load(std::memory_order_relaxed) != FREE) continue;
            e.state.store(WRITING, std::memory_order_relaxed);
            std::memcpy(e.path, path, n + 1);
            e.state.store(READY, std::memory_order_release);
            return true;
        }
        // A full table: the entries of files that are gone (renamed or
        // removed by a caller that did not say so) are free again.
        for (Entry& e : g_entries) {
            int s = READY;
            if (e.state.load(std::memory_order_relaxed) == READY && access(e.path, F_OK) != 0 &&
                errno == ENOENT)
                e.state.compare_exchange_strong(s, FREE, std::memory_order_relaxed);
        }
    }
    return false;
}

void pending_file_drop(const char* path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (Entry& e : g_entries) {
        int s = READY;
        if (e.state.load(std::memory_order_relaxed) == READY && std::strcmp(e.path, path) == 0) {
            // A handler that marked it dying meanwhile removes the file itself.
            e.state.compare_exchange_strong(s, FREE, std::memory_order_relaxed);
            return;
        }
    }
}

void pending_files_remove_all() {
    for (Entry& e : g_entries) {
        int s = READY;
        if (e.state.compare_exchange_strong(s, DYING, std::memory_order_acquire)) unlink(e.path);
    }
}
