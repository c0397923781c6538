// The selection cache of index reads: equal column selections of the same
// dataframe share one derived metainfo record, so that reading the same
// columns in a loop creates no new records. The cache holds a reference on
// every record it maps and releases it when the entry is evicted. It is made
// with the workspace's tables at a fixed capacity; a full cache in a steady
// loop allocates nothing, as an eviction reuses the evicted entry's list node
// and hash node for the new entry. The capacity is the tables' current one;
// the hash table is sized when the first entry arrives. The threads of a
// thread block share their workspace's cache, so a lock guards it.
#include <cstdio>
#include <list>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>

#include "df_metadata.h"
#include "error_numbers.h"

namespace {

struct SelectionCache {
    // Most recent first: (selection key, metainfo key).
    std::list<std::pair<uint64_t, uint32_t>> order;
    std::unordered_map<uint64_t, std::list<std::pair<uint64_t, uint32_t>>::iterator> where;
    std::recursive_mutex lock;
};

SelectionCache* cache_of(WorkspaceInfo* ws) {
    metadataTables* t = ws ? ws->metadata : nullptr;
    return t ? static_cast<SelectionCache*>(t->cache) : nullptr;
}

} // namespace

void* metainfo_cache_create() {
    SelectionCache* c = new (std::nothrow) SelectionCache;
    if (!c) {
        perror("LRU Cache unable to create cache object");
        return nullptr;
    }
    return c;
}

void metainfo_cache_free(WorkspaceInfo* ws) {
    if (ws) metainfo_cache_discard(ws->metadata);
}

bool metainfo_cache_get(WorkspaceInfo* ws, uint64_t selection, uint32_t* key) {
    SelectionCache* c = cache_of(ws);
    if (!c) return false;
    const std::lock_guard<std::recursive_mutex> held(c->lock);
    auto it = c->where.find(selection);
    if (it == c->where.end()) return false;
    c->order.splice(c->order.begin(), c->order, it->second);
    *key = it->second->second;
    return true;
}

int metainfo_cache_put(WorkspaceInfo* ws, uint64_t selection, uint32_t key) {
    SelectionCache* c = cache_of(ws);
    const uint64_t capacity = ws->metadata->cache_capacity;
    // Without a cache (or with no room at all) the record stays with the value.
    if (!c || capacity == 0) return 0;
    const std::lock_guard<std::recursive_mutex> held(c->lock);
    try {
        // The buckets are made at the first entry, not with the workspace:
        // most workspaces (a compilation's, a library update's) read no
        // dataframe at all. A third more buckets than entries keeps the
        // chains short and the table is never rehashed after.
        const size_t buckets = static_cast<size_t>(capacity * 4 / 3);
        if (c->where.bucket_count() < buckets) c->where.reserve(buckets);
        auto it = c->where.find(selection);
        if (it != c->where.end()) {
            const uint32_t old = it->second->second;
            c->order.splice(c->order.begin(), c->order, it->second);
            if (old == key) return 0;
            metainfo_retain(ws, key);
            it->second->second = key;
            metainfo_release(ws, old);
            return 0;
        }
        if (c->order.size() >= capacity) {
            // The least recent entry's nodes rank the new one.
            auto victim = std::prev(c->order.end());
            const uint32_t evicted_key = victim->second;
            auto spare = c->where.extract(victim->first);
            c->order.splice(c->order.begin(), c->order, victim);
            *victim = {selection, key};
            spare.key() = selection;
            c->where.insert(std::move(spare));
            metainfo_retain(ws, key);
            metainfo_release(ws, evicted_key);
            return 0;
        }
        c->order.emplace_front(selection, key);
        try {
            c->where.emplace(selection, c->order.begin());
        } catch (...) {
            c->order.pop_front();
            throw;
        }
        metainfo_retain(ws, key);
        return 0;
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

MetainfoCacheHold::MetainfoCacheHold(WorkspaceInfo* ws) {
    SelectionCache* c = cache_of(ws);
    lock_ = c ? &c->lock : nullptr;
    if (lock_) static_cast<std::recursive_mutex*>(lock_)->lock();
}

MetainfoCacheHold::~MetainfoCacheHold() {
    if (lock_) static_cast<std::recursive_mutex*>(lock_)->unlock();
}

void metainfo_cache_discard(metadataTables* t) {
    if (!t) return;
    delete static_cast<SelectionCache*>(t->cache);
    t->cache = nullptr;
}
