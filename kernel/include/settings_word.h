// Reads and writes of the workspace's settings words.
#pragma once

#include <atomic>
#include <type_traits>

// The workspace's settings words (the print formats, the printer width, the
// screen and command-log switches, the linear-congruential generator's
// words) are read without a lock by every thread task of a run while a
// statement of one task may change them: each read and write is one relaxed
// atomic access of the whole word, so a reader sees the old word or the new
// one, and when tasks set one at once the last writer's stays.
template <class T>
inline T setting_read(const T& word) {
    return std::atomic_ref<T>(const_cast<T&>(word)).load(std::memory_order_relaxed);
}
template <class T>
inline void setting_write(T& word, std::type_identity_t<T> value) {
    std::atomic_ref<T>(word).store(value, std::memory_order_relaxed);
}
