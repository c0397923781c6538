// The selection cache of index reads: equal column selections of the same
// dataframe share one derived metainfo record, so that reading the same
// columns in a loop creates no new records. The cache holds a reference on
// every record it maps and releases it when the entry is evicted.
#include <list>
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
};

SelectionCache* cache_of(WorkspaceInfo* ws, bool create) {
    metadataTables* t = ws ? ws->metadata : nullptr;
    if (!t) return nullptr;
    if (!t->cache && create) t->cache = new (std::nothrow) SelectionCache;
    return static_cast<SelectionCache*>(t->cache);
}

} // namespace

bool metainfo_cache_get(WorkspaceInfo* ws, uint64_t selection, uint32_t* key) {
    SelectionCache* c = cache_of(ws, false);
    if (!c) return false;
    auto it = c->where.find(selection);
    if (it == c->where.end()) return false;
    c->order.splice(c->order.begin(), c->order, it->second);
    *key = it->second->second;
    return true;
}

int metainfo_cache_put(WorkspaceInfo* ws, uint64_t selection, uint32_t key) {
    const uint64_t capacity = ws && ws->metadata ? ws->metadata->cache_capacity : 0;
    // A cache of no entries keeps nothing: the record stays with the value.
    if (capacity == 0) return 0;
    SelectionCache* c = cache_of(ws, true);
    if (!c) return ERR_NO_MEMORY;
    try {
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
        c->order.emplace_front(selection, key);
        try {
            c->where.emplace(selection, c->order.begin());
        } catch (...) {
            c->order.pop_front();
            throw;
        }
        metainfo_retain(ws, key);
        while (c->order.size() > capacity) {
            const auto [evicted, evicted_key] = c->order.back();
            c->where.erase(evicted);
            c->order.pop_back();
            metainfo_release(ws, evicted_key);
        }
        return 0;
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

void metainfo_cache_discard(metadataTables* t) {
    if (!t) return;
    delete static_cast<SelectionCache*>(t->cache);
    t->cache = nullptr;
}
