// Blocks of memory that thread tasks leave, kept for the tasks that follow.
// A task's context and operand stack are blocks of hundreds of kilobytes of
// which a task touches a few pages; fresh from the heap, each costs its page
// faults, and its release trims the heap, which stops every running thread
// to flush its address translations. A kept block costs neither.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <mutex>

class KeptBlocks {
  public:
    static constexpr int LIMIT = 64; // beyond this, released blocks are freed

    // A kept block of exactly size bytes, or null when none is kept. Kept
    // blocks of another size (left from before a size setting changed) are
    // freed on the way.
    void* take(size_t size) {
        std::lock_guard<std::mutex> lock(mutex_);
        while (count_ > 0) {
            const Entry e = kept_[--count_];
            if (e.size == size) return e.block;
            std::free(e.block);
        }
        return nullptr;
    }
    // Keeps a block of size bytes from std::malloc or std::calloc, or frees
    // it when the limit is reached.
    void keep(void* block, size_t size) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (count_ < LIMIT) {
                kept_[count_++] = {block, size};
                return;
            }
        }
        std::free(block);
    }

  private:
    struct Entry {
        void* block;
        size_t size;
    };
    std::mutex mutex_;
    Entry kept_[LIMIT] = {};
    int count_ = 0;
};
